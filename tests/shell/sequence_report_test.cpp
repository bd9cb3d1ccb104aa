/*
 * Checks the printed sequence report. BuildSequenceReport packs a record, its origin, annotation
 * lines, a mass file name, colours, a caption and ReportOptions into a SequenceReportJob.
 * ReportSequenceLines cuts the job's sequence into rows of runs placed on character columns, and
 * ReportResiduesPerLine decides how many residues a row holds. The print tests draw a job between
 * StartPrintPage and FinishPrint on a recording device, then search the texts it captured for the
 * header, summary, cross-link and annotation lines. They also check the line pitch under double
 * spacing, page breaks, footers and wrapping inside the page width.
 */
#include "shell/sequence_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "tests/recording_print_device.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    // A name is set so that the report header has one to print.
    record->name = "test protein";
    return record;
}

// The origin is fixed, to match the "File origin: /data/EXAMPLES.SEQ        No.: 3" line expected
// below.
SequenceReportJob jobOf(const SequenceRecord& record, const ReportOptions& options,
                        const std::vector<std::string>& annotation = {}) {
    SequenceOrigin origin;
    origin.text = "/data/EXAMPLES.SEQ";
    origin.recordNumber = 3;
    return BuildSequenceReport(table(), record, origin, annotation, "AA_MASS.MSS", kDefaultColours, "caption",
                               options);
}

// A line's runs laid on their columns, as a fixed-pitch printer shows them.
std::string lineText(const ReportSequenceLine& line) {
    std::string text;
    for (const ReportRun& run : line.runs) {
        // Pads with blanks up to the run's column; a run starting left of the text so far would
        // cut that text back instead.
        text.resize(static_cast<size_t>(run.column), ' ');
        text += run.text;
    }
    return text;
}

TEST(SequenceReport, ResiduesPerLineComeInWholeGroups) {
    struct Case {
        int characters;
        bool threeLetter, mark10;
        int residues;
    };
    // One-letter rows come in tens: 62 characters hold 60, but with mark10 each ten takes 11
    // characters with its blank, so only 50. Three-letter codes take 4 characters each, 100 / 4 =
    // 25; with mark10 a decade and its digit and blank take 42, so two decades, 20 residues.
    const Case cases[] = {
        {62, false, false, 60}, {62, false, true, 50}, {100, true, false, 25}, {100, true, true, 20},
        // A large font on a narrow page still prints one group a line rather than none.
        {3, false, false, 10},  {3, false, true, 10},  {3, true, false, 5},    {-4, true, true, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportResiduesPerLine(c.characters, c.threeLetter, c.mark10), c.residues) << c.characters;
}

TEST(SequenceReport, LinesForMark10AndThreeLetterCodes) {
    auto record = recordOf("ACDEFGHIKLMNPQRSTVWYACDEF");
    record->numberingOffset = 100;
    record->attributes[1] |= 2;               // C highlighted
    record->attributes[2] |= kUnderlineBit;   // D underlined

    ReportOptions options;
    options.mark10 = true;
    // 20 residues a row splits the 25 into rows of 20 and 5; each row's number is its last
    // position plus the offset of 100.
    auto lines = ReportSequenceLines(jobOf(*record, options), 20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lineText(lines[0]), "ACDEFGHIKL MNPQRSTVWY");
    EXPECT_EQ(lines[0].number, " 120");
    EXPECT_EQ(lines[1].number, " 125");
    // columns gives each residue's character column: the eleventh residue sits at 11, after the
    // blank at 10.
    EXPECT_EQ(lines[0].columns[10], 11);   // M after the blank
    ASSERT_GE(lines[0].runs.size(), 4u);
    // C carries its highlight value 2 and D the underline flag, each at its own column.
    EXPECT_EQ(lines[0].runs[1], (ReportRun{"C", 1, 2, false, false}));
    EXPECT_EQ(lines[0].runs[2], (ReportRun{"D", 2, 0, true, false}));

    options.threeLetter = true;
    // At 15 a row a decade digit follows each tenth residue ("1" after Leu, "2" after Tyr), even
    // in the middle of a row.
    lines = ReportSequenceLines(jobOf(*record, options), 15);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lineText(lines[0]),
              "Ala-Cys-Asp-Glu-Phe-Gly-His-Ile-Lys-Leu-1 Met-Asn-Pro-Gln-Arg-");
    EXPECT_EQ(lineText(lines[1]).substr(0, 40), "Ser-Thr-Val-Trp-Tyr-2 Ala-Cys-Asp-Glu-Ph");
    // A decade that ends a line keeps its number.
    lines = ReportSequenceLines(jobOf(*record, options), 10);
    EXPECT_EQ(lineText(lines[0]).substr(36), "Leu-1 ");
}

