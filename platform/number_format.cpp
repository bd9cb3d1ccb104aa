#include "platform/number_format.h"
#include "platform/text_case.h"
#include "platform/text_util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace korva {

namespace {

// Widths and precisions come from format strings written into the program, but a typo such as "%99999999d" must not
// allocate gigabytes.
constexpr int kMaxFieldWidth = 4096;
// A double carries 17 significant decimal digits; asking for more only appends zeros.
constexpr int kMaxSignificantDigits = 17;
// The Pascal Format switches fixed notation to general form when the integer part has more than 18 digits.
constexpr int kMaxFixedIntegerDigits = 18;
// %e and %g write at least three exponent digits ("1.5E+003", "1E-007").
constexpr int kExponentDigits = 3;
constexpr int kDefaultFloatDecimals = 2;
constexpr int kDefaultSignificantDigits = 15;

// A finite value as decimal digits: value = 0.d1d2d3... x 10^exponent. `digits` has no trailing zeros and is empty
// for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// `significant` digits, correctly rounded; 767 digits hold every double exactly.
Decimal toDecimal(double value, int significant = kMaxSignificantDigits) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    // to_chars is correctly rounded and ignores the locale (Qt sets it from the environment).
    std::string buffer(static_cast<size_t>(significant) + 16, '\0');
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                std::chars_format::scientific, significant - 1);
    std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    d.exponent = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

constexpr int kExactSignificantDigits = 767;

