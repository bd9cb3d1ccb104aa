#include "digest/ui/glycosylation_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/mass_table.h"
#include "digest/parent_peptides.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

constexpr const char* kCaption = "Complex N-glycosylation";

QString lfText(const std::string& crlf) {
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    return qt::fromCp1252(lf);
}

qt::PrintBody glycoBody(std::string peptide, std::vector<std::string> lines) {
    return [=](PrintPage& page, bool) {
        PrintHeader(page, "N-glycosylation", nullptr);
        PrintRule(page);
        MeasurePrintFont(page, 10);
        PrintStyledLine(page, "Peptide: " + peptide, page.heightXy, 0, PrintFontStyle::Bold);
        PrintLine(page, "", page.heightXy, 0);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        for (size_t k = 0; k < lines.size(); ++k)
            PrintStyledLine(page, lines[k], page.heightXy, 0,
                            GlycoformLineStyle(static_cast<int>(k), lines[k]) == GlycoLineStyle::Blue ? PrintFontStyle::Bold
                                                                                                      : PrintFontStyle::Normal);
    };
}

}  // namespace

TN_glycForm::TN_glycForm(const std::vector<PeptideRecord>& peptides, const PeptideRecord* selected, QWidget* parent)
    : tBaseSeq(Source::Parent, parent), blocks_(GlycanBlocks(globalMassTable().elements)) {
    setWindowTitle(QString::fromLatin1(kCaption));
    const std::vector<int> sequons = FindSequons(record_.sequence());
    int chosenRow = 0;
    for (const PeptideRecord& p : peptides) {
        const bool marked = std::any_of(sequons.begin(), sequons.end(), [&](int n) { return n >= p.start && n <= p.end; });
        if (!marked || p.start < 1 || p.end > record_.length) continue;
        if (selected && selected->start == p.start && selected->end == p.end) chosenRow = static_cast<int>(records_.size());
        records_.push_back(p);
    }

    peptideList_ = new QListWidget(this);
    peptideList_->setMaximumHeight(90);
    list_ = new QListWidget(this);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fucose_ = new QCheckBox(QStringLiteral("Extra &fucose"), this);
    bisecting_ = new QCheckBox(QStringLiteral("&Bisecting"), this);
    massType_ = new QPushButton(this);
    massType_->setMaximumWidth(50);
    auto* family = new QPushButton(QStringLiteral("Glyco type"), this);
    family->setToolTip(QStringLiteral("Change glyco type (comples/high mannose)"));
    copy_ = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    copy_->setCheckable(true);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), this);

    panel_ = new QGroupBox(QStringLiteral("Copy glycoforms to clipboard"), this);
    panelComplex_ = new QCheckBox(QStringLiteral("Complex"), panel_);
    panelComplex_->setChecked(true);
    panelVariants_ = new QCheckBox(QStringLiteral("+/- bisecting && +/- fucose"), panel_);
    panelAll_ = new QCheckBox(QStringLiteral("Copy all peptides"), panel_);
    panelHighMannose_ = new QCheckBox(QStringLiteral("High mannose"), panel_);
    auto* ok = new QPushButton(QStringLiteral("&OK"), panel_);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), panel_);
    auto* panelLayout = new QVBoxLayout(panel_);
    for (QWidget* w : std::initializer_list<QWidget*>{panelComplex_, panelVariants_, panelAll_, panelHighMannose_})
        panelLayout->addWidget(w);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(ok);
    panelButtons->addWidget(cancel);
    panelLayout->addLayout(panelButtons);
    panel_->hide();

    auto* controls = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{fucose_, bisecting_, massType_, family, copy_, exit}) controls->addWidget(w);
    controls->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Peptide sequence"), this));
    layout->addWidget(peptideList_);
    layout->addLayout(controls);
    layout->addWidget(panel_);
    layout->addWidget(list_, 1);
    resize(560, 560);

    for (const PeptideRecord& p : records_) {
        const std::string text(record_.sequence().substr(static_cast<size_t>(p.start - 1), static_cast<size_t>(p.end - p.start + 1)));
        peptideList_->addItem(qt::fromCp1252(text));
    }
    connect(peptideList_, &QListWidget::currentRowChanged, this, [this] { rebuild(); });
    connect(fucose_, &QCheckBox::toggled, this, [this](bool on) { settings_.fucose = on; rebuild(); });
    connect(bisecting_, &QCheckBox::toggled, this, [this](bool on) { settings_.bisecting = on; rebuild(); });
    connect(massType_, &QPushButton::clicked, this, &TN_glycForm::toggleMassType);
    connect(family, &QPushButton::clicked, this, &TN_glycForm::toggleFamily);
    connect(copy_, &QPushButton::toggled, panel_, &QWidget::setVisible);
    connect(ok, &QPushButton::clicked, this, &TN_glycForm::copyGlycoforms);
    connect(cancel, &QPushButton::clicked, this, [this] { copy_->setChecked(false); });
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    if (!records_.empty()) peptideList_->setCurrentRow(chosenRow);
    rebuild();
}

