/*
 * Tests the Qt print path end to end, with a scripted modal runner and dialog hook standing in for
 * the user. They answer the "Printing options" dialog, the preview dialog and the save-file
 * question while printWithOptions, printToPdf and runPrintJob do the work. The resulting PDF is
 * read back with the poppler tools pdfinfo and pdftotext to check page count, title, page shape,
 * header text and margins. Each test that installs hooks holds an Unhook, so the next test starts
 * with no hooks and a portrait printer. A RecordingSink collects messages, so a test can assert
 * that a job stayed silent or reported exactly one line.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QComboBox>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/message_sink.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva::qt {
namespace {

// Collects everything the shell command writes to stdout, reading 4096-byte chunks until fread
// returns zero. If popen fails, the result is empty, so a missing tool shows up as empty fields
// rather than output.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The value of one "Key:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& key) {
    // After "key:", leading blanks are skipped and the rest of that line is returned; for example,
    // "Pages:          3\n" gives "3". A missing key gives an empty string.
    const size_t at = info.find(key + ":");
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

// The shell reports success only when both `command -v` checks succeed, so a zero return means
// both tools are on PATH.
bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

// A report that fills two pages and starts a third.
void threePages(PrintPage& page, bool) {
    PrintHeader(page, "Three page report");
    MeasurePrintFont(page, 10);
    for (int line = 1; page.page < 3 || line % 10 != 0; ++line)
        PrintLine(page, "line " + std::to_string(line), page.stepSixth, 0);
    PrintRule(page);
}

// Scripts "Printing options" (choose an entry, an orientation, then a button) and the PDF file question.
struct PrintScript {
    QString printer = kPdfFileEntry;
    bool landscape = false;
    int result = QDialog::Accepted;
    QString pdfPath;
    int previewPages = -1;
    bool previewFitsWidth = false;
};

// Replaces both hooks on every call. The lambdas hold s by reference, so preview findings written
// into it are visible to the caller, and s must stay alive while a print call runs.
void script(PrintScript& s) {
    setModalRunnerForTesting([&s](QDialog& dialog) -> int {
        if (auto* options = qobject_cast<TPrintOptDlg*>(&dialog)) {
            QComboBox* list = options->printerList();
            // findText gives -1 when the entry is not listed. activated is emitted by hand because
            // Qt sends it only for user picks, not for setCurrentIndex.
            const int index = list->findText(s.printer);
            list->setCurrentIndex(index);
            emit list->activated(index);
            for (auto* radio : options->findChildren<QRadioButton*>())
                if (radio->text() == (s.landscape ? "&Landscape" : "P&ortrait")) radio->setChecked(true);
            // The runner stands in for exec(), so it both closes the dialog with the scripted
            // result and returns that value.
            options->done(s.result);
            return s.result;
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            // Forces the pages to be laid out now, so pageCount reflects the whole job. The dialog
            // is then rejected so nothing is printed.
            widget->updatePreview();
            s.previewPages = widget->pageCount();
            s.previewFitsWidth = widget->zoomMode() == QPrintPreviewWidget::FitToWidth;
            return QDialog::Rejected;
        }
        return QDialog::Rejected;
    });
    setDialogHookForTesting([&s](const DialogRequest& request) -> std::optional<DialogAnswer> {
        // Only save-file questions are answered, and only when a path was scripted; any other
        // request gets no answer from this hook.
        if (request.kind != DialogRequest::Kind::SaveFile || s.pdfPath.isEmpty()) return std::nullopt;
        DialogAnswer answer;
        answer.path = s.pdfPath;
        return answer;
    });
}

// Clears both hooks and puts the shared currentPrinter back to portrait, because the landscape run
// leaves that printer turned for any later test.
struct Unhook {
    ~Unhook() {
        setModalRunnerForTesting({});
        setDialogHookForTesting({});
        currentPrinter().setPageOrientation(QPageLayout::Portrait);
    }
};

TEST(PrintService, ThreePageJobReadsBackFromThePdf) {
    test::guiApplication();
    if (!havePoppler()) GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    Unhook unhook;
    // The same three-page job is printed twice, portrait and then landscape, each into its own
    // file.
    for (bool landscape : {false, true}) {
        PrintScript s;
        s.landscape = landscape;
        // The answer carries no extension; the job appends ".pdf", which is why the file checked
        // below has it added.
        s.pdfPath = QString::fromStdString(folder.file(landscape ? "wide" : "tall"));   // ".pdf" is added
        script(s);
        ASSERT_TRUE(printWithOptions(nullptr, "Report", threePages));
        const std::string pdf = s.pdfPath.toStdString() + ".pdf";
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const std::string info = commandOutput("pdfinfo '" + pdf + "'");
        EXPECT_EQ(infoField(info, "Pages"), "3");
        EXPECT_EQ(infoField(info, "Title"), "KORVA - Report");
        int width = 0, height = 0;
        // Only the integer parts of pdfinfo's "W x H" are read, which is enough to tell which side
        // is longer.
        std::sscanf(infoField(info, "Page size").c_str(), "%d x %d", &width, &height);
        EXPECT_EQ(width > height, landscape) << info;

        // -layout keeps text from one printed line on one output line; "-" sends the text to
        // stdout.
        const std::string text = commandOutput("pdftotext -layout '" + pdf + "' -");
        for (const std::string& expected : {std::string("Three page report"), std::string("KORVA32 7.00.1"),
                                            "[" + toCp1252(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)) + "]",
                                            std::string("page 1"), std::string("page 2"), std::string("page 3"),
                                            std::string("line 1\n")})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text.substr(0, 400);
        // Having no "page 4" shows that the job produced exactly three numbered pages.
        EXPECT_EQ(text.find("page 4"), std::string::npos);
        // The first page's header and the title share one line.
        const size_t titleLine = text.find("Three page report");
        EXPECT_LT(text.find("KORVA32"), text.find('\n', titleLine));
        // Every word of the first page keeps at least 10 mm (28 pt) from each edge of the paper.
        const std::string boxes = commandOutput("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
        double pageWidth = 0, pageHeight = 0;
        std::sscanf(boxes.c_str() + boxes.find("<page"), "<page width=\"%lf\" height=\"%lf\"", &pageWidth, &pageHeight);
        for (size_t at = boxes.find("<word"); at != std::string::npos; at = boxes.find("<word", at + 1)) {
            double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
            std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                        &xMax, &yMax);
            // Takes the smallest of the left, top, right and bottom distances; 10 mm is about
            // 28.35 pt, so 28 is the bound.
            EXPECT_GE(std::min({xMin, yMin, pageWidth - xMax, pageHeight - yMax}), 28.0) << boxes.substr(at, 120);
        }
    }
    // After both runs the job must have reported nothing, cleared the printer's output file name
    // and left its format at PDF.
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_TRUE(currentPrinter().outputFileName().isEmpty());
    EXPECT_EQ(currentPrinter().outputFormat(), QPrinter::PdfFormat);
}

TEST(PrintService, PreviewShowsEveryPage) {
    test::guiApplication();
    Unhook unhook;
    PrintScript s;
    // kPrintPreviewResult as the dialog result sends the job to the preview, and printWithOptions
    // then reports false since nothing was printed.
    s.result = kPrintPreviewResult;
    script(s);
    EXPECT_FALSE(printWithOptions(nullptr, "Report", threePages));
    EXPECT_EQ(s.previewPages, 3);
    EXPECT_TRUE(s.previewFitsWidth);
}

TEST(PrintService, ColourChoiceIsKeptForTheNextPrint) {
    test::guiApplication();
    // Opens the options dialog on the shared printer with no system printers, ticks the captioned
    // radio and closes with the given result. A fresh dialog then shows what was kept.
    auto choose = [](const QString& caption, int result) {
        TPrintOptDlg options(currentPrinter(), {});
        for (auto* radio : options.findChildren<QRadioButton*>())
            if (radio->text() == caption) radio->setChecked(true);
        options.done(result);
    };
    choose("&B/W", QDialog::Accepted);
    EXPECT_FALSE(TPrintOptDlg(currentPrinter(), {}).color());
    choose("C&olor", QDialog::Rejected);   // a cancelled dialog changes nothing
    EXPECT_FALSE(TPrintOptDlg(currentPrinter(), {}).color());
    choose("C&olor", QDialog::Accepted);
    EXPECT_TRUE(TPrintOptDlg(currentPrinter(), {}).color());
}

TEST(PrintService, AbortedOrFailedPdfLeavesNoFileAndSaysWhyWhenItFailed) {
    test::guiApplication();
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    Unhook unhook;
    const std::string path = folder.file("report.pdf");
    // The abort box is up while the body prints: pressing its button ends the job, silently.
    const PrintBody abortOnSecondPage = [](PrintPage& page, bool color) {
        PrintHeader(page, "Aborted");
        for (int line = 0; line < 400; ++line) {
            PrintLine(page, "line", page.stepSixth, 0);
            if (page.page == 2)
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* button = widget->findChild<QPushButton*>("abortPrinting")) button->click();
        }
        (void)color;
    };
    // An aborted job returns false, leaves no file and sends no message.
    EXPECT_FALSE(printToPdf(currentPrinter(), QString::fromStdString(path), "Aborted", abortOnSecondPage, true));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(sink.entries.empty());
    // nothing partial left beside it either
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // A printer that cannot take the job says so.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(QString::fromStdString(folder.file("gone/x.pdf")));
    EXPECT_FALSE(runPrintJob(broken, "Report", threePages, true, false));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Printing failed: cannot write " + folder.file("gone/x.pdf"));
    sink.entries.clear();

    const std::string missing = folder.file("no/such/folder/report.pdf");
    // printToPdf reports a missing folder itself as an Error, with "\r" between the heading and
    // the path.
    EXPECT_FALSE(printToPdf(currentPrinter(), QString::fromStdString(missing), "Report", threePages, true));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.entries[0].text, "Cannot write PDF file\r" + missing);
}

TEST(PrintService, OptionsDialogListsPdfAndKeepsOrientationOnCancel) {
    test::guiApplication();
    Unhook unhook;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    {
        // Two system printers are given, and "PDF file" is appended after them. It is preselected
        // because the printer's format is PDF.
        TPrintOptDlg dialog(printer, {"laser", "inkjet"});
        QComboBox* list = dialog.printerList();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(2), "PDF file");
        EXPECT_EQ(list->currentIndex(), 2);
        EXPECT_TRUE(dialog.color());
        for (auto* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == "&Landscape") radio->setChecked(true);
        dialog.reject();
    }
    // The orientation picked in the dialog is on the printer even though the dialog was rejected.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // A printer the system does not list: nothing is selected.
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName("gone");
    TPrintOptDlg dialog(printer, {"laser"});
    // The check runs only if the printer kept NativeFormat; a printer name the list lacks leaves
    // the selection at -1.
    if (printer.outputFormat() == QPrinter::NativeFormat) { EXPECT_EQ(dialog.printerList()->currentIndex(), -1); }
}

}  // namespace
}  // namespace korva::qt
