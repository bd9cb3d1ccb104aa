// The korva commands run in-process: output, exit codes and the one-line errors scripts rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

// A program folder of its own for every test, seeded with the shipped data files.
class CommandLine : public CommandLineTest {};

TEST_F(CommandLine, FormulaPrintsIntegerAverageAndMonoisotopicMass) {
    // "-H2O1+C2H2O1" begins with "-" but is a formula, not an option.
    Result r = run({"formula", "C3H5N1O1", "-H2O1+C2H2O1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "formula\tinteger\taverage\tmonoisotopic");
    auto alanine = fields(rows[1]);
    ASSERT_EQ(alanine.size(), 4u);
    EXPECT_EQ(alanine[0], "C3H5N1O1");
    EXPECT_EQ(alanine[1], "71");
    EXPECT_EQ(alanine[2].substr(0, 5), "71.07");
    EXPECT_EQ(alanine[3], "71.037114");
    auto acetyl = fields(rows[2]);
    EXPECT_EQ(acetyl[0], "-H2O1+C2H2O1");
    EXPECT_EQ(acetyl[3], "24.000000");   // C2 added, H2O1 taken away and given back
}

TEST_F(CommandLine, FormulaReadsStandardInputForADash) {
    Result r = run({"formula", "H2O1", "-"}, "C1O2\r\n\n   N2  \n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(fields(rows[1])[3], "18.010565");
    EXPECT_EQ(fields(rows[2])[0], "C1O2");
    EXPECT_EQ(fields(rows[2])[3], "43.989829");
    EXPECT_EQ(fields(rows[3])[0], "N2");
}

TEST_F(CommandLine, JsonGivesOneObjectPerRowWithNumbers) {
    Result r = run({"formula", "--json", "H2O1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("[\n  {\"formula\": \"H2O1\", \"integer\": 18, \"average\": 18.01", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"monoisotopic\": 18.010565}\n]\n"), std::string::npos);
}

TEST_F(CommandLine, UsageErrorsExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"nosuch"},
        {"formula"},
        {"formula", "--bogus", "H2O1"},
        {"formula", "H2O1", "--settings"},
        {"formula", "--json=yes", "H2O1"},
        {"residues", "extra"},
    };
    for (const auto& args : calls) {
        Result r = run(args);
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0] + " ...");
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("korva", 0), 0u) << r.err;
    }
}

