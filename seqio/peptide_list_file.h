#pragma once
// A peptide list: a text file of one peptide per line, read into one sequence whose cleavage positions fall at
// the ends of the peptides, so that a digest at the stored positions gives the peptides back.
#include <string_view>

#include "core/sequence_record.h"

namespace korva {

// The letters a peptide list may hold: the twenty standard residues, upper case only.
constexpr std::string_view kPeptideListLetters = "ACDEFGHIKLMNPQRSTVWY";

// Appends the peptide-list letters of each line of `text` (every other character skipped) to the record's
// residues and, after each line that added some, the length so far to its cleavage positions (at most
// kMaxCleavagePositions, never beyond kMaxResidues, never twice the same). Names the record
// "Peptide list : " + fileName. The record's residues and cleavage list are replaced; a list longer than a
// record holds is cut with kSequenceCutMessage. False when the list was cut.
bool ReadPeptideList(std::string_view text, std::string_view fileName, SequenceRecord& record);

}  // namespace korva
