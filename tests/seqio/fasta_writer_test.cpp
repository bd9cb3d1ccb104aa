#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqio/fasta_reader.h"
#include "seqio/fasta_writer.h"

namespace korva {
namespace {

// Whatever is written reads back as the same entries, whatever the name holds and however the residues fall on
// the 60-residue lines.
TEST(FastaWriter, EntriesReadBackThroughTheStreamingReader) {
    struct Case { std::string header; std::string residues; std::string headerRead; };
    const std::vector<Case> cases = {
        {"sp|P62988|UBIQ_HUMAN Ubiquitin", "MQIFVKTLTGK", "sp|P62988|UBIQ_HUMAN Ubiquitin"},
        {"exactly one line", std::string(60, 'A'), "exactly one line"},
        {"one over", std::string(60, 'A') + "K", "one over"},
        {"two chains", std::string(59, 'G') + "-" + std::string(70, 'W'), "two chains"},
        // A line break inside a name must not make the rest of the name residues.
        {"broken\r\nname\tend", "KR", "broken  name end"},
        {"no residues", "", "no residues"},
        {"", "PEPTIDE", ""},
    };
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string text;
        for (const Case& c : cases) AppendFastaEntry(text, c.header, c.residues, lineEnd);
        FastaReader reader;
        reader.openBuffer(text);
        FastaEntry entry;
        for (const Case& c : cases) {
            ASSERT_TRUE(reader.next(entry)) << c.header;
            EXPECT_EQ(entry.header, c.headerRead);
            EXPECT_EQ(entry.residues, c.residues) << c.header;
        }
        EXPECT_FALSE(reader.next(entry));
        EXPECT_FALSE(reader.failed());
    }
}

TEST(FastaWriter, LinesAndBufferAgree) {
    const std::string residues = std::string(60, 'A') + std::string(61, 'C');
    const std::vector<std::string> lines = FastaEntryLines("name", residues);
    EXPECT_EQ(lines, (std::vector<std::string>{">name", std::string(60, 'A'), std::string(60, 'C'), "C"}));
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    std::string appended;
    AppendFastaEntry(appended, "name", residues);
    EXPECT_EQ(appended, joined);
}

}  // namespace
}  // namespace korva
