#include "graphs/ui/graph_output.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva::graphs {

QByteArray svgPicture(const GraphPainter& paint, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("korva graph"));
    QPainter painter(&generator);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paint(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return bytes;
}

QImage pngPicture(const GraphPainter& paint, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

void copyPicture(const GraphPainter& paint, QSize size) {
    const QImage image = pngPicture(paint, size);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("image/svg+xml"), svgPicture(paint, size));
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool writePicture(const QString& path, const GraphPainter& paint, QSize size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        file.write(svgPicture(paint, size));
    } else if (!pngPicture(paint, size).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString savePicture(QWidget* parent, const GraphPainter& paint, QSize size) {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save graph as picture");
    request.filters = {QStringLiteral("SVG picture (*.svg)"), QStringLiteral("PNG picture (*.png)"),
                       QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(parent, request);
    if (!answer || answer->path.isEmpty()) return {};
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty()) path += answer->filterIndex == 1 ? QStringLiteral(".png") : QStringLiteral(".svg");
    if (!writePicture(path, paint, size)) {
        showError(qt::toCp1252(QStringLiteral("Cannot write ") + path));
        return {};
    }
    return path;
}

PrintingOptionsDialog::PrintingOptionsDialog(QPrinter& printer, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Printing options"));
    auto* layout = new QVBoxLayout(this);
    const QString name = printer.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF file")
                                                                       : printer.printerName();
    layout->addWidget(new QLabel(QStringLiteral("Printer: ") + name, this));
    auto* orientation = new QGroupBox(QStringLiteral("Print Orientation"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    portrait_ = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
    landscape_ = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    auto* colour = new QGroupBox(QStringLiteral("Color"), this);
    auto* colourLayout = new QHBoxLayout(colour);
    blackWhite_ = new QRadioButton(QStringLiteral("&B/W"), colour);
    colour_ = new QRadioButton(QStringLiteral("C&olor"), colour);
    colourLayout->addWidget(blackWhite_);
    colourLayout->addWidget(colour_);
    layout->addWidget(orientation);
    layout->addWidget(colour);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    PrintOptions options;
    options.orientation = printer.pageLayout().orientation();
    setOptions(options);
}

PrintOptions PrintingOptionsDialog::options() const {
    PrintOptions options;
    options.orientation = portrait_->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    options.colour = colour_->isChecked();
    return options;
}

void PrintingOptionsDialog::setOptions(const PrintOptions& options) {
    (options.orientation == QPageLayout::Portrait ? portrait_ : landscape_)->setChecked(true);
    (options.colour ? colour_ : blackWhite_)->setChecked(true);
}

std::optional<PrintOptions> askPrintOptions(QWidget* parent, QPrinter& printer) {
    PrintingOptionsDialog dialog(printer, parent);
    if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.options();
}

QPrinter& graphPrinter() {
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        // Without a printer queue (a build machine, a container) the job goes to a PDF file.
        if (QPrinterInfo::availablePrinters().isEmpty()) made->setOutputFormat(QPrinter::PdfFormat);
        return made;
    }();
    return *printer;
}

std::optional<PrintOptions> askPrintJob(QWidget* parent, QPrinter& printer) {
    const std::optional<PrintOptions> options = askPrintOptions(parent, printer);
    if (!options) return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::SaveFile;
        request.title = QStringLiteral("Print to PDF file");
        request.filters = {QStringLiteral("PDF file (*.pdf)")};
        request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
        const std::optional<qt::DialogAnswer> answer = qt::askUser(parent, request);
        if (!answer || answer->path.isEmpty()) return std::nullopt;
        printer.setOutputFileName(answer->path);
    } else {
        QPrintDialog dialog(&printer, parent);
        if (qt::runModal(dialog) != QDialog::Accepted) return std::nullopt;
    }
    return options;
}

}  // namespace korva::graphs
