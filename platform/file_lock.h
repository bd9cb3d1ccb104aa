#pragma once
// An exclusive lock on a folder, for a read-modify-write of files in it that other processes (another korva, the
// window program) may do at the same time. The lock is advisory (flock): it orders the program's own writers,
// and the kernel lets it go when the holder ends, kill -9 included, so no stale lock file is ever left behind.
#include <string>

namespace korva {

class FolderLock {
public:
    // Waits for the lock on the folder that holds `path` (a file in it, existing or not).
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    // Why the lock could not be taken ("Cannot lock the folder of /x/y: Permission denied").
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace korva
