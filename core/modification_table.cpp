// Modification files: the line "MODIFICATION V.3.01", then up to 30 entries of four lines each:
//   name      ">" or "<" in front marks a modification of the first or last residue only
//   formula   one word: a formula; two words: average and monoisotopic mass ("mass only")
//   residues  the one-letter codes it may sit on
//   charge    "active chargeCode pK" ("1 0  1.20"); a lone "0" is an inactive, uncharged entry
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/modification_table.h"
#include "core/settings.h"
#include "core/table_file_path.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// The old binary form: a fixed 1,640-byte image behind a 20-byte header. Its layout was never settled, so it is
// refused, but with a message that says why.
constexpr std::string_view kBinaryModificationHeader = "MODIFICATION V.3.0 ";
constexpr size_t kBinaryModificationFileSize = 1640;
// Mass-only entries are written with at least this many decimals, and with more when fewer would not read
// back the same mass.
constexpr int kMinMassDecimals = 2;
constexpr int kMaxMassDecimals = 30;
constexpr int kPKDecimals = 2;
constexpr int kPKWidth = 5;

bool isStandardLetter(char upper) { return kStandardResidueLetters.find(upper) != std::string_view::npos; }

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlankOrTab(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isBlankOrTab(line[i])) ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

// The shortest fixed notation (but at least two decimals) that parses back to exactly `mass`.
std::string exactMassText(double mass) {
    for (int decimals = kMinMassDecimals; decimals <= kMaxMassDecimals; ++decimals) {
        std::string text = formatFixed(mass, decimals);
        if (parseDouble(text) == mass) return text;
    }
    // Far outside any mass (fixed notation gives up on huge numbers): 17 significant digits always read back.
    return pascalFormat("%.17e", {mass});
}

bool isHeaderLine(std::string_view line) { return trimTrailingBlanks(line) == kModificationFileHeader; }

// Reads up to 30 entries after the header; keeps the usable ones in order.
void readEntries(ModificationTable& table, const ElementTable& elements, LineReader& reader) {
    table.entries.fill(ModificationEntry{});
    table.count = 0;
    std::string lines[4];
    for (int e = 0; e < kMaxModificationEntries; ++e) {
        if (!reader.next(lines[0])) break;
        for (int k = 1; k < 4; ++k)
            if (!reader.next(lines[k])) lines[k].clear();
        ModificationEntry entry = ModificationEntryFromLines(elements, lines[0], lines[1], lines[2], lines[3]);
        if (IsUsableModification(entry)) table.entries[table.count++] = std::move(entry);
    }
}

}  // namespace

ModificationTable& globalModificationTable() {
    static ModificationTable table;
    return table;
}

bool IsUsableModification(const ModificationEntry& entry) {
    return !entry.name.empty() && std::abs(entry.averageMass) > kMinModificationMass && !entry.residues.empty();
}

uint32_t ResidueMaskFromText(std::string_view text) {
    if (text.empty()) text = kStandardResidueLetters;
    uint32_t mask = 0;
    for (char c : text) {
        char upper = asciiUpper(c);
        if (isStandardLetter(upper)) mask |= 1u << (upper - 64);
    }
    return mask;
}

std::string ResidueTextFromMask(uint32_t mask) {
    std::string text;
    for (char letter = 'A'; letter <= 'Z' && text.size() < kModificationResiduesLength; ++letter)
        if (mask & (1u << (letter - 64))) text += letter;
    return text;
}

int ChargeSignOf(int32_t chargeCode) {
    return (chargeCode >= kChargeAcidic && chargeCode <= kChargeBasic) ? chargeCode - kChargeNone : 0;
}

std::string_view ChargeText(int32_t chargeCode) {
    switch (ChargeSignOf(chargeCode)) {
        case -1: return "-1";
        case 1: return "+1";
        default: return "0";
    }
}

ModificationEntry ModificationEntryFromLines(const ElementTable& elements, std::string_view nameLine,
                                             std::string_view formulaLine, std::string_view residuesLine,
                                             std::string_view chargeLine) {
    ModificationEntry entry;
    if (!nameLine.empty() && (nameLine.front() == '>' || nameLine.front() == '<')) {
        entry.terminalKind = nameLine.front() == '>' ? kFirstResidueOnly : kLastResidueOnly;
        nameLine = nameLine.substr(1, kModificationNameLength - 1);
    } else {
        nameLine = nameLine.substr(0, kModificationNameLength);
    }
    // Trailing blanks would make a name that nobody can type back (the command line's --mod).
    entry.name = std::string(trimTrailingBlanks(nameLine));

    std::vector<std::string_view> formulaWords = words(formulaLine);
    if (formulaWords.size() >= 2) {
        entry.formula = std::string(kMassOnlyFormula);
        entry.massOnly = 1;
        entry.averageMass = parseDouble(formulaWords[0]).value_or(0.0);
        entry.monoMass = parseDouble(formulaWords[1]).value_or(0.0);
    } else {
        if (!formulaWords.empty()) entry.formula = std::string(formulaWords[0].substr(0, kModificationFormulaLength));
        MassTriple masses = FormulaMasses(elements, entry.formula);
        entry.averageMass = masses[kAverageMass];
        entry.monoMass = masses[kMonoMass];
    }

    entry.residues = std::string(trimBlanks(residuesLine.substr(0, kModificationResiduesLength)));
    entry.residueMask = entry.residues.empty() ? 0 : ResidueMaskFromText(entry.residues);

    std::vector<std::string_view> chargeWords = words(chargeLine);
    if (chargeWords.size() >= 3) {
        entry.active = chargeLine.front() == '0' ? 0 : 1;
        long long code = parseInteger(chargeWords[1]).value_or(kChargeNone);
        // The code picks one of three choices; anything else from a file is no charge at all.
        entry.chargeCode = (code >= kChargeAcidic && code <= kChargeBasic) ? static_cast<int32_t>(code) : kChargeNone;
        entry.pK = parseDouble(chargeWords[2]).value_or(0.0);
    } else {
        entry.active = chargeLine == "0" ? 0 : 1;
    }
    return entry;
}

