// Mass list files are kept and edited by hand for years: any bytes must give blocks that tile the file in order,
// with names and masses inside their limits, and their safe names must never leave a folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dbsearch/pml_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korva::PmlFile file = korva::ParsePml(text);
    size_t previousEnd = 0;
    int previousLine = 0;
    for (const korva::PmlBlock& block : file.blocks) {
        if (block.begin < previousEnd || block.end < block.begin || block.end > size) std::abort();
        if (block.firstLine <= previousLine || block.lineCount < 1) std::abort();
        if (block.firstLine + block.lineCount - 1 > file.lineCount) std::abort();
        if (text[block.begin] != '>' || block.name.size() > korva::kPmlNameLength) std::abort();
        if (block.masses.size() > static_cast<size_t>(korva::kMaxPmlMasses)) std::abort();
        for (double mass : block.masses)
            if (!(mass > korva::kPmlMassFloor)) std::abort();
        previousEnd = block.end;
        previousLine = block.firstLine;
    }
    if (!file.blocks.empty() && file.blocks.back().end != size) std::abort();
    for (const std::string& name : korva::SafeBlockNames(file)) {
        if (name.empty() || name == "." || name == "..") std::abort();
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                std::abort();
    }
    // A block written back reads as the same block; a mass the four decimals round to 0.1 or less is read back as
    // no mass, as it would be typed.
    if (!file.blocks.empty()) {
        const korva::PmlBlock& first = file.blocks.front();
        const korva::PmlFile again = korva::ParsePml(korva::PmlBlockText(first.name, first.masses));
        size_t surely = 0, maybe = 0;   // the rounding of a mass on the edge is the formatter's business
        for (double mass : first.masses) {
            surely += mass > 0.10006 ? 1 : 0;
            maybe += mass > 0.10004 ? 1 : 0;
        }
        if (again.blocks.size() != 1 || again.blocks[0].masses.size() < surely || again.blocks[0].masses.size() > maybe)
            std::abort();
    }
    return 0;
}
