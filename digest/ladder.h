#pragma once
// The ladder of a peptide: the masses of all its N-terminal fragments (shortened from the C-terminal end) and all
// its C-terminal fragments (shortened from the N-terminal end), as stepwise degradation from either end makes them.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr int kMaxLadderRungs = 100;          // per ladder: the longest fragments
constexpr int kMaxLadderModifications = 20;
// The hydrogen atom that charges a rung; an atom rather than a proton, so charged rungs lie one electron mass
// above proton-based m/z.
constexpr double kLadderHydrogenAverage = 1.00794;
constexpr double kLadderHydrogenMono = 1.007825;

struct LadderInput {
    std::string peptide;                       // residue letters
    std::vector<GroupSlot> modifications;      // positions relative to the peptide (1 = its first residue)
    MassType massType = kAverageMass;
    int charge = 0;                            // -1, 0, 1 or 2
    int decimals = 2;                          // 2 or 4
    bool parentN = false;                      // the parent's N-terminal group replaces the free one
    bool parentC = false;
    GroupSlot nTerminus;                       // the parent's groups
    GroupSlot cTerminus;
};

struct LadderRung {
    int index = 0;    // 1 = the longest fragment
    int first = 0;    // residue numbers within the peptide
    int last = 0;
    double mass = 0;  // as shown: charged, and divided by the charge above 1
};

struct Ladder {
    double totalMass = 0;   // neutral, with the chosen termini and every modification
    std::vector<LadderRung> nTerminal;
    std::vector<LadderRung> cTerminal;
};

// The modification slots of `record` inside first..last, moved to positions relative to first (at most 20).
std::vector<GroupSlot> LadderModifications(const SequenceRecord& record, int first, int last);
Ladder ComputeLadder(const MassTable& table, const LadderInput& input);

// The list as the window shows it: the two header lines, then the two ladders with their titles.
std::vector<std::string> LadderLines(const Ladder& ladder, const LadderInput& input);
std::string LadderLine(const LadderRung& rung, std::string_view peptide, int decimals);
// What the clipboard gets, CR LF between lines.
std::string LadderCopyText(std::string_view peptide, const std::vector<std::string>& lines);
// The mass the printout states: the bare residues plus water, without termini or modifications.
double LadderPrintMass(const MassTable& table, const LadderInput& input);

// 0 -> 1 -> 2 -> -1 -> 0, as the charge button steps.
int NextLadderCharge(int charge);
// "M-H", "M", "MH+" or "MH++".
std::string LadderChargeCaption(int charge);
bool LadderLineIsTitle(std::string_view line);   // bold in print

}  // namespace korva
