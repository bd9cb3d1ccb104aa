/*
 * Works out and lays out what the peptide information shows of one peptide. RangePeptide turns a
 * residue range of a record into a PeptideRecord the way a digest does. PlainPeptideInformation
 * gives the same values for a bare residue string and keeps pIs of the built-in pK sets in a cache
 * the caller owns. BuildPeptideInformation keeps a PeptideRecord's masses, charge, retention and
 * Bull-Breese sum, works out the rest for its range and formats every text once.
 * PeptideInformationText, PrintPeptideInformation, the location span and the caption only read
 * that PeptideInformation, so it must be built first.
 */
#include "digest/peptide_information.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/isoelectric_point.h"
#include "core/isotope_table.h"
#include "core/residue_labels.h"
#include "core/sequence_mass.h"
#include "core/standard_residues.h"
#include "digest/peptide_report.h"
#include "digest/retention_model.h"
#include "platform/number_format.h"
#include "platform/print_page.h"

namespace korva {

// Out-of-range ends are pulled in rather than rejected, and last never falls below first, so a
// non-empty record always gives at least one residue. With length 50, first 0 and last 80 become 1
// and 50; first 60 and last 10 become 50 and 50.
PeptideRecord RangePeptide(const SequenceRecord& record, int first, int last, const PeptideInfoEnvironment& environment) {
    PeptideRecord p;
    // NaN marks that there is no prediction. It stays when there is no retention model or the
    // model gives none, and an empty record returns with it.
    p.retention = std::numeric_limits<double>::quiet_NaN();
    if (record.length < 1) return p;
    first = std::clamp(first, 1, record.length);
    last = std::clamp(last, first, record.length);
    p.start = first;
    p.end = last;
    const MassTable& table = *environment.table;
    p.mass = PeptideMasses(table, record, first, last, TallyResidues(record, first, last));
    const ResidueCountArray counts = ResidueCounts(record, first, last);
    std::copy(counts.begin(), counts.end(), p.composition.begin());
    // Positions are 1-based and inclusive, so the view starts at first - 1 and holds last - first
    // + 1 residues.
    const std::string_view residues = record.sequence().substr(static_cast<size_t>(first - 1),
                                                               static_cast<size_t>(last - first + 1));
    int32_t bb = 0, ri = 0;
    // Letters outside the standard twenty score 0 on both scales, since BullBreeseValue and
    // RetentionIndexValue return 0 for them.
    for (char c : residues) {
        bb += BullBreeseValue(c);
        ri += RetentionIndexValue(c);
    }
    p.hydrophobicity = bb;
    p.retentionIndex = kRetentionIndexBase + ri;
    if (environment.retention)
        if (const std::optional<double> minutes = PredictRetention(*environment.retention, residues, p.mass[kAverageMass]))
            p.retention = *minutes;
    // The charge and the pI below both follow the environment's cysteine state.
    p.charge = ChargeAtSettingsPH(table, record, first, last, environment.titrateCys, environment.pkSet,
                                  environment.chargeAtPH);
    p.pI = IsoelectricPoint(table, record, first, last, environment.pkSet, environment.titrateCys, false, 0, 0,
                            kSummaryPITolerance);
    return p;
}

namespace {

// A cache that reaches this size is emptied whole, which bounds the memory a long run can take.
constexpr size_t kMaxCachedPIs = 1 << 20;
// The residues the built-in pK sets titrate, by their index in ResidueCounts: D E C Y K H R.
constexpr std::array<int, 7> kIonisable = {1, 5, 11, 15, 17, 18, 20};

// The key of a pI under a built-in pK set: the end residues (1..20), the cysteine state and the seven counts; none
// for an end outside the twenty or a count past 127.
std::optional<uint64_t> plainPIKey(const ResidueCountArray& counts, char first, char last, bool thiol) {
    // Gives a code's place among kStandardResidues, counted from 1. A code not found, and NUL,
    // give 0, which the caller turns into no key.
    const auto order = [](char code) {
        const size_t at = kStandardResidues.find(code);
        return at == std::string_view::npos || code == '\0' ? 0u : static_cast<unsigned>(at) + 1;
    };
    const unsigned a = order(first), b = order(last);
    if (a == 0 || b == 0) return std::nullopt;
    // Layout: the first end goes in bits 0-4, the last end in bits 5-9 and the cysteine state in
    // bit 10. Seven 7-bit counts follow from bit 11 up to bit 59. A count above 127 would spill
    // into the next field, which is why the loop gives up on it.
    uint64_t key = a | b << 5 | static_cast<uint64_t>(thiol) << 10;
    int shift = 11;
    for (int index : kIonisable) {
        if (counts[static_cast<size_t>(index)] > 127) return std::nullopt;
        key |= static_cast<uint64_t>(counts[static_cast<size_t>(index)]) << shift;
        shift += 7;
    }
    return key;
}

}  // namespace

PlainPeptideValues PlainPeptideInformation(std::string_view residues, const GroupSlot& n, const GroupSlot& c,
                                           const CompositionPlan& plan, const PeptideInfoEnvironment& environment,
                                           PlainPICache* cache) {
    PlainPeptideValues values;
    values.retention = std::numeric_limits<double>::quiet_NaN();
    // An empty string gives zero masses, counts, charge and pIs and a NaN retention.
    if (residues.empty()) return values;
    const MassTable& table = *environment.table;
    const ResidueTally tally = TallyResidues(residues);
    values.mass = PlainMasses(table, tally, n, c);
    values.composition = plan.compose(tally);
    const ResidueCountArray counts = ResidueCounts(tally);
    const char first = residues.front(), last = residues.back();
    values.charge = ChargeAtSettingsPH(table, counts, first, last, environment.titrateCys, environment.pkSet,
                                       environment.chargeAtPH);
    // A single residue is a free amino acid. Both cysteine states take its tabulated pI instead of
    // a solver result.
    if (residues.size() == 1) {
        values.piCystine = values.piThiol = FreeAminoAcidPI(first);
    } else {
        // Only the built-in pK sets get a key. The key holds just the end residues, the cysteine
        // state and the ionisable counts, so it fixes the pI only under those sets.
        const bool builtIn = environment.pkSet >= kStandardPkSet && environment.pkSet <= kThirdPkSet;
        for (const bool thiol : {false, true}) {
            double& pI = thiol ? values.piThiol : values.piCystine;
            const std::optional<uint64_t> key = cache && builtIn ? plainPIKey(counts, first, last, thiol) : std::nullopt;
            if (key)
                if (const auto found = cache->find(*key); found != cache->end()) {
                    pI = found->second;
                    continue;
                }
            const PISolution solution = SolveIsoelectricPoint(
                CollectIonisableGroups(table, counts, first, last, environment.pkSet, thiol), kSummaryPITolerance);
            // A failed solve is stored, and cached, as 0, so a cached 0 also means that no pI was
            // found.
            pI = solution.solver == PISolver::Failed ? 0 : solution.pI;
            if (key) {
                // At kMaxCachedPIs entries the map is emptied whole and then refills from later
                // peptides.
                if (cache->size() >= kMaxCachedPIs) cache->clear();
                cache->emplace(*key, pI);
            }
        }
    }
    // Adds each distinct code's value times its count, which equals summing residue by residue.
    // For example, three L's add three times L's value.
    for (int k = 0; k < tally.codeCount; ++k)
        values.hydrophobicity += BullBreeseValue(static_cast<char>(tally.codes[k])) * tally.count[tally.codes[k]];
    if (environment.retention)
        if (const std::optional<double> minutes = PredictRetention(*environment.retention, residues, values.mass[kAverageMass]))
            values.retention = *minutes;
    return values;
}

// Example: first 3 and last 25 give lines starting at 3, 13 and 23, and the last line holds
// residues 23-25. A first past last gives no lines.
std::vector<std::string> PeptideSequenceLines(const MassTable& table, const SequenceRecord& record, int first,
                                              int last, bool threeLetter) {
    std::vector<std::string> lines;
    for (int p = first; p <= last; p += kInfoResiduesPerLine) {
        const int end = std::min(last, p + kInfoResiduesPerLine - 1);
        lines.push_back(pascalFormat("%4d ", {static_cast<long long>(p)}) +
                        ResidueText(table, record, p, end, threeLetter ? kThreeLetterText : kOneLetterText));
    }
    return lines;
}

namespace {

// Sets one of three outcomes: NoTable, NoPattern with a notice, or Listed with list lines and
// sticks. The lines are appended, so each info should get this call only once.
void fillIsotopes(PeptideInformation& info, const SequenceRecord& record, const PeptideInfoEnvironment& environment) {
    const MassTable& table = *environment.table;
    // The two causes the picture once lumped together are told apart: a missing table, or a peptide whose atoms
    // are not all known. Size is no cause: the pattern is worked out for a peptide of any length.
    if (!environment.isotopes) {
        info.isotopeState = PeptideIsotopeState::NoTable;
        info.isotopeNotice = {"No isotope pattern: the file", "\"" + std::string(kIsotopeTableFile) + "\" is missing",
                              "from the system folder"};
        return;
    }
    if (!CompositionHoldsModifications(table, record, info.first, info.last)) {
        info.isotopeState = PeptideIsotopeState::NoPattern;
        info.isotopeNotice = {"No isotope pattern: a modification", "given by its masses alone", "has no atoms"};
        return;
    }
    const ElementCounts composition = ElementComposition(table, record, info.first, info.last);
    info.isotopes = CalculateIsotopeDistribution(AtomCountsOf(table.elements, composition), *environment.isotopes);
    // The test !(max > 0) also catches NaN. It guards the division that scales the sticks below.
    if (!info.isotopes.problem.empty() || !(info.isotopes.maxAbundance > 0)) {
        info.isotopeState = PeptideIsotopeState::NoPattern;
        info.isotopeNotice = {"No isotope pattern:", info.isotopes.problem};
        return;
    }
    info.isotopeState = PeptideIsotopeState::Listed;
    info.isotopeLines.push_back("  Mass\tAbundance\t Relative(%)");
    // Peaks lie one mass unit apart from the lightest mass, so line k shows lightestMass + k.
    for (int k = 0; k < kInfoIsotopeLines; ++k)
        info.isotopeLines.push_back(pascalFormat("%8.2f\t%8.4f\t%8.4f", {info.isotopes.lightestMass + k,
                                                                       info.isotopes.peak(static_cast<size_t>(k)),
                                                                       info.isotopes.relative(static_cast<size_t>(k))}));
    for (int k = 0; k < kInfoIsotopeSticks; ++k)
        info.sticks.push_back({info.isotopes.lightestMass + k,
                               info.isotopes.peak(static_cast<size_t>(k)) / info.isotopes.maxAbundance});
}

}  // namespace

PeptideInformation BuildPeptideInformation(const SequenceRecord& record, const PeptideRecord& peptide,
                                           const PeptideInfoEnvironment& environment) {
    const MassTable& table = *environment.table;
    PeptideInformation info;
    info.sequenceLength = record.length;
    // With an empty record both bounds are 0, so first and last are 0 and everything that needs a
    // residue is skipped below. Otherwise first lies in 1..length and last in first..length.
    info.first = std::clamp(peptide.start, std::min(1, record.length), record.length);
    info.last = std::clamp(peptide.end, info.first, record.length);
    info.number = peptide.number;
    info.length = record.length >= 1 ? info.last - info.first + 1 : 0;
    // Example: 9 residues of 72 give 12.5.
    info.percent = record.length > 0 ? info.length * 100.0 / record.length : 0;
    if (record.length >= 1)
        info.rangeText = "Residues: " + ResidueLabel(record, info.first) + "-" + ResidueLabel(record, info.last);
    info.lengthText = pascalFormat("Length: %d (%5.1f%%)", {static_cast<long long>(info.length), info.percent});

    // The formula stays empty when a modification's atoms are unknown, so the composition text
    // then ends after its label.
    if (record.length >= 1 && CompositionHoldsModifications(table, record, info.first, info.last))
        info.formula = FormulaFromCounts(table.elements, ElementComposition(table, record, info.first, info.last));
    info.compositionText = "Elemental composition: " + info.formula;

    info.mono = peptide.mass[kMonoMass];
    info.average = peptide.mass[kAverageMass];
    info.monoText = pascalFormat("%12.6f", {info.mono});
    info.averageText = pascalFormat("%12.6f", {info.average});
    info.chargeText = "Charge: " + pascalFormat("%5.2f", {peptide.charge});
    info.chargeHint = pascalFormat("Net charge at pH:%3d", {static_cast<long long>(environment.chargeAtPH)});
    // std::isfinite rejects the NaN that marks no prediction, so such a peptide shows n.d.
    info.retentionText = "HPLC: " + (std::isfinite(peptide.retention) ? pascalFormat("%6.2f", {peptide.retention})
                                                                        : std::string("  n.d."));
    info.bbText = pascalFormat("B & B: %d", {static_cast<long long>(peptide.hydrophobicity)});

    // Both cysteine states are solved here, whatever environment.titrateCys says; the charge shown
    // comes from the peptide.
    if (record.length >= 1) {
        info.piCystine = IsoelectricPoint(table, record, info.first, info.last, environment.pkSet, false, false, 0, 0,
                                          kSummaryPITolerance);
        info.piThiol = IsoelectricPoint(table, record, info.first, info.last, environment.pkSet, true, false, 0, 0,
                                        kSummaryPITolerance);
        info.sequenceLines = PeptideSequenceLines(table, record, info.first, info.last, environment.threeLetter);
        fillIsotopes(info, record, environment);
    }
    info.piText = pascalFormat("pI: %5.2f(SS) /%5.2f(SH)", {info.piCystine, info.piThiol});
    info.piHint = "Theoretical pI - method: " + PkSetName(environment.pkSet);
    return info;
}

LocationSpan PeptideLocationSpan(const PeptideInformation& info, int width) {
    // An empty sequence or peptide gives the 0..0 span. The products are taken in long long so
    // that a long sequence times a wide bar cannot overflow int. Example: length 200, first 11,
    // last 20 and width 400 give from 20 and to 40.
    if (info.sequenceLength <= 0 || info.length <= 0) return {};
    const auto n = static_cast<long long>(info.sequenceLength);
    return {static_cast<int>((info.first - 1) * static_cast<long long>(width) / n),
            static_cast<int>(info.last * static_cast<long long>(width) / n)};
}

std::string PeptideInformationText(const PeptideInformation& info) {
    std::string text = "Peptide information\n";
    text += pascalFormat("Sequence range: %d-%d   Length: %d (%5.1f%%)",
                         {static_cast<long long>(info.first), static_cast<long long>(info.last),
                          static_cast<long long>(info.length), info.percent}) + "\n";
    text += info.compositionText + "\n";
    text += "Peptide sequence:\n";
    for (const std::string& line : info.sequenceLines) text += line + "\n";
    text += "\nMonoisotopic mass: " + info.monoText + "\n";
    text += "Average mass: " + info.averageText + "\n";
    text += info.chargeText + "       " + info.retentionText + "       " + info.bbText + "\n";
    text += info.piText + "  (" + info.piHint + ")\n";
    text += "Isotopic distribution\n";
    // Only the header and the first peaks, up to kInfoCopiedIsotopeLines lines, are copied.
    // Without a pattern nothing follows the heading.
    const size_t lines = std::min<size_t>(info.isotopeLines.size(), kInfoCopiedIsotopeLines);
    for (size_t k = 0; k < lines; ++k) text += info.isotopeLines[k] + "\n";
    return text;
}

namespace {

constexpr const char* kPrintFont = "Courier New";
constexpr uint32_t kStickColour = 0xFF0000;   // blue, as 0x00BBGGRR
constexpr uint32_t kLabelColour = 0x0000FF;   // red

// Text whose right end lies at `right` (dots from the left margin).
void printRight(PrintPage& page, std::string_view text, int advance, int right) {
    // The text starts its own width to the left of `right`, so its last character ends there.
    PrintLine(page, text, advance, right - page.device->textWidth(text));
}

// The sticks of the pattern in the box from x0 to x1 (dots from the left margin), its base at `base`.
void printSticks(PrintPage& page, const PeptideInformation& info, int x0, int x1, int top, int base) {
    PrintDevice& device = *page.device;
    const int left = page.left;
    // Splitting the box into kInfoIsotopeSticks + 1 steps puts the sticks at steps 1..15 and
    // leaves one step of margin at each side.
    const int step = (x1 - x0) / (kInfoIsotopeSticks + 1);
    const int height = base - top;
    device.drawLine(left + x0, base, left + x1, base, 1);
    const int labelPoints = 6;
    // Labels use a 6-point font. The caller's size is saved here and restored at the end so the
    // lines that follow keep it.
    const int points = device.fontSize();
    device.setFontSize(labelPoints);
    const int labelHeight = device.textHeight("0");
    for (size_t k = 0; k < info.sticks.size(); ++k) {
        const int x = left + x0 + step * static_cast<int>(k + 1);
        const int length = static_cast<int>(info.sticks[k].height * height);
        // A stick shorter than one dot is not drawn, but its mass label still is.
        if (length >= 1) device.drawColouredLine(x, base, x, base - length, 3, kStickColour, false);
        const std::string label = pascalFormat("%4.1f", {info.sticks[k].mass});
        device.setTextColours(kLabelColour, PrintDevice::kWhite);
        // Odd sticks drop their label by one label height, so the labels of neighbouring sticks
        // alternate between two rows.
        device.drawText(x - device.textWidth(label) / 2, base + 2 + (k % 2 ? labelHeight : 0), label);
        // Colours return to black on white after each label so no later text takes on the label
        // colour.
        device.setTextColours(PrintDevice::kBlack, PrintDevice::kWhite);
    }
    device.setFontSize(points);
}

}  // namespace

void PrintPeptideInformation(PrintPage& page, const PeptideInformation& info, const std::string& sequenceName) {
    const PrintedSequence sequence{"", sequenceName};
    PrintHeader(page, "Peptide information", &sequence);
    PrintRule(page);
    PrintDevice& device = *page.device;
    device.setFontFamily(kPrintFont);
    // Each MeasurePrintFont call sets the size whose line height page.heightXy then uses, so a
    // size change must come before the lines it governs. The body uses 11 points; the sequence and
    // isotope lines use 10.
    MeasurePrintFont(page, 11);
    PrintLine(page, "", page.heightXy, 0);
    PrintLine(page, pascalFormat("Sequence range: %d-%d   Length: %d (%5.1f%%)",
                                 {static_cast<long long>(info.first), static_cast<long long>(info.last),
                                  static_cast<long long>(info.length), info.percent}),
              page.heightXy, 0);
    PrintLine(page, info.compositionText, page.heightXy, 0);
    PrintLine(page, "Peptide sequence:", page.heightXy, 0);
    MeasurePrintFont(page, 10);
    for (const std::string& line : info.sequenceLines) PrintLine(page, line, page.heightXy, 0);
    PrintLine(page, "", page.heightXy, 0);
    MeasurePrintFont(page, 11);
    const int zero = device.textWidth("0");
    PrintLine(page, "Monoisotopic mass: ", page.heightXy, 0);
    // An advance of 0 keeps the previous line, so the mass sits beside its label, right aligned at
    // 28 zero widths.
    printRight(page, info.monoText, 0, 28 * zero);
    PrintLine(page, "Average mass:", page.heightXy, 0);
    printRight(page, info.averageText, 0, 28 * zero);
    PrintLine(page, info.chargeText + "       " + info.retentionText + "       " + info.bbText, page.heightXy, 0);
    PrintLine(page, info.piText + "  (" + info.piHint + ")", page.heightXy, 0);
    PrintLine(page, "Isotopic distribution:", 2 * page.heightXy, 0);
    MeasurePrintFont(page, 10);
    const int digit = device.textWidth("0");
    const size_t lines = std::min<size_t>(info.isotopeLines.size(), kInfoCopiedIsotopeLines);
    // top is the line the first list row is printed on. The sticks' box spans from there down to
    // where the list ends.
    const int top = page.y + page.heightXy;
    for (size_t k = 0; k < lines; ++k) {
        const std::string& line = info.isotopeLines[k];
        std::vector<std::string> columns;
        // Splits the row at tabs and strips leading spaces from each cell, so the header and the
        // padded numbers line up by their right ends.
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            std::string cell = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            while (!cell.empty() && cell.front() == ' ') cell.erase(cell.begin());
            columns.push_back(cell);
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        for (size_t c = 0; c < columns.size() && c < 3; ++c)
            printRight(page, columns[c], c == 0 ? page.heightXy : 0, static_cast<int>(7 + 14 * c) * digit);
    }
    // Sticks are drawn only when a list was printed and the page moved down, which gives the box a
    // positive height. They stand beside the columns, from 49 to 84 digit widths.
    if (lines > 0 && page.y > top) printSticks(page, info, 49 * digit, 84 * digit, top, page.y);
    // Without a pattern, the notice lines fill the place the sticks would take.
    for (const std::string& line : info.isotopeNotice) PrintLine(page, line, page.heightXy, 49 * digit);
}

std::string PeptideInformationCaption(const PeptideInformation& info, int lastNumber) {
    // A number of 0 or below marks a highlighted range, which has no place among the digest's
    // peptides.
    if (info.number <= 0) return "Peptide info on highlighted peptide";
    return pascalFormat("Peptide info - #%d/%d", {static_cast<long long>(info.number), static_cast<long long>(lastNumber)});
}

std::optional<int> StepPeptide(int index, int count, int step) {
    const int next = index + step;
    // Both ends stop without wrapping: from index 0 a step of -1 gives nullopt, as does a step
    // that reaches count.
    if (next < 0 || next >= count) return std::nullopt;
    return next;
}

}  // namespace korva
