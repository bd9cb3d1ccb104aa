// One mzML spectrum: its properties are cvParams (its own and those of the param groups it refers to), its peaks
// two binaryDataArrays, m/z and intensity.
#include <pugixml.hpp>

#include <cmath>

#include "platform/number_format.h"
#include "seqio/mzml_vocabulary.h"
#include "seqio/spectrum_readers.h"

namespace korva {

namespace {

// Missing attributes come back as empty strings, so a cvParam without a value has an empty value.
CvParam paramOf(pugi::xml_node node) {
    return {node.attribute("accession").as_string(), node.attribute("value").as_string(),
            node.attribute("unitAccession").as_string(), node.attribute("unitName").as_string()};
}

// Only direct children are looked at. A group reference is expanded where it stands, so the list
// keeps document order, and findParam's first match decides between an own cvParam and a group's
// one with the same accession. A reference to an unknown group adds nothing.
std::vector<CvParam> paramsOf(pugi::xml_node node, const ParamGroups& groups) {
    std::vector<CvParam> params;
    for (pugi::xml_node c : node.children()) {
        const std::string_view name = LocalName(c.name());
        if (name == "cvParam") {
            params.push_back(paramOf(c));
        } else if (name == "referenceableParamGroupRef") {
            const auto group = groups.find(std::string_view(c.attribute("ref").as_string()));
            if (group != groups.end()) params.insert(params.end(), group->second.begin(), group->second.end());
        }
    }
    return params;
}

// A linear scan that returns the first parameter with the accession, or null.
const CvParam* findParam(const std::vector<CvParam>& params, std::string_view accession) {
    for (const CvParam& p : params)
        if (p.accession == accession) return &p;
    return nullptr;
}
bool hasParam(const std::vector<CvParam>& params, std::string_view accession) {
    return findParam(params, accession) != nullptr;
}
// Both a missing parameter and a value that does not parse give `otherwise`.
double paramNumber(const std::vector<CvParam>& params, std::string_view accession, double otherwise) {
    const CvParam* p = findParam(params, accession);
    if (!p) return otherwise;
    return parseDouble(p->value).value_or(otherwise);
}

// Empty, or the message when the precursor's charge is none.
std::string readScanAndPrecursor(pugi::xml_node element, const ParamGroups& groups, SpectrumInfo& info) {
    // Only the first scan of scanList and the first precursor of precursorList are read.
    if (const pugi::xml_node scan = ChildNamed(ChildNamed(element, "scanList"), "scan")) {
        const auto scanParams = paramsOf(scan, groups);
        if (const CvParam* rt = findParam(scanParams, mzml::kScanStartTime)) {
            const double value = parseDouble(rt->value).value_or(-1);
            const bool minutes = rt->unitAccession == mzml::kUnitMinute || rt->unitName == "minute";
            // Either the unit accession or the unit name marks minutes, so 2.5 minutes becomes 150
            // seconds. A negative or unparsable value becomes -1.
            info.retentionSeconds = value < 0 ? -1 : minutes ? value * 60 : value;
        }
    }
    if (const pugi::xml_node precursor = ChildNamed(ChildNamed(element, "precursorList"), "precursor")) {
        const auto ion = paramsOf(ChildNamed(ChildNamed(precursor, "selectedIonList"), "selectedIon"), groups);
        const auto window = paramsOf(ChildNamed(precursor, "isolationWindow"), groups);
        // The selected ion's m/z wins; without it the isolation window's target is used; without
        // both the m/z is 0.
        info.precursorMz = paramNumber(ion, mzml::kSelectedIonMz, paramNumber(window, mzml::kIsolationWindowTarget, 0));
        const CvParam* said = findParam(ion, mzml::kChargeState);
        // An absent charge state is 0, while one present but not a number is NaN. CheckCharge is
        // given the raw text to quote.
        const double charge = said ? parseDouble(said->value).value_or(NAN) : 0;
        if (std::string failure = CheckCharge(info, charge, said ? said->value : ""); !failure.empty()) return failure;
        info.charge = static_cast<int>(charge);
        info.precursorIntensity = paramNumber(ion, mzml::kPeakIntensity, 0);
    }
    return {};
}

}  // namespace

// Treats each child of the document's root element as one group keyed by its id attribute and
// keeps only its cvParams. A second group with the same id adds its params to the first one's
// list, and XML that fails to load gives an empty map.
ParamGroups ReadMzMlParamGroups(std::string_view text) {
    ParamGroups groups;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return groups;
    for (pugi::xml_node g : doc.first_child().children()) {
        auto& params = groups[g.attribute("id").as_string()];
        for (pugi::xml_node p : g.children())
            if (LocalName(p.name()) == "cvParam") params.push_back(paramOf(p));
    }
    return groups;
}

bool ReadMzMlSpectrum(std::string_view text, const ParamGroups& groups, Spectrum& s, bool withPeaks,
                      std::string& error) {
    auto refuse = [&](std::string message) {
        error = std::move(message);
        return false;
    };
    pugi::xml_document doc;
    // The element is expected to be the document's first child; text that does not parse as XML
    // fails the spectrum.
    if (!doc.load_buffer(text.data(), text.size())) return refuse(SpectrumName(s.info) + ": its XML is damaged");
    const pugi::xml_node element = doc.first_child();
    s.info.id = element.attribute("id").as_string();
    s.info.scan = ScanOfNativeId(s.info.id);
    // The default length of every array, and 0 when the attribute is missing; an array's own
    // arrayLength overrides it below.
    s.info.peakCount = element.attribute("defaultArrayLength").as_llong(0);
    const auto params = paramsOf(element, groups);
    // A missing MS level becomes 0.
    s.info.msLevel = static_cast<int>(paramNumber(params, mzml::kMsLevel, 0));
    s.info.profile = hasParam(params, mzml::kProfileSpectrum);
    if (std::string failure = readScanAndPrecursor(element, groups, s.info); !failure.empty())
        return refuse(std::move(failure));
    // The header, precursor included, is complete before the profile check, so a header-only pass
    // still describes profile spectra; only reading their peaks is refused.
    if (!withPeaks) return true;
    if (s.info.profile) return refuse(ProfileDataMessage(s.info));
    bool haveMz = false;
    bool haveIntensity = false;
    for (pugi::xml_node array : ChildNamed(element, "binaryDataArrayList").children()) {
        if (LocalName(array.name()) != "binaryDataArray") continue;
        const auto arrayParams = paramsOf(array, groups);
        const bool isMz = hasParam(arrayParams, mzml::kMzArray);
        const bool isIntensity = hasParam(arrayParams, mzml::kIntensityArray);
        // Arrays that hold neither m/z nor intensity, for example other data arrays, are skipped
        // without any check of their encoding.
        if (!isMz && !isIntensity) continue;
        for (std::string_view numpress : mzml::kNumpressSchemes)
            if (hasParam(arrayParams, numpress))
                return refuse(SpectrumName(s.info) + " is stored with MS-Numpress compression.\r"
                              "Convert the file with zlib or no compression first");
        // Float32, Int32 and Int64 are tested first. Float64 is accepted only when it is named, so
        // an array naming no type is refused rather than guessed.
        ArrayNumber number = ArrayNumber::Float64;
        if (hasParam(arrayParams, mzml::kFloat32)) number = ArrayNumber::Float32;
        else if (hasParam(arrayParams, mzml::kInt32)) number = ArrayNumber::Int32;
        else if (hasParam(arrayParams, mzml::kInt64)) number = ArrayNumber::Int64;
        else if (!hasParam(arrayParams, mzml::kFloat64))
            return refuse(SpectrumName(s.info) + ": the number type of an array is not given");
        const bool zlib = hasParam(arrayParams, mzml::kZlibCompression);
        if (!zlib && !hasParam(arrayParams, mzml::kNoCompression))
            return refuse(SpectrumName(s.info) + ": an array uses a compression korva does not read.\r"
                          "Convert the file with zlib or no compression first");
        std::vector<double>& out = isMz ? s.mz : s.intensity;
        // The array's own arrayLength, or the spectrum's peak count when it has none, is both the
        // expected count and the check below.
        const long long length = array.attribute("arrayLength").as_llong(s.info.peakCount);
        if (std::string failure = DecodeSpectrumArray(s.info, ChildNamed(array, "binary").child_value(), zlib, number,
                                                      ByteOrder::Little, length, out);
            !failure.empty())
            return refuse(std::move(failure));
        // A decoded count that differs from the stated length fails the spectrum.
        if (static_cast<long long>(out.size()) != length) return refuse(DamagedArraysMessage(s.info));
        (isMz ? haveMz : haveIntensity) = true;
    }
    // Both arrays must be present unless the spectrum declares no peaks, and they must end up the
    // same length so each m/z has its intensity.
    if (s.info.peakCount > 0 && (!haveMz || !haveIntensity))
        return refuse(SpectrumName(s.info) + ": it has no m/z or no intensity array");
    if (s.mz.size() != s.intensity.size()) return refuse(DamagedArraysMessage(s.info));
    return true;
}

}  // namespace korva
