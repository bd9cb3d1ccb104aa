#include "seqio/spectrum_file.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "platform/number_format.h"
#include "seqio/ascii_buffer.h"
#include "seqio/spectrum_readers.h"

namespace korva {

namespace {

constexpr size_t kChunkBytes = 64u * 1024;
// One spectrum's element larger than this is refused rather than held in memory: well above the text of the
// largest arrays the decoder takes (kMaxDecodedArrayBytes each, in base64), far below what a bomb would need.
constexpr size_t kMaxElementBytes = 3 * kMaxDecodedArrayBytes;
// The index offset of mzML and mzXML sits in the last few hundred bytes; a checksum line may follow it.
constexpr size_t kTailBytes = 4096;
constexpr size_t kMaxIndexBytes = 512u * 1024 * 1024;
constexpr double kProtonMass = 1.007276466812;

struct Needle {
    std::string_view text;
    bool tagBoundary = false;   // must be followed by a blank, ">" or "/": "<spectrum" is not "<spectrumList"
};

bool isTagBoundary(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

}  // namespace

// Bytes of a spectrum file through a sliding window: a gzip layer comes off on the way (gzread passes plain
// files through), and only an uncompressed file can be entered at an offset.
class SpectrumSource {
public:
    ~SpectrumSource() {
        if (file_) gzclose(file_);
    }
    bool open(const std::string& path) {
        file_ = gzopen(path.c_str(), "rb");
        if (!file_) return false;
        gzbuffer(file_, 256 * 1024);
        direct_ = gzdirect(file_) == 1;
        // gzdirect only knows after the first read.
        fill();
        direct_ = gzdirect(file_) == 1;
        return !error_;
    }
    void openBytes(std::string_view bytes) {
        memory_.assign(bytes);
        buffer_ = memory_;
        eof_ = true;
    }
    bool direct() const { return direct_; }
    bool error() const { return error_; }
    // What went wrong in the gzip layer, in zlib's words ("incorrect data check").
    std::string errorText() const {
        int code = 0;
        const char* text = file_ ? gzerror(file_, &code) : nullptr;
        return text && *text ? text : "read error";
    }

    bool rewind() { return seek(0); }
    bool seek(uint64_t offset) {
        if (!file_) {
            if (offset > memory_.size()) return false;
            buffer_ = memory_;
            pos_ = static_cast<size_t>(offset);
            base_ = 0;
            return true;
        }
        if (offset > 0 && !direct_) return false;
        if (gzseek(file_, static_cast<z_off_t>(offset), SEEK_SET) < 0) return false;
        buffer_.clear();
        pos_ = 0;
        base_ = offset;
        eof_ = false;
        fill();
        return !error_;
    }
    // The last bytes of an uncompressed file.
    std::optional<std::string> tail(size_t n) {
        if (!direct_ || !file_) return std::nullopt;
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        if (!f) return std::nullopt;
        std::string bytes;
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            const long start = size > static_cast<long>(n) ? size - static_cast<long>(n) : 0;
            if (size >= 0 && std::fseek(f, start, SEEK_SET) == 0) {
                bytes.resize(static_cast<size_t>(size - start));
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            }
        }
        std::fclose(f);
        return bytes;
    }
    void setPath(const std::string& path) { path_ = path; }

    // Moves to the first occurrence of any needle at or after the position; returns its index, -1 at the end.
    int find(std::initializer_list<Needle> needles) {
        size_t longest = 0;
        for (const Needle& n : needles) longest = std::max(longest, n.text.size() + 1);
        size_t from = pos_;
        for (;;) {
            size_t best = std::string::npos;
            int which = -1;
            for (int k = 0; const Needle& n : needles) {
                const size_t at = matchFrom(n, from);
                if (at < best) {
                    best = at;
                    which = k;
                }
                ++k;
            }
            if (which >= 0) {
                pos_ = best;
                return which;
            }
            if (eof_) {
                pos_ = buffer_.size();
                return -1;
            }
            // Keep the bytes a match could still start in; nothing before them is needed again.
            pos_ = buffer_.size() > longest ? std::max(pos_, buffer_.size() - longest) : pos_;
            compact();
            from = pos_;
            if (!fill() && !eof_) return -1;
        }
    }
    bool startsWith(const Needle& needle) {
        while (buffer_.size() - pos_ <= needle.text.size() && !eof_)
            if (!fill()) break;
        return matchFrom(needle, pos_) == pos_;
    }
    void skip(size_t n) { pos_ = std::min(buffer_.size(), pos_ + n); }

