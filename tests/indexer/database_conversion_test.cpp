#include "indexer/database_conversion.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "indexer/index_files.h"
#include "indexer/indexer_settings.h"
#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

using test::ScratchFolder;

std::vector<std::string> allLines(DatabaseLineReader& reader, std::vector<int64_t>* starts = nullptr) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) {
        lines.push_back(line);
        if (starts) starts->push_back(reader.lineStart());
    }
    return lines;
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DatabaseLineReader, ReadsLfCrLfAndAnUnendedLastLineWithTrueOffsets) {
    DatabaseLineReader reader;
    reader.openBuffer("ab\r\ncd\n\nlast");
    std::vector<int64_t> starts;
    EXPECT_EQ(allLines(reader, &starts), (std::vector<std::string>{"ab", "cd", "", "last"}));
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 4, 7, 8}));
    EXPECT_FALSE(reader.lastLineEnded());
    EXPECT_EQ(reader.offset(), 12);
}

TEST(DatabaseLineReader, ReadsGzipAndLinesLongerThanItsBuffer) {
    ScratchFolder folder;
    const std::string longLine(3'000'000, 'M');
    const std::string text = ">x\n" + longLine + "\nEND\n";
    const std::string path = folder.file("db.fa.gz");
    gzFile gz = gzopen(path.c_str(), "wb");
    gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
    gzclose(gz);
    DatabaseLineReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    std::vector<int64_t> starts;
    const std::vector<std::string> lines = allLines(reader, &starts);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(starts[2], static_cast<int64_t>(3 + longLine.size() + 1));
    EXPECT_FALSE(reader.open(folder.file("missing")));
}

// Three entries: a long one (past 450 lines) with an ID past 10 characters and the current DE layout, one without
// a DE line and with the old layout's fields, and a last one whose "//" line is missing. LF-only, as on Linux.
std::string flatFixture() {
    std::string flat = "ID   LONGNAME_OF_HUMAN      Reviewed;         600 AA.\n"
                       "AC   P12345; Q99999;\n"
                       "DE   RecName: Full=Protein kinase X {ECO:0000305};\n"
                       "DE   AltName: Full=Something else;\n"
                       "OS   Homo sapiens (Human).\n";
    for (int i = 0; i < 500; ++i) flat += "FT   HELIX         1     2\n";
    flat += "SQ   SEQUENCE   70 AA;  1 MW;  X CRC64;\n"
            "     MKTAYIAKQR QISFVKSHFS RQLEERLGLI EVQAPILSRV GDGTQDNLSG\n"
            "     AEKAVQVKVK ALPDAQFEVV\n"
            "//\n"
            "ID   SHORT_ECOLI STANDARD;      PRT;    12 AA.\n"
            "AC   P00001;\n"
            "OS   Escherichia coli.\n"
            "SQ   SEQUENCE   12 AA;\n"
            "     ACDEFGHIKL MN\n"
            "//\n"
            "ID   NOEND_YEAST\n"
            "AC   Q00002;\n"
            "DE   Old style description.\n"
            "SQ   SEQUENCE   5 AA;\n"
            "     WWWWW\n";
    return flat;
}

