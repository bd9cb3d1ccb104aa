#include "indexer/database_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace korva {
namespace {

TEST(DatabaseFormat, TextKindOfFirstBytes) {
    struct Case {
        std::string head;
        bool forIndexer;
        TextFileKind kind;
    };
    const Case cases[] = {
        {"", false, kTextFileEmpty},
        {">a\r\nMK\r\n", false, kTextFileDos},
        {">a\nMK\n", false, kTextFileLfOnly},
        {std::string(">a\n\x02", 4), true, kTextFileBinary},
        // Tabs and NCBI's Ctrl-A are header text to the indexer, not to the general test.
        {">a\tb\n", false, kTextFileBinary},
        {">a\tb\x01" "c\n", true, kTextFileLfOnly},
        // Only the first 1,000 bytes are looked at.
        {std::string(1000, 'A') + '\x02', false, kTextFileLfOnly},
    };
    for (const Case& c : cases) EXPECT_EQ(textFileKind(c.head, c.forIndexer), c.kind) << c.head;
}

TEST(DatabaseFormat, TextFormatFromHeaderLengths) {
    const std::string longEntry = ">sp|P02768|ALBU_HUMAN Serum albumin\n" + std::string(2500, 'A') + "\n";
    struct Case {
        std::string head;
        TextFileKind kind;
        int format;
    };
    const Case cases[] = {
        {">P1;CCHU\r\ncytochrome c\r\nGDVEK\r\n>P1;CCBO\r\nbovine\r\nGDV\r\n", kTextFileDos, 1},
        {">sp|P02768|ALBU_HUMAN Serum albumin\r\nMKW\r\n", kTextFileDos, 2},
        {">sp|P1|A_B long enough header\nMK\n>sp|P2|A_B xyzw\nMK\n>sp|P3|A_B xyzw\nMK\n", kTextFileLfOnly, 3},
        {">P1;CCHU\ncyt\nGD\n>P1;CCBO\nbov\nGD\n>P1;CCHO\nhor\nGD\n", kTextFileLfOnly, 4},
        // One long first entry: its header alone says the format.
        {longEntry + longEntry, kTextFileLfOnly, 3},
        {"no header here\r\n", kTextFileDos, 0},
        {std::string(1950, 'A') + "\n>P1;X\n", kTextFileLfOnly, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(databaseTextFormat(c.head, c.kind), c.format) << c.head.substr(0, 40);
}

TEST(DatabaseFormat, TypeCodeAndProposal) {
    struct Code {
        int format, position, code;
    };
    for (const Code& c : {Code{3, 0, 3}, Code{3, 1, 5}, Code{3, 6, 10}, Code{3, 7, 11}, Code{2, 7, 16}, Code{2, 6, 2},
                          Code{1, 7, 1}, Code{4, 3, 4}, Code{0, 5, 0}})
        EXPECT_EQ(databaseTypeCode(c.format, c.position), c.code) << c.format << "/" << c.position;

    EXPECT_EQ(proposedDatabaseType(">sp|P02768|ALBU_HUMAN Serum\nMK\n", 3), kTypeSwissProt);
    EXPECT_EQ(proposedDatabaseType(">IPI:IPI00000001.2|X Tax_Id=9606 y\r\nMK\r\n", 2), kTypeIpi);
    EXPECT_EQ(proposedDatabaseType(">tr|A0A0|X_Y something\nMK\n", 3), 0);
    EXPECT_EQ(proposedDatabaseType(">sp|P1;X\nMK\n", 4), 0);
    EXPECT_EQ(databaseTypeFromName("embl-nr"), 4);
    EXPECT_FALSE(databaseTypeFromName("EMBL nr"));
}

TEST(DatabaseFormat, RefusalsSayWhatToDo) {
    test::ScratchFolder folder;
    EXPECT_NE(notIndexableReason(folder.write("x.gz", std::string("\x1f\x8b\x08\x00", 4))).find("gunzip"),
              std::string::npos);
    EXPECT_NE(notIndexableReason(folder.write("x.dat", "ID   ALBU_HUMAN Reviewed; 609 AA.\nAC   P02768;\n"))
                  .find("korva convert --to fasta"),
              std::string::npos);
    EXPECT_EQ(notIndexableReason(folder.write("x.txt", "just text\n")), "File is not in FastA format!");
    EXPECT_EQ(notIndexableReason(folder.file("missing.fasta")), "no such file");
    EXPECT_EQ(notIndexableReason(folder.write("ok.fasta", ">sp|P1|A_B some protein\nMK\n")), "");
}

}  // namespace
}  // namespace korva
