#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korva {

namespace {

// Unicode of the bytes 0x80..0x9F; the five bytes CP1252 leaves open keep their C1 control so that every byte
// survives a round trip through a window.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char32_t toUnicode(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char kUnmappable = '?';

char fromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return kUnmappable;
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    // Nearly all engine text is ASCII, which is its own UTF-8: the run up to the first high byte goes over whole.
    const auto firstHigh = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    std::string out;
    out.reserve(bytes.size());
    out.append(bytes.begin(), firstHigh);
    for (auto byte = firstHigh; byte != bytes.end(); ++byte) appendUtf8(out, toUnicode(static_cast<uint8_t>(*byte)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // A broken sequence gives one "?" for its longest valid beginning, so that the text after it
        // stays in step (a lone continuation byte or a stray lead byte each count as one sequence).
        size_t length;
        char32_t c;
        char32_t min;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, min = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F, min = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07, min = 0x10000;
        else {
            out += kUnmappable;
            ++i;
            continue;
        }
        size_t used = 1;
        bool valid = true;
        while (used < length) {
            if (i + used >= utf8.size() || !isContinuation(static_cast<uint8_t>(utf8[i + used]))) {
                valid = false;
                break;
            }
            c = (c << 6) | (static_cast<uint8_t>(utf8[i + used]) & 0x3F);
            ++used;
            // Overlong forms, surrogates and code points past U+10FFFF are refused as soon as they show.
            if (used == 2 && length > 2) {
                char32_t high = c << (6 * (length - 2));
                if (high < min || high > 0x10FFFF || (high >= 0xD800 && high <= 0xDFFF)) {
                    valid = false;
                    --used;
                    break;
                }
            }
        }
        out += valid ? fromUnicode(c) : kUnmappable;
        i += used;
    }
    return out;
}

}  // namespace korva
