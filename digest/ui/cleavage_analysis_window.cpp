/*
 * Shows how the enzymes of the analysis slots cut a sequence record, on three tabs: a coverage map
 * filtered by mass and HPLC limits, a bar chart of the ticked slots, and a single-cleavage report
 * for one slot. A CleavageAnalysis built from the enzymes in the settings does the computing. The
 * window keeps one tCovSeq map of the record: rebuildMap recomputes it, and refresh filters it by
 * the ticked slots and the limits before repainting. Check boxes choose the slots for the map and
 * the chart, and exclusive tool buttons choose the report's slot. Notices of changed masses or
 * settings rebuild all three tabs. Printing and clipboard copies draw from copies of the map or
 * from the chart view.
 */
#include "digest/ui/cleavage_analysis_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "digest/retention_model.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/print_device.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Wide enough for a map line of sixty residues beside the side panel, so the map opens without a horizontal scroll.
constexpr int kWidth = 880;
constexpr int kHeight = 540;
// Background of the "Single cov." caption and counter.
const QColor kSingleTint(255, 224, 176);
const QStringList kCoverageFilters = {QStringLiteral("Coverage files (*.cov)"), QStringLiteral("All files (*.*)")};
// Object names of the four limit fields, in the same order as limitFields_ and the limits they
// hold: low mass, high mass, low HPLC, high HPLC.
constexpr const char* kLimitNames[4] = {"MsLowEd", "MsHiEd", "HplcLowEd", "HplcHiEd"};
constexpr int kSequenceFontPoints = 9;
// Item data holding one byte per residue of a sequence line, nonzero where the enzyme cuts;
// showReport sets it and SequenceLineDelegate reads it.
constexpr int kCutRole = Qt::UserRole + 1;

// A fixed-pitch font, so every residue cell is as wide as an 'X'.
QFont fixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kSequenceFontPoints);
    return font;
}

// A sequence line residue by residue: a "." column after every ten, residues the enzyme cuts after on aqua.
class SequenceLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each character gets a cell one 'X' wide. Before characters 10, 20, … an extra "." cell is
    // drawn, but only while i is below the count of cut bytes. A 25-residue line therefore draws
    // as ten residues, ".", ten residues, ".", then five.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The font and pen set here are undone by restore, so the painter goes back to the view
        // unchanged.
        painter->save();
        const QFont font = fixedFont();
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(QLatin1Char('X'));
        const QString text = index.data(Qt::DisplayRole).toString();
        const QByteArray cuts = index.data(kCutRole).toByteArray();
        const int residues = static_cast<int>(cuts.size());
        int x = option.rect.left() + 2;
        for (int i = 0; i < text.size(); ++i) {
            if (i > 0 && i < residues && i % 10 == 0) {
                painter->setPen(Qt::black);
                painter->drawText(QRect(x, option.rect.top(), w, option.rect.height()), Qt::AlignCenter, QStringLiteral("."));
                x += w;
            }
            const QRect cell(x, option.rect.top(), w, option.rect.height());
            if (i < residues && cuts[i]) painter->fillRect(cell, QColor(0, 255, 255));
            painter->setPen(Qt::black);
            painter->drawText(cell, Qt::AlignCenter, text.mid(i, 1));
            x += w;
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(fixedFont());
        // A fixed width of 62 'X' cells, whatever the item's text.
        return {metrics.horizontalAdvance(QLatin1Char('X')) * 62, metrics.height() + 2};
        Q_UNUSED(option);
        Q_UNUSED(index);
    }
};

QColor colourOf(int32_t value) { return CoverageColour(value); }

}  // namespace

