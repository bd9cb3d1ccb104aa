#include "digest/ui/peptide_info_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/isoelectric_point.h"
#include "core/isotope_table.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "digest/parent_peptides.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

const QColor kSequenceBlue(0, 0, 255);
const QColor kSpanLime(0, 255, 0);
const QColor kStickBlue(0, 0, 255);
const QColor kLabelRed(255, 0, 0);
constexpr int kSpanThickness = 5;

// The whole sequence in blue with the peptide's span over it in lime.
class LocationBar : public QWidget {
public:
    explicit LocationBar(const PeptideInformation& info, QWidget* parent) : QWidget(parent), info_(info) {
        setObjectName(QStringLiteral("locationBar"));
        setMinimumHeight(3 * kSpanThickness);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int middle = height() / 2;
        painter.fillRect(0, middle - 1, width(), 3, kSequenceBlue);
        const LocationSpan span = PeptideLocationSpan(info_, width());
        if (span.to > span.from)
            painter.fillRect(span.from, middle - kSpanThickness / 2, span.to - span.from, kSpanThickness, kSpanLime);
    }

private:
    const PeptideInformation& info_;
};

// Fifteen sticks of the isotope pattern with their masses under them, or in red why there is no pattern.
class IsotopePicture : public QWidget {
public:
    explicit IsotopePicture(const PeptideInformation& info, QWidget* parent) : QWidget(parent), info_(info) {
        setObjectName(QStringLiteral("isotopePicture"));
        setMinimumSize(320, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The masses under the sticks are a size smaller, so that neighbours in alternate rows do not touch.
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.75);
        painter.setFont(info_.sticks.empty() ? font() : small);
        const QFontMetrics metrics(painter.font());
        const int line = metrics.height();
        if (info_.sticks.empty()) {
            painter.setPen(kLabelRed);
            int y = line;
            for (const std::string& text : info_.isotopeNotice) {
                painter.drawText(4, y, qt::fromCp1252(text));
                y += line;
            }
            return;
        }
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const int step = width() / (kInfoIsotopeSticks + 1);
        const int base = height() - 2 * line - 4;   // two label rows under the base line
        const int top = line / 2;
        painter.drawLine(0, base, width(), base);
        for (size_t k = 0; k < info_.sticks.size(); ++k) {
            const int x = step * static_cast<int>(k + 1);
            const int length = static_cast<int>(info_.sticks[k].height * (base - top));
            // Too short to tell from the base line.
            if (length >= step / 4) {
                painter.setPen(QPen(kStickBlue, 3));
                painter.drawLine(x, base, x, base - length);
            }
            painter.setPen(kLabelRed);
            const QString label = QString::fromStdString(pascalFormat("%4.1f", {info_.sticks[k].mass}));
            painter.drawText(x - metrics.horizontalAdvance(label) / 2, base + line + (k % 2 ? line : 0), label);
        }
    }

private:
    const PeptideInformation& info_;
};

QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

PepInfoEnvironment PepInfoEnvironment::FromProgram() {
    PepInfoEnvironment environment;
    environment.table = globalMassTable();
    environment.retention = globalRetentionModel();
    const Settings& settings = globalSettings();
    environment.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    environment.chargeAtPH = settings.peptide.chargeAtPh;
    const std::string folder = settings.folders.systemFolder;
    if (auto nominal = LoadIsotopeTable(folder)) {
        environment.isotopes.emplace();
        environment.isotopes->nominal = std::move(nominal->table);
        if (auto isotopes = LoadStableIsotopes(folder)) environment.isotopes->isotopes = std::move(isotopes->table);
    }
    return environment;
}

