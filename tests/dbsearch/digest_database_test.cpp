#include "dbsearch/digest_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/mass_table.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

std::string padded30(std::string s) {
    s.resize(30, ' ');
    return s;
}


class DigestDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korva_digestdb_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        table_ = defaultMassTable();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    DigestBuildResult build(const std::string& fasta, const std::string& name, DigestBuildRequest request = {}) {
        request.databasePath = fasta;
        request.base = (dir_ / name).string();
        if (request.condition.empty()) request.condition = "/K/R-\\P";
        request.enzyme = "Trypsin";
        return BuildDigestDatabase(request, table_);
    }
    // Average and monoisotopic mass of a free peptide in mDa, in floating point.
    std::array<double, 2> peptideMass(std::string_view residues) const {
        const auto& n = table_.terminals.nTerminal[0].mass;
        const auto& c = table_.terminals.cTerminal[0].mass;
        return {StringMass(table_, kAverageMass, residues, n[kAverageMass] + c[kAverageMass]) * 1000,
                StringMass(table_, kMonoMass, residues, n[kMonoMass] + c[kMonoMass]) * 1000};
    }

    fs::path dir_;
    MassTable table_;
};

// Three proteins, CR LF line ends, one with a lower-case and a digit-laden line, one empty.
TEST_F(DigestDatabaseTest, ThreeProteinDatabase) {
    const std::string fasta =
        ">P1 first protein of three\r\nMKWVTFISLLR\r\nGAKPEK\r\n"
        ">P2 second protein of three\r\nacdek 12 rr*XXXX\r\n"
        ">P3 empty protein at the end\r\n";
    const std::string path = write("three.fasta", fasta);
    DigestBuildRequest request;
    request.peptideList = true;
    request.comment = "three";
    const DigestBuildResult result = build(path, "three_db", request);
    ASSERT_EQ(result.status, DigestBuildStatus::Done) << result.error;
    EXPECT_EQ(result.entries, 3);
    EXPECT_EQ(result.formatCode, kFormat2LineDos);

    const auto proteins = ParseDa2(slurp((dir_ / "three_db.DA2").string()));
    ASSERT_TRUE(proteins);
    ASSERT_EQ(proteins->size(), 3u);
    const std::vector<std::vector<std::string>> expected = {{"MK", "WVTFISLLR", "GAKPEK"}, {"ACDEK", "R", "R"}, {}};
    const std::vector<std::string> whole = {"MKWVTFISLLRGAKPEK", "ACDEKRR", ""};
    int64_t position = 0;
    for (size_t p = 0; p < 3; ++p) {
        const DigestProtein& protein = (*proteins)[p];
        EXPECT_EQ(protein.position, position);
        position += 2 + 2 * static_cast<int64_t>(protein.peptides.size());
        ASSERT_EQ(protein.peptides.size(), expected[p].size()) << p;
        double proteinMass = 18015;
        for (char c : whole[p]) proteinMass += table_.entryFor(c).milliMass[kAverageMass];
        EXPECT_EQ(protein.proteinMass, static_cast<int32_t>(proteinMass));
        for (size_t k = 0; k < expected[p].size(); ++k) {
            const auto mass = peptideMass(expected[p][k]);
            EXPECT_NEAR(protein.peptides[k][0], mass[0], 1.0) << expected[p][k];
            EXPECT_NEAR(protein.peptides[k][1], mass[1], 1.0) << expected[p][k];
        }
    }
    // GAKPEK: 57.02146+71.03711+128.09496+97.05276+129.04259+128.09496 + 18.01056 = 628.35440 Da mono.
    EXPECT_EQ((*proteins)[0].peptides[2][1], 628354);

    const std::string nam = slurp((dir_ / "three_db.NAM").string());
    ASSERT_EQ(nam.size(), 3 * kNamRecordSize);
    EXPECT_EQ(nam.substr(0, 40), "P1        P1 first protein of three     ");
    EXPECT_EQ(nam[40], 1);
    const auto names = ParseNam(nam, false);
    ASSERT_TRUE(names);
    EXPECT_EQ((*names)[1].offset, fasta.find(">P2"));
    EXPECT_EQ((*names)[2].offset, fasta.find(">P3"));

    const std::string txt = slurp((dir_ / "three_db.TXT").string());
    EXPECT_NE(txt.find("\t  1-  2\tMK\tP1        \n"), std::string::npos) << txt;
    EXPECT_NE(txt.find("\t  7-  7\tR\tP2        \n"), std::string::npos) << txt;

    const OnLineStatus online = DatabaseOnLine((dir_ / "three_db").string());
    ASSERT_TRUE(online.ok) << online.error;
    EXPECT_EQ(online.info.entries, 3);
    EXPECT_EQ(online.info.databaseType, "KORVA 3.0");
    EXPECT_EQ(online.info.massKind, "ave/mono");
    EXPECT_EQ(online.info.comment, "three");
    EXPECT_EQ(online.info.spare1, CysStateTag(table_));
    EXPECT_EQ(online.info.dataFiles, std::vector<std::string>{fs::path(path).lexically_normal().string()});
}

