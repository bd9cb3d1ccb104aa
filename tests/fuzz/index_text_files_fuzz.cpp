// Reads arbitrary bytes as a database information file, a conversion descriptor and an annotation index: each
// is either refused with a reason or read whole, and what is read writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/index_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (std::optional<korva::DatabaseInformation> info = korva::parseDatabaseInformation(text, error)) {
        // Paths holding line breaks cannot come back as one line; everything else does.
        if (info->database.find_first_of("\r\n") == std::string::npos &&
            info->targetFile.find_first_of("\r\n") == std::string::npos) {
            std::string again;
            const std::optional<korva::DatabaseInformation> reread =
                korva::parseDatabaseInformation(korva::formatDatabaseInformation(*info), again);
            if (!reread || reread->records != info->records || reread->letters != info->letters ||
                reread->layout != info->layout)
                __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    if (!korva::parseConversionDescriptor(text, error) && error.empty()) __builtin_trap();
    if (std::optional<std::string> source = korva::annotationSourcePath("/db", text)) {
        if (source->rfind("/db/", 0) != 0 || source->find('/', 4) != std::string::npos) __builtin_trap();
    }
    for (korva::IndexLayout layout : {korva::IndexLayout::Classic, korva::IndexLayout::Wide}) {
        const std::unique_ptr<korva::ByteSource> source = korva::memorySource(std::string(text));
        if (auto records = korva::readAnnotationIndex(*source, layout, error)) {
            for (size_t i = 1; i < records->size(); ++i)
                if ((*records)[i].flatFileOffset <= (*records)[i - 1].flatFileOffset) __builtin_trap();
            if (!records->empty()) (void)korva::findAnnotation(*records, records->back().fastaOffset);
        }
    }
    return 0;
}
