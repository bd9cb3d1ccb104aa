#include "ms/ui/mass_differences_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/settings.h"
#include "ms/ui/printed_lines.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

constexpr const char* kCaption = "Mass differences";
constexpr double kFineStepLimit = 0.2;

MassType settingsMassType() { return ProteinMassType(globalSettings().defaults.displayFlags); }

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

}  // namespace

class FitPrecisionBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    void stepBy(int steps) override {
        for (int k = 0; k < std::abs(steps); ++k) {
            const double v = value();
            const double step = (steps > 0 ? v >= kFineStepLimit - 1e-9 : v > kFineStepLimit + 1e-9) ? 0.1 : 0.01;
            setValue(v + (steps > 0 ? step : -step));
        }
    }
};

TmassDiffDlg::TmassDiffDlg(QWidget* parent) : qt::ChildWindow(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(exchangePage(), QStringLiteral("  &Mass difference"));
    pages_->addTab(matrixPage(), QStringLiteral("  Di&fference table"));
    pages_->addTab(fitPage(), QStringLiteral(" &Fit se&quence to mass"));
    layout->addWidget(pages_);
    auto* buttons = new QHBoxLayout;
    auto* printButton = new QPushButton(QStringLiteral("&Print"), this);
    connect(printButton, &QPushButton::clicked, this, &TmassDiffDlg::print);
    auto* copyButton = new QPushButton(QStringLiteral("&Copy to clipboard"), this);
    connect(copyButton, &QPushButton::clicked, this, &TmassDiffDlg::copy);
    auto* done = new QPushButton(QStringLiteral("&Done"), this);
    connect(done, &QPushButton::clicked, this, [this] { closeWindow(); });
    buttons->addStretch(1);
    for (QPushButton* b : {printButton, copyButton, done}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(720, 520);
}

TmassDiffDlg::~TmassDiffDlg() = default;

QDoubleSpinBox* TmassDiffDlg::precisionBox() const { return precision_; }

QWidget* TmassDiffDlg::exchangePage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Mass &difference (Da):"), page);
    difference_ = new QLineEdit(page);
    label->setBuddy(difference_);
    connect(difference_, &QLineEdit::returnPressed, this, &TmassDiffDlg::searchExchanges);
    auto* search = new QPushButton(QStringLiteral("&Search"), page);
    connect(search, &QPushButton::clicked, this, &TmassDiffDlg::searchExchanges);
    auto* invert = new QPushButton(QStringLiteral("&Invert"), page);
    connect(invert, &QPushButton::clicked, this, &TmassDiffDlg::invertDifference);
    row->addWidget(label);
    row->addWidget(difference_);
    row->addWidget(search);
    row->addWidget(invert);
    row->addStretch(1);
    layout->addLayout(row);
    exchanges_ = new QListWidget(page);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    exchanges_->setFont(fixed);
    layout->addWidget(exchanges_);
    return page;
}

void TmassDiffDlg::searchExchanges() {
    exchanges_->clear();
    const auto d = parseDouble(qt::toCp1252(difference_->text()));
    if (!d) return;
    const MassTable& table = globalMassTable();
    found_ = FindResidueExchanges(table, settingsMassType(), *d);
    for (const ResidueExchange& e : found_)
        exchanges_->addItem(qt::fromCp1252(pascalFormat("%-14s%10.4f", {std::string_view(ExchangeText(table, e)), e.difference})));
}

void TmassDiffDlg::invertDifference() {
    const auto d = parseDouble(qt::toCp1252(difference_->text()));
    if (!d) return;
    difference_->setText(QString::fromStdString(pascalFormat("%g", {-*d})));
    searchExchanges();
}

QWidget* TmassDiffDlg::matrixPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Table shows left column minus top row"), page));
    row->addStretch(1);
    auto* label = new QLabel(QStringLiteral("De&cimals:"), page);
    decimals_ = new QSpinBox(page);
    decimals_->setRange(2, 4);
    label->setBuddy(decimals_);
    connect(decimals_, &QSpinBox::valueChanged, this, &TmassDiffDlg::showMatrix);
    row->addWidget(label);
    row->addWidget(decimals_);
    layout->addLayout(row);
    matrix_ = new QTableWidget(kMatrixEntries, kMatrixEntries, page);
    matrix_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(matrix_);
    showMatrix();
    return page;
}

void TmassDiffDlg::showMatrix() {
    const MassTable& table = globalMassTable();
    const auto values = ResidueDifferenceMatrix(table, kAverageMass);
    QStringList names;
    for (int e = 1; e <= kMatrixEntries; ++e) names << qt::fromCp1252(table.entries[e].name);
    matrix_->setHorizontalHeaderLabels(names);
    matrix_->setVerticalHeaderLabels(names);
    for (int r = 0; r < kMatrixEntries; ++r)
        for (int c = 0; c < kMatrixEntries; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(formatFixed(values[r][c], decimals_->value())));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            matrix_->setItem(r, c, item);
        }
}

