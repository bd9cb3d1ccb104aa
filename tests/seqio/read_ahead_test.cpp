// Entries read on a second thread must come out exactly as the reader gives them, in order, however the batches
// fall, and a stop half-way or a broken file must leave nothing hanging.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "seqio/read_ahead.h"
#include "seqio/sequence_source.h"

namespace korva {
namespace {

struct Seen {
    std::string name, residues;
    uint64_t length, number;
    bool cut;
    bool operator==(const Seen&) const = default;
};

// Entries of every kind the FastA path tells apart: plain upper case (taken over whole), lower case and digits
// (copied letter by letter), chain breaks, empty entries and one longer than the residue limit.
std::string mixedFasta(int entries) {
    std::string text;
    for (int i = 0; i < entries; ++i) {
        text += ">e" + std::to_string(i) + " description\n";
        switch (i % 5) {
            case 0: text += std::string(static_cast<size_t>(i % 97), 'A') + "CDEFGHIK\n"; break;
            case 1: text += "mkwv 10 tfisLL\r\nLFSSAYS\r\n"; break;
            case 2: text += "PEP-TIDE\n"; break;
            case 3: break;
            case 4: text += std::string(12'000, 'W') + "\n"; break;
        }
    }
    return text;
}

std::vector<Seen> direct(const std::string& text) {
    SequenceSource source;
    EXPECT_TRUE(source.openBuffer(text));
    std::vector<Seen> seen;
    SequenceEntry entry;
    while (source.next(entry)) seen.push_back({entry.name, entry.residues, entry.length, entry.number, entry.cut});
    return seen;
}

TEST(ReadAhead, GivesTheReadersEntriesInOrderForAnyBatchSize) {
    const std::string text = mixedFasta(1000);
    const std::vector<Seen> expected = direct(text);
    ASSERT_EQ(expected.size(), 1000u);
    for (size_t batch : {1u, 7u, 64u, 300u}) {
        SequenceSource source;
        ASSERT_TRUE(source.openBuffer(text));
        ReadAhead ahead(source, batch);
        std::vector<Seen> seen;
        while (SequenceEntry* entry = ahead.next())
            seen.push_back({entry->name, entry->residues, entry->length, entry->number, entry->cut});
        EXPECT_EQ(seen, expected) << "batch " << batch;
        EXPECT_EQ(ahead.next(), nullptr);
        EXPECT_FALSE(source.failed());
    }
}

TEST(ReadAhead, StopsCleanlyHalfWayAndOnAnEmptyFile) {
    const std::string text = mixedFasta(2000);
    for (int taken : {0, 1, 500}) {
        SequenceSource source;
        ASSERT_TRUE(source.openBuffer(text));
        ReadAhead ahead(source, 16);
        for (int i = 0; i < taken; ++i) ASSERT_NE(ahead.next(), nullptr);
    }   // destroyed with the reader thread mid-file
    SequenceSource empty;
    ASSERT_TRUE(empty.openBuffer(">only\n"));
    {
        ReadAhead ahead(empty);
        SequenceEntry* entry = ahead.next();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, "only");
        EXPECT_EQ(ahead.next(), nullptr);
    }
}

TEST(ReadAhead, EntriesBeforeABrokenCompressedFileComeOutThenTheError) {
    std::string text = mixedFasta(300);
    uLongf size = compressBound(static_cast<uLong>(text.size())) + 64;
    std::string packed(size, '\0');
    // A gzip member (window bits 15 + 16) cut in the middle.
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(text.data());
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out / 2);
    deflateEnd(&stream);

    const std::vector<Seen> before = direct(packed);
    SequenceSource source;
    ASSERT_TRUE(source.openBuffer(packed));
    ReadAhead ahead(source, 8);
    size_t count = 0;
    while (ahead.next()) ++count;
    EXPECT_TRUE(source.failed());
    EXPECT_EQ(count, before.size());
    EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace korva
