// Clipboard text as the peak readers and the line reader take it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_sink.h"
#include "seqio/peak_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static korva::RecordingSink sink;
    static korva::ScopedMessageSink scoped(sink);
    sink.entries.clear();
    const korva::ClipboardText clipboard{korva::ClipboardText::State::Text,
                                         std::string(reinterpret_cast<const char*>(data), size)};
    auto list = std::make_unique<korva::PeakList>();
    const int count = korva::ReadClipboardPeaks(*list, clipboard);
    if (count < 0 || count > korva::kMaxPeaks) __builtin_trap();
    for (int i = 0; i < count; ++i)
        if (!((*list)[static_cast<size_t>(i)].mass > 0.1)) __builtin_trap();
    for (const std::string& line : korva::ReadClipboardLines(clipboard))
        if (line.empty()) __builtin_trap();
    return 0;
}
