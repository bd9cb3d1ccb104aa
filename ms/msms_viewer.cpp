/*
 * Parses and serves the MS/MS viewer's data without the window. MsmsSpectrumFile either parses a
 * whole PKL text into spectra at once, or opens a SpectrumFile reader that is only counted on
 * open. For a spectrum file, the peakless list is built on first request by a second reader, and
 * single spectra are fetched by position. The free functions turn one spectrum into the caption,
 * status, y-axis top and peak labels, find residue steps around a hovered peak, and build the six
 * ion ladders that MatchingPeak tests against the peaks. PeakNear, MatchingPeak and
 * FindResidueSteps rely on peaks being ascending in m/z, which spectrum() enforces for spectrum
 * files.
 */
#include "ms/msms_viewer.h"

#include <algorithm>
#include <cmath>

#include "core/formula.h"
#include "platform/file_util.h"
#include "platform/number_format.h"
#include "seqio/peak_file.h"

namespace korva {

namespace {

// Each PKL spectrum is listed as level 2; scan and retention time keep their defaults of 0 and -1.
MsmsListEntry entryOf(const MsmsSpectrum& s) {
    MsmsListEntry e;
    e.precursorMz = s.precursorMz;
    e.precursorIntensity = s.precursorIntensity;
    e.charge = s.charge;
    e.msLevel = 2;
    e.peakCount = static_cast<long long>(s.peaks.size());
    return e;
}

// Only leading spaces go; for an all-space text, find_first_not_of gives npos and erase(0, npos)
// empties it.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

}  // namespace

MsmsSpectrumFile::MsmsSpectrumFile() = default;
MsmsSpectrumFile::~MsmsSpectrumFile() = default;

// All state is reset first, so a failed open leaves count 0 and an empty list rather than the
// previous file's spectra.
bool MsmsSpectrumFile::open(const std::string& path) {
    list_.clear();
    listed_ = false;
    count_ = 0;
    pklSpectra_.clear();
    spectra_.reset();
    bytes_.clear();
    error_.clear();
    path_ = path;
    const PeakFileType type = TestPeakFile(path);
    if (IsSpectrumType(type)) {
        format_ = SpectrumFormatOf(type);
        spectra_ = std::make_unique<SpectrumFile>();
        pkl_ = false;
        // After a failed open spectra_ is null again, so isPkl() reports true with nothing to
        // show.
        if (!spectra_->open(path, format_)) {
            error_ = spectra_->error();
            spectra_.reset();
            return false;
        }
        return countSpectra();
    }
    const TextFileKind kind = TestTextFile(path);
    // Only DOS or Unix text is parsed as PKL; the message names whether the file was missing,
    // empty or of another kind.
    if (kind != TextFileKind::DosText && kind != TextFileKind::UnixText) {
        error_ = kind == TextFileKind::Missing ? "Cannot open " + path
                 : kind == TextFileKind::Empty ? path + " is empty"
                                               : path + " is no text file";
        return false;
    }
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) {
        error_ = "Cannot read " + path;
        return false;
    }
    // PKL parsing cannot fail here: a text without spectra still returns true, with count 0.
    openPklText(*text);
    return true;
}

// The list is complete at once (listed_ true), so list() returns it without any further reading.
void MsmsSpectrumFile::openPklText(std::string_view text) {
    spectra_.reset();
    pkl_ = true;
    error_.clear();
    pklSpectra_ = ReadPklText(text);
    list_.clear();
    list_.reserve(pklSpectra_.size());
    for (const MsmsSpectrum& s : pklSpectra_) list_.push_back(entryOf(s));
    listed_ = true;
    count_ = list_.size();
}

// bytes_ keeps its own copy because path_ is cleared, and list() later reopens from bytes_.
// Success depends only on the count.
bool MsmsSpectrumFile::openSpectrumBytes(std::string_view bytes, SpectrumFormat format) {
    list_.clear();
    listed_ = false;
    pklSpectra_.clear();
    error_.clear();
    path_.clear();
    format_ = format;
    bytes_ = std::string(bytes);
    spectra_ = std::make_unique<SpectrumFile>();
    pkl_ = false;
    spectra_->openBytes(bytes_, format);
    return countSpectra();
}

// A negative count from the reader is clamped to 0; a failed count leaves count_ as it was and
// sets error().
bool MsmsSpectrumFile::countSpectra() {
    const long long n = spectra_->count();
    if (spectra_->failed()) {
        error_ = spectra_->error();
        return false;
    }
    // For example, a count of -1 from the reader gives count_ 0.
    count_ = static_cast<size_t>(std::max(0LL, n));
    return true;
}

