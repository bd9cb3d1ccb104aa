/*
 * Builds a peptide's two fragment ladders and the text that shows them. ComputeLadder sums the
 * residue masses once into prefix sums, adds the modifications and terminal groups each fragment
 * keeps, and charges every rung through chargeShown. LadderLines and LadderLine turn the result
 * into the window's list, and LadderCopyText wraps that list for the clipboard.
 * LadderModifications renumbers a record's modification slots relative to the peptide before they
 * go into a LadderInput.
 */
#include "digest/ladder.h"

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// Sums the slots whose position lies in first..last inclusive, each at the mass of the input's
// type; with no slot in range the sum is 0.
double modificationMass(const LadderInput& input, int first, int last) {
    double sum = 0;
    for (const GroupSlot& slot : input.modifications)
        if (slot.position >= first && slot.position <= last) sum += slot.mass[input.massType];
    return sum;
}

// Charge 0 leaves the mass neutral, and charge -1 takes one hydrogen off without dividing. Charge
// 2 adds two hydrogens and halves the sum, so a neutral monoisotopic 1000 becomes (1000 + 2.01565)
// / 2 = 501.007825.
double chargeShown(double mass, const LadderInput& input) {
    const double hydrogen = input.massType == kMonoMass ? kLadderHydrogenMono : kLadderHydrogenAverage;
    double shown = mass + input.charge * hydrogen;
    if (input.charge > 1) shown /= input.charge;
    return shown;
}

// The trailing space joins the word "charged" in LadderLines; charge 0, or any value outside the
// cycle, reads "uncharged".
std::string chargeText(int charge) {
    switch (charge) {
        case 1: return "singly (+1) ";
        case 2: return "doubly (+2) ";
        case -1: return "singly (-1) ";
        default: return "un";
    }
}

}  // namespace

std::vector<GroupSlot> LadderModifications(const SequenceRecord& record, int first, int last) {
    std::vector<GroupSlot> slots;
    for (const GroupSlot& slot : record.modifications) {
        // Positions of 0 or below are dropped even when first is 0 or less, and the slots after
        // kMaxLadderModifications are ignored.
        if (slot.position < first || slot.position > last || slot.position <= 0) continue;
        if (static_cast<int>(slots.size()) == kMaxLadderModifications) break;
        GroupSlot relative = slot;
        // Renumbered from first: a slot at residue 12 of a range that starts at 10 becomes
        // position 3.
        relative.position = slot.position - first + 1;
        slots.push_back(relative);
    }
    return slots;
}

