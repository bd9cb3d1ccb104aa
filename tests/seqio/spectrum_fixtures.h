#pragma once
// Small spectrum files written by the tests themselves: mzML (indexed or not, every array encoding), mzXML and MGF
// holding the same spectra, so that every reader can be checked against the numbers that went in.
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korva::test {

struct FixtureSpectrum {
    long long scan = 0;
    int msLevel = 2;
    double precursorMz = 0;
    int charge = 0;
    double rtSeconds = 0;
    std::vector<double> mz;
    std::vector<double> intensity;
};

struct ArrayEncoding {
    bool zlib = false;
    bool mz64 = true;
    bool intensity64 = false;
};

inline std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += alphabet[(v >> (6 * k)) & 63];
    }
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

inline std::string deflate(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6);
    out.resize(size);
    return out;
}

// The numbers as bytes: little-endian for mzML, big-endian (network order) for mzXML.
inline std::string numberBytes(const std::vector<double>& values, bool wide, bool bigEndian) {
    std::string out;
    for (double v : values) {
        uint64_t bits = wide ? std::bit_cast<uint64_t>(v) : std::bit_cast<uint32_t>(static_cast<float>(v));
        const int n = wide ? 8 : 4;
        for (int k = 0; k < n; ++k) {
            const int shift = bigEndian ? 8 * (n - 1 - k) : 8 * k;
            out += static_cast<char>((bits >> shift) & 0xFF);
        }
    }
    return out;
}

inline std::string mzmlArray(const std::vector<double>& values, bool isMz, bool wide, bool zlib, const char* extraParam) {
    std::string bytes = numberBytes(values, wide, false);
    if (zlib) bytes = deflate(bytes);
    std::string text = "<binaryDataArray encodedLength=\"" + std::to_string(base64(bytes).size()) + "\">\n";
    text += isMz ? "<cvParam cvRef=\"MS\" accession=\"MS:1000514\" name=\"m/z array\"/>\n"
                 : "<cvParam cvRef=\"MS\" accession=\"MS:1000515\" name=\"intensity array\"/>\n";
    text += wide ? "<cvParam cvRef=\"MS\" accession=\"MS:1000523\" name=\"64-bit float\"/>\n"
                 : "<cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\"/>\n";
    text += zlib ? "<cvParam cvRef=\"MS\" accession=\"MS:1000574\" name=\"zlib compression\"/>\n"
                 : "<cvParam cvRef=\"MS\" accession=\"MS:1000576\" name=\"no compression\"/>\n";
    text += extraParam;
    text += "<binary>" + base64(bytes) + "</binary>\n</binaryDataArray>\n";
    return text;
}

struct MzmlOptions {
    ArrayEncoding encoding;
    bool indexed = true;
    bool paramGroup = false;     // the spectrum's representation and level come from a referenceableParamGroup
    bool profile = false;
    bool numpress = false;
    bool rtMinutes = false;
    long long indexShift = 0;    // moves every index offset, to make a broken index
};

inline std::string mzml(const std::vector<FixtureSpectrum>& spectra, const MzmlOptions& o = {}) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += o.indexed ? "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\">\n" : "";
    text += "<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" version=\"1.1.0\">\n";
    if (o.paramGroup)
        text += "<referenceableParamGroupList count=\"1\">\n<referenceableParamGroup id=\"common\">\n"
                "<cvParam cvRef=\"MS\" accession=\"MS:1000511\" name=\"ms level\" value=\"2\"/>\n"
                "<cvParam cvRef=\"MS\" accession=\"MS:1000127\" name=\"centroid spectrum\"/>\n"
                "</referenceableParamGroup>\n</referenceableParamGroupList>\n";
    text += "<run id=\"r\">\n<spectrumList count=\"" + std::to_string(spectra.size()) + "\">\n";
    std::vector<std::pair<std::string, size_t>> offsets;
    for (size_t k = 0; k < spectra.size(); ++k) {
        const FixtureSpectrum& s = spectra[k];
        const std::string id = "controllerType=0 controllerNumber=1 scan=" + std::to_string(s.scan);
        offsets.emplace_back(id, text.size());
        text += "<spectrum index=\"" + std::to_string(k) + "\" id=\"" + id + "\" defaultArrayLength=\"" +
                std::to_string(s.mz.size()) + "\">\n";
        if (o.paramGroup) {
            text += "<referenceableParamGroupRef ref=\"common\"/>\n";
        } else {
            text += "<cvParam cvRef=\"MS\" accession=\"MS:1000511\" name=\"ms level\" value=\"" + std::to_string(s.msLevel) + "\"/>\n";
            text += o.profile ? "<cvParam cvRef=\"MS\" accession=\"MS:1000128\" name=\"profile spectrum\"/>\n"
                              : "<cvParam cvRef=\"MS\" accession=\"MS:1000127\" name=\"centroid spectrum\"/>\n";
        }
        char rt[64];
        std::snprintf(rt, sizeof rt, "%.17g", o.rtMinutes ? s.rtSeconds / 60 : s.rtSeconds);
        text += "<scanList count=\"1\"><scan>\n<cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" value=\"" +
                std::string(rt) + "\" unitCvRef=\"UO\" unitAccession=\"" + (o.rtMinutes ? "UO:0000031\" unitName=\"minute\"" : "UO:0000010\" unitName=\"second\"") +
                "/>\n</scan></scanList>\n";
        if (s.precursorMz > 0) {
            char mz[64];
            std::snprintf(mz, sizeof mz, "%.17g", s.precursorMz);
            text += "<precursorList count=\"1\"><precursor><selectedIonList count=\"1\"><selectedIon>\n"
                    "<cvParam cvRef=\"MS\" accession=\"MS:1000744\" name=\"selected ion m/z\" value=\"" + std::string(mz) + "\"/>\n";
            if (s.charge) text += "<cvParam cvRef=\"MS\" accession=\"MS:1000041\" name=\"charge state\" value=\"" + std::to_string(s.charge) + "\"/>\n";
            text += "</selectedIon></selectedIonList></precursor></precursorList>\n";
        }
        const char* numpress = o.numpress ? "<cvParam cvRef=\"MS\" accession=\"MS:1002312\" name=\"MS-Numpress linear prediction compression\"/>\n" : "";
        text += "<binaryDataArrayList count=\"2\">\n";
        text += mzmlArray(s.mz, true, o.encoding.mz64, o.encoding.zlib, numpress);
        text += mzmlArray(s.intensity, false, o.encoding.intensity64, o.encoding.zlib, "");
        text += "</binaryDataArrayList>\n</spectrum>\n";
    }
    text += "</spectrumList>\n</run>\n</mzML>\n";
    if (!o.indexed) return text;
    const size_t indexOffset = text.size();
    text += "<indexList count=\"1\">\n<index name=\"spectrum\">\n";
    for (const auto& [id, offset] : offsets)
        text += "<offset idRef=\"" + id + "\">" + std::to_string(static_cast<long long>(offset) + o.indexShift) + "</offset>\n";
    text += "</index>\n</indexList>\n<indexListOffset>" + std::to_string(indexOffset) + "</indexListOffset>\n"
            "<fileChecksum>0</fileChecksum>\n</indexedmzML>\n";
    return text;
}

