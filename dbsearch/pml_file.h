#pragma once
// Mass list files (".pml"): named blocks of measured masses that a multiple digest search runs one after another,
// and that the result window grows by one block each time the user keeps a search's masses.
//
//   anything before the first ">" line      belongs to no block and is kept as it is
//   >name of block one                      a ">" line starts a block; its name is the next 40 characters
//                                           (a longer name, typed by hand, is kept whole as its full name)
//   1234.5678                               one mass a line (the first word) up to the next ">" line;
//   2211.1                                  masses of 0.1 Da or less and lines that are no number are skipped
//   >name of block two                      a block without masses is listed but never searched
//
// Users keep these files for years and edit them by hand, so lines may end in CR LF, LF or CR, and every edit
// (append, delete) keeps the bytes of the lines it does not touch.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_util.h"

namespace korva {

constexpr std::string_view kDefaultPmlFileName = "pmsSearchData.pml";
constexpr size_t kPmlNameLength = 40;
// The masses of a block beyond this are not read: a search takes at most this many.
constexpr int kMaxPmlMasses = 300;
constexpr double kPmlMassFloor = 0.1;

struct PmlBlock {
    int firstLine = 0;              // 1-based line number of the ">" line
    int lineCount = 0;              // lines from the ">" line up to the next block's ">" line or the end
    std::string header;             // the ">" line as the file holds it
    std::string name;               // up to 40 characters after ">", blanks trimmed
    std::string fullName;           // everything after ">", blanks trimmed: the name as written
    std::vector<double> masses;     // in file order, each above 0.1 Da, at most 300
    int droppedMasses = 0;          // masses past the 300th, not read
    size_t begin = 0;               // byte range of the block's lines, line ends included
    size_t end = 0;
};

struct PmlFile {
    std::vector<PmlBlock> blocks;
    int lineCount = 0;
    std::string lineEnd = "\r\n";   // the file's own line end (of its first line), for what is added to it
};

// Any bytes give a file: malformed lines are skipped, never refused.
PmlFile ParsePml(std::string_view text);
// Nothing when the file cannot be read, with the reason in `error`.
std::optional<PmlFile> ReadPmlFile(const std::string& path, std::string* error = nullptr);

// The block's text: ">" + name (cut to 40 characters, line breaks made blanks) and one "%.4f" mass a line.
std::string PmlBlockText(std::string_view name, const std::vector<double>& masses, std::string_view lineEnd = "\r\n");

// Appends a block, in the file's own line ends; a missing file is created. A name longer than 40 characters is
// refused: it would be cut, and blocks whose names differ after the 40th could not be told apart. Atomic: a
// failed write leaves the old file as it was.
//
// Every change of a list is a read-modify-write under a lock on its folder, so that two programs changing the
// same list at once (two korva runs, a korva run and the result window) never lose each other's change.
WriteResult AppendPmlBlock(const std::string& path, std::string_view name, const std::vector<double>& masses);

// Removes blocks as they were listed, each with its lines up to the next block. The old file goes to its ".BAK"
// twin first ("list.pml" -> "list.BAK", with the list's permissions) and the new one replaces it atomically, so
// a failed write leaves it whole. Fails without writing when a listed block (its first line and its ">" line) is
// not in the file as it is now: it changed since.
WriteResult DeletePmlBlocks(const std::string& path, const std::vector<PmlBlock>& listed);
// Removes the first block whose full name is `name`, or failing that whose 40-character name is, as the file
// is at that moment; false with "no block named" when there is none.
WriteResult DeletePmlBlockNamed(const std::string& path, std::string_view name);

// A block name made fit to end a file path: letters, digits, "_" and "-" kept, every other byte "_", never empty
// ("block" + its number when nothing is left), so that ">../x" or ">/etc/x" cannot lead out of a folder.
std::string SafeBlockName(std::string_view name, int number);
// The safe names of every block, made distinct by "-2", "-3"... so that no search overwrites another's files.
std::vector<std::string> SafeBlockNames(const PmlFile& file);

}  // namespace korva
