/*
 * Shows the theoretical net charge of a sequence across pH in two windows. TChargeVsPhChart is a
 * chart form that plots, for one sequence or for several desktop sequences, a solid curve with
 * cysteines titrated and a dotted curve with them bridged, and marks each pI. TChargeWin is built
 * on the own-drawn graph window: it shows the protein or a chosen peptide as curves 1 and 2, or,
 * in multiple mode, every checked digest peptide or desktop protein through paintMoreCurves.
 * ComputeChargeCurves yields values per tenth of pH in hundredths of charge; the chart converts
 * them to real units, while the graph window keeps the integers and converts them only in its
 * labels, info text and scale dialog. The checkable toolbar actions re-enter through their toggled
 * signals, so calling a setter directly and clicking the action both run its body once.
 */
#include "graphs/ui/charge_windows.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QToolBar>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/parent_peptides.h"
#include "graphs/ui/graph_colours.h"
#include "graphs/ui/scale_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Read anew at every computation, so a changed pK setting takes effect at the next recompute or
// view change.
int currentPkSet() { return PkSetFromAdvanced(globalSettings().defaults.advanced); }

QColor fromRgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// Solid is the fallback for every line style not listed, including solid itself.
Qt::PenStyle penStyle(CurveLine line) {
    switch (line) {
        case CurveLine::Dash: return Qt::DashLine;
        case CurveLine::Dot: return Qt::DotLine;
        case CurveLine::DashDot: return Qt::DashDotLine;
        default: return Qt::SolidLine;
    }
}

// The sequence windows of the desktop in window order, at most `count`.
std::vector<const tBaseSeq*> desktopSequences(size_t count) {
    // Collects in the child order of the router widget; the loop runs over all children but keeps
    // only the first `count` sequence windows.
    std::vector<const tBaseSeq*> windows;
    for (QWidget* widget : qt::router().children()) {
        auto* window = qobject_cast<tBaseSeq*>(widget);
        if (window && window->isSequenceWindow() && windows.size() < count) windows.push_back(window);
    }
    return windows;
}

// A pI rounded to hundredths, as the marks label it.
double markedPI(double pI) { return std::round(pI * 100) / 100; }

}  // namespace

// --- The chart ----------------------------------------------------------------------------------------------------

TChargeVsPhChart::TChargeVsPhChart(QWidget* parent) : TBaseChartForm(parent) {
    // The caption is set from the record name before any curve is computed.
    setWindowTitle(qt::fromCp1252(ChargeChartCaption(record_.name)));
    axisX()->setTitleText(QStringLiteral("pH"));
    axisX()->setLabelFormat(QStringLiteral("%.0f"));
    axisX()->setTickCount(15);
    axisY()->setTitleText(QStringLiteral("- Charge +"));
    setXDecimals(2);
    // The first kChartSeries series come from the base form and are already on the chart; the
    // remaining ones are created here and attached to both axes. Slot 2*pair holds the reduced
    // curve and 2*pair+1 the bridged one. Every slot starts hidden, named "_", with its legend
    // marker hidden, until fillPair fills it.
    for (int i = 0; i < 2 * kChartCurvePairs; ++i) {
        QLineSeries* line = i < kChartSeries ? series(i) : new QLineSeries;
        if (i >= kChartSeries) {
            chart()->addSeries(line);
            line->attachAxis(axisX());
            line->attachAxis(axisY());
        }
        pairs_[static_cast<size_t>(i)] = line;
        line->setName(QStringLiteral("_"));
        line->setVisible(false);
        chart()->legend()->markers(line).front()->setVisible(false);
    }
    // A single scatter series carries every pI mark. Its point labels print the x value and are
    // not clipped, so a mark near the plot edge still shows its number.
    pIMarks_ = new QScatterSeries;
    pIMarks_->setName(QStringLiteral("pI"));
    pIMarks_->setMarkerSize(7);
    pIMarks_->setPointLabelsFormat(QStringLiteral("@xPoint"));
    pIMarks_->setPointLabelsVisible(true);
    pIMarks_->setPointLabelsClipping(false);
    chart()->addSeries(pIMarks_);
    pIMarks_->attachAxis(axisX());
    pIMarks_->attachAxis(axisY());
    chart()->legend()->markers(pIMarks_).front()->setVisible(false);

    // Toggling re-runs recompute through setShowAll.
    showAll_ = toolBar()->addAction(QStringLiteral("Show all sequences (5)"));
    showAll_->setCheckable(true);
    connect(showAll_, &QAction::toggled, this, &TChargeVsPhChart::setShowAll);
    autoscale_ = toolBar()->addAction(QStringLiteral("Autoscale on graph 1"));
    connect(autoscale_, &QAction::triggered, this, &TChargeVsPhChart::autoscale);
    // The curves are filled before fullScale is applied.
    recompute();
    fullScale();
}

