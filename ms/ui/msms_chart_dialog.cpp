/*
 * Shows one MS/MS spectrum at a time from a peak or spectrum file as a stick chart, with the
 * theoretical ion ladders of a typed peptide drawn over it and listed in a grid below. loadFile
 * opens the file in file_ and shows the first spectrum. showSpectrum swaps spectrum_ and calls
 * redraw, which rebuilds sticks and labels, recomputes ladders_, then runs fillGrid and
 * drawOverlay. Overlay lines and texts are scene items kept in overlay_ and made again whenever
 * the plot area or an axis changes. Pointer moves reach mouseAt through the event filter, and a
 * click on the status bar toggles the spectrum list.
 */
#include "ms/ui/msms_chart_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

#include "core/settings.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/stick_chart.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// a navy, b blue, c aqua, x maroon, y red, z fuchsia.
const std::array<QColor, 6> kLadderColours = {QColor(0, 0, 128), QColor(0, 0, 255), QColor(0, 255, 255),
                                              QColor(128, 0, 0), QColor(255, 0, 0), QColor(255, 0, 255)};
// Dotted guides drop from each ladder bracket end down to the x axis.
const QColor kGuideColour(192, 192, 192);
// Status bar background while the pointer is near a peak.
const QColor kPaleGreen(204, 255, 204);
// Ladder rows stack down from the top of the plot area, one per checked ion type, this many pixels
// apart.
constexpr double kLadderRowHeight = 14;
// Half the length of the vertical tick at each bracket end, in pixels.
constexpr double kBracketTick = 3;
// A peak counts as under the pointer within this many pixels, turned into m/z at the current zoom.
constexpr double kPeakHitPixels = 2;
// Each residue step row lifts a step this many pixels higher above its taller peak.
constexpr double kStepRowHeight = 12;

// Uses the view's explicit length, so the text needs no terminating zero.
QString text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }

}  // namespace

