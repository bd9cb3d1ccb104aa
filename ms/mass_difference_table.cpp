#include "ms/mass_difference_table.h"

#include <algorithm>
#include <cmath>

#include "core/program_folders.h"
#include "core/table_file_path.h"
#include "platform/number_format.h"

namespace korva {

namespace {

void addActive(std::vector<DifferenceReference>& out, const ModificationTable* table, MassType type) {
    if (!table) return;
    for (int e = 0; e < table->count && e < kMaxModificationEntries; ++e) {
        const ModificationEntry& entry = table->entries[e];
        if (!entry.active || entry.name.empty()) continue;
        out.push_back({entry.name.substr(0, kModificationNameLength),
                       type == kMonoMass ? entry.monoMass : entry.averageMass, 0});
    }
}

bool matches(double d, double value, double precision) { return std::fabs(d - value) < precision; }

}  // namespace

DifferenceReferences MakeDifferenceReferences(const MassTable& table, MassType type, const ModificationTable* sugars,
                                              const ModificationTable* modifications) {
    DifferenceReferences references;
    for (int e = 2; e <= 21; ++e) {
        const MassEntry& entry = table.entries[e];
        if (entry.code == 0 || entry.mass[type] <= 0) continue;
        references.residues.push_back({entry.name, entry.mass[type], entry.code});
    }
    addActive(references.sugars, sugars, type);
    addActive(references.modifications, modifications, type);
    return references;
}

DifferenceTable::DifferenceTable(std::span<const double> masses, DifferenceReferences references,
                                 const DifferenceOptions& options)
    : references_(std::move(references)), options_(options) {
    options_.precision = std::max(options_.precision, kMinDifferencePrecision);
    for (double m : masses)
        if (std::isfinite(m) && m >= kMinDifferenceTableMass) masses_.push_back(m);
    std::sort(masses_.begin(), masses_.end());
    const size_t n = masses_.size();
    marks_.assign(n * n, 0);
    const double e = options_.precision;
    auto any = [&](const std::vector<DifferenceReference>& list, double d) {
        return std::any_of(list.begin(), list.end(), [&](const DifferenceReference& r) { return matches(d, r.mass, e); });
    };
    for (size_t i = 1; i < n; ++i)
        for (size_t j = 0; j < i; ++j) {
            const double d = masses_[i] - masses_[j];
            uint8_t mark = 0;
            if (options_.aminoAcids && any(references_.residues, d)) mark |= kMarkAminoAcid;
            if (options_.sugars && any(references_.sugars, d)) mark |= kMarkSugar;
            if (options_.modifications && any(references_.modifications, d)) mark |= kMarkModification;
            if (options_.single > kMinSingleDifference && matches(d, options_.single, e)) mark |= kMarkSingle;
            marks_[i * n + j] = mark;
        }
}

std::string DifferenceTable::residueText(int row, int column) const {
    std::string text;
    const double d = difference(row, column);
    for (const DifferenceReference& r : references_.residues)
        if (matches(d, r.mass, options_.precision)) {
            text += r.code;
            text += ' ';
        }
    return text;
}

std::string DifferenceTable::hint(int row, int column) const {
    std::string text;
    const double d = difference(row, column);
    for (const auto* list : {&references_.residues, &references_.modifications, &references_.sugars})
        for (const DifferenceReference& r : *list)
            if (matches(d, r.mass, options_.precision)) {
                if (!text.empty()) text += '\n';
                text += r.name.substr(0, 20);
            }
    return text;
}

int DifferenceTable::nextLink(int row, int column) const {
    if (!(marks(row, column) & kMarkAminoAcid)) return -1;
    for (int k = row + 1; k < size(); ++k)
        if (marks(k, row) & kMarkAminoAcid) return k;
    return -1;
}

std::vector<DifferenceTable::Link> DifferenceTable::links() const {
    std::vector<Link> out;
    for (int i = 1; i < size(); ++i)
        for (int j = 0; j < i; ++j)
            if (const int k = nextLink(i, j); k >= 0) out.push_back({i, j, k});
    return out;
}

std::string DifferenceTable::cellText(int row, int column, bool asText) const {
    if (asText) {
        std::string residues = residueText(row, column);
        if (!residues.empty()) return residues;
    }
    return formatFixed(difference(row, column), 2, 8);
}

std::string DifferenceHeaderText(double mass) { return formatFixed(mass, 2, 8); }

std::optional<ModificationTable> LoadSugarTable(const std::string& systemFolder) {
    const auto path = existingTableFile(withTrailingSlash(systemFolder) + std::string(kSugarFileName));
    if (!path) return std::nullopt;
    ModificationTable table;
    if (!LoadModificationFile(table, *path) || table.count == 0) return std::nullopt;
    return table;
}

namespace {
constexpr int32_t kPrecisionBits = 0x7FFF;
constexpr int32_t kMonoBit = 1 << 15;
}  // namespace

DifferenceTableMode DecodeDifferenceTableMode(int32_t word) {
    DifferenceTableMode mode;
    const int32_t milli = word & kPrecisionBits;
    if (milli >= kMinDifferencePrecision * 1000) mode.precision = milli / 1000.0;
    mode.type = (word & kMonoBit) ? kMonoMass : kAverageMass;
    return mode;
}

int32_t EncodeDifferenceTableMode(const DifferenceTableMode& mode) {
    const auto milli = std::clamp<long long>(std::llround(mode.precision * 1000), 10, kPrecisionBits);
    return static_cast<int32_t>(milli) | (mode.type == kMonoMass ? kMonoBit : 0);
}

}  // namespace korva
