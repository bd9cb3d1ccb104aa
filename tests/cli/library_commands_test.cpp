// korva list and korva convert in-process, on the shipped example library and on FastA files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class LibraryCommands : public CommandLineTest {};

TEST_F(LibraryCommands, ListsTheExampleLibrary) {
    Result r = run({"list", folder.file("EXAMPLES.SEQ")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> rows = lines(r.out);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "number\tname\tlength\taverage");
    EXPECT_EQ(rows[1].substr(0, rows[1].rfind('\t')), "1\tLysozyme C (hen egg white)\t129");
    EXPECT_NEAR(std::stod(rows[1].substr(rows[1].rfind('\t') + 1)), 14305.1, 0.2);
    EXPECT_EQ(rows[2].substr(0, rows[2].rfind('\t')), "2\tInsulin (human)\t52");   // two chains and their separator

    Result json = run({"list", "--json", folder.file("EXAMPLES.SEQ")});
    ASSERT_EQ(json.code, 0);
    EXPECT_NE(json.out.find("\"name\": \"Ubiquitin (human)\""), std::string::npos) << json.out;
}

TEST_F(LibraryCommands, ConvertsBetweenLibraryAndFastA) {
    Result fasta = run({"convert", folder.file("EXAMPLES.SEQ"), "--to", "fasta"});
    ASSERT_EQ(fasta.code, 0) << fasta.err;
    const std::vector<std::string> rows = lines(fasta.out);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], ">Lysozyme C (hen egg white)");
    EXPECT_EQ(rows[1].size(), 60u);
    EXPECT_EQ(rows[2].size(), 60u);
    EXPECT_EQ(rows[3], "QAWIRGCRL");

    // FastA back to a library: names and lengths survive, and the library lists like the original.
    const std::string fastaPath = folder.write("examples.fasta", fasta.out);
    ASSERT_EQ(run({"convert", fastaPath, "--to", "library", "--out", folder.file("BACK.SEQ")}).code, 0);
    const std::vector<std::string> original = lines(run({"list", folder.file("EXAMPLES.SEQ")}).out);
    const std::vector<std::string> back = lines(run({"list", folder.file("BACK.SEQ")}).out);
    ASSERT_EQ(back.size(), original.size());
    for (size_t k = 0; k < back.size(); ++k)
        EXPECT_EQ(back[k].substr(0, back[k].rfind('\t')), original[k].substr(0, original[k].rfind('\t')));

    // Library to library keeps modifications and termini: the masses agree to the last digit.
    const std::string copy = folder.file("COPY.SEQ");
    ASSERT_EQ(run({"convert", folder.file("EXAMPLES.SEQ"), "--to", "library", "--out", copy}).code, 0);
    EXPECT_EQ(lines(run({"list", copy}).out), original);
    // Converting onto an existing file keeps the old one as its backup.
    ASSERT_EQ(run({"convert", fastaPath, "--to", "library", "--out", copy}).code, 0);
    EXPECT_EQ(lines(run({"list", folder.file("COPY.BAK")}).out), original);
}