// Builds the control row, the sequence and ion type row, the chart with the hidden spectrum list
// beside it, the ion grid and the status bar, then wires each control to redraw or fillGrid.
// Status panel 0 shows the spectrum count, panel 1 the pointer value or peak, and panel 2 messages
// and residue steps.
TmsChartDlg::TmsChartDlg(const MassTable& table, const IonTable& ions, QWidget* parent)
    : QDialog(parent), table_(table), ions_(ions), proton_(table.elements.protonMass) {
    setObjectName(QStringLiteral("TmsChartDlg"));
    setWindowTitle(text(kMsmsViewerCaption));
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QHBoxLayout;
    // Each call appends to `controls`, so the order of the calls below is the left-to-right order
    // of the row.
    auto button = [&](const QString& caption, const char* name, bool checkable) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(checkable);
        controls->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Load pkl list from disk"), "loadButton", false), &QPushButton::clicked, this,
            &TmsChartDlg::askForFile);
    connect(button(QStringLiteral("Previous spectrum"), "previousButton", false), &QPushButton::clicked, this,
            &TmsChartDlg::previousSpectrum);
    connect(button(QStringLiteral("Next spectrum"), "nextButton", false), &QPushButton::clicked, this,
            &TmsChartDlg::nextSpectrum);
    autoScale_ = button(QStringLiteral("Auto-scale to highest peak"), "autoScaleButton", true);
    autoScale_->setChecked(true);
    doubled_ = button(QStringLiteral("x2"), "doubleButton", true);
    // Sequence tags from the steps come with the tag window; the button keeps its place.
    button(QStringLiteral("Tag"), "tagButton", false)->setEnabled(false);
    controls->addWidget(new QLabel(QStringLiteral("Label %:"), this));
    percent_ = new QSpinBox(this);
    percent_->setRange(1, 99);
    percent_->setValue(kDefaultLabelPercent);
    controls->addWidget(percent_);
    difference_ = button(QStringLiteral("Label difference from selected peak"), "differenceButton", true);
    massType_ = button(QStringLiteral("Mo."), "massTypeButton", true);
    massType_->setToolTip(QStringLiteral("Average/Monoitopic display"));
    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setDecimals(3);
    // The field starts in ppm, matching unit_'s first item; unitChanged sets another range when Da
    // is chosen.
    tolerance_->setRange(1, kMaxPpmTolerance);
    tolerance_->setValue(kDefaultPpmTolerance);
    controls->addWidget(tolerance_);
    unit_ = new QComboBox(this);
    unit_->addItems({QStringLiteral("ppm"), QStringLiteral("Da.")});
    controls->addWidget(unit_);
    controls->addStretch();
    layout->addLayout(controls);

    auto* ionRow = new QHBoxLayout;
    ionRow->addWidget(new QLabel(QStringLiteral("Sequence:"), this));
    sequence_ = new QLineEdit(this);
    sequence_->setObjectName(QStringLiteral("sequenceField"));
    ionRow->addWidget(sequence_, 1);
    for (size_t t = 0; t < kLadderTypes.size(); ++t) {
        ionBoxes_[t] = new QCheckBox(QString(QChar::fromLatin1(kLadderTypes[t])), this);
        // Only the b and y ladders are checked at the start.
        ionBoxes_[t]->setChecked(kLadderTypes[t] == 'b' || kLadderTypes[t] == 'y');
        ionRow->addWidget(ionBoxes_[t]);
        connect(ionBoxes_[t], &QCheckBox::toggled, this, [this] { redraw(); });
    }
    layout->addLayout(ionRow);

    auto* middle = new QHBoxLayout;
    chart_ = new qt::StickChart(this);
    chart_->setMinimumSize(500, 300);
    chart_->setMouseTracking(true);
    // Tracking on the viewport lets moves without a pressed button reach eventFilter, which drives
    // the pointer panel and peak hover.
    chart_->viewport()->setMouseTracking(true);
    chart_->viewport()->installEventFilter(this);
    middle->addWidget(chart_, 3);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("spectrumList"));
    // The list is shown only after a click on the status bar; see eventFilter.
    list_->hide();
    middle->addWidget(list_, 1);
    layout->addLayout(middle, 3);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("ionGrid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 1);
    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    status_->setAutoFillBackground(true);
    for (size_t k = 0; k < panels_.size(); ++k) {
        panels_[k] = new QLabel(status_);
        // Panel 2 gets twice the stretch of the others because it holds the longer messages and
        // step lists.
        status_->addWidget(panels_[k], k == 2 ? 2 : 1);
    }
    // Filtering the bar and each panel lets a mouse release on any of them toggle the spectrum
    // list.
    status_->installEventFilter(this);
    for (QLabel* panel : panels_) panel->installEventFilter(this);
    layout->addWidget(status_);

    connect(autoScale_, &QPushButton::toggled, this, [this] { redraw(); });
    connect(doubled_, &QPushButton::toggled, this, [this] { redraw(); });
    connect(percent_, &QSpinBox::valueChanged, this, [this] { redraw(); });
    // Turning difference mode on or off drops the reference peak, so no old reference outlives the
    // mode.
    connect(difference_, &QPushButton::toggled, this, [this](bool on) {
        reference_.reset();
        panels_[2]->setText(on ? text(kClickOnMassMessage) : QString());
        redraw();
    });
    connect(massType_, &QPushButton::toggled, this, [this](bool average) {
        massType_->setText(average ? QStringLiteral("Av.") : QStringLiteral("Mo."));
        redraw();
    });
    connect(tolerance_, &QDoubleSpinBox::valueChanged, this, [this] {
        // While unitChanged changes the range and value, switchingUnit_ holds back the refill
        // these changes would trigger; unitChanged refills once at its end.
        if (!switchingUnit_) fillGrid();
    });
    connect(unit_, &QComboBox::currentIndexChanged, this, &TmsChartDlg::unitChanged);
    connect(sequence_, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // List rows count from 0, spectra from 1.
        showSpectrum(static_cast<size_t>(list_->row(item)) + 1);
        list_->hide();
    });
    // The overlay sits in scene pixels, so it must be redrawn whenever the plot area or either
    // axis range changes.
    connect(chart_->chart(), &QChart::plotAreaChanged, this, [this] { drawOverlay(); });
    connect(chart_->xAxis(), &QValueAxis::rangeChanged, this, [this] {
        // An x range change, from a zoom or a pan, also refits the y range to the peaks now in
        // view.
        rescale();
        drawOverlay();
    });
    connect(chart_->yAxis(), &QValueAxis::rangeChanged, this, [this] { drawOverlay(); });
    resize(1000, 700);
}