// Keeps `keep` significant digits of `value` (whose 17 digits are `d`), rounding halves away from zero as the
// Pascal Format does: 0.125 gives "0.13" where printf gives "0.12".
void roundDigits(Decimal& d, int keep, double value) {
    const int count = static_cast<int>(d.digits.size());
    if (keep >= count) return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const char cut = d.digits[static_cast<size_t>(keep)];
    bool up = cut >= '5';
    // Seventeen digits ending in exactly that 5 may stand for a value a hair below the half; only the exact
    // expansion tells.
    if (cut == '5' && keep == count - 1) {
        Decimal exact = toDecimal(value, kExactSignificantDigits);
        if (exact.exponent == d.exponent) up = exact.digits[static_cast<size_t>(keep)] >= '5';
    }
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

char digitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

// Zero never carries a minus sign: "-0.00" would only confuse a reader.
std::string signOf(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string nonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string exponentText(int exponent, bool forceSign) {
    std::string text = std::to_string(exponent < 0 ? -exponent : exponent);
    if (text.size() < static_cast<size_t>(kExponentDigits)) text.insert(0, kExponentDigits - text.size(), '0');
    if (exponent < 0) return "E-" + text;
    return (forceSign ? "E+" : "E") + text;
}

// "%e": `precision` significant digits, "d.dddE+ddd".
std::string formatExponent(double value, int precision) {
    if (!std::isfinite(value)) return nonFinite(value);
    precision = std::clamp(precision, 1, kMaxFieldWidth);
    Decimal d = toDecimal(value);
    roundDigits(d, std::min(precision, kMaxSignificantDigits), value);
    std::string text = signOf(d);
    text += digitAt(d, 0);
    if (precision > 1) {
        text += '.';
        for (int i = 1; i < precision; ++i) text += digitAt(d, i);
    }
    return text + exponentText(d.digits.empty() ? 0 : d.exponent - 1, true);
}

// "%g": the shortest text with `precision` significant digits, fixed unless the value is very large or tiny.
std::string formatGeneral(double value, int precision) {
    if (!std::isfinite(value)) return nonFinite(value);
    precision = std::clamp(precision, 1, kMaxSignificantDigits);
    Decimal d = toDecimal(value);
    roundDigits(d, precision, value);
    if (d.digits.empty()) return "0";
    std::string text = signOf(d);
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent > precision || d.exponent < -4) {
        text += d.digits[0];
        if (count > 1) {
            text += '.';
            text.append(d.digits, 1);
        }
        return text + exponentText(d.exponent - 1, false);
    }
    if (d.exponent <= 0) {
        text += "0.";
        text.append(static_cast<size_t>(-d.exponent), '0');
        text += d.digits;
        return text;
    }
    for (int i = 0; i < d.exponent; ++i) text += digitAt(d, i);
    if (count > d.exponent) {
        text += '.';
        text.append(d.digits, static_cast<size_t>(d.exponent));
    }
    return text;
}

// Fixed text with `decimals` digits straight from to_chars, which is several times faster than the digit-string
// route below; false where the two could differ. Up to 17 significant digits roundDigits rounds the exact binary value
// (see there), and so does to_chars, except at an exact tie, where to_chars goes to the even digit. Beyond 17 digits
// roundDigits pads with zeros where to_chars would print the exact expansion.
bool fixedByToChars(double value, int decimals, std::string& text) {
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    static_assert(std::size(kPowersOfTen) == kMaxSignificantDigits + 1);
    if (decimals > kMaxSignificantDigits) return false;
    const double magnitude = std::fabs(value);
    // Below 10^(17 - decimals) the integer and decimal digits together are at most 17.
    if (!(magnitude < kPowersOfTen[kMaxSignificantDigits - decimals])) return false;
    // value * 10^decimals ends in exactly .5 when value * 2^(decimals + 1) is an odd integer: 10^d = 2^d * 5^d,
    // and a double is a fraction over a power of two. The scaling by a power of two is exact.
    const double scaled = std::ldexp(magnitude, decimals + 1);
    if (scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0) return false;
    char buffer[2 * kMaxSignificantDigits + 4];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return false;
    const std::string_view digits(buffer, static_cast<size_t>(result.ptr - buffer));
    text.clear();
    // Zero never carries a minus sign, also when a small negative value rounds to it.
    if (std::signbit(value) && digits.find_first_not_of("0.") != std::string_view::npos) text += '-';
    text += digits;
    return true;
}

// The same digits from the double's own bits: value = m / 2^shift, so value x 10^decimals = m x 10^decimals / 2^shift
// is an exact integer division whose remainder shows a half exactly, and a half rounds away from zero as Pascal's
// Format does. Several times faster than to_chars with a precision, which a table of millions of peaks feels.
// False where the digits would pass 16.
bool fixedByIntegers(double value, int decimals, std::string& text) {
    constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
    const double magnitude = std::fabs(value);
    const uint64_t scale = kPowersOfTen[decimals];
    // Up to 16 digits: at the 17th the general path pads with zeros (a double holds no more) and takes the half of
    // a tie there from its 17-digit text.
    if (!(magnitude < 1e16 / static_cast<double>(scale))) return false;
    uint64_t scaled = 0;
    if (magnitude > 0) {
        int exponent = 0;
        const double fraction = std::frexp(magnitude, &exponent);   // magnitude = fraction x 2^exponent
        const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
        const int shift = 53 - exponent;   // magnitude = mantissa / 2^shift, and shift > 0 below 2^53
        if (shift <= 0) return false;
        // Below 2^-75 the value rounds to 0 at any of these precisions.
        if (shift < 128) {
            const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * scale;
            const unsigned __int128 remainder = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
            scaled = static_cast<uint64_t>(product >> shift);
            if (remainder >= (static_cast<unsigned __int128>(1) << (shift - 1))) ++scaled;
        }
    }
    char buffer[32];
    text.clear();
    if (std::signbit(value) && scaled != 0) text += '-';
    const auto integer = std::to_chars(buffer, buffer + sizeof buffer, scaled / scale);
    text.append(buffer, integer.ptr);
    if (decimals > 0) {
        const auto fraction = std::to_chars(buffer, buffer + sizeof buffer, scaled % scale);
        text += '.';
        text.append(static_cast<size_t>(decimals) - static_cast<size_t>(fraction.ptr - buffer), '0');
        text.append(buffer, fraction.ptr);
    }
    return true;
}

// "%f" and "%n": `decimals` digits after the point; `group` puts "," between thousands.
std::string formatFixedText(double value, int decimals, bool group) {
    if (!std::isfinite(value)) return nonFinite(value);
    decimals = std::clamp(decimals, 0, kMaxFieldWidth);
    if (std::string text; !group && fixedByIntegers(value, decimals, text)) return text;
    if (std::string text; !group && fixedByToChars(value, decimals, text)) return text;
    Decimal d = toDecimal(value);
    if (d.exponent > kMaxFixedIntegerDigits) return formatGeneral(value, kDefaultSignificantDigits);
    roundDigits(d, d.exponent + decimals, value);
    std::string integer;
    for (int i = 0; i < d.exponent; ++i) integer += digitAt(d, i);
    if (integer.empty()) integer.push_back('0');
    if (group)
        for (size_t i = integer.size(); i > 3; i -= 3) integer.insert(integer.begin() + static_cast<ptrdiff_t>(i - 3), ',');
    std::string text = signOf(d) + integer;
    if (decimals > 0) {
        text += '.';
        for (int i = 0; i < decimals; ++i) text += digitAt(d, d.exponent + i);
    }
    return text;
}

std::string hexText(long long value, int minDigits) {
    static const char kHex[] = "0123456789ABCDEF";
    auto bits = static_cast<unsigned long long>(value);
    std::string text;
    do {
        text.insert(text.begin(), kHex[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<int>(text.size()) < minDigits) text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
    return text;
}

std::string decimalText(long long value, int minDigits) {
    std::string digits = std::to_string(value);
    bool negative = value < 0;
    if (negative) digits.erase(0, 1);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits as a field width or precision, capped so that no typo can ask for gigabytes.
int readNumber(std::string_view format, size_t& i) {
    int n = 0;
    while (i < format.size() && isDigit(format[i])) {
        n = std::min(n * 10 + (format[i] - '0'), kMaxFieldWidth);
        ++i;
    }
    return n;
}

}  // namespace

int64_t roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5) rounded = 2.0 * std::round(value / 2.0);
    // 2^63 is the first double past the int64 range.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit) return std::numeric_limits<int64_t>::max();
    if (rounded < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

std::string formatFixed(double value, int decimals, int width) {
    std::string text = formatFixedText(value, decimals, false);
    width = std::min(width, kMaxFieldWidth);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

std::string pascalFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    size_t next = 0;
    // The next argument, or nullptr when the list has run out.
    auto take = [&]() -> const FormatArg* { return next < list.size() ? &list[next++] : nullptr; };
    auto takeInteger = [&](int fallback) {
        const FormatArg* arg = take();
        if (arg && std::holds_alternative<long long>(*arg))
            return static_cast<int>(std::clamp<long long>(std::get<long long>(*arg), -kMaxFieldWidth, kMaxFieldWidth));
        return fallback;
    };

    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[index:][-][width][.precision]type, where index, width and precision may each be "*".
        bool leftAlign = false;
        int width = 0;
        int precision = -1;
        if (i < format.size() && (isDigit(format[i]) || format[i] == '*')) {
            size_t j = i;
            int n = format[j] == '*' ? (++j, -1) : readNumber(format, j);
            if (j < format.size() && format[j] == ':') {
                next = static_cast<size_t>(n < 0 ? std::max(0, takeInteger(0)) : n);
                i = j + 1;
            }
        }
        if (i < format.size() && format[i] == '-') {
            leftAlign = true;
            ++i;
        }
        if (i < format.size() && format[i] == '*') {
            width = takeInteger(0);
            ++i;
        } else {
            width = readNumber(format, i);
        }
        if (width < 0) {
            leftAlign = true;
            width = -width;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') {
                precision = takeInteger(-1);
                ++i;
            } else {
                precision = readNumber(format, i);
            }
        }
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        const char type = asciiLower(format[i]);
        ++i;

        std::string text;
        bool matched = true;
        const FormatArg* arg = nullptr;
        switch (type) {
            case 'd':
            case 'x':
                arg = take();
                if (arg && std::holds_alternative<long long>(*arg)) {
                    long long v = std::get<long long>(*arg);
                    text = type == 'd' ? decimalText(v, precision) : hexText(v, precision);
                } else {
                    matched = false;
                }
                break;
            case 's':
                arg = take();
                if (arg && std::holds_alternative<std::string_view>(*arg)) {
                    std::string_view s = std::get<std::string_view>(*arg);
                    if (precision >= 0 && s.size() > static_cast<size_t>(precision)) s = s.substr(0, static_cast<size_t>(precision));
                    text = s;
                } else {
                    matched = false;
                }
                break;
            case 'f':
            case 'e':
            case 'g':
            case 'n':
            case 'm': {
                arg = take();
                // A whole number where a float is asked for is taken as its value rather than dropped.
                double v = 0;
                if (arg && std::holds_alternative<double>(*arg)) {
                    v = std::get<double>(*arg);
                } else if (arg && std::holds_alternative<long long>(*arg)) {
                    v = static_cast<double>(std::get<long long>(*arg));
                } else {
                    matched = false;
                    break;
                }
                if (type == 'e') text = formatExponent(v, precision < 0 ? kDefaultSignificantDigits : precision);
                else if (type == 'g') text = formatGeneral(v, precision < 0 ? kDefaultSignificantDigits : precision);
                else text = formatFixedText(v, precision < 0 ? kDefaultFloatDecimals : precision, type == 'n');
                break;
            }
            default:
                // Not a conversion: the text stays as written, so the mistake shows.
                out.append(format.substr(start, i - start));
                continue;
        }
        if (!matched) continue;
        if (static_cast<int>(text.size()) < width) {
            std::string pad(static_cast<size_t>(width) - text.size(), ' ');
            text = leftAlign ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimBlanks(text);
    // The grammar is checked first: from_chars alone would also take "inf", "nan" and partial text.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t numberStart = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    auto result = std::from_chars(text.data() + numberStart, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<long long> parseInteger(std::string_view text) {
    text = trimBlanks(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;
    // The magnitude may reach 2^63 only for a negative number.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    unsigned long long magnitude = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        if (magnitude > (limit - digit) / base) return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    if (negative) return magnitude == 9223372036854775808ull ? std::numeric_limits<long long>::min()
                                                            : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

}  // namespace korva