TCleaveAnalForm::TCleaveAnalForm(tBaseSeq* parentSequence, QWidget* parent)
    : qt::ChildWindow(parent), parentSequence_(parentSequence), fonts_(DefaultCoverageFonts()) {
    // Without a parent sequence, origin_ keeps its default value and record() uses fallback_.
    if (parentSequence) origin_ = parentSequence->origin();
    setWindowTitle(QStringLiteral("Cleavage analysis -> ") + qt::fromCp1252(record().name));
    resize(kWidth, kHeight);

    auto* layout = new QHBoxLayout(this);
    tabs_ = new QTabWidget;
    layout->addWidget(tabs_, 1);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);

    const EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    // The group holds only the tool buttons. The check boxes can be ticked in any combination,
    // while only one report slot is chosen at a time.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        auto* box = new QCheckBox(qt::fromCp1252(enzymes.slot(n).name));
        box->setStyleSheet(QStringLiteral("color: %1").arg(colourOf(CleavageAnalysis::colour(n)).name()));
        // Slot 1 starts ticked. This is set before the signal is connected, so no redraw runs
        // while analysis_ does not exist yet.
        box->setChecked(n == 1);
        connect(box, &QCheckBox::toggled, this, [this] {
            redrawChart();
            refresh();
        });
        boxes_[n - 1] = box;
        side->addWidget(box);
    }
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        auto* button = new QToolButton;
        button->setText(qt::fromCp1252(enzymes.slot(n).name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setChecked(n == 1);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id in the group is its slot number.
        group->addButton(button, n);
        connect(button, &QToolButton::clicked, this, [this, n] { showReport(n); });
        buttons_[n - 1] = button;
        side->addWidget(button);
    }
    all_ = new QPushButton(QStringLiteral("&All"));
    all_->setToolTip(QStringLiteral("Select all enzymes"));
    connect(all_, &QPushButton::clicked, this, [this] { tickAll(); });
    side->addWidget(all_);
    auto* copy = new QToolButton;
    copy->setText(QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    connect(copy, &QToolButton::clicked, this, [this] { qt::copyPicture(mapPicture()); });
    side->addWidget(copy);
    side->addStretch(1);
    save_ = new QPushButton(QStringLiteral("&Save"));
    connect(save_, &QPushButton::clicked, this, [this] { askSave(); });
    side->addWidget(save_);
    auto* printButton = new QPushButton(QStringLiteral("&Print"));
    printButton->setToolTip(QStringLiteral("Print extended report"));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    side->addWidget(printButton);
    auto* closeButton = new QPushButton(QStringLiteral("&Close"));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    side->addWidget(closeButton);

    // Coverage page.
    auto* coverage = new QWidget;
    auto* coverageLayout = new QVBoxLayout(coverage);
    // Made before view_ is built on *map_. rebuildMap later assigns a new map into this same
    // object instead of replacing the pointer.
    map_ = std::make_unique<tCovSeq>(record(), CoverageEnvironment{globalMassTable(), globalRetentionModel()});
    view_ = new CoverageMapView(*map_, fonts_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(view_);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    coverageLayout->addWidget(scroll_, 1);
    auto* limitsRow = new QHBoxLayout;
    // The fields start from the limits in limits_.
    const QString defaults[4] = {QString::number(limits_.lowMass), QString::number(limits_.highMass),
                                 QString::number(limits_.lowRetention), QString::number(limits_.highRetention)};
    for (int k = 0; k < 4; ++k) {
        auto* field = new QLineEdit(defaults[k]);
        field->setObjectName(QString::fromLatin1(kLimitNames[k]));
        field->setMaximumWidth(60);
        // On every keystroke all four fields are read again, with 500, 5000, 0 and 100 for text
        // that gives no number. The map is refiltered at once, without normalising and without
        // rewriting the text; that waits for commitLimits.
        connect(field, &QLineEdit::textEdited, this, [this] {
            limits_.lowMass = ReadLimitField(qt::toCp1252(limitFields_[0]->text()), 500);
            limits_.highMass = ReadLimitField(qt::toCp1252(limitFields_[1]->text()), 5000);
            limits_.lowRetention = ReadLimitField(qt::toCp1252(limitFields_[2]->text()), 0);
            limits_.highRetention = ReadLimitField(qt::toCp1252(limitFields_[3]->text()), 100);
            refresh();
        });
        connect(field, &QLineEdit::editingFinished, this, [this] { commitLimits(); });
        limitFields_[k] = field;
    }
    limitsRow->addWidget(limitFields_[0]);
    limitsRow->addWidget(new QLabel(QStringLiteral("< Mass <")));
    limitsRow->addWidget(limitFields_[1]);
    limitsRow->addSpacing(8);
    limitsRow->addWidget(limitFields_[2]);
    limitsRow->addWidget(new QLabel(QStringLiteral("< HPLC <")));
    limitsRow->addWidget(limitFields_[3]);
    noLimits_ = new QCheckBox(QStringLiteral("No limits"));
    // Turning "No limits" on or off keeps the field values; only limits_.noLimits changes.
    connect(noLimits_, &QCheckBox::toggled, this, [this](bool on) {
        limits_.noLimits = on;
        refresh();
    });
    limitsRow->addWidget(noLimits_);
    limitsRow->addStretch(1);
    coverageLayout->addLayout(limitsRow);
    auto* countersRow = new QHBoxLayout;
    countersRow->addWidget(new QLabel(QStringLiteral("No cov.:")));
    uncovered_ = new QLabel;
    uncovered_->setFont(fixedFont());
    countersRow->addWidget(uncovered_);
    auto* singleCaption = new QLabel(QStringLiteral("Single cov.:"));
    single_ = new QLabel;
    single_->setFont(fixedFont());
    // The caption and the counter share the tint, so the pair reads as one block.
    for (QLabel* tinted : {singleCaption, single_}) {
        tinted->setAutoFillBackground(true);
        QPalette palette = tinted->palette();
        palette.setColor(QPalette::Window, kSingleTint);
        palette.setColor(QPalette::WindowText, Qt::black);
        tinted->setPalette(palette);
    }
    countersRow->addSpacing(12);
    countersRow->addWidget(singleCaption);
    countersRow->addWidget(single_);
    countersRow->addStretch(1);
    coverageLayout->addLayout(countersRow);
    tabs_->addTab(coverage, QStringLiteral("Coverage"));

    // Graph page.
    chart_ = new QChart;
    chart_->legend()->setVisible(true);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chartView_ = new QChartView(chart_);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each right-click, with a check on the arrangement now in force. Both
    // copy entries place chartPicture() on the clipboard.
    connect(chartView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        const std::pair<const char*, BarArrangement> modes[] = {{"Side by side", BarArrangement::SideBySide},
                                                                {"Side all", BarArrangement::SideAll},
                                                                {"Stacked", BarArrangement::Stacked},
                                                                {"Stacked 100%", BarArrangement::Stacked100}};
        for (const auto& [caption, mode] : modes) {
            // The mode is copied into the action, because the action runs after the loop has
            // ended.
            QAction* action = menu.addAction(QString::fromLatin1(caption), this, [this, m = mode] { setArrangement(m); });
            action->setCheckable(true);
            action->setChecked(arrangement_ == mode);
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("Copy to Clipboard (bitmap)"), this,
                       [this] { qt::copyPicture(chartPicture()); });
        menu.addAction(QStringLiteral("Copy to Clipboard (vector)"), this,
                       [this] { qt::copyPicture(chartPicture()); });
        // exec blocks until the menu closes, so the local menu lives as long as its actions are
        // needed.
        menu.exec(chartView_->mapToGlobal(at));
    });
    tabs_->addTab(chartView_, QStringLiteral("Graph"));

    // Single cleavage page.
    auto* single = new QWidget;
    auto* singleLayout = new QHBoxLayout(single);
    reportList_ = new QListWidget;
    sequenceList_ = new QListWidget;
    sequenceList_->setItemDelegate(new SequenceLineDelegate(sequenceList_));
    singleLayout->addWidget(reportList_, 2);
    singleLayout->addWidget(sequenceList_, 3);
    tabs_->addTab(single, QStringLiteral("Single cleavage"));
    // Switching tabs changes which side-panel controls apply.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });

    // rebuildMap must come first: it creates analysis_, which showReport and redrawChart
    // dereference. pageChanged then sets the side panel for the Coverage tab.
    rebuildMap();
    showReport(1);
    redrawChart();
    pageChanged(kCoveragePage);
}

TCleaveAnalForm::~TCleaveAnalForm() = default;

// Uses the parent sequence's live record, so edits to it show here at the next refresh. Without a
// parent, fallback_ is used.
SequenceRecord& TCleaveAnalForm::record() { return parentSequence_ ? parentSequence_->record() : fallback_; }

// Bit n-1 stands for slot n; for example, slots 1 and 3 ticked give 0b101, which is 5.
uint32_t TCleaveAnalForm::ticked() const {
    uint32_t bits = 0;
    for (int n = 1; n <= kAnalysisSlots; ++n)
        if (boxes_[n - 1]->isChecked()) bits |= 1u << (n - 1);
    return bits;
}

void TCleaveAnalForm::setTicked(int slot, bool on) { boxes_[slot - 1]->setChecked(on); }

// Signals are blocked so that each box does not redraw and refilter on its own; one redraw and one
// refresh follow at the end.
void TCleaveAnalForm::tickAll() {
    for (QCheckBox* box : boxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
    redrawChart();
    refresh();
}

void TCleaveAnalForm::showPage(Page page) { tabs_->setCurrentIndex(page); }

// The report tab works on one slot, so there the tool buttons show and the check boxes and "All"
// are disabled. Save shows only on the Coverage tab.
void TCleaveAnalForm::pageChanged(int page) {
    const bool single = page == kSinglePage;
    for (QToolButton* button : buttons_) button->setVisible(single);
    save_->setVisible(page == kCoveragePage);
    for (QCheckBox* box : boxes_) box->setEnabled(!single);
    all_->setEnabled(!single);
}

// Shows the error analysis_ gives for this digest, if it gives one, and counts it in
// messagesShown_.
void TCleaveAnalForm::tellOnce(const SlotDigest& digest) {
    if (const std::string error = analysis_->firstError(digest); !error.empty()) {
        ++messagesShown_;
        showError(error);
    }
}

void TCleaveAnalForm::showErrors(const std::vector<std::string>& errors) {
    for (const std::string& error : errors) {
        ++messagesShown_;
        showError(error);
    }
}

void TCleaveAnalForm::rebuildMap() {
    // Reading the enzymes again keeps the slots' names and definitions those of the settings now in force; the
    // messages of rejected definitions already told stay told.
    const EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    const uint32_t told = analysis_ ? analysis_->reportedSlots() : 0;
    analysis_ = std::make_unique<CleavageAnalysis>(enzymes, GlobalDigestEnvironment());
    analysis_->setReportedSlots(told);
    for (int n = 1; n <= kAnalysisSlots; ++n) {
        boxes_[n - 1]->setText(qt::fromCp1252(enzymes.slot(n).name));
        buttons_[n - 1]->setText(qt::fromCp1252(enzymes.slot(n).name));
    }
    *map_ = tCovSeq(record(), CoverageEnvironment{globalMassTable(), globalRetentionModel()});
    std::vector<std::string> errors;
    // Errors are gathered while the map is built and shown only after it is complete.
    analysis_->buildMap(record(), *map_, &errors);
    showErrors(errors);
    // The view is refitted to the new map before refresh repaints it.
    view_->refit();
    refresh();
}

void TCleaveAnalForm::refresh() {
    // When the record's chemistry no longer matches the one the map was built from, filtering the
    // old map would be wrong. The whole map is rebuilt instead, and rebuildMap ends with refresh
    // itself.
    if (!SameChemistry(map_->record(), record())) {
        rebuildMap();
        return;
    }
    // counters_ is kept because print puts it in the heading.
    counters_ = analysis_->applyLimits(*map_, ticked(), limits_);
    uncovered_->setText(QString::fromStdString(counters_.uncoveredText()));
    single_->setText(QString::fromStdString(counters_.singleText()));
    view_->update();
}

void TCleaveAnalForm::commitLimits() {
    // Starts from limits_ so that noLimits carries over; only the four numbers are read again.
    AnalysisLimits read = limits_;
    read.lowMass = ReadLimitField(qt::toCp1252(limitFields_[0]->text()), 500);
    read.highMass = ReadLimitField(qt::toCp1252(limitFields_[1]->text()), 5000);
    read.lowRetention = ReadLimitField(qt::toCp1252(limitFields_[2]->text()), 0);
    read.highRetention = ReadLimitField(qt::toCp1252(limitFields_[3]->text()), 100);
    read.normalise();
    limits_ = read;
    const int values[4] = {read.lowMass, read.highMass, read.lowRetention, read.highRetention};
    // The normalised whole numbers go back into the fields, so the text shows the limits in force;
    // for example, "abc" in the low-mass field comes back as 500.
    for (int k = 0; k < 4; ++k) limitFields_[k]->setText(QString::number(values[k]));
    refresh();
}

void TCleaveAnalForm::redrawChart() {
    // removeAllSeries deletes the series. Removed axes are only detached, so they are deleted by
    // hand to avoid piling up old axes.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    QAbstractBarSeries* series = nullptr;
    switch (arrangement_) {
        case BarArrangement::SideBySide: series = new QBarSeries; break;
        case BarArrangement::SideAll:
            // Bar width 1.0 lets the sets of a category fill its whole width with no gaps.
            series = new QBarSeries;
            series->setBarWidth(1.0);
            break;
        case BarArrangement::Stacked: series = new QStackedBarSeries; break;
        case BarArrangement::Stacked100: series = new QPercentBarSeries; break;
    }
    const std::vector<AnalysisSeries> data = analysis_->chartSeries(record(), ticked());
    // Starts at 1 so that an empty chart or all-zero bars still get a 0..1 axis instead of an
    // empty range.
    int top = 1;
    for (const AnalysisSeries& s : data) {
        auto* set = new QBarSet(qt::fromCp1252(s.title));
        set->setColor(colourOf(s.colour));
        int sum = 0;
        for (int bar : s.bars) {
            *set << bar;
            top = std::max(top, bar);
            sum += bar;
        }
        top = std::max(top, arrangement_ == BarArrangement::Stacked ? sum : top);
        series->append(set);
    }
    chart_->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    // Categories are added only when at least one slot gives a series, so an empty chart shows no
    // bin labels.
    if (!data.empty())
        for (std::string_view label : kAnalysisBinLabels) categories->append(QString::fromLatin1(label.data(), label.size()));
    chart_->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    // The 100% arrangement always shows shares from 0 to 100.
    if (arrangement_ == BarArrangement::Stacked100) values->setRange(0, 100);
    chart_->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    qt::FollowPalette(chart_, palette());
    if (arrangement_ == BarArrangement::Stacked) {
        // For stacks, the top is the highest total of any bin across all series; for example,
        // counts of 3 and 5 in one bin make a top of 8.
        int most = 1;
        for (int b = 0; b < kAnalysisBins; ++b) {
            int sum = 0;
            for (const AnalysisSeries& s : data) sum += s.bars[b];
            most = std::max(most, sum);
        }
        values->setRange(0, most);
    } else if (arrangement_ != BarArrangement::Stacked100) {
        values->setRange(0, top);
    }
    // Counts are whole numbers: ticks at whole steps, or "%d" labels a tick at 1.5 as 1.
    if (arrangement_ != BarArrangement::Stacked100) {
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        // One step per eighth of the maximum, rounded up and never below 1. A top of 20 gives
        // ticks every 3, and a top of 5 gives ticks every 1.
        values->setTickInterval(std::max(1.0, std::ceil(values->max() / 8)));
    }
}

// Bar-set labels of every bar series, in the chart's order.
QStringList TCleaveAnalForm::chartTitles() const {
    QStringList titles;
    for (QAbstractSeries* s : chart_->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* set : bars->barSets()) titles << set->label();
    return titles;
}

// Labels of the first horizontal category axis, or an empty list when the chart has none.
QStringList TCleaveAnalForm::chartCategories() const {
    for (QAbstractAxis* axis : chart_->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
    return {};
}

void TCleaveAnalForm::setArrangement(BarArrangement arrangement) {
    arrangement_ = arrangement;
    redrawChart();
}

// Both lists are cleared first, so a digest that is not usable leaves the tab empty, with any
// error told by tellOnce.
void TCleaveAnalForm::showReport(int slot) {
    reportSlot_ = slot;
    // Checks the button when this is called from code, so the exclusive group matches the shown
    // report.
    buttons_[slot - 1]->setChecked(true);
    reportList_->clear();
    sequenceList_->clear();
    const SlotDigest digest = analysis_->digest(record(), slot);
    tellOnce(digest);
    if (!digest.usable) return;
    const QFont fixed = fixedFont();
    for (const AnalysisReportLine& line : SingleCleavageReport(analysis_->enzyme(slot), digest.statistics)) {
        auto* item = new QListWidgetItem(qt::fromCp1252(line.shown()));
        switch (line.style) {
            case ReportLineStyle::FixedBlue:
                item->setFont(fixed);
                item->setForeground(Qt::blue);
                break;
            case ReportLineStyle::Red: item->setForeground(Qt::red); break;
            case ReportLineStyle::Blue: item->setForeground(Qt::blue); break;
            case ReportLineStyle::Plain: break;
        }
        reportList_->addItem(item);
    }
    const std::string_view residues = record().sequence();
    const std::vector<std::string> lines = AnalysisSequenceLines(residues);
    // Line k covers the residues from k times the line length. The last line gets only those that
    // are left: with 60 a line, 130 residues leave 10 cut bytes for the third line.
    for (size_t k = 0; k < lines.size(); ++k) {
        auto* item = new QListWidgetItem(qt::fromCp1252(lines[k]));
        const size_t from = k * kAnalysisSequenceLine;
        const size_t count = std::min<size_t>(kAnalysisSequenceLine, residues.size() - from);
        QByteArray cuts(static_cast<int>(count), 0);
        for (size_t i = 0; i < count; ++i) cuts[static_cast<int>(i)] = static_cast<char>(digest.cutMarks[from + i]);
        item->setData(kCutRole, cuts);
        sequenceList_->addItem(item);
    }
}

// Writes the coverage file of the ticked slots atomically; a failure is shown with its error text
// and gives false.
bool TCleaveAnalForm::saveTo(const QString& path) {
    const WriteResult written = writeFileAtomically(path.toStdString(), analysis_->coverageFile(record(), ticked()));
    if (!written) showError(written.error);
    return written.ok;
}

void TCleaveAnalForm::askSave() {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::SaveFile;
    ask.title = QStringLiteral("Save coverage file");
    ask.filters = kCoverageFilters;
    ask.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    // Saves only when the user picked a path.
    if (const auto answer = qt::askUser(this, ask)) saveTo(answer->path);
}

// The drawing items and fonts are copied into the callback, so painting later does not read the
// window's map. The width adds room for a five-digit number plus 4 pixels, and the height is at
// least 1.
qt::PictureSource TCleaveAnalForm::mapPicture() {
    const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts_);
    const CoverageGeometry g = MeasureCoverage(*map_, metrics);
    const int numberWidth = QFontMetrics(fonts_.residue).horizontalAdvance(QStringLiteral("10000")) + 4;
    auto items = std::make_shared<std::vector<CoverageItem>>(BuildCoverageDrawing(*map_, metrics));
    const CoverageFonts fonts = fonts_;
    return {[items, fonts](QPainter& painter, const QRect& area) {
                painter.save();
                painter.translate(area.topLeft());
                PaintCoverageItems(painter, *items, fonts);
                painter.restore();
            },
            QSize(g.width + numberWidth, std::max(g.height, 1)), QStringLiteral("korva cleavage analysis map")};
}

qt::PictureSource TCleaveAnalForm::chartPicture() {
    // The callback renders the live view through a QPointer, so it draws nothing once the view is
    // gone. A view that has no size yet is pictured at 640 by 420.
    QPointer<QChartView> view = chartView_;
    const QSize size = chartView_->size().isEmpty() ? QSize(640, 420) : chartView_->size();
    return {[view](QPainter& painter, const QRect& area) {
                if (view) view->render(&painter, QRectF(area), view->rect());
            },
            size, QStringLiteral("korva cleavage analysis chart")};
}

void TCleaveAnalForm::print() {
    const std::string caption = qt::toCp1252(windowTitle());
    const bool coveragePage = tabs_->currentIndex() == kCoveragePage;
    // The body works on copies: the window may close while pages go out.
    auto map = std::make_shared<tCovSeq>(*map_);
    auto record = std::make_shared<SequenceRecord>(this->record());
    const SequenceOrigin origin = origin_;
    const CoverageFonts fonts = fonts_;
    CoveragePrintHeading heading;
    const EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    // The heading lists each ticked slot with its enzyme name and colour, in slot order.
    for (int n = 1; n <= kAnalysisSlots; ++n)
        if (ticked() & (1u << (n - 1))) {
            heading.slotNumbers.push_back(n);
            heading.enzymes.emplace_back(enzymes.slot(n).name, CleavageAnalysis::colour(n));
        }
    heading.counters = counters_;
    heading.limits = limits_;
    std::vector<PrintedCleavageReport> reports;
    // Any tab other than Coverage prints the chart and a report for each ticked slot whose digest
    // is usable.
    if (!coveragePage)
        for (int n : heading.slotNumbers) {
            const SlotDigest d = analysis_->digest(this->record(), n);
            tellOnce(d);
            if (!d.usable) continue;
            reports.push_back({SingleCleavageReport(analysis_->enzyme(n), d.statistics),
                               std::string(this->record().sequence()), d.cutMarks});
        }
    const qt::PictureSource chart = chartPicture();
    const std::string massFile = globalSettings().massFile;
    // Everything is captured by value, so the callback uses the copies made above.
    qt::printWithOptions(this, caption, [=](PrintPage& page, bool) {
        PrintDevice& device = *page.device;
        const PrintedSequence named{record->id, record->name};
        PrintHeader(page, kCleavageAnalysisTitle, &named);
        device.setFontFamily("Courier New");
        MeasurePrintFont(page, 9);
        for (const std::string& line : SummaryLines(globalMassTable(), *record, origin, massFile))
            PrintLine(page, line, page.heightXy, 0);
        PrintRule(page);
        auto* qtDevice = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (coveragePage) {
            PrintCoverageHeading(page, heading, fonts.residue.pointSize(), "Courier");
            // The map can only be drawn through a Qt painter; on any other device only the heading
            // is printed.
            if (!qtDevice) return;
            QPainter& painter = qtDevice->painter();
            const CoverageFontMetrics metrics = MeasureCoverageFonts(fonts, painter.device());
            const CoverageGeometry g = MeasureCoverage(*map, metrics);
            const int numberWidth =
                QFontMetrics(fonts.residue, painter.device()).horizontalAdvance(QStringLiteral("10000"));
            // Shrinks the map to the page width and never enlarges it; a map 2000 wide with 1000
            // of room gives 0.5.
            const double scale = std::min(1.0, (device.pageWidth() - page.left) / static_cast<double>(g.width + numberWidth));
            const int top = page.y + page.stepQuarter;
            // The number of map blocks that fit below the heading on the first page, in unscaled
            // units. With a page height of 3000, top 600, scale 0.5 and blocks of 120, that is
            // 4800 / 120 = 40.
            const int room = std::max(1, static_cast<int>((device.pageHeight() - top) / scale) / std::max(g.block, 1));
            painter.save();
            painter.translate(page.left, top);
            painter.scale(scale, scale);
            PaintCoverageItems(painter, BuildCoverageDrawing(*map, metrics, 0, 0, room), fonts);
            painter.restore();
            // Later pages have no heading, so they take the whole page height in blocks.
            const int perPage = std::max(1, static_cast<int>(device.pageHeight() / scale) / std::max(g.block, 1));
            for (int line = room; line < g.lines; line += perPage) {
                device.newPage();
                // Stops at once when the user cancels printing.
                if (device.aborted()) return;
                painter.save();
                painter.scale(scale, scale);
                PaintCoverageItems(painter, BuildCoverageDrawing(*map, metrics, line, line, perPage), fonts);
                painter.restore();
            }
        } else {
            // Leaves the same margin on both sides.
            const int width = device.pageWidth() - 2 * page.left;
            const int height = 10 * page.stepQuarter;
            if (qtDevice) chart.paint(qtDevice->painter(), QRect(page.left, page.y, width, height));
            page.y += height;
            PrintCleavageReports(page, reports, "Courier New", "Arial");
        }
    });
    showReport(reportSlot_);
}

// A change to masses or settings rebuilds the map, chart and report, and is then passed on to the
// base window. Copy and print requests are handled here and not passed on.
bool TCleaveAnalForm::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        case qt::Notification::MassesChanged:
        case qt::Notification::SettingsChanged:
            rebuildMap();
            redrawChart();
            showReport(reportSlot_);
            return qt::ChildWindow::handleNotice(notice);
        case qt::Notification::CopyToClipboard: qt::copyPicture(mapPicture()); return true;
        case qt::Notification::PrintWindow: print(); return true;
        default: return qt::ChildWindow::handleNotice(notice);
    }
}

// The window is made without a Qt parent widget; opener only supplies the sequence.
qt::ChildWindow* MakeCleavageAnalysisWindow(tBaseSeq* opener) { return new TCleaveAnalForm(opener); }

}  // namespace korva
