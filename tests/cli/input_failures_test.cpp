// How every command meets input it cannot use: what the message says of the file, that it starts with the
// command's name, that standard output stays empty when nothing was read, and that no line is held whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>

#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class InputFailures : public CommandLineTest {};

// Every reader of a named file says alike what is wrong with it, in one line after "korva COMMAND: ".
TEST_F(InputFailures, MissingEmptyAndFolderSayWhatTheyAre) {
    folder.write("empty.fa", "");
    std::filesystem::create_directory(folder.file("folder.fa"));
    const struct {
        const char* name;
        const char* problem;
    } files[] = {
        {"missing.fa", "no such file"},
        {"empty.fa", "the file is empty"},
        {"folder.fa", "a folder, not a file"},
    };
    const std::vector<std::vector<std::string>> calls = {
        {"mass", "--fasta", "FILE"},           {"pi", "--fasta", "FILE"},
        {"pi", "--in", "FILE"},                {"translate", "--fasta", "FILE"},
        {"digest", "--fasta", "FILE"},         {"motif", "N?T", "--fasta", "FILE"},
        {"list", "FILE"},                      {"convert", "--to", "fasta", "FILE"},
        {"peaks", "FILE"},                     {"match", "PEPTIDEK", "--masses", "FILE"},
        {"index", "FILE"},                     {"digestdb", "FILE"},
        {"mass", "PEPTIDEK", "--mass-file", "FILE"},
        {"mass", "PEPTIDEK", "--mod-file", "FILE"},
    };
    for (const auto& file : files) {
        for (std::vector<std::string> args : calls) {
            for (std::string& arg : args)
                if (arg == "FILE") arg = folder.file(file.name);
            const Result result = run(args);
            const std::string said = args.front() + " " + args[1] + " " + file.name;
            EXPECT_EQ(result.code, 1) << said << ": " << result.err;
            EXPECT_EQ(result.out, "") << said;
            EXPECT_TRUE(result.err.starts_with("korva " + args.front() + ": ")) << said << ": " << result.err;
            EXPECT_TRUE(result.err.ends_with(std::string(file.name) + ": " + file.problem + "\n"))
                << said << ": " << result.err;
        }
    }
}

// A gzip file cut short in its first entry: the reader fails before any row, and no header is printed.
TEST_F(InputFailures, NoHeaderBeforeAFailure) {
    const std::string whole = folder.file("whole.fa.gz");
    gzFile out = gzopen(whole.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string entry = ">only\n" + std::string(200000, 'A') + "\n";
    gzwrite(out, entry.data(), static_cast<unsigned>(entry.size()));
    gzclose(out);
    std::string bytes = test::readFile(whole);
    const std::string cut = folder.write("cut.fa.gz", bytes.substr(0, bytes.size() / 2));
    for (const char* command : {"mass", "pi", "translate", "digest"}) {
        for (bool json : {false, true}) {
            std::vector<std::string> args{command, "--fasta", cut};
            if (json) args.push_back("--json");
            if (args.front() == "digest") args.insert(args.end(), {"--enzyme", "Trypsin"});
            const Result result = run(args);
            EXPECT_EQ(result.code, 1) << command;
            EXPECT_EQ(result.out, "") << command << (json ? " --json" : "");
            EXPECT_TRUE(result.err.starts_with(std::string("korva ") + command + ": ")) << result.err;
        }
    }
}

// Names with control bytes stay on one line and tell the bytes apart, in TSV as in JSON.
TEST_F(InputFailures, ControlBytesInNamesAreEscaped) {
    const std::string fasta = folder.write("odd.fa", std::string(">na\x01me\x1b[1m x\nPEPTIDE\n>a\0b\nGG\n", 29));
    Result result = run({"mass", "--fasta", fasta});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto rows = rowsOf(result.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "na\\u0001me\\u001b[1m");
    EXPECT_EQ(rows[2][0], "a\\u0000b");
    result = run({"mass", "--fasta", fasta, "--json"});
    EXPECT_NE(result.out.find("\"na\\u0001me\\u001b[1m\""), std::string::npos) << result.out;
}

// Standard input is read a line at a time: a line past the limit is refused with a pointer to --fasta, and the
// lines around it still get their rows.
TEST_F(InputFailures, AnOverlongLineOfStandardInputIsRefusedNotHeld) {
    std::string input = "PEPTIDE\n";
    input.append(kMaxInputLine + 1, 'A');
    input += "\nGG\n";
    const Result result = run({"mass", "-"}, input);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "korva mass: line 2 of standard input: more than 67108864 bytes; give so long a sequence "
                          "as a file with --fasta\n");
    const auto rows = rowsOf(result.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "PEPTIDE");
    EXPECT_EQ(rows[2][0], "GG");

    const Result formula = run({"formula", "-"}, std::string(kMaxInputLine + 1, 'C'));
    EXPECT_EQ(formula.code, 1);
    EXPECT_EQ(formula.out, "");
    EXPECT_TRUE(formula.err.starts_with("korva formula: line 1 of standard input is longer than")) << formula.err;
}

// A DNA entry longer than translate takes is named and left out; the entries around it are translated.
TEST_F(InputFailures, TranslateRefusesAnEntryPastItsLimit) {
    const std::string gz = folder.file("long.fa.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzputs(out, ">short\nATGGCC\n>chromosome\n");
    const std::string line(1 << 20, 'A');
    for (int k = 0; k < 65; ++k) {
        gzwrite(out, line.data(), static_cast<unsigned>(line.size()));
        gzputs(out, "\n");
    }
    gzputs(out, ">after\nTGG\n");
    gzclose(out);
    const Result result = run({"translate", "--fasta", gz});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "korva translate: chromosome: 68157440 bases, more than the 67108864 translate takes; "
                          "not translated\n");
    const auto rows = rowsOf(result.out);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[1][0], "short");
    EXPECT_EQ(rows[1][2], "MA");
    EXPECT_EQ(rows[7][0], "after");
    EXPECT_EQ(rows[7][2], "W");
}

// A library read by any command goes by the one residue rule, and a letter the mass table has no code for is
// named with its record rather than lost without a word.
TEST_F(InputFailures, LibraryLettersWithoutACodeAreNamed) {
    const std::string library = folder.write("PYL.SEQ", "Pyrrolysine protein$\r\nMKOAGmk*\r\nPlain$\r\nGG*\r\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", library}, {"convert", "--to", "fasta", library}, {"mass", "--fasta", library},
             {"pi", "--in", library}}) {
        const Result result = run(args);
        EXPECT_EQ(result.code, 1) << args.front();
        EXPECT_NE(result.err.find("Pyrrolysine protein: O dropped: no residue code of the mass table"),
                  std::string::npos) << args.front() << ": " << result.err;
        EXPECT_EQ(result.err.find("Plain"), std::string::npos) << args.front() << ": " << result.err;
    }
    const Result converted = run({"convert", "--to", "fasta", library});
    EXPECT_NE(converted.out.find("MKAGMK"), std::string::npos) << converted.out;
}

}  // namespace
}  // namespace korva::cli
