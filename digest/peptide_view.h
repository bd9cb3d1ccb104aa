#pragma once
// What a peptide list window shows of a digest, without the window: the value columns chosen by letters A-S,
// their titles and texts, the sort orders, the low-mass filter, replaced terminal groups, linked peptides,
// the partially modified forms of one peptide and the text a copy puts on the clipboard.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_table.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"

namespace korva {

constexpr int kPeptideColumnCodes = 19;
constexpr int kPeptideColumnSlots = 6;
constexpr std::string_view kDefaultPeptideColumns = "EAFI";
constexpr std::string_view kDefaultAltPeptideColumns = "EDA";
constexpr double kLinkedHydrogenMass = 1.007825;   // linked peptides are given MH with a hydrogen atom

enum PeptideColumnCode : int {
    kColM2H = 1, kColM3H, kColMass, kColMH, kColFromTo, kColHplc, kColBullBreese, kColCharge, kColPI,
    kColMminusH, kColM4H, kColM2minusH, kColAddMass, kColAltMass, kColM5H, kColM6H, kColM7H, kColM8H, kColAvMo,
};

// Sort orders: 0 running number, 1 mass, 2 retention, 3 hydrophobicity, 4 charge, 5 pI, 6 sequence, 7 start.
enum PeptideSortOrder : int {
    kSortNumber = 0, kSortMass, kSortRetention, kSortHydrophobicity, kSortCharge, kSortPI, kSortSequence, kSortStart,
};
constexpr int kSequenceSection = 100;   // the sequence column in sortOrderOf

// The first six valid letters of a column string as codes 1..19 (0 = empty slot); other characters are skipped.
std::array<int, kPeptideColumnSlots> ParsePeptideColumns(std::string_view letters);
std::string PeptideColumnLetters(const std::array<int, kPeptideColumnSlots>& codes);
// Decimals of masses from the settings' peptide display word (bits 16-17: 1 gives 4, 2 gives 6, else 2).
int PeptideMassDecimals(int32_t displayFlags);
// The sort order a header section stands for: codes 1..19, 0 for "Num", kSequenceSection for the sequence.
int SortOrderOf(int section);

// How values are written; filled from the settings and the window's toggles.
struct PeptideDisplay {
    MassType massType = kAverageMass;
    int decimals = 2;
    double proton = kDefaultProtonMass;
    double addMass = 42.011;
    bool wideNumbers = false;   // more than 1000 residues or more than one chain: From-To gets wider
    bool clipboard = false;     // titles for copied text: a plain "-" where the screen shows a minus sign
    // Shown residue number ("12", "12b") of a position; plain numbers without one.
    std::function<std::string(int position, int width)> residueLabel;
    // The Alt.MS value of a peptide; the column reads " n.d." without one.
    std::function<double(const PeptideRecord&)> altMass;
};

std::string PeptideColumnTitle(int code, const PeptideDisplay& display);
std::string PeptideColumnValue(int code, const PeptideRecord& peptide, const PeptideDisplay& display);
// "%3d %1d " with missed cleavages, the number and three blanks otherwise.
std::string PeptideNumberField(const PeptideRecord& peptide);

// Stable sort of the shown peptides. `residues` (the whole sequence) serves kSortSequence; `colour` is the
// sort box of that order: 0 by first residue and the first eight residues, 1-3 by residues of that highlight
// colour (attribute bits 1, 2, 4), descending, read from `attributes`.
void SortPeptides(std::vector<PeptideRecord>& peptides, int order, std::string_view residues,
                  std::span<const uint8_t> attributes = {}, int colour = 0);

// The window's sort state: a header click sorts, a second click on the same order reverses the list.
class PeptideSorter {
public:
    void click(std::vector<PeptideRecord>& peptides, int order, std::string_view residues);
    int current() const { return current_; }

private:
    int current_ = -1;
};

// The Low button: a peptide whose average mass is at or below the cut-off is hidden.
inline bool HiddenByLowMass(const PeptideRecord& peptide, double cutoff) { return peptide.mass[kAverageMass] <= cutoff; }

// Terminal groups a digest asked for in place of the free ones (H and OH). Without `all`, a peptide at the
// start (end) of the sequence keeps the sequence's own group; with it the chosen group replaces the one the
// peptide carries, so a terminus that is not free is not counted twice.
struct TerminalReplacement {
    MassTriple chosenN{};
    MassTriple chosenC{};
    MassTriple freeN{};    // group 0
    MassTriple freeC{};
    MassTriple ownN{};     // the sequence's own termini
    MassTriple ownC{};
    int firstResidue = 1;  // the first active residue
    int lastResidue = 0;
    bool all = false;
};
void ReplaceTerminalGroups(std::vector<PeptideRecord>& peptides, const TerminalReplacement& replacement);

// Peptides of the first pass joined by disulfide bonds, gathered transitively.
struct LinkedPeptides {
    std::vector<int> numbers;   // running numbers, the first peptide's first
    double mh = 0;              // sum of masses + H
};
std::vector<LinkedPeptides> LinkPeptides(std::span<const PeptideRecord> peptides, int fragments,
                                         std::span<const std::pair<int, int>> bonds, MassType massType);
// "%3d%4d -%3d..." padded to 20, then MH, (MH + H)/2 [2+] and (MH + 2H)/3 [3+].
std::string LinkedPeptideLine(int group, const LinkedPeptides& linked);

// Masses of the partially modified forms: every non-empty subset of the first four modifications in the order
// of its bit mask, the unmodified mass plus the subset's masses, leaving out a mass within 0.01 Da of one
// already listed.
std::vector<double> PartialModificationMasses(double unmodified, std::span<const double> modifications);

// The list as copied: the header line, then per row the number, the missed count and every column value as
// fields joined by a tab (or three blanks), the sequence, CR LF.
std::string CopyPeptideText(std::span<const PeptideRecord> peptides, const std::array<int, kPeptideColumnSlots>& codes,
                            const PeptideDisplay& display, const std::function<std::string(const PeptideRecord&)>& sequence,
                            bool tabs);

// The digest a peptide window holds, made the one way both creation and a later mass-table or Cys change
// take: the record's digest of the request, then (option bit 16) the chosen terminal groups.
RecordDigest DigestForWindow(SequenceRecord& record, const DigestRequest& request, const DigestEnvironment& environment);

// The info lines under the list: enzyme, specificity and missed cleavages; a second line for option bits.
std::vector<std::string> DigestInfoLines(const DigestRequest& request, const RecordDigest& digest);

// Alt.MS: the peptide's residues over another mass table, with that table's terminal groups `terminals` (low
// four bits the N-terminal group, high four the C-terminal one) and charge state `state` (>= 1).
double AlternativeMass(const MassTable& table, std::string_view residues, const PeptideRecord& peptide, MassType type,
                       uint8_t terminals, int state, double proton);

// "Copy mass list": MH+ of each peptide ("%f"), then (M + 2p)/2 and (M + 3p)/3 for charge states 2 and 3.
std::string MassListText(std::span<const PeptideRecord> peptides, MassType type, double proton, int charges);

// "Copy as coverage file": the map a coverage window reads. `label` gives a peptide's label ("12-20", a pI).
std::string CoverageFileText(std::string_view sequenceName, std::string_view residues, std::string_view enzymeName,
                             std::span<const PeptideRecord> peptides,
                             const std::function<std::string(const PeptideRecord&)>& label);

}  // namespace korva
