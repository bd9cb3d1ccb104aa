#include "indexer/index_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string le32(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}

TEST(IndexFiles, AnnotationIndexClassicWhenItFitsWideOtherwise) {
    test::ScratchFolder folder;
    std::string error;
    const std::vector<AnnotationIndexRecord> small = {{0, 0}, {530, 48}, {1200, 48}};
    const std::optional<std::string> classic = writeAnnotationIndex(folder.file("SWISS"), small, error);
    ASSERT_EQ(classic, folder.file("SWISS.IDX")) << error;
    EXPECT_EQ(test::readFile(*classic), le32(0) + le32(0) + le32(530) + le32(48) + le32(1200) + le32(48));
    auto read = readAnnotationIndex(*openFileSource(*classic), IndexLayout::Classic, error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 3u);
    EXPECT_EQ(findAnnotation(*read, 48)->flatFileOffset, 530);
    EXPECT_FALSE(findAnnotation(*read, 47));

    // A flat file past 2 GiB: the wide file replaces the classic one.
    const std::vector<AnnotationIndexRecord> large = {{0, 0}, {int64_t{3} << 30, 900}};
    ASSERT_EQ(writeAnnotationIndex(folder.file("SWISS"), large, error), folder.file("SWISS.IDX64"));
    EXPECT_FALSE(fileExists(folder.file("SWISS.IDX")));
    read = readAnnotationIndex(*openFileSource(folder.file("SWISS.IDX64")), IndexLayout::Wide, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->back().flatFileOffset, int64_t{3} << 30);

    // Records out of order, a cut record and a wrong header are refused with a reason.
    for (const auto& [bytes, layout] : {std::pair{le32(8) + le32(0) + le32(4) + le32(0), IndexLayout::Classic},
                                        std::pair{le32(8) + le32(0) + le32(4), IndexLayout::Classic},
                                        std::pair{std::string(16, 'x'), IndexLayout::Wide}}) {
        error.clear();
        EXPECT_FALSE(readAnnotationIndex(*memorySource(bytes), layout, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(IndexFiles, ConversionDescriptorAndItsAnnotationSource) {
    const ConversionDescriptor descriptor{"uniprot_sprot.dat", 46000.5, 570000};
    const std::string text = formatConversionDescriptor(descriptor);
    EXPECT_EQ(text, "DB uniprot_sprot.dat\r\nDT 46000.500000\r\nTP 6 DBtype Swiss-Prot\r\nNM 570000\r\n");
    std::string error;
    const std::optional<ConversionDescriptor> read = parseConversionDescriptor(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->flatFileName, "uniprot_sprot.dat");
    EXPECT_DOUBLE_EQ(read->created, 46000.5);
    EXPECT_EQ(read->entries, 570000);
    EXPECT_FALSE(parseConversionDescriptor("DB x\r\nDT yesterday\r\nTP 6\r\nNM 1\r\n", error));

    EXPECT_EQ(annotationSourcePath("/db", text), "/db/uniprot_sprot.dat");
    // The name comes from a file: it may not lead out of the database's folder.
    for (const char* line : {"DB ../../etc/passwd", "DB /etc/passwd", "DB ..", "DB ", "XX sprot.dat"})
        EXPECT_FALSE(annotationSourcePath("/db", line)) << line;
}

TEST(IndexFiles, DatabaseInformationReadsBackAndRefusesDamage) {
    DatabaseInformation info;
    info.database = "/db/SWISS.SEQ";
    info.size = 123456;
    info.records = 42;
    info.targetFile = "/db/SWISS.TRG";
    info.bytesScanned = 123456;
    info.largestRecord = 9000;
    info.words = 77;
    info.residues = 100000;
    info.letters[0] = 5;
    info.letters[19] = 7;
    const std::string text = formatDatabaseInformation(info);
    EXPECT_TRUE(text.starts_with("Database: /db/SWISS.SEQ\r\nSize: 123456\r\nRecords: 42\r\n"));
    std::string error;
    std::optional<DatabaseInformation> read = parseDatabaseInformation(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->letters, info.letters);
    EXPECT_EQ(read->layout, IndexLayout::Classic);

    std::string damaged = text;
    damaged.replace(damaged.find("Records: 42"), 11, "Records: 4x");
    EXPECT_FALSE(parseDatabaseInformation(damaged, error));
    EXPECT_NE(error.find("line 3"), std::string::npos);
    EXPECT_FALSE(parseDatabaseInformation(text.substr(0, 100), error));
}

// Index files that contradict themselves are reported, never read past.
TEST(IndexFiles, DamagedWordIndexIsRefusedOrReported) {
    const auto target = [](const char* word, int32_t count, int32_t start) {
        std::string key(word);
        key.resize(16, ' ');
        return key + le32(count) + le32(start);
    };
    std::string error;
    // A count reaching past the index file.
    std::optional<WordIndex> index = WordIndex::fromSources(memorySource(le32(0) + le32(40)),
                                                            memorySource(target("ALPHA", 5, -1)), nullptr,
                                                            IndexLayout::Classic, error);
    ASSERT_TRUE(index) << error;
    EXPECT_TRUE(index->findWord("alpha").empty());
    EXPECT_FALSE(index->error().empty());
    EXPECT_FALSE(index->verify().empty());
    // Offsets of a word that do not ascend.
    index = WordIndex::fromSources(memorySource(le32(40) + le32(0)), memorySource(target("ALPHA", 2, -1)), nullptr,
                                   IndexLayout::Classic, error);
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->findWord("alpha").empty());
    EXPECT_NE(index->verify().find("ascend"), std::string::npos);
    // Sizes that are no whole number of records, and a wide file without its header.
    EXPECT_FALSE(WordIndex::fromSources(memorySource("abc"), memorySource(""), nullptr, IndexLayout::Classic, error));
    EXPECT_NE(error.find("index file"), std::string::npos);
    EXPECT_FALSE(WordIndex::fromSources(memorySource(std::string(24, '\0')), memorySource(""), nullptr,
                                        IndexLayout::Wide, error));
}

}  // namespace
}  // namespace korva