// Offsets are the bytes of each ">", as grep -b would give them, whatever the line ends.
TEST_F(DigestDatabaseTest, OffsetsExactForAnyLineEnds) {
    for (const std::string& fasta : {std::string(">A1 x\nMKR\nGGK\n>B2 y\nPEPTIDE\n>C3\nK\n"),
                                     std::string(">A1 x\r\nMKR\r\nGGK\r\n>B2 y\r\nPEPTIDE\r\n>C3\r\nK"),
                                     std::string(">A1 x\r\nMKR\nGGK\r\n\n>B2 y\nPEPTIDE\r\n>C3\nK\r\n")}) {
        const DigestBuildResult result = build(write("mixed.fasta", fasta), "mixed");
        ASSERT_EQ(result.status, DigestBuildStatus::Done) << result.error;
        const auto names = ParseNam(slurp((dir_ / "mixed.NAM").string()), false);
        ASSERT_TRUE(names);
        std::vector<uint64_t> expected;
        for (size_t at = fasta.find('>'); at != std::string::npos; at = fasta.find('>', at + 1)) expected.push_back(at);
        std::vector<uint64_t> got;
        for (const NamRecord& r : *names) got.push_back(r.offset);
        EXPECT_EQ(got, expected) << fasta;
    }
}

TEST_F(DigestDatabaseTest, LongProteinsWholeAndCapped) {
    // 5,000 tryptic peptides "GK": the first 4,000 are kept and the protein counts as capped; a long protein
    // without sites keeps its whole mass.
    std::string many;
    for (int k = 0; k < 5000; ++k) many += "GK";
    const std::string longOne(12000, 'A');
    const DigestBuildResult result = build(write("long.fasta", ">MANY\n" + many + "\n>LONG\n" + longOne + "\n"), "long");
    ASSERT_EQ(result.status, DigestBuildStatus::Done) << result.error;
    EXPECT_EQ(result.capped, 1);
    const auto proteins = ParseDa2(slurp((dir_ / "long.DA2").string()));
    ASSERT_TRUE(proteins);
    EXPECT_EQ((*proteins)[0].peptides.size(), 4000u);
    ASSERT_EQ((*proteins)[1].peptides.size(), 1u);
    EXPECT_NEAR((*proteins)[1].peptides[0][0], peptideMass(longOne)[0], 1.0);
}

TEST_F(DigestDatabaseTest, FailuresLeaveThePreviousDatabaseWhole) {
    const std::string path = write("db.fasta", ">A\nMKRGGK\n>B\nPEPTIDEK\n>C\nKKKK\n");
    ASSERT_EQ(build(path, "keep").status, DigestBuildStatus::Done);
    const std::string before = slurp((dir_ / "keep.DA2").string());

    DigestBuildRequest failing;
    failing.failAfterBytes = 40;
    const DigestBuildResult failed = build(path, "keep", failing);
    EXPECT_EQ(failed.status, DigestBuildStatus::Failed);
    EXPECT_FALSE(failed.error.empty());

    DigestBuildRequest cancelling;
    cancelling.progress = [](int64_t) { return false; };
    EXPECT_EQ(build(path, "keep", cancelling).status, DigestBuildStatus::Aborted);
    EXPECT_EQ(build(path, "fresh", cancelling).status, DigestBuildStatus::Aborted);

    EXPECT_EQ(slurp((dir_ / "keep.DA2").string()), before);
    EXPECT_TRUE(DatabaseOnLine((dir_ / "keep").string()).ok);
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        EXPECT_NE(name.rfind("fresh", 0), 0u) << name;
    }

    DigestBuildRequest badRule;
    badRule.condition = "-";
    const DigestBuildResult invalid = build(path, "bad", badRule);
    EXPECT_EQ(invalid.status, DigestBuildStatus::Failed);
    EXPECT_NE(invalid.error.find("Error in cleavage definition!"), std::string::npos);
    EXPECT_EQ(build(path, "bad.name").status, DigestBuildStatus::Failed);
    EXPECT_FALSE(fs::exists(dir_ / "bad.name.DA2"));
}

