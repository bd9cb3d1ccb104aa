#pragma once
// Name, accession and sequence of a Swiss-Prot/EMBL or GenBank/GenPept flat-file entry, read from its lines as
// today's databases serve them ("DE   RecName: Full=...;", GenPept "ORIGIN" blocks with position numbers) and in
// the older layouts ("DE   SERUM ALBUMIN PRECURSOR.").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "seqio/ascii_buffer.h"

namespace korva {

constexpr size_t kTextNamePart = 60;      // of the description line
constexpr size_t kTextOrganismPart = 30;  // of the organism line

// The residue a byte of sequence text stands for: an ASCII letter, upper-cased; a byte above 127 that `table`'s
// codeLine holds (korva's own residue codes); 0 for anything else (blanks, digits, "*", "[", ...), which is no
// residue and must never take a position of its own.
char ResidueLetter(char c, const MassTable* table);

struct TextEntry {
    std::string name;        // description and organism: "Albumin - Homo sapiens (Human)."
    std::string accession;   // the first accession ("P02768")
    std::string entryName;   // first word of the ID or LOCUS line ("ALBU_HUMAN", "NP_000468")
    std::string sequence;    // residue letters, at most the limit the parser was given
    uint64_t length = 0;     // residue letters of the entry, those beyond the limit included
    bool nucleotide = false; // the ID or LOCUS line says the entry is DNA or RNA ("BP", "bp")
    size_t endLine = 0;      // index of the line after the entry's "//" (or the number of lines)

    bool sequenceCut() const { return length > sequence.size(); }
};

// One Swiss-Prot/EMBL entry from lines[first] (its ID line or an earlier line) to its "//".
TextEntry ParseSwissProtLines(const std::vector<std::string_view>& lines, size_t first, const MassTable* table,
                              size_t limit = kMaxResidues);
// One GenBank/GenPept entry from lines[first] (its LOCUS line or an earlier line) to its "//".
TextEntry ParseGenBankLines(const std::vector<std::string_view>& lines, size_t first, const MassTable* table,
                            size_t limit = kMaxResidues);

// The first entry of the buffer; at most 10,000 residues (sequenceCut() says when there were more).
TextEntry ParseSwissProt(const tASCIIbuf& buffer, const MassTable& table);
TextEntry ParseGenBank(const tASCIIbuf& buffer, const MassTable& table);

// The protein name of a Swiss-Prot "DE" text: the "Full=" name of today's layout (evidence tags dropped),
// else the text as it stands.
std::string ProteinNameFromDescription(const std::vector<std::string_view>& descriptionTexts);

}  // namespace korva
