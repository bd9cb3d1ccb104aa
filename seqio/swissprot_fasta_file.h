#pragma once
// The readers File, Open uses for a Swiss-Prot/EMBL or FastA file: one entry into a sequence record, with its
// origin and (for Swiss-Prot/EMBL) its lines as the annotation.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr std::string_view kFileTooBigMessage = "File too big. Only partially read.";
// Said when an entry holds more residues than a sequence record: the rest is dropped, never silently.
constexpr std::string_view kSequenceCutMessage =
    "The sequence is longer than 10000 residues.\rOnly the first 10000 residues were read.";

// Asks the user to pick one of several entries ("Select sequence"); returns 1..items.size(), or 0 to cancel.
using SequenceChooser = std::function<int(const std::vector<std::string>& items)>;

// Reads a Swiss-Prot/EMBL entry. The record is emptied (termini group 0), named "Unknown" until the entry names
// it: the protein name of its DE lines; its id is the first accession; its residues the letters (upper-cased)
// of the lines after "SQ" up to "//", at most 10,000 (more: kSequenceCutMessage). The entry's lines are the
// annotation (classified, features read). A file of several entries lists them through `choose` (no chooser:
// the first). True when at least one residue was read.
bool ReadSwissProtFile(const std::string& path, const MassTable& table, SequenceRecord& record,
                       SequenceOrigin& origin, tAnnotList& annotations, const SequenceChooser& choose = {});

// Reads one entry of a FastA file (gzip-compressed files too): every entry is listed by its header's text after
// the last "|" and the chooser picks one (a file of one entry needs no choice); the listed text is the name, the
// header's accession the id, the entry number the origin's record number; residues are the letters of the entry
// (upper-cased), at most 10,000. True when at least one residue was read.
bool ReadFastaFile(const std::string& path, const MassTable& table, SequenceRecord& record, SequenceOrigin& origin,
                   tAnnotList& annotations, const SequenceChooser& choose = {});

}  // namespace korva