// listed_ is set before reading, so a failed read is not retried on later calls: the entries read
// up to the failure are kept.
const std::vector<MsmsListEntry>& MsmsSpectrumFile::list() {
    if (listed_ || !spectra_) return list_;
    listed_ = true;
    // A reading of its own: the shown spectrum's position in the file stays where it is.
    SpectrumFile reader;
    // A file opened by path is reopened from it; bytes opened in memory are reread from bytes_.
    if (bytes_.empty() && !path_.empty()) {
        if (!reader.open(path_, format_)) {
            error_ = reader.error();
            return list_;
        }
    } else {
        reader.openBytes(bytes_, format_);
    }
    Spectrum s;
    list_.reserve(count_);
    while (reader.next(s, false)) {
        MsmsListEntry e;
        e.precursorMz = s.info.precursorMz;
        e.precursorIntensity = s.info.precursorIntensity;
        // A charge outside 1..kMaxPklCharge is stored as 0, the list's "unknown".
        e.charge = s.info.charge >= 1 && s.info.charge <= kMaxPklCharge ? s.info.charge : 0;
        e.scan = s.info.scan;
        e.msLevel = s.info.msLevel;
        e.retentionSeconds = s.info.retentionSeconds;
        e.peakCount = s.info.peakCount;
        list_.push_back(e);
    }
    // A failure ends the loop like the end of the file; only error() tells the two apart.
    if (reader.failed()) error_ = reader.error();
    return list_;
}

