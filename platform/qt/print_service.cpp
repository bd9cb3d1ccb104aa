#include "platform/qt/print_service.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

#include "platform/message_sink.h"
#include "platform/qt/print_device.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva::qt {

QPrinter& currentPrinter() {
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinterNames().isEmpty()) made->setOutputFormat(QPrinter::PdfFormat);
        // The toolkit's own margins put a report's header a few millimetres from the paper's edge, closer than
        // most printers reach; every page gets the same 12 mm on each side.
        made->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        return made;
    }();
    return *printer;
}

QStringList systemPrinters() { return QPrinterInfo::availablePrinterNames(); }

bool runPrintJob(QPrinter& printer, const std::string& name, const PrintBody& body, bool color, bool abortBox) {
    const std::string title = "KORVA - " + name;
    printer.setDocName(fromCp1252(title));
    printer.setColorMode(color ? QPrinter::Color : QPrinter::GrayScale);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            showError("Printing failed: cannot write " + toCp1252(printer.outputFileName()));
        else
            showError("Printing failed: the printer \"" + toCp1252(printer.printerName()) + "\" did not start the job.");
        return false;
    }
    QtPrintDevice device(printer, painter);
    device.setJobTitle(title);
    PrintPage page;
    StartPrintPage(device, page);
    std::unique_ptr<TAbortForm> box;
    if (abortBox) {
        box = std::make_unique<TAbortForm>();
        QObject::connect(box.get(), &TAbortForm::abortRequested, box.get(), [&device] { device.abort(); });
        box->show();
        QApplication::processEvents();
        device.setPageStartedHandler([] { QApplication::processEvents(); });
    }
    body(page, color);
    const bool finished = FinishPrint(page);
    box.reset();
    if (device.aborted()) return false;
    if (!finished) {
        showError("Printing failed: the job \"" + title + "\" did not reach the printer completely.");
        return false;
    }
    return true;
}

bool printToPdf(QPrinter& printer, const QString& path, const std::string& name, const PrintBody& body, bool color) {
    const QFileInfo target(path);
    QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!partial.open()) {
        showError("Cannot write PDF file\r" + toCp1252(path));
        return false;
    }
    partial.close();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partial.fileName());
    const bool printed = runPrintJob(printer, name, body, color, true);
    // The private name must not outlive the job: the next one (a preview's print button) would write there.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!printed) return false;
    // rename() replaces an older file in one step, so readers see the old document or the new one.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        showError("Cannot write PDF file\r" + toCp1252(path));
        return false;
    }
    partial.setAutoRemove(false);
    // The private file was made readable by its owner only; the PDF is an ordinary document of the user's.
    QFile::setPermissions(target.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

void showPrintPreview(QWidget* parent, const std::string& name, const PrintBody& body, bool color) {
    QPrintPreviewDialog dialog(&currentPrinter(), parent);
    dialog.setWindowTitle(fromCp1252("KORVA - " + name));
    // A page readable at once: as wide as the preview, in a window of most of the screen.
    if (auto* widget = dialog.findChild<QPrintPreviewWidget*>()) widget->fitToWidth();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() * 0.8);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* printer) { runPrintJob(*printer, name, body, color, false); });
    runModal(dialog);
}

bool printWithOptions(QWidget* parent, const std::string& name, const PrintBody& body) {
    QPrinter& printer = currentPrinter();
    TPrintOptDlg options(printer, systemPrinters(), parent);
    const int result = runModal(options);
    if (result == kPrintPreviewResult) {
        showPrintPreview(parent, name, body, options.color());
        return false;
    }
    if (result != QDialog::Accepted) return false;
    if (printer.outputFormat() != QPrinter::PdfFormat) return runPrintJob(printer, name, body, options.color(), true);

    DialogRequest request;
    request.kind = DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Print to PDF file");
    request.filters = {QStringLiteral("PDF file (*.pdf)"), QStringLiteral("All files (*)")};
    const auto answer = askUser(parent, request);
    if (!answer || answer->path.isEmpty()) return false;
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    return printToPdf(printer, path, name, body, options.color());
}

void printerSetup(QWidget* parent) {
    QPrintDialog dialog(&currentPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Printer setup"));
    runModal(dialog);
}

PrintBody PrintedLinesBody(std::string title, std::vector<std::string> lines, int points) {
    return [title = std::move(title), lines = std::move(lines), points](PrintPage& page, bool) {
        PrintHeader(page, title, nullptr);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, points);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    };
}

}  // namespace korva::qt
