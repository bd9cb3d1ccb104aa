/*
 * Locks a folder by opening the folder that holds the path and waiting on an exclusive flock; on
 * failure it keeps no descriptor and stores the reason.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_util.h"

namespace korva {

FolderLock::FolderLock(const std::string& path) {
    std::string folder = folderOf(path);
    // A bare file name has an empty folder part, which means the current folder.
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
        int result;
        // A signal that interrupts the wait makes flock fail with EINTR, so the loop waits again.
        do result = ::flock(fd_, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result == 0) return;
        ::close(fd_);
        fd_ = -1;
    }
    error_ = "Cannot lock the folder of " + path + ": " + std::generic_category().message(errno);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace korva