// For example, pair 2 maps to slot 4 for the reduced curve and slot 5 for the bridged one.
QLineSeries* TChargeVsPhChart::pairSeries(int pair, bool reduced) const {
    return pairs_[static_cast<size_t>(2 * pair + (reduced ? 0 : 1))];
}

// Returns before touching curves_ when there is no curve. Because recompute uses curves_.size() as
// the next pair index, a sequence that yields nothing leaves no empty pair between the filled
// ones.
void TChargeVsPhChart::fillPair(int pair, const SequenceRecord& record, const QString& title) {
    const std::optional<ChargeCurvePair> curves =
        ComputeChargeCurves(globalMassTable(), record, 1, record.length, currentPkSet());
    if (!curves) return;   // nothing to draw for an empty sequence
    for (bool reduced : {true, false}) {
        const ChargeCurve& curve = reduced ? curves->reduced : curves->oxidised;
        QList<QPointF> points;
        points.reserve(kChargeCurvePoints);
        // Point k is pH k/10 and value/100 charges; for example k = 70 with a value of 250 becomes
        // (7.0, 2.5).
        for (int k = 0; k < kChargeCurvePoints; ++k) points.append(QPointF(k / 10.0, curve[static_cast<size_t>(k)] / 100.0));
        QLineSeries* line = pairSeries(pair, reduced);
        line->replace(points);
        line->setName(reduced ? title : QStringLiteral("_"));
        line->setVisible(true);
        // The bridged curve goes unnamed: the legend lists one entry per sequence.
        chart()->legend()->markers(line).front()->setVisible(reduced);
        // One mark where both curves cross at the same pI (no cysteine).
        const double pI = reduced ? curves->reducedPI : curves->oxidisedPI;
        // The marks sit at charge 0 because the pI is where the curve crosses zero. The bridged pI
        // gets its own mark only when it rounds differently: a reduced pI of 6.234 and a bridged
        // pI of 6.231 both round to 6.23, so there is one mark.
        if (pI > 0 && (reduced || markedPI(pI) != markedPI(curves->reducedPI))) pIMarks_->append(markedPI(pI), 0);
    }
    // Kept for autoscale, which reads the first pair, and for the printed pI line.
    curves_.push_back(*curves);
}

// Every slot and mark is reset first, so pairs left over from a previous show-all state never
// remain. Names are cut to 12 characters when several sequences share the legend and to 15 when
// only one is shown.
void TChargeVsPhChart::recompute() {
    for (QLineSeries* line : pairs_) {
        line->clear();
        line->setName(QStringLiteral("_"));
        line->setVisible(false);
        chart()->legend()->markers(line).front()->setVisible(false);
    }
    pIMarks_->clear();
    curves_.clear();
    if (showAll_->isChecked()) {
        for (const tBaseSeq* window : desktopSequences(kChartCurvePairs))
            fillPair(static_cast<int>(curves_.size()), window->record(), qt::fromCp1252(window->record().name).left(12));
    } else {
        fillPair(0, record_, qt::fromCp1252(record_.name).left(15));
    }
    // Pens are applied after filling, so each pair takes its own colour and dot style.
    applySeriesColours();
}

// When the action's state differs, it is set and the toggled signal calls back here with matching
// state; only that call recomputes.
void TChargeVsPhChart::setShowAll(bool on) {
    if (showAll_->isChecked() != on) {
        showAll_->setChecked(on);
        return;
    }
    recompute();
}

// Does nothing before any pair has been filled. It scales to the reduced curve of the first pair
// only, and keeps the range in yRange_ for fullScaleRange.
void TChargeVsPhChart::autoscale() {
    if (curves_.empty()) return;
    yRange_ = ChartAutoscaleRange(curves_.front().reduced);
    axisY()->setRange(yRange_.low, yRange_.high);
}

// The x span is pH 0 to 14. The y bounds widen to whole charges; for example, -3.2..5.7 becomes
// -4..6.
GraphRange TChargeVsPhChart::fullScaleRange() const {
    return MakeGraphRange(0, 14, static_cast<int>(std::floor(yRange_.low)), static_cast<int>(std::ceil(yRange_.high)));
}