int TN_glycForm::chosen() const { return peptideList_->currentRow(); }
void TN_glycForm::choose(int row) { peptideList_->setCurrentRow(row); }

GlycoPeptide TN_glycForm::current() const {
    const int row = chosen();
    if (row < 0 || row >= static_cast<int>(records_.size())) return {};
    const PeptideRecord& p = records_[static_cast<size_t>(row)];
    // The mass the peptide window shows for it, its modifications and termini included.
    return {qt::toCp1252(peptideList_->item(row)->text()), p.mass[settings_.massType]};
}

void TN_glycForm::toggleMassType() {
    settings_.massType = settings_.massType == kMonoMass ? kAverageMass : kMonoMass;
    rebuild();
}

void TN_glycForm::toggleFamily() {
    family_ = family_ == GlycanFamily::Complex ? GlycanFamily::HighMannoseHybrid : GlycanFamily::Complex;
    rebuild();
}

void TN_glycForm::rebuild() {
    listed_.clear();
    for (int row = 0; row < static_cast<int>(records_.size()); ++row)
        listed_.push_back({qt::toCp1252(peptideList_->item(row)->text()), records_[static_cast<size_t>(row)].mass[settings_.massType]});
    lines_ = GlycoformLines(blocks_, current().mass, settings_, family_);
    list_->clear();
    for (size_t k = 0; k < lines_.size(); ++k) {
        auto* item = new QListWidgetItem(qt::fromCp1252(lines_[k]), list_);
        const GlycoLineStyle style = GlycoformLineStyle(static_cast<int>(k), lines_[k]);
        if (style == GlycoLineStyle::Red) item->setForeground(QColor(Qt::red));
        if (style == GlycoLineStyle::Blue) item->setForeground(QColor(Qt::blue));
    }
    const bool mono = settings_.massType == kMonoMass;
    massType_->setText(mono ? QStringLiteral("Mo.") : QStringLiteral("Av."));
    QPalette palette = massType_->palette();
    palette.setColor(QPalette::ButtonText, mono ? QColor(Qt::red) : QColor(Qt::blue));
    massType_->setPalette(palette);
}

void TN_glycForm::copyToClipboard() {
    std::string text = "Peptide: " + current().peptide + "\r\n";
    for (const std::string& line : lines_) text += line + "\r\n";
    QApplication::clipboard()->setText(lfText(text));
}

void TN_glycForm::copyGlycoforms() {
    const GlycoCopyOptions options{panelComplex_->isChecked(), panelHighMannose_->isChecked(), panelVariants_->isChecked()};
    std::vector<GlycoPeptide> peptides = panelAll_->isChecked() ? listed_ : std::vector<GlycoPeptide>{current()};
    QApplication::clipboard()->setText(lfText(GlycoformCopyText(blocks_, peptides, settings_, options)));
    // The boxes keep the setting of the last run.
    if (options.allVariants) {
        const QSignalBlocker a(fucose_), b(bisecting_);
        fucose_->setChecked(true);
        bisecting_->setChecked(true);
        settings_.fucose = settings_.bisecting = true;
    }
    copy_->setChecked(false);
    rebuild();
}

void TN_glycForm::print() {
    qt::printWithOptions(this, std::string("KORVA - ") + kCaption, glycoBody(current().peptide, lines_));
}

bool TN_glycForm::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, std::string("KORVA - ") + kCaption, glycoBody(current().peptide, lines_), false);
}

bool TN_glycForm::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        case qt::Notification::CopyToClipboard: copyToClipboard(); return true;
        case qt::Notification::PrintWindow: print(); return true;
        default: return tBaseSeq::handleNotice(notice);
    }
}

qt::ChildWindow* MakeGlycosylationWindow(tBaseSeq*) {
    static const std::vector<PeptideRecord> none;
    const std::vector<PeptideRecord>* peptides = ParentPeptides();
    return new TN_glycForm(peptides ? *peptides : none, ParentSelectedPeptide());
}

}  // namespace korva
