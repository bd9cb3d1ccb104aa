#pragma once
// The printed sequence report: the title block, the summary, a comment, the residues in numbered lines with
// their highlights, underlines and cross-link brackets, then the sections on modifications, cross-links,
// highlights, extinction, masses and the annotation. Built from a window's record into a job that owns its copy,
// then laid out on whatever page the printer offers.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/print_page.h"

namespace korva {

struct MassTable;
struct SequenceOrigin;
struct SequenceRecord;

constexpr std::string_view kSequenceReportTitle = "Sequence report";
constexpr std::string_view kReportFontFamily = "Courier New";

// The choices of the "Print sequence" dialog.
struct ReportOptions {
    bool omitHeader = false;        // no summary block (the title block stays)
    bool extendedInfo = false;      // mass file and atom masses
    bool mark10 = false;            // a blank (or the decade number) after every tenth residue
    bool doubleSpacing = false;
    bool omitModifiedInfo = false;  // no modification section
    bool colour = false;            // highlights as backgrounds instead of bold
    int fontPoints = 10;            // 8, 10 or 12
    bool threeLetter = false;
    std::string comment;
};

// Everything the report prints, copied out of the window: a job may outlive it.
struct SequenceReportJob {
    std::string caption;                     // the job title is "KORVA - " + caption
    PrintedSequence sequence;
    ReportOptions options;
    std::vector<std::string> head;           // summary lines (unless omitted) and the comment
    std::vector<std::string> cells;          // per position: "A", or "Ala-" in three-letter mode
    std::vector<uint8_t> attributes;         // per position
    std::vector<int> numbers;                // displayed number per position
    std::vector<std::pair<int, int>> links;  // cross-linked positions
    bool cysReduced = false;                 // brackets dashed
    std::vector<std::string> sections;       // after the residues
    std::array<uint32_t, 16> colours{};      // COL1..COL16, 0x00BBGGRR
};

SequenceReportJob BuildSequenceReport(const MassTable& table, const SequenceRecord& record,
                                      const SequenceOrigin& origin, const std::vector<std::string>& annotation,
                                      const std::string& massFileName, const std::array<uint32_t, 16>& colours,
                                      const std::string& caption, const ReportOptions& options);

// Residues a printed line holds when `characters` fit between the margin and the line-end number: whole groups of
// 5 in three-letter mode, of 10 otherwise (11 characters with Mark 10), and never less than one group, however
// large the font on however narrow a page.
int ReportResiduesPerLine(int characters, bool threeLetter, bool mark10);

// A piece of a residue line drawn in one style, at a character column.
struct ReportRun {
    std::string text;
    int column = 0;
    int highlight = 0;      // colour 1..3, 0 = none
    bool underlined = false;
    bool modified = false;
    bool operator==(const ReportRun&) const = default;
};

struct ReportSequenceLine {
    int first = 0;
    int last = 0;
    std::vector<ReportRun> runs;
    std::vector<int> columns;   // character column of each residue first..last
    int width = 0;              // characters up to the end of the last residue
    std::string number;         // displayed number of `last`, "%4d"
};

std::vector<ReportSequenceLine> ReportSequenceLines(const SequenceReportJob& job, int residuesPerLine);

// `text` broken at blanks into lines no wider than `width` dots in the device's current font; a word wider
// than that is cut. Always at least one line.
std::vector<std::string> WrapToWidth(const PrintDevice& device, const std::string& text, int width);

// Writes the report after StartPrintPage (FinishPrint is the caller's). `colour` is the printer's colour choice:
// the report prints in colour only when both it and the option ask for it.
void PrintSequenceReport(PrintPage& page, const SequenceReportJob& job, bool colour);

}  // namespace korva
