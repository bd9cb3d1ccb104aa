#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "seqio/fasta_reader.h"
#include "tests/test_support.h"

namespace korva {
namespace {

struct Read {
    std::string header;
    std::string residues;
    uint64_t length;
};

std::vector<Read> readAll(FastaReader& reader) {
    std::vector<Read> entries;
    FastaEntry entry;
    while (reader.next(entry)) entries.push_back({entry.header, entry.residues, entry.length});
    return entries;
}

std::vector<Read> readText(std::string_view text, size_t limit = SIZE_MAX) {
    FastaReader reader;
    reader.openBuffer(text);
    reader.setResidueLimit(limit);
    std::vector<Read> entries = readAll(reader);
    EXPECT_FALSE(reader.failed());
    return entries;
}

std::string gzip(std::string_view text) {
    uLongf size = compressBound(text.size()) + 32;
    std::string out(size, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);   // +16: gzip wrapper
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(FastaReader, EveryLineEndReadsTheSame) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::string text = "junk before the first entry" + std::string(eol) + ">sp|P1|ONE first protein" + eol +
                           "MKV LA" + eol + "CD" + eol + eol + ">two" + eol + ">three  x" + eol + "WW";
        const std::vector<Read> entries = readText(text);
        ASSERT_EQ(entries.size(), 3u) << int(eol[0]) << int(eol[1]);
        EXPECT_EQ(entries[0].header, "sp|P1|ONE first protein");
        EXPECT_EQ(entries[0].residues, "MKVLACD");
        EXPECT_EQ(entries[1].header, "two");
        EXPECT_EQ(entries[1].residues, "");
        EXPECT_EQ(entries[2].header, "three  x");
        EXPECT_EQ(entries[2].residues, "WW");
    }
}

TEST(FastaReader, OnlyAHeaderAtTheStartOfALineStartsAnEntry) {
    const std::vector<Read> entries = readText("> a\nAC>D\n >E\n>b\tc\nK");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].header, " a");
    EXPECT_EQ(entries[0].residues, "AC>D>E");
    FastaEntry entry;
    entry.header = "b\tc";
    EXPECT_EQ(entry.name(), "b");
    EXPECT_TRUE(readText("").empty());
    EXPECT_TRUE(readText("no header at all\nACDEF\n").empty());
}

TEST(FastaReader, ResidueLimitKeepsTheCountOfTheWholeEntry) {
    std::string text = ">long\n";
    for (int line = 0; line < 300; ++line) text += std::string(60, 'A') + "\n";
    text += ">short\nKR\n";
    const std::vector<Read> entries = readText(text, 100);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].residues.size(), 100u);
    EXPECT_EQ(entries[0].length, 18000u);
    EXPECT_EQ(entries[1].residues, "KR");
    EXPECT_EQ(entries[1].length, 2u);
}

TEST(FastaReader, ReadsFilesPlainAndCompressedWhateverTheirName) {
    test::ScratchFolder folder;
    // Big enough to cross the reader's chunks, with CR LF pairs split between them somewhere.
    std::string text;
    for (int entry = 0; entry < 3000; ++entry) {
        text += ">e" + std::to_string(entry) + " description\r\n";
        for (int line = 0; line < 3; ++line) text += "MKWVTFISLLLLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPF\r\n";
    }
    const std::string packed = gzip(text);
    const std::string files[] = {folder.write("plain.fasta", text), folder.write("packed.fasta.gz", packed),
                                 folder.write("packed.fasta", packed)};
    auto check = [](FastaReader& reader, const std::string& what) {
        const std::vector<Read> entries = readAll(reader);
        EXPECT_FALSE(reader.failed()) << reader.error();
        ASSERT_EQ(entries.size(), 3000u) << what;
        EXPECT_EQ(entries[2999].header, "e2999 description");
        EXPECT_EQ(entries[2999].residues.size(), 180u);
    };
    for (const std::string& path : files) {
        FastaReader reader;
        ASSERT_TRUE(reader.open(path)) << path;
        check(reader, path);
    }
    FastaReader reader;
    reader.openBuffer(packed);
    check(reader, "buffer");
    std::istringstream stream(packed);
    reader.openStream(stream);
    check(reader, "stream");
}

TEST(FastaReader, ConcatenatedGzipMembersReadAsOneText) {
    const std::string packed = gzip(">a\nAC") + gzip("DE\n>b\nK\n") + std::string(16, '\0');
    FastaReader reader;
    reader.openBuffer(packed);
    const std::vector<Read> entries = readAll(reader);
    EXPECT_FALSE(reader.failed()) << reader.error();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].residues, "ACDE");
    EXPECT_EQ(entries[1].residues, "K");

    const std::string trailing = gzip(">a\nAC\n>b\nK\n") + "garbage";
    reader.openBuffer(trailing);
    readAll(reader);
    EXPECT_TRUE(reader.failed());
}

TEST(FastaReader, ReportsMissingAndDamagedFiles) {
    test::ScratchFolder folder;
    FastaReader reader;
    EXPECT_FALSE(reader.open(folder.file("absent.fasta")));
    EXPECT_NE(reader.error().find("absent.fasta"), std::string::npos);

    std::string text;
    for (int entry = 0; entry < 2000; ++entry) text += ">e\nACDEFGHIKLMNPQRSTVWY\n";
    const std::string packed = gzip(text);
    ASSERT_TRUE(reader.open(folder.write("cut.gz", packed.substr(0, packed.size() / 2))));
    const std::vector<Read> entries = readAll(reader);
    EXPECT_TRUE(reader.failed());
    EXPECT_LT(entries.size(), 2000u);
    // No half entry is handed out: every one returned is complete.
    for (const Read& entry : entries) EXPECT_EQ(entry.residues, "ACDEFGHIKLMNPQRSTVWY");
}

}  // namespace
}  // namespace korva
