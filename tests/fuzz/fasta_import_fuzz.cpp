// Arbitrary text as imported FastA: the text buffer's entries, the import model, the header parser and the
// direct FastA reader on a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/fasta_header.h"
#include "seqio/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const korva::MassTable table = korva::defaultMassTable();
    static korva::RecordingSink sink;
    static korva::ScopedMessageSink scoped(sink);
    sink.entries.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    korva::tASCIIbuf buffer;
    buffer.assign(text);
    const std::vector<int> starts = korva::FastaEntries(buffer);
    if (starts.size() > static_cast<size_t>(korva::kMaxFastaTextEntries)) __builtin_trap();
    for (size_t k = 1; k <= starts.size(); ++k) {
        const korva::FastaTextEntry entry = korva::FastaEntryAt(buffer, static_cast<int>(k));
        for (char c : entry.sequence)
            if (c < 'A' || c > 'Y') __builtin_trap();
        korva::ParseFastaHeader(entry.header);
    }
    korva::TextImport import(table);
    import.loadClipboard(text);
    korva::SequenceRecord record;
    korva::SequenceOrigin origin;
    korva::tAnnotList annotations;
    import.accept(import.memoLines(), record, origin, annotations);
    if (record.length > korva::kMaxResidues || record.id.size() > korva::kSequenceIdLength) __builtin_trap();

    static const std::string path = [] {
        char name[] = "/tmp/fasta_import_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        korva::ReadFastaFile(path, table, record, origin, annotations,
                             [](const std::vector<std::string>& items) { return static_cast<int>(items.size()); });
        if (record.length > korva::kMaxResidues) __builtin_trap();
    }
    return 0;
}