// In colour mode the lines use a half-bright version of the pair colour while the legend marker
// keeps the full colour. Black-and-white uses black for both. The bridged curve is always dotted,
// and wide mode doubles the pen width.
void TChargeVsPhChart::applySeriesColours() {
    const bool wide = seriesWidthWide();
    for (int pair = 0; pair < kChartCurvePairs; ++pair) {
        const QColor colour = blackAndWhite_ ? QColor(Qt::black) : graphs::settingsColour(ChartPairColourIndex(pair));
        for (bool reduced : {true, false}) {
            QLineSeries* line = pairSeries(pair, reduced);
            QPen pen(blackAndWhite_ ? colour : graphs::halfBright(colour), wide ? 2 : 1);
            if (!reduced) pen.setStyle(Qt::DotLine);
            line->setPen(pen);
            for (QLegendMarker* marker : chart()->legend()->markers(line)) marker->setBrush(colour);
        }
    }
    pIMarks_->setColor(blackAndWhite_ ? QColor(Qt::black) : QColor(Qt::darkGray));
    pIMarks_->setBorderColor(Qt::black);
}

void TChargeVsPhChart::setBlackAndWhite(bool on) {
    blackAndWhite_ = on;
    applySeriesColours();
}

// One "reduced / bridged" pI entry, to two decimals, for each filled pair, in filling order.
QString TChargeVsPhChart::printInfoLine() const {
    QStringList pIs;
    for (const ChargeCurvePair& pair : curves_)
        pIs << QStringLiteral("%1 / %2").arg(pair.reducedPI, 0, 'f', 2).arg(pair.oxidisedPI, 0, 'f', 2);
    return QStringLiteral("Net charge, cysteines titrated (solid) and bridged (dotted); pI ") + pIs.join(QStringLiteral(", "));
}

// --- The charge window -------------------------------------------------------------------------------------------

TChargeWin::TChargeWin(QWidget* parent) : TBaseGraphWin(parent) {
    // X counts tenths of pH and Y counts hundredths of charge, so a tick step of 10 is one pH
    // unit. The divisor of 100 matters only for the base labels, which yLabel overrides here.
    setAxisTitles(QStringLiteral("pH"), QStringLiteral("Charge"));
    setTickStep(10);
    setYMultiplier(10);
    setYDivisor(100);
    setExtraText(QStringLiteral("Theoretical charge at different pH`s"));
    curve(1).legend = QStringLiteral("Reduced (SH)");
    curve(2).legend = QStringLiteral("Oxidized (SS)");
    // Every digest peptide starts checked; the number, range and pI are copied from the parent's
    // list.
    if (const std::vector<PeptideRecord>* list = ParentPeptides()) {
        peptides_.reserve(list->size());
        for (const PeptideRecord& p : *list) peptides_.push_back({p.number, p.start, p.end, p.pI, true});
    }

    // The check list and the charge table sit beside the graph, shown when asked for.
    splitter_ = new QSplitter(this);
    // The splitter takes the canvas's place in the window layout, and the canvas becomes its first
    // pane, the one the stretch factor set later favours.
    layout()->replaceWidget(canvas(), splitter_);
    splitter_->addWidget(canvas());
    checkList_ = new QListWidget(splitter_);
    checkList_->setContextMenuPolicy(Qt::CustomContextMenu);
    checkList_->setUniformItemSizes(true);   // thousands of peptides lay out at once
    checkList_->hide();
    listMenu_ = new QMenu(this);
    connect(listMenu_->addAction(QStringLiteral("&Check all")), &QAction::triggered, this, [this] { checkAll(true); });
    connect(listMenu_->addAction(QStringLiteral("&Uncheck all")), &QAction::triggered, this, [this] { checkAll(false); });
    connect(listMenu_->addAction(QStringLiteral("Uncheck &mono and dipeptides")), &QAction::triggered, this,
            &TChargeWin::uncheckShortPeptides);
    connect(listMenu_->addAction(QStringLiteral("&Invert selection")), &QAction::triggered, this, &TChargeWin::invertChecks);
    // The request position is relative to the viewport, so it is mapped to global coordinates
    // before the menu opens.
    connect(checkList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { listMenu_->exec(checkList_->viewport()->mapToGlobal(at)); });
    // Any check change re-reads all flags through peptideChecked.
    connect(checkList_, &QListWidget::itemChanged, this, &TChargeWin::peptideChecked);
    splitter_->addWidget(checkList_);

    tablePanel_ = new QWidget(splitter_);
    auto* tableLayout = new QVBoxLayout(tablePanel_);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    steps_ = new QComboBox(tablePanel_);
    // Each entry's data is the step constant that setTableStep and findData work with.
    steps_->addItem(QStringLiteral("1.0 pH unit"), kChargeTableStepWhole);
    steps_->addItem(QStringLiteral("0.5 pH unit"), kChargeTableStepHalf);
    steps_->addItem(QStringLiteral("0.1 pH unit"), kChargeTableStepTenth);
    steps_->setCurrentIndex(1);
    // setTableStep sets the combo back only when the index differs, so this connection does not
    // loop.
    connect(steps_, &QComboBox::currentIndexChanged, this, [this](int index) { setTableStep(steps_->itemData(index).toInt()); });
    tableLayout->addWidget(steps_);
    table_ = new QPlainTextEdit(tablePanel_);
    table_->setReadOnly(true);
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built afresh on each request, so its check marks always follow step_. The
    // structured binding is captured through a named copy because such bindings cannot be captured
    // directly.
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        for (auto [text, tenths] : {std::pair{"1 pH unit", kChargeTableStepWhole}, std::pair{"0.5 pH unit", kChargeTableStepHalf},
                                    std::pair{"0.1 pH unit", kChargeTableStepTenth}}) {
            QAction* action = menu.addAction(QString::fromLatin1(text));
            action->setCheckable(true);
            action->setChecked(step_ == tenths);
            connect(action, &QAction::triggered, this, [this, tenths = tenths] { setTableStep(tenths); });
        }
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("&Copy to clipboard")), &QAction::triggered, this, [this] { copyTable(); });
        menu.exec(table_->viewport()->mapToGlobal(at));
    });
    tableLayout->addWidget(table_, 1);
    auto* copy = new QPushButton(QStringLiteral("&Copy to clipboard"), tablePanel_);
    connect(copy, &QPushButton::clicked, this, [this] { copyTable(); });
    tableLayout->addWidget(copy);
    splitter_->addWidget(tablePanel_);
    tablePanel_->hide();
    splitter_->setStretchFactor(0, 1);

    multipleAction_ = toolBar()->addAction(QStringLiteral("Multiple graphs"));
    multipleAction_->setCheckable(true);
    // The tooltip depends on whether a digest is present, because setMultiple shows peptides when
    // there is one and desktop proteins otherwise.
    multipleAction_->setToolTip(peptides_.empty() ? QStringLiteral("Graphs of all proteins on desktop")
                                                  : QStringLiteral("Graphs of all peptides"));
    connect(multipleAction_, &QAction::toggled, this, &TChargeWin::setMultiple);
    tableAction_ = toolBar()->addAction(QStringLiteral("Show charge table"));
    tableAction_->setCheckable(true);
    connect(tableAction_, &QAction::toggled, this, &TChargeWin::setTableShown);
    connect(toolBar()->addAction(QStringLiteral("&Autoscale")), &QAction::triggered, this, &TChargeWin::autoscale);
    connect(toolBar()->addAction(QStringLiteral("Fit height to graph")), &QAction::triggered, this, &TChargeWin::fitHeight);

    // Opens on the parent's selected peptide when there is one, otherwise on the whole protein.
    if (const PeptideRecord* selected = ParentSelectedPeptide()) showPeptide(selected->start, selected->end);
    else showProtein();
}

