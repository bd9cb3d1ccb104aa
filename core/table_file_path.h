#pragma once
// Where a table file named by the program really is on disk.
#include <optional>
#include <string>

#include "platform/file_util.h"

namespace korva {

// `path` when it is a regular file, else the regular file of its folder whose name matches without regard to
// case (the names come from installations where case never mattered); empty when neither exists. A folder
// given as a table file is refused here, because reading one would look like an empty file.
inline std::optional<std::string> existingTableFile(const std::string& path) {
    if (fileExists(path)) return path;
    auto found = findFileNoCase(folderOf(path), fileNameOf(path));
    if (found && fileExists(*found)) return found;
    return std::nullopt;
}

}  // namespace korva
