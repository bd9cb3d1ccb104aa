/*
 * Keeps its own copy of a peak list plus an on flag per slot, and after every change rebuilds the
 * enabled and disabled line lists from those flags. Moves, the all-buttons and both pre-screens
 * only flip flags and then call rebuild; the pre-screens also record a reason per slot. Each line
 * starts with its entry number, and EntryOfLine reads it back, so move and apply find a row's
 * entry through the line text alone. apply writes the lists' flags back into the caller's list and
 * can clear and compact the disabled entries.
 */
#include "ms/peak_enable.h"

#include <algorithm>
#include <cmath>

#include "core/modification_table.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"

namespace korva {

std::vector<std::string> ScreenFileChoices(const std::string& folder, std::string_view pattern) {
    // "None" always sits at index 0, so index 0 means no file whatever the folder holds.
    std::vector<std::string> choices{std::string(kNoScreenFile)};
    for (std::string& name : listFilesNoCase(folder, pattern)) choices.push_back(std::move(name));
    return choices;
}

int PreselectedScreenFile(const std::vector<std::string>& choices, std::string_view preferred) {
    // Starting at 1 means "None" is never matched as a file name; a preferred name not in the
    // folder falls back to 0.
    for (size_t k = 1; k < choices.size(); ++k)
        if (equalsNoCase(choices[k], preferred)) return static_cast<int>(k);
    return 0;
}

PeakEnableModel::PeakEnableModel(const PeakList& list) : list_(list) {
    // Flags are read for every slot, including empty ones; rebuild then leaves out the slots
    // without a mass.
    for (size_t i = 0; i < kMaxPeaks; ++i) on_[i] = list_[i].on != 0;
    rebuild();
}

std::string PeakEnableModel::LineText(int entry, double mass) {
    // Example: entry 7 with mass 1234.5 gives " 7" + "  " + " 1234.5000".
    return pascalFormat("%2d", {static_cast<long long>(entry)}) + "  " + formatFixed(mass, 4, 10);
}

int PeakEnableModel::EntryOfLine(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    int entry = 0;
    // All the digits: a line of entry 150 must not be taken for entry 15.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        entry = entry * 10 + (line[i] - '0');
        // A number past kMaxPeaks names no slot, so 0 is returned rather than an index beyond the
        // arrays.
        if (entry > kMaxPeaks) return 0;
    }
    return entry;
}

void PeakEnableModel::rebuild() {
    enabled_.clear();
    disabled_.clear();
    for (size_t i = 0; i < kMaxPeaks; ++i) {
        // The negated test also drops a NaN mass.
        if (!(list_[i].mass > 0)) continue;
        (on_[i] ? enabled_ : disabled_).push_back(LineText(static_cast<int>(i) + 1, list_[i].mass));
    }
}

int PeakEnableModel::move(std::vector<std::string>& from, const std::vector<int>& rows, bool enable) {
    int first = -1;
    for (int row : rows) {
        if (row < 0 || row >= static_cast<int>(from.size())) continue;
        if (first < 0 || row < first) first = row;
        if (const int entry = EntryOfLine(from[static_cast<size_t>(row)]); entry > 0)
            on_[static_cast<size_t>(entry - 1)] = enable;
    }
    rebuild();
    // `from` is enabled_ or disabled_ itself, refilled by rebuild, so its size here is the size
    // after the move. Example: of five lines, rows 3 and 4 move; three remain, and min(3, 2)
    // selects row 2, the new last row.
    if (from.empty()) return -1;
    // No valid row was given, so nothing moved; the top row is selected.
    if (first < 0) return 0;
    return std::min(first, static_cast<int>(from.size()) - 1);
}

int PeakEnableModel::disable(const std::vector<int>& rows) { return move(enabled_, rows, false); }
int PeakEnableModel::enable(const std::vector<int>& rows) { return move(disabled_, rows, true); }

void PeakEnableModel::disableAll() {
    on_.fill(false);
    rebuild();
}

void PeakEnableModel::enableAll() {
    on_.fill(true);
    rebuild();
}

Tolerance ScreeningTolerance(double percent) { return {Tolerance::Unit::Percent, percent, kScreenMinTolerance}; }

