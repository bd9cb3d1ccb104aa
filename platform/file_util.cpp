#include "platform/file_util.h"
#include "platform/file_head.h"
#include "platform/text_case.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <system_error>

namespace korva {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Temporary names are the target's name plus a suffix; the name part is cut so the result stays within NAME_MAX.
constexpr size_t kTempNameKeep = 200;
constexpr int kTempNameTries = 100;

// Case-insensitive order, byte order among names that differ only in case, so listings never depend on the
// order the folder hands them out.
bool lessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = asciiLower(a[i]), y = asciiLower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// "?" is one character, "*" any run; compared without regard to ASCII case.
bool matchesWildcard(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string errorText(int error) { return std::generic_category().message(error); }

WriteResult failure(std::string_view what, const std::string& path, int error) {
    return {false, std::string(what) + " " + path + ": " + errorText(error)};
}

std::atomic<int> injectedFailure{0};

// True once when the test hook asked for a failure at this step.
bool failsHere(int step) {
    int expected = step;
    return injectedFailure.compare_exchange_strong(expected, 0);
}

constexpr std::string_view kTempTag = ".tmp-";
constexpr size_t kTempRandomLength = 8;
constexpr std::string_view kTempChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".NAME.tmp-PID-XXXXXXXX": the writer's process id lets a later write tell a file that a killed process left
// from one that another process is still writing.
std::string tempPrefix(const std::string& name) { return "." + name + std::string(kTempTag); }

std::string tempSuffix() {
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
    std::string suffix = std::to_string(::getpid()) + "-";
    for (size_t i = 0; i < kTempRandomLength; ++i) suffix += kTempChars[random() % kTempChars.size()];
    return suffix;
}

// The process id in a temporary's name after its prefix ("PID-XXXXXXXX"); 0 when the name is not one of ours.
pid_t tempMaker(std::string_view rest) {
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10 || rest.size() != dash + 1 + kTempRandomLength)
        return 0;
    long long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1))
        if (kTempChars.find(c) == std::string_view::npos) return 0;
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// When the process now running under `pid` started, in seconds since the epoch; empty when that cannot be told.
std::optional<double> processStart(pid_t pid) {
    const std::optional<std::string> stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const std::optional<std::string> system = readWholeFile("/proc/stat");
    if (!stat || !system) return std::nullopt;
    // The command name in parentheses may hold blanks; the start time is the 20th field after it.
    size_t at = stat->rfind(')');
    if (at == std::string::npos) return std::nullopt;
    for (int field = 0; field < 20 && at != std::string::npos; ++field) at = stat->find(' ', at + 1);
    const size_t boot = system->find("\nbtime ");
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (at == std::string::npos || boot == std::string::npos || ticks <= 0) return std::nullopt;
    const double startTicks = std::strtod(stat->c_str() + at + 1, nullptr);
    const double bootTime = std::strtod(system->c_str() + boot + 7, nullptr);
    return bootTime + startTicks / static_cast<double>(ticks);
}

// A temporary whose maker is gone: no process has its id, or the one that has it now started after the file was
// last written (the id was reused). One whose maker may still be writing is left alone.
bool isStaleTemp(const std::string& path, pid_t maker) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (::kill(maker, 0) != 0 && errno == ESRCH) return true;
    const std::optional<double> start = processStart(maker);
    // The boot time is whole seconds: a second's margin keeps a live writer's file safe.
    return start && static_cast<double>(info.st_mtime) + 1 < *start;
}

// Removes what killed writes to `name` left in `folder`: only names of the temporary pattern of this very target.
void removeStaleTemps(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const std::string prefix = tempPrefix(name);
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix)) continue;
        const pid_t maker = tempMaker(entryName.substr(prefix.size()));
        const std::string path = folder + std::string(entryName);
        if (maker != 0 && isStaleTemp(path, maker)) stale.push_back(path);
    }
    closedir(dir);
    for (const std::string& path : stale) ::unlink(path.c_str());
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::string> findFileNoCase(const std::string& folder, std::string_view name) {
    if (name.empty()) return std::nullopt;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (entryName == name) {
            found = entryName;
            break;
        }
        // Of several spellings the first in byte order wins, so the answer does not depend on the folder's order.
        if (equalsNoCase(entryName, name) && (!found || entryName < *found)) found = entryName;
    }
    closedir(dir);
    if (!found) return std::nullopt;
    return joinPath(folder, *found);
}

std::vector<std::string> listFilesNoCase(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    // "*.*" means every file on Windows, also those without a ".".
    const bool everything = pattern == "*.*" || pattern == "*";
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!everything && !matchesWildcard(name, pattern)) continue;
        if (fileExists(joinPath(folder, name))) names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isExecutableFile(const std::string& path) { return fileExists(path) && ::access(path.c_str(), X_OK) == 0; }

