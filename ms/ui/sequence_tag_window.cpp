#include "ms/ui/sequence_tag_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "ms/ui/printed_lines.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

constexpr const char* kCaption = "Sequence tag";
constexpr int kHeaderLines = 1;
constexpr int kLinesPerTag = 3;

QToolButton* button(QWidget* parent, const QString& text, const QString& hint, bool checkable = false) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    return b;
}

// Where `pattern` stands in `sequence`, Leu and Ile alike (a tag only ever says L); npos when nowhere.
size_t findResidues(std::string_view sequence, std::string_view pattern) {
    auto same = [](char a, char b) { return a == b || ((a == 'I' || a == 'L') && (b == 'I' || b == 'L')); };
    const auto at = std::search(sequence.begin(), sequence.end(), pattern.begin(), pattern.end(), same);
    return at == sequence.end() ? std::string_view::npos : static_cast<size_t>(at - sequence.begin());
}

}  // namespace

TSeqTagForm::TSeqTagForm(std::vector<double> masses, bool caf, tBaseSeq* linked, const std::string& caption,
                         QWidget* parent)
    : qt::ChildWindow(parent), masses_(std::move(masses)), linked_(linked) {
    setWindowTitle(QString::fromLatin1(kCaption) + (caption.empty() ? QString() : " - " + qt::fromCp1252(caption)));
    const TagWindowMode mode = DecodeTagWindowMode(globalSettings().massSearchModes.seqTagMode);
    precisionValue_ = mode.precision;

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    precision_ = new QLineEdit(QString::fromStdString(formatFixed(precisionValue_, 3)), this);
    precision_->setToolTip(QStringLiteral("Recalculate with new precision"));
    precision_->setMinimumWidth(60);
    precision_->setMaximumWidth(80);
    connect(precision_, &QLineEdit::editingFinished, this, &TSeqTagForm::applyPrecision);
    bar->addWidget(new QLabel(QStringLiteral("Da"), this));
    bar->addWidget(precision_);
    compact_ = button(this, mode.compact ? QStringLiteral(">>") : QStringLiteral("<<"),
                      QStringLiteral("Show compact format"), true);
    compact_->setChecked(mode.compact);
    connect(compact_, &QToolButton::toggled, this, [this](bool on) {
        compact_->setText(on ? QStringLiteral(">>") : QStringLiteral("<<"));
        showReport();
    });
    bar->addWidget(compact_);
    average_ = new QRadioButton(QStringLiteral("Av."), this);
    mono_ = new QRadioButton(QStringLiteral("Mo."), this);
    (mode.type == kMonoMass ? mono_ : average_)->setChecked(true);
    connect(mono_, &QRadioButton::toggled, this, [this] { recompute(); });
    bar->addWidget(average_);
    bar->addWidget(mono_);
    delta_ = button(this, QStringLiteral("Delta"), QStringLiteral("Toggle between mass delta and residue delta"), true);
    connect(delta_, &QToolButton::toggled, this, [this] { showReport(); });
    bar->addWidget(delta_);
    caf_ = button(this, QStringLiteral("CAF"), QStringLiteral("N-terminal sulfation and Lys as homo-Arg"), true);
    caf_->setText(QStringLiteral("N-term. sulf + K as hR"));
    caf_->setChecked(caf);
    connect(caf_, &QToolButton::toggled, this, [this] { recompute(); });
    bar->addWidget(caf_);
    sync_ = button(this, QStringLiteral("Sequence s&ync."), QStringLiteral("Highlight the tag in the sequence window"),
                   true);
    sync_->setChecked(mode.sync);
    sync_->setEnabled(linked_ != nullptr);
    connect(sync_, &QToolButton::toggled, this, [this](bool on) {
        if (on) syncSequence();
    });
    bar->addWidget(sync_);
    auto* redo = button(this, QStringLiteral("Redo"), QStringLiteral("Close window and redo analysis"));
    connect(redo, &QToolButton::clicked, this, &TSeqTagForm::redoAnalysis);
    bar->addWidget(redo);
    auto* printButton = button(this, QStringLiteral("&Print"), QStringLiteral("Print"));
    connect(printButton, &QToolButton::clicked, this, &TSeqTagForm::print);
    bar->addWidget(printButton);
    bar->addStretch(1);
    layout->addLayout(bar);

    report_ = new QListWidget(this);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    report_->setFont(fixed);
    report_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto addAction = [this](const char* text, auto slot, bool enabled = true) {
        auto* action = new QAction(QString::fromLatin1(text), report_);
        connect(action, &QAction::triggered, this, slot);
        action->setEnabled(enabled);
        report_->addAction(action);
    };
    addAction("Copy to clipboard", [this] { copyReport(); });
    addAction("Copy &tag", [this] { copyTag(); });
    // The BLAST search of a tag comes with the BLAST window.
    addAction("Perform BLAST (as y-ion series)", [] {}, false);
    addAction("Perform BLAST (as b-ion series)", [] {}, false);
    addAction("&Print", [this] { print(); });
    connect(report_, &QListWidget::currentRowChanged, this, [this] {
        if (sync_->isChecked()) syncSequence();
    });
    layout->addWidget(report_);
    recompute();
    resize(800, 420);
}