TEST(SwissProtConversion, KeepsLongEntriesWholeNamesAndIndexesBytesWritten) {
    ScratchFolder folder;
    const std::string flat = flatFixture();
    const std::string flatPath = folder.write("uniprot.dat", flat);
    const ConversionResult result = convertSwissProt(flatPath, folder.file("SWISS"));
    ASSERT_EQ(result.status, ConversionStatus::Done) << result.error;
    EXPECT_EQ(result.read, 3);
    EXPECT_EQ(result.written, 3);
    const std::string fasta = test::readFile(folder.file("SWISS.SEQ"));
    EXPECT_EQ(fasta,
              ">sp|P12345|LONGNAME_OF_HUMAN Protein kinase X - Homo sapiens (Human)\r\n"
              "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVK\r\n"
              "ALPDAQFEVV\r\n"
              ">sp|P00001|SHORT_ECOLI Unnamed sequence - Escherichia coli\r\n"
              "ACDEFGHIKLMN\r\n"
              ">sp|Q00002|NOEND_YEAST Old style description\r\n"
              "WWWWW\r\n");

    const auto source = openFileSource(folder.file("SWISS.IDX"));
    ASSERT_TRUE(source);
    std::string error;
    const auto records = readAnnotationIndex(*source, IndexLayout::Classic, error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 3u);
    for (const AnnotationIndexRecord& record : *records) {
        EXPECT_EQ(flat.substr(static_cast<size_t>(record.flatFileOffset), 5), "ID   ");
        EXPECT_EQ(fasta.substr(static_cast<size_t>(record.fastaOffset), 4), ">sp|");
    }
    const auto descriptor = parseConversionDescriptor(test::readFile(folder.file("SWISS.FC1")), error);
    ASSERT_TRUE(descriptor) << error;
    EXPECT_EQ(descriptor->flatFileName, "uniprot.dat");
    EXPECT_EQ(descriptor->entries, 3);
}

TEST(SwissProtConversion, CancelLeavesNoFileBehind) {
    ScratchFolder folder;
    const std::string flatPath = folder.write("in.dat", flatFixture());
    const ConversionResult result = convertSwissProt(flatPath, folder.file("OUT"), [](int64_t, int64_t) { return false; });
    EXPECT_EQ(result.status, ConversionStatus::Cancelled);
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"in.dat"});
}