Ladder ComputeLadder(const MassTable& table, const LadderInput& input) {
    const MassType type = input.massType;
    const int n = static_cast<int>(input.peptide.size());
    // Without parent groups, this table value stands for both termini in every rung and in the
    // total.
    const double water = table.entries[0].mass[type];
    // The free groups of the chosen type, so that a rung beside a parent terminus is weighed as exactly as the
    // terminus itself (one constant pair for both types would put monoisotopic rungs 2.3 mDa off).
    const double freeN = table.terminals.nTerminal[0].mass[type];
    const double freeC = table.terminals.cTerminal[0].mass[type];
    const double parentN = input.parentN ? input.nTerminus.mass[type] : freeN;
    const double parentC = input.parentC ? input.cTerminus.mass[type] : freeC;
    const bool parent = input.parentN || input.parentC;

    // Prefix sums keep a long peptide linear.
    std::vector<double> prefix(static_cast<size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        prefix[static_cast<size_t>(k)] = prefix[static_cast<size_t>(k - 1)] +
                                         ResidueMass(table, type, input.peptide[static_cast<size_t>(k - 1)]);
    // Residues a..b inclusive, counted from 1, in constant time: residues(2, 4) is prefix[4] -
    // prefix[1].
    const auto residues = [&](int a, int b) { return prefix[static_cast<size_t>(b)] - prefix[static_cast<size_t>(a - 1)]; };

    Ladder ladder;
    ladder.totalMass = prefix[static_cast<size_t>(n)] + (parent ? parentN + parentC : water) + modificationMass(input, 1, n);
    const int rungs = std::min(n, kMaxLadderRungs);
    ladder.nTerminal.reserve(static_cast<size_t>(rungs));
    ladder.cTerminal.reserve(static_cast<size_t>(rungs));
    for (int i = 1; i <= rungs; ++i) {
        // Rung i keeps residues 1..n-i+1, so for n = 5 rung 1 is 1-5 and rung 2 is 1-4; each step
        // cuts one residue off the C-terminal end.
        const int k = n - i + 1;
        // Only the full-length rung keeps the parent's C-terminal group; every shorter N-terminal
        // fragment ends in a free C-terminal group.
        const double termini = !parent ? water : k == n ? parentN + parentC : parentN + freeC;
        ladder.nTerminal.push_back({i, 1, k, chargeShown(residues(1, k) + modificationMass(input, 1, k) + termini, input)});
    }
    for (int j = 1; j <= rungs; ++j) {
        // Rung j keeps residues j..n; only j = 1 keeps the parent's N-terminal group, and the
        // shorter ones start with a free N-terminal group.
        const double termini = !parent ? water : j == 1 ? parentN + parentC : parentC + freeN;
        ladder.cTerminal.push_back({j, j, n, chargeShown(residues(j, n) + modificationMass(input, j, n) + termini, input)});
    }
    return ladder;
}

std::string LadderLine(const LadderRung& rung, std::string_view peptide, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, decimals == 4 ? "%2d%11.4f Da.%3d-%3d " : "%2d%9.2f Da.%3d-%3d ", rung.index,
                  rung.mass, rung.first, rung.last);
    // The rung's residues: first - 1 as a 0-based start, and last - first + 1 letters long.
    return buffer + std::string(peptide.substr(static_cast<size_t>(rung.first - 1),
                                               static_cast<size_t>(rung.last - rung.first + 1)));
}

std::vector<std::string> LadderLines(const Ladder& ladder, const LadderInput& input) {
    std::vector<std::string> lines;
    // The five extra lines are the header, a blank, the N title, a blank and the C title.
    lines.reserve(ladder.nTerminal.size() + ladder.cTerminal.size() + 5);
    lines.push_back(std::string("Masses shown are ") + (input.massType == kMonoMass ? "Monoiso." : "Average") + " " +
                    chargeText(input.charge) + "charged");
    lines.emplace_back();
    lines.emplace_back("N-terminal ladder:");
    for (const LadderRung& rung : ladder.nTerminal) lines.push_back(LadderLine(rung, input.peptide, input.decimals));
    lines.emplace_back();
    lines.emplace_back("C-terminal ladder:");
    for (const LadderRung& rung : ladder.cTerminal) lines.push_back(LadderLine(rung, input.peptide, input.decimals));
    return lines;
}

std::string LadderCopyText(std::string_view peptide, const std::vector<std::string>& lines) {
    std::string text = "Ladder sequencing on peptide:\r\n";
    text += peptide;
    text += "\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

double LadderPrintMass(const MassTable& table, const LadderInput& input) {
    // Takes only the residues and the table value at entry 0, unlike ComputeLadder's total, which
    // adds termini and modifications.
    return StringMass(table, input.massType, input.peptide, table.entries[0].mass[input.massType]);
}

int NextLadderCharge(int charge) {
    switch (charge) {
        case 0: return 1;
        case 1: return 2;
        case 2: return -1;
        default: return 0;
    }
}

std::string LadderChargeCaption(int charge) {
    switch (charge) {
        case 1: return "MH+";
        case 2: return "MH++";
        case -1: return "M-H";
        default: return "M";
    }
}

// Only the two ladder titles start with N or C: rung lines start with a digit or a space, and the
// header starts with M.
bool LadderLineIsTitle(std::string_view line) { return line.starts_with('C') || line.starts_with('N'); }

}  // namespace korva
