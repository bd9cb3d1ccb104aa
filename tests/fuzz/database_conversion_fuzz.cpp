// Feeds arbitrary bytes to the database conversions: the line reader, the flat-file converter, the
// non-redundant header readers and the "*"-text converter. Every annotation index record points at a ">" of the
// FastA written, and no header outgrows its maximum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "indexer/database_conversion.h"
#include "indexer/index_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        korva::DatabaseLineReader reader;
        reader.openBuffer(bytes);
        std::string line;
        int64_t last = -1;
        while (reader.next(line)) {
            if (reader.lineStart() <= last || reader.offset() > static_cast<int64_t>(size)) __builtin_trap();
            last = reader.lineStart();
        }
    }
    std::string fasta, index;
    korva::convertSwissProtText(bytes, fasta, index);
    constexpr size_t kRecord = 16;
    for (size_t at = 0; at + kRecord <= index.size(); at += kRecord) {
        const korva::AnnotationIndexRecord record =
            korva::decodeAnnotationIndexRecord(index.data() + at, korva::IndexLayout::Wide);
        if (record.fastaOffset < 0 || static_cast<size_t>(record.fastaOffset) >= fasta.size() ||
            fasta[static_cast<size_t>(record.fastaOffset)] != '>')
            __builtin_trap();
    }
    for (const int max : {1, 12, 200}) {
        const std::string_view header = std::string_view(bytes).substr(0, bytes.find('\n'));
        if (korva::shortenedHeader(header, max).size() > static_cast<size_t>(max)) __builtin_trap();
        if (korva::emblHeader(header, max).size() > static_cast<size_t>(max)) __builtin_trap();
    }
    for (const auto kind : {korva::NonRedundantKind::Ncbi, korva::NonRedundantKind::Embl}) {
        std::string out;
        korva::NonRedundantOptions options;
        options.kind = kind;
        options.maxNameLength = 20;
        korva::convertNonRedundantText(bytes, options, out);
    }
    std::string text;
    korva::convertPlainTextBytes(bytes, text);
    return 0;
}
