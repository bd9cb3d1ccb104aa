#pragma once
// One entry of an indexed FastA database read from the bytes at its header line, and the identifier and
// description of a database header line.
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr size_t kDatabaseEntryBytes = 20000;   // what the database search hands over from an entry's header on
constexpr size_t kDatabaseLineLength = 255;     // longer lines are read in pieces of this length
constexpr size_t kHeaderIdLength = 10;

// Text formats of a database (the companion files record one): 1 and 4 short headers with the description on
// the next line, 2 and 3 ordinary ">id description" headers.
enum DatabaseTextFormat : int { kShortHeaders = 1, kOrdinaryHeaders = 2, kOrdinaryHeaders3 = 3, kShortHeaders4 = 4 };

// The identifier of a header's first word: the text between its first separator (";", ">" or "|") after the
// first character and the next separator, padded or cut to 10 characters and followed by one blank (11 in all).
// ">sp|P12345|ALBU_HUMAN" gives "P12345", ">P1;CCHU" gives "CCHU"; a word without a separator gives 10 blanks.
std::string SplitHeaderId(std::string_view word);

// The accession a header's first word names, the one rule of indexer, search results, retrieval and `korva pmf`:
// the identifier of SplitHeaderId, trimmed (">sp|P29972|AQP1_HUMAN" and the 10 characters a digest database
// keeps of it, "sp|P29972|", both give "P29972"); a word without a separator is its own accession ("NP_000468.1").
// Taking it again of its own result changes nothing.
std::string HeaderAccession(std::string_view word);

struct HeaderParts {
    std::string identifier;    // as SplitHeaderId gives it (11 characters), empty when the header has no blank
    std::string description;
};
// A header line of an ordinary-header database: the first word's identifier and the text after the first blank
// or tab. A header without one has no identifier; its description is the header without its last character.
HeaderParts SplitHeaderLine(std::string_view header);

// Fills `record` (emptied first, termini group 0 of `terminals`) from the entry whose header line starts
// `data`: name from the description, id from the identifier (at most 10 characters, trimmed), residues the
// letters A..Z up to a byte 0, "*" or ">" (at most 10,000). Tabs in header lines count as blanks. A description
// starting "TAX_ID" loses its first word. Returns the number of residues read.
int ReadDatabaseEntry(std::string_view data, int textFormat, const TerminalGroupTable& terminals,
                      SequenceRecord& record);

}  // namespace korva
