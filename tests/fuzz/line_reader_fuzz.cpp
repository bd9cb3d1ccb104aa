// Every text file of the program is read through the line reader: any bytes must give lines without line-end
// characters whose offsets point at them in the input, and seeking back to an offset must give the line again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    korva::LineReader reader;
    reader.openBuffer(input);
    std::vector<std::pair<uint64_t, std::string>> lines;
    std::string line;
    uint64_t offset = reader.offset();
    while (reader.next(line)) {
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
        if (input.substr(offset, line.size()) != line) std::abort();
        lines.emplace_back(offset, line);
        if (reader.offset() <= offset || reader.offset() > offset + line.size() + 2) std::abort();
        offset = reader.offset();
    }
    if (reader.offset() != size || reader.failed()) std::abort();
    for (size_t i = lines.size(); i-- > 0;) {
        if (!reader.seek(lines[i].first) || !reader.next(line) || line != lines[i].second) std::abort();
    }
    return 0;
}
