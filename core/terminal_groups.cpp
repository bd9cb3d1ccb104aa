// "TERMINALS.TMS": up to 11 groups, four lines each: N-terminal name, N-terminal formula, C-terminal name,
// C-terminal formula (each up to 20 characters).
#include "core/terminal_groups.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/table_file_path.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"

namespace korva {

namespace {

struct BuiltInGroup {
    const char* name;
    const char* formula;
};

const BuiltInGroup kBuiltInNTerminal[] = {
    {"Hydrogen", "H1"},
    {"Pyroglutamic acid", "C5H6N1O2"},
    {"N-formylation", "C1H1O1"},
    {"N-myristylation", "C14H27O1"},
    {"N-acetylation", "C2H3O1"},
};
const BuiltInGroup kBuiltInCTerminal[] = {
    {"Free acid", "O1H1"},
    {"Amidation", "H2N1"},
};
static_assert(std::size(kBuiltInNTerminal) <= kTerminalGroups && std::size(kBuiltInCTerminal) <= kTerminalGroups);

// Group 0 is what every inner peptide end carries; without it no peptide mass is right.
bool hasFreeTermini(const TerminalGroupTable& groups) {
    auto blank = [](const std::string& formula) {
        for (char c : formula)
            if (static_cast<uint8_t>(c) >= 33) return false;
        return true;
    };
    return !blank(groups.nTerminal[0].formula) && !blank(groups.cTerminal[0].formula);
}

void readGroups(TerminalGroupTable& groups, LineReader& reader) {
    groups = TerminalGroupTable{};
    std::string line;
    auto take = [&](std::string& field, size_t length) {
        if (!reader.next(line)) return false;
        field = line.substr(0, length);
        return true;
    };
    for (int g = 0; g < kTerminalGroups; ++g) {
        TerminalGroup& n = groups.nTerminal[g];
        TerminalGroup& c = groups.cTerminal[g];
        if (!take(n.name, kTerminalNameLength) || !take(n.formula, kFormulaLength) ||
            !take(c.name, kTerminalNameLength) || !take(c.formula, kFormulaLength))
            return;
    }
}

// The reset rule and the masses, shared by the file and the in-memory reader.
void finishGroups(MassTable& table, bool readable) {
    if (!readable || !hasFreeTermini(table.terminals)) {
        showError("N- and C-terminals not found. Resetting!");
        ResetTerminalGroups(table);
        return;
    }
    RecomputeTerminalGroups(table);
}

}  // namespace

void ResetTerminalGroups(MassTable& table) {
    table.terminals = TerminalGroupTable{};
    int g = 0;
    for (const BuiltInGroup& group : kBuiltInNTerminal) {
        table.terminals.nTerminal[g].name = group.name;
        table.terminals.nTerminal[g++].formula = group.formula;
    }
    g = 0;
    for (const BuiltInGroup& group : kBuiltInCTerminal) {
        table.terminals.cTerminal[g].name = group.name;
        table.terminals.cTerminal[g++].formula = group.formula;
    }
    RecomputeTerminalGroups(table);
}

void RecomputeTerminalGroups(MassTable& table) {
    for (auto* list : {&table.terminals.nTerminal, &table.terminals.cTerminal}) {
        for (TerminalGroup& group : *list) {
            group.mass = {};
            if (group.formula.size() > 1) group.mass = FormulaMasses(table.elements, group.formula);
        }
    }
}

void LoadTerminalGroups(MassTable& table, const std::string& path) {
    LineReader reader;
    std::optional<std::string> file = existingTableFile(path);
    bool opened = file && reader.open(*file);
    if (opened) readGroups(table.terminals, reader);
    finishGroups(table, opened && !reader.failed());
}

void ReadTerminalGroupsText(MassTable& table, std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    readGroups(table.terminals, reader);
    finishGroups(table, true);
}

bool SaveTerminalGroups(const MassTable& table, const std::string& path) {
    std::vector<std::string> lines;
    lines.reserve(kTerminalGroups * 4);
    for (int g = 0; g < kTerminalGroups; ++g) {
        const TerminalGroup& n = table.terminals.nTerminal[g];
        const TerminalGroup& c = table.terminals.cTerminal[g];
        lines.push_back(n.name.substr(0, kTerminalNameLength));
        lines.push_back(n.formula.substr(0, kFormulaLength));
        lines.push_back(c.name.substr(0, kTerminalNameLength));
        lines.push_back(c.formula.substr(0, kFormulaLength));
    }
    WriteResult result = writeFileAtomically(path, joinLinesCrLf(lines));
    if (!result) showError(result.error);
    return result.ok;
}

}  // namespace korva
