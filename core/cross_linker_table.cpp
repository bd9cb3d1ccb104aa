// "XLINKER.REA": the line "XLINK1", then seven lines per reagent: name; reactive group of residue A; of residue B;
// linker type; linked, dead-end and reduced formula.
#include "core/cross_linker_table.h"

#include <iterator>
#include <optional>
#include <vector>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr std::string_view kReactiveGroupNames[] = {"Carb. acid", "Amine", "Sulfhydryl", "Tyrosine", "Amide"};
static_assert(std::size(kReactiveGroupNames) == kReactiveGroupCount);
constexpr std::string_view kLinkerTypeNames[] = {"Zero length linker", "Homobifunctional linker",
                                                 "Heterobifunctional linker"};
constexpr int kLinesPerEntry = 7;

// DSP/DSSP bridges two amines with C6H6O2S2 (+173.98 Da): the two sulfurs of the disulfide it is cleaved at,
// as in its water-soluble twin DTSSP. Written with three sulfurs, the reagent would weigh 32 Da too much.
const CrossLinkerEntry kBuiltInCrossLinkers[] = {
    {"EDC/EDAC", kCarboxylicAcid, kAmine, kZeroLengthLinker, "-H2O1", "", ""},
    {"DSP/DSSP", kAmine, kAmine, kHomobifunctionalLinker, "C6O2S2H6", "C6O3S2H8", ""},
    {"DSS/BS3", kAmine, kAmine, kHomobifunctionalLinker, "C8O2H10", "C8O3H12", ""},
    {"DST", kAmine, kAmine, kHomobifunctionalLinker, "C4O4H2", "C4O5H4", ""},
    {"DSP/DTSSP", kAmine, kAmine, kHomobifunctionalLinker, "C6O2S2H6", "C6O3S2H8", "C3O1S1H4"},
};
static_assert(std::size(kBuiltInCrossLinkers) <= kMaxCrossLinkers);

bool validGroup(long long group) { return group >= 0 && group < kReactiveGroupCount; }
bool validType(long long type) { return type >= kZeroLengthLinker && type <= kHeterobifunctionalLinker; }

std::string cut(std::string_view text) { return std::string(text.substr(0, kCrossLinkerTextLength)); }

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool readTable(CrossLinkerTable& table, LineReader& reader) {
    table = CrossLinkerTable{};
    std::string line;
    if (!reader.next(line) || trimTrailingBlanks(line) != kCrossLinkerFileHeader) return false;
    std::string lines[kLinesPerEntry];
    while (table.count < kMaxCrossLinkers && reader.next(lines[0])) {
        for (int k = 1; k < kLinesPerEntry; ++k)
            if (!reader.next(lines[k])) lines[k].clear();
        // The numbers index the choice lists of the search dialog; a number no list has makes a reagent of
        // unknown chemistry, which is worse than none.
        std::optional<long long> a = parseInteger(lines[1]);
        std::optional<long long> b = parseInteger(lines[2]);
        std::optional<long long> type = parseInteger(lines[3]);
        std::string name = std::string(trimTrailingBlanks(cut(lines[0])));
        if (name.empty() || !a || !b || !type || !validGroup(*a) || !validGroup(*b) || !validType(*type)) continue;
        table.entries[table.count++] = CrossLinkerEntry{name,
                                                        static_cast<int32_t>(*a),
                                                        static_cast<int32_t>(*b),
                                                        static_cast<int32_t>(*type),
                                                        cut(lines[4]),
                                                        cut(lines[5]),
                                                        cut(lines[6])};
    }
    return true;
}

std::string crossLinkerPath(const std::string& systemFolder) {
    return findFileNoCase(systemFolder, kCrossLinkerFileName)
        .value_or(joinPath(systemFolder, kCrossLinkerFileName));
}

}  // namespace

std::string_view ReactiveGroupName(int32_t group) { return validGroup(group) ? kReactiveGroupNames[group] : ""; }

std::string_view LinkerTypeName(int32_t type) { return validType(type) ? kLinkerTypeNames[type - 1] : ""; }

void SetBuiltInCrossLinkers(CrossLinkerTable& table) {
    table = CrossLinkerTable{};
    for (const CrossLinkerEntry& entry : kBuiltInCrossLinkers) table.entries[table.count++] = entry;
}

bool ReadCrossLinkersText(CrossLinkerTable& table, std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    return readTable(table, reader);
}

std::string CrossLinkersText(const CrossLinkerTable& table) {
    std::vector<std::string> lines;
    lines.emplace_back(kCrossLinkerFileHeader);
    for (int e = 0; e < table.count && e < kMaxCrossLinkers; ++e) {
        const CrossLinkerEntry& entry = table.entries[e];
        lines.push_back(cut(entry.name));
        lines.push_back(std::to_string(entry.residueA));
        lines.push_back(std::to_string(entry.residueB));
        lines.push_back(std::to_string(entry.linkerType));
        lines.push_back(cut(entry.linkedFormula));
        lines.push_back(cut(entry.deadEndFormula));
        lines.push_back(cut(entry.reducedFormula));
    }
    return joinLinesCrLf(lines);
}

bool LoadCrossLinkers(CrossLinkerTable& table, const std::string& systemFolder) {
    std::string path = crossLinkerPath(systemFolder);
    if (!fileExists(path)) {
        showInformation("Cannot find cross-linking agents, resetting to defaults");
        SetBuiltInCrossLinkers(table);
        SaveCrossLinkers(table, systemFolder);
        return true;
    }
    LineReader reader;
    if (!reader.open(path)) {
        table = CrossLinkerTable{};
        return false;
    }
    bool read = readTable(table, reader);
    return read && !reader.failed();
}

bool SaveCrossLinkers(const CrossLinkerTable& table, const std::string& systemFolder) {
    WriteResult result = writeFileAtomically(crossLinkerPath(systemFolder), CrossLinkersText(table));
    if (!result) showError(result.error);
    return result.ok;
}

}  // namespace korva