// When there is no curve, hasCurve_ stays false and the curves take the default pair's values;
// callers hide them through the mask. Entry k of each vector is the value at pH k/10.
void TChargeWin::computeSingle(int first, int last) {
    const std::optional<ChargeCurvePair> pair = ComputeChargeCurves(globalMassTable(), record_, first, last, currentPkSet());
    hasCurve_ = pair.has_value();
    curves_ = pair.value_or(ChargeCurvePair{});
    setCurveValues(1, std::vector<int64_t>(curves_.reduced.begin(), curves_.reduced.end()));
    setCurveValues(2, std::vector<int64_t>(curves_.oxidised.begin(), curves_.oxidised.end()));
}

// A matching digest peptide supplies its number and pI, with the last match winning. A range that
// is not in the digest keeps number 0 and takes the bridged pI once computed. In multiple mode
// only curves_, the caption and the table change, and the range and mask are left to the multiple
// view.
void TChargeWin::showPeptide(int first, int last) {
    ChargePeptide shown{0, first, last, 0, true};
    for (const ChargePeptide& p : peptides_)
        if (p.first == first && p.last == last) shown = p;
    peptide_ = shown;
    computeSingle(first, last);
    if (shown.number == 0) peptide_->pI = curves_.oxidisedPI;
    startRange_ = kPeptideStartRange;
    if (!multiple_) {
        setRange(0, kChargeCurveLastPoint, startRange_.low, startRange_.high);
        // Bits 3 and 4 show curves 1 and 2 (value 24); 0 hides both when nothing could be
        // computed.
        setCurveMask(hasCurve_ ? (1 << 3 | 1 << 4) : 0);
    }
    refreshCaption();
    refreshTable();
}

