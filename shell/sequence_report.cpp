/*
 * Copies a record into a self-contained SequenceReportJob and then prints it. BuildSequenceReport
 * fills the per-position cells, attributes and display numbers, then the in-range cross-links as
 * ordered pairs, then the head lines, and last the trailing sections, which read the links already
 * stored. PrintSequenceReport measures the page and asks ReportResiduesPerLine how many residues
 * fit on a line. ReportSequenceLines then splits those residues into styled runs. The report
 * prints in this order: title, head, rule, residue lines with their brackets, rule, sections.
 * WrapToWidth breaks the free text to the printable width in whatever font the device has set.
 */
#include "shell/sequence_report.h"

#include <algorithm>
#include <cstdio>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/residue_labels.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "platform/number_format.h"
#include "shell/sequence_info_tree.h"

namespace korva {
namespace {

constexpr int kNumberColumns = 5;      // " %4d" at the end of a residue line
constexpr int kDecade = 10;
constexpr int kThreeLetterGroup = 5;
constexpr int kThreeLetterCellWidth = 4;   // "Ala-"
constexpr int kOneLetterGroup = 10;
// Three-letter lines with Mark 10: ten "Xxx-" cells and up to four decade digits and a blank.
constexpr int kThreeLetterDecadeCharacters = 45;
// In the job's 0x00BBGGRR colour order the low byte is red, so this value is pure red.
constexpr uint32_t kBracketRed = 0x0000FF;
constexpr int kSummaryPoints = 10;
constexpr int kSequenceLinePoints = 11;   // the title block's sequence line

// Drops the last character of the one-residue three-letter text, the hyphen a cell carries ("Ala-"
// gives "Ala"), then appends the residue's label.
std::string codeLabel(const MassTable& table, const SequenceRecord& record, int position) {
    std::string code = ResidueText(table, record, position, position, kThreeLetterText);
    if (!code.empty()) code.pop_back();
    return code + ResidueLabel(record, position);
}

// Positions are 1-based while attributes is 0-based. A residue counts once if any of the given
// bits is set, so one marked in two highlight colours is not counted twice.
int countResidues(const SequenceRecord& record, uint8_t bits) {
    int count = 0;
    for (int p = 1; p <= record.length; ++p) count += (record.attributes[p - 1] & bits) ? 1 : 0;
    return count;
}

// Appends in this order: modifications unless omitted, cross-links, highlight and underline
// counts, extinction for a non-empty record, the mass file and atom masses with extendedInfo, then
// the annotation. The first two blocks close with a blank line and appear only when they have
// entries.
void addSections(SequenceReportJob& job, const MassTable& table, const SequenceRecord& record,
                 const std::vector<std::string>& annotation, const std::string& massFileName) {
    std::vector<std::string>& out = job.sections;
    if (!job.options.omitModifiedInfo) {
        std::vector<std::string> mods;
        for (const GroupSlot& slot : record.modifications) {
            // Slots whose position falls outside 1..length are left out, so the heading below can
            // be missing even when slots are present.
            if (slot.position < 1 || slot.position > record.length) continue;
            mods.push_back(pascalFormat("  %-12s %s [%s]  %8.2f / %8.2f Da",
                                        {std::string_view(codeLabel(table, record, slot.position)),
                                         std::string_view(slot.name), std::string_view(slot.formula),
                                         slot.mass[kAverageMass], slot.mass[kMonoMass]}));
        }
        if (!mods.empty()) {
            out.push_back("Modified residues (Av/Mo):");
            out.insert(out.end(), mods.begin(), mods.end());
            out.push_back("");
        }
    }
    if (!job.links.empty()) {
        out.push_back("Cross-links:");
        for (const auto& [a, b] : job.links)
            out.push_back("  " + codeLabel(table, record, a) + " - " + codeLabel(table, record, b));
        out.push_back("");
    }
    const int highlighted = countResidues(record, kHighlightBits);
    const int underlined = countResidues(record, kUnderlineBit);
    out.push_back(pascalFormat("Highlighted residues: %d [%2.1f%%]",
                               {static_cast<long long>(highlighted), ResiduePercent(record, highlighted)}));
    out.push_back(pascalFormat("Underlined residues: %d [%2.1f%%]",
                               {static_cast<long long>(underlined), ResiduePercent(record, underlined)}));
    if (record.length > 0) {
        // The last argument is true unless the Cys state is reduced.
        const int32_t extinction = ExtinctionCoefficient(record, 1, record.length, !job.cysReduced);
        const double mass = ProteinMass(table, record, kAverageMass);
        // Absorption is extinction over average mass: 1490 over 1000 Da gives 1.490. A zero mass
        // prints 0 instead of dividing by it.
        out.push_back(pascalFormat("Molar extinction/absorption @280 nm: %d / %5.3f",
                                   {static_cast<long long>(extinction), mass > 0 ? extinction / mass : 0.0}));
    }
    if (job.options.extendedInfo) {
        out.push_back("");
        out.push_back("Mass file: " + massFileName);
        out.push_back("Atom masses (Av/Mo):");
        const ElementTable& elements = table.elements;
        // Element slots run from 1 to kElementSlots inclusive, and slots without a symbol are
        // skipped.
        for (int slot = 1; slot <= kElementSlots; ++slot) {
            if (elements.symbol[slot].empty()) continue;
            out.push_back(pascalFormat("  %-2s %12.6f %12.6f", {std::string_view(elements.symbol[slot]),
                                                                elements.averageMass[slot], elements.monoMass[slot]}));
        }
    }
    if (!annotation.empty()) {
        out.push_back("");
        out.push_back("Annotation:");
        out.insert(out.end(), annotation.begin(), annotation.end());
    }
}

// Colour slots are 1-based like COL1..COL16, so slot 1 reads colours[0].
uint32_t colourAt(const SequenceReportJob& job, int slot) { return job.colours[static_cast<size_t>(slot - 1)]; }

}  // namespace

// The job holds its own copies of every string and value it prints. The record and window are only
// read here.
SequenceReportJob BuildSequenceReport(const MassTable& table, const SequenceRecord& record,
                                      const SequenceOrigin& origin, const std::vector<std::string>& annotation,
                                      const std::string& massFileName, const std::array<uint32_t, 16>& colours,
                                      const std::string& caption, const ReportOptions& options) {
    SequenceReportJob job;
    job.caption = caption;
    job.sequence = {record.id, record.name};
    job.options = options;
    job.colours = colours;
    // CysState 1 marks the reduced state. The flag makes the brackets dashed when printed and
    // flips the extinction argument in addSections.
    job.cysReduced = CysState(table) == 1;
    if (!options.omitHeader) job.head = SummaryLines(table, record, origin, massFileName);
    // The comment joins the head even when the summary is omitted.
    if (!options.comment.empty()) job.head.push_back("Comment: " + options.comment);
    for (int p = 1; p <= record.length; ++p) {
        job.cells.push_back(options.threeLetter ? ResidueText(table, record, p, p, kThreeLetterText)
                                                : std::string(1, record.residueAt(p)));
        job.attributes.push_back(record.attributes[p - 1]);
        job.numbers.push_back(DisplayNumber(record, p));
    }
    for (int k = 0; k < kMaxCrossLinks; ++k) {
        const int a = record.linkFirst[k], b = record.linkSecond[k];
        // Links with an end outside 1..length are dropped. The rest are stored smaller end first,
        // so (40, 12) becomes (12, 40), which the bracket drawing relies on to tell the left end
        // from the right.
        if (a < 1 || b < 1 || a > record.length || b > record.length) continue;
        job.links.emplace_back(std::min(a, b), std::max(a, b));
    }
    // Runs last because the cross-link section and the extinction line read job.links and
    // job.cysReduced, which are set above.
    addSections(job, table, record, annotation, massFileName);
    return job;
}

// Negative widths count as 0. For 75 characters: one-letter gives 70, and one-letter with Mark 10
// gives 75/11 = 6 decades, so 60. Three-letter gives 75/4 = 18, rounded down to 15, and
// three-letter with Mark 10 gives 750/45 = 16, also 15. With 3 characters the floor gives 10 or 5.
int ReportResiduesPerLine(int characters, bool threeLetter, bool mark10) {
    characters = std::max(characters, 0);
    if (threeLetter) {
        const int n = mark10 ? characters * kDecade / kThreeLetterDecadeCharacters : characters / kThreeLetterCellWidth;
        return std::max(n / kThreeLetterGroup * kThreeLetterGroup, kThreeLetterGroup);
    }
    const int n = mark10 ? characters / (kDecade + 1) * kDecade : characters;
    return std::max(n / kOneLetterGroup * kOneLetterGroup, kOneLetterGroup);
}

// Cuts the job's positions into lines of residuesPerLine, and splits each line into runs of equal
// style at character columns. With Mark 10 a gap follows each position divisible by 10, counted
// from the sequence start rather than the line start. columns records where each residue begins
// after those gaps. A residuesPerLine below 1 is taken as 1.
std::vector<ReportSequenceLine> ReportSequenceLines(const SequenceReportJob& job, int residuesPerLine) {
    std::vector<ReportSequenceLine> lines;
    const int length = static_cast<int>(job.cells.size());
    residuesPerLine = std::max(residuesPerLine, 1);
    for (int first = 1; first <= length; first += residuesPerLine) {
        ReportSequenceLine line;
        line.first = first;
        line.last = std::min(first + residuesPerLine - 1, length);
        int column = 0;
        bool startRun = true;
        for (int p = line.first; p <= line.last; ++p) {
            const uint8_t attributes = job.attributes[static_cast<size_t>(p - 1)];
            ReportRun style;
            // The highest colour bit wins, so attributes 0x06 give highlight 3.
            style.highlight = (attributes & 4) ? 3 : (attributes & 2) ? 2 : (attributes & 1) ? 1 : 0;
            style.underlined = (attributes & kUnderlineBit) != 0;
            style.modified = (attributes & kModifiedBit) != 0;
            ReportRun* run = line.runs.empty() ? nullptr : &line.runs.back();
            // A new run begins at the line start, after a decade mark, or when any style field
            // differs from the previous run. A run's text is drawn contiguously from its column,
            // so the gap left by a mark can only come from a new run's column. Otherwise the
            // residue is appended to the previous run.
            if (startRun || !run || run->highlight != style.highlight || run->underlined != style.underlined ||
                run->modified != style.modified) {
                style.column = column;
                line.runs.push_back(style);
                run = &line.runs.back();
            }
            startRun = false;
            line.columns.push_back(column);
            const std::string& cell = job.cells[static_cast<size_t>(p - 1)];
            run->text += cell;
            column += static_cast<int>(cell.size());
            // Set before any mark is added, so width ends at the last residue.
            line.width = column;
            // One-letter lines need no blank at their end; three-letter ones keep the decade number there too.
            if (job.options.mark10 && p % kDecade == 0 && (job.options.threeLetter || p != line.last)) {
                // The mark between decades is no residue: it carries none of their styling.
                const std::string mark = job.options.threeLetter ? std::to_string(p / kDecade) + " " : " ";
                // In three-letter mode position 20 adds the run "2 " after its cell. In one-letter
                // mode only the column moves by one, and the next run starts past the blank.
                if (job.options.threeLetter) line.runs.push_back({mark, column, 0, false, false});
                column += static_cast<int>(mark.size());
                startRun = true;
            }
        }
        char number[16];
        // The line's number is the displayed number of its last residue. Values wider than four
        // digits widen the string.
        std::snprintf(number, sizeof number, "%4d", job.numbers[static_cast<size_t>(line.last - 1)]);
        line.number = number;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Each word carries the blank before it, because the search for the next blank starts one past the
// word's first character; joining words therefore rebuilds the spacing. When a word does not fit,
// the current line is emitted and the word starts the next one without its leading blanks. The
// last line is pushed even when empty, so an empty text yields one empty line.
std::vector<std::string> WrapToWidth(const PrintDevice& device, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string current;
    size_t pos = 0;
    auto fits = [&](const std::string& s) { return device.textWidth(s) <= width; };
    while (pos < text.size()) {
        const size_t blank = text.find(' ', pos + 1);
        const std::string word = text.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
        pos = blank == std::string::npos ? text.size() : blank;
        if (fits(current + word)) {
            current += word;
            continue;
        }
        if (!current.empty()) {
            lines.push_back(current);
            current.clear();
        }
        std::string rest = word;
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        // A word wider than the line: as many characters as fit, at least one, so the loop always moves on.
        while (!rest.empty() && !fits(rest)) {
            size_t n = 1;
            while (n < rest.size() && fits(rest.substr(0, n + 1))) ++n;
            lines.push_back(rest.substr(0, n));
            rest.erase(0, n);
        }
        // The remainder, which fits or is empty, starts the new current line.
        current = rest;
    }
    lines.push_back(current);
    return lines;
}

// The name check uses the 11-point Arial of the title block's sequence line. Only when the name is
// too wide does the header get no sequence. The name is then printed wrapped at that size, with
// half a line of space after it.
void PrintSequenceReport(PrintPage& page, const SequenceReportJob& job, bool colour) {
    PrintDevice& device = *page.device;
    const bool inColour = colour && job.options.colour;
    const int textWidth = device.pageWidth() - 2 * page.left;
    // A name too long for one line would run off the page in the title block: the block then goes without it
    // and the name follows, wrapped, in the block's size.
    const std::string named = job.sequence.id.empty() ? "Sequence: " + job.sequence.name
                                                      : "Sequence: [" + job.sequence.id + "] " + job.sequence.name;
    device.setFontFamily("Arial");
    device.setFontSize(kSequenceLinePoints);
    const bool nameFits = device.textWidth(named) <= textWidth;
    PrintHeader(page, kSequenceReportTitle, nameFits ? &job.sequence : nullptr);
    if (!nameFits) {
        // Set again before measuring and printing the wrapped name, so the line height comes from
        // the sequence line's size whatever PrintHeader left set.
        device.setFontSize(kSequenceLinePoints);
        const int heightX = device.textHeight("X");
        for (const std::string& line : WrapToWidth(device, named, textWidth)) PrintLine(page, line, heightX, 0);
        page.y += heightX / 2;
    }
    // The summary and the sections line up in columns (as do annotation lines of flat files), so they print in
    // the fixed-pitch font too.
    device.setFontFamily(kReportFontFamily);
    // Head lines step by the page.heightXy measured here for the 10-point size.
    MeasurePrintFont(page, kSummaryPoints);
    for (const std::string& text : job.head)
        for (const std::string& line : WrapToWidth(device, text, textWidth)) PrintLine(page, line, page.heightXy, 0);
    PrintRule(page);

    MeasurePrintFont(page, job.options.fontPoints);
    // At least 1, so the character count below never divides by zero.
    const int cw = std::max(page.widthX, 1);
    // This is the characters between the margins less the number columns. A 4800-dot page with
    // 300-dot margins and 60-dot characters gives 4200/60 - 5 = 65, which one-letter mode rounds
    // down to 60 residues.
    const int characters = (device.pageWidth() - 2 * page.left) / cw - kNumberColumns;
    const int perLine = ReportResiduesPerLine(characters, job.options.threeLetter, job.options.mark10);
    const int cell = job.options.threeLetter ? kThreeLetterCellWidth : 1;
    // Brackets are a quarter line deep, at least 2 dots. Each row's step grows by that depth plus
    // 2 only when there are links to draw.
    const int bracketDepth = std::max(page.heightXy / 4, 2);
    const int step = page.heightXy * (job.options.doubleSpacing ? 2 : 1) + (job.links.empty() ? 0 : bracketDepth + 2);
    // About one 150th of the vertical resolution, so 600 dpi gives 4-dot strokes.
    const int bracketWidth = std::max(page.resolutionY / 150, 1);
    page.y += page.heightXy / 2;

    const std::vector<ReportSequenceLine> lines = ReportSequenceLines(job, perLine);
    // Every line-end number in one column, the short last line's too.
    int numberColumn = 0;
    for (const ReportSequenceLine& line : lines) numberColumn = std::max(numberColumn, line.width + 1);
    for (const ReportSequenceLine& line : lines) {
        bool first = true;
        for (const ReportRun& run : line.runs) {
            uint32_t ink = PrintDevice::kBlack, background = PrintDevice::kWhite;
            // The background takes the colour slot equal to the highlight level. The ink is slot 4
            // for modified, 5 for underlined and 6 for highlighted, in that priority.
            if (inColour) {
                if (run.highlight) background = colourAt(job, run.highlight);
                if (run.modified) ink = colourAt(job, 4);
                else if (run.underlined) ink = colourAt(job, 5);
                else if (run.highlight) ink = colourAt(job, 6);
            } else if (run.underlined) {
                ink = PrintDevice::kBlack;
            }
            device.setTextColours(ink, background);
            // In monochrome, highlighting shows as bold and takes precedence over underlining. In
            // colour the background shows the highlight and the underline style remains.
            device.setFontStyle(!inColour && run.highlight ? PrintFontStyle::Bold
                                : run.underlined           ? PrintFontStyle::Underline
                                                           : PrintFontStyle::Normal);
            // Only the first piece of a line passes the step, so later runs and the number share
            // its row, each placed at character column times cw.
            PrintLine(page, run.text, first ? step : 0, run.column * cw);
            first = false;
        }
        device.setFontStyle(PrintFontStyle::Normal);
        device.setTextColours(PrintDevice::kBlack, PrintDevice::kWhite);
        PrintLine(page, line.number, first ? step : 0, numberColumn * cw);
        // An aborted job stops here, before this line's brackets and the closing sections.
        if (device.aborted()) return;

        // Brackets below their residues; a link that spans lines (or pages) is drawn as two halves, each running
        // to the edge of its line.
        const int top = page.y + page.heightXy;
        const int bottom = top + bracketDepth;
        auto centre = [&](int position) {
            // This is the middle of the residue's cell. In three-letter mode the cell is four
            // characters, including the hyphen.
            return page.left + line.columns[static_cast<size_t>(position - line.first)] * cw + cell * cw / 2;
        };
        for (const auto& [a, b] : job.links) {
            const bool hasA = a >= line.first && a <= line.last;
            const bool hasB = b >= line.first && b <= line.last;
            if (!hasA && !hasB) continue;
            // A missing left end means the link began on an earlier line, so the bar starts at the
            // margin. A missing right end runs the bar to the end of the last residue.
            const int xa = hasA ? centre(a) : page.left;
            const int xb = hasB ? centre(b) : page.left + line.width * cw;
            // The last argument is the reduced-Cys flag, which the job's field describes as dashed
            // brackets.
            if (hasA) device.drawColouredLine(xa, top, xa, bottom, bracketWidth, kBracketRed, job.cysReduced);
            if (hasB) device.drawColouredLine(xb, top, xb, bottom, bracketWidth, kBracketRed, job.cysReduced);
            device.drawColouredLine(xa, bottom, xb, bottom, bracketWidth, kBracketRed, job.cysReduced);
        }
    }

    page.y += job.links.empty() ? 0 : bracketDepth;   // the last line's brackets stay above the rule
    MeasurePrintFont(page, kSummaryPoints);
    PrintRule(page);
    // Sections print at the summary's 10-point size, measured again just above.
    for (const std::string& text : job.sections)
        for (const std::string& line : WrapToWidth(device, text, textWidth)) PrintLine(page, line, page.heightXy, 0);
}

}  // namespace korva