TmsChartDlg::~TmsChartDlg() = default;

// Index 0 of unit_ is ppm, so the flag is true for ppm and the value is passed as shown.
MsmsTolerance TmsChartDlg::tolerance() const { return {tolerance_->value(), unit_->currentIndex() == 0}; }

// Converts the current value into the chosen unit; the shown text is not used here. The field gets
// that unit's range, decimals and step before it takes the converted value, because setValue
// clamps to the range in force.
void TmsChartDlg::unitChanged(int index) {
    std::string shown;
    const MsmsTolerance t = index == 1 ? ToleranceInDa(tolerance_->value(), shown) : ToleranceInPpm(tolerance_->value(), shown);
    switchingUnit_ = true;
    if (t.ppm) {
        tolerance_->setRange(1, kMaxPpmTolerance);
        tolerance_->setDecimals(0);
        tolerance_->setSingleStep(1);
    } else {
        tolerance_->setRange(0.001, 10);
        tolerance_->setDecimals(3);
        tolerance_->setSingleStep(0.01);
    }
    tolerance_->setValue(t.value);
    switchingUnit_ = false;
    fillGrid();
}

void TmsChartDlg::askForFile() {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::OpenFile;
    ask.title = QStringLiteral("Load pkl list from disk");
    ask.filters = {QStringLiteral("Peak files (*.pkl)"), QStringLiteral("Spectrum files (*.mgf *.mzML *.mzXML *.gz)"),
                   QStringLiteral("All files (*.*)")};
    // askUser gives nothing on cancel, and then nothing is loaded.
    if (const auto answer = qt::askUser(this, ask)) loadFile(answer->path);
}

bool TmsChartDlg::loadFile(const QString& path) {
    // On failure the error is shown and false returned; the list and the shown spectrum are left
    // as they were.
    if (!file_.open(path.toStdString())) {
        showError(file_.error());
        return false;
    }
    list_->clear();
    // Marked unfilled, so the list is read from the new file the next time it is shown.
    listFilled_ = false;
    panels_[0]->setText(QString::number(file_.count()) + QStringLiteral(" spectra read"));
    spectrum_.reset();
    current_ = 0;
    // An empty file still redraws, which empties the chart because spectrum_ was reset.
    if (file_.count() > 0) showSpectrum(1);
    else redraw();
    return true;
}

// k counts from 1, and out of range does nothing. A failed read keeps the spectrum now shown. A
// new spectrum sets fresh_ so that redraw shows it whole, and it drops the reference peak and the
// residue steps, which belonged to the old peaks.
void TmsChartDlg::showSpectrum(size_t k) {
    if (k < 1 || k > file_.count()) return;
    std::optional<MsmsSpectrum> s = file_.spectrum(k);
    if (!s) {
        showError(file_.error());
        return;
    }
    spectrum_ = std::move(s);
    current_ = k;
    fresh_ = true;
    reference_.reset();
    steps_.clear();
    setWindowTitle(QString::fromStdString(SpectrumCaption(*spectrum_, proton_)));
    panels_[0]->setText(QString::fromStdString(SpectrumStatus(k, file_.count(), spectrum_->peaks.size())));
    // The row follows only once the list is filled; otherwise fillList selects current_ when it
    // fills.
    if (listFilled_) list_->setCurrentRow(static_cast<int>(k) - 1);
    redraw();
}

