#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqio/fasta_reader.h"
#include "seqio/library_record.h"
#include "seqio/sequence_source.h"

namespace korva {
namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

struct Read {
    std::string name;
    std::string residues;
    bool operator==(const Read&) const = default;
};

std::vector<Read> readAll(std::string_view bytes) {
    SequenceSource source;
    EXPECT_TRUE(source.openBuffer(bytes)) << source.error();
    std::vector<Read> entries;
    SequenceEntry entry;
    while (source.next(entry)) entries.push_back({entry.name, entry.residues});
    EXPECT_FALSE(source.failed()) << source.error();
    return entries;
}

// A file saved by an editor that marks UTF-8 reads as the same file without the mark, in every format.
TEST(ByteOrderMark, EveryReaderSkipsALeadingMark) {
    const std::vector<std::string> files = {
        ">first protein\nKAAK\n>second\nWCC\n",
        "ID   FIRST_HUMAN             Reviewed;           4 AA.\nSQ   SEQUENCE   4 AA;\n     KAAK\n//\n",
        "LOCUS       FIRST                      4 aa\nORIGIN\n        1 kaak\n//\n",
        "first$\nKAAK*\nsecond$\nWCC*\n",
    };
    for (const std::string& file : files) {
        const std::vector<Read> plain = readAll(file);
        ASSERT_FALSE(plain.empty()) << file;
        EXPECT_EQ(plain.front().residues.substr(0, 4), "KAAK") << file;
        EXPECT_EQ(readAll(std::string(kMark) + file), plain) << file;
    }

    FastaReader reader;
    const std::string marked = std::string(kMark) + ">first\nKAAK\n";
    reader.openBuffer(marked);
    FastaEntry entry;
    ASSERT_TRUE(reader.next(entry));
    EXPECT_EQ(entry.header, "first");

    const std::vector<std::string> lines = SplitLines(std::string(kMark) + "first$\r\nKAAK*\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(NameFromNameLine(lines[0]), "first");
}

}  // namespace
}  // namespace korva
