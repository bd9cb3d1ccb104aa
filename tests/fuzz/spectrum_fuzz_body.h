#pragma once
// The body shared by the spectrum-file fuzz targets: a whole file of one format from memory, every spectrum in
// order with its peaks, then the choices by position, scan number and precursors, as korva peaks makes them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"

inline int FuzzSpectrumFile(const uint8_t* data, size_t size, korva::SpectrumFormat format) {
    static korva::RecordingSink sink;
    static korva::ScopedMessageSink scoped(sink);
    sink.entries.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    korva::SpectrumFile file;
    file.openBytes(bytes, format);
    korva::Spectrum spectrum;
    long long seen = 0;
    while (file.next(spectrum, true)) {
        if (spectrum.mz.size() != spectrum.intensity.size()) __builtin_trap();
        if (spectrum.info.number != ++seen) __builtin_trap();
    }
    if (auto found = file.find(korva::SpectrumChoice::By::Position, 2); found && found->info.number != 2) __builtin_trap();
    if (auto found = file.find(korva::SpectrumChoice::By::Scan, 2); found && found->info.scan != 2) __builtin_trap();
    auto list = std::make_unique<korva::PeakList>();
    korva::ReadSpectrumPeaksFromBytes(bytes, format, {korva::SpectrumChoice::By::Precursors, 0}, *list);
    korva::ReadSpectrumPeaksFromBytes(bytes, format, {}, *list);
    return 0;
}
