// Inputs that used to lose data or give a wrong answer with exit code 0: per command a table of the input, the exit
// code, what stderr says, and the files that must be left byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class InputHardening : public CommandLineTest {
protected:
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int code;
        std::string err;                    // a regular expression stderr holds
        std::vector<std::string> unchanged = {};   // files compared byte for byte before and after
    };
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::vector<std::string> before;
            for (const std::string& file : c.unchanged) before.push_back(test::readFile(file));
            // The engine's start-up moves into the program folder; each run starts where the user would be.
            if (!startIn.empty()) std::filesystem::current_path(startIn);
            const Result r = run(c.args);
            EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
            EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << c.name << ": " << r.err;
            EXPECT_EQ(r.err.find('\r'), std::string::npos) << c.name << ": " << r.err;
            for (size_t k = 0; k < c.unchanged.size(); ++k)
                EXPECT_EQ(test::readFile(c.unchanged[k]), before[k]) << c.name << ": " << c.unchanged[k];
        }
    }
    std::string startIn;
    static std::string gzipped(const std::string& bytes) {
        z_stream stream{};
        deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }
};

TEST_F(InputHardening, Peaks) {
    const std::string good = folder.write("y.PEP", "!KORVA PEPTIDE\r\n1000.0000\b0.10\r\n");
    std::string trailer = gzipped("1000.5\n2000.25\n");
    trailer[trailer.size() - 6] ^= 0x01;
    const std::string damaged = folder.write("damaged.gz", trailer);
    std::string spectra = gzipped("<?xml version=\"1.0\"?>\n<mzML>\n<spectrumList>\n" + std::string(3000, ' '));
    spectra[spectra.size() - 6] ^= 0x01;
    const std::string mzml = folder.write("corrupt.mzML.gz", spectra);
    const std::string negative = folder.write("negative.txt", "1000.5\n-5\n2000\n");
    const std::string column = folder.write("column.txt", "1000.5\n1200.25\n1300\n1400\n1500\n1600\n");
    std::string precursors;
    for (int k = 0; k < 400; ++k) precursors += "BEGIN IONS\nPEPMASS=" + std::to_string(400 + k) + "\n100 1\nEND IONS\n";
    const std::string many = folder.write("many.mgf", precursors);
    check({
        {"damaged gzip", {"peaks", "--out", good, damaged}, 1, "^korva peaks: .*damaged.gz: .*damaged gzip", {good}},
        {"corrupt mzML.gz", {"peaks", mzml}, 1, "damaged gzip"},
        {"/dev/full", {"peaks", "--out", "/dev/full", column}, 1, "/dev/full: No space left on device"},
        {"negative mass", {"peaks", negative}, 0, "line 2 \\(\"-5\"\\) .*left out"},
        {"precursors past 300", {"peaks", "--precursors", many}, 0, "400 MS/MS precursors; a peak list takes 300"},
    });
    EXPECT_FALSE(std::filesystem::exists("/dev/full.PEP"));
    const Result r = run({"peaks", column});
    EXPECT_EQ(rowsOf(r.out).size(), 7u) << r.out;   // the header and all six masses
}

// Paths a user types are relative to the folder korva was started in; the coverage file appears whole or not at
// all, and a write that fails fails the command.
TEST_F(InputHardening, DigestCoverageFile) {
    const std::string work = folder.file("work");
    std::filesystem::create_directory(work);
    startIn = work;
    const std::string massFile = folder.file("AA_MASS.MSS");
    const std::string kept = folder.write("work/kept.cov", "an older map\n");
    std::filesystem::create_directory(folder.file("work/DIR"));
    const std::string whole = gzipped(">a\nAKGK\n>b\n" + std::string(200000, 'A') + "\n");
    folder.write("work/cut.fa.gz", whole.substr(0, whole.size() / 2));
    check({
        {"relative name", {"digest", "AKGKLKAR", "--rule", "/K", "--coverage", "AA_MASS.MSS"}, 0, "^$", {massFile}},
        {"a folder", {"digest", "AKGKLKAR", "--rule", "/K", "--coverage", "DIR"}, 1, "--coverage: Cannot write .*DIR: Is a directory"},
        {"input breaks off", {"digest", "--fasta", "cut.fa.gz", "--rule", "/K", "--coverage", "kept.cov"}, 1, "cut.fa.gz", {kept}},
    });
    EXPECT_TRUE(test::readFile(work + "/AA_MASS.MSS").starts_with("COVERAGE MAP\r\n"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("work/DIR")));
}

TEST_F(InputHardening, DigestMemoryIsBoundedPerEntry) {
    const std::string lysines = folder.write("k.fa", ">allK\n" + std::string(100000, 'K') + "\n>small\nAKGKLK\n");
    const Result r = run({"digest", "--fasta", lysines, "--enzyme", "Trypsin", "--missed", "100", "--columns", "sequence"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("allK: up to [0-9]+ peptides"))) << r.err;
    EXPECT_NE(r.err.find("more than the 2000000"), std::string::npos) << r.err;
    EXPECT_EQ(rowsOf(r.out).size(), 1u + 6u) << r.out;   // the other entry is digested whole
}

