// korva charge runs in-process: its rows against the engine's curves, the table text, ranges and files, and
// what it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "graphs/charge_curve.h"
#include "tests/cli/cli_test_support.h"

namespace korva::cli {
namespace {

class ChargeCommand : public CommandLineTest {};

constexpr const char* kInsulin = "GIVEQCCTSICSLYQLENYCN-FVNQHLCGSHLVEALYLVCGERGFFYTPKT";

std::unique_ptr<SequenceRecord> makeRecord(const MassTable& table, std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

TEST_F(ChargeCommand, RowsAreTheCurvesOfTheWindowsAtEachStep) {
    const MassTable table = defaultMassTable();
    for (const char* residues : {kInsulin, "MKCCWYHHDE"}) {
        SCOPED_TRACE(residues);
        Result r = run({"charge", residues, "--step", "0.1", "--pk-set", "2"});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = rowsOf(r.out);
        ASSERT_EQ(rows.size(), 1u + 141u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "pH", "charge_reduced", "charge_oxidised"}));
        auto record = makeRecord(table, residues);
        const ChargeCurvePair curves = *ComputeChargeCurves(table, *record, 1, record->length, 2);
        for (int k = 0; k <= 140; ++k) {
            EXPECT_EQ(rows[1 + k][0], residues);
            EXPECT_NEAR(std::stod(rows[1 + k][1]), k / 10.0, 1e-9);
            EXPECT_NEAR(std::stod(rows[1 + k][2]), curves.reduced[k] / 100.0, 1e-9) << k;
            EXPECT_NEAR(std::stod(rows[1 + k][3]), curves.oxidised[k] / 100.0, 1e-9) << k;
        }
    }
    // The default step is half a unit; a whole unit gives 15 rows.
    EXPECT_EQ(rowsOf(run({"charge", "AK"}).out).size(), 1u + 29u);
    EXPECT_EQ(rowsOf(run({"charge", "AK", "--step", "1"}).out).size(), 1u + 15u);
}

TEST_F(ChargeCommand, TablePrintsTheWindowsTextUnderEachName) {
    Result r = run({"charge", "--table", "--step", "1", "AKD", "GG"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto text = lines(r.out);
    ASSERT_EQ(text.size(), 2u * 18u + 1u);
    EXPECT_EQ(text[0], "AKD");
    EXPECT_EQ(text[1], "pH    Net charge");
    EXPECT_EQ(text[2], "      red  -  ox");
    EXPECT_EQ(text[17], "14.0  -2.00  -2.00");
    EXPECT_EQ(text[18], "");
    EXPECT_EQ(text[19], "GG");
}

TEST_F(ChargeCommand, RangeAndFileEntriesAndModifiedRecords) {
    {
        std::ofstream fasta(folder.file("two.fasta"));
        fasta << ">first one\nAKDEGHK\n>second\nGGGGGGGG\n";
    }
    Result whole = run({"charge", "--fasta", folder.file("two.fasta"), "--step", "1"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(rowsOf(whole.out)[1][0], "first");
    Result part = run({"charge", "--fasta", folder.file("two.fasta"), "--range", "2-4", "--step", "1"});
    ASSERT_EQ(part.code, 0) << part.err;
    const auto partRows = rowsOf(part.out);
    const auto typedRows = rowsOf(run({"charge", "KDE", "GGG", "--step", "1"}).out);
    ASSERT_EQ(partRows.size(), typedRows.size());
    for (size_t i = 1; i < partRows.size(); ++i) {
        EXPECT_EQ(partRows[i][2], typedRows[i][2]) << i;
        EXPECT_EQ(partRows[i][3], typedRows[i][3]) << i;
    }
}

TEST_F(ChargeCommand, RefusesWhatItCannotComputeAndBadOptions) {
    struct Case { std::vector<std::string> args; int code; const char* message; };
    for (const Case& c : {
             Case{{"charge", "AK", "--step", "0.2"}, kExitUsage, "--step takes 1, 0.5 or 0.1"},
             Case{{"charge", "AK", "--pk-set", "5"}, kExitUsage, "--pk-set takes"},
             Case{{"charge", "AK", "--range", "3-2"}, kExitUsage, "--range takes FIRST-LAST"},
             Case{{"charge", "AK", "--range", "x"}, kExitUsage, "--range takes FIRST-LAST"},
             Case{{"charge", "AK", "--table", "--json"}, kExitUsage, "exclude each other"},
             Case{{"charge"}, kExitUsage, "missing"},
             Case{{"charge", "AK", "GGGG", "--range", "2-3"}, kExitBadInput, "AK: --range 2-3 lies beyond its 2 residues"},
             Case{{"charge", "12345"}, kExitBadInput, "no mass-table formula"},
         }) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.code == kExitUsage) EXPECT_EQ(r.out, "");
    }
    Result separators = run({"charge", "-"}, "--\n");
    EXPECT_EQ(separators.code, kExitBadInput);
    EXPECT_NE(separators.err.find("chain separators only"), std::string::npos) << separators.err;
    // What can be computed is still printed beside what cannot.
    Result mixed = run({"charge", "AK", "GGGG", "--range", "2-3", "--step", "1"});
    EXPECT_EQ(rowsOf(mixed.out).size(), 1u + 15u);
    EXPECT_EQ(rowsOf(mixed.out)[1][0], "GGGG");
}

}  // namespace
}  // namespace korva::cli
