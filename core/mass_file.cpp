// Mass files ("*.MSS"): four lines per residue entry, entries in entry order.
//   line 1  the one-letter code (first character; the rest is ignored)
//   line 2  the three-letter code (first 3 characters)
//   line 3  the name; when longer than 10 characters, columns 1..10 are the name and the rest a signed side-chain
//           pK ("Histidine 6.00", "Asp. acid -3.90"), the sign telling basic (+) from acidic (-)
//   line 4  the formula (first 20 characters)
#include "core/mass_file.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/table_file_path.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

constexpr size_t kNameLineLength = 30;   // the name field plus room for the pK
constexpr double kMinSideChainPK = 0.1;  // below: no ionisable side chain
constexpr double kMaxSideChainPK = 14.1;

void readNameLine(MassEntry& entry, std::string_view line) {
    line = line.substr(0, kNameLineLength);
    if (line.size() <= kResidueNameLength) {
        entry.name = std::string(line);
        return;
    }
    entry.name = std::string(trimBlanks(line.substr(0, kResidueNameLength)));
    double v = parseDouble(line.substr(kResidueNameLength)).value_or(0.0);
    if (std::fabs(v) >= kMinSideChainPK && std::fabs(v) <= kMaxSideChainPK) {
        entry.pK = std::fabs(v);
        entry.chargeSign = v < 0 ? -1 : 1;
    }
}

// Reads up to 34 entries; a file that ends inside an entry keeps the lines it has.
void readEntries(MassTable& table, LineReader& reader) {
    for (MassEntry& entry : table.entries) entry = MassEntry{};
    std::string line;
    for (MassEntry& entry : table.entries) {
        if (!reader.next(line)) return;
        entry.code = line.empty() ? 0 : line[0];
        if (!reader.next(line)) return;
        entry.code3 = line.substr(0, kResidueCode3Length);
        if (!reader.next(line)) return;
        readNameLine(entry, line);
        if (!reader.next(line)) return;
        entry.formula = line.substr(0, kFormulaLength);
    }
}

std::string nameLine(const MassEntry& entry) {
    if (entry.pK < kMinSideChainPK) return entry.name;
    std::string name = entry.name.substr(0, kResidueNameLength);
    name.resize(kResidueNameLength, ' ');
    return name + formatFixed(entry.chargeSign * entry.pK, 2, 4);
}

}  // namespace

void LoadMassFile(MassTable& table, const std::string& path) {
    LineReader reader;
    std::optional<std::string> file = existingTableFile(path);
    bool opened = file && reader.open(*file);
    if (opened) readEntries(table, reader);
    if (!opened || reader.failed()) {
        showError("Error reading mass file " + path + "\r" + "Resetting to default values.");
        SetBuiltInResidues(table);
    }
    RecomputeMassTable(table);
}

void ReadMassFileText(MassTable& table, std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    readEntries(table, reader);
    RecomputeMassTable(table);
}

std::string MassFileText(const MassTable& table) {
    std::vector<std::string> lines;
    lines.reserve(kMassEntries * 4);
    for (const MassEntry& entry : table.entries) {
        lines.push_back(entry.code == 0 ? std::string() : std::string(1, entry.code));
        lines.push_back(entry.code3.substr(0, kResidueCode3Length));
        lines.push_back(nameLine(entry));
        lines.push_back(entry.formula.substr(0, kFormulaLength));
    }
    return joinLinesCrLf(lines);
}

bool SaveMassFile(const MassTable& table, const std::string& path) {
    WriteResult result = writeFileAtomically(path, MassFileText(table));
    if (!result) showError(result.error);
    return result.ok;
}

}  // namespace korva
