// Arbitrary text as a GenBank/GenPept entry, through the parser and the sequence source.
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
    const korva::TextEntry entry = korva::ParseGenBank(buffer, table);
    if (entry.sequence.size() > static_cast<size_t>(korva::kMaxResidues)) __builtin_trap();
    if (entry.name.size() > korva::kTextNamePart + korva::kTextOrganismPart + 3) __builtin_trap();

    korva::SequenceSource source;
    source.setMassTable(&table);
    if (!source.openBuffer(std::string("LOCUS ") + std::string(text))) return 0;
    korva::SequenceEntry read;
    while (source.next(read))
        if (read.record->length > korva::kMaxResidues || read.residues.size() > korva::kMaxResidues) __builtin_trap();
    return 0;
}