// The report on a printer whose characters are a fixed width: 300 dots an inch, letter-sized.
struct Printed {
    // 300 dots an inch on a 2400 by 3200 dot page, 8 by about 10.7 inches.
    test::RecordingPrintDevice device{300, 2400, 3200};
    PrintPage page;
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : device.texts) out.push_back(t.text);
        return out;
    }
    // Only a captured text equal to the whole string counts, not a substring of one.
    bool has(const std::string& text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

std::unique_ptr<Printed> print(const SequenceReportJob& job) {
    auto printed = std::make_unique<Printed>();
    // The page is started on the device before the report is drawn and finished after it.
    StartPrintPage(printed->device, printed->page);
    PrintSequenceReport(printed->page, job, true);
    FinishPrint(printed->page);
    return printed;
}

TEST(SequenceReport, HeaderSummaryCommentAndSections) {
    auto record = recordOf("KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGS");
    // Positions 6 and 30 are both cysteines, printed below as "Cys6 - Cys30".
    AddCrossLink(*record, 6, 30);
    ReportOptions options;
    options.comment = "after reduction";
    auto printed = print(jobOf(*record, options, {"first annotation line"}));
    EXPECT_TRUE(printed->has("Sequence report"));
    EXPECT_TRUE(printed->has("Total length: 72    Active range: 1-72   [1 chain(s)]"));
    EXPECT_TRUE(printed->has("File origin: /data/EXAMPLES.SEQ        No.: 3"));
    EXPECT_TRUE(printed->has("Comment: after reduction"));
    EXPECT_TRUE(printed->has("Underlined residues: 0 [0.0%]"));
    EXPECT_TRUE(printed->has("  Cys6 - Cys30"));
    EXPECT_TRUE(printed->has("first annotation line"));
    EXPECT_TRUE(printed->has("  72"));   // the last line ends with its number

    // omitHeader drops the summary lines but keeps the title and the comment.
    options.omitHeader = true;
    printed = print(jobOf(*record, options));
    EXPECT_TRUE(printed->has("Sequence report"));
    EXPECT_FALSE(printed->has("Total length: 72    Active range: 1-72   [1 chain(s)]"));
    EXPECT_TRUE(printed->has("Comment: after reduction"));
}

TEST(SequenceReport, DoubleSpacingAndPageBreaks) {
    auto record = recordOf(std::string(kMaxResidues, 'A'));
    // Sequence rows are the page-1 texts longer than five characters made of 'A' alone; their y
    // values give the line pitch.
    auto lineStarts = [](const Printed& printed) {
        std::vector<int> ys;
        for (const auto& t : printed.device.texts)
            if (t.page == 1 && t.text.find_first_not_of('A') == std::string::npos && t.text.size() > 5) ys.push_back(t.y);
        return ys;
    };
    ReportOptions options;
    auto single = print(jobOf(*record, options));
    options.doubleSpacing = true;
    auto twice = print(jobOf(*record, options));
    const auto a = lineStarts(*single), b = lineStarts(*twice);
    ASSERT_GE(a.size(), 3u);
    ASSERT_GE(b.size(), 3u);
    // Double spacing exactly doubles the distance between successive sequence rows.
    EXPECT_EQ(b[2] - b[1], 2 * (a[2] - a[1]));
    EXPECT_GT(twice->device.pages, single->device.pages);
    // Every page left carries its footer, and nothing is written below the bottom margin.
    int footers = 0;
    for (const auto& t : twice->device.texts) {
        if (t.text.rfind("page ", 0) == 0) ++footers;
        else EXPECT_LT(t.y, 3200 - twice->page.top) << t.text;
    }
    EXPECT_EQ(footers, twice->device.pages);
}

TEST(SequenceReport, LongLinesWrapInsideThePage) {
    auto record = recordOf("ACDEFGHIKL");
    // A 300-character name cannot fit on one line and must wrap.
    record->name = std::string(300, 'N');
    ReportOptions options;
    options.comment = "a comment of many words " + std::string(40, 'w') + " that runs far past the right edge of "
                      "any page this report could be printed on, so it must wrap";
    auto printed = print(jobOf(*record, options));
    for (const auto& t : printed->device.texts) {
        if (t.align != PrintTextAlign::Left) continue;
        // A fixed-pitch character of p points is taken as half its height wide: p / 72 inch / 2 ×
        // 300 dots = p × 300 / 144, for example 20 dots at 10 points.
        EXPECT_LE(t.x + static_cast<int>(t.text.size()) * t.points * 300 / 144, 2400) << t.text;
    }
    auto startsWith = [&](const std::string& prefix) {
        return std::count_if(printed->device.texts.begin(), printed->device.texts.end(),
                             [&](const auto& t) { return t.text.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(startsWith("Comment: a comment of many words"), 1);
    EXPECT_EQ(startsWith("any page"), 0);   // wrapped at a blank: the next line starts with a word
    EXPECT_EQ(startsWith("Sequence:"), 1);
    // The 300-character name wraps onto at least two lines.
    EXPECT_GE(startsWith("NNNNN"), 2);
}

}  // namespace
}  // namespace korva
