// The format test and every peak-list reader: the first byte picks the format the rest is read as, so each
// reader sees every kind of damage, not only the files the format test would hand it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/message_sink.h"
#include "seqio/peak_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static korva::RecordingSink sink;
    static korva::ScopedMessageSink scoped(sink);
    sink.entries.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    korva::PeakTypeOfBytes(bytes);
    korva::TextKindOfBytes(bytes);
    const int pick = data[0] % 16;
    const bool withIntensities = (data[0] & 0x10) != 0;
    auto list = std::make_unique<korva::PeakList>();
    int count = 0;
    if (pick <= static_cast<int>(korva::PeakFileType::XmlMasses)) {
        count = korva::ReadPeakText(bytes, *list, static_cast<korva::PeakFileType>(pick), withIntensities);
    } else if (pick <= static_cast<int>(korva::PeakFileType::MzXml)) {
        const auto format = korva::SpectrumFormatOf(static_cast<korva::PeakFileType>(pick));
        count = korva::ReadSpectrumPeaksFromBytes(bytes, format, {korva::SpectrumChoice::By::Position, 1}, *list);
    } else {
        count = korva::CompactPeakList(*list);
    }
    if (count < 0 || count > korva::kMaxPeaks || count != korva::PeakCount(*list)) __builtin_trap();
    for (int i = 0; i < count; ++i)
        if (!((*list)[static_cast<size_t>(i)].mass > 0)) __builtin_trap();
    return 0;
}