TPepInfoDlg::TPepInfoDlg(const SequenceRecord& record, std::vector<PeptideRecord> peptides, int index, bool stepping,
                         PepInfoEnvironment environment, QWidget* parent)
    : QDialog(parent), record_(std::make_unique<SequenceRecord>(record)), peptides_(std::move(peptides)),
      stepping_(stepping), environment_(std::move(environment)) {
    setObjectName(QStringLiteral("TPepInfoDlg"));
    lastNumber_ = peptides_.empty() ? 0 : peptides_.back().number;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    range_ = valueLabel("rangeLabel", this);
    length_ = valueLabel("lengthLabel", this);
    mono_ = valueLabel("monoLabel", this);
    average_ = valueLabel("averageLabel", this);
    charge_ = valueLabel("chargeLabel", this);
    retention_ = valueLabel("hplcLabel", this);
    bb_ = valueLabel("bbLabel", this);
    pI_ = valueLabel("piLabel", this);
    composition_ = valueLabel("compositionLabel", this);
    composition_->setWordWrap(true);
    mono_->setFont(fixed);
    average_->setFont(fixed);
    int row = 0;
    auto add = [&](const char* caption, QLabel* value) {
        fields->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        fields->addWidget(value, row++, 1);
    };
    add("Range: ", range_);
    add("Length:", length_);
    add("Monoisotopic mass:", mono_);
    add("Average mass:", average_);
    auto* scales = new QHBoxLayout;
    scales->addWidget(charge_);
    scales->addWidget(retention_);
    scales->addWidget(bb_);
    scales->addStretch();
    fields->addWidget(new QLabel(QStringLiteral("Values:"), this), row, 0);
    fields->addLayout(scales, row++, 1);
    add("pI: ", pI_);
    add("Composition:", composition_);
    layout->addLayout(fields);

    sequence_ = new QListWidget(this);
    sequence_->setObjectName(QStringLiteral("sequenceList"));
    sequence_->setFont(fixed);
    sequence_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(46, QLatin1Char('0'))));
    layout->addWidget(sequence_, 1);
    location_ = new LocationBar(info_, this);
    layout->addWidget(location_);

    auto* isotopeRow = new QHBoxLayout;
    isotopes_ = new QListWidget(this);
    isotopes_->setObjectName(QStringLiteral("isotopeList"));
    isotopes_->setFont(fixed);
    isotopeRow->addWidget(isotopes_, 1);
    picture_ = new IsotopePicture(info_, this);
    isotopeRow->addWidget(picture_, 1);
    layout->addLayout(isotopeRow, 2);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    previous_ = button("PrevBtn", QStringLiteral("Pre&vious"));
    next_ = button("NextBtn", QStringLiteral("&Next"));
    previous_->setEnabled(stepping_);
    next_->setEnabled(stepping_);
    connect(previous_, &QPushButton::clicked, this, [this] { previous(); });
    connect(next_, &QPushButton::clicked, this, [this] { next(); });
    QPushButton* printButton = button("PrintBtn", QStringLiteral("&Print"));
    printButton->setToolTip(QStringLiteral("Print peptide information"));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    QPushButton* copy = button("CopyBtn", QStringLiteral("&Copy"));
    copy->setToolTip(QStringLiteral("Copy peak list to clipboard"));
    connect(copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    buttons->addStretch();
    QPushButton* close = button("CloseBtn", QStringLiteral("C&lose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    showPeptide(std::clamp(index, 0, std::max(0, static_cast<int>(peptides_.size()) - 1)));
}

TPepInfoDlg::~TPepInfoDlg() = default;

void TPepInfoDlg::showPeptide(int index) {
    index_ = index;
    PeptideInfoEnvironment environment;
    environment.table = &environment_.table;
    environment.retention = &environment_.retention;
    environment.isotopes = environment_.isotopes ? &*environment_.isotopes : nullptr;
    environment.pkSet = environment_.pkSet;
    environment.chargeAtPH = environment_.chargeAtPH;
    environment.titrateCys = CysState(environment_.table) == 1;
    environment.threeLetter = environment_.threeLetter;
    const PeptideRecord shown = peptides_.empty() ? PeptideRecord{} : peptides_[static_cast<size_t>(index)];
    info_ = BuildPeptideInformation(*record_, shown, environment);
    if (!stepping_) info_.number = 0;

    setWindowTitle(qt::fromCp1252(PeptideInformationCaption(info_, lastNumber_)));
    range_->setText(qt::fromCp1252(info_.rangeText));
    length_->setText(qt::fromCp1252(info_.lengthText.substr(std::string_view("Length: ").size())));
    mono_->setText(qt::fromCp1252(info_.monoText));
    average_->setText(qt::fromCp1252(info_.averageText));
    charge_->setText(qt::fromCp1252(info_.chargeText));
    charge_->setToolTip(qt::fromCp1252(info_.chargeHint));
    retention_->setText(qt::fromCp1252(info_.retentionText));
    bb_->setText(qt::fromCp1252(info_.bbText));
    pI_->setText(qt::fromCp1252(info_.piText.substr(std::string_view("pI: ").size())));
    pI_->setToolTip(qt::fromCp1252(info_.piHint));
    composition_->setText(qt::fromCp1252(info_.compositionText));
    sequence_->clear();
    for (const std::string& line : info_.sequenceLines) sequence_->addItem(qt::fromCp1252(line));
    isotopes_->clear();
    for (const std::string& line : info_.isotopeLines) isotopes_->addItem(qt::fromCp1252(line));
    location_->update();
    picture_->update();
}

void TPepInfoDlg::step(int direction) {
    const std::optional<int> to = stepping_ ? StepPeptide(index_, static_cast<int>(peptides_.size()), direction)
                                            : std::nullopt;
    if (!to) {
        ++beeps_;
        QApplication::beep();
        return;
    }
    showPeptide(*to);
}

void TPepInfoDlg::copyToClipboard() {
    QApplication::clipboard()->setText(qt::fromCp1252(PeptideInformationText(info_)));
}

qt::PrintBody TPepInfoDlg::printBody() const {
    // The job owns its copy: the dialog may close while pages go out.
    return [info = info_, name = record_->name](PrintPage& page, bool) { PrintPeptideInformation(page, info, name); };
}

void TPepInfoDlg::print() { qt::printWithOptions(this, "peptide info", printBody()); }

qt::ChildWindow* MakePeptideInformation(tBaseSeq* opener) {
    const SequenceRecord* parent = ParentSequence();
    const SequenceRecord* record = parent ? parent : opener ? &opener->record() : nullptr;
    if (!record) return nullptr;
    QWidget* owner = opener ? opener->window() : nullptr;
    const bool threeLetter = opener && opener->property(kThreeLetterProperty).toBool();
    if (const std::vector<PeptideRecord>* list = ParentPeptides(); list && !list->empty()) {
        int index = 0;
        if (const PeptideRecord* selected = ParentSelectedPeptide()) {
            const auto found = std::find_if(list->begin(), list->end(), [selected](const PeptideRecord& p) {
                return p.number == selected->number && p.start == selected->start && p.end == selected->end;
            });
            if (found != list->end()) index = static_cast<int>(found - list->begin());
        }
        PepInfoEnvironment environment = PepInfoEnvironment::FromProgram();
        environment.threeLetter = threeLetter;
        TPepInfoDlg dialog(*record, *list, index, true, std::move(environment), owner);
        qt::runModal(dialog);
        return nullptr;
    }
    const QVariant range = opener ? opener->property(kPeptideRangeProperty) : QVariant();
    if (!range.isValid() || range.toPoint().x() < 1 || range.toPoint().y() < range.toPoint().x()) {
        showError("No peptide highlighted");
        return nullptr;
    }
    PepInfoEnvironment environment = PepInfoEnvironment::FromProgram();
    environment.threeLetter = threeLetter;
    PeptideInfoEnvironment computed;
    computed.table = &environment.table;
    computed.retention = &environment.retention;
    computed.pkSet = environment.pkSet;
    computed.chargeAtPH = environment.chargeAtPH;
    computed.titrateCys = CysState(environment.table) == 1;
    std::vector<PeptideRecord> one = {RangePeptide(*record, range.toPoint().x(), range.toPoint().y(), computed)};
    TPepInfoDlg dialog(*record, std::move(one), 0, false, std::move(environment), owner);
    qt::runModal(dialog);
    return nullptr;
}

}  // namespace korva