std::string joinPath(std::string_view folder, std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (folder.empty()) return std::string(name);
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    std::string path(folder);
    if (path != "/") path += '/';
    return path + std::string(name);
}

std::string folderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string fileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string changeExtension(std::string_view path, std::string_view ext) {
    size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    std::string result(dot != std::string_view::npos && dot >= nameStart ? path.substr(0, dot) : path);
    return result + std::string(ext);
}

bool fileNameHasExtension(std::string_view path) { return fileNameOf(path).find('.') != std::string::npos; }

// --- LineReader ------------------------------------------------------------------------------------------------

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    // The reader does its own chunking; stdio's buffer would only copy every byte once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

void LineReader::openBuffer(std::string_view text) {
    close();
    buffer_.assign(text);
    buffered_ = true;
    end_ = buffer_.size();
}

void LineReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    buffered_ = false;
    buffer_.clear();
    pos_ = end_ = 0;
    offset_ = 0;
    failed_ = false;
}

bool LineReader::fill() {
    if (!file_) return false;
    if (buffer_.size() < kReadChunk) buffer_.resize(kReadChunk);
    pos_ = 0;
    end_ = std::fread(buffer_.data(), 1, kReadChunk, file_);
    if (end_ == 0 && std::ferror(file_)) failed_ = true;
    return end_ > 0;
}

bool LineReader::next(std::string& line) {
    line.clear();
    if (!isOpen()) return false;
    bool any = false;
    for (;;) {
        if (pos_ >= end_ && !fill()) return any;
        any = true;
        const char* start = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
        const char* p = start;
        while (p < stop && *p != '\n' && *p != '\r') ++p;
        line.append(start, p);
        size_t taken = static_cast<size_t>(p - start);
        pos_ += taken;
        offset_ += taken;
        if (p == stop) continue;
        const char end = *p;
        ++pos_;
        ++offset_;
        if (end == '\r') {
            // The LF of a CR LF may lie in the next chunk.
            if (pos_ >= end_) fill();
            if (pos_ < end_ && buffer_[pos_] == '\n') {
                ++pos_;
                ++offset_;
            }
        }
        return true;
    }
}

bool LineReader::seek(uint64_t offset) {
    if (buffered_) {
        if (offset > buffer_.size()) return false;
        pos_ = static_cast<size_t>(offset);
        offset_ = offset;
        return true;
    }
    if (!file_) return false;
    struct stat info;
    if (::fstat(fileno(file_), &info) != 0 || offset > static_cast<uint64_t>(info.st_size)) return false;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    std::clearerr(file_);
    pos_ = end_ = 0;
    offset_ = offset;
    failed_ = false;
    return true;
}

// --- Whole files -----------------------------------------------------------------------------------------------

std::string inputFileProblem(const std::string& path, bool emptyIsProblem) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR) return "no such file";
        return "cannot be read (" + errorText(errno) + ")";
    }
    if (S_ISDIR(info.st_mode)) return "a folder, not a file";
    // A FIFO is not opened to test it: a writer that came in while the test held it open would lose its first
    // bytes (or its life, to SIGPIPE) when the test closed it again. The reader's own open says what is wrong.
    if (S_ISFIFO(info.st_mode))
        return ::eaccess(path.c_str(), R_OK) == 0 ? std::string() : "cannot be read (" + errorText(errno) + ")";
    // Opening is the only true test of permission: access() answers for the real user, and root passes it always.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "cannot be read (" + errorText(errno) + ")";
    ::close(fd);
    if (emptyIsProblem && S_ISREG(info.st_mode) && info.st_size == 0) return "the file is empty";
    return {};
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string content;
    struct stat info;
    if (::fstat(fileno(file), &info) == 0 && info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char chunk[kReadChunk];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return content;
}

std::optional<std::string> readFileHead(const std::string& path, size_t maxBytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string head(maxBytes, '\0');
    const size_t got = std::fread(head.data(), 1, maxBytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    head.resize(got);
    return head;
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void injectWriteFailureForTesting(int step) { injectedFailure = step; }

namespace {

// Whether a chain of links from `path` passes through /proc (/dev/stdout is /proc/self/fd/1): what it ends at is
// a file some process holds open.
bool throughProc(const std::string& path) {
    std::string current = path;
    constexpr int kMaxLinks = 40;   // as the kernel's own limit: beyond it the chain is a loop
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        if (current.starts_with("/proc/")) return true;
        char buffer[4096];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) return false;
        const std::string link(buffer, static_cast<size_t>(length));
        current = !link.empty() && link.front() == '/' ? link : folderOf(current) + link;
    }
    return false;
}

}  // namespace

