// A whole mgf file from memory: every spectrum in order with its peaks, then the choices by position, scan
// number and precursors, as korva peaks makes them.
#include "tests/fuzz/spectrum_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSpectrumFile(data, size, korva::SpectrumFormat::Mgf);
}
