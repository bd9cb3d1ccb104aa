#include "core/master_modifications.h"

#include <optional>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"

namespace korva {

namespace {

std::string cut(std::string_view text, size_t limit) { return std::string(text.substr(0, limit)); }

// The text between "[" and the next "]" (or the end of the line).
std::string sectionName(std::string_view line) {
    std::string_view inner = line.substr(1);
    return cut(inner.substr(0, inner.find(']')), kMasterSectionNameLength);
}

std::optional<MasterEntry> entryOfLine(std::string_view line) {
    size_t first = line.find(';');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = line.find(';', first + 1);
    if (second == std::string_view::npos || line.find(';', second + 1) != std::string_view::npos) return std::nullopt;
    return MasterEntry{cut(line.substr(0, first), kMasterFieldLength),
                       cut(line.substr(first + 1, second - first - 1), kMasterFieldLength),
                       cut(line.substr(second + 1), kMasterFieldLength)};
}

// Fixed notation with at most `decimals` decimals, trailing zeros dropped.
std::string shortFixed(double value, int decimals) {
    std::string text = formatFixed(value, decimals);
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// The two masses of a mass-only entry share one field. Cut as text, the second mass would lose digits from its
// integer part as readily as from its decimals and read back as another mass; rounded to fewer decimals, both
// stay as close as the field allows.
std::string formulaField(const ModificationEntry& entry) {
    std::string line = ModificationFormulaLine(entry);
    if (!entry.massOnly || line.size() <= kMasterFieldLength) return line;
    constexpr int kMostDecimals = 9;
    for (int decimals = kMostDecimals; decimals >= 0; --decimals) {
        line = shortFixed(entry.averageMass, decimals) + " " + shortFixed(entry.monoMass, decimals);
        if (line.size() <= kMasterFieldLength) break;
    }
    return line;
}

}  // namespace

MasterModifications ReadMasterModificationsText(std::string_view text) {
    MasterModifications master;
    LineReader reader;
    reader.openBuffer(text);
    std::string line;
    // Entries after a section that did not fit belong to no section that was read.
    bool inReadSection = false;
    while (reader.next(line)) {
        if (!line.empty() && line.front() == '[') {
            inReadSection = static_cast<int>(master.sections.size()) < kMaxMasterSections;
            if (inReadSection) master.sections.push_back(MasterSection{sectionName(line), {}});
            continue;
        }
        if (!inReadSection) continue;
        std::vector<MasterEntry>& entries = master.sections.back().entries;
        if (static_cast<int>(entries.size()) >= kMaxMasterSectionEntries) continue;
        if (std::optional<MasterEntry> entry = entryOfLine(line)) entries.push_back(std::move(*entry));
    }
    return master;
}

bool LoadMasterModifications(MasterModifications& master, const std::string& path) {
    std::optional<std::string> text = readWholeFile(path);
    master = text ? ReadMasterModificationsText(*text) : MasterModifications{};
    return text.has_value();
}

std::string MasterModificationsText(const MasterModifications& master, MasterSaveMode mode) {
    std::vector<std::string> lines;
    int written = 0;
    for (const MasterSection& section : master.sections) {
        if (written >= kMaxMasterSections) break;
        if (section.name.empty()) continue;
        if (mode == MasterSaveMode::SaveAs && section.entries.empty()) continue;
        ++written;
        lines.push_back("[" + cut(section.name, kMasterSectionNameLength) + "]");
        int entries = 0;
        for (const MasterEntry& entry : section.entries) {
            if (entry.name.empty() || entries >= kMaxMasterSectionEntries) continue;
            ++entries;
            lines.push_back(cut(entry.name, kMasterFieldLength) + ";" + cut(entry.formula, kMasterFieldLength) + ";" +
                            cut(entry.residues, kMasterFieldLength));
        }
    }
    return joinLinesCrLf(lines);
}

bool SaveMasterModifications(const MasterModifications& master, const std::string& path, MasterSaveMode mode) {
    WriteResult result = writeFileAtomically(path, MasterModificationsText(master, mode));
    if (!result) showError(result.error);
    return result.ok;
}

MasterEntry MasterEntryFromModification(const ModificationEntry& entry) {
    // A ";" inside a field would split the line into more than three fields and lose the entry on reading.
    auto field = [](std::string text) {
        for (char& c : text)
            if (c == ';') c = ',';
        return cut(text, kMasterFieldLength);
    };
    return {field(ModificationNameLine(entry)), field(formulaField(entry)),
            field(ModificationResiduesLine(entry))};
}

ModificationEntry ModificationFromMasterEntry(const ElementTable& elements, const MasterEntry& entry) {
    return ModificationEntryFromLines(elements, entry.name, entry.formula, entry.residues, "1");
}

MasterModifications MasterFromModificationFiles(const std::string& folder, const ElementTable& elements) {
    MasterModifications master;
    for (const std::string& name : listFilesNoCase(folder, "*.MOD")) {
        if (static_cast<int>(master.sections.size()) >= kMaxMasterSections) break;
        std::optional<std::string> text = readWholeFile(joinPath(folder, name));
        ModificationTable table;
        if (!text || ReadModificationFileText(table, elements, *text) != ModificationReadResult::Loaded) continue;
        MasterSection section{cut(name.substr(0, name.rfind('.')), kMasterSectionNameLength), {}};
        for (int e = 0; e < table.count; ++e) section.entries.push_back(MasterEntryFromModification(table.entries[e]));
        master.sections.push_back(std::move(section));
    }
    return master;
}

bool AddMasterSection(MasterModifications& master, std::string_view name) {
    std::string cutName = cut(name, kMasterSectionNameLength);
    for (const MasterSection& section : master.sections) {
        if (equalsNoCase(section.name, cutName)) {
            showError("Section name already exists.\rEnter new name.");
            return false;
        }
    }
    if (static_cast<int>(master.sections.size()) >= kMaxMasterSections) {
        showError("Maximum number of sections exceeded.");
        return false;
    }
    master.sections.push_back(MasterSection{cutName, {}});
    return true;
}

bool AddMasterEntry(MasterModifications& master, int section, const ModificationEntry& entry) {
    if (section < 0 || section >= static_cast<int>(master.sections.size())) return false;
    if (!IsUsableModification(entry)) return false;
    std::vector<MasterEntry>& entries = master.sections[section].entries;
    if (static_cast<int>(entries.size()) >= kMaxMasterSectionEntries) {
        showError("Section is full.\rSelect another section");
        return false;
    }
    entries.push_back(MasterEntryFromModification(entry));
    return true;
}

}  // namespace korva