    enum class Taken { Whole, CutOff, TooLarge, ReadError };
    // The text from the position up to the end of the first `end` (inclusive), or up to the start of the first
    // `stop` (exclusive) when that comes first. Not Whole when neither comes before the end of the file, the
    // element grows beyond `limit` or the file cannot be read.
    Taken take(Needle end, std::optional<Needle> stop, std::string& out, size_t limit = kMaxElementBytes) {
        compact();
        size_t from = pos_ + 1;
        for (;;) {
            const size_t endAt = matchFrom(end, from);
            const size_t stopAt = stop ? matchFrom(*stop, from) : std::string::npos;
            if (endAt != std::string::npos || stopAt != std::string::npos) {
                const size_t stopHere = stopAt < endAt ? stopAt : endAt + end.text.size();
                out.assign(buffer_, pos_, stopHere - pos_);
                pos_ = stopHere;
                return Taken::Whole;
            }
            if (error_) return Taken::ReadError;
            if (eof_) return Taken::CutOff;
            if (buffer_.size() - pos_ > limit) return Taken::TooLarge;
            const size_t keep = std::max(end.text.size(), stop ? stop->text.size() : 0) + 1;
            from = buffer_.size() > keep ? std::max(from, buffer_.size() - keep) : from;
            if (!fill() && error_) return Taken::ReadError;
        }
    }
    uint64_t offset() const { return base_ + pos_; }

private:
    size_t matchFrom(const Needle& needle, size_t from) const {
        const std::string_view view(buffer_);
        while (from < view.size()) {
            const size_t at = view.find(needle.text, from);
            if (at == std::string_view::npos) return std::string::npos;
            const size_t after = at + needle.text.size();
            if (!needle.tagBoundary) return at;
            if (after >= view.size()) return eof_ ? std::string::npos : std::string::npos;
            if (isTagBoundary(view[after])) return at;
            from = at + 1;
        }
        return std::string::npos;
    }
    void compact() {
        if (pos_ == 0 || !file_) return;
        buffer_.erase(0, pos_);
        base_ += pos_;
        pos_ = 0;
    }
    bool fill() {
        if (eof_ || !file_) return false;
        const size_t old = buffer_.size();
        buffer_.resize(old + kChunkBytes);
        const int n = gzread(file_, buffer_.data() + old, static_cast<unsigned>(kChunkBytes));
        if (n < 0) {
            error_ = true;
            eof_ = true;
            buffer_.resize(old);
            return false;
        }
        buffer_.resize(old + static_cast<size_t>(n));
        if (n == 0) eof_ = true;
        return n > 0;
    }

