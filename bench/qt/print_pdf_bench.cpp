// A 50-page text job written to PDF through the print services, beside QTextDocument::print of the same lines:
// the services should cost no more than Qt's own text layout for the same pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt/print_service.h"

namespace {

std::vector<std::string> reportLines() {
    std::vector<std::string> lines;
    // 67 lines of a sixth of an inch fill an A4 page at 1,200 dpi: fifty pages in all.
    for (int i = 1; i <= 50 * 67 - 5; ++i)
        lines.push_back(std::to_string(i) + "  MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPF  " + std::to_string(i * 7.31));
    return lines;
}

void PrintServicesToPdf(benchmark::State& state) {
    const std::vector<std::string> lines = reportLines();
    QTemporaryDir folder;
    const korva::qt::PrintBody body = [&lines](korva::PrintPage& page, bool) {
        korva::PrintHeader(page, "Benchmark report");
        korva::MeasurePrintFont(page, 10);
        for (const std::string& line : lines) korva::PrintLine(page, line, page.stepSixth, 0);
    };
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("services.pdf"));
        korva::qt::runPrintJob(printer, "bench", [&](korva::PrintPage& page, bool color) {
            body(page, color);
            pages = page.page;
        }, false, false);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(PrintServicesToPdf)->Unit(benchmark::kMillisecond);

void TextDocumentToPdf(benchmark::State& state) {
    const std::vector<std::string> lines = reportLines();
    QString text;
    for (const std::string& line : lines) text += QString::fromStdString(line) + '\n';
    QTemporaryDir folder;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("document.pdf"));
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        document.setPlainText(text);
        document.print(&printer);
    }
    // QTextDocument::print lays the text out again on a copy; the PDF says how many pages it made.
    if (FILE* info = popen(("pdfinfo '" + folder.filePath("document.pdf").toStdString() + "' 2>/dev/null").c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, info))
            if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
        pclose(info);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(TextDocumentToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