// seq.dat of the EMBOSS test data against Biopython's reading of it.
TEST(SwissProtConversion, AgreesWithBiopythonOnRealData) {
    const std::string seqDat = "/usr/share/EMBOSS/test/swiss/seq.dat";
    if (!fileExists(seqDat) || std::system("/usr/bin/python3 -c 'import Bio.SeqIO' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs EMBOSS test data and Biopython";
    ScratchFolder folder;
    const ConversionResult result = convertSwissProt(seqDat, folder.file("SWISS"));
    ASSERT_EQ(result.status, ConversionStatus::Done) << result.error;
    EXPECT_EQ(result.written, 100);
    const std::string script = folder.write("compare.py", R"(
import sys
from Bio import SeqIO
want = [f"{r.id}|{r.name}\t{r.seq}" for r in SeqIO.parse(sys.argv[1], "swiss")]
got = []
for r in SeqIO.parse(sys.argv[2], "fasta"):
    parts = r.id.split("|")
    got.append(f"{parts[1]}|{parts[2]}\t{r.seq}")
print("same" if want == got else f"differ {len(want)} {len(got)}")
)");
    EXPECT_EQ(test::commandOutput("/usr/bin/python3 " + script + " " + seqDat + " " + folder.file("SWISS.SEQ")), "same\n");
    if (!test::commandOutput("command -v samtools").empty())
        EXPECT_EQ(std::system(("samtools faidx " + folder.file("SWISS.SEQ") + " 2>/dev/null").c_str()), 0);
    if (!test::commandOutput("command -v seqkit").empty())
        EXPECT_NE(test::commandOutput("seqkit stats -T " + folder.file("SWISS.SEQ") + " 2>/dev/null").find("\t100\t"),
                  std::string::npos);
    const auto source = openFileSource(folder.file("SWISS.IDX"));
    std::string error;
    const auto records = readAnnotationIndex(*source, IndexLayout::Classic, error);
    ASSERT_TRUE(records) << error;
    const std::string flat = test::readFile(seqDat);
    const std::string fasta = test::readFile(folder.file("SWISS.SEQ"));
    ASSERT_EQ(records->size(), 100u);
    for (const AnnotationIndexRecord& record : *records) {
        EXPECT_EQ(flat.substr(static_cast<size_t>(record.flatFileOffset), 2), "ID");
        EXPECT_EQ(fasta[static_cast<size_t>(record.fastaOffset)], '>');
    }
}

TEST(NonRedundantHeaders, CutAtTheLastBlankNearTheMaximum) {
    struct Case {
        std::string header;
        int max;
        std::string want;
    } cases[] = {
        {"0123456789 abcdefghi", 20, "0123456789 abcdefghi"},   // exactly the maximum stays whole
        {"0123456789 abcdefghij", 20, "0123456789"},           // one longer goes back to the blank
        {"0123456789 abcdefghi jk", 20, "0123456789 abcdefghi"},   // unless the cut falls on a word's end
        {"01234567890123456789x", 20, "01234567890123456789"}, // no blank: cut at the maximum
        {"ab cdefghijklmnopqrstuvwxyz", 20, "ab cdefghijklmnopqrs"},   // blank too far back
        {"gi|1|ref|NP_1| kinase\x01gi|2| other", 200, "gi|1|ref|NP_1| kinase gi|2| other"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortenedHeader(c.header, c.max), c.want) << c.header;
}

TEST(NonRedundantHeaders, EmblSpeciesSurvivesTheCut) {
    EXPECT_EQ(emblHeader("SW:P1 kinase [Homo sapiens]", 200), "SW:P1 kinase #Homo sapiens");
    EXPECT_EQ(emblHeader("SW:P1 a very long description text here [Homo sapiens]", 30), "SW:P1 a very #Homo sapiens");
    EXPECT_EQ(emblHeader("SW:P1 no species", 200), "SW:P1 no species");
    // A "[" within the first ten characters is no species.
    EXPECT_EQ(emblHeader("[x] short]", 200), "[x] short]");
}

TEST(NonRedundantConversion, WrapsResiduesEndsAtStarAndRaisesOnRequest) {
    const std::string input = ">a one\nMKlv*IGNORED\nMORE\n>b\r\nAC\r\nDE\r\n>c\n";
    std::string out;
    NonRedundantOptions options;
    ConversionResult result = convertNonRedundantText(input, options, out);
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(out, ">a one\r\nMKlv\r\n>b\r\nACDE\r\n>c\r\n");
    out.clear();
    options.upperCase = true;
    convertNonRedundantText(std::string(">x\n") + std::string(130, 'a') + "\n", options, out);
    EXPECT_EQ(out, ">x\r\n" + std::string(60, 'A') + "\r\n" + std::string(60, 'A') + "\r\n" + std::string(10, 'A') + "\r\n");
}

TEST(NonRedundantConversion, RefusesItsInputAsOutput) {
    ScratchFolder folder;
    const std::string in = folder.write("nr.fa", ">a\nMK\n");
    EXPECT_EQ(convertNonRedundant(in, in, {}).error, "Output file name has to be different from input name");
}

TEST(LineEndConversion, MatchesUnixToDosAndLeavesDosTextAlone) {
    ScratchFolder folder;
    struct Case {
        std::string in, want;
    } cases[] = {
        {">a\nMK\n", ">a\r\nMK\r\n"},
        {">a\r\nMK\r\n", ">a\r\nMK\r\n"},
        {">a\n" + std::string(1000, 'M') + "\nlast", ">a\r\n" + std::string(1000, 'M') + "\r\nlast"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string path = folder.write("db.fa", c.in);
        const ConversionResult result = convertLineEnds(path, "", false);
        ASSERT_EQ(result.status, ConversionStatus::Done) << result.error;
        EXPECT_EQ(test::readFile(path), c.want);
        if (!test::commandOutput("command -v unix2dos").empty()) {
            folder.write("u.in", c.in);
            std::system(("unix2dos -q -n " + folder.file("u.in") + " " + folder.file("u.out")).c_str());
            EXPECT_EQ(test::readFile(folder.file("u.out")), c.want);
        }
    }
}

TEST(LineEndConversion, AccessionOnlyHeadersGetADescriptionAndAFailureKeepsTheInput) {
    ScratchFolder folder;
    const std::string path = folder.write("db.fa", ">P1\nMK\n>P2 has one\nMK\n");
    ASSERT_EQ(convertLineEnds(path, "", true).status, ConversionStatus::Done);
    EXPECT_EQ(test::readFile(path), ">P1 P1\r\nMK\r\n>P2 has one\r\nMK\r\n");
    const std::string original = ">P1\nMK\n";
    folder.write("db.fa", original);
    injectWriteFailureForTesting(2);
    EXPECT_EQ(convertLineEnds(path, "", false).status, ConversionStatus::Failed);
    injectWriteFailureForTesting(0);
    EXPECT_EQ(test::readFile(path), original);
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"db.fa"});
}

std::string entry(const std::string& name, const std::string& residues) { return ">" + name + "\n" + residues + "\n"; }

TEST(CompositionFilter, KeepsWhatPassesCompositionAndMass) {
    FilterOptions all;
    all.low.fill(0);
    all.high.fill(100);
    all.ignoreMass = true;
    EXPECT_TRUE(filterAccepts("WWWWWWWWWWW", all));
    EXPECT_FALSE(filterAccepts("WWWWWWWWWW", all));   // fewer than 11 residues
    FilterOptions defaults;
    defaults.ignoreMass = true;
    EXPECT_FALSE(filterAccepts("WWWWWWWWWWW", defaults));   // 100 % W is over 20 %
    EXPECT_TRUE(filterAccepts("ACDEFGHIKLMNPQRSTVWY", defaults));
    // Mass: 11 G weigh 11 * 57052 + 18015 = 645587 mDa.
    FilterOptions mass;
    mass.ignoreComposition = true;
    mass.lowKda = 0.6455;
    mass.highKda = 0.6456;
    EXPECT_TRUE(filterAccepts("GGGGGGGGGGG", mass));
    std::swap(mass.lowKda, mass.highKda);
    EXPECT_TRUE(filterAccepts("GGGGGGGGGGG", mass));
    mass.lowKda = 0.6456;
    mass.highKda = 1;
    EXPECT_FALSE(filterAccepts("GGGGGGGGGGG", mass));
    // Titin-sized sums do not overflow.
    mass.lowKda = 3000;
    mass.highKda = 5000;
    EXPECT_TRUE(filterAccepts(std::string(30'000, 'W') + std::string(4'000, 'G'), mass) ==
                (30'000 * 186213.0 + 4'000 * 57052.0 + 18015 <= 5e9 && 30'000 * 186213.0 + 4'000 * 57052.0 >= 3e9));

    ScratchFolder folder;
    const std::string in = folder.write("db.fa", entry("short", "MKV") + entry("all w", std::string(11, 'W')) +
                                                      entry("mixed", "ACDEFGHIKLMNPQRSTVWY"));
    ConversionResult result = filterDatabase(in, folder.file("DBSORT.DAT"), all);
    ASSERT_EQ(result.status, ConversionStatus::Done) << result.error;
    EXPECT_EQ(result.read, 3);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(test::readFile(folder.file("DBSORT.DAT")), ">all w\r\nWWWWWWWWWWW\r\n>mixed\r\nACDEFGHIKLMNPQRSTVWY\r\n");
    FilterOptions neither;
    neither.ignoreComposition = neither.ignoreMass = true;
    EXPECT_EQ(filterDatabase(in, folder.file("x"), neither).error, "Cannot ignore both composition and mass!");
}

TEST(AppendDatabase, AddsALineEndRefusesItselfAndRollsBackOnCancel) {
    ScratchFolder folder;
    const std::string db = folder.write("db.fa", ">a\r\nMK");
    const std::string add = folder.write("add.fa", ">b\nMV\n");
    ConversionResult result = appendDatabase(db, add);
    ASSERT_EQ(result.status, ConversionStatus::Done) << result.error;
    EXPECT_EQ(test::readFile(db), ">a\r\nMK\r\n>b\nMV\n");
    EXPECT_NE(result.note.find("index"), std::string::npos);
    EXPECT_EQ(appendDatabase(db, db).status, ConversionStatus::Failed);
    std::filesystem::create_symlink(db, folder.file("link.fa"));
    EXPECT_EQ(appendDatabase(db, folder.file("link.fa")).status, ConversionStatus::Failed);
    const std::string before = test::readFile(db);
    EXPECT_EQ(appendDatabase(db, add, [](int64_t, int64_t) { return false; }).status, ConversionStatus::Cancelled);
    EXPECT_EQ(test::readFile(db), before);
    EXPECT_EQ(appendDatabase(folder.file("none.fa"), add).error, "No sequence file loaded!");
}

TEST(PeekDatabase, NamesTheKindAndShowsTheHead) {
    ScratchFolder folder;
    const std::string dos = folder.write("dos.fa", ">a b\r\nMKV\r\n");
    EXPECT_EQ(peekDatabase(dos), "Database: " + dos +
                                     "\r\nFastA format: Yes\r\nFormat: ASCII - DOS\r\n\r\n----------------------------\r\n"
                                     ">a b\r\nMKV\r\n");
    EXPECT_NE(peekDatabase(folder.write("lf.fa", ">a b\nMKV\n")).find("Format: ASCII - VMS"), std::string::npos);
    EXPECT_NE(peekDatabase(folder.write("empty", "")).find("FastA format: No\r\nFormat: Zero file size"),
              std::string::npos);
    EXPECT_NE(peekDatabase(folder.file("gone")).find("Format: File not present"), std::string::npos);
    const std::string big = folder.write("big.fa", ">a\n" + std::string(20000, 'M'));
    const std::string peek = peekDatabase(big);
    EXPECT_TRUE(peek.ends_with("\r\n>a\n" + std::string(kPeekBytes - 3, 'M')));
}

TEST(PlainTextConversion, NumbersEntriesAndKeepsAnUnendedLastOne) {
    std::string out;
    const std::string input = "MKVL AAGG*\nTOO*\n" + std::string(10'500, 'W') + "*\nABCDEFG";
    const ConversionResult result = convertPlainTextBytes(input, out);
    EXPECT_EQ(result.read, 4);
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(out.substr(0, 40), ">000001; Seq. 8 res\r\nMKVLAAGG\r\n>000002; ");
    EXPECT_NE(out.find(">000002; Seq. 10500 res\r\n"), std::string::npos);
    EXPECT_NE(out.find(">000003; Seq. 7 res\r\nABCDEFG\r\n"), std::string::npos);
}

TEST(IndexerSettings, DefaultsRoundTripAndKeepOtherKeys) {
    ScratchFolder folder;
    const std::string path = indexerSettingsPath(folder.path());
    EXPECT_EQ(path, folder.file("sorvik.ini"));
    IndexerSettings settings = readIndexerSettings(path, folder.path());
    EXPECT_EQ(settings.databaseFolder, folder.path());
    EXPECT_TRUE(settings.blastFolder.empty());
    folder.write("SORVIK.INI", "[DIRECTORIES]\r\nBLAST=/usr/bin\r\n[OTHER]\r\nX=1\r\n");
    EXPECT_EQ(indexerSettingsPath(folder.path()), folder.file("SORVIK.INI"));
    settings = readIndexerSettings(folder.file("SORVIK.INI"), folder.path());
    EXPECT_EQ(settings.blastFolder, "/usr/bin/");
    settings.databaseFolder = "/data/db/";
    ASSERT_TRUE(writeIndexerSettings(folder.file("SORVIK.INI"), settings));
    EXPECT_EQ(readIndexerSettings(folder.file("SORVIK.INI"), "/x/").databaseFolder, "/data/db/");
    EXPECT_NE(test::readFile(folder.file("SORVIK.INI")).find("X=1"), std::string::npos);
}

}  // namespace
}  // namespace korva