// The size limit of a library is no limit of a FastA file: a database converted to FastA is written whole.
TEST_F(LibraryCommands, WritesFastABeyondTheLibraryLimit) {
    std::string big;
    const std::string residues(10'000, 'W');
    for (int k = 0; k < 6'500; ++k) big += ">e" + std::to_string(k) + "\n" + residues + "\n";
    const std::string in = folder.write("big.fasta", big);
    const std::string out = folder.write("out.fasta", ">old\nMK\n");
    Result r = run({"convert", in, "--to", "fasta", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(out), 64'000'000u);
    EXPECT_EQ(test::readFile(folder.file("out.BAK")), ">old\nMK\n");
    // As a library it would be refused, and the file it would replace is left as it was.
    Result library = run({"convert", in, "--to", "library", "--out", folder.file("BIG.SEQ")});
    EXPECT_NE(library.code, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("BIG.SEQ")));
}

TEST_F(LibraryCommands, WarnsAboutWhatAFastAEntryCannotKeepAndRefusesOtherFiles) {
    const std::string fasta = folder.write("odd.fasta", ">one first entry\nacdef*\n>two\nAC#JDE\n");
    Result r = run({"convert", fasta, "--to", "library"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one first entry$\r\nACDEF*\r\ntwo$\r\nACDE*\r\n");
    EXPECT_EQ(r.err, "korva convert: two: #, J dropped: no residue code of the mass table\n");

    // Every sequence file lists its entries, told apart by content; "J" has no formula, so entry two has no mass.
    r = run({"list", fasta});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "korva list: two: no mass-table formula for J; no mass printed\n");
    EXPECT_NE(r.out.find("1\tone first entry\t5\t"), std::string::npos) << r.out;
    const std::string absent = folder.file("absent.SEQ");
    r = run({"list", absent});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "korva list: " + absent + ": no such file\n");
    EXPECT_EQ(run({"convert", fasta}).code, 2);
    EXPECT_EQ(run({"convert", fasta, "--to", "xml"}).code, 2);
    EXPECT_EQ(run({"convert", folder.file("KORVA.INI"), "--to", "fasta"}).code, 1);
}

// Bad inputs of the sequence readers: numbering in sequence lines is no residue, and what a reader cannot keep
// or finds wrong with an entry is said, naming the entry, with exit code 1.
TEST_F(LibraryCommands, SequenceLinesAndBrokenFlatFileEntries) {
    const std::string sq = "ID   PYRR_TEST   Reviewed;   12 AA.\nAC   P00001;\nDE   RecName: Full=Test;\n";
    struct Case {
        std::string file;
        std::string text;
        std::vector<std::string> args;
        int code;
        std::string err;   // the whole of stderr
        std::string outPart;
    };
    const std::vector<Case> cases = {
        {"numbered.fasta", ">n\n 1 MKVLA AGIVG 10\n 11 HHK\n", {"convert", "--to", "fasta"}, 0, "", "n\nMKVLAAGIVGHHK\n"},
        {"long_header.fasta", ">h " + std::string(300, 'x') + "\nMKV\n", {"convert", "--to", "fasta"}, 1,
         "korva convert: h: header of 302 characters cut to 255\n", std::string(253, 'x') + "\nMKV"},
        {"pyl.txt", sq + "SQ   SEQUENCE   12 AA;\n     MKOLA AGJVG HK\n//\n", {"convert", "--to", "library"}, 1,
         "korva convert: PYRR_TEST: O, J dropped: no residue code of the mass table\n", ""},
        {"cut.txt", sq + "SQ   SEQUENCE   12 AA;\n     MKVLA AGIVG HK\n", {"mass", "--fasta"}, 1,
         "korva mass: PYRR_TEST: the entry ends without its \"//\" line; its sequence may be cut\n", "PYRR_TEST\t12\t"},
        {"short.txt", sq + "SQ   SEQUENCE   12 AA;\n     MKVLA AGIVG\n//\n", {"mass", "--fasta"}, 1,
         "korva mass: PYRR_TEST: the SQ line states 12 residues, 10 were read\n", "PYRR_TEST\t10\t"},
        {"cut.gb", "LOCUS       CUT   6 aa\nORIGIN\n        1 mkvlaa\n", {"convert", "--to", "fasta"}, 1,
         "korva convert: CUT: the entry ends without its \"//\" line; its sequence may be cut\n", "MKVLAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = c.args;
        args.push_back(folder.write(c.file, c.text));
        const Result r = run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_NE(r.out.find(c.outPart), std::string::npos) << r.out;
    }
}

TEST_F(LibraryCommands, ConvertsCompressedFastA) {
    const std::string gz = folder.file("two.fasta.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    const std::string text = ">sp|P01308|INS_HUMAN Insulin OS=Homo sapiens\nmalwm\n>NP_000198.1 insulin\nRLLPL\n";
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    Result r = run({"convert", gz, "--to", "fasta"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, ">sp|P01308|INS_HUMAN Insulin OS=Homo sapiens\nMALWM\n>NP_000198.1 insulin\nRLLPL\n");
}

// The mass of part of a protein, or one that weighs a residue as nothing, is no mass of it: list says so as mass
// does, with the true length.
TEST_F(LibraryCommands, ListMarksRowsWithoutATrueMass) {
    struct Case { std::string entry; std::string length; const char* warning; };
    const std::vector<Case> cases = {
        {">long\n" + std::string(10001, 'A') + "\n", "10001", "10001 residues, more than the 10000"},
        {">unweighable\nKABK\n", "4", "no mass-table formula for B"},
    };
    for (const Case& c : cases) {
        const std::string file = folder.write("one.fasta", ">fine\nKAAK\n" + c.entry);
        const Result r = run({"list", file});
        EXPECT_EQ(r.code, kExitBadInput) << c.warning;
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("korva list: ", 0), 0u) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_EQ(rows.size(), 3u) << r.out;
        EXPECT_NE(rows[1][3], "nan");
        EXPECT_EQ(rows[2][2], c.length);
        EXPECT_EQ(rows[2][3], "nan");
    }
    // The same in a library.
    const std::string library = folder.write("ONE.SEQ", "fine$\r\nKAAK*\r\nunweighable$\r\nKABK*\r\n");
    const Result r = run({"list", library});
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("unweighable: no mass-table formula for B"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korva::cli
