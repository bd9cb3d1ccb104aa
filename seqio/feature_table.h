#pragma once
// The feature table of a Swiss-Prot/EMBL entry ("FT" lines) read into the annotation list's features, and the
// dictionary that recognises modified residues by their description.
//
// Both layouts are read:
//   today's    "FT   MOD_RES         12"            with "FT                   /note="Phosphoserine"" below,
//              "FT   DISULFID        30..115"
//   the older  "FT   MOD_RES      12     12       PHOSPHORYLATION (BY PKC)."   (fixed columns 15..20, 22..27, 35..)
#include <string>
#include <string_view>
#include <vector>

#include "core/annotation_list.h"

namespace korva {

constexpr int kFeatureKeySlots = 14;     // the key list has room for 14 keys; 8 are used
constexpr int kDictionaryEntries = 14;
constexpr size_t kDictionaryKeyLength = 20;
constexpr size_t kDictionaryNameLength = 20;

// Indexes of the feature keys that mean something to a sequence.
enum FeatureKeyIndex : int {
    kFeatureDisulfide = 1,
    kFeatureSignal = 2,
    kFeaturePropeptide = 3,
    kFeatureModifiedResidue = 4,
    kFeatureThiolester = 5,
    kFeatureThioether = 6,
    kFeatureCarbohydrate = 7,
    kFeatureLipid = 8,
};

// The key list in index order (index 1 first).
const std::vector<std::string>& FeatureKeys();
// 1..8 for a key of the list (blanks around it ignored), -1 for any other.
int FeatureKeyIndexOf(std::string_view key);

struct DictionaryEntry {
    std::string key;                     // "PHOSPHORYLATION", at most 20 characters
    std::string name;                    // "Phosphorylation", at most 20 characters
    std::string formula;                 // what the modification adds, formula grammar of the mass tables
    std::vector<std::string> synonyms;   // descriptions the entries use for it ("Phosphoserine")
};

// The 14 built-in entries, index 1 first (element k - 1 is dictionary index k).
const std::vector<DictionaryEntry>& ModificationDictionary();
// The dictionary index 1..14 a feature description names, 0 when none: its first word (without trailing
// punctuation) against the keys, its text up to the first "(", ")", "." or ";" against the synonyms, ASCII case
// ignored; the last matching entry wins.
int LookUpModification(std::string_view description);

// The kind of the annotation (empty, free text, Swiss-Prot/EMBL, GenBank) stored in the list; for a
// Swiss-Prot/EMBL entry the features are read too (at most 50; "STRAND", "HELIX" and "TURN" are not kept), for a
// GenPept entry its disulfide "Bond" features and the "Site" features of single residues whose note or site
// type the dictionary knows, as DISULFID and MOD_RES features.
int ClassifyAnnotation(tAnnotList& list);

// Inserts a feature line after the first MOD_RES feature (with the lines that belong to it) when that is not the
// end of the list, else before the last "SQ" line, and reads the features again. False when there was no place.
bool InsertFeatureLine(tAnnotList& list, std::string_view line);

// The line "Add modif." writes for a dictionary key at a position, in the fixed-column layout.
std::string ModifiedResidueFeatureLine(int position, std::string_view key);

}  // namespace korva