int createTemporaryBeside(const std::string& target, std::string& temp) {
    std::string name = fileNameOf(target);
    if (name.size() > kTempNameKeep) name.resize(kTempNameKeep);
    const std::string folder = folderOf(target);
    // An unguessable name opened with O_EXCL: no other process can have placed a link there. Mode 0666 lets the
    // umask decide, as for any new file.
    removeStaleTemps(folder, name);
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameTries && fd < 0; ++attempt) {
        temp = folder + tempPrefix(name) + tempSuffix();
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) temp.clear();
    return fd;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, int mode) : path_(path) {
    // A link is followed, so that replacing the file does not replace the link with a copy.
    target_ = path;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    struct stat old;
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        result_ = failure("Cannot write", path, EISDIR);
        return;
    }
    // Only a regular file may be replaced by a rename. A FIFO or a character device (/dev/null, a terminal) is
    // written straight, and so is an open file reached through /proc (/dev/stdout): renaming over it would detach
    // it from whoever holds it open. A socket or a block device is no place for a result.
    const bool special = replacing && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode));
    if (replacing && !special && !S_ISREG(old.st_mode)) {
        result_ = {false, "Cannot write " + path + ": not a regular file"};
        return;
    }
    if (special || (replacing && throughProc(path))) {
        straight_ = true;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (special ? 0 : O_TRUNC));
        if (fd_ < 0) result_ = failure("Cannot write", path, errno);
        return;
    }
    if (failsHere(1)) {
        result_ = failure("Cannot write", path, EACCES);
        return;
    }
    fd_ = createTemporaryBeside(target_, temp_);
    if (fd_ < 0) {
        result_ = failure("Cannot write", path, errno);
        return;
    }
    if (mode >= 0) ::fchmod(fd_, static_cast<mode_t>(mode));
    if (replacing) {
        if (mode < 0) ::fchmod(fd_, old.st_mode & 07777);
        // Only root may give the file back to its owner; for everyone else this fails harmlessly.
        if (::geteuid() == 0) [[maybe_unused]] int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
    }
}

AtomicFileWriter::~AtomicFileWriter() { abandon(0); }

WriteResult AtomicFileWriter::abandon(int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (error != 0 && result_.ok) result_ = failure("Cannot write", path_, error);
    return result_;
}

bool AtomicFileWriter::append(std::string_view bytes) {
    if (!result_.ok || fd_ < 0) return false;
    if (failsHere(2)) {
        writeAll(fd_, bytes.substr(0, bytes.size() / 2));
        abandon(ENOSPC);
        return false;
    }
    if (!writeAll(fd_, bytes)) {
        abandon(errno);
        return false;
    }
    return true;
}

WriteResult AtomicFileWriter::commit() {
    if (!result_.ok || fd_ < 0) return result_.ok ? WriteResult{false, "Cannot write " + path_} : result_;
    if (straight_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) result_ = failure("Cannot write", path_, errno);
        return result_;
    }
    if (::fsync(fd_) != 0) return abandon(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return abandon(errno);
    const int renameError = failsHere(3) ? EIO : (::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno);
    if (renameError != 0) return abandon(renameError);
    temp_.clear();
    const std::string folder = folderOf(target_);
    syncFolder(folder.empty() ? "." : folder);
    return result_;
}

namespace {

// The atomic write; `mode` (>= 0) is given to the file whatever it had, else a replaced file keeps its own.
WriteResult writeAtomically(const std::string& path, std::string_view content, int mode) {
    AtomicFileWriter writer(path, mode);
    if (!writer.ok()) return writer.result();
    writer.append(content);
    return writer.commit();
}

}  // namespace

WriteResult writeFileAtomically(const std::string& path, std::string_view content) {
    AtomicFileWriter writer(path);
    if (!writer.ok()) return writer.result();
    writer.append(content);
    return writer.commit();
}

void removeStaleTemporaries(const std::string& path) {
    std::string name = fileNameOf(path);
    if (name.size() > kTempNameKeep) name.resize(kTempNameKeep);
    removeStaleTemps(folderOf(path), name);
}


WriteResult backupFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return failure("Cannot back up", path, errno);
    }
    if (!S_ISREG(info.st_mode)) return failure("Cannot back up", path, EISDIR);
    // A file some process holds open (/dev/stdout) is no document: its twin would land in /dev or /proc.
    if (throughProc(path)) return {};
    std::optional<std::string> content = readWholeFile(path);
    if (!content) return failure("Cannot read", path, errno != 0 ? errno : EIO);
    // An older backup spelt in another case is replaced, not joined by a second one.
    std::string folder = folderOf(path);
    std::string backupName = fileNameOf(changeExtension(path, ".BAK"));
    // "x.bak" is its own twin: the backup would overwrite the file and then be overwritten itself.
    if (equalsNoCase(backupName, fileNameOf(path))) backupName = fileNameOf(path) + ".BAK";
    if (std::optional<std::string> older = findFileNoCase(folder.empty() ? "." : folder, backupName))
        backupName = fileNameOf(*older);
    // The copy is as private as the file: a list kept at 0600 must not be readable by all through its backup.
    return writeAtomically(folder + backupName, *content, static_cast<int>(info.st_mode & 0777));
}

}  // namespace korva