void TmsChartDlg::fillList() {
    if (listFilled_) return;
    listFilled_ = true;
    // A long run is listed only when the list is first shown: reading every spectrum's precursor takes a while.
    const std::vector<MsmsListEntry>& entries = file_.list();
    QStringList lines;
    lines.reserve(static_cast<int>(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k) lines << QString::fromStdString(SpectrumListLine(k + 1, entries[k]));
    list_->addItems(lines);
    list_->setCurrentRow(static_cast<int>(current_) - 1);
}

void TmsChartDlg::nextSpectrum() {
    // Stops at the last spectrum.
    if (current_ < file_.count()) showSpectrum(current_ + 1);
}

void TmsChartDlg::previousSpectrum() {
    // Stops at the first spectrum.
    if (current_ > 1) showSpectrum(current_ - 1);
}

// Sticks are built in peak order and each label is set on the stick at its peak index, so the two
// must keep the same order. rescaling_ is set around clearing and zooming, so the x range changes
// these cause do not run rescale over the y range set here.
void TmsChartDlg::redraw() {
    std::vector<qt::ChartStick> sticks;
    // A new spectrum is seen whole; otherwise the zoom stays and the scale looks at what it shows.
    const bool keepZoom = !fresh_ && chart_->seriesCount() > 0;
    // On a fresh spectrum the range is -inf to +inf, so the y maximum is taken over every m/z.
    const double low = keepZoom ? chart_->xAxis()->min() : -HUGE_VAL;
    const double high = keepZoom ? chart_->xAxis()->max() : HUGE_VAL;
    fresh_ = false;
    if (spectrum_) {
        yMax_ = SpectrumYMaximum(*spectrum_, low, high, tolerance(), proton_, autoScale_->isChecked(), doubled_->isChecked());
        const std::vector<PeakLabel> labels = SpectrumLabels(*spectrum_, yMax_, percent_->value(), reference_);
        sticks.reserve(spectrum_->peaks.size());
        for (const auto& [mz, intensity] : spectrum_->peaks) sticks.push_back({mz, intensity, {}});
        for (const PeakLabel& label : labels) sticks[label.peak].label = QString::fromStdString(label.text);
    }
    rescaling_ = true;
    chart_->clearSeries();
    chart_->addSeries(QStringLiteral("peaks"), Qt::black, sticks);
    // The zoom read before clearing is put back.
    if (keepZoom) chart_->zoomTo(low, high);
    if (spectrum_) chart_->yAxis()->setRange(0, yMax_);
    rescaling_ = false;
    // The ladders are recomputed on every redraw from the sequence field, using average masses
    // when the Mo./Av. button is checked.
    const std::string peptide = LadderPeptide(table_, sequence_->text().toStdString());
    ladders_ = ComputeIonLadders(peptide, table_, ions_, proton_, massType_->isChecked() ? kAverageMass : kMonoMass);
    fillGrid();
    drawOverlay();
}

// Refits the y range to the x window now shown. rescaling_ blocks re-entry from the y range change
// and calls made while redraw rebuilds the chart.
void TmsChartDlg::rescale() {
    if (rescaling_ || !spectrum_) return;
    rescaling_ = true;
    yMax_ = SpectrumYMaximum(*spectrum_, chart_->xAxis()->min(), chart_->xAxis()->max(), tolerance(), proton_,
                             autoScale_->isChecked(), doubled_->isChecked());
    chart_->yAxis()->setRange(0, yMax_);
    rescaling_ = false;
}

// Builds one row per residue k from 1 to n: the number in an unnamed first column, then for each
// checked type in kLadderTypes order the k-th ladder value, 3 decimals in 8 places. A value is red
// when IonValueMatched finds it in the spectrum at the current tolerance. With no spectrum every
// value is black; with an empty sequence only the headers remain.
void TmsChartDlg::fillGrid() {
    std::vector<size_t> shown;
    for (size_t t = 0; t < kLadderTypes.size(); ++t)
        if (ionBoxes_[t]->isChecked()) shown.push_back(t);
    const size_t n = ladders_.peptide.size();
    grid_->clear();
    grid_->setColumnCount(static_cast<int>(shown.size()) + 1);
    grid_->setRowCount(static_cast<int>(n));
    QStringList headers{QString()};
    for (size_t t : shown) headers << QStringLiteral("   ") + QChar::fromLatin1(kLadderTypes[t]) + QStringLiteral("-ions");
    grid_->setHorizontalHeaderLabels(headers);
    const MsmsTolerance t = tolerance();
    for (size_t k = 1; k <= n; ++k) {
        grid_->setItem(static_cast<int>(k - 1), 0, new QTableWidgetItem(QString::fromStdString(pascalFormat("%8d", {static_cast<long long>(k)}))));
        for (size_t c = 0; c < shown.size(); ++c) {
            const double value = ladders_.values[shown[c]][k - 1];
            auto* cell = new QTableWidgetItem(QString::fromStdString(formatFixed(value, 3, 8)));
            const bool matched = spectrum_ && IonValueMatched(*spectrum_, value, t);
            cell->setForeground(matched ? Qt::red : Qt::black);
            grid_->setItem(static_cast<int>(k - 1), static_cast<int>(c) + 1, cell);
        }
    }
    grid_->resizeColumnsToContents();
}

// Deleting a QGraphicsItem also takes it out of its scene, so overlay_ is the only record needed
// of what the last drawOverlay added.
void TmsChartDlg::clearOverlay() {
    for (QGraphicsItem* item : overlay_) delete item;
    overlay_.clear();
    ladderBrackets_ = 0;
}

// Starts from a cleared overlay each time; with no scene or an empty plot area, as before the
// first layout, nothing is drawn.
void TmsChartDlg::drawOverlay() {
    clearOverlay();
    QGraphicsScene* scene = chart_->scene();
    QChart* chart = chart_->chart();
    const QRectF area = chart->plotArea();
    if (!scene || area.isEmpty()) return;
    const double low = chart_->xAxis()->min(), high = chart_->xAxis()->max();
    // Maps m/z to scene x through the chart, so the overlay follows the zoom.
    auto xOf = [&](double mz) { return chart->mapToPosition(QPointF(mz, 0)).x(); };
    auto line = [&](double x1, double y1, double x2, double y2, const QPen& pen) {
        auto* item = scene->addLine(x1, y1, x2, y2, pen);
        item->setZValue(10);
        overlay_.push_back(item);
    };
    auto label = [&](const QString& s, double x, double y, const QColor& colour) {
        auto* item = scene->addSimpleText(s);
        item->setBrush(colour);
        item->setZValue(11);
        const QRectF box = item->boundingRect();
        item->setPos(x - box.width() / 2, y - box.height());
        overlay_.push_back(item);
    };
    int row = 0;
    const double axisY = area.bottom();
    // Each checked type takes the next row, whatever its place in kLadderTypes: the first checked
    // type at top + 14, the second at top + 28.
    for (size_t t = 0; t < kLadderTypes.size(); ++t) {
        if (!ionBoxes_[t]->isChecked() || ladders_.peptide.empty()) continue;
        const double y = area.top() + kLadderRowHeight * (row + 1);
        ++row;
        QPen pen(kLadderColours[t]);
        QPen guide(kGuideColour);
        guide.setStyle(Qt::DotLine);
        for (size_t k = 1; k <= ladders_.peptide.size(); ++k) {
            // Each bracket spans one residue, from the previous ladder value to this one. Brackets
            // wholly outside the view are skipped and partly visible ones are clamped to its
            // edges: 450 to 520 with the view at 500 to 900 is drawn from 500 to 520.
            const double from = ladders_.from(t, k), to = ladders_.values[t][k - 1];
            if (std::max(from, to) < low || std::min(from, to) > high) continue;
            const double x1 = xOf(std::clamp(from, low, high)), x2 = xOf(std::clamp(to, low, high));
            line(x1, y, x2, y, pen);
            line(x1, y - kBracketTick, x1, y + kBracketTick, pen);
            line(x2, y - kBracketTick, x2, y + kBracketTick, pen);
            line(x1, y + kBracketTick, x1, axisY, guide);
            line(x2, y + kBracketTick, x2, axisY, guide);
            // The residue letter is centred above its bracket.
            label(QString(QChar::fromLatin1(ladders_.peptide[k - 1])), (x1 + x2) / 2, y - 1, kLadderColours[t]);
            ++ladderBrackets_;
        }
    }
    // Steps found while hovering are red; once the chart is drawn again they stay in blue.
    const QColor stepColour = stepsFinal_ ? QColor(0, 0, 255) : QColor(255, 0, 0);
    // Set after it is read, so only the draw right after mouseAt uses red; any later draw, from an
    // axis change or a redraw, shows the steps in blue.
    stepsFinal_ = true;
    for (const ResidueStep& s : steps_) {
        double top = 0;
        // A step sits above the taller of its two peaks, capped at yMax_ so it stays in the plot,
        // and its row s.row lifts it a further 12 pixels per row.
        for (const auto& [mz, intensity] : spectrum_->peaks)
            if (mz == s.mz1 || mz == s.mz2) top = std::max(top, intensity);
        const double y = chart->mapToPosition(QPointF(0, std::min(top, yMax_))).y() - kStepRowHeight * (s.row + 1);
        const double x1 = xOf(s.mz1), x2 = xOf(s.mz2);
        line(x1, y, x2, y, QPen(stepColour));
        line(x1, y, x1, y + kBracketTick, QPen(stepColour));
        line(x2, y, x2, y + kBracketTick, QPen(stepColour));
        label(QString(QChar::fromLatin1(s.letter)), (x1 + x2) / 2, y - 1, stepColour);
    }
}

// position is in scene coordinates, and the value under it goes to panel 1. perPixel is the m/z
// width of one pixel at the current zoom, so the hit distance stays 2 pixels whatever the zoom: at
// 0.5 m/z per pixel, a peak within 1.0 m/z counts. Near a peak the status bar turns pale green;
// elsewhere it takes the application's window colour.
void TmsChartDlg::mouseAt(const QPointF& position, bool ctrl) {
    const QPointF value = chart_->chart()->mapToValue(position);
    panels_[1]->setText(QString::fromStdString(pascalFormat("x:%f  y:%f", {value.x(), value.y()})));
    std::optional<size_t> peak;
    if (spectrum_) {
        const double perPixel = std::abs(chart_->chart()->mapToValue(position + QPointF(1, 0)).x() - value.x());
        peak = PeakNear(*spectrum_, value.x(), kPeakHitPixels * perPixel);
    }
    QPalette palette = status_->palette();
    palette.setColor(QPalette::Window, peak ? kPaleGreen : QApplication::palette().color(QPalette::Window));
    status_->setPalette(palette);
    // Only Ctrl over a peak searches residue steps: panel 1 then shows that peak's m/z, the steps
    // are drawn in red and panel 2 lists them.
    if (!peak || !ctrl) return;
    const double mz = spectrum_->peaks[*peak].first;
    panels_[1]->setText(QString::fromStdString(pascalFormat("  %f", {mz})));
    steps_ = FindResidueSteps(*spectrum_, *peak, tolerance(), StepResidues(table_));
    stepsFinal_ = false;
    drawOverlay();
    panels_[2]->setText(QString::fromStdString(ResidueStepsText(steps_)));
}

// Points at a peak by index, as if the pointer stood at the peak's m/z on the line y = 0.
void TmsChartDlg::hoverPeak(size_t index, bool ctrl) {
    if (!spectrum_ || index >= spectrum_->peaks.size()) return;
    const QPointF at = chart_->chart()->mapToPosition(QPointF(spectrum_->peaks[index].first, 0));
    mouseAt(at, ctrl);
}

// Works only in difference mode: the peak's m/z becomes the reference for the labels and the chart
// is redrawn.
void TmsChartDlg::clickPeak(size_t index) {
    if (!spectrum_ || index >= spectrum_->peaks.size() || !difference_->isChecked()) return;
    reference_ = spectrum_->peaks[index].first;
    redraw();
}

// On the chart viewport, moves feed mouseAt with the Ctrl state, and in difference mode a left
// press near a peak picks the reference. Any other watched object is the status bar or one of its
// panels: once the file has spectra, a release there fills the list on its first showing and
// toggles it.
bool TmsChartDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Viewport coordinates are mapped into the scene coordinates that mouseAt expects.
            mouseAt(chart_->mapToScene(mouse->position().toPoint()), mouse->modifiers() & Qt::ControlModifier);
        } else if (event->type() == QEvent::MouseButtonPress && spectrum_ && difference_->isChecked()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QPointF position = chart_->mapToScene(mouse->position().toPoint());
                const QPointF value = chart_->chart()->mapToValue(position);
                const double perPixel = std::abs(chart_->chart()->mapToValue(position + QPointF(1, 0)).x() - value.x());
                if (const auto peak = PeakNear(*spectrum_, value.x(), kPeakHitPixels * perPixel)) {
                    clickPeak(*peak);
                    return true;   // a click on a peak is no zoom
                }
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease && file_.count() > 0) {
        if (!list_->isVisible()) fillList();
        list_->setVisible(!list_->isVisible());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the ion table from the settings file on each call, runs the dialog modally and returns
// null, since the viewer has closed by the time the call returns.
qt::ChildWindow* RunSpectrumViewer(tBaseSeq*) {
    const MassTable& table = globalMassTable();
    IniFile settings;
    settings.load(globalSettings().settingsFile);
    TmsChartDlg dialog(table, ReadIonTable(settings, table.elements), QApplication::activeWindow());
    qt::runModal(dialog);
    return nullptr;
}

}  // namespace korva
