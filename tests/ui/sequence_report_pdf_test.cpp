// The printed sequence report through the real printer path, read back with poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/print_service.h"
#include "shell/sequence_report.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Hen egg-white lysozyme, 129 residues; its six cysteines at 6, 30, 64, 76, 80, 94, 115 and 127
// carry the four cross-links that the first test adds.
constexpr std::string_view kLysozyme =
    "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKKIVSDGNGM"
    "NAWVAWRNRCKGTDVQAWIRGCRL";

// Asks the shell whether both poppler tools are on the PATH; std::system returns 0 only when both
// `command -v` checks succeed, so one missing tool skips the test.
bool havePoppler() {
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// Prints the job through the application's current printer into a PDF at `path`, with the job
// caption as document title. Returns the path on success and an empty string on failure, which the
// tests stop on with ASSERT_FALSE. The page callback captures `job` by reference, so the job must
// outlive the call, as it does in both callers.
std::string printPdf(const SequenceReportJob& job, const std::string& path) {
    QPrinter& printer = qt::currentPrinter();
    const bool ok = qt::printToPdf(printer, QString::fromStdString(path), job.caption,
                                   [&job](PrintPage& page, bool colour) { PrintSequenceReport(page, job, colour); },
                                   true);
    return ok ? path : std::string();
}

// Builds a record with every report section filled (a modification, cross-links, highlights,
// underlines, an origin, a comment and annotation lines), then checks that each section's heading
// and values come back out of the PDF text.
TEST(SequenceReportPdf, LysozymeReadsBack) {
    test::guiApplication();
    if (!havePoppler()) GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, kLysozyme);
    // Chains are assigned before the name, modification and links are added; the report's "[1
    // chain(s)]" line depends on this call.
    AssignChains(*record, false);
    record->name = "Lysozyme C (hen egg white)";
    GroupSlot phospho;
    SetGroupFormula(phospho, table.elements, "Phosphoryl", "P1O3H1");
    phospho.position = 24;
    AddModification(*record, phospho);
    for (auto [a, b] : {std::pair{6, 127}, {30, 115}, {64, 80}, {76, 94}}) AddCrossLink(*record, a, b);
    // Sets bit 1 on residues 5 to 14, ten residues, which the report counts as highlighted: 10 of
    // 129 is 7.75%, printed as "7.8%".
    for (int p = 5; p <= 14; ++p) record->attributes[p - 1] |= 1;
    // Residues 40 to 52 are thirteen underlined residues: 13 of 129 is 10.08%, printed as "10.1%".
    for (int p = 40; p <= 52; ++p) record->attributes[p - 1] |= kUnderlineBit;
    SequenceOrigin origin;
    origin.text = "EXAMPLES.SEQ";
    origin.recordNumber = 5;

    ReportOptions options;
    options.colour = true;
    options.extendedInfo = true;
    options.comment = "phosphorylated form";
    test::ScratchFolder folder;
    const SequenceReportJob job = BuildSequenceReport(table, *record, origin, {"ID   LYSC_CHICK"}, "AA_MASS",
                                                      kDefaultColours, record->name, options);
    const std::string pdf = printPdf(job, folder.file("lysozyme.pdf"));
    ASSERT_FALSE(pdf.empty());
    // -layout keeps each printed row on one text line, which the residue-line check below needs in
    // order to find the closing number on the same line as "RGCRL".
    const std::string text = test::commandOutput("pdftotext -layout '" + pdf + "' -");
    for (const char* expected : {"Sequence report", "Sequence: Lysozyme C (hen egg white)",
                                 "Total length: 129    Active range: 1-129   [1 chain(s)]", "Total mass (Av/Mo):",
                                 "Comment: phosphorylated form", "Modified residues (Av/Mo):", "Phosphoryl [P1O3H1]",
                                 "Cys6 - Cys127", "Cys76 - Cys94", "Highlighted residues: 10 [7.8%]",
                                 "Underlined residues: 13 [10.1%]", "Molar extinction/absorption @280 nm:",
                                 "Atom masses (Av/Mo):", "ID   LYSC_CHICK", "page 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Residue lines end with the number of their last residue; the last one with 129.
    EXPECT_NE(text.find("KVFGRCELAAAMKRHGLDNY"), std::string::npos) << text;
    EXPECT_NE(text.find("RGCRL"), std::string::npos);
    const size_t tail = text.find("RGCRL");
    EXPECT_NE(text.substr(tail, text.find('\n', tail) - tail).find("129"), std::string::npos);
    // Neither building nor printing the report may raise a message; the recording sink would hold
    // it.
    EXPECT_TRUE(sink.entries.empty());
}

// Repeats the 129-residue lysozyme until it reaches kMaxResidues, then cuts it to exactly that
// length, so the sequence is as long as a record may be.
TEST(SequenceReportPdf, TenThousandResiduesBreakPagesWithFooters) {
    test::guiApplication();
    if (!havePoppler()) GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    std::string residues;
    while (residues.size() < static_cast<size_t>(kMaxResidues)) residues += kLysozyme;
    residues.resize(static_cast<size_t>(kMaxResidues));
    SetResidues(*record, residues);
    AssignChains(*record, false);
    record->name = "long";
    test::ScratchFolder folder;
    ReportOptions options;
    options.mark10 = true;
    const SequenceReportJob job =
        BuildSequenceReport(table, *record, {}, {}, "AA_MASS", kDefaultColours, "long", options);
    const std::string pdf = printPdf(job, folder.file("long.pdf"));
    ASSERT_FALSE(pdf.empty());
    const std::string info = test::commandOutput("pdfinfo '" + pdf + "'");
    int pages = 0;
    // Reads the integer after "Pages:" in pdfinfo's output; if nothing parses, `pages` stays 0 and
    // the next check fails.
    std::sscanf(info.substr(info.find("Pages:") + 6).c_str(), "%d", &pages);
    EXPECT_GE(pages, 3) << info;
    const std::string text = test::commandOutput("pdftotext -layout '" + pdf + "' -");
    // Each page, from the first to the count pdfinfo gave, must carry its own "page N" footer.
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(text.find("page " + std::to_string(page)), std::string::npos) << page;
    EXPECT_NE(text.find("10000"), std::string::npos);
}

}  // namespace
}  // namespace korva