// A database changed after indexing is refused until it is indexed again; a file of CR-only lines is refused when
// it is indexed, not at the first lookup.
TEST_F(InputHardening, FindAndIndex) {
    const std::string db = folder.write("sprot.fasta", ">sp|P01308|INS_HUMAN Insulin\nMAL\n");
    ASSERT_EQ(run({"index", db}).code, 0);
    ASSERT_EQ(run({"find", "--db", db, "insulin"}).code, 0);
    const std::string crOnly = folder.write("mac.fasta", ">sp|P01308|INS_HUMAN Insulin\rMAL\r>sp|P01309|X Other\rMAG\r");
    // A killed run's temporaries are removed by the next run; those of a live process are left alone.
    // pid_max itself is no process's id.
    std::string dead = test::readFile("/proc/sys/kernel/pid_max");
    dead.erase(dead.find_last_not_of(" \n") + 1);
    const std::string stale = folder.write(".sprot.NDX.tmp-" + dead + "-AbCdEfGh", "left by a killed run");
    const std::string live = folder.write(".sprot.NDX.tmp-" + std::to_string(::getpid()) + "-AbCdEfGh", "being written");
    {
        std::ofstream append(db, std::ios::app);
        append << ">sp|P99999|NEW_HUMAN Insulin receptor\nMKW\n";
    }
    check({
        {"stale index", {"find", "--db", db, "insulin"}, 1, "index it again: korva index .*sprot.fasta"},
        {"CR-only lines", {"index", crOnly}, 1, "CR alone"},
    });
    EXPECT_FALSE(std::filesystem::exists(folder.file("mac.NDX")));
    ASSERT_EQ(run({"index", db}).code, 0);
    const Result again = run({"find", "--db", db, "insulin"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(rowsOf(again.out).size(), 3u) << again.out;
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
}

// Caps that change a result are said, naming the entry and the limit.
TEST_F(InputHardening, CapsAreSaid) {
    const std::string longEntry = folder.write("long.fa", ">long\n" + std::string(12000, 'A') + "WK\n");
    Result r = run({"fragments", "--fasta", longEntry});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("korva fragments: long: 12002 residues, more than the 10000 this command takes"), std::string::npos)
        << r.err;
    // match searches an entry whole: the stretch past residue 10,000 is found.
    r = run({"match", "--fasta", longEntry, "--mass", "333.192", "--tolerance", "0.02Da"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\tWK\n"), std::string::npos) << r.out;
    // 2,000 glycines: every start gives a stretch of five.
    r = run({"match", std::string(2000, 'G'), "--mass", "304.13", "--tolerance", "0.05Da"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("fits 300 stretches or more; only 300 are listed"), std::string::npos) << r.err;
}

// fragments takes --cys as the other commands do; a modification on a cysteine of the oxidised table is said.
TEST_F(InputHardening, CysteineStateAndModifications) {
    const std::vector<std::string> base = {"fragments", "ACDCK", "--ions", "b", "--mod", "2:Carbamidomethyl",
                                           "--mod-file", folder.file("CYSTEINE.MOD")};
    auto b4 = [](const std::string& out) {
        for (const auto& row : rowsOf(out))
            if (row.size() > 4 && row[1].starts_with("b") && row[2] == "4" && row[3] == "1") return std::stod(row[4]);
        return 0.0;
    };
    std::vector<std::string> args = base;
    Result oxidised = run(args);
    ASSERT_EQ(oxidised.code, 0) << oxidised.err;
    EXPECT_NE(oxidised.err.find("--mod 2:Carbamidomethyl sits on a cysteine"), std::string::npos) << oxidised.err;
    args.insert(args.end(), {"--cys", "reduced"});
    Result reduced = run(args);
    ASSERT_EQ(reduced.code, 0) << reduced.err;
    EXPECT_EQ(reduced.err, "");
    // Two cysteines in b4, one hydrogen each.
    EXPECT_NEAR(b4(reduced.out) - b4(oxidised.out), 2 * 1.007825, 1e-4);
    for (std::vector<std::string> call : {std::vector<std::string>{"mass"}, std::vector<std::string>{"digest", "--rule", "/K"}}) {
        call.insert(call.end(), {"ACDCK", "--mod", "2:Carbamidomethyl", "--mod-file", folder.file("CYSTEINE.MOD")});
        const Result r = run(call);
        EXPECT_NE(r.err.find("sits on a cysteine"), std::string::npos) << call[0] << ": " << r.err;
    }
}

}  // namespace
}  // namespace korva::cli
