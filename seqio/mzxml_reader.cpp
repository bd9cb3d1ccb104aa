// One mzXML scan: attributes of <scan>, its <precursorMz>, and one <peaks> array of m/z-intensity pairs.
#include <pugixml.hpp>

#include <cmath>

#include "platform/number_format.h"
#include "seqio/ascii_buffer.h"
#include "seqio/spectrum_readers.h"

namespace korva {

// Reads one <scan> element. Its header is read first, and a charge refused by CheckCharge fails
// even a header-only read. Peaks are then decoded as one interleaved array and split into m/z and
// intensity. A peak count that disagrees with the data only adds a warning.
bool ReadMzXmlSpectrum(std::string_view text, Spectrum& s, bool withPeaks, std::string& error) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        error = SpectrumName(s.info) + ": its XML is damaged";
        return false;
    }
    const pugi::xml_node element = doc.first_child();
    s.info.scan = element.attribute("num").as_llong(0);
    s.info.msLevel = element.attribute("msLevel").as_int(0);
    // Missing num, msLevel and peaksCount attributes all become 0.
    s.info.peakCount = element.attribute("peaksCount").as_llong(0);
    s.info.retentionSeconds = DurationSeconds(element.attribute("retentionTime").as_string());
    // A missing centroided attribute counts as "1"; only an explicit "0" marks profile data.
    s.info.profile = std::string_view(element.attribute("centroided").as_string("1")) == "0";
    if (const pugi::xml_node precursor = ChildNamed(element, "precursorMz")) {
        s.info.precursorMz = parseDouble(precursor.child_value()).value_or(0);
        const pugi::xml_attribute charge = precursor.attribute("precursorCharge");
        // A missing precursorCharge is 0, while one present but unparsable is NaN. CheckCharge
        // decides on both.
        const double z = charge ? parseDouble(charge.as_string()).value_or(NAN) : 0;
        if (std::string failure = CheckCharge(s.info, z, charge.as_string()); !failure.empty()) {
            error = std::move(failure);
            return false;
        }
        s.info.charge = static_cast<int>(z);
        s.info.precursorIntensity = precursor.attribute("precursorIntensity").as_double(0);
    }
    if (!withPeaks) return true;
    auto refuse = [&](std::string message) {
        error = std::move(message);
        return false;
    };
    if (s.info.profile) return refuse(ProfileDataMessage(s.info));
    const pugi::xml_node peaks = ChildNamed(element, "peaks");
    // The array is read whatever peaksCount says; a count that disagrees is told, not obeyed.
    if (!peaks || trimText(peaks.child_value()).empty()) {
        if (s.info.peakCount > 0)
            s.warnings.push_back(SpectrumName(s.info) + ": peaksCount says " + std::to_string(s.info.peakCount) +
                                 " but the scan holds no peaks");
        return true;
    }
    // contentType is preferred to pairOrder; with neither the peaks are taken as m/z-int.
    const std::string_view content = peaks.attribute("contentType") ? peaks.attribute("contentType").as_string()
                                                                     : peaks.attribute("pairOrder").as_string("m/z-int");
    if (content != "m/z-int")
        return refuse(SpectrumName(s.info) + ": its peaks are \"" + std::string(content) + "\", not m/z-intensity pairs");
    // The defaults are 32-bit precision, no compression and network byte order. Only the exact
    // text "little" selects little-endian.
    const int precision = peaks.attribute("precision").as_int(32);
    const std::string_view compression = peaks.attribute("compressionType").as_string("none");
    if (precision != 32 && precision != 64) return refuse(DamagedArraysMessage(s.info));
    if (compression != "none" && compression != "zlib")
        return refuse(SpectrumName(s.info) + ": its peaks are compressed with \"" + std::string(compression) +
                      "\"; convert the file with zlib or no compression");
    const ByteOrder order = std::string_view(peaks.attribute("byteOrder").as_string("network")) == "little"
                                ? ByteOrder::Little : ByteOrder::Big;
    std::vector<double> pairs;
    // 2 * peakCount values are expected, one m/z and one intensity per peak.
    if (std::string failure = DecodeSpectrumArray(s.info, peaks.child_value(), compression == "zlib",
                                                  precision == 64 ? ArrayNumber::Float64 : ArrayNumber::Float32, order,
                                                  2 * s.info.peakCount, pairs);
        !failure.empty())
        return refuse(std::move(failure));
    // An odd count leaves a value without its partner, so the arrays are taken as damaged.
    if (pairs.size() % 2 != 0) return refuse(DamagedArraysMessage(s.info));
    if (static_cast<long long>(pairs.size() / 2) != s.info.peakCount)
        s.warnings.push_back(SpectrumName(s.info) + ": peaksCount says " + std::to_string(s.info.peakCount) +
                             " but the scan holds " + std::to_string(pairs.size() / 2) + " peaks; all of them were read");
    // Splits the interleaved values: six values m0,i0,m1,i1,m2,i2 become three peaks, m/z from
    // even places and intensity from odd ones.
    s.mz.resize(pairs.size() / 2);
    s.intensity.resize(pairs.size() / 2);
    for (size_t i = 0; i < s.mz.size(); ++i) {
        s.mz[i] = pairs[2 * i];
        s.intensity[i] = pairs[2 * i + 1];
    }
    return true;
}

}  // namespace korva