bool PeakEnableModel::screenBackground(const std::string& path, double tolerancePercent) {
    if (path.empty() || !fileExists(path)) {
        showError(kNoScreenFileMessage);
        return false;
    }
    const PeakFileType type = TestPeakFile(path);
    if (type != PeakFileType::PeptideList && type != PeakFileType::TofCatalogue) {
        showError("Error reading file: " + fileNameOf(path));
        return false;
    }
    PeakList background;
    ReadPeakFile(path, background, type, false);
    const Tolerance tolerance = ScreeningTolerance(tolerancePercent);
    for (const Peak& b : background.entries) {
        // Background masses outside the range (1, kMaxBackgroundMass) take no part.
        if (!(b.mass > 1 && b.mass < kMaxBackgroundMass)) continue;
        for (size_t i = 0; i < kMaxPeaks; ++i) {
            const double m = list_[i].mass;
            // Only slots still on are screened, so a slot keeps the reason of the first background
            // mass that hit it.
            if (!(m > 1) || !on_[i]) continue;
            // The width is taken from the entry's own mass, never below kScreenMinTolerance Da.
            if (std::abs(b.mass - m) < tolerance.width(m)) {
                on_[i] = false;
                reasons_[i] = "background " + formatFixed(b.mass, 4);
            }
        }
    }
    rebuild();
    return true;
}

bool PeakEnableModel::screenAdducts(const std::string& path, double tolerancePercent, PeakMassType massType,
                                    const ElementTable& elements) {
    if (path.empty() || !fileExists(path)) {
        showError(kNoScreenFileMessage);
        return false;
    }
    ModificationTable adducts;
    if (!LoadModificationFile(adducts, elements, path)) return false;
    const Tolerance tolerance = ScreeningTolerance(tolerancePercent);
    // Every pair is looked at with the heavier peak second, so the list's order decides nothing: an adduct
    // (a > 0) is the heavier peak of its pair, a loss (a < 0) the lighter, and the other one is its parent.
    for (int k = 0; k < adducts.count; ++k) {
        const ModificationEntry& mod = adducts.entries[static_cast<size_t>(k)];
        const double a = massType == kPeakMassMono ? mod.monoMass : mod.averageMass;
        // Zero and differences at or beyond kMaxAdductMass either way are skipped.
        if (!(a > -kMaxAdductMass && a < kMaxAdductMass) || a == 0) continue;
        // A negative first entry screens nothing: the files put the parent's own "modification" there.
        if (k == 0 && a < 0) continue;
        for (size_t p = 0; p < kMaxPeaks; ++p) {
            for (size_t q = 0; q < kMaxPeaks; ++q) {
                const double light = list_[p].mass;
                const double heavy = list_[q].mass;
                // Requiring heavy > light visits each pair once and never pairs equal masses.
                if (!(light > 1) || !(heavy > light)) continue;
                const double d = heavy - light;
                // The tolerance is taken of the difference d, not of a peak mass. Example: peaks
                // 1000 and 1022 with a = +22 screen the 1022 peak as an adduct of the 1000 one;
                // with a = -22 the 1000 peak is screened as a loss from the 1022 one.
                if (std::abs(d - std::abs(a)) >= tolerance.width(d)) continue;
                const size_t screened = a > 0 ? q : p;
                const size_t parent = a > 0 ? p : q;
                // Only the screened peak must be on; the parent may be disabled. A peak already
                // off keeps its first reason.
                if (!on_[screened]) continue;
                on_[screened] = false;
                reasons_[screened] = std::string(a > 0 ? "adduct " : "loss ") + mod.name + " of " +
                                     std::to_string(parent + 1);
            }
        }
    }
    rebuild();
    return true;
}

void PeakEnableModel::apply(PeakList& list, bool deleteDisabled) const {
    // Goes by the lines rather than on_, so slots without a mass, which have no line, keep
    // whatever they held.
    for (const std::string& line : enabled_)
        if (const int entry = EntryOfLine(line); entry > 0) list[static_cast<size_t>(entry - 1)].on = 1;
    for (const std::string& line : disabled_) {
        const int entry = EntryOfLine(line);
        if (entry <= 0) continue;
        if (deleteDisabled) list[static_cast<size_t>(entry - 1)] = Peak{};
        else list[static_cast<size_t>(entry - 1)].on = 0;
    }
    // The cleared slots are the holes that compacting closes.
    if (deleteDisabled) CompactPeakList(list);
}

}  // namespace korva
