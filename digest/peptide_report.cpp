/*
 * Turns peptide records into text for the peptide window, the printed cleavage report and the
 * copy-special clipboard. Every row comes from PeptideRowText, which joins the number field with
 * the value of each nonzero column code, and a caller-supplied function adds the residues. For a
 * modified peptide, FillPeptideModifications collects its slot numbers from the record. The pane
 * then subtracts those masses to get the unmodified row, and PartialModificationSubsets chooses
 * which combinations of the first four to add back. The report and copy paths format with a copy
 * of the display that has clipboard set.
 */
#include "digest/peptide_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/residue_labels.h"
#include "core/standard_residues.h"

namespace korva {

namespace {

// Two partial forms closer than this in the shown mass type count as one, and only the form with
// the lower mask is listed.
constexpr double kSameMassDa = 0.01;
// Only this many modifications enter the subsets, so there are at most 15 masks; the pane's title
// text spells the same limit as "4".
constexpr size_t kPartialModificationLimit = 4;
// The composition table repeats its header at rows 0, 10, 20 and so on.
constexpr int kCompositionHeaderEvery = 10;

// Strips spaces only, not tabs. Empty or all-space text gives an empty string; for example "  ab "
// has first 2 and last 3, so the result is the 2 characters "ab".
std::string trimmedText(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Output longer than 159 characters is cut off by snprintf, which still ends the buffer with a
// terminator.
std::string formatted(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// The peptide's modifications, one mass triple each, in residue order.
std::vector<const GroupSlot*> modificationsOf(const SequenceRecord& record, const PeptideRecord& peptide) {
    // Slot numbers outside 1..kMaxModifications are skipped, and a count above the array size is
    // capped. The pointers point into the record, so they must not outlive it.
    std::vector<const GroupSlot*> slots;
    for (int k = 0; k < peptide.modificationCount && k < kMaxPeptideModifications; ++k) {
        const int slot = peptide.modifications[static_cast<size_t>(k)];
        if (slot >= 1 && slot <= kMaxModifications) slots.push_back(&record.modifications[static_cast<size_t>(slot - 1)]);
    }
    return slots;
}

PeptideTextLine plainLine(std::string text) {
    PeptideTextLine line;
    line.text = std::move(text);
    return line;
}

PeptideTextLine blueLine(std::string text) {
    PeptideTextLine line = plainLine(std::move(text));
    line.blue = true;
    return line;
}

PeptideTextLine boldLine(std::string text) {
    PeptideTextLine line = plainLine(std::move(text));
    line.bold = true;
    return line;
}

}  // namespace

// A zero code marks an empty column slot and adds nothing; the residues are left for the caller to
// append.
std::string PeptideRowText(const PeptideRecord& peptide, const std::array<int, kPeptideColumnSlots>& codes,
                           const PeptideDisplay& display) {
    std::string text = PeptideNumberField(peptide);
    for (int code : codes)
        if (code) text += PeptideColumnValue(code, peptide, display);
    return text;
}

void FillPeptideModifications(PeptideRecord& peptide, const SequenceRecord& record) {
    // Cleared first, so a refilled record keeps no slots from an earlier peptide.
    peptide.modificationCount = 0;
    peptide.modifications.fill(0);
    // The range is clipped to 1..record.length, and residue numbers are 1-based, which is why
    // attributes are read at position - 1.
    const int first = std::max(peptide.start, 1);
    const int last = std::min(peptide.end, record.length);
    for (int position = first; position <= last; ++position) {
        if (!(record.attributes[static_cast<size_t>(position - 1)] & kModifiedBit)) continue;
        // Every slot sitting on this residue is appended in slot order, so two modifications on
        // one residue both appear. Once 14 are stored, the rest are dropped by returning.
        for (int slot = 1; slot <= kMaxModifications; ++slot) {
            if (record.modifications[static_cast<size_t>(slot - 1)].position != position) continue;
            if (peptide.modificationCount >= kMaxPeptideModifications) return;
            peptide.modifications[peptide.modificationCount++] = static_cast<uint8_t>(slot);
        }
    }
}

std::vector<unsigned> PartialModificationSubsets(double unmodified, const std::vector<MassTriple>& modifications,
                                                 MassType type) {
    // Masks run upward, so each set of equal-mass forms keeps its lowest mask. Example: unmodified
    // 1000 with mods 80 and 80 gives mask 1 = 1080 (listed), mask 2 = 1080 (skipped) and mask 3 =
    // 1160 (listed), so the result is {1, 3}. With no modifications the loop never runs and the
    // result is empty.
    const size_t count = std::min(modifications.size(), kPartialModificationLimit);
    std::vector<unsigned> masks;
    std::vector<double> listed;
    for (unsigned mask = 1; mask < (1u << count); ++mask) {
        double mass = unmodified;
        for (size_t k = 0; k < count; ++k)
            if (mask & (1u << k)) mass += modifications[k][type];
        if (std::any_of(listed.begin(), listed.end(), [&](double m) { return std::fabs(m - mass) < kSameMassDa; }))
            continue;
        listed.push_back(mass);
        masks.push_back(mask);
    }
    return masks;
}

std::vector<PeptideTextLine> PartialModificationPane(const SequenceRecord& record, const MassTable& table,
                                                     const PeptideRecord& peptide,
                                                     const std::array<int, kPeptideColumnSlots>& codes,
                                                     const PeptideDisplay& display, const PeptideSequenceText& sequence) {
    const std::vector<const GroupSlot*> slots = modificationsOf(record, peptide);
    // A peptide whose list holds no valid slot gets no pane at all.
    if (slots.empty()) return {};
    std::vector<PeptideTextLine> lines;
    PeptideTextLine names = blueLine({});
    PeptideRecord unmodified = peptide;
    std::vector<MassTriple> masses;
    for (const GroupSlot* slot : slots) {
        names.text += "[" + ResidueCodeLabel(table, record, slot->position) + "] " + slot->name +
                      formatted("%7.2f Da - ", slot->mass[display.massType]);
        masses.push_back(slot->mass);
        // Each slot's triple is taken off all three mass types, so the unmodified row shows the
        // peptide minus its modifications in whatever type is displayed.
        for (size_t t = 0; t < unmodified.mass.size(); ++t) unmodified.mass[t] -= slot->mass[t];
    }
    lines.push_back(std::move(names));
    lines.push_back(blueLine("Unmodified peptide:"));
    const std::string residues = sequence(peptide);
    lines.push_back(plainLine(PeptideRowText(unmodified, codes, display) + residues));
    // With one modification the modified form is the peptide's own row, so no partial forms are
    // listed.
    if (slots.size() < 2) return lines;
    lines.push_back(blueLine(slots.size() > kPartialModificationLimit
                                 ? "Partially modified peptide (only first 4 modifications):"
                                 : "Partially modified peptide:"));
    // Each mask adds its modifications back onto the unmodified triple. With at most four
    // modifications, the full mask reproduces the peptide's own row.
    for (unsigned mask : PartialModificationSubsets(unmodified.mass[display.massType], masses, display.massType)) {
        PeptideRecord form = unmodified;
        // The bound matches the subset count, so mask bit k always refers to masses[k].
        for (size_t k = 0; k < masses.size() && k < kPartialModificationLimit; ++k)
            if (mask & (1u << k))
                for (size_t t = 0; t < form.mass.size(); ++t) form.mass[t] += masses[k][t];
        lines.push_back(plainLine(PeptideRowText(form, codes, display) + residues));
    }
    return lines;
}

std::string PkSetName(int pkSet) {
    // Any number outside 2..4, including 1, falls to the standard name.
    switch (pkSet) {
    case 2: return "Free amino acids";
    case 3: return "Rickard, Strohl & Nielsen";
    case 4: return "User defined";
    default: return "Standard (Skoog &  Wichman)";
    }
}

std::vector<PeptideTextLine> CleavageReportLines(const SequenceRecord& record, const MassTable& table,
                                                 const DigestRequest& request, int partials,
                                                 const std::vector<PeptideRecord>& peptides,
                                                 const std::array<int, kPeptideColumnSlots>& codes,
                                                 const PeptideDisplay& shown, const PeptideSequenceText& sequence,
                                                 const CleavageReportOptions& options) {
    // Printed text is CP1252: the plain "-" titles.
    PeptideDisplay display = shown;
    // All titles and values below are formatted with this copy; the caller's display stays
    // unchanged.
    display.clipboard = true;
    std::vector<PeptideTextLine> lines;
    lines.push_back(plainLine("Enzyme: " + request.enzymeName + "           Parameters: " + request.specificity));
    // The partials count goes at the right margin of the first line.
    lines.back().right = "Partials: " + std::to_string(partials);
    lines.push_back(plainLine(std::string("Peptide mass values are: ") +
                             (display.massType == kMonoMass ? "monoisotopic" : "average")));
    if (!options.comment.empty()) lines.push_back(plainLine("Comment: " + options.comment));
    lines.push_back(plainLine({}));
    std::string header = "Num   ";
    for (int code : codes)
        if (code) header += PeptideColumnTitle(code, display);
    header += "   Sequence";
    lines.push_back(boldLine(header));
    // This records whether any row has missed cleavages, which decides the superscript footnote at
    // the end.
    bool missed = false;
    for (const PeptideRecord& p : peptides) {
        missed = missed || p.missedCleavages > 0;
        lines.push_back(plainLine(PeptideRowText(p, codes, display) + sequence(p)));
        if (options.partialModifications) {
            // The peptides are const, so the modification list is filled on a copy that the pane
            // reads.
            PeptideRecord filled = p;
            FillPeptideModifications(filled, record);
            for (PeptideTextLine& line : PartialModificationPane(record, table, filled, codes, display, sequence))
                lines.push_back(std::move(line));
        }
    }
    if (options.composition) {
        lines.push_back(plainLine({}));
        lines.push_back(boldLine("Composition:"));
        std::string compositionHeader = "  #  X";
        for (char c : kStandardResidues) compositionHeader += std::string("  ") + c;
        for (size_t row = 0; row < peptides.size(); ++row) {
            if (row % kCompositionHeaderEvery == 0) lines.push_back(boldLine(compositionHeader));
            std::string text = formatted("%3d", peptides[row].number);
            // Runs from slot 0 (other residues) through the last standard residue. With 20
            // residues that makes 21 columns, matching the header's X and its 20 letters; slot 21
            // is never printed.
            for (int k = 0; k <= static_cast<int>(kStandardResidues.size()); ++k)
                text += formatted("%3d", peptides[row].composition[static_cast<size_t>(k)]);
            lines.push_back(plainLine(text));
        }
    }
    lines.push_back(plainLine({}));
    // A footnote appears only when its column is among the window's codes.
    auto shows = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    if (shows(kColCharge)) lines.push_back(plainLine(formatted("Charge is calculated at pH: %d", options.chargeAtPh)));
    if (shows(kColPI)) lines.push_back(plainLine("pI is calculated by mode: " + PkSetName(options.pkSet)));
    if (shows(kColAltMass))
        lines.push_back(plainLine("Alternate mass column is based on " + options.altMassFile +
                                 ".   Charge state: " + std::to_string(options.altMassState) +
                                 ".  N-term: " + options.altNTerminal + ".  C-term: " + options.altCTerminal));
    if (shows(kColAddMass))
        lines.push_back(plainLine("The \"Add mass\" column shows M +" + formatted("%7.3f", display.addMass) +
                                 " Da (not based on MH+)."));
    if (missed) lines.push_back(plainLine("Superscript shows number of partial (missed) cleavages"));
    return lines;
}

std::string CopySpecialText(const CopySpecialChoice& choice, const std::vector<PeptideRecord>& peptides,
                            const std::array<int, kPeptideColumnSlots>& codes, const PeptideDisplay& shown,
                            const PeptideSequenceText& sequence, bool tabs, const SequenceRecord& record,
                            const std::string& enzymeName) {
    PeptideDisplay display = shown;
    display.clipboard = true;
    // Checks the dialog's ticked columns, not the window's codes.
    auto ticked = [&](int code) { return std::find(choice.columns.begin(), choice.columns.end(), code) != choice.columns.end(); };
    switch (choice.item) {
    case CopySpecialChoice::Peptides: return CopyPeptideText(peptides, codes, display, sequence, tabs);
    case CopySpecialChoice::MassList: return MassListText(peptides, display.massType, display.proton, choice.charges);
    case CopySpecialChoice::Sequences: {
        std::string text;
        for (const PeptideRecord& p : peptides) text += sequence(p) + "\r\n";
        return text;
    }
    case CopySpecialChoice::Coverage: {
        // A ticked pI, HPLC or MH+ column labels the peptides; otherwise their ranges do.
        auto label = [&](const PeptideRecord& p) {
            if (ticked(kColPI)) return formatted("%5.2f", p.pI);
            if (ticked(kColHplc)) return formatted("%5.2f", p.retention);
            // The MH+ label is always the monoisotopic mass plus the display's proton, whatever
            // the display's mass type.
            if (ticked(kColMH)) return formatted("%5.2f", p.mass[kMonoMass] + display.proton);
            return formatted("%d-%d", p.start, p.end);
        };
        return CoverageFileText(record.name, record.sequence(), enzymeName, peptides, label);
    }
    // Columns falls through to the table built below.
    case CopySpecialChoice::Columns: break;
    }
    const std::string separator = tabs ? "\t" : "   ";
    std::string text;
    for (int code : choice.columns) {
        if (!text.empty()) text += separator;
        // Titles are trimmed of their padding so that only the separator divides the fields; the
        // sequence section is titled "Sequence".
        text += code == kSequenceSection ? std::string("Sequence") : trimmedText(PeptideColumnTitle(code, display));
    }
    text += "\r\n";
    for (const PeptideRecord& p : peptides) {
        std::string row;
        for (size_t k = 0; k < choice.columns.size(); ++k) {
            const int code = choice.columns[k];
            if (k) row += separator;
            // Values are trimmed in the same way, but the sequence text is used as returned.
            row += code == kSequenceSection ? sequence(p) : trimmedText(PeptideColumnValue(code, p, display));
        }
        text += row + "\r\n";
    }
    return text;
}

}  // namespace korva
