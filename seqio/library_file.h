#pragma once
// Sequence library files as a whole: what kind of file a path holds, and every change to a library (append,
// overwrite, replace in place, delete, export). Every change first copies the file to its ".BAK" twin, then
// writes the new content to a temporary file in the same folder and renames it over the old one, so a failure
// at any step leaves either the old file or the new one (plus the backup), never a mix. A change that cannot
// be made says why through the message sink and reports failure; nothing is half done.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

// Libraries up to this size are read, and no change may take a library past it, so a library the program
// wrote can always be opened again. (Older versions stopped at 256,000 bytes; those files are far inside.)
constexpr int64_t kMaxLibraryFileSize = 64'000'000;
// The part of a file the Swiss-Prot/EMBL and FastA tests look at.
constexpr size_t kFileKindHeadBytes = 20000;
// A library's first name line ends within this many bytes; text whose first "$" lies further is plain text.
constexpr size_t kLibraryNameWindow = 256;

enum class LibraryFileKind {
    Missing,               // no file, or an empty one
    TooLarge,              // above kMaxLibraryFileSize
    Binary,                // a control byte other than CR, LF and tab before the second record
    PlainText,
    SingleRecordLibrary,
    MultiRecordLibrary,
    SwissProtText,         // the first non-blank characters are "ID  "
    FastaText,             // the first non-blank character is ">"
};

// What the file at `path` holds. Records are counted by structure (see library_record.h), so "$" characters
// inside a record never make a single record look like two.
LibraryFileKind FileKind(const std::string& path);

// Copies the file to the same folder under its base name with the extension ".BAK". False, after telling the
// user, when the file does not exist, is too large, or the copy fails.
bool BackupFile(const std::string& path);

// A library file read whole: its lines and the line of every record's name line.
struct LibraryText {
    std::vector<std::string> lines;
    std::vector<size_t> starts;
    int64_t size = 0;
    bool endsWithLineEnd = true;   // an empty file counts as ended
};
// Reads a library file; empty when it cannot be read (nothing is shown).
std::optional<LibraryText> LoadLibraryText(const std::string& path);

struct LibrarySaveResult {
    bool ok = false;
    std::string name;          // the name the record was stored under (AppendRecord may add " ver.N")
    int recordNumber = 0;      // 1-based number of the stored record in the file
    int64_t fileSize = -1;     // size of the file after the write
};

// Adds the record at the end of the library (creating the file when there is none). When a record of the same
// name is already there, " ver.1" is appended to the name, or the version number of a name that has one is
// raised, until the name is unique. A file whose last line has no line end gets one first, and an older last
// record that never got its "*" is closed, so the new record can never run into it.
// Refused (with a message) when the library would grow past kMaxLibraryFileSize.
LibrarySaveResult AppendRecord(const std::string& path, const SequenceRecord& record, const tAnnotList& annotations,
                               const MassTable& table, bool withHighlights = false);

// Replaces the whole file with this one record.
LibrarySaveResult OverwriteWithRecord(const std::string& path, const SequenceRecord& record,
                                      const tAnnotList& annotations, const MassTable& table,
                                      bool withHighlights = false);

// Save in place: replaces record origin.recordNumber of origin.text with the record, provided the file still has
// that many records and still has the size origin.fileSize (so a file changed meanwhile is never patched at
// the wrong place). Returns the new file size, or -1 when the record could not be replaced; the caller then
// says "Cannot save to previous position..." and saves under a new name. "Sequence saved" is shown only after
// the file was written.
int64_t ReplaceRecord(const SequenceOrigin& origin, const SequenceRecord& record, const tAnnotList& annotations,
                      bool withHighlights, const MassTable& table);

// Removes record recordNumber (1-based) with the lines up to the next record's name line. With expectedSize
// >= 0 the file must still have that size. False (after a message) when nothing was removed.
bool DeleteRecord(const std::string& path, int recordNumber, int64_t expectedSize = -1);

enum class ExportLayout { BasicLibrary = 1, FastA = 2 };
// Writes the name and the residues in the basic library layout (name + "$", then residue lines) or the FastA
// layout (">00;KORVA" + name, then the same residue lines); appended to an existing file when `append`,
// otherwise the file is created or replaced.
bool ExportRecord(const std::string& path, const SequenceRecord& record, ExportLayout layout, bool append);
// The lines ExportRecord writes.
std::vector<std::string> ExportLines(const SequenceRecord& record, ExportLayout layout);

// Backs the file up (when it exists) and replaces it with `content` atomically; failureText starts the message
// shown when the write fails. The common last step of every change above, for callers writing whole libraries.
bool SaveLibraryText(const std::string& path, std::string_view content, std::string_view failureText);

// Test hook: called at each stage of SaveLibraryText, so a test can make exactly that step fail.
enum class LibraryWriteStage { BeforeBackup, AfterBackup };
void setLibraryWriteHookForTesting(std::function<void(LibraryWriteStage)> hook);

}  // namespace korva
