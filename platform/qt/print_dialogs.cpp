#include "platform/qt/print_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva::qt {

namespace {
// The colour choice of the last print, kept for the run as the printer keeps its orientation.
bool lastColorChoice = true;
}  // namespace

TPrintOptDlg::TPrintOptDlg(QPrinter& printer, const QStringList& printers, QWidget* parent)
    : QDialog(parent), printer_(printer) {
    setWindowTitle(QStringLiteral("Printing options"));
    auto* layout = new QVBoxLayout(this);
    printers_ = new QComboBox(this);
    printers_->setObjectName(QStringLiteral("printers"));
    printers_->addItems(printers);
    printers_->addItem(kPdfFileEntry);
    int current = -1;
    if (printer_.outputFormat() == QPrinter::PdfFormat)
        current = printers_->count() - 1;
    else
        current = printers.indexOf(printer_.printerName());
    printers_->setCurrentIndex(current);
    connect(printers_, &QComboBox::activated, this, &TPrintOptDlg::choosePrinter);
    layout->addWidget(new QLabel(QStringLiteral("Printer:"), this));
    layout->addWidget(printers_);

    auto* groups = new QHBoxLayout;
    auto* orientation = new QGroupBox(QStringLiteral("Print Orientation"), this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    portrait_ = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
    landscape_ = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);
    (printer_.pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
    auto* colour = new QGroupBox(QStringLiteral("Color"), this);
    auto* colourLayout = new QVBoxLayout(colour);
    auto* blackWhite = new QRadioButton(QStringLiteral("&B/W"), colour);
    color_ = new QRadioButton(QStringLiteral("C&olor"), colour);
    (lastColorChoice ? color_ : blackWhite)->setChecked(true);
    colourLayout->addWidget(blackWhite);
    colourLayout->addWidget(color_);
    groups->addWidget(orientation);
    groups->addWidget(colour);
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* preview = new QPushButton(QStringLiteral("Pre&view"), this);
    preview->setObjectName(QStringLiteral("preview"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(preview, &QPushButton::clicked, this, [this] { done(kPrintPreviewResult); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(preview);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

bool TPrintOptDlg::color() const { return color_->isChecked(); }

void TPrintOptDlg::choosePrinter(int index) {
    if (index < 0) return;
    if (index == printers_->count() - 1) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(printers_->itemText(index));
    }
}

void TPrintOptDlg::done(int result) {
    printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (result != QDialog::Rejected) lastColorChoice = color_->isChecked();
    QDialog::done(result);
}

TAbortForm::TAbortForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("abortForm"));
    setWindowTitle(QStringLiteral("Printing"));
    auto* layout = new QVBoxLayout(this);
    auto* button = new QPushButton(QStringLiteral("Abort printing"), this);
    button->setObjectName(QStringLiteral("abortPrinting"));
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] {
        emit abortRequested();
        close();
    });
}

}  // namespace korva::qt
