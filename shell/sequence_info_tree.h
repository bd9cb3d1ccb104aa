#pragma once
// The information tree beside a sequence window: termini, modifications, cross-links, chains, net charge,
// extinction, highlight counts and the mass of the selections, as lines of text in a tree, and the two texts
// its popup copies to the clipboard.
#include <array>
#include <string>
#include <vector>

namespace korva {

struct MassTable;
struct SequenceRecord;
class SelectionSet;

// Residues covered by the active selections ("Inverted", as the window shows them inverted) and underlined
// residues. Counted on the side: the record's highlight bits (the quick-highlight colours) stay as they are.
struct HighlightCounts {
    int inverted = 0;
    int underlined = 0;
};
HighlightCounts CountHighlights(const SequenceRecord& record, const SelectionSet& selections);

// Percent of the residues that are not chain separators (length - chains + 1); 0 for a record without any,
// rather than a division by zero.
double ResiduePercent(const SequenceRecord& record, int count);

struct InfoNode {
    std::string text;
    std::vector<InfoNode> children;
};

// What the tree shows beyond the record.
struct InfoTreeInputs {
    HighlightCounts counts;
    bool hasSelection = false;
    std::array<double, 3> selectedMH{};   // MH1+, MH2+, MH3+ of the selections
    int pkSet = 1;                        // from ADVANCED
    int chargeAtPH = 7;                   // CHARGEATPH
    bool cystinesCounted = true;          // the Cys state is oxidised
};

// The tree's root, "Protein", with its second-level nodes in order. Net charge is the sum over the chains;
// "[Abs.]" is 0 for a record without mass.
InfoNode BuildInfoTree(const MassTable& table, const SequenceRecord& record, const InfoTreeInputs& inputs);

// "&Copy to clipboard": the root, the second-level lines, and the deeper lines indented by two blanks, each
// ended by CR LF. With `expanded` (one flag per second-level node) only the expanded nodes are copied, each with
// its children ("Copy &expanded only").
std::string InfoTreeText(const InfoNode& root, const std::vector<bool>* expanded = nullptr);

}  // namespace korva
