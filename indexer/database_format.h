#pragma once
// What kind of FastA protein database a file is: its text kind, its text format (DOS or LF-only, short or
// ordinary headers), the database types a user may choose and the type code that picks the header rule.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// The shared text test: -1 missing, -2 empty, 1 binary, 10 LF-only text, 0 DOS text.
enum TextFileKind : int {
    kTextFileMissing = -1,
    kTextFileEmpty = -2,
    kTextFileBinary = 1,
    kTextFileLfOnly = 10,
    kTextFileDos = 0,
};

// How many leading bytes the text test looks at.
constexpr size_t kTextTestBytes = 1000;

// The text kind of a file's first bytes. With `forIndexer`, a tab and NCBI's Ctrl-A header separator are text:
// real FastA headers carry both, and calling such a database binary would refuse it for nothing.
TextFileKind textFileKind(std::string_view head, bool forIndexer);
// The same for a file on disk.
TextFileKind textFileKindOfFile(const std::string& path, bool forIndexer);

// The text format of a database: 0 unknown, 1/2 DOS text with short (">P1;CCHU") or ordinary headers, 3/4 the
// same pair for LF-only text (3 ordinary, 4 short).
int databaseTextFormat(std::string_view head, TextFileKind kind);
// Reads the head the rule needs (the first 100 lines or 2,000 bytes) from the file.
int databaseTextFormatOfFile(const std::string& path);

// The database types of the drop-down list, in list order.
constexpr int kDatabaseTypeCount = 8;
constexpr std::array<std::string_view, kDatabaseTypeCount> kDatabaseTypeCaptions = {
    "Undetermined", "PIR", "OWL", "GenPep", "EMBL nr", "NCBI nr", "Swiss-Prot (FastA)", "IPI (FastA)"};
// The same types as the command line names them.
constexpr std::array<std::string_view, kDatabaseTypeCount> kDatabaseTypeNames = {
    "undetermined", "pir", "owl", "genpep", "embl-nr", "ncbi-nr", "swissprot", "ipi"};
constexpr int kTypeSwissProt = 6;
constexpr int kTypeIpi = 7;

// The list position of a command-line type name; empty for an unknown name.
std::optional<int> databaseTypeFromName(std::string_view name);

// The DatabaseTypeCode for a text format and the chosen list position: LF-only text with ordinary headers
// (format 3) takes the list position plus 4 (0 keeps 3); DOS text changes only for IPI (2 becomes 16).
int databaseTypeCode(int textFormat, int listPosition);

// The list position proposed when a database is loaded: IPI or Swiss-Prot when the first header says so
// (formats 2 and 3 only), otherwise "Undetermined".
int proposedDatabaseType(std::string_view head, int textFormat);
int proposedDatabaseTypeOfFile(const std::string& path, int textFormat);

// Why a file cannot be indexed, in words the user can act on; empty when it is a FastA database. Compressed
// files and Swiss-Prot/GenBank flat files get the command that makes them indexable.
std::string notIndexableReason(const std::string& path);

}  // namespace korva
