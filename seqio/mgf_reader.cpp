// One MGF spectrum: "KEY=value" lines, then one peak per line ("m/z intensity", the intensity optional).
#include <cmath>

#include "platform/number_format.h"
#include "seqio/ascii_buffer.h"
#include "seqio/spectrum_readers.h"

namespace korva {

namespace {

// A line as a message quotes it: control characters (a NUL among them) shown as "?", cut after 60 characters.
std::string quoted(std::string_view line) {
    // Keeps the first 60 bytes and adds "..." inside the closing quote when more followed; a
    // 75-byte line becomes a quote, 60 bytes, ... and a quote.
    std::string text = "\"";
    for (char c : line.substr(0, 60)) text += static_cast<unsigned char>(c) < 32 ? '?' : c;
    return text + (line.size() > 60 ? "...\"" : "\"");
}

// Skips blanks and tabs from i, then returns the run of other bytes and leaves i just past it, so
// two calls yield the m/z and then the intensity word; it returns an empty view once the line is
// used up, and any third word is never looked at.
std::string_view nextWord(std::string_view line, size_t& i) {
    while (i < line.size() && isBlankOrTab(line[i])) ++i;
    const size_t from = i;
    while (i < line.size() && !isBlankOrTab(line[i])) ++i;
    return line.substr(from, i - from);
}

// Tells a peak line from a KEY=value line by its first one or two bytes: "512.3", "-5" and "+.5"
// count as numbers, "TITLE=..." and a lone "-" do not. line[0] is read unchecked, so the caller
// must pass a non-empty line.
bool startsLikeANumber(std::string_view line) {
    const char c = line[0];
    if (c >= '0' && c <= '9') return true;
    return (c == '-' || c == '+' || c == '.') && line.size() > 1 &&
           ((line[1] >= '0' && line[1] <= '9') || line[1] == '.');
}

// "2+", "3-", "2+ and 3+", "2+,3+": the first charge it names, signed. NaN when it names none; digits past what a
// charge can have give NaN too, never a number cut to fit.
double chargeOf(std::string_view value) {
    // Traces: "2+ and 3+" skips nothing, reads digits "2" and stops at "+", giving 2; "-3" skips
    // the "-", reads "3" and sees the "-" before it, giving -3; "3-" sees the "-" after the
    // digits, also -3. More than nine digits gives NaN rather than an overflowed number.
    size_t i = 0;
    while (i < value.size() && (value[i] == '+' || value[i] == '-' || isBlankOrTab(value[i]))) ++i;
    const size_t first = i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
    if (i == first || i - first > 9) return NAN;
    const double z = static_cast<double>(LeadingWholeNumber(value.substr(first, i - first)));
    const bool negative = (i < value.size() && value[i] == '-') || (first > 0 && value[first - 1] == '-');
    return negative ? -z : z;
}

}  // namespace

// Reads one spectrum block line by line. Peak lines are told from key lines by startsLikeANumber,
// and unknown keys are ignored. No key sets the MS level, so every spectrum read here has level 2.
// A peak line that does not parse, or a charge that CheckCharge refuses, ends the read with
// `error` set and false.
bool ReadMgfSpectrum(std::string_view text, Spectrum& s, bool withPeaks, std::string& error) {
    s.info.msLevel = 2;
    size_t start = 0;
    long long lineNumber = 0;
    while (start < text.size()) {
        // A CR or an LF each ends a line, so CR LF, LF and lone-CR files all split correctly once
        // the pair is folded below.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimText(text.substr(start, end - start));
        // A CR LF pair is one line end.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
        // Counts blank lines too, so the number in a message is the line's place within the block
        // text.
        ++lineNumber;
        if (line.empty()) continue;
        if (startsLikeANumber(line)) {
            // Counted even when withPeaks is false, so a header-only pass still learns how many
            // peaks the block holds.
            ++s.info.peakCount;
            if (!withPeaks) continue;
            size_t i = 0;
            const std::string_view mzText = nextWord(line, i);
            const std::string_view intensityText = nextWord(line, i);
            const std::optional<double> mz = parseDouble(mzText);
            // A missing intensity is taken as 0, so the line "500.2" becomes the peak (500.2, 0);
            // a present but unparsable one fails the read.
            const std::optional<double> intensity = intensityText.empty() ? 0.0 : parseDouble(intensityText);
            if (!mz || !intensity) {
                error = SpectrumName(s.info) + ", line " + std::to_string(lineNumber) + " of its block: " + quoted(line) +
                        " is no peak (m/z and intensity, numbers)";
                return false;
            }
            s.mz.push_back(*mz);
            s.intensity.push_back(*intensity);
            continue;
        }
        const size_t eq = line.find('=');
        // Lines that are neither peaks nor KEY=value, such as "BEGIN IONS", are passed over.
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = trimText(line.substr(eq + 1));
        if (key == "TITLE") {
            s.info.id = std::string(value);
        } else if (key == "PEPMASS") {
            // "500.25 1200" gives precursor m/z 500.25 and intensity 1200; a value that does not
            // parse leaves 0.
            const size_t blank = value.find_first_of(" \t");
            s.info.precursorMz = parseDouble(value.substr(0, blank)).value_or(0);
            if (blank != std::string_view::npos) s.info.precursorIntensity = parseDouble(value.substr(blank)).value_or(0);
        } else if (key == "CHARGE") {
            // An empty CHARGE counts as 0, and text naming no charge arrives as NaN; CheckCharge
            // judges either before it is stored.
            const double z = value.empty() ? 0 : chargeOf(value);
            if (std::string failure = CheckCharge(s.info, z, line); !failure.empty()) {
                error = std::move(failure);
                return false;
            }
            s.info.charge = static_cast<int>(z);
        } else if (key == "SCANS") {
            s.info.scan = LeadingWholeNumber(value);
        } else if (key == "RTINSECONDS") {
            // The search for "-" starts at the second byte so a leading minus sign is not taken as
            // a range separator; "120.5-130.2" keeps 120.5, and an unparsable value gives -1.
            const size_t dash = value.find('-', 1);
            s.info.retentionSeconds = parseDouble(value.substr(0, dash)).value_or(-1);
        }
    }
    return true;
}

}  // namespace korva
