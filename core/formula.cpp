// Formula texts as users type them in tables and editors; the grammar is stated in formula.h.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/formula.h"
#include "platform/number_format.h"

namespace korva {

namespace {

constexpr int kMaxCountDigits = 3;

bool isSymbolChar(char c) { return c >= 'A' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimControls(std::string_view text) {
    while (!text.empty() && static_cast<uint8_t>(text.front()) < 33) text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) < 33) text.remove_suffix(1);
    return text;
}

// ElementTable::slotOf without its general string comparison: every row of a table parses its terminal formulas,
// and a token's symbol is always one or two characters. The same answer: the last slot of that symbol.
int symbolSlot(const ElementTable& elements, std::string_view symbol) {
    const size_t length = symbol.size();
    const char first = symbol[0];
    const char second = length > 1 ? symbol[1] : '\0';
    for (int slot = kElementSlots; slot >= 1; --slot) {
        const std::string& candidate = elements.symbol[static_cast<size_t>(slot)];
        if (candidate.size() == length && candidate[0] == first && (length == 1 || candidate[1] == second)) return slot;
    }
    return 0;
}

ElementCounts parsePart(const ElementTable& elements, std::string_view part) {
    ElementCounts counts{};
    size_t i = 0;
    const size_t n = part.size();
    while (true) {
        while (i < n && !isSymbolChar(part[i])) ++i;
        if (i >= n) break;
        size_t start = i;
        while (i < n && isSymbolChar(part[i])) ++i;
        std::string_view symbol = part.substr(start, std::min<size_t>(i - start, kElementSymbolLength));
        while (i < n && !isDigit(part[i])) ++i;
        int count = 0;
        int digits = 0;
        for (; i < n && isDigit(part[i]); ++i, ++digits)
            if (digits < kMaxCountDigits) count = count * 10 + (part[i] - '0');
        if (int slot = symbolSlot(elements, symbol)) counts[slot] = count;
    }
    return counts;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What parsePart would pass over in silence; `tokens` counts the elements read.
std::string partProblem(const ElementTable& elements, std::string_view part, int& tokens) {
    std::array<bool, kElementSlots + 1> seen{};
    size_t i = 0;
    const size_t n = part.size();
    while (true) {
        for (; i < n && !isSymbolChar(part[i]); ++i) {
            if (isDigit(part[i])) return "digits follow no element";
            if (part[i] == '-' || part[i] == '+')
                return quoted(part.substr(i, 1)) + " counts only at the start (-removed+added)";
        }
        if (i >= n) return {};
        const size_t start = i;
        while (i < n && isSymbolChar(part[i])) ++i;
        const std::string_view run = part.substr(start, i - start);
        if (run.size() > kElementSymbolLength) return quoted(run) + " is longer than an element symbol";
        const int slot = symbolSlot(elements, run);
        const size_t digits = i;
        while (i < n && isDigit(part[i])) ++i;
        if (i == digits) return quoted(run) + " has no count right after it";
        if (i - digits > kMaxCountDigits) return "the count of " + quoted(run) + " has more than three digits";
        // A symbol no slot carries is the element table's business (a table may lack it on purpose).
        if (slot == 0) continue;
        if (seen[static_cast<size_t>(slot)]) return quoted(run) + " is given twice";
        seen[static_cast<size_t>(slot)] = true;
        ++tokens;
    }
}

}  // namespace

std::string FormulaTextProblem(const ElementTable& elements, std::string_view text) {
    std::string_view formula = trimControls(text.substr(0, kFormulaLength));
    if (formula.size() != trimControls(text).size()) return "longer than 20 characters";
    int tokens = 0;
    std::string problem;
    if (!formula.empty() && formula.front() == '-') {
        formula.remove_prefix(1);
        const size_t plus = formula.find('+');
        problem = partProblem(elements, formula.substr(0, plus), tokens);
        if (problem.empty() && plus != std::string_view::npos)
            problem = partProblem(elements, formula.substr(plus + 1), tokens);
    } else {
        if (!formula.empty() && formula.front() == '+') formula.remove_prefix(1);
        problem = partProblem(elements, formula, tokens);
    }
    if (problem.empty() && tokens == 0) problem = "names no element of the element table";
    return problem;
}

ElementCounts ParseFormula(const ElementTable& elements, std::string_view text) {
    std::string_view formula = trimControls(text.substr(0, kFormulaLength));
    if (formula.empty()) return {};
    if (formula.front() == '-') {
        formula.remove_prefix(1);
        size_t plus = formula.find('+');
        ElementCounts removed = parsePart(elements, formula.substr(0, plus));
        ElementCounts added =
            plus == std::string_view::npos ? ElementCounts{} : parsePart(elements, formula.substr(plus + 1));
        for (int slot = 1; slot <= kElementSlots; ++slot) added[slot] -= removed[slot];
        return added;
    }
    if (formula.front() == '+') formula.remove_prefix(1);
    return parsePart(elements, formula);
}

ElementCounts& ElementCounts::operator+=(const ElementCounts& other) {
    for (int slot = 1; slot <= kElementSlots; ++slot) (*this)[slot] += other[slot];
    return *this;
}

ElementCounts& ElementCounts::operator-=(const ElementCounts& other) {
    for (int slot = 1; slot <= kElementSlots; ++slot) (*this)[slot] -= other[slot];
    return *this;
}

ElementCounts& ElementCounts::operator*=(int32_t factor) {
    for (int slot = 1; slot <= kElementSlots; ++slot) (*this)[slot] *= factor;
    return *this;
}

bool ElementCounts::none() const {
    for (int slot = 1; slot <= kElementSlots; ++slot)
        if ((*this)[slot] != 0) return false;
    return true;
}

ElementCounts WaterCounts(const ElementTable& elements) { return ParseFormula(elements, "H2O1"); }
ElementCounts HydrogenCounts(const ElementTable& elements) { return ParseFormula(elements, "H1"); }
ElementCounts ProtonCounts(const ElementTable& elements) { return HydrogenCounts(elements); }
ElementCounts AmmoniaCounts(const ElementTable& elements) { return ParseFormula(elements, "H3N1"); }

MassTriple CountsMasses(const ElementTable& elements, const ElementCounts& counts) {
    MassTriple masses{};
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (counts[slot] == 0) continue;
        masses[kAverageMass] += counts[slot] * elements.averageMass[slot];
        masses[kMonoMass] += counts[slot] * elements.monoMass[slot];
    }
    return masses;
}