QWidget* TmassDiffDlg::fitPage() {
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    residues_ = new QLineEdit(QString::fromLatin1(kDefaultCompositionResidues.data(),
                                                  static_cast<int>(kDefaultCompositionResidues.size())), page);
    connect(residues_, &QLineEdit::editingFinished, this, [this] {
        residues_->setText(qt::fromCp1252(NormalizeCompositionResidues(qt::toCp1252(residues_->text()))));
    });
    form->addRow(QStringLiteral("&Compositional residues:"), residues_);
    known_ = new QLineEdit(page);
    form->addRow(QStringLiteral("&Known residues:"), known_);
    maxResidues_ = new QSpinBox(page);
    maxResidues_->setRange(1, kMaxFitResidues);
    maxResidues_->setValue(kDefaultFitResidues);
    form->addRow(QStringLiteral("Ma&ximum residues:"), maxResidues_);
    auto* types = new QHBoxLayout;
    average_ = new QRadioButton(QStringLiteral("Average"), page);
    mono_ = new QRadioButton(QStringLiteral("Monoisotopic"), page);
    (settingsMassType() == kMonoMass ? mono_ : average_)->setChecked(true);
    types->addWidget(average_);
    types->addWidget(mono_);
    form->addRow(QStringLiteral("Mass type:"), types);
    fragment_ = new QComboBox(page);
    fragment_->addItems({QStringLiteral("Peptide"), QStringLiteral("Fragment [-18 Da]")});
    form->addRow(QStringLiteral("&Type:"), fragment_);
    precision_ = new FitPrecisionBox(page);
    precision_->setDecimals(2);
    precision_->setRange(0, 10);
    precision_->setValue(kDefaultFitPrecision);
    form->addRow(QStringLiteral("P&recision (Da):"), precision_);
    mass_ = new QDoubleSpinBox(page);
    mass_->setDecimals(4);
    mass_->setRange(0, 100000);
    form->addRow(QStringLiteral("M&ass:"), mass_);
    fitButton_ = new QPushButton(QStringLiteral("&Search"), page);
    connect(fitButton_, &QPushButton::clicked, this, [this] {
        if (running_) cancelFit();
        else runFit();
    });
    form->addRow(fitButton_);
    counter_ = new QLabel(page);
    form->addRow(counter_);
    layout->addLayout(form);
    fitList_ = new QListWidget(page);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fitList_->setFont(fixed);
    layout->addWidget(fitList_, 1);
    return page;
}

CompositionFitRequest TmassDiffDlg::fitRequest() const {
    return {.residues = NormalizeCompositionResidues(qt::toCp1252(residues_->text())),
            .known = qt::toCp1252(known_->text()),
            .maxResidues = maxResidues_->value(),
            .type = mono_->isChecked() ? kMonoMass : kAverageMass,
            .fragment = fragment_->currentIndex() == 1,
            .precision = precision_->value(),
            .mass = mass_->value()};
}

bool TmassDiffDlg::runFit() {
    const CompositionFitRequest request = fitRequest();
    if (!(request.mass >= kMinFitMass) || !(request.precision >= kMinFitPrecision)) {
        showError(kFitInputError);
        return false;
    }
    const int64_t estimate = CompositionCount(request);
    if (estimate > kFitQuestionCount && !confirm(std::to_string(estimate) + " iterations!\rContinue?")) return false;
    running_ = true;
    cancel_ = false;
    fitButton_->setText(QStringLiteral("&Stop"));
    fitList_->clear();
    fit_ = FitComposition(request, globalMassTable(), [this](int64_t done, int64_t total) {
        counter_->setText(QString::number(std::max<int64_t>(total - done, 0)));
        QCoreApplication::processEvents();
        return !cancel_;
    });
    running_ = false;
    fitButton_->setText(QStringLiteral("&Search"));
    fitRequest_ = request;
    if (!fit_.ok) {
        showError(kFitInputError);
        return false;
    }
    counter_->setText(qt::fromCp1252(fit_.cancelled ? "Cancelled: " + fit_.counterText() : fit_.counterText()));
    for (size_t k = 0; k < fit_.hits.size(); ++k)
        fitList_->addItem(qt::fromCp1252(pascalFormat(
            "%2d%8.3f %s", {static_cast<long long>(k + 1), fit_.hits[k].difference, std::string_view(fit_.hits[k].residues)})));
    return true;
}

std::string TmassDiffDlg::copyText() const {
    std::string text;
    switch (pages_->currentIndex()) {
    case MatrixPage: return ResidueMatrixText(globalMassTable(), kAverageMass);
    case FitPage:
        for (const std::string& line : CompositionCopyText(fitRequest_, fit_)) text += line + "\r\n";
        return text;
    default:
        for (int k = 0; k < exchanges_->count(); ++k) text += qt::toCp1252(exchanges_->item(k)->text()) + "\r\n";
        return text;
    }
}

std::vector<std::string> TmassDiffDlg::printedLines() const {
    if (pages_->currentIndex() == FitPage)
        return CompositionPrintText(fitRequest_, fit_, globalMassTable(), globalSettings().massFile);
    if (pages_->currentIndex() == MatrixPage) {
        std::vector<std::string> lines;
        const MassTable& table = globalMassTable();
        const auto values = ResidueDifferenceMatrix(table, kAverageMass);
        std::string header = "    ";
        for (int e = 1; e <= kMatrixEntries; ++e) header += pascalFormat("%9s", {std::string_view(table.entries[e].code3)});
        lines.push_back(header);
        for (int r = 0; r < kMatrixEntries; ++r) {
            std::string line = pascalFormat("%4s", {std::string_view(table.entries[r + 1].code3)});
            for (int c = 0; c < kMatrixEntries; ++c) line += formatFixed(values[r][c], decimals_->value(), 9);
            lines.push_back(line);
        }
        return lines;
    }
    return splitLines(copyText());
}

void TmassDiffDlg::copy() const { QApplication::clipboard()->setText(qt::fromCp1252(copyText())); }

void TmassDiffDlg::print() {
    qt::printWithOptions(this, kCaption, PrintedLinesBody(kCaption, printedLines(),
                                                          pages_->currentIndex() == MatrixPage ? 5 : 9));
}

bool TmassDiffDlg::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption,
                          PrintedLinesBody(kCaption, printedLines(), pages_->currentIndex() == MatrixPage ? 5 : 9),
                          false);
}

}  // namespace korva
