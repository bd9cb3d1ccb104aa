#pragma once
// Number formatting and parsing that no locale can change: a decimal comma must never reach a file.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korva {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int64_t roundHalfEven(double value);

// Fixed notation with `decimals` digits after the point, padded on the left with blanks to `width`; the same text as
// pascalFormat's "%width.decimalsf".
std::string formatFixed(double value, int decimals, int width = 0);

using FormatArg = std::variant<long long, double, std::string_view>;

// Pascal-style Format: "%d", "%x", "%s", "%f", "%e", "%g", "%n", "%m" with optional "-", width and ".precision"
// ("%8.3f", "%-10s", "%5d"), "%%" for a percent sign. A bare "%f", "%n" or "%m" means two decimals; "%n" groups
// thousands with ",". A missing or mismatched argument prints nothing for that conversion instead of failing; a whole
// number is taken where a float is asked for. As in Pascal, decimal digits round halves away from zero (0.125 with
// "%.2f" gives "0.13"), "%x" is upper case, "%.3s" cuts the text to 3 characters, "%e" has `precision` significant
// digits (default 15) and a signed three-digit exponent ("1.50E+003"), "%g" is the shortest text with up to 15
// significant digits ("0.25", "1E-007"), "%1:s" picks an argument by its index and "*" takes a width or precision
// from the arguments. NaN and infinities print as "NAN", "INF" and "-INF".
std::string pascalFormat(std::string_view format, std::initializer_list<FormatArg> args);

// Whole text must be a number (leading and trailing blanks allowed); "." is the only decimal separator.
std::optional<double> parseDouble(std::string_view text);
// Decimal integer, optional sign, blanks around allowed; "$1F" and "0x1F" hexadecimal as Windows' StrToInt accepts
// them. Empty when the text is not a whole number or does not fit.
std::optional<long long> parseInteger(std::string_view text);

}  // namespace korva
