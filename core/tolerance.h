#pragma once
// A mass tolerance: a value with its unit, never a mode integer beside a number. It knows the window it spans
// around a mass and whether a measured mass lies inside it.
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// A closed mass interval [low, high].
struct MassWindow {
    double low = 0;
    double high = 0;

    bool contains(double mass) const { return mass >= low && mass <= high; }
    bool operator==(const MassWindow&) const = default;
};

// Percent and ppm scale with the mass the window is put around (the expected one, so that a window computed
// once per theoretical mass serves every measured mass); Da does not. A relative tolerance may carry a floor in
// dalton, below which its window never narrows: light masses would otherwise be held to a width no instrument
// reaches. A value and a floor are never negative; a floor of 0 is none.
struct Tolerance {
    enum class Unit { Da, Percent, Ppm };
    Unit unit = Unit::Da;
    double value = 0;
    double floor = 0;   // Da

    // The half-width of the window around `mass`, in dalton: the scaled value, or the floor when that is wider.
    double width(double mass) const;
    // [mass - width, mass + width]; both ends belong to it.
    MassWindow around(double mass) const;
    bool contains(double expected, double measured) const { return around(expected).contains(measured); }
    // The same tolerance in another relative unit (0.1% is 1000ppm), the floor kept. Da and a relative unit do not
    // convert without a mass: asked for either across that line, the tolerance comes back as it is.
    Tolerance in(Unit other) const;
    bool operator==(const Tolerance&) const = default;
};

// "Da", "%", "ppm".
std::string_view ToleranceUnitText(Tolerance::Unit unit);

// Reads "0.02Da", "0.1%", "10ppm", "10 ppm", "0.5 da": a number that is not negative, blanks allowed around it and
// before the unit, the unit in any case. A number without a unit is refused rather than guessed: a bare "10"
// means 10 Da to one user and 10 ppm to the next. Empty, with the reason in `error`, when the text is none.
std::optional<Tolerance> ParseTolerance(std::string_view text, std::string* error = nullptr);

// The shortest text ParseTolerance reads back as the same tolerance: "0.02Da", "0.1%", "10ppm". A floor is not
// part of the text: it comes from a setting of its own.
std::string ToleranceText(const Tolerance& tolerance);

}  // namespace korva