// mzXML; with `nested` every MS/MS scan sits inside the scan before it, as older writers put them.
inline std::string mzxml(const std::vector<FixtureSpectrum>& spectra, bool wide, bool zlib, bool nested = false) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<mzXML xmlns=\"http://sashimi.sourceforge.net/schema_revision/mzXML_3.1\">\n"
                       "<msRun scanCount=\"" + std::to_string(spectra.size()) + "\">\n";
    std::vector<std::pair<long long, size_t>> offsets;
    int open = 0;
    for (const FixtureSpectrum& s : spectra) {
        offsets.emplace_back(s.scan, text.size());
        char head[256];
        std::snprintf(head, sizeof head, "<scan num=\"%lld\" msLevel=\"%d\" peaksCount=\"%zu\" retentionTime=\"PT%.3fS\">\n",
                      s.scan, s.msLevel, s.mz.size(), s.rtSeconds);
        text += head;
        if (s.precursorMz > 0) {
            char mz[128];
            std::snprintf(mz, sizeof mz, "<precursorMz precursorCharge=\"%d\">%.17g</precursorMz>\n", s.charge, s.precursorMz);
            text += mz;
        }
        std::vector<double> pairs;
        for (size_t i = 0; i < s.mz.size(); ++i) {
            pairs.push_back(s.mz[i]);
            pairs.push_back(s.intensity[i]);
        }
        std::string bytes = numberBytes(pairs, wide, true);
        if (zlib) bytes = deflate(bytes);
        text += std::string("<peaks precision=\"") + (wide ? "64" : "32") + "\" byteOrder=\"network\" contentType=\"m/z-int\" compressionType=\"" +
                (zlib ? "zlib" : "none") + "\" compressedLen=\"" + std::to_string(zlib ? bytes.size() : 0) + "\">" + base64(bytes) + "</peaks>\n";
        if (nested && s.msLevel == 1) {
            ++open;
            continue;
        }
        text += "</scan>\n";
    }
    for (; open > 0; --open) text += "</scan>\n";
    text += "</msRun>\n";
    const size_t indexOffset = text.size();
    text += "<index name=\"scan\">\n";
    for (const auto& [scan, offset] : offsets) text += "<offset id = \"" + std::to_string(scan) + "\" >" + std::to_string(offset) + "</offset>\n";
    text += "</index>\n<indexOffset>" + std::to_string(indexOffset) + "</indexOffset>\n</mzXML>\n";
    return text;
}

inline std::string mgf(const std::vector<FixtureSpectrum>& spectra) {
    std::string text = "COM=written by a test\n";
    for (const FixtureSpectrum& s : spectra) {
        char line[128];
        text += "BEGIN IONS\nTITLE=spectrum " + std::to_string(s.scan) + "\n";
        std::snprintf(line, sizeof line, "PEPMASS=%.17g 1000\nCHARGE=%d+\nSCANS=%lld\nRTINSECONDS=%.3f\n", s.precursorMz,
                      s.charge, s.scan, s.rtSeconds);
        text += line;
        for (size_t i = 0; i < s.mz.size(); ++i) {
            std::snprintf(line, sizeof line, "%.17g %.17g\n", s.mz[i], s.intensity[i]);
            text += line;
        }
        text += "END IONS\n";
    }
    return text;
}

// Three spectra: a survey scan and two MS/MS scans with awkward numbers (values no float holds exactly).
inline std::vector<FixtureSpectrum> threeSpectra() {
    return {
        {101, 1, 0, 0, 60.5, {400.123456789, 500.987654321, 600.5}, {1e6, 2.5e5, 3.75e4}},
        {102, 2, 500.987654321, 2, 61.25, {110.0712345678, 245.5, 1001.123456789, 1500.0001}, {10.5, 20.25, 30.125, 0.5}},
        {105, 2, 600.5, 3, 62.0, {147.1128, 175.119}, {99.5, 1234.5}},
    };
}

}  // namespace korva::test