// k is 1-based, so k 0 or above count_ sets an error. PKL spectra are copied from memory; others
// are read by position.
std::optional<MsmsSpectrum> MsmsSpectrumFile::spectrum(size_t k) {
    if (k < 1 || k > count_) {
        error_ = "No spectrum " + std::to_string(k);
        return std::nullopt;
    }
    if (!spectra_) return pklSpectra_[k - 1];
    const std::optional<Spectrum> read = spectra_->find(SpectrumChoice::By::Position, static_cast<long long>(k));
    if (!read) {
        error_ = spectra_->error();
        return std::nullopt;
    }
    MsmsSpectrum s;
    s.precursorMz = read->info.precursorMz;
    s.precursorIntensity = read->info.precursorIntensity;
    s.charge = read->info.charge >= 1 && read->info.charge <= kMaxPklCharge ? read->info.charge : 0;
    // Only as many peaks as both arrays have are paired, so a shorter intensity array drops the
    // extra m/z values.
    const size_t n = std::min(read->mz.size(), read->intensity.size());
    s.peaks.reserve(n);
    for (size_t i = 0; i < n; ++i) s.peaks.emplace_back(read->mz[i], read->intensity[i]);
    // Sorting happens only when needed, and is stable, so peaks of equal m/z keep their file
    // order.
    if (!std::is_sorted(s.peaks.begin(), s.peaks.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        std::stable_sort(s.peaks.begin(), s.peaks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return s;
}

std::string SpectrumListLine(size_t number, const MsmsListEntry& entry) {
    return pascalFormat("%3d %7.2f %3.0f", {static_cast<long long>(number), entry.precursorMz, entry.precursorIntensity});
}

// For example, charge 2, m/z 500.5 and p 1.00728 give 1001 - 1.00728 = 999.993.
std::optional<double> SpectrumMhPlus(double mz, int charge, double proton) {
    if (charge < 1 || charge > kMaxPklCharge) return std::nullopt;
    return charge * mz - (charge - 1) * proton;
}

std::string SpectrumCaption(const MsmsSpectrum& spectrum, double proton) {
    const std::optional<double> mh = SpectrumMhPlus(spectrum.precursorMz, spectrum.charge, proton);
    return std::string(kMsmsViewerCaption) + " - " + formatFixed(spectrum.precursorMz, 3, 8) + " [" +
           (mh ? formatFixed(*mh, 3, 8) : std::string("?")) + "]";
}

std::string SpectrumStatus(size_t k, size_t count, size_t peaks) {
    return "Spectrum " + std::to_string(k) + " of " + std::to_string(count) + " [" + std::to_string(peaks) + "]";
}

// A value above 10 is read as ppm at mass 1000: 50 becomes 0.05 Da, shown "0.05". Anything up to
// 10 falls back to 0.5 Da.
MsmsTolerance ToleranceInDa(double value, std::string& text) {
    if (value > 10) {
        text = formatFixed(value / 1000, 2, 4);
        return {value / 1000, false};
    }
    text = "0.5";
    return {0.5, false};
}

// A value below 2 is read as Da at mass 1000: 0.05 becomes 50 ppm. Values of 2 or more reset to
// 50.
MsmsTolerance ToleranceInPpm(double value, std::string& text) {
    if (value >= 2) {
        text = "50";
        return {50, true};
    }
    text = formatFixed(value * 1000, 0, 3);
    return {value * 1000, true};
}

double SpectrumYMaximum(const MsmsSpectrum& spectrum, double low, double high, const MsmsTolerance& tolerance, double proton,
                        bool autoScale, bool doubled) {
    double top = 0;
    const std::optional<double> mh = SpectrumMhPlus(spectrum.precursorMz, spectrum.charge, proton);
    for (const auto& [mz, intensity] : spectrum.peaks) {
        // Without auto-scale every peak counts, whatever its m/z.
        if (autoScale) {
            if (mz < low || mz > high) continue;
            // The unfragmented precursor would flatten every fragment.
            if (std::abs(mz - spectrum.precursorMz) <= tolerance.at(spectrum.precursorMz)) continue;
            // The MH+ exclusion applies only when the charge is known.
            if (mh && std::abs(mz - *mh) <= tolerance.at(*mh)) continue;
        }
        top = std::max(top, intensity);
    }
    // For example, a highest peak of 2000 gives 2200, or 1100 when doubled; no peak left gives
    // 0.1, or 0.05 when doubled.
    double y = top > 0 ? 1.1 * top : 0.1;
    if (doubled) y /= 2;
    return y;
}

std::vector<PeakLabel> SpectrumLabels(const MsmsSpectrum& spectrum, double yMax, int percent, std::optional<double> reference) {
    std::vector<PeakLabel> labels;
    // For example, yMax 2200 at 5 percent gives a threshold of 110; a peak of exactly 110 is
    // labelled.
    const double threshold = yMax * percent / 100.0;
    for (size_t i = 0; i < spectrum.peaks.size(); ++i) {
        const auto& [mz, intensity] = spectrum.peaks[i];
        if (intensity < threshold) continue;
        // The label's peak is an index into spectrum.peaks. A reference gives differences to three
        // decimals without padding; otherwise the absolute m/z to two decimals.
        labels.push_back({i, reference ? trimmed(formatFixed(mz - *reference, 3, 7)) : formatFixed(mz, 2)});
    }
    return labels;
}

std::vector<StepResidue> StepResidues(const MassTable& table) {
    std::vector<StepResidue> residues;
    // Entry 0 is skipped, and the loop stops early for a shorter table. Entries without a code or
    // with a mono mass of 0 or less are left out.
    for (int e = 1; e <= kStepResidues && e < static_cast<int>(table.entries.size()); ++e) {
        const MassEntry& entry = table.entries[static_cast<size_t>(e)];
        if (entry.code && entry.mass[kMonoMass] > 0) residues.push_back({entry.code, entry.mass[kMonoMass]});
    }
    return residues;
}

// Each neighbour in (56, 187) is compared with every residue, so one neighbour can yield several
// steps; row is the step's place in the result.
std::vector<ResidueStep> FindResidueSteps(const MsmsSpectrum& spectrum, size_t index, const MsmsTolerance& tolerance,
                                          const std::vector<StepResidue>& residues) {
    std::vector<ResidueStep> steps;
    if (index >= spectrum.peaks.size()) return steps;
    const double m1 = spectrum.peaks[index].first;
    auto look = [&](size_t j) {
        const double m2 = spectrum.peaks[j].first;
        const double d = std::abs(m2 - m1);
        if (!(d > kLowestStep && d < kHighestStep)) return;
        const double mean = (m1 + m2) / 2;
        for (const StepResidue& r : residues)
            if (std::abs(d - r.mass) <= tolerance.at(mean)) {
                // For example, m1 500 and m2 557.03 against G 57.02146 give 0.00854 / 528.515 x
                // 1e6 = 16.2, stored as 16.
                const long long ppm = std::llround((d - r.mass) / mean * 1e6);
                steps.push_back({r.letter, m1, m2, r.mass, static_cast<int>(steps.size()), ppm});
            }
    };
    // j-- > 0 visits index-1 down to 0 and nothing for index 0. Both scans stop at the first peak
    // 187 or more away, which holds only for ascending m/z.
    for (size_t j = index; j-- > 0;) {
        if (m1 - spectrum.peaks[j].first >= kHighestStep) break;
        look(j);
    }
    for (size_t j = index + 1; j < spectrum.peaks.size(); ++j) {
        if (spectrum.peaks[j].first - m1 >= kHighestStep) break;
        look(j);
    }
    return steps;
}

std::string ResidueStepsText(const std::vector<ResidueStep>& steps) {
    std::string text;
    for (const ResidueStep& s : steps) text += "\"" + std::string(1, s.letter) + "\" " + std::to_string(s.ppm) + " -";
    return text;
}

std::optional<size_t> PeakNear(const MsmsSpectrum& spectrum, double mz, double width) {
    const auto& peaks = spectrum.peaks;
    // lower_bound finds the first peak at or above mz, so only it and its predecessor can be
    // nearest.
    auto it = std::lower_bound(peaks.begin(), peaks.end(), mz, [](const auto& p, double m) { return p.first < m; });
    std::optional<size_t> best;
    double bestDistance = width;
    // The predecessor is tested second with <=, so on a tie the lower peak wins. With no peaks,
    // both candidates are end() and nothing is returned.
    for (auto j : {it, it == peaks.begin() ? peaks.end() : std::prev(it)}) {
        if (j == peaks.end()) continue;
        const double d = std::abs(j->first - mz);
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<size_t>(j - peaks.begin());
        }
    }
    return best;
}

// k is 1-based: position k starts at the value of k-1. Position 1 starts at 0 for a, b and c
// (types 0..2) and at M for x, y and z.
double IonLadders::from(size_t type, size_t k) const {
    if (k > 1) return values[type][k - 2];
    return type < 3 ? 0.0 : peptideMass;
}

std::string LadderPeptide(const MassTable& table, std::string_view text) {
    std::string peptide;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Only ASCII lower case is raised; spaces and letters the table lacks or has no formula
        // for are dropped.
        if (c != ' ' && table.isResidueCode(c) && table.hasFormula(c)) peptide += c;
    }
    return peptide;
}

IonLadders ComputeIonLadders(std::string_view peptide, const MassTable& table, const IonTable& ions, double proton, MassType type) {
    IonLadders ladders;
    ladders.peptide = std::string(peptide);
    const size_t n = peptide.size();
    std::vector<double> prefix(n + 1, 0.0);
    // prefix[k] is the mass of the first k residues, so prefix[n] - prefix[k] covers residues
    // k+1..n. An empty peptide gives empty ladders and M equal to the two end groups.
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + table.entryFor(peptide[i]).mass[type];
    const double nGroup = table.terminals.nTerminal[0].mass[type];
    const double cGroup = table.terminals.cTerminal[0].mass[type];
    const double hydroxyl = FormulaMasses(table.elements, "O1H1")[type];
    ladders.peptideMass = prefix[n] + nGroup + cGroup;
    for (size_t t = 0; t < kLadderTypes.size(); ++t) {
        // kLadderSlots are 1-based ion-table slots, hence the -1.
        const IonDefinition& ion = ions[static_cast<size_t>(kLadderSlots[t] - 1)];
        const double extra = ion.deltaMass[type] + ion.protons * proton;
        std::vector<double>& values = ladders.values[t];
        values.resize(n);
        for (size_t k = 1; k <= n; ++k)
            values[k - 1] = t < 3 ? prefix[k] + nGroup + hydroxyl + extra : prefix[n] - prefix[k] + cGroup - proton + extra;
    }
    return ladders;
}

std::optional<size_t> MatchingPeak(const MsmsSpectrum& spectrum, double value, const MsmsTolerance& tolerance) {
    const std::optional<size_t> near = PeakNear(spectrum, value, tolerance.at(value));
    // PeakNear accepts a peak at exactly the width, but the strict < here rejects it. At 50 ppm
    // and value 1000 the width is 0.05, so a peak at 1000.05 is not matched.
    if (near && std::abs(spectrum.peaks[*near].first - value) < tolerance.at(value)) return near;
    return std::nullopt;
}

bool IonValueMatched(const MsmsSpectrum& spectrum, double value, const MsmsTolerance& tolerance) {
    return MatchingPeak(spectrum, value, tolerance).has_value();
}

}  // namespace korva
