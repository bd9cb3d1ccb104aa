#pragma once
// File helpers with the rules the program's files need on Linux: names looked up without regard to case,
// text lines ended by CR LF, LF or CR alike, and writes that never leave a half-written file behind.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// The path of `name` inside `folder`, matched without regard to ASCII case; an exact match wins.
// Empty when no entry matches or the folder cannot be read.
std::optional<std::string> findFileNoCase(const std::string& folder, std::string_view name);

// The names (not paths) of the regular files of `folder` whose name matches `pattern` ("*.MSS", "*.ini",
// "?" and "*" wildcards) without regard to ASCII case, sorted without regard to case.
std::vector<std::string> listFilesNoCase(const std::string& folder, std::string_view pattern);

bool fileExists(const std::string& path);       // a regular file
bool folderExists(const std::string& path);
bool isExecutableFile(const std::string& path);
// Joins a folder and a name with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);
// The folder part of a path with its trailing "/", "" when there is none.
std::string folderOf(std::string_view path);
// The name part (after the last "/").
std::string fileNameOf(std::string_view path);
// Replaces the extension of the file name (not of a folder: "~/.config/x" has none) with `ext` (".BAK").
std::string changeExtension(std::string_view path, std::string_view ext);
// True when the file name part contains a ".".
bool fileNameHasExtension(std::string_view path);

// Reads text lines from a file or a buffer. Lines end at CR LF, LF or a lone CR; the end is not part of the
// line. offset() is the true byte offset of the next line to be read, so callers may seek back to a line.
class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool open(const std::string& path);        // false when the file cannot be opened
    void openBuffer(std::string_view text);     // reads from a copy of text
    bool isOpen() const { return file_ != nullptr || buffered_; }
    void close();

    // The next line into `line`; false at the end of the input (a last line without an end is still returned).
    bool next(std::string& line);
    uint64_t offset() const { return offset_; }
    bool seek(uint64_t offset);                 // go to a byte offset (the start of a line)
    bool failed() const { return failed_; }     // a read error, as opposed to the end

private:
    // Reads the next chunk of the file into buffer_; false at the end, on an error and for a buffer.
    bool fill();
    std::FILE* file_ = nullptr;
    bool buffered_ = false;
    std::string buffer_;   // the whole text, or the current chunk of the file
    size_t pos_ = 0;       // next byte of buffer_
    size_t end_ = 0;       // end of the valid bytes of buffer_
    uint64_t offset_ = 0;
    bool failed_ = false;
};

// Why `path` is no file to read, in words for a message: "no such file", "a folder, not a file", "cannot be read
// (Permission denied)", "the file is empty" (only when `emptyIsProblem`). Empty when it can be read: a regular
// file, or a FIFO or device read as a stream.
std::string inputFileProblem(const std::string& path, bool emptyIsProblem = true);

// Reads a whole file as bytes; empty optional when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// The lines joined with CR LF, each line ended (the program's own text files are written this way).
std::string joinLinesCrLf(const std::vector<std::string>& lines);

struct WriteResult {
    bool ok = true;
    std::string error;  // what failed, for the user ("Cannot write /x/y: No space left on device")
    explicit operator bool() const { return ok; }
};

// Copies `path` to its ".BAK" twin (the extension replaced by ".BAK": "list.pml" -> "list.BAK") when `path`
// exists; the copy is itself written atomically and gets the file's permissions. Succeeds when there is nothing
// to back up.
WriteResult backupFile(const std::string& path);

// Writes `content` to a private temporary file in the same folder, flushes it to disk and renames it over
// `path`. On any failure the old file is left as it was and the temporary file is removed. The temporary is named
// ".NAME.tmp-PID-XXXXXXXX" (NAME cut to 200 bytes, PID the writing process, X random); a process killed while
// writing leaves it behind, and the next write to the same NAME removes those whose process is gone.
WriteResult writeFileAtomically(const std::string& path, std::string_view content);

// The same for a file written piece by piece: it appears whole at commit() or not at all. Until then the pieces
// go to the temporary; a writer destroyed without commit(), or after a failed append, removes it and leaves the
// old file as it was. A FIFO or a character device is written straight.
class AtomicFileWriter {
public:
    // `mode` (>= 0) is given to the file whatever it had; by default a replaced file keeps its own.
    explicit AtomicFileWriter(const std::string& path, int mode = -1);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False (with the reason in result()) when the file cannot be written or an append failed.
    bool ok() const { return result_.ok; }
    const WriteResult& result() const { return result_; }
    bool append(std::string_view bytes);
    WriteResult commit();

private:
    WriteResult abandon(int error);
    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool straight_ = false;
    WriteResult result_;
};

// Opens a new temporary file beside `target`, named as writeFileAtomically names its own, for reading and
// writing, after removing the ones of that pattern whose process is gone; `temp` gets its path. -1 (errno set)
// when it cannot be made.
int createTemporaryBeside(const std::string& target, std::string& temp);
// Removes the temporaries for `path` that writers now gone left behind (those of live writers stay).
void removeStaleTemporaries(const std::string& path);

// Test hook: the step of writeFileAtomically/backupFile at which the next write fails on purpose
// (0 = none, 1 = creating the temporary, 2 = mid-write, 3 = before the rename). Reset after it fires.
void injectWriteFailureForTesting(int step);

}  // namespace korva
