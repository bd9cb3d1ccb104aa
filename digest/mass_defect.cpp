/*
 * Measures how far peptide masses, each divided by a defect factor, lie from the nearest whole
 * number, and gathers the results per 50-Da bin for a chart. addText and addStream split their
 * input into lines and pass each one to addLine. addLine counts the line as read and hands the
 * mass that DefectLineMass parses to add. add picks the factor, finds the bin and updates both
 * that bin and the study-wide sums. Reading stops once peptidesToRead lines are counted; summary
 * and DefectChartValuesOf then read the totals and the bins.
 */
#include "digest/mass_defect.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace korva {

// Masses of 2000 and more fall into three ranges. Below 2000, the rounded mass divided by 100
// picks the case: 1234.4 gives 12, and 1999.6 rounds to 2000 and gives 20. Masses that round below
// 600 take the default.
double DefectFactorOf(double mass) {
    if (mass >= 2000) {
        if (mass > 3500) return 1.000492;
        if (mass > 3000) return 1.000493;
        return 1.000494;
    }
    switch (static_cast<long long>(std::round(mass)) / 100) {
    case 6: return 1.000526;
    case 7: return 1.000524;
    case 8: return 1.000517;
    case 9: return 1.000512;
    case 10: return 1.000509;
    case 11: return 1.000507;
    case 12: return 1.0005045;
    case 13: return 1.0005025;
    case 14: return 1.0005;
    case 15: return 1.000499;
    case 16: return 1.0004975;
    case 17: return 1.0004965;
    case 18: return 1.0004955;
    case 19: return 1.000495;
    case 20: return 1.0004945;
    default: return 1.000541;
    }
}

// For 512, round(537) / 50 = 10.74, which truncates to bin 10; 450.1 gives round(475.1) = 475,
// then 9.5, so bin 9.
int DefectBinOf(double mass) { return static_cast<int>(std::round(mass + 25) / kDefectBinWidth); }