    gzFile file_ = nullptr;
    std::string path_;
    std::string memory_;
    std::string buffer_;
    size_t pos_ = 0;
    uint64_t base_ = 0;
    bool eof_ = false;
    bool direct_ = false;
    bool error_ = false;
};

std::string_view LocalName(const char* name) {
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node ChildNamed(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c : node.children())
        if (LocalName(c.name()) == name) return c;
    return {};
}

long long LeadingWholeNumber(std::string_view text) {
    text = trimText(text);
    long long value = 0;
    size_t n = 0;
    for (; n < text.size() && text[n] >= '0' && text[n] <= '9'; ++n) {
        if (n == 18) return 0;   // no count or offset of a real file is that long
        value = value * 10 + (text[n] - '0');
    }
    return value;
}

namespace {
// What an array may hold beyond its declared length before it counts as a bomb.
constexpr size_t kSlackValues = 65536;
}  // namespace

std::string SpectrumName(const SpectrumInfo& info) { return "Spectrum " + std::to_string(info.number); }

std::string DecodeSpectrumArray(const SpectrumInfo& info, std::string_view base64, bool zlib, ArrayNumber number,
                                ByteOrder order, long long declaredValues, std::vector<double>& out) {
    out.clear();
    auto bytes = DecodeBase64(base64);
    if (!bytes) return DamagedArraysMessage(info);
    if (zlib && !bytes->empty()) {
        // No more than the values the spectrum declares (with room for a count that is a little off, which the
        // caller tells of): a bomb stops here, after a few kilobytes more than the truth.
        const size_t width = ArrayNumberSize(number);
        const auto declared = static_cast<size_t>(std::clamp<long long>(declaredValues, 0, static_cast<long long>(kMaxDecodedArrayBytes / width)));
        const size_t limit = std::min(kMaxDecodedArrayBytes, (declared + kSlackValues) * width);
        bool tooLarge = false;
        bytes = InflateZlib(*bytes, limit, &tooLarge);
        if (tooLarge)
            return SpectrumName(info) + ": an array inflates beyond the " + std::to_string(declared) +
                   " values the spectrum declares (a damaged or hostile file); it was not read";
        if (!bytes) return DamagedArraysMessage(info);
    }
    if (!DecodeNumbers(*bytes, number, order, out)) return DamagedArraysMessage(info);
    return {};
}

std::string CheckPeakValues(const Spectrum& spectrum) {
    for (size_t i = 0; i < spectrum.mz.size(); ++i) {
        const double mz = spectrum.mz[i];
        const double intensity = i < spectrum.intensity.size() ? spectrum.intensity[i] : 0;
        std::string what;
        if (!std::isfinite(mz) || mz <= 0 || mz > kMaxSpectrumMz) what = "m/z " + formatFixed(mz, 4);
        else if (!std::isfinite(intensity) || intensity < 0) what = "intensity " + formatFixed(intensity, 4);
        if (what.empty()) continue;
        return SpectrumName(spectrum.info) + ": peak " + std::to_string(i + 1) + " has " + what +
               ", which no measurement gives (m/z above 0 up to 1,000,000, intensity 0 or more).\rThe file is damaged";
    }
    return {};
}

std::string CheckCharge(const SpectrumInfo& info, double charge, std::string_view said) {
    if (std::isfinite(charge) && charge == std::floor(charge) && std::fabs(charge) <= kMaxPrecursorCharge) return {};
    return SpectrumName(info) + ": the precursor charge \"" + std::string(said) + "\" is no charge (at most " +
           std::to_string(kMaxPrecursorCharge) + ")";
}

std::string DamagedArraysMessage(const SpectrumInfo& info) {
    return SpectrumName(info) + ": its peak arrays are damaged and cannot be decoded";
}

std::string DamagedGzipMessage(const std::string& path, std::string_view zlibText) {
    // zlib puts the path before its own words.
    if (zlibText.starts_with(path + ": ")) zlibText.remove_prefix(path.size() + 2);
    return "Error reading file: " + path + ": damaged gzip (" + std::string(zlibText) +
           ")\rThe file is cut off or corrupt: take a good copy of it";
}

std::string ProfileDataMessage(const SpectrumInfo& info) {
    return SpectrumName(info) + " holds profile data, not peaks.\rCentroid (peak-pick) the file first and read the result";
}

struct ParamGroupTable {
    ParamGroups groups;
};

long long ScanOfNativeId(std::string_view id) {
    for (size_t at = id.find("scan="); at != std::string_view::npos; at = id.find("scan=", at + 1))
        if (at == 0 || id[at - 1] == ' ') return LeadingWholeNumber(id.substr(at + 5));
    return 0;
}

double DurationSeconds(std::string_view text) {
    text = trimText(text);
    if (text.substr(0, 2) != "PT") return parseDouble(text).value_or(-1);
    double seconds = 0;
    size_t start = 2;
    bool any = false;
    for (size_t i = 2; i < text.size(); ++i) {
        const char unit = text[i];
        if (unit != 'H' && unit != 'M' && unit != 'S') continue;
        const auto value = parseDouble(text.substr(start, i - start));
        if (!value) return -1;
        seconds += *value * (unit == 'H' ? 3600 : unit == 'M' ? 60 : 1);
        start = i + 1;
        any = true;
    }
    return any && start == text.size() ? seconds : -1;
}

double PrecursorMhPlus(double mz, int charge) {
    if (charge == 0) return mz;
    const int z = std::abs(charge);
    return (mz - kProtonMass) * z + kProtonMass;
}

SpectrumFile::SpectrumFile() : paramGroups_(std::make_unique<ParamGroupTable>()) {}
SpectrumFile::~SpectrumFile() = default;

bool SpectrumFile::fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

bool SpectrumFile::open(const std::string& path, SpectrumFormat format) {
    source_ = std::make_unique<SpectrumSource>();
    source_->setPath(path);
    format_ = format;
    path_ = path;
    reset();
    if (!source_->open(path))
        return fail(source_->error() ? DamagedGzipMessage(path, source_->errorText()) : "Error reading file: " + path);
    return true;
}

void SpectrumFile::openBytes(std::string_view bytes, SpectrumFormat format, std::string name) {
    source_ = std::make_unique<SpectrumSource>();
    source_->openBytes(bytes);
    format_ = format;
    path_ = std::move(name);
    reset();
}

void SpectrumFile::reset() {
    number_ = 0;
    failed_ = false;
    usedIndex_ = false;
    error_.clear();
    index_.reset();
    indexLoaded_ = false;
    paramGroups_->groups.clear();
    paramGroupsLoaded_ = false;
}

bool SpectrumFile::rewind() {
    number_ = 0;
    if (!source_ || !source_->rewind()) return fail("Error reading file: " + path_);
    return true;
}

void SpectrumFile::loadParamGroups() {
    if (paramGroupsLoaded_ || format_ != SpectrumFormat::MzMl) return;
    paramGroupsLoaded_ = true;
    const uint64_t back = source_->offset();
    if (!source_->rewind()) return;
    // The groups come before the run; a file without them must not be scanned to its end for them.
    if (source_->find({{"<referenceableParamGroupList", true}, {"<run", true}, {"<spectrum", true}}) == 0)
    {
        std::string text;
        if (source_->take({"</referenceableParamGroupList>"}, std::nullopt, text) == SpectrumSource::Taken::Whole) {
            paramGroups_->groups = ReadMzMlParamGroups(text);
        }
    }
    source_->seek(back);
}

// The next element of the format, from its start tag to its end: "BEGIN IONS".."END IONS", <spectrum>..</spectrum>,
// or <scan>.. up to its end or the start of a scan nested in it (an MS/MS scan inside its survey scan). `number`
// is the element's position, for the messages.
bool SpectrumFile::nextElement(std::string& text, long long number) {
    text.clear();
    SpectrumSource::Taken taken = SpectrumSource::Taken::Whole;
    switch (format_) {
    case SpectrumFormat::Mgf:
        if (source_->find({{"BEGIN IONS"}}) < 0) break;
        taken = source_->take({"END IONS"}, Needle{"BEGIN IONS"}, text);
        break;
    case SpectrumFormat::MzMl:
        if (source_->find({{"<spectrum", true}}) < 0) break;
        taken = source_->take({"</spectrum>"}, std::nullopt, text);
        break;
    case SpectrumFormat::MzXml:
        if (source_->find({{"<scan", true}}) < 0) break;
        taken = source_->take({"</scan>"}, Needle{"<scan", true}, text);
        if (taken == SpectrumSource::Taken::Whole && (text.size() < 7 || text.compare(text.size() - 7, 7, "</scan>") != 0))
            text += "</scan>";
        break;
    }
    const std::string spectrum = "Spectrum " + std::to_string(number);
    switch (taken) {
    case SpectrumSource::Taken::Whole:
        if (source_->error()) break;
        return !text.empty();
    case SpectrumSource::Taken::CutOff:
        return fail("Error reading file: " + path_ + "\r" + spectrum + " is cut off: the file ends inside it");
    case SpectrumSource::Taken::TooLarge:
        return fail(path_ + ": " + spectrum + " is larger than " + std::to_string(kMaxElementBytes >> 20) +
                    " MB, far beyond any real spectrum.\rThe file is damaged or no spectrum file; it was not read");
    case SpectrumSource::Taken::ReadError: break;
    }
    if (source_->error()) return fail(DamagedGzipMessage(path_, source_->errorText()));
    return false;
}

bool SpectrumFile::parseElement(std::string_view text, long long number, Spectrum& s, bool withPeaks) {
    s = Spectrum{};
    s.info.number = number;
    std::string error;
    bool read = false;
    switch (format_) {
    case SpectrumFormat::Mgf: read = ReadMgfSpectrum(text, s, withPeaks, error); break;
    case SpectrumFormat::MzMl: read = ReadMzMlSpectrum(text, paramGroups_->groups, s, withPeaks, error); break;
    case SpectrumFormat::MzXml: read = ReadMzXmlSpectrum(text, s, withPeaks, error); break;
    }
    if (read && !(std::isfinite(s.info.precursorMz) && s.info.precursorMz >= 0 && s.info.precursorMz <= kMaxSpectrumMz))
        error = SpectrumName(s.info) + ": the precursor m/z " + formatFixed(s.info.precursorMz, 4) +
                " is no measurement (0 up to 1,000,000).\rThe file is damaged";
    if (read && error.empty() && withPeaks) error = CheckPeakValues(s);
    if (!read || !error.empty()) return fail(std::move(error));
    return true;
}

long long SpectrumFile::scanOfStartTag(std::string_view text) const {
    if (format_ == SpectrumFormat::Mgf) return -1;
    const std::string_view tag = text.substr(0, text.find('>'));
    const std::string_view name = format_ == SpectrumFormat::MzMl ? " id=\"" : " num=\"";
    const size_t at = tag.find(name);
    if (at == std::string_view::npos) return -1;
    const std::string_view value = tag.substr(at + name.size(), tag.find('"', at + name.size()) - at - name.size());
    // Entities or odd spacing are left to the full parse.
    if (value.find('&') != std::string_view::npos) return -1;
    return format_ == SpectrumFormat::MzMl ? ScanOfNativeId(value) : LeadingWholeNumber(value);
}

bool SpectrumFile::next(Spectrum& spectrum, bool withPeaks) {
    if (failed_ || !source_) return false;
    loadParamGroups();
    std::string text;
    if (!nextElement(text, number_ + 1)) return false;
    ++number_;
    return parseElement(text, number_, spectrum, withPeaks);
}

void SpectrumFile::distrustIndex(const std::string& why) {
    index_.reset();
    indexLoaded_ = true;
    warnings_.push_back("The index of " + path_ + " does not match its spectra (" + why +
                        ");\rthe spectra were read from the start of the file instead. Write the file again to mend it");
}

bool SpectrumFile::loadIndex() {
    if (indexLoaded_) return index_.has_value();
    indexLoaded_ = true;
    if (format_ == SpectrumFormat::Mgf || !source_->direct()) return false;
    const auto tail = source_->tail(kTailBytes);
    if (!tail) return false;
    const std::string_view tag = format_ == SpectrumFormat::MzMl ? "<indexListOffset>" : "<indexOffset>";
    const size_t at = tail->rfind(tag);
    if (at == std::string::npos) return false;
    const long long offset = LeadingWholeNumber(std::string_view(*tail).substr(at + tag.size()));
    if (offset <= 0 || !source_->seek(static_cast<uint64_t>(offset))) return false;
    std::string text;
    const std::string_view end = format_ == SpectrumFormat::MzMl ? "</indexList>" : "</index>";
    if (source_->take({end}, std::nullopt, text, kMaxIndexBytes) != SpectrumSource::Taken::Whole) return false;
    std::string_view rest(text);
    if (format_ == SpectrumFormat::MzMl) {
        // Only the spectrum index; chromatograms have one of their own.
        const size_t start = rest.find("name=\"spectrum\"");
        if (start == std::string_view::npos) return false;
        rest = rest.substr(start);
        rest = rest.substr(0, rest.find("</index>"));
    }
    std::vector<IndexEntry> entries;
    for (size_t pos = rest.find("<offset"); pos != std::string_view::npos; pos = rest.find("<offset", pos + 1)) {
        const size_t q1 = rest.find('"', pos);
        const size_t q2 = q1 == std::string_view::npos ? q1 : rest.find('"', q1 + 1);
        const size_t gt = q2 == std::string_view::npos ? q2 : rest.find('>', q2);
        if (gt == std::string_view::npos) return false;
        const std::string_view id = rest.substr(q1 + 1, q2 - q1 - 1);
        const long long scan = format_ == SpectrumFormat::MzMl ? ScanOfNativeId(id) : LeadingWholeNumber(id);
        const std::string_view digits = trimText(rest.substr(gt + 1, 24));
        if (digits.empty() || digits[0] < '0' || digits[0] > '9') return false;
        const auto offset = static_cast<uint64_t>(LeadingWholeNumber(digits));
        // Spectra lie in the file in the order the index lists them: offsets out of order are a damaged index.
        if (!entries.empty() && offset <= entries.back().offset) {
            distrustIndex("its offsets are out of order");
            return false;
        }
        entries.push_back({std::string(id), scan, offset});
    }
    index_ = std::move(entries);
    return true;
}

long long SpectrumFile::count() {
    if (!source_) return 0;
    if (loadIndex() && indexCoversTheEnd()) return static_cast<long long>(index_->size());
    if (!rewind()) return 0;
    long long n = 0;
    const Needle start = format_ == SpectrumFormat::Mgf ? Needle{"BEGIN IONS"}
                         : format_ == SpectrumFormat::MzMl ? Needle{"<spectrum", true} : Needle{"<scan", true};
    while (source_->find({start}) == 0) {
        ++n;
        source_->skip(1);
    }
    if (source_->error()) fail(DamagedGzipMessage(path_, source_->errorText()));
    return n;
}

// The last entry points at a spectrum of its own id, and no spectrum follows it: a cheap check that the index
// counts every spectrum before it is taken for the count.
bool SpectrumFile::indexCoversTheEnd() {
    if (index_->empty()) return false;
    const IndexEntry& last = index_->back();
    std::string text;
    const Needle start = format_ == SpectrumFormat::MzMl ? Needle{"<spectrum", true} : Needle{"<scan", true};
    bool sound = source_->seek(last.offset) && source_->startsWith(start) &&
                 nextElement(text, static_cast<long long>(index_->size())) && idOfStartTag(text) == last.id;
    // An mzML spectrum says its own position: the last entry must be the last spectrum of the list.
    if (sound && format_ == SpectrumFormat::MzMl) sound = indexAttribute(text).value_or(index_->size() - 1) == index_->size() - 1;
    if (sound && format_ == SpectrumFormat::MzMl)
        sound = source_->find({{"<spectrum", true}, {"</spectrumList>"}}) != 0;
    else if (sound)
        sound = source_->find({{"<scan", true}, {"</msRun>"}}) != 0;
    failed_ = false;
    error_.clear();
    if (!sound) distrustIndex("it leaves spectra out");
    return sound;
}

std::optional<size_t> SpectrumFile::indexAttribute(std::string_view text) {
    const std::string_view tag = text.substr(0, text.find('>'));
    const size_t at = tag.find(" index=\"");
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<size_t>(LeadingWholeNumber(tag.substr(at + 8)));
}

std::string SpectrumFile::idOfStartTag(std::string_view text) const {
    const std::string_view tag = text.substr(0, text.find('>'));
    const std::string_view name = format_ == SpectrumFormat::MzMl ? " id=\"" : " num=\"";
    const size_t at = tag.find(name);
    if (at == std::string_view::npos) return {};
    const size_t from = at + name.size();
    const size_t end = tag.find('"', from);
    return end == std::string_view::npos ? std::string() : std::string(tag.substr(from, end - from));
}

std::optional<Spectrum> SpectrumFile::findThroughIndex(SpectrumChoice::By by, long long value) {
    const auto& entries = *index_;
    size_t k = entries.size();
    if (by == SpectrumChoice::By::Position) {
        if (value <= static_cast<long long>(entries.size())) k = static_cast<size_t>(value - 1);
    } else {
        for (size_t i = 0; i < entries.size() && k == entries.size(); ++i)
            if (entries[i].scan == value) k = i;
    }
    // Not in the index: an incomplete index may still hide it, which the scan from the start finds.
    if (k == entries.size()) return std::nullopt;
    const IndexEntry& entry = entries[k];
    const long long position = static_cast<long long>(k) + 1;
    const Needle start = format_ == SpectrumFormat::MzMl ? Needle{"<spectrum", true} : Needle{"<scan", true};
    std::string text;
    if (!source_->seek(entry.offset) || !source_->startsWith(start) || !nextElement(text, position)) {
        failed_ = false;
        error_.clear();
        distrustIndex("an offset points at no spectrum");
        return std::nullopt;
    }
    // The element must be the one the entry names, and for mzML at the position its own index attribute gives.
    const std::string id = idOfStartTag(text);
    bool matches = id == entry.id;
    if (matches && format_ == SpectrumFormat::MzMl) matches = indexAttribute(text).value_or(k) == k;
    if (!matches) {
        distrustIndex("entry " + std::to_string(position) + " names \"" + entry.id + "\" but points at \"" + id + "\"");
        return std::nullopt;
    }
    Spectrum spectrum;
    if (!parseElement(text, position, spectrum, true)) return std::nullopt;
    usedIndex_ = true;
    return spectrum;
}

std::optional<Spectrum> SpectrumFile::find(SpectrumChoice::By by, long long value) {
    usedIndex_ = false;
    if (!source_) return std::nullopt;
    failed_ = false;
    loadParamGroups();
    Spectrum spectrum;
    const std::string notFound = by == SpectrumChoice::By::Scan ? "No spectrum with the scan number " + std::to_string(value) + " in " + path_
                                                                : "No spectrum " + std::to_string(value) + " in " + path_;
    if (value <= 0) {
        fail(notFound);
        return std::nullopt;
    }
    if (loadIndex()) {
        std::optional<Spectrum> found = findThroughIndex(by, value);
        if (found || failed_) return found;
    }
    if (!rewind()) return std::nullopt;
    std::string text;
    long long number = 0;
    while (nextElement(text, number + 1)) {
        ++number;
        if (by == SpectrumChoice::By::Position && number != value) continue;
        if (by == SpectrumChoice::By::Scan) {
            // Most elements are passed over: their start tag alone tells their scan number.
            if (const long long scan = scanOfStartTag(text); scan >= 0 && scan != value) continue;
            if (!parseElement(text, number, spectrum, false)) return std::nullopt;
            if (spectrum.info.scan != value) continue;
        }
        if (!parseElement(text, number, spectrum, true)) return std::nullopt;
        return spectrum;
    }
    if (!failed_) fail(notFound);
    return std::nullopt;
}

}  // namespace korva
