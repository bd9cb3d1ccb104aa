#pragma once
// The accessions of the PSI-MS controlled vocabulary (and the unit ontology) the mzML reader asks for. A file
// names every property of a spectrum by such an accession, never by a tag of its own.
#include <string_view>

namespace korva::mzml {

// Spectrum
inline constexpr std::string_view kMsLevel = "MS:1000511";
inline constexpr std::string_view kProfileSpectrum = "MS:1000128";
inline constexpr std::string_view kScanStartTime = "MS:1000016";
inline constexpr std::string_view kUnitMinute = "UO:0000031";

// Precursor
inline constexpr std::string_view kSelectedIonMz = "MS:1000744";
inline constexpr std::string_view kIsolationWindowTarget = "MS:1000827";
inline constexpr std::string_view kChargeState = "MS:1000041";
inline constexpr std::string_view kPeakIntensity = "MS:1000042";

// Binary data arrays: what they hold, their number type and compression
inline constexpr std::string_view kMzArray = "MS:1000514";
inline constexpr std::string_view kIntensityArray = "MS:1000515";
inline constexpr std::string_view kFloat32 = "MS:1000521";
inline constexpr std::string_view kFloat64 = "MS:1000523";
inline constexpr std::string_view kInt32 = "MS:1000519";
inline constexpr std::string_view kInt64 = "MS:1000522";
inline constexpr std::string_view kZlibCompression = "MS:1000574";
inline constexpr std::string_view kNoCompression = "MS:1000576";
// Compression schemes that are no plain numbers: their decoders are not ours to guess at.
inline constexpr std::string_view kNumpressSchemes[] = {"MS:1002312", "MS:1002313", "MS:1002314",
                                                        "MS:1002746", "MS:1002747", "MS:1002748"};

}  // namespace korva::mzml