std::optional<double> DefectLineMass(std::string_view line) {
    size_t start = 0;
    for (int word = 0; word < 2; ++word) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) return std::nullopt;
        start = tab + 1;
    }
    // With no tab after the third word, find returns npos and substr keeps the rest of the line.
    std::string_view word = line.substr(start, line.find('\t', start) - start);
    while (!word.empty() && (word.front() == ' ')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\r' || word.back() == '\n')) word.remove_suffix(1);
    // from_chars does not accept a leading plus, so it is stripped here.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole trimmed word must be the number: "12.5x" and an empty word are refused, and so are
    // infinities and NaN.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

DefectStudy::DefectStudy(DefectOptions options) : options_(options) {
    options_.high = std::min(options_.high, kMaxDefectHigh);
    // Every mass let in has a bin: the highest is that of a mass just under `high`.
    const int top = std::max(DefectBinOf(std::nextafter(options_.high, -INFINITY)), 0);
    // With high = 4000, the top mass 3999.99... gives round(4024.99...) = 4025, which is bin 80,
    // so 81 bins cover 0..80.
    bins_.assign(static_cast<size_t>(top) + 1, DefectBin{});
}

bool DefectStudy::add(double mass) {
    // The range is open on both sides, so exactly low - 50 or high is refused; the negated test
    // also refuses NaN.
    if (!(mass > options_.low - 50 && mass < options_.high)) return false;
    const double factor = options_.useAverage ? options_.factor : DefectFactorOf(mass);
    const double h = mass / factor;
    // r is the signed distance from the quotient to its nearest integer; the mass counts as inside
    // while |r| stays within 1.5e-4 of the mass itself.
    const double r = std::round(h) - h;
    const int bin = DefectBinOf(mass);
    // A bin index outside bins_ refuses the mass uncounted; this happens, for instance, when a low
    // limit below zero lets in masses whose bin is negative.
    if (bin < 0 || static_cast<size_t>(bin) >= bins_.size()) return false;
    DefectBin& b = bins_[static_cast<size_t>(bin)];
    ++b.count;
    if (std::abs(r / mass) <= kDefectInsideShare) ++b.inside; else ++b.outside;
    b.sumDeviation += r;
    ++used_;
    sumDeviation_ += r;
    // Set for each accepted mass, so summary prints the factor of the last mass taken.
    lastFactor_ = factor;
    return true;
}

void DefectStudy::addLine(std::string_view line) {
    // Counted before parsing, so unreadable and out-of-range lines use up peptidesToRead as well.
    ++linesRead_;
    // A line whose mass cannot be read is skipped, whatever the low limit.
    if (const std::optional<double> mass = DefectLineMass(line)) add(*mass);
}

bool DefectStudy::addText(std::string_view text, const std::function<bool(int64_t)>& progress) {
    size_t start = 0;
    while (start < text.size() && !full()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        addLine(text.substr(start, end - start));
        start = end + 1;
        // Checked after every line, so the callback hears 10,000, 20,000 and so on; a false answer
        // stops the reading and keeps what was added so far.
        if (progress && linesRead_ % kDefectProgressLines == 0 && !progress(linesRead_)) return false;
    }
    // True only when the line limit ended the loop before the end of the text.
    linesLeft_ = start < text.size();
    return true;
}

bool DefectStudy::addStream(std::istream& in, const std::function<bool(int64_t)>& progress) {
    constexpr size_t kBlock = 1 << 20;
    std::string buffer;
    std::string block(kBlock, '\0');
    while (!full()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        buffer.append(block, 0, got);
        // Whole lines only; the rest waits for the next block (or the end of the file).
        const size_t last = buffer.rfind('\n');
        // A short read leaves the stream failed, so everything buffered, even without a final
        // newline, is read as the last lines.
        const bool atEnd = !in;
        // In mid-file, a buffer with no newline is kept whole until a later block completes the
        // line.
        const size_t cut = atEnd ? buffer.size() : (last == std::string::npos ? 0 : last + 1);
        size_t start = 0;
        while (start < cut && !full()) {
            size_t end = buffer.find('\n', start);
            if (end == std::string::npos || end >= cut) end = cut;
            addLine(std::string_view(buffer).substr(start, end - start));
            start = end + 1;
            if (progress && linesRead_ % kDefectProgressLines == 0 && !progress(linesRead_)) return false;
        }
        if (full()) {
            linesLeft_ = start < buffer.size() || in.peek() != std::char_traits<char>::eof();
            break;
        }
        // Drops the lines just read and keeps the unfinished tail for the next block.
        buffer.erase(0, std::min(cut, buffer.size()));
        if (atEnd) break;
    }
    return true;
}

std::string DefectStudy::summary() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%lld values\n%9.7f mass defect\n%9.7f av. defect", static_cast<long long>(used_),
                  lastFactor_, meanDeviation());
    return buffer;
}

int DefectStudy::firstDrawnBin() const {
    // Masses from low - 50 are let in: their bins are drawn too (bin 9 for the usual low of 500).
    const int lowest = DefectBinOf(std::nextafter(options_.low - 50, INFINITY));
    return std::clamp(std::min(kFirstDrawnDefectBin, lowest), 0, lastDrawnBin());
}

DefectChartValues DefectChartValuesOf(const DefectStudy& study, int bin) {
    DefectChartValues values;
    values.x = static_cast<double>(kDefectBinWidth) * bin;
    if (bin < 0 || static_cast<size_t>(bin) >= study.bins().size()) return values;
    const DefectBin& b = study.bins()[static_cast<size_t>(bin)];
    values.mean = b.meanDeviation() * 100;
    values.outside = b.outsideShare() * 100;
    // The count is scaled against the line limit, so 250 masses out of 50000 plot at 1; a limit of
    // 0 plots 0 instead of dividing.
    values.count = study.options().peptidesToRead > 0
                       ? static_cast<double>(b.count) / static_cast<double>(study.options().peptidesToRead) * 200
                       : 0;
    return values;
}

}  // namespace korva