TEST_F(DigestDatabaseTest, PirFilesChainAsDataFiles) {
    write("PIR1.SEQ", ">P1;AAA1\nfirst\nMKR*\n");
    write("PIR2.SEQ", ">P1;BBB2\nsecond\nGGK*\n>P1;CCC3\nthird\nWW*\n");
    DigestBuildRequest request;
    request.formatOverride = kFormat3LineDos;
    const DigestBuildResult result = build((dir_ / "PIR1.SEQ").string(), "pir", request);
    ASSERT_EQ(result.status, DigestBuildStatus::Done) << result.error;
    EXPECT_EQ(result.dataFiles, 2);
    const auto names = ParseNam(slurp((dir_ / "pir.NAM").string()), false);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 3u);
    EXPECT_EQ((*names)[0].dataFile, 1);
    EXPECT_EQ((*names)[1].dataFile, 2);
    EXPECT_EQ((*names)[2].dataFile, 2);
    EXPECT_EQ((*names)[2].offset, 21u);
    EXPECT_EQ((*names)[1].description, padded30("second"));
    EXPECT_EQ(DatabaseOnLine((dir_ / "pir").string()).info.dataFiles.size(), 2u);
}

TEST(DigestEntryLabels, PerFormat) {
    struct Case {
        int format;
        std::string header, next, accession, description;
    };
    const Case cases[] = {
        {kFormat3LineDos, ">P1;CCHU", "Cytochrome c - human", "CCHU", "Cytochrome c - human"},
        {kFormat3LineDos, ">no semicolon here", "desc", "", "desc"},
        {kFormat2LineDos, ">IPI:IPI00000001.2|SWISS", "", "00000001.2", "IPI:IPI00000001.2|SWISS"},
        {kFormat2LineDos, ">ABCDEFGHIJKLMN rest", "", "ABCDEFGHIJ", "ABCDEFGHIJKLMN rest"},
        {kFormatSwiss, ">sp|P12345|ALBU_HUMAN Serum albumin", "", "sp|P12345", "sp|P12345|ALBU_HUMAN Serum albu"},
        {kFormatSwiss, ">P12345 ALBU", "", "P12345", "P12345 ALBU"},
        {kFormatEmblNr, ">/:swiss|P02769|ALBU_BOVIN SERUM ALBUMIN", "", "sp_P02769", "SERUM ALBUMIN"},
        {kFormatEmblNr, ">/:other|X1|Y", "", "othX1", ""},
        {kFormat2LineVms, ">P1;CCHU cyt", "", "CCHU", "P1;CCHU cyt"},
        {kFormat3LineVms, ">LONGWORDNOSEMI x", "the description", "LONGWORDNO", "the description"},
    };
    for (const Case& c : cases) {
        const EntryLabels labels = DigestEntryLabels(c.format, c.header, c.next);
        std::string acc = c.accession;
        acc.resize(10, ' ');
        EXPECT_EQ(labels.accession, acc) << c.header;
        EXPECT_EQ(labels.description, padded30(c.description)) << c.header;
    }
}

TEST(DigestFormat, Detection) {
    struct Case {
        std::string head, name;
        int code;
    };
    const std::string longHeader = ">sp|P12345|ALBU_HUMAN Serum albumin";
    const Case cases[] = {
        {">P1;A\r\nd\r\nMK\r\n>P1;B\r\nd\r\nGG\r\n", "x.seq", kFormat3LineDos},
        {longHeader + "\r\nMK\r\n" + longHeader + "\r\nGG\r\n", "db.fasta", kFormat2LineDos},
        {longHeader + "\r\nMK\r\n" + longHeader + "\r\nGG\r\n", "/data/swiss.dat", kFormatSwiss},
        {">/:swiss|P1|ALBUMIN_HUMAN x\r\nMK\r\n", "nr.dat", kFormatEmblNr},
        {"no headers\r\nat all\r\n", "x", kFormatUnknown},
        {">A;1\nd\nMK\n>B;2\nd\nGG\n>C;3\nd\nKK\n", "x", kFormat3LineVms},
        {">ABCDEFGHIJKLMNOPQRSTUVW\nMK\n>ABCDEFGHIJKLMNOPQRSTUVW\nGG\n>ABCDEFGHIJKLMNOPQRST\nKK\n", "x", kFormat2LineVms},
        {">A;1\nMK\n>B;2\nGG\n", "x", kFormatUndetermined},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectDigestFormat(c.head, c.name), c.code) << c.head;
}

