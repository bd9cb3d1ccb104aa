#pragma once
// Measured masses matched against a short list of peptide sequences the user supplies: each peptide whole, or
// every contiguous stretch of each peptide, within a precision in ppm.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"

namespace korva {

constexpr int kMaxListPeptides = 250;
constexpr int kMaxListPeptideResidues = 255;
constexpr size_t kMaxListPeptideName = 128;
constexpr int kMinListPpm = 10;
constexpr int kMaxListPpm = 200;

struct ListPeptide {
    std::string name;       // the FastA header without ">", or "#" + its number
    std::string sequence;   // residue letters of the mass table, upper case
    double average = 0;     // with the terminal composition
    double mono = 0;
};

struct PeptideListReading {
    bool fasta = false;
    std::vector<ListPeptide> peptides;
    std::vector<std::string> notices;   // what was cut or left out, one line each
    std::string status;                 // "FastA file. %d peptides loaded" / "%d peptides loaded"
};

// A FastA text gives one peptide per entry (all its sequence lines); any other text, and the clipboard
// (`linesOnly`), one peptide per line. Residues go through the digest databases' filter: lower case is upper-cased,
// digits, blanks and unknown letters are dropped; a line or entry left without residues is no peptide. Masses are
// not computed here.
PeptideListReading ParsePeptideList(std::string_view text, const MassTable& table, bool linesOnly);

// Average and monoisotopic mass of each peptide: residues plus the terminal composition (an elemental formula).
void ComputePeptideMasses(std::vector<ListPeptide>& peptides, const MassTable& table, std::string_view terminal);

// The peptide page: " #   Mass  Sequence", then number, mass of the chosen kind and sequence a line.
std::vector<std::string> PeptideListPageLines(const std::vector<ListPeptide>& peptides, bool mono);
// The mass page: " Input mass list", then each mass.
std::vector<std::string> MassListPageLines(const std::vector<double>& masses);

enum class IonForm { Neutral, ProtonAdded, ProtonLost };

struct PeptideListSettings {
    int ppm = 50;
    bool mono = false;
    IonForm ion = IonForm::Neutral;
};

struct PeptideListHit {
    size_t massIndex = 0;    // 0-based, into the mass list
    size_t peptide = 0;      // 0-based, into the peptide list
    int start = 1;           // 1-based residue range of the stretch (the whole peptide for a peptide search)
    int end = 1;
    double computed = 0;     // mass of the peptide or stretch (chosen kind)
    double difference = 0;   // m - c - computed
    int ppm = 0;
};

struct PeptideListResult {
    bool ok = false;
    std::string error;                 // a mass at or below the ion correction
    std::vector<PeptideListHit> hits;  // by mass in list order, then peptide order, then stretch order
    std::vector<std::string> lines;    // the result lines as the window lists them
    std::string status;                // " %d hits at %d ppm precision"
};

// The ion correction c of a mass kind: + the hydrogen ion for "M+H", - it for "M-H", 0 for neutral.
double IonCorrection(const MassTable& table, const PeptideListSettings& settings);

// Every peptide whose mass lies strictly inside (m - t - c, m + t - c), t = ppm x m / 10^6.
PeptideListResult SearchPeptideList(const std::vector<ListPeptide>& peptides, const std::vector<double>& masses,
                                    const MassTable& table, const PeptideListSettings& settings);
// Every stretch [s, e] of every peptide (residues plus one water) inside the window, found by a walk that widens
// a stretch below the window, narrows it above, and after a hit widens it again.
PeptideListResult SearchPeptideFragments(const std::vector<ListPeptide>& peptides, const std::vector<double>& masses,
                                         const MassTable& table, const PeptideListSettings& settings);

}  // namespace korva
