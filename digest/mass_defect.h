#pragma once
// The mass-defect study of a long peptide mass list: each mass divided by a defect factor (by mass range, or
// one typed factor) lies some way off the nearest integer; per 50-Da bin the mean of that deviation, the share
// of masses off by more than 150 ppm, and how many masses fell in it.
//
//     line "name<TAB>x<TAB>mass..." --> m; low - 50 < m < high --> f(m), h = m / f, r = round(h) - h
//          --> bin round(m + 25) div 50: count, inside (|r / m| <= 1.5e-4) or outside, sum of r
#include <cmath>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr double kDefaultDefectFactor = 1.000494;
constexpr double kMaxDefectHigh = 4000;
constexpr int kDefectBinWidth = 50;
constexpr int kFirstDrawnDefectBin = 10;
constexpr int kDefectProgressLines = 10000;
constexpr double kDefectInsideShare = 1.5e-4;

struct DefectOptions {
    int64_t peptidesToRead = 50000;   // lines read at most
    double low = 500;
    double high = 4000;               // at most 4000
    double graph = 10;                // the left axis runs from -|graph| to +|graph|
    bool useAverage = false;          // one factor for every mass
    double factor = kDefaultDefectFactor;
};

// The factor a mass is divided by when no single factor is asked for.
double DefectFactorOf(double mass);
// round(m + 25) div 50.
int DefectBinOf(double mass);
// The mass of a line: its third tab-separated word; none when there is no third word or it is no number.
std::optional<double> DefectLineMass(std::string_view line);

struct DefectBin {
    int64_t count = 0;
    int64_t inside = 0;
    int64_t outside = 0;
    double sumDeviation = 0;
    // Empty bins have no mean and no share (NaN): the lines have a gap there.
    double meanDeviation() const { return count ? sumDeviation / static_cast<double>(count) : NAN; }
    double outsideShare() const { return count ? static_cast<double>(outside) / static_cast<double>(count) : NAN; }
};

class DefectStudy {
public:
    explicit DefectStudy(DefectOptions options);
    // A mass of the list; false when it lies outside low - 50 .. high and is not counted.
    bool add(double mass);
    // One line of the file, counted as read.
    void addLine(std::string_view line);
    // Every line of a text, up to peptidesToRead lines; `progress` hears the lines read every 10,000 and stops
    // the reading by returning false. False when stopped.
    bool addText(std::string_view text, const std::function<bool(int64_t)>& progress = {});
    // The same from a stream, read in blocks; a line of CR LF reads as its text.
    bool addStream(std::istream& in, const std::function<bool(int64_t)>& progress = {});

    const DefectOptions& options() const { return options_; }
    const std::vector<DefectBin>& bins() const { return bins_; }
    int64_t linesRead() const { return linesRead_; }
    bool full() const { return linesRead_ >= options_.peptidesToRead; }
    // The reading stopped at peptidesToRead with lines still unread.
    bool linesLeft() const { return linesLeft_; }
    int64_t used() const { return used_; }
    double lastFactor() const { return lastFactor_; }
    double meanDeviation() const { return used_ ? sumDeviation_ / static_cast<double>(used_) : 0.0; }
    // "%d values\n%9.7f mass defect\n%9.7f av. defect".
    std::string summary() const;
    // The bins the chart draws, first to last: every bin a mass let in can reach (bin 9 holds masses just above
    // 450 with the usual low of 500, bin 80 those just below 4000).
    int firstDrawnBin() const;
    int lastDrawnBin() const { return static_cast<int>(bins_.size()) - 1; }

private:
    DefectOptions options_;
    std::vector<DefectBin> bins_;
    int64_t linesRead_ = 0;
    int64_t used_ = 0;
    double sumDeviation_ = 0;
    double lastFactor_ = 0;
    bool linesLeft_ = false;
};

// The three lines of a bin as drawn: mean deviation x 100 and outside share x 100 (NaN for an empty bin), and
// the bin's count / peptides to read x 200.
struct DefectChartValues {
    double x = 0;
    double mean = NAN;
    double outside = NAN;
    double count = 0;
};
DefectChartValues DefectChartValuesOf(const DefectStudy& study, int bin);

}  // namespace korva
