#pragma once
// The readers of one spectrum element, one per format: the text of "BEGIN IONS".."END IONS", of
// <spectrum>..</spectrum> or of <scan>..</scan> becomes a Spectrum. SpectrumFile finds the elements; these read
// them. Each returns false with a message naming the spectrum when the element cannot be used.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/spectrum_file.h"

namespace pugi {
class xml_node;
}

namespace korva {

// One cvParam of an mzML element.
struct CvParam {
    std::string accession;
    std::string value;
    std::string unitAccession;
    std::string unitName;
};
// mzML's <referenceableParamGroupList>: the params elements take by reference, by group id.
using ParamGroups = std::map<std::string, std::vector<CvParam>, std::less<>>;

bool ReadMgfSpectrum(std::string_view text, Spectrum& spectrum, bool withPeaks, std::string& error);
bool ReadMzMlSpectrum(std::string_view text, const ParamGroups& groups, Spectrum& spectrum, bool withPeaks,
                      std::string& error);
bool ReadMzXmlSpectrum(std::string_view text, Spectrum& spectrum, bool withPeaks, std::string& error);
// The groups of the text of a <referenceableParamGroupList> element; empty when it cannot be parsed.
ParamGroups ReadMzMlParamGroups(std::string_view text);

// Shared by the readers and the element finder.
std::string SpectrumName(const SpectrumInfo& info);
// The leading digits of a text as a number; 0 when there are none or more than a real count could have.
long long LeadingWholeNumber(std::string_view text);
// Base64, zlib when asked, then numbers. Empty when decoded, else the message that names the spectrum. Inflating
// stops soon after the values the spectrum declares (declaredValues), and always at kMaxDecodedArrayBytes.
std::string DecodeSpectrumArray(const SpectrumInfo& info, std::string_view base64, bool zlib, ArrayNumber number,
                                ByteOrder order, long long declaredValues, std::vector<double>& out);
// Checks the peaks a reader decoded: m/z finite, above 0 and at most kMaxSpectrumMz, intensity finite and not
// negative. Empty when they are sound, else the message naming the spectrum and the first bad peak.
std::string CheckPeakValues(const Spectrum& spectrum);
// Checks a precursor charge as a file states it; empty when it is one, else the message.
std::string CheckCharge(const SpectrumInfo& info, double charge, std::string_view said);
std::string DamagedArraysMessage(const SpectrumInfo& info);
std::string ProfileDataMessage(const SpectrumInfo& info);
// The first child element with this local name (namespace prefixes are ignored); an empty node when none.
pugi::xml_node ChildNamed(pugi::xml_node node, std::string_view name);
std::string_view LocalName(const char* name);

}  // namespace korva
