// Any file can be offered as a gel database: the header test and the reader must take any bytes, and what they
// read must keep the window's limits (one spot per entry with residues, labels within their length).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "graphs/gel_2d.h"
#include "seqio/fasta_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < 100) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    (void)korva::GelHeaderTest(lines);
    static const korva::MassTable table = korva::defaultMassTable();
    korva::FastaReader reader;
    reader.openBuffer(text);
    const korva::GelDatabase db = korva::ReadGelDatabase(reader, table, {});
    if (db.spots.size() + db.empty != db.entries) __builtin_trap();
    if (db.entries > korva::kGelMaxDatabaseEntries) __builtin_trap();
    for (const korva::GelSpot& spot : db.spots) {
        if (spot.label.size() > korva::kGelLabelLength) __builtin_trap();
        if (spot.mass < 0 || spot.pI < 0 || spot.pI > 20000) __builtin_trap();
    }
    return 0;
}