std::string ModificationNameLine(const ModificationEntry& entry) {
    switch (entry.terminalKind) {
        case kFirstResidueOnly: return ">" + entry.name.substr(0, kModificationNameLength - 1);
        case kLastResidueOnly: return "<" + entry.name.substr(0, kModificationNameLength - 1);
        default: return entry.name.substr(0, kModificationNameLength);
    }
}

std::string ModificationFormulaLine(const ModificationEntry& entry) {
    if (entry.massOnly) return exactMassText(entry.averageMass) + " " + exactMassText(entry.monoMass);
    return entry.formula.substr(0, kModificationFormulaLength);
}

std::string ModificationResiduesLine(const ModificationEntry& entry) {
    std::string text = ResidueTextFromMask(ResidueMaskFromText(entry.residues));
    // Codes outside the 20 standard letters (B, Z, X, a user's own residue codes) have no bit in the mask; written
    // from the mask alone they would vanish, and with them the whole entry at the next load.
    for (char c : entry.residues) {
        char upper = asciiUpper(c);
        if (isBlankOrTab(upper) || isStandardLetter(upper)) continue;
        if (text.find(upper) == std::string::npos) text += upper;
    }
    return text.substr(0, kModificationResiduesLength);
}

std::string ModificationChargeLine(const ModificationEntry& entry) {
    return pascalFormat("%d %d ", {static_cast<long long>(entry.active ? 1 : 0),
                                   static_cast<long long>(entry.chargeCode)}) +
           formatFixed(entry.pK, kPKDecimals, kPKWidth);
}

ModificationReadResult ReadModificationFileText(ModificationTable& table, const ElementTable& elements,
                                                std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    std::string line;
    if (!reader.next(line) || !isHeaderLine(line)) return ModificationReadResult::WrongHeader;
    readEntries(table, elements, reader);
    return ModificationReadResult::Loaded;
}

bool LoadModificationFile(ModificationTable& table, const ElementTable& elements, const std::string& path) {
    std::optional<std::string> file = existingTableFile(path);
    if (!file) {
        showError("Cannot load modification file\rFile " + path + " does not exist!");
        return false;
    }
    LineReader reader;
    std::string line;
    bool opened = reader.open(*file);
    if (!opened || !reader.next(line) || !isHeaderLine(line)) {
        if (opened && !reader.failed()) {
            // A wrong first line must neither empty the table nor count as loaded: the table in use is worth
            // more than an empty one.
            bool binary = line.starts_with(kBinaryModificationHeader) &&
                          readWholeFile(*file).value_or(std::string()).size() == kBinaryModificationFileSize;
            showError("Cannot load modification file\rFile " + path +
                      (binary ? " is in the old binary format, which cannot be read."
                              : " is not a modification file (first line \"MODIFICATION V.3.01\" missing)."));
        } else {
            showError("Cannot load modification file\rError reading file " + path);
        }
        return false;
    }
    readEntries(table, elements, reader);
    table.fileName = fileNameOf(*file).substr(0, kModificationFileNameLength);
    // The path is kept whole: a cut path would name another file when MODIFFILE is written back.
    table.path = *file;
    if (reader.failed()) {
        showError("Cannot load modification file\rError reading file " + path);
        return false;
    }
    return true;
}

bool LoadModificationFile(ModificationTable& table, const std::string& path) {
    return LoadModificationFile(table, globalMassTable().elements, path);
}

std::string ModificationFileText(const ModificationTable& table) {
    std::vector<std::string> lines;
    lines.reserve(1 + 4 * kMaxModificationEntries);
    lines.emplace_back(kModificationFileHeader);
    for (const ModificationEntry& entry : table.entries) {
        lines.push_back(ModificationNameLine(entry));
        lines.push_back(ModificationFormulaLine(entry));
        lines.push_back(ModificationResiduesLine(entry));
        lines.push_back(ModificationChargeLine(entry));
    }
    return joinLinesCrLf(lines);
}

bool SaveModificationFile(const ModificationTable& table, const std::string& path) {
    WriteResult result = writeFileAtomically(path, ModificationFileText(table));
    if (!result) showError(result.error);
    return result.ok;
}

void InstallModificationFileLoader() {
    setModificationFileLoader([](const std::string& path) { LoadModificationFile(globalModificationTable(), path); });
}

}  // namespace korva