void TChargeWin::showProtein() {
    peptide_.reset();
    computeSingle(1, record_.length);
    // The protein's own start range is used only when a curve exists; otherwise the peptide
    // default is used.
    startRange_ = hasCurve_ ? ProteinStartRange(globalMassTable(), record_, 1, record_.length, currentPkSet())
                            : kPeptideStartRange;
    if (!multiple_) {
        setRange(0, kChargeCurveLastPoint, startRange_.low, startRange_.high);
        setCurveMask(hasCurve_ ? (1 << 3 | 1 << 4) : 0);
    }
    refreshCaption();
    refreshTable();
}

void TChargeWin::refreshCaption() {
    if (multiple_) {
        setWindowTitle(peptides_.empty() ? QStringLiteral("Multi protein display")
                                         : QStringLiteral("Theoretical charge of peptide digest"));
    } else if (peptide_) {
        // The clamps keep substr inside the sequence. For example, with length 100 a peptide
        // 95..120 becomes 95..100, so six residues are taken from offset 94.
        const int first = std::clamp(peptide_->first, 1, std::max(1, record_.length));
        const int last = std::clamp(peptide_->last, first, std::max(first, record_.length));
        const std::string_view residues = record_.sequence().substr(static_cast<size_t>(first - 1),
                                                                    static_cast<size_t>(last - first + 1));
        setWindowTitle(qt::fromCp1252(ChargePeptideCaption(peptide_->number, residues)));
    } else {
        setWindowTitle(qt::fromCp1252(ChargeProteinCaption(record_.name)));
    }
}

