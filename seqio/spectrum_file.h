#pragma once
// Spectrum files as labs hand them over: MGF, mzML (indexed or not) and mzXML, each possibly gzipped. A reading
// takes one spectrum, never the whole file: an uncompressed file with an index is entered at the spectrum's
// offset; any other is scanned as a stream, and only the one element wanted is parsed.
//
//   file:  [header .. <referenceableParamGroupList> ..] <spectrum>..</spectrum> <spectrum>..</spectrum> ... [index]
//                                                       ^ offset from the index, or found by the stream scan
//   one element's text -> pugixml -> cvParams (own and of its param groups) -> base64 -> zlib -> numbers
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/binary_array.h"

namespace korva {

enum class SpectrumFormat { Mgf, MzMl, MzXml };

// What a spectrum is, without its peaks.
struct SpectrumInfo {
    long long number = 0;        // position in the file, from 1
    long long scan = 0;          // mzML "scan=", mzXML num, MGF SCANS; 0 when the file gives none
    std::string id;              // mzML id, MGF TITLE
    int msLevel = 0;             // 0 when the file does not say
    double precursorMz = 0;      // 0 when there is none
    int charge = 0;              // 0 when not known
    double precursorIntensity = 0;
    double retentionSeconds = -1;   // -1 when not known
    long long peakCount = 0;
    bool profile = false;
};

struct Spectrum {
    SpectrumInfo info;
    std::vector<double> mz;
    std::vector<double> intensity;
    // What the reader took on trust and the user should hear of (a peak count that disagrees with the peaks).
    std::vector<std::string> warnings;
};

// The largest m/z and precursor charge a spectrum may state; beyond them a value is damage, not a measurement.
constexpr double kMaxSpectrumMz = 1e6;
constexpr int kMaxPrecursorCharge = 100;

// Which spectrum of a spectrum file a reading takes. None takes the only spectrum a file holds, and refuses a file
// with several; Precursors makes a list of the precursors of every MS/MS spectrum (MH+, singly protonated).
struct SpectrumChoice {
    enum class By { None, Position, Scan, Precursors } by = By::None;
    long long value = 0;   // position from 1, or the scan number
};

class SpectrumSource;
struct ParamGroupTable;

// One open spectrum file. Not copyable; one reading position.
class SpectrumFile {
public:
    SpectrumFile();
    ~SpectrumFile();
    SpectrumFile(const SpectrumFile&) = delete;
    SpectrumFile& operator=(const SpectrumFile&) = delete;

    // False, with error(), when the file cannot be opened.
    bool open(const std::string& path, SpectrumFormat format);
    // Reads from bytes in memory (tests and fuzzing); never uses an index.
    void openBytes(std::string_view bytes, SpectrumFormat format, std::string name = "(memory)");

    // The next spectrum in file order; its peaks are decoded when withPeaks is true. False at the end and on an
    // error (failed() tells them apart).
    bool next(Spectrum& spectrum, bool withPeaks);
    // The spectrum at a position (from 1) or with a scan number, with its peaks; the index is used when the file
    // has one and is not compressed, else the file is scanned from its start. Empty after setting error() when
    // there is no such spectrum or it cannot be decoded.
    std::optional<Spectrum> find(SpectrumChoice::By by, long long value);
    // The number of spectra (from the index when there is one, else by scanning the file).
    long long count();

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Said once per file: the index did not match the spectra it points at, so they were read from the start.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // True when the last find() went through the file's index.
    bool usedIndex() const { return usedIndex_; }

private:
    bool fail(std::string message);
    void reset();
    bool rewind();
    bool nextElement(std::string& text, long long number);
    bool parseElement(std::string_view text, long long number, Spectrum& spectrum, bool withPeaks);
    bool loadIndex();
    // The scan number the start tag of an element gives; -1 when only a full parse can tell.
    long long scanOfStartTag(std::string_view text) const;
    void loadParamGroups();
    bool indexCoversTheEnd();
    // The id (mzML) or num (mzXML) attribute of an element's start tag, as written; empty when it has none.
    std::string idOfStartTag(std::string_view text) const;
    // The position (from 0) an mzML element's index attribute gives; empty when it has none.
    static std::optional<size_t> indexAttribute(std::string_view text);

    std::unique_ptr<SpectrumSource> source_;
    SpectrumFormat format_ = SpectrumFormat::Mgf;
    std::string path_;
    long long number_ = 0;   // spectra passed by next()
    bool failed_ = false;
    bool usedIndex_ = false;
    std::string error_;
    std::vector<std::string> warnings_;
    struct IndexEntry {
        std::string id;   // the id (mzML) or scan number (mzXML) the entry names
        long long scan;
        uint64_t offset;
    };
    // Drops an index that does not match the file, saying so once.
    void distrustIndex(const std::string& why);
    // The spectrum through the index; empty when the index has no entry for it or does not match the file.
    std::optional<Spectrum> findThroughIndex(SpectrumChoice::By by, long long value);
    std::optional<std::vector<IndexEntry>> index_;
    bool indexLoaded_ = false;
    std::unique_ptr<ParamGroupTable> paramGroups_;   // mzML's <referenceableParamGroupList>
    bool paramGroupsLoaded_ = false;
};

// The message for a gzip file whose data fail their checks or end early.
std::string DamagedGzipMessage(const std::string& path, std::string_view zlibText);

// The scan number of an mzML id ("controllerType=0 controllerNumber=1 scan=17" gives 17); 0 without "scan=".
long long ScanOfNativeId(std::string_view id);
// An mzXML retention time (xs:duration, "PT61.5S", "PT1M2S") in seconds; -1 when it is none.
double DurationSeconds(std::string_view text);

// The singly protonated mass of a precursor: (m/z - proton) x z + proton; the m/z itself when z is unknown.
double PrecursorMhPlus(double mz, int charge);

}  // namespace korva
