// Arbitrary text as a Swiss-Prot/EMBL entry: the parser, the direct reader's sequence limit, and the entry
// read through the sequence source with its features put into the record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "seqio/ascii_buffer.h"
#include "seqio/sequence_source.h"
#include "seqio/text_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korva::tASCIIbuf buffer;
    buffer.assign(text);
    const korva::TextEntry entry = korva::ParseSwissProt(buffer, table);
    if (entry.sequence.size() > static_cast<size_t>(korva::kMaxResidues)) __builtin_trap();
    if (entry.length < entry.sequence.size()) __builtin_trap();

    korva::SequenceSource source;
    source.setMassTable(&table);
    if (!source.openBuffer(std::string("ID   ") + std::string(text))) return 0;
    korva::SequenceEntry read;
    while (source.next(read)) {
        const korva::SequenceRecord& record = *read.record;
        if (record.length < 0 || record.length > korva::kMaxResidues) __builtin_trap();
        for (int k = 0; k < korva::kMaxCrossLinks; ++k)
            if (record.linkFirst[k] > record.length || record.linkSecond[k] > record.length) __builtin_trap();
        for (const korva::GroupSlot& slot : record.modifications)
            if (slot.position < 0 || slot.position > record.length) __builtin_trap();
    }
    return 0;
}