// Signals are blocked so rebuilding does not call peptideChecked once per item. Repaints are held
// off until every item is added.
void TChargeWin::fillCheckList() {
    const QSignalBlocker block(checkList_);
    checkList_->setUpdatesEnabled(false);
    checkList_->clear();
    // A sample of the curve's line in front of each entry; a digest has thousands of entries but 24 styles.
    std::map<std::pair<uint32_t, int>, QIcon> samples;
    for (size_t i = 0; i < peptides_.size(); ++i) {
        const ChargePeptide& p = peptides_[i];
        // The style comes from the same call paintMoreCurves uses, so each icon matches its drawn
        // curve.
        const CurveStyle style = PeptideCurveStyle(static_cast<int>(i) + 1);
        QIcon& icon = samples[{style.rgb, static_cast<int>(style.line)}];
        if (icon.isNull()) {
            QPixmap sample(28, 10);
            sample.fill(Qt::transparent);
            QPainter painter(&sample);
            painter.setPen(QPen(fromRgb(style.rgb), 2, penStyle(style.line)));
            painter.drawLine(1, 5, 27, 5);
            painter.end();
            icon = QIcon(sample);
        }
        auto* item = new QListWidgetItem(icon, qt::fromCp1252(PeptideCheckText(p.number, p.pI, p.first, p.last)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p.checked ? Qt::Checked : Qt::Unchecked);
        checkList_->addItem(item);
    }
    checkList_->setUpdatesEnabled(true);
}

// Item i matches peptides_[i] because fillCheckList adds items in peptide order; the loop stops at
// the shorter of the two.
void TChargeWin::peptideChecked() {
    for (int i = 0; i < checkList_->count() && i < static_cast<int>(peptides_.size()); ++i)
        peptides_[static_cast<size_t>(i)].checked = checkList_->item(i)->checkState() == Qt::Checked;
    canvas()->update();
}

// The flags are changed first and the list is then rebuilt from them; the list's own signals stay
// blocked while it is refilled.
void TChargeWin::checkAll(bool on) {
    for (ChargePeptide& p : peptides_) p.checked = on;
    fillCheckList();
    canvas()->update();
}

void TChargeWin::uncheckShortPeptides() {
    for (ChargePeptide& p : peptides_)
        if (p.last - p.first + 1 <= 2) p.checked = false;
    fillCheckList();
    canvas()->update();
}

void TChargeWin::invertChecks() {
    for (ChargePeptide& p : peptides_) p.checked = !p.checked;
    fillCheckList();
    canvas()->update();
}

// Single view yields both curves or none. Multiple view yields the reduced curve of each checked
// peptide plus both curves of every desktop protein. The pointers point into members and last
// until those members change.
std::vector<const ChargeCurve*> TChargeWin::drawnCurves() const {
    std::vector<const ChargeCurve*> drawn;
    if (!multiple_) {
        if (hasCurve_) drawn = {&curves_.reduced, &curves_.oxidised};
        return drawn;
    }
    for (size_t i = 0; i < peptides_.size() && i < peptideCurves_.size(); ++i)
        if (peptides_[i].checked) drawn.push_back(&peptideCurves_[i]);
    for (const Protein& protein : proteins_) {
        drawn.push_back(&protein.curves.reduced);
        drawn.push_back(&protein.curves.oxidised);
    }
    return drawn;
}

// Same re-entry through toggled as setShowAll.
void TChargeWin::setMultiple(bool on) {
    if (multipleAction_->isChecked() != on) {
        multipleAction_->setChecked(on);
        return;
    }
    multiple_ = on;
    if (on && !peptides_.empty()) {
        // Peptide curves are computed once and reused until the peptide count changes. Only the
        // reduced curve is kept, and a peptide that yields nothing gets a default curve so indices
        // stay aligned with peptides_.
        if (peptideCurves_.size() != peptides_.size()) {
            peptideCurves_.clear();
            peptideCurves_.reserve(peptides_.size());
            const MassTable& table = globalMassTable();
            const int set = currentPkSet();
            for (const ChargePeptide& p : peptides_) {
                const std::optional<ChargeCurvePair> pair = ComputeChargeCurves(table, record_, p.first, p.last, set);
                peptideCurves_.push_back(pair ? pair->reduced : ChargeCurve{});
            }
        }
        fillCheckList();
        checkList_->show();
    } else if (on) {
        // Proteins are gathered anew on each switch, up to kMaxDesktopProteins. The colour index
        // advances even for a window that yields nothing, so each window keeps its colour slot by
        // position.
        proteins_.clear();
        int index = 0;
        for (const tBaseSeq* window : desktopSequences(kMaxDesktopProteins)) {
            const SequenceRecord& record = window->record();
            if (std::optional<ChargeCurvePair> pair =
                    ComputeChargeCurves(globalMassTable(), record, 1, record.length, currentPkSet()))
                proteins_.push_back({qt::fromCp1252(record.name), *pair, graphs::settingsColour(7 + index)});
            ++index;
        }
    } else {
        checkList_->hide();
    }
    // In multiple view the mask hides curves 1 to 7, leaving all drawing to paintMoreCurves. The
    // range gains 50 hundredths on each side: autoscaled -320..410 becomes -370..460.
    if (on) {
        setCurveMask(0);
        const std::vector<const ChargeCurve*> drawn = drawnCurves();
        const ChargeRange range = drawn.empty() ? kPeptideStartRange : AutoscaleRange(drawn);
        setRange(0, kChargeCurveLastPoint, range.low - 50, range.high + 50);
    } else {
        // Back in single view, the start range of the shown protein or peptide returns.
        setCurveMask(hasCurve_ ? (1 << 3 | 1 << 4) : 0);
        setRange(0, kChargeCurveLastPoint, startRange_.low, startRange_.high);
    }
    refreshCaption();
    canvas()->update();
}

void TChargeWin::setTableShown(bool on) {
    if (tableAction_->isChecked() != on) {
        tableAction_->setChecked(on);
        return;
    }
    tablePanel_->setVisible(on);
    refreshTable();
}

void TChargeWin::setTableStep(int tenths) {
    // Any value other than the whole or tenth step falls back to the half step.
    if (tenths != kChargeTableStepWhole && tenths != kChargeTableStepTenth) tenths = kChargeTableStepHalf;
    step_ = tenths;
    const int index = steps_->findData(tenths);
    if (steps_->currentIndex() != index) steps_->setCurrentIndex(index);
    refreshTable();
}

// Rebuilt whether or not the panel is visible, so it is current when shown.
void TChargeWin::refreshTable() {
    if (!hasCurve_) {
        table_->clear();
        return;
    }
    QStringList lines;
    for (const std::string& line : ChargeTableLines(curves_, step_)) lines << QString::fromStdString(line);
    table_->setPlainText(lines.join(QLatin1Char('\n')));
}

// With no curve, the clipboard is set to empty text.
QString TChargeWin::copyTable() {
    const QString text = hasCurve_ ? QString::fromStdString(ChargeTableText(curves_, step_)) : QString();
    QApplication::clipboard()->setText(text);
    return text;
}

// Single view fits the reduced curve only. Only the range in use changes, so Full scale still
// returns to the initial range.
void TChargeWin::autoscale() {
    const std::vector<const ChargeCurve*> drawn = drawnCurves();
    if (drawn.empty()) return;
    const ChargeRange range = multiple_ ? AutoscaleRange(drawn) : AutoscaleRange(curves_.reduced);
    const GraphRange& now = currentRange();
    setCurrentRange(MakeGraphRange(now.firstX, now.lastX, range.low, range.high));
}

void TChargeWin::fitHeight() {
    const std::vector<const ChargeCurve*> drawn = drawnCurves();
    if (drawn.empty()) return;
    ChargeRange range = FitHeightRange(curves_.reduced);
    // Multiple view is made symmetric about zero, 5% beyond the largest magnitude: -320..410 gives
    // 1.05*410 = 430.5, rounded half-even to 430, so the range is -430..430.
    if (multiple_) {
        const ChargeRange all = AutoscaleRange(drawn);
        const int limit = static_cast<int>(roundHalfEven(1.05 * std::max(std::abs(all.low), std::abs(all.high))));
        range = {-limit, limit};
    }
    const GraphRange& now = currentRange();
    setCurrentRange(MakeGraphRange(now.firstX, now.lastX, range.low, range.high));
}

// For example, 0..140 by -370..460 is offered as 0..14 by -4..5. The answer goes through setRange,
// so it also becomes the range that Full scale returns to.
void TChargeWin::askForScale() {
    const GraphRange now = currentRange();
    // The dialog speaks pH and charge; the graph counts tenths and hundredths.
    const GraphRange shown = MakeGraphRange(static_cast<int>(std::lround(now.firstX / 10.0)),
                                            static_cast<int>(std::lround(now.lastX / 10.0)),
                                            static_cast<int>(std::floor(now.lowY / 100.0)),
                                            static_cast<int>(std::ceil(now.highY / 100.0)));
    if (const std::optional<GraphRange> range = graphs::askScale(this, shown))
        setRange(range->firstX * 10, range->lastX * 10, range->lowY * 100, range->highY * 100);
}

// 70 becomes "7" and 75 becomes "7.5".
QString TChargeWin::xLabel(int value) const {
    return value % 10 == 0 ? QString::number(value / 10) : QString::number(value / 10.0, 'f', 1);
}

// 300 becomes "3" and 250 becomes "2.50".
QString TChargeWin::yLabel(int value) const {
    // Whole charges as such; a narrow zoom labels its ticks in hundredths.
    return value % 100 == 0 ? QString::number(value / 100) : QString::number(value / 100.0, 'f', 2);
}

// Empty until the mouse has been on the canvas. Pixels become data units and then pH and charge;
// the curve values at that pH are added only in single view.
QString TChargeWin::infoText() const {
    const QPoint mouse = mousePosition();
    if (mouse.x() < 0) return {};
    const GraphTransform transform = canvasTransform();
    const double pH = transform.dataX(mouse.x()) / 10.0;
    QString text = qt::fromCp1252(ChargeMouseText(pH, transform.dataY(mouse.y()) / 100.0));
    if (!multiple_ && hasCurve_) text += QStringLiteral("      ") + qt::fromCp1252(ChargeAtPHText(curves_, pH));
    return text;
}

void TChargeWin::paintMoreCurves(QPainter& painter, const GraphTransform& transform, bool printing, bool colour) const {
    const int width = printing ? 2 : 1;
    // Point k goes to x = k because the graph's x unit is a tenth of pH, and the values are
    // already in hundredths, like the y axis.
    auto polyline = [&](const ChargeCurve& curve) {
        QPolygonF points;
        points.reserve(kChargeCurvePoints);
        for (int k = 0; k < kChargeCurvePoints; ++k)
            points << QPointF(transform.pixelX(static_cast<double>(k)),
                              transform.pixelY(static_cast<double>(curve[static_cast<size_t>(k)])));
        painter.drawPolyline(points);
    };
    // A pI of 0 or less, or not a number, draws nothing. x is pI*10 to match tenths. The mark is
    // filled white so it stays visible over the curves.
    auto mark = [&](double pI, const QColor& markColour, bool labelled) {
        if (!(pI > 0)) return;
        const QPointF at(transform.pixelX(pI * 10), transform.pixelY(0.0));
        painter.setPen(QPen(colour ? markColour : QColor(Qt::black), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(at, 3, 3);
        painter.setBrush(Qt::NoBrush);
        if (labelled) painter.drawText(at + QPointF(4, -5), QStringLiteral("pI %1").arg(markedPI(pI), 0, 'f', 2));
    };
    if (!multiple_) {
        if (!hasCurve_) return;
        // The curves themselves are curves 1 and 2; their crossings get the pI beside them.
        mark(curves_.reducedPI, curve(1).colour, true);
        // The bridged mark appears only when it differs by at least 0.005, so equal pIs draw one
        // mark.
        if (std::abs(curves_.oxidisedPI - curves_.reducedPI) >= 0.005) mark(curves_.oxidisedPI, curve(2).colour, true);
        return;
    }
    for (size_t i = 0; i < peptides_.size() && i < peptideCurves_.size(); ++i) {
        if (!peptides_[i].checked) continue;
        const CurveStyle style = PeptideCurveStyle(static_cast<int>(i) + 1);
        painter.setPen(QPen(colour ? fromRgb(style.rgb) : QColor(Qt::black), width, penStyle(style.line)));
        polyline(peptideCurves_[i]);
    }
    // Marks come in a second pass, after all polylines, so no curve paints over a mark.
    for (size_t i = 0; i < peptides_.size() && i < peptideCurves_.size(); ++i) {
        if (!peptides_[i].checked) continue;
        // The crossing of each drawn curve lies between its last point above 0 and its first below.
        const ChargeCurve& c = peptideCurves_[i];
        for (int k = 1; k < kChargeCurvePoints; ++k) {
            if (c[static_cast<size_t>(k - 1)] > 0 && c[static_cast<size_t>(k)] <= 0) {
                const double a = c[static_cast<size_t>(k - 1)], b = c[static_cast<size_t>(k)];
                // Linear interpolation between the two points. With a = 30 at k = 64 and b = -10
                // at k = 65, the crossing is (64 + 30/40)/10 = pH 6.475. Only the first fall to 0
                // or below is marked.
                mark((k - 1 + a / (a - b)) / 10.0, fromRgb(PeptideCurveStyle(static_cast<int>(i) + 1).rgb), false);
                break;
            }
        }
    }
    const int line = painter.fontMetrics().height();
    const PlotRect& plot = transform.plot();
    for (size_t i = 0; i < proteins_.size(); ++i) {
        const Protein& protein = proteins_[i];
        // The alpha byte is masked off before darkening. The bridged curve uses this darker shade,
        // or dots in black-and-white output.
        const QColor dark = fromRgb(DarkenedColour(protein.colour.rgb() & 0xFFFFFF));
        painter.setPen(QPen(colour ? protein.colour : QColor(Qt::black), width));
        polyline(protein.curves.reduced);
        painter.setPen(QPen(colour ? dark : QColor(Qt::black), width, colour ? Qt::SolidLine : Qt::DotLine));
        polyline(protein.curves.oxidised);
        mark(protein.curves.reducedPI, protein.colour, false);
        mark(protein.curves.oxidisedPI, dark, false);
        painter.setPen(colour ? protein.colour : QColor(Qt::black));
        // Names stack one line apart from the second line, starting two thirds across the plot.
        painter.drawText(QPoint(plot.left + plot.width * 2 / 3, plot.top + line * (static_cast<int>(i) + 2)),
                         protein.name + QStringLiteral("  pI %1").arg(protein.curves.reducedPI, 0, 'f', 2));
    }
}

// The base extra text comes first, and the peptide legend follows from two lines below it, only in
// multiple view with a digest.
void TChargeWin::printExtra(QPainter& painter, const QRect& page, int top) const {
    TBaseGraphWin::printExtra(painter, page, top);
    if (!multiple_ || peptides_.empty()) return;
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    const int column = kLegendColumnCharacters * metrics.horizontalAdvance(QLatin1Char('0'));
    // For example, a page 700 wide with 140-wide columns holds 5 columns; at least one is always
    // assumed.
    const int columns = std::max(1, page.width() / std::max(1, column));
    const int start = top + 2 * line;
    int shown = 0, listed = 0;
    for (size_t i = 0; i < peptides_.size(); ++i) {
        const ChargePeptide& p = peptides_[i];
        if (!p.checked) continue;
        // listed counts every checked peptide, including those whose cell falls beyond the last
        // column or below the page.
        const LegendCell cell = PeptideLegendCell(listed++);
        if (cell.column >= columns || start + (cell.row + 1) * line > page.bottom()) continue;
        ++shown;
        painter.setPen(fromRgb(PeptideCurveStyle(static_cast<int>(i) + 1).rgb));
        painter.drawText(QPoint(page.left() + cell.column * column, start + (cell.row + 1) * line),
                         qt::fromCp1252(PeptideLegendText(p.number, p.pI, p.first, p.last)));
    }
    // A page holds so many columns; the rest is said, not cut off without a word.
    if (shown < listed) {
        // Placed under the full column height plus two lines.
        painter.setPen(Qt::black);
        painter.drawText(QPoint(page.left(), start + (kLegendRowsPerColumn + 2) * line),
                         QStringLiteral("... and %1 more peptides").arg(listed - shown));
    }
}

// The selected residues become the shown peptide, and true reports the selection as handled.
bool TChargeWin::followSelection(int first, int last) {
    showPeptide(first, last);
    return true;
}

}  // namespace korva
