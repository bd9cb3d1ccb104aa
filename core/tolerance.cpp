#include "core/tolerance.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

namespace korva {

namespace {

constexpr double kPercent = 1e-2;
constexpr double kPartsPerMillion = 1e-6;

struct UnitName {
    std::string_view text;
    Tolerance::Unit unit;
};
constexpr UnitName kUnitNames[] = {
    {"ppm", Tolerance::Unit::Ppm},
    {"Da", Tolerance::Unit::Da},
    {"%", Tolerance::Unit::Percent},
};

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<Tolerance> refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

double Tolerance::width(double mass) const {
    double scaled = value;
    switch (unit) {
        case Unit::Percent: scaled = std::fabs(mass) * value * kPercent; break;
        case Unit::Ppm: scaled = std::fabs(mass) * value * kPartsPerMillion; break;
        case Unit::Da: break;
    }
    return std::max(scaled, floor);
}

Tolerance Tolerance::in(Unit other) const {
    if (unit == other || unit == Unit::Da || other == Unit::Da) return *this;
    Tolerance converted = *this;
    converted.unit = other;
    converted.value = other == Unit::Ppm ? value * (kPercent / kPartsPerMillion) : value / (kPercent / kPartsPerMillion);
    return converted;
}

MassWindow Tolerance::around(double mass) const {
    const double half = width(mass);
    return {mass - half, mass + half};
}

std::string_view ToleranceUnitText(Tolerance::Unit unit) {
    for (const UnitName& name : kUnitNames)
        if (name.unit == unit) return name.text;
    return {};
}

std::optional<Tolerance> ParseTolerance(std::string_view text, std::string* error) {
    const std::string whole(trimBlanks(text));
    std::string_view rest = whole;
    for (const UnitName& name : kUnitNames) {
        if (!endsWithNoCase(rest, name.text)) continue;
        rest.remove_suffix(name.text.size());
        const std::optional<double> value = parseDouble(rest);
        if (!value) return refuse(error, "\"" + whole + "\" is no tolerance: the number before the unit is missing or not a number");
        if (!std::isfinite(*value) || *value < 0)
            return refuse(error, "\"" + whole + "\" is no tolerance: it must be a finite number of 0 or more");
        return Tolerance{name.unit, *value};
    }
    if (whole.empty()) return refuse(error, "no tolerance given (for example 0.02Da, 0.1% or 10ppm)");
    return refuse(error, "\"" + whole + "\" is no tolerance: give its unit, Da, % or ppm (for example 0.02Da)");
}

std::string ToleranceText(const Tolerance& tolerance) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, tolerance.value);
    std::string text(buffer, result.ptr);
    text += ToleranceUnitText(tolerance.unit);
    return text;
}

}  // namespace korva