TSeqTagForm::~TSeqTagForm() = default;

void TSeqTagForm::applyPrecision() {
    const auto value = parseDouble(qt::toCp1252(precision_->text()));
    if (!value || !IsTagPrecision(*value)) {
        showError("Error in input\rResetting");
        precisionValue_ = kDefaultTagPrecision;
        precision_->setText(QString::fromStdString(formatFixed(precisionValue_, 3)));
    } else {
        if (*value == precisionValue_) return;
        precisionValue_ = *value;
    }
    recompute();
}

void TSeqTagForm::recompute() {
    analysis_ = FindSequenceTags(masses_, globalMassTable(),
                                 {.precision = precisionValue_,
                                  .type = mono_->isChecked() ? kMonoMass : kAverageMass,
                                  .caf = caf_->isChecked()});
    showReport();
}

std::vector<std::string> TSeqTagForm::reportLines() const {
    return TagReport(analysis_, globalMassTable(),
                     {.form = compact_->isChecked() ? TagReportForm::Compact : TagReportForm::Full,
                      .massDeltas = delta_->isChecked()});
}

void TSeqTagForm::showReport() {
    const int row = report_->currentRow();
    report_->clear();
    for (const std::string& line : reportLines()) report_->addItem(qt::fromCp1252(line));
    if (row >= 0 && row < report_->count()) report_->setCurrentRow(row);
}

int TSeqTagForm::selectedTag() const {
    const int row = report_->currentRow() - kHeaderLines;
    if (row < 0) return -1;
    const int tag = row / kLinesPerTag;
    return tag < static_cast<int>(analysis_.tags.size()) ? tag : -1;
}

void TSeqTagForm::selectTag(int index) { report_->setCurrentRow(kHeaderLines + index * kLinesPerTag); }

void TSeqTagForm::copyReport() {
    QString text;
    for (const std::string& line : reportLines()) text += qt::fromCp1252(line) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

void TSeqTagForm::copyTag() {
    const int tag = selectedTag();
    if (tag < 0) {
        showInformation("Select a sequence tag before choosing this option");
        return;
    }
    const std::string text = TagText(analysis_.tags[tag], globalMassTable());
    QApplication::clipboard()->setText(qt::fromCp1252(text));
    messages().showTransient("Sequence tag " + text + " copied", 20);
}

bool TSeqTagForm::syncSequence() {
    const int tag = selectedTag();
    if (!linked_ || tag < 0) return false;
    const std::string pattern = TagSyncPattern(analysis_.tags[tag], globalMassTable());
    std::string reversed(pattern.rbegin(), pattern.rend());
    const std::string_view sequence = linked_->record().sequence();
    // A tag reads up the y ions, from the C-terminal end: in the sequence it stands reversed.
    size_t at = findResidues(sequence, reversed);
    if (at == std::string_view::npos) at = findResidues(sequence, pattern);
    if (at == std::string_view::npos) return false;
    const int first = static_cast<int>(at) + 1, last = static_cast<int>(at + pattern.size());
    return qt::sendNotice(linked_, qt::UnderlineRangeNotice{first, last, qt::UnderlineMode::Set}.encode());
}

void TSeqTagForm::redoAnalysis() {
    qt::NotificationRouter::instance().postToMain({qt::Notification::StartPeakAnalysis, 0, 0, {}});
    closeWindow();
}

bool TSeqTagForm::mayClose() {
    globalSettings().massSearchModes.seqTagMode = EncodeTagWindowMode(
        {precisionValue_, mono_->isChecked() ? kMonoMass : kAverageMass, compact_->isChecked(), sync_->isChecked()});
    return true;
}

void TSeqTagForm::print() { qt::printWithOptions(this, kCaption, PrintedLinesBody(kCaption, reportLines())); }

bool TSeqTagForm::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption, PrintedLinesBody(kCaption, reportLines()), false);
}

}  // namespace korva
