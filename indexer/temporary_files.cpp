#include "indexer/temporary_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/file_util.h"

namespace korva {

std::FILE* TemporaryFiles::create(const std::string& tag, std::string& path) {
    // Named as every other writer names its temporaries, so that a later run removes what a killed one left.
    std::string name;
    const int fd = createTemporaryBeside(prefix_ + "." + tag, name);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    paths_.push_back(name);
    path = name;
    return file;
}

void TemporaryFiles::remove(const std::string& path) {
    ::unlink(path.c_str());
    keep(path);
}

void TemporaryFiles::keep(const std::string& path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

void TemporaryFiles::removeAll() {
    for (const std::string& path : paths_) ::unlink(path.c_str());
    paths_.clear();
}

}  // namespace korva
