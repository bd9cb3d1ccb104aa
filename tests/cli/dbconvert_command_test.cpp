/*
 * Runs the dbconvert, dbfilter, dbappend and dbpeek commands in-process on small files in the
 * fixture's folder, checking the summary table on stdout and the exact bytes written. Converted
 * files use CRLF line ends. The output name comes from --out, from a fixed name for the nr kinds,
 * or from the input's stem for text, while crlf rewrites its input in place. Refusals are checked
 * by exit code and message, and the database file they were given must be unchanged afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

// No command name is given, so each run starts with the subcommand.
class DbCommands : public CommandLineTest {};

TEST_F(DbCommands, ConvertsEachKindBesideItsInput) {
    const std::string flat = folder.write("uniprot.dat",
                                          "ID   ALBU_HUMAN Reviewed; 5 AA.\nAC   P02768;\nDE   RecName: Full=Albumin;\n"
                                          "OS   Homo sapiens.\nSQ   SEQUENCE 5 AA;\n     MKWVT\n//\n");
    Result result = run({"dbconvert", "swissprot", flat, "--out", "HSA"});
    ASSERT_EQ(result.code, 0) << result.err;
    auto rows = rowsOf(result.out);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"input", "output", "read", "written", "skipped"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{flat, folder.file("HSA.SEQ"), "1", "1", "0"}));
    // The flat entry's accession, ID, name and species become a single header line, and an index
    // file is written beside the output.
    EXPECT_EQ(test::readFile(folder.file("HSA.SEQ")), ">sp|P02768|ALBU_HUMAN Albumin - Homo sapiens\r\nMKWVT\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("HSA.IDX")));

    // The \x01 byte separates two titles on one header; NCBInr.SEQ keeps only the first title
    // here, and --upper upper-cases the sequence.
    const std::string nr = folder.write("nr.fa", ">gi|1| kinase\x01gi|2| same [Homo sapiens]\nmkv\n");
    result = run({"dbconvert", "ncbi-nr", nr, "--max-name", "12", "--upper"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(test::readFile(folder.file("NCBInr.SEQ")), ">gi|1| kinase\r\nMKV\r\n");
    result = run({"dbconvert", "embl-nr", nr, "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("\"written\": 1"), std::string::npos) << result.out;
    // embl-nr joins both titles with a space, writes the bracketed species after #, and leaves the
    // sequence's case as it was.
    EXPECT_EQ(test::readFile(folder.file("EMBLnr.SEQ")), ">gi|1| kinase gi|2| same #Homo sapiens\r\nmkv\r\n");

    const std::string lf = folder.write("lf.fa", ">P1\nMK\n");
    ASSERT_EQ(run({"dbconvert", "crlf", lf, "--accession-only"}).code, 0);
    // crlf rewrites lf.fa itself; with --accession-only the header reads ">P1 P1".
    EXPECT_EQ(test::readFile(lf), ">P1 P1\r\nMK\r\n");

    const std::string text = folder.write("aussie.txt", "MKVLAAGG*");
    ASSERT_EQ(run({"dbconvert", "text", text}).code, 0);
    // The trailing * is dropped and the entry is numbered 000001 with its eight residues; the
    // output takes the input's stem with .seq.
    EXPECT_EQ(test::readFile(folder.file("aussie.seq")), ">000001; Seq. 8 res\r\nMKVLAAGG\r\n");
}

TEST_F(DbCommands, FiltersAppendsAndPeeks) {
    const std::string db = folder.write("db.fa", ">w\n" + std::string(11, 'W') + "\n>mix\nACDEFGHIKLMNPQRSTVWY\n>short\nMK\n");
    Result result = run({"dbfilter", db, "--limits", "*=0-100", "--ignore-mass"});
    ASSERT_EQ(result.code, 0) << result.err;
    // Three entries are read and two written, to DBSORT.DAT by default.
    EXPECT_EQ(rowsOf(result.out)[1], (std::vector<std::string>{db, folder.file("DBSORT.DAT"), "3", "2"}));
    result = run({"dbfilter", db, "--limits", "W=0-10", "--mass", "3-1", "--out", "kept.fa"});
    ASSERT_EQ(result.code, 0) << result.err;
    // Only mix is left in kept.fa.
    EXPECT_EQ(test::readFile(folder.file("kept.fa")), ">mix\r\nACDEFGHIKLMNPQRSTVWY\r\n");

    const std::string add = folder.write("add.fa", ">x\nMK");
    result = run({"dbappend", db, add});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("index"), std::string::npos);
    // dbappend adds add.fa's text as it stands to the end of db.fa, with no CRLF conversion, and
    // mentions the index on stderr.
    EXPECT_TRUE(test::readFile(db).ends_with("\n>x\nMK"));

    result = run({"dbpeek", add});
    ASSERT_EQ(result.code, 0) << result.err;
    // dbpeek shows the file's start with its newline written as \n.
    EXPECT_EQ(rowsOf(result.out)[1], (std::vector<std::string>{add, "Yes", "ASCII - VMS", ">x\\nMK"}));
}

TEST_F(DbCommands, RefusalsAndUsage) {
    const std::string db = folder.write("db.fa", ">a\nMK\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"dbconvert", "genbank", db}, 2, "korva dbconvert: the conversion is swissprot"},
        {{"dbconvert", "crlf", db, "--max-name", "50"}, 2, "--max-name and --upper belong"},
        {{"dbconvert", "ncbi-nr", db, "--max-name", "5"}, 2, "--max-name takes"},
        {{"dbconvert", "other", db, "--out", "db.fa"}, 1, "Output file name has to be different"},
        {{"dbconvert", "swissprot", folder.file("none.dat")}, 1, "no such file"},
        {{"dbfilter", db, "--limits", "B=0-20"}, 2, "--limits takes"},
        {{"dbfilter", db, "--limits", "W=30-20"}, 2, "--limits takes"},
        {{"dbfilter", db, "--mass", "five"}, 2, "--mass takes"},
        {{"dbfilter", db, "--ignore-mass", "--ignore-composition"}, 2, "Cannot ignore both"},
        {{"dbappend", db, db}, 1, "korva dbappend: Cannot add"},
        {{"dbpeek", folder.file("gone")}, 1, "no such file"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0] << " " << c.args[1];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // None of the refused runs altered db.fa, including dbappend of the file onto itself.
    EXPECT_EQ(test::readFile(db), ">a\nMK\n");
    // --help prints to stdout.
    const Result help = run({"dbconvert", "--help"});
    EXPECT_NE(help.out.find("--max-name"), std::string::npos);
}

}  // namespace
}  // namespace korva::cli
