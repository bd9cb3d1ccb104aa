// Arbitrary bytes as the block the database search hands over from an entry's header on, in every text format.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/mass_table.h"
#include "seqio/database_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static korva::SequenceRecord record;
    for (int format = 0; format <= 5; ++format) {
        const int length = korva::ReadDatabaseEntry(bytes, format, table.terminals, record);
        if (length != record.length || length > korva::kMaxResidues) __builtin_trap();
        if (record.id.size() > korva::kHeaderIdLength || record.name.size() > korva::kSequenceNameLength) __builtin_trap();
    }
    if (korva::SplitHeaderId(bytes.substr(0, 300)).size() != korva::kHeaderIdLength + 1) __builtin_trap();
    return 0;
}
