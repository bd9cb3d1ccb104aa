// Reading the two isotope tables. Every value is checked: a table that claims 13C is 120 % abundant, or an
// element whose abundances do not add up, would quietly bend every pattern computed with it.
#include "core/isotope_table.h"

#include <cmath>

#include "core/table_file_path.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

// Heavier than any nucleus; a mass beyond it is a broken line, not an element.
constexpr double kMaxElementMass = 300;

// Lines ended by CR LF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlankOrTab(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlankOrTab(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool isFraction(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }
bool isElementMass(double value) { return std::isfinite(value) && value > 0 && value < kMaxElementMass; }

// Printable symbols only: a symbol reaches messages and the element-table lookup.
bool isSymbol(std::string_view symbol) {
    if (symbol.empty() || symbol.size() > 2) return false;
    for (char c : symbol)
        if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 20)) out += (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '?' : c;
    return out;
}

}  // namespace

const IsotopeElement* IsotopeTable::find(std::string_view symbol) const {
    for (const IsotopeElement& element : elements)
        if (element.symbol == symbol) return &element;
    return nullptr;
}

const ElementIsotopes* StableIsotopeTable::find(std::string_view symbol) const {
    for (const ElementIsotopes& element : elements)
        if (element.symbol == symbol) return &element;
    return nullptr;
}

TableRead<IsotopeTable> ReadIsotopeTable(std::string_view text) {
    TableRead<IsotopeTable> read;
    const std::vector<std::string_view> lines = splitLines(withoutByteOrderMark(text));
    size_t entries = lines.size() / 5;
    if (lines.size() % 5 != 0 && !trimBlanks(lines.back()).empty())
        read.problems.push_back("the last " + std::to_string(lines.size() % 5) + " lines are no whole element");
    for (size_t entry = 0; entry < entries; ++entry) {
        if (read.table.elements.size() == static_cast<size_t>(kMaxIsotopeTableElements)) {
            read.problems.push_back("only the first " + std::to_string(kMaxIsotopeTableElements) +
                                    " elements are used");
            break;
        }
        const std::string_view* line = &lines[entry * 5];
        IsotopeElement element;
        element.symbol = std::string(trimBlanks(line[0]).substr(0, 2));
        const std::string where = "element " + std::to_string(entry + 1) + " (\"" + shown(element.symbol) + "\")";
        const std::optional<double> mass = parseDouble(line[1]);
        std::array<std::optional<double>, 3> abundance = {parseDouble(line[2]), parseDouble(line[3]),
                                                          parseDouble(line[4])};
        if (!isSymbol(element.symbol)) {
            read.problems.push_back(where + ": no element symbol");
            continue;
        }
        if (!mass || !isElementMass(*mass)) {
            read.problems.push_back(where + ": no mass");
            continue;
        }
        bool fractions = true;
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            fractions = fractions && abundance[k] && isFraction(*abundance[k]);
            if (fractions) element.abundance[k] = *abundance[k], sum += *abundance[k];
        }
        if (!fractions || std::fabs(sum - 1) > kAbundanceSumTolerance) {
            read.problems.push_back(where + ": abundances are not fractions that sum to 1");
            continue;
        }
        if (read.table.find(element.symbol)) {
            read.problems.push_back(where + ": given twice; the first is used");
            continue;
        }
        for (double& value : element.abundance) value /= sum;
        element.mass = *mass;
        element.nominalMass = static_cast<int>(roundHalfEven(*mass));
        element.isotopeCount = element.abundance[2] > 0 ? 3 : 2;
        read.table.elements.push_back(std::move(element));
    }
    return read;
}

TableRead<StableIsotopeTable> ReadStableIsotopes(std::string_view text) {
    TableRead<StableIsotopeTable> read;
    std::vector<ElementIsotopes>& elements = read.table.elements;
    std::vector<bool> refused;   // per element: a bad line refused it
    auto refuse = [&](size_t index, const std::string& why) {
        if (!refused[index]) read.problems.push_back(elements[index].symbol + ": " + why);
        refused[index] = true;
    };
    int lineNumber = 0;
    for (std::string_view line : splitLines(withoutByteOrderMark(text))) {
        ++lineNumber;
        line = trimBlanks(line);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> words = splitWords(line);
        const std::optional<long long> massNumber = words.size() == 4 ? parseInteger(words[1]) : std::nullopt;
        const std::optional<double> mass = words.size() == 4 ? parseDouble(words[2]) : std::nullopt;
        const std::optional<double> abundance = words.size() == 4 ? parseDouble(words[3]) : std::nullopt;
        if (words.size() != 4 || !isSymbol(words[0]) || !massNumber || *massNumber < 1 || *massNumber > 299 ||
            !mass || !isElementMass(*mass) || std::fabs(*mass - static_cast<double>(*massNumber)) > 0.5 ||
            !abundance || !isFraction(*abundance) || *abundance == 0) {
            read.problems.push_back("line " + std::to_string(lineNumber) + " is no isotope: \"" + shown(line) + "\"");
            continue;
        }
        // An element continues on the next line; one that turns up again later is a second entry.
        if (elements.empty() || elements.back().symbol != words[0]) {
            bool again = false;
            for (size_t i = 0; i < elements.size(); ++i) again = again || elements[i].symbol == words[0];
            if (again) {
                read.problems.push_back("line " + std::to_string(lineNumber) + ": " + std::string(words[0]) +
                                        " given twice; the first is used");
                continue;
            }
            elements.push_back({std::string(words[0]), {}});
            refused.push_back(false);
        }
        ElementIsotopes& element = elements.back();
        if (!element.isotopes.empty() && element.isotopes.back().massNumber >= *massNumber) {
            refuse(elements.size() - 1, "mass numbers not in ascending order");
            continue;
        }
        if (element.isotopes.size() == kMaxIsotopesPerElement) {
            refuse(elements.size() - 1, "more than " + std::to_string(kMaxIsotopesPerElement) + " isotopes");
            continue;
        }
        element.isotopes.push_back({static_cast<int>(*massNumber), *mass, *abundance});
    }
    StableIsotopeTable checked;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (refused[i]) continue;
        double sum = 0;
        for (const Isotope& isotope : elements[i].isotopes) sum += isotope.abundance;
        if (std::fabs(sum - 1) > kAbundanceSumTolerance) {
            read.problems.push_back(elements[i].symbol + ": abundances do not sum to 1");
            continue;
        }
        for (Isotope& isotope : elements[i].isotopes) isotope.abundance /= sum;
        checked.elements.push_back(std::move(elements[i]));
    }
    read.table = std::move(checked);
    return read;
}

namespace {

template <class Table>
std::optional<TableRead<Table>> loadTable(const std::string& folder, std::string_view name,
                                          TableRead<Table> (*read)(std::string_view)) {
    const std::optional<std::string> path = existingTableFile(joinPath(folder, name));
    if (!path) return std::nullopt;
    const std::optional<std::string> text = readWholeFile(*path);
    if (!text) return std::nullopt;
    return read(*text);
}

}  // namespace

std::optional<TableRead<IsotopeTable>> LoadIsotopeTable(const std::string& folder) {
    return loadTable<IsotopeTable>(folder, kIsotopeTableFile, ReadIsotopeTable);
}

std::optional<TableRead<StableIsotopeTable>> LoadStableIsotopes(const std::string& folder) {
    return loadTable<StableIsotopeTable>(folder, kStableIsotopesFile, ReadStableIsotopes);
}

}  // namespace korva