TEST(DigestInfo, InfAndDescriptionRecordRoundTrip) {
    DigestInfo info;
    info.databaseType = "KORVA 3.0";
    info.databaseKind = "FastA";
    info.spare1 = "CYS SH";
    info.entries = 42;
    info.dataFiles = {"/data/a.fasta", "/data/b.fasta"};
    info.enzyme = "Trypsin";
    info.condition = "/K/R-\\P";
    info.massKind = "ave/mono";
    info.formatCode = 2;
    info.comment = std::string(100, 'c');
    info.massFile = "AA_MASS.MSS";
    const auto parsed = ParseDigestInfo(WriteDigestInfoText(info));
    ASSERT_TRUE(parsed);
    DigestInfo cut = info;
    cut.comment.resize(80);
    EXPECT_EQ(*parsed, cut);
    EXPECT_EQ(DecodeDescriptionRecord(EncodeDescriptionRecord(info)), cut);
    const auto record = EncodeDescriptionRecord(info);
    EXPECT_EQ(record[1217], 7);   // enzyme length byte
    EXPECT_EQ(record[1270], 2);
    EXPECT_EQ(record[1540], 11);

    // Older files lack the last three lines; paths written elsewhere come with a drive and backslashes.
    const auto old = ParseDigestInfo("T\nFastA\n\n\n1\n5\nC:\\DB\\X.FAS\nTrypsin\n/K/R\nave/mono\n");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->dataFiles, std::vector<std::string>{"/DB/X.FAS"});
    EXPECT_EQ(old->formatCode, 0);
    for (std::string_view bad : {"", "T\nK\n\n\n9\n5\n", "T\nK\n\n\n1\nx\na\nb\nc\nd\n", "T\nK\n\n\n2\n5\na\nb\nc\n"})
        EXPECT_FALSE(ParseDigestInfo(bad)) << bad;
}

TEST(DigestFiles, ReadersRejectDamage) {
    EXPECT_FALSE(ParseDa2(std::string("\x01\0\0", 3)));
    EXPECT_FALSE(ParseDa2(std::string("\x01\0\0\0\x10\0\0\0", 8)));   // one peptide announced, none there
    EXPECT_FALSE(ParseDa2(std::string("\xa1\x0f\0\0\0\0\0\0", 8)));   // 4,001 peptides
    EXPECT_TRUE(ParseDa2(std::string("\0\0\0\0\x10\0\0\0", 8)));
    const NamRecord record{"ACC", "desc", 3, 0x1'0000'0001ull};
    const auto wide = EncodeNamRecord(record, true);
    std::string file(kNam64HeadSize, '\0');
    file.replace(0, 10, "KORVANAM64");
    file[10] = 1;
    file.append(wide.begin(), wide.end());
    const auto back = ParseNam(file, true);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].offset, record.offset);
    EXPECT_EQ((*back)[0].dataFile, 3);
    EXPECT_FALSE(ParseNam(file.substr(kNam64HeadSize), true));
    EXPECT_FALSE(ParseNam(std::string(44, ' '), false));
    EXPECT_FALSE(ParseNam(std::string(45, ' '), false));   // data file number 32
}

TEST(DigestNames, OnlyLettersDigitsUnderscore) {
    EXPECT_TRUE(ValidDigestName("Tryp_AA_M2"));
    for (std::string_view bad : {"", "a.b", "a-b", "../x", "a/b", "a\\b", ".."}) EXPECT_FALSE(ValidDigestName(bad)) << bad;
    EXPECT_EQ(ProposedDigestName("Asp-N", "AA.MASS"), "Asp_AA_M");
    EXPECT_TRUE(ValidDigestName(ProposedDigestName("../..", "/\\..")));
}

}  // namespace
}  // namespace korva
