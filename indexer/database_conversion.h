#pragma once
// The indexer's database conversions: a Swiss-Prot flat file to FastA with its annotation index, non-standard
// FastA (NCBI and EMBL non-redundant sets) to standard headers, LF line ends to CR LF, a database filtered by
// composition and mass, one file appended to another, the first bytes of a file, and "*"-ended plain text to
// FastA.
//
// Every input is streamed (any size, CR LF or LF, gzip-compressed or not); every output is written to a private
// temporary file and renamed into place only when the whole run succeeded, so a failed or cancelled run leaves
// the old files as they were.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/progress.h"

namespace korva {

// Reads the lines of a file (plain or gzip) or of bytes. A line ends at LF (a CR before it belongs to the end);
// a last line without an end is still a line. Offsets are those of the uncompressed bytes.
class DatabaseLineReader {
public:
    DatabaseLineReader();
    ~DatabaseLineReader();
    DatabaseLineReader(const DatabaseLineReader&) = delete;
    DatabaseLineReader& operator=(const DatabaseLineReader&) = delete;

    bool open(const std::string& path);   // false (see error()) when it cannot be opened
    void openBuffer(std::string bytes);
    // The next line without its end; false at the end of the input or on a read error (see error()).
    bool next(std::string& line);
    // The same without a copy: the view holds until the next call.
    bool nextView(std::string_view& line);
    int64_t lineStart() const { return lineStart_; }   // offset of the line next() gave last
    int64_t offset() const { return offset_; }         // offset after it and its end
    bool lastLineEnded() const { return lastEnded_; }  // the line next() gave last had a line end
    bool lastLineHadCr() const { return lastCr_; }
    int64_t compressedSize() const { return fileSize_; }   // size of the file on disk (0 for bytes)
    const std::string& error() const { return error_; }

private:
    bool fill();
    struct Gz;
    std::unique_ptr<Gz> gz_;
    std::string buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool memory_ = false;
    bool eof_ = false;
    int64_t offset_ = 0;
    int64_t lineStart_ = 0;
    int64_t fileSize_ = 0;
    bool lastEnded_ = false;
    bool lastCr_ = false;
    std::string error_;
};

enum class ConversionStatus { Done, Cancelled, Failed };

struct ConversionResult {
    ConversionStatus status = ConversionStatus::Failed;
    std::string error;     // why it failed, for the user
    std::string output;    // the file written (the first of them)
    int64_t read = 0;      // entries (lines for the line-end conversion) read
    int64_t written = 0;   // entries written
    int64_t skipped = 0;   // entries left out
    std::string note;      // what the user should know besides (an index to remake)
};

// Swiss-Prot/EMBL flat file to FastA: `outputBase` + ".SEQ" (headers ">sp|AC|ID description"), + ".IDX"
// (flat-file offset of each entry's "ID" line and FastA offset of its ">") and + ".FC1".
ConversionResult convertSwissProt(const std::string& flatFile, const std::string& outputBase,
                                  const ProgressFn& progress = {});

enum class NonRedundantKind { Ncbi, Embl, Other };
constexpr int kDefaultMaxNameLength = 200;

struct NonRedundantOptions {
    NonRedundantKind kind = NonRedundantKind::Ncbi;
    int maxNameLength = kDefaultMaxNameLength;   // characters of a header after its ">"
    bool upperCase = false;                      // raise lower-case residues
};
// Rewrites a FastA database with one-line headers of at most the maximum length and residues in lines of 60.
ConversionResult convertNonRedundant(const std::string& input, const std::string& output,
                                     const NonRedundantOptions& options, const ProgressFn& progress = {});

// The header line a non-redundant entry gets (without ">"): `header` is the input's header without its ">".
std::string shortenedHeader(std::string_view header, int maxLength);
std::string emblHeader(std::string_view header, int maxLength);

// LF line ends to CR LF (a CR LF stays as it is). With `checkAccessionOnly`, a header that is a single word gets
// a blank and the word again, so the accession also serves as description. Replaces `input` when `output` is
// empty (a compressed input needs an output).
ConversionResult convertLineEnds(const std::string& input, const std::string& output, bool checkAccessionOnly,
                                 const ProgressFn& progress = {});

// Composition and mass filter.
constexpr std::string_view kFilterResidues = "DNTSEQPGAVCMILYFKHWR";
// Average masses in mDa, in the order of kFilterResidues.
constexpr std::array<int64_t, 20> kFilterResidueMasses = {115088, 114103, 101105, 87078,  129115, 128130, 97116,
                                                          57052,  71079,  99133,  102137, 131199, 113159, 113159,
                                                          163176, 147177, 128174, 137141, 186213, 156188};
constexpr int64_t kFilterWaterMass = 18015;   // mDa
constexpr int64_t kFilterMinimumLength = 11;

struct FilterOptions {
    std::array<double, 20> low{};    // percent, in the order of kFilterResidues
    std::array<double, 20> high{};
    double lowKda = 5;
    double highKda = 100;
    bool ignoreComposition = false;
    bool ignoreMass = false;
    FilterOptions() { high.fill(20.0); }
};
// The residue's position in kFilterResidues, -1 for another letter.
int filterResidueIndex(char letter);
// Whether an entry of these residues passes (length and both tests).
bool filterAccepts(std::string_view residues, const FilterOptions& options);
// "D=0-20,W=0-5" (percent; "*" for every residue) into the options; false with `error` for an item that is not
// LETTER=LOW-HIGH with 0 <= LOW <= HIGH <= 100.
bool parseCompositionLimits(std::string_view text, FilterOptions& options, std::string& error);
// "LOW-HIGH" in kDa.
bool parseMassLimits(std::string_view text, FilterOptions& options, std::string& error);
ConversionResult filterDatabase(const std::string& input, const std::string& output, const FilterOptions& options,
                                const ProgressFn& progress = {});

// Appends `file` to `database`; refuses the database itself and gives a database without a final line end one.
// On failure the database is cut back to its old size.
ConversionResult appendDatabase(const std::string& database, const std::string& file, const ProgressFn& progress = {});

// "Database: ...", "FastA format: ...", "Format: ...", a rule and the first 10,000 bytes of the file.
constexpr size_t kPeekBytes = 10000;
std::string peekDatabase(const std::string& path);

// Plain text with "*"-ended entries to FastA: upper-case letters (lower case kept) collect until "*"; an entry
// of more than 5 letters becomes ">NNNNNN; Seq. L res" and its letters in lines of 60. A last entry without "*"
// is written too.
ConversionResult convertPlainText(const std::string& input, const std::string& output, const ProgressFn& progress = {});

// The same conversions over bytes, for tests and fuzzing: the output text is returned in `out`.
ConversionResult convertSwissProtText(std::string flat, std::string& fasta, std::string& indexBytes);
ConversionResult convertNonRedundantText(std::string input, const NonRedundantOptions& options, std::string& out);
ConversionResult convertPlainTextBytes(std::string input, std::string& out);

}  // namespace korva
