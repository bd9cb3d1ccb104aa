#include "digest/retention_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/standard_residues.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/text_util.h"

namespace korva {

namespace {

constexpr std::array<std::string_view, kRetentionResidues> kResidueNames = {
    "Xxx", "Asp", "Asn", "Thr", "Ser", "Glu", "Gln", "Pro", "Gly", "Ala", "Val",
    "Cys", "Met", "Ile", "Leu", "Tyr", "Phe", "Lys", "His", "Trp", "Arg",
};

constexpr std::array<double, kRetentionResidues> kDefaultCoefficients = {
    0.01, 0.10, -0.45, 0.12, 0.18, 0.27, 0.36, 0.48, 0.22, 0.13, 0.38,
    1.57, 0.85, 1.38,  1.34, 1.23, 1.71, 0.05, 0.34, 2.34, 0.26,
};

constexpr std::array<double, kRetentionConstants> kDefaultConstants = {1.3, 2.0, 0.0167, 6.79, 28.24, 2.02, -0.76, -0.4};

constexpr std::array<std::string_view, kRetentionConstants> kConstantLabels = {
    "T0 - unretained sample (min)", "DT - gradient delay time (min)", "b - gradient (change/min)",
    "P - mass correction factor",   "Q - mass correction constant",   "E - ln K'(0) constant",
    "F - ln K'(0) constant",        "G - ln K'(0) constant",
};

// Below this summed hydrophobicity the peptide is taken as unretained (K = 0).
constexpr double kUnretainedSum = 0.01;
// The name column of the file: "%s %5.2f" made the coefficients line up, and files written so still read.
constexpr int kCoefficientWidth = 5;
constexpr int kFileDecimals = 2;

// Coefficient index of each byte: 1..20 for the twenty letters, 0 for other upper-case letters, -1 for the
// rest (which add nothing).
constexpr std::array<int8_t, 256> makeLetterIndex() {
    std::array<int8_t, 256> index{};
    for (auto& i : index) i = -1;
    for (int c = 'A'; c <= 'Z'; ++c) index[c] = 0;
    for (size_t i = 0; i < kStandardResidues.size(); ++i) index[static_cast<uint8_t>(kStandardResidues[i])] = int8_t(i + 1);
    return index;
}
constexpr std::array<int8_t, 256> kLetterIndex = makeLetterIndex();

// The second word of a line, words separated by blanks or tabs.
std::string_view secondWord(std::string_view line) {
    line = trimBlanks(line);
    const auto gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) return {};
    line = trimBlanks(line.substr(gap));
    return line.substr(0, line.find_first_of(" \t"));
}

std::optional<double> finiteNumber(std::string_view text) {
    const std::optional<double> value = parseDouble(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

RetentionModel DefaultRetentionModel() { return {kDefaultCoefficients, kDefaultConstants}; }

double DefaultRetentionConstant(int field) {
    return field >= 0 && field < kRetentionConstants ? kDefaultConstants[field] : 0.0;
}

std::string_view RetentionResidueName(int index) {
    return index >= 0 && index < kRetentionResidues ? kResidueNames[index] : std::string_view{};
}

std::string_view RetentionConstantLabel(int field) {
    return field >= 0 && field < kRetentionConstants ? kConstantLabels[field] : std::string_view{};
}

RetentionModel& globalRetentionModel() {
    static RetentionModel model = DefaultRetentionModel();
    return model;
}

std::optional<double> PredictRetention(const RetentionModel& model, std::string_view letters, double mass) {
    if (letters.size() > static_cast<size_t>(kMaxRetentionResidues) || !(mass > 0)) return std::nullopt;
    const auto& c = model.constant;
    const double s = c[kRetentionP] * std::log(mass) - c[kRetentionQ];
    double sigma = 0;
    for (char letter : letters) {
        const int index = kLetterIndex[static_cast<uint8_t>(letter)];
        if (index >= 0) sigma += model.coefficient[index];
    }
    sigma = std::fabs(sigma);
    const double k = sigma <= kUnretainedSum
                         ? 0.0
                         : std::exp(c[kRetentionE] * std::pow(sigma, 2.0 / 3.0) + c[kRetentionG] / sigma + c[kRetentionF]);
    // The closed form of the gradient integral: it has a value only while the logarithm's argument is positive,
    // and it means nothing for S <= 0 (masses below about 64 Da with the defaults).
    const double bs = c[kRetentionB] * s;
    const double argument = bs * (c[kRetentionT0] * k - c[kRetentionDT]) + 1.0;
    if (!(s > 0) || !(argument > 0) || bs == 0) return std::nullopt;
    const double minutes = std::log(argument) / bs + c[kRetentionT0] + c[kRetentionDT];
    if (!std::isfinite(minutes)) return std::nullopt;
    return minutes;
}

std::optional<double> PredictRetention(const RetentionModel& model, const SequenceRecord& record, int first,
                                       int last, std::string_view peptide, double mass) {
    if (!peptide.empty()) return PredictRetention(model, peptide, mass);
    first = std::max(first, 1);
    last = std::min(last, record.length);
    const std::string_view letters =
        last >= first ? record.sequence().substr(first - 1, last - first + 1) : std::string_view{};
    return PredictRetention(model, letters, mass);
}

std::string RetentionNumberText(double value) {
    // Two decimals is how these numbers were always written, and most of them are exact so; anything finer
    // (the gradient 0.0167) gets the shortest text that reads back as the same double.
    std::string text = formatFixed(value, kFileDecimals);
    if (const auto back = parseDouble(text); back && *back == value) return text;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

// Only the first 30 lines are read, so a wrong file chosen by mistake costs nothing however large it is.
std::optional<RetentionModel> readRetentionLines(LineReader& reader) {
    std::string line;
    if (!reader.next(line) || line != kRetentionFileHeader) return std::nullopt;
    RetentionModel model;
    for (int index = 0; index < kRetentionResidues; ++index) {
        if (!reader.next(line)) line.clear();
        model.coefficient[index] = finiteNumber(secondWord(line)).value_or(0.0);
    }
    for (int field = 0; field < kRetentionConstants; ++field) {
        if (!reader.next(line)) line.clear();
        model.constant[field] = finiteNumber(line).value_or(kDefaultConstants[field]);
    }
    return model;
}

}  // namespace

std::optional<RetentionModel> ParseRetentionFile(std::string_view text) {
    LineReader reader;
    reader.openBuffer(text);
    return readRetentionLines(reader);
}

std::string RetentionFileText(const RetentionModel& model) {
    std::vector<std::string> lines;
    lines.reserve(1 + kRetentionResidues + kRetentionConstants);
    lines.emplace_back(kRetentionFileHeader);
    for (int index = 0; index < kRetentionResidues; ++index) {
        std::string number = RetentionNumberText(model.coefficient[index]);
        if (number.size() < kCoefficientWidth) number.insert(0, kCoefficientWidth - number.size(), ' ');
        lines.push_back(std::string(kResidueNames[index]) + " " + number);
    }
    for (double value : model.constant) lines.push_back(RetentionNumberText(value));
    return joinLinesCrLf(lines);
}

std::optional<RetentionModel> LoadRetentionFile(const std::string& path) {
    LineReader reader;
    if (!reader.open(path)) {
        showError("Cannot read " + path);
        return std::nullopt;
    }
    std::optional<RetentionModel> model = readRetentionLines(reader);
    if (reader.failed()) {
        showError("Cannot read " + path);
        return std::nullopt;
    }
    if (!model) showError("File not in correct format!");
    return model;
}

bool SaveRetentionFile(const RetentionModel& model, const std::string& path) {
    const WriteResult result = writeFileAtomically(path, RetentionFileText(model));
    if (!result) showError(result.error);
    return result.ok;
}

}  // namespace korva