MassTriple FormulaMasses(const ElementTable& elements, std::string_view text) {
    MassTriple masses = CountsMasses(elements, ParseFormula(elements, text));
    // Formulas and terminal groups take their nominal mass from the monoisotopic mass, residues from the average.
    masses[kIntegerMass] = NominalMass(masses[kMonoMass]);
    return masses;
}

double NominalMass(double mass) {
    // Beyond 2^52 every double is already an integer, and the int64 rounding helper must not see it.
    if (!std::isfinite(mass) || std::fabs(mass) >= 4.5e15) return mass;
    return static_cast<double>(roundHalfEven(mass));
}

int32_t MilliMass(double mass) {
    double milli = mass * 1000.0;
    if (std::isnan(milli)) return 0;
    if (milli >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (milli <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(roundHalfEven(milli));
}

std::string FormulaFromCounts(const ElementTable& elements, const ElementCounts& counts) {
    std::string formula;
    // A protein's formula ("C4806H7621N1291O1431S39") fits in one allocation.
    formula.reserve(32);
    for (int slot = 1; slot <= kElementSlots; ++slot) {
        if (counts[slot] <= 0 || elements.symbol[slot].empty()) continue;
        formula += elements.symbol[slot];
        char digits[16];
        formula.append(digits, std::to_chars(digits, digits + sizeof digits, counts[slot]).ptr);
    }
    return formula;
}

}  // namespace korva