TEST_F(CommandLine, BadInputExitsWithOneAndPrintsNoTable) {
    const std::vector<std::vector<std::string>> calls = {
        {"formula", "H2O1", "CH4"},   // CH is no element: every element needs its count
        {"formula", "xyz"},
        {"residues", "--mass-file", "/nonexistent/AA.MSS"},
        {"formula", "--settings", "/nonexistent/KORVA.INI", "H2O1"},
    };
    for (const auto& args : calls) {
        Result r = run(args);
        SCOPED_TRACE(args[1]);
        EXPECT_EQ(r.code, kExitBadInput);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
}

TEST_F(CommandLine, EveryCommandHasHelp) {
    Result all = run({"--help"});
    EXPECT_EQ(all.code, 0);
    for (const CommandSpec& command : commands()) {
        const std::string name(command.name);
        EXPECT_NE(all.out.find("  " + name + " "), std::string::npos) << name;
        Result r = run({name, "--help"});
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_EQ(r.out.rfind("usage: korva " + name, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--json"), std::string::npos);
    }
}

// A mass file of three entries in CP1252 with pK values in the name lines.
constexpr const char* kSmallMassFile =
    "-\r\nH2O\r\nBase mass\r\nH2O1\r\n"
    "H\r\nHis\r\nHistidine 6.00\r\nC6H7N3O1\r\n"
    "\xC6\r\n\xC6\xE6\xE6\r\nAsp. acid -3.90\r\nC4H5N1O3\r\n";

TEST_F(CommandLine, ResiduesListsTheMassFileInEntryOrder) {
    const std::string massFile = folder.write("SMALL.MSS", kSmallMassFile);
    Result r = run({"residues", "--mass-file", massFile});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 5u);   // header, three entries, the chain separator
    EXPECT_EQ(rows[0], "code\tcode3\tname\tformula\tinteger\taverage\tmonoisotopic\tpK\tsign");
    auto his = fields(rows[2]);
    ASSERT_EQ(his.size(), 9u);
    EXPECT_EQ(his[0], "H");
    EXPECT_EQ(his[2], "Histidine");
    EXPECT_EQ(his[4], "137");
    EXPECT_EQ(his[6], "137.058912");
    EXPECT_EQ(his[7], "6.00");
    EXPECT_EQ(his[8], "1");
    auto acidic = fields(rows[3]);
    EXPECT_EQ(acidic[0], "\xC3\x86");                 // AE, as UTF-8
    EXPECT_EQ(acidic[1], "\xC3\x86\xC3\xA6\xC3\xA6");
    EXPECT_EQ(acidic[7], "3.90");
    EXPECT_EQ(acidic[8], "-1");
    EXPECT_EQ(fields(rows[4])[1], "---");             // entry 33 is always the separator

    Result json = run({"residues", "--json", "--mass-file", massFile});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("{\"code\": \"\xC3\x86\", \"code3\": \"\xC3\x86\xC3\xA6\xC3\xA6\", \"name\": \"Asp. acid\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"pK\": 3.90, \"sign\": -1}"), std::string::npos);
}

TEST_F(CommandLine, RelativeFileNamesAreTakenFromTheStartFolder) {
    // The start-up moves into the program folder; a name given relative to where korva started must still
    // find its file there and not a namesake in the program folder.
    std::filesystem::create_directory(folder.file("work"));
    folder.write("work/SMALL.MSS", kSmallMassFile);
    folder.write("SMALL.MSS", "-\r\nH2O\r\nBase mass\r\nH2O1\r\n");
    std::filesystem::current_path(folder.file("work"));
    Result r = run({"residues", "--mass-file=SMALL.MSS"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 5u) << r.out;
}

TEST_F(CommandLine, SettingsFileGivesTheElementTable) {
    // A hydrogen of mass 2 and no other element: the file's table is used, not the shipped one.
    folder.write("heavy.ini", "[DISPLAY]\r\n[ATOM MASS]\r\nAM1=H,Hydrogen,  2.00000,  2.0000000\r\n");
    Result r = run({"formula", "--settings", folder.file("heavy.ini"), "H2O1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fields(lines(r.out)[1]), (std::vector<std::string>{"H2O1", "4", "4.000000", "4.000000"}));

    // A relative name is taken from the folder the command runs in (not only the program folder), with ".ini"
    // added as for a profile.
    std::filesystem::create_directory(folder.file("work"));
    folder.write("work/mine.ini", "[DISPLAY]\r\n[ATOM MASS]\r\nAM1=H,Hydrogen,  2.00000,  2.0000000\r\n");
    for (const char* name : {"mine.ini", "mine", "../heavy.ini"}) {
        SCOPED_TRACE(name);
        std::filesystem::current_path(folder.file("work"));   // each start-up ends in the working folder
        r = run({"formula", "--settings", name, "H2O1"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(fields(lines(r.out)[1])[1], "4");
    }
}

// Tables that give no possible mass are refused before anything is computed: "inf" with exit 0 would pass for
// a result.
TEST_F(CommandLine, TablesWithImpossibleMassesAreRefused) {
    folder.write("huge.ini", "[DISPLAY]\r\n[ATOM MASS]\r\nAM1=H,Hydrogen,  1e308,  1e308\r\n");
    folder.write("negative.ini", "[DISPLAY]\r\n[ATOM MASS]\r\nAM1=H,Hydrogen,  -1.0,  1.0078250\r\n");
    constexpr char kBinary[] = "A\r\nAla\0\x01\xff\r\nAlanine\r\nC3H5N1O1\r\n";
    folder.write("binary.mss", std::string(kBinary, sizeof kBinary - 1));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {{"mass", "--settings", folder.file("huge.ini"), "AG"}, "element H: average mass 1e+308 is no mass"},
             {{"mass", "--settings", folder.file("negative.ini"), "AG"}, "element H: average mass -1 is no mass"},
             {{"formula", "--settings", folder.file("huge.ini"), "H2O1"}, "is no mass"},
             {{"mass", "--mass-file", folder.file("binary.mss"), "A"}, "is a binary file, not a mass file"},
         }) {
        SCOPED_TRACE(c.args[2]);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, kExitBadInput);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("korva " + c.args[0] + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, ResiduesOfTheShippedMassFileHaveAlanineAtItsMass) {
    Result r = run({"residues"});
    ASSERT_EQ(r.code, 0) << r.err;
    bool found = false;
    for (const std::string& row : lines(r.out)) {
        auto f = fields(row);
        if (f[0] != "A") continue;
        found = true;
        EXPECT_EQ(f[1], "Ala");
        EXPECT_EQ(f[3], "C3H5N1O1");
        EXPECT_EQ(f[6], "71.037114");
    }
    EXPECT_TRUE(found) << r.out;
}

// Python's json module is a parser we did not write: whatever korva prints with --json must load there.
TEST_F(CommandLine, JsonOutputLoadsInPython) {
    if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    const std::string massFile = folder.write("SMALL.MSS", kSmallMassFile);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"residues", "--json", "--mass-file", massFile}, {"formula", "--json", "C3H5N1O1", "-H2O1+C2H2O1"}}) {
        Result r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string file = folder.write("out.json", r.out);
        const std::string check = "python3 -c 'import json,sys; rows=json.load(open(sys.argv[1], encoding=\"utf-8\"));"
                                  " sys.exit(0 if isinstance(rows, list) and rows else 1)' " + file;
        EXPECT_EQ(std::system(check.c_str()), 0) << r.out;
    }
}

}  // namespace
}  // namespace korva::cli

namespace korva::cli {
namespace {

// Standard output on a full disk: every write fails.
class FullDisk : public std::streambuf {
protected:
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

class FailedOutput : public CommandLineTest {};

// A result cut short by a failed write must never end with exit 0, whatever the command.
TEST_F(FailedOutput, EveryCommandReportsAFailedWrite) {
    const std::string fasta = folder.write("one.fasta", ">one\nKAAK\n");
    const std::vector<std::vector<std::string>> calls = {
        {"formula", "H2O1"}, {"mass", "KAAK"},        {"pi", "KAAK"},       {"retention", "KAAK"},
        {"translate", "ATG"}, {"convert", fasta, "--to", "fasta"},           {"--help"},
        {"--version"},        {"mass", "--help"},
    };
    for (const std::vector<std::string>& args : calls) {
        FullDisk full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        const int code = cli::run(args, Environment{folder.file("korva")}, in, out, err);
        EXPECT_EQ(code, kExitBadInput) << args.front();
        EXPECT_NE(err.str().find("cannot write the output"), std::string::npos) << args.front() << ": " << err.str();
        EXPECT_EQ(err.str().rfind("korva", 0), 0u) << err.str();
    }
    // A usage error keeps its own exit code.
    FullDisk full;
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    EXPECT_EQ(cli::run({"mass"}, Environment{folder.file("korva")}, in, out, err), kExitUsage);
}

}  // namespace
}  // namespace korva::cli
