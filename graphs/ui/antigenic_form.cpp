/*
 * Plots a score curve along the residues for each enabled prediction, with a dashed cut-off line
 * in the curve's colour, a row of square marks just below zero for every residue of a predicted
 * site, and a table beside the tabs of controls. Every change on the Protein and Setup tabs calls
 * recompute, which rebuilds the prediction from the controls, redraws curves, cut-offs and marks,
 * and lists the sites. The Peptide tab's button replaces the table with peptides cut from that
 * same prediction. listRows keeps the listed stretches so the flank box can rebuild the rows, and
 * SiteTableModel holds, sorts and colours them. tableText and paintPrintedGraph turn the same rows
 * into tab-separated text and printed pages.
 */
#include "graphs/ui/antigenic_form.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Height of the site marks; fullScaleRange starts its lower bound here so the marks stay on
// screen.
constexpr double kMarkY = -0.2;
// Cell backgrounds for the Good and Bad tones SiteCellTone returns.
const QColor kGood(200, 255, 200);
const QColor kBad(255, 200, 200);

// Latin-1 conversion used for the column titles; cell text goes through qt::fromCp1252 instead.
QString text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// box keeps its '&' mnemonic for the check box and has it stripped for series names and Setup
// rows; printed takes the cut-off as %1 and the run choice as %2.
struct PredictionLabels {
    const char* box;
    const char* hint;
    const char* printed;   // the printout's cut-off line
};
// Indexed by the Prediction value cast to size_t, so the entry order must follow that enum.
constexpr std::array<PredictionLabels, kPredictions> kLabels = {{
    {"&Antigenecity", "Antigenecity by Kolaskar & Tongaonkar", "Antigenecity cut-off: %1 (Kolaskar & Tongaonkar) [>= %2]"},
    {"&Hydrophilicity", "Hydrophilicity by Hopp & Woods", "Hydrophilicity cut-off: %1 (Hopp & Woods) [>= %2]"},
    {"&Turns", "Turn prediction by Garnier", "Turns cut-off: %1 (Garnier) [>= %2]"},
}};
// The row order here is the order couplingLimits reads by index 0 to 4; both must change together.
constexpr std::array<const char*, 5> kCouplingNames = {"N-terminal", "C-terminal", "Lys", "Cys", "Asp/Glu"};

}  // namespace

// ----- the table -----

void SiteTableModel::setRows(std::vector<SiteRow> rows) {
    // A reset drops the sort column too, since the new rows arrive unsorted and no header should
    // stay blue.
    beginResetModel();
    rows_ = std::move(rows);
    sortColumn_ = -1;
    endResetModel();
}

void SiteTableModel::sortBy(int column) {
    // Out-of-range columns, such as a stray header section, are ignored.
    if (column < 0 || column >= kSiteColumns) return;
    beginResetModel();
    SortSiteRows(rows_, static_cast<SiteColumn>(column));
    sortColumn_ = column;
    endResetModel();
    // Headers are re-read so the old sorted title loses its blue and the new one gains it.
    emit headerDataChanged(Qt::Horizontal, 0, kSiteColumns - 1);
}

int SiteTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SiteTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kSiteColumns; }

QVariant SiteTableModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty QVariant rather than reading outside rows_.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const SiteRow& row = rows_[static_cast<size_t>(index.row())];
    const auto column = static_cast<SiteColumn>(index.column());
    // Cell text is held as Cp1252 bytes and converted on display.
    if (role == Qt::DisplayRole) return qt::fromCp1252(SiteCellText(row, column));
    if (role == Qt::BackgroundRole) {
        switch (SiteCellTone(row, column)) {
            case CellTone::Good: return kGood;
            case CellTone::Bad: return kBad;
            // Plain cells return an empty variant so the view's own background shows.
            case CellTone::Plain: return {};
        }
    }
    return {};
}

QVariant SiteTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal titles exist; the vertical header is hidden by the window.
    if (orientation != Qt::Horizontal || section < 0 || section >= kSiteColumns) return {};
    if (role == Qt::DisplayRole) return text(kSiteColumnTitles[static_cast<size_t>(section)]);
    // The blue title marks the column the rows were last sorted by.
    if (role == Qt::ForegroundRole && section == sortColumn_) return QColor(Qt::blue);
    return {};
}

// ----- the window -----

TAntiPredForm::TAntiPredForm(QWidget* parent) : TBaseChartForm(parent) {
    // The record name is cut to 40 characters to keep the title short.
    setWindowTitle(QStringLiteral("Predict antigenic determinants - ") + qt::fromCp1252(record_.name).left(40));
    axisX()->setTitleText(QStringLiteral("Residue"));
    axisY()->setTitleText(QStringLiteral("Score"));
    setMarkerAllowed(true);
    setXDecimals(0);
    // Each prediction gets its named score series p plus a dashed cut-off series whose legend
    // entry stays hidden.
    for (int p = 0; p < kPredictions; ++p) {
        series(p)->setName(QString::fromUtf8(kLabels[static_cast<size_t>(p)].box).remove(QLatin1Char('&')));
        auto* line = new QLineSeries(chart());
        chart()->addSeries(line);
        line->attachAxis(axisX());
        line->attachAxis(axisY());
        chart()->legend()->markers(line).front()->setVisible(false);
        cutoffLines_[static_cast<size_t>(p)] = line;
    }
    // The base window's fourth series is hidden along with its legend marker.
    series(3)->setVisible(false);
    chart()->legend()->markers(series(3)).front()->setVisible(false);
    // The site marks: small squares drawn at kMarkY, one per marked residue.
    marks_ = new QScatterSeries(chart());
    marks_->setName(QStringLiteral("Sites"));
    marks_->setMarkerSize(5);
    marks_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    chart()->addSeries(marks_);
    marks_->attachAxis(axisX());
    marks_->attachAxis(axisY());

    auto* panel = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(panel);
    auto* pages = new QTabWidget(panel);
    panelLayout->addWidget(pages);

    auto* protein = new QWidget(pages);
    auto* proteinLayout = new QGridLayout(protein);
    // One grid row per prediction: check box, label, cut-off field; both a toggle and a value
    // change recompute at once.
    for (int p = 0; p < kPredictions; ++p) {
        auto* box = new QCheckBox(QString::fromUtf8(kLabels[static_cast<size_t>(p)].box), protein);
        box->setToolTip(QString::fromUtf8(kLabels[static_cast<size_t>(p)].hint));
        auto* field = new QDoubleSpinBox(protein);
        field->setRange(-100, 100);
        field->setDecimals(2);
        field->setSingleStep(0.1);
        proteinLayout->addWidget(box, p, 0);
        proteinLayout->addWidget(new QLabel(QStringLiteral("Cut-off"), protein), p, 1);
        proteinLayout->addWidget(field, p, 2);
        predictBoxes_[static_cast<size_t>(p)] = box;
        cutoffFields_[static_cast<size_t>(p)] = field;
        connect(box, &QCheckBox::toggled, this, &TAntiPredForm::recompute);
        connect(field, &QDoubleSpinBox::valueChanged, this, &TAntiPredForm::recompute);
    }
    pages->addTab(protein, QStringLiteral("Protein"));

    auto* peptide = new QWidget(pages);
    auto* peptideLayout = new QFormLayout(peptide);
    minLength_ = new QSpinBox(peptide);
    maxLength_ = new QSpinBox(peptide);
    // The two spin boxes are not tied together; extractPeptides and the printout order them with
    // min and max.
    minLength_->setRange(kMinPeptideLength, kMaxPeptideLength);
    maxLength_->setRange(kMinPeptideLength, kMaxPeptideLength);
    minLength_->setValue(10);
    maxLength_->setValue(12);
    auto* lengths = new QHBoxLayout;
    lengths->addWidget(minLength_);
    lengths->addWidget(maxLength_);
    peptideLayout->addRow(QStringLiteral("Length"), lengths);
    couplingList_ = new QListWidget(peptide);
    // Items start unchecked; couplingLimits reads their check states by row.
    for (const char* name : kCouplingNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), couplingList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    couplingList_->setMaximumHeight(90);
    peptideLayout->addRow(QStringLiteral("Limit coupling to"), couplingList_);
    auto* extract = new QPushButton(QStringLiteral("Extract list"), peptide);
    peptideLayout->addRow(extract);
    // The lambda drops extractPeptides' bool result, which clicked cannot take.
    connect(extract, &QPushButton::clicked, this, [this] { extractPeptides(); });
    pages->addTab(peptide, QStringLiteral("Peptide"));

    auto* setup = new QWidget(pages);
    auto* setupLayout = new QFormLayout(setup);
    setupLayout->addRow(new QLabel(QStringLiteral("Set minimum length for acceptance"), setup));
    const AntigenicSettings defaults;
    for (int p = 0; p < kPredictions; ++p) {
        auto* choice = new QComboBox(setup);
        for (int run : kRunChoices) choice->addItem(QString::number(run), run);
        // The combo starts on the default run count; findData gives -1 when that value is not
        // among kRunChoices, leaving no item selected.
        choice->setCurrentIndex(choice->findData(defaults.runs[static_cast<size_t>(p)]));
        setupLayout->addRow(QString::fromUtf8(kLabels[static_cast<size_t>(p)].box).remove(QLatin1Char('&')), choice);
        runChoices_[static_cast<size_t>(p)] = choice;
        // currentIndexChanged's int argument is dropped, since recompute takes none.
        connect(choice, &QComboBox::currentIndexChanged, this, &TAntiPredForm::recompute);
    }
    pages->addTab(setup, QStringLiteral("Setup"));

    auto* tableSide = new QVBoxLayout;
    flankBox_ = new QCheckBox(QStringLiteral("2 pre/post residues"), panel);
    // Rebuilds whatever list is shown, sites or peptides, from listed_ with or without the
    // flanking residues.
    connect(flankBox_, &QCheckBox::toggled, this, [this] { listRows(listed_); });
    tableSide->addWidget(flankBox_);
    table_ = new QTableView(panel);
    model_ = new SiteTableModel(table_);
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A header click sorts the model directly; each new list from setRows starts unsorted again.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, model_, &SiteTableModel::sortBy);
    tableSide->addWidget(table_);
    auto* tableRow = new QHBoxLayout;
    countLabel_ = new QLabel(panel);
    auto* copy = new QPushButton(QStringLiteral("Copy table to clipboard"), panel);
    connect(copy, &QPushButton::clicked, this, &TAntiPredForm::copyTable);
    tableRow->addWidget(countLabel_, 1);
    tableRow->addWidget(copy);
    tableSide->addLayout(tableRow);
    panelLayout->addLayout(tableSide, 1);
    // The panel goes below the base window's chart and info row when its layout is a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->addWidget(panel);
    // The pages below take a fixed height; the chart above keeps the height of a chart window of its own.
    resize(std::max(width(), 820), 780);

    // The window opens with the antigenicity curve and its automatic cut-off, nothing predicted yet.
    prediction_.marks.assign(static_cast<size_t>(record_.length) + 1, 0);
    // Marks are sized one past the length so residues index them from 1; only sequences longer
    // than the window get the opening curve, shorter ones open empty.
    if (record_.length > kAntigenicWindow) {
        const std::string_view residues = record_.sequence();
        drawCurve(Prediction::Antigenicity, AntigenicityCurve(residues),
                  AntigenicityCutoff(0, MeanAntigenicity(residues)));
    }
    // Colours and scale are set after the curve exists so the full range covers it.
    applySeriesColours();
    fullScale();
}

// Each value i lands at x = firstResidue + i, so a curve with firstResidue 4 and three values
// covers residues 4 to 6; the cut-off runs from residue 1 to the last (at least 1).
void TAntiPredForm::drawCurve(Prediction p, const ResidueCurve& curve, double cutoff) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(curve.values.size()));
    for (size_t i = 0; i < curve.values.size(); ++i)
        points.append(QPointF(curve.firstResidue + static_cast<int>(i), curve.values[i]));
    const auto index = static_cast<size_t>(p);
    series(static_cast<int>(p))->replace(points);
    chart()->legend()->markers(series(static_cast<int>(p))).front()->setVisible(true);
    cutoffLines_[index]->replace({QPointF(1, cutoff), QPointF(std::max(record_.length, 1), cutoff)});
    // The cut-off copies its curve's pen, dashed and one pixel wide, so it reads as belonging to
    // that curve.
    QPen pen = series(static_cast<int>(p))->pen();
    pen.setStyle(Qt::DashLine);
    pen.setWidth(1);
    cutoffLines_[index]->setPen(pen);
}

void TAntiPredForm::recompute() {
    const std::string_view residues = record_.sequence();
    // A sequence too short for the window leaves chart, table and prediction as they were.
    if (record_.length <= kAntigenicWindow) return;
    AntigenicSettings settings;
    for (int p = 0; p < kPredictions; ++p) {
        const auto i = static_cast<size_t>(p);
        settings.enabled[i] = predictBoxes_[i]->isChecked();
        settings.cutoffs[i] = cutoffFields_[i]->value();
        settings.runs[i] = runChoices_[i]->currentData().toInt();
    }
    // Everything drawn and listed below reads from this new prediction.
    prediction_ = PredictAntigenicSites(residues, settings);
    // Every curve is cleared and its legend entry hidden first, so unchecking a prediction removes
    // it; only enabled ones are drawn again.
    for (int p = 0; p < kPredictions; ++p) {
        series(p)->clear();
        chart()->legend()->markers(series(p)).front()->setVisible(false);
        cutoffLines_[static_cast<size_t>(p)]->clear();
        if (!settings.enabled[static_cast<size_t>(p)]) continue;
        drawCurve(static_cast<Prediction>(p), prediction_.curves[static_cast<size_t>(p)],
                  prediction_.cutoffs[static_cast<size_t>(p)]);
    }
    if (settings.enabled[0]) {
        // The automatic cut-off is written back, so the field shows what the marks were made with.
        const QSignalBlocker quiet(cutoffFields_[0]);
        cutoffFields_[0]->setValue(prediction_.cutoffs[0]);
    }
    // Sites are inclusive pairs: (5, 7) puts marks at residues 5, 6 and 7.
    QList<QPointF> marks;
    for (const auto& [first, last] : prediction_.sites)
        for (int r = first; r <= last; ++r) marks.append(QPointF(r, kMarkY));
    marks_->replace(marks);
    // The table now shows sites, so the printout no longer lists peptide limits.
    extracted_ = false;
    listRows(prediction_.sites);
    applySeriesColours();
    fullScale();
}

CouplingLimits TAntiPredForm::couplingLimits() const {
    // Rows 0 to 4 follow the order of kCouplingNames.
    const auto checked = [this](int row) { return couplingList_->item(row)->checkState() == Qt::Checked; };
    return {.nTerminal = checked(0), .cTerminal = checked(1), .lys = checked(2), .cys = checked(3), .acid = checked(4)};
}

bool TAntiPredForm::extractPeptides() {
    // With no prediction bit set there is nothing to cut peptides from; the table is left as it
    // is.
    if (prediction_.mask == 0) return false;
    // The spin boxes may be set in either order: 12 and 10 give lengths 10 to 12.
    const int minimum = std::min(minLength_->value(), maxLength_->value());
    const int maximum = std::max(minLength_->value(), maxLength_->value());
    listRows(ExtractPeptides(record_.sequence(), prediction_, minimum, maximum, couplingLimits()));
    extracted_ = true;
    return true;
}

void TAntiPredForm::listRows(const std::vector<std::pair<int, int>>& stretches) {
    // Copied first so the flank box can rebuild this list; the flank lambda passes listed_ itself
    // here.
    listed_ = stretches;
    std::vector<SiteRow> rows;
    rows.reserve(stretches.size());
    const std::string_view residues = record_.sequence();
    for (const auto& [first, last] : stretches)
        rows.push_back(MakeSiteRow(residues, prediction_, first, last, flankBox_->isChecked(),
                                   static_cast<int>(rows.size()) + 1));
    model_->setRows(std::move(rows));
    showCount();
}

void TAntiPredForm::showCount() {
    // The count is left blank while nothing has been predicted.
    if (prediction_.mask == 0)
        countLabel_->clear();
    else
        countLabel_->setText(QString::number(model_->rowCount()) + QStringLiteral(" entries in table"));
}

QString TAntiPredForm::tableText() const {
    // Rows come out in the model's current order, so a sorted table copies sorted; every line, the
    // last too, ends in a newline.
    QStringList lines;
    QStringList header;
    for (std::string_view title : kSiteColumnTitles) header << text(title);
    lines << header.join(QLatin1Char('\t'));
    for (const SiteRow& row : model_->rows()) {
        QStringList cells;
        for (int c = 0; c < kSiteColumns; ++c) cells << qt::fromCp1252(SiteCellText(row, static_cast<SiteColumn>(c)));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TAntiPredForm::copyTable() {
    QApplication::clipboard()->setText(tableText());
    // A transient message with the duration value 20, as messages() takes it.
    messages().showTransient("Table copied to clipboard", 20);
}

// Covers only the prediction curves and cut-off lines; starting at kMarkY and 1 keeps the marks
// and a unit of height in view.
GraphRange TAntiPredForm::fullScaleRange() const {
    double low = kMarkY, high = 1;
    for (int p = 0; p < kPredictions; ++p) {
        for (const QPointF& point : series(p)->points()) low = std::min(low, point.y()), high = std::max(high, point.y());
        for (const QPointF& point : cutoffLines_[static_cast<size_t>(p)]->points())
            low = std::min(low, point.y()), high = std::max(high, point.y());
    }
    // Low -0.2 gives floor(-0.7) = -1 and a high of 1.23 gives 2; x runs from 0 to length + 1 so
    // the end residues sit inside.
    return MakeGraphRange(0, record_.length + 1, static_cast<int>(std::floor(low - 0.5)), static_cast<int>(std::ceil(high)));
}

void TAntiPredForm::paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) {
    // Half an inch from the left and the top, a quarter inch from the right, five inches down.
    const QRect chartArea(48, 48, static_cast<int>(page.width()) - 48 - 24, 480 - 48);
    // The chart takes page width minus 72 and 432 units of height starting at (48, 48).
    paintPicture(painter, chartArea);
    // The text block starts two lines below the chart, one line per enabled prediction.
    double y = chartArea.bottom() + 2 * line;
    for (int p = 0; p < kPredictions; ++p) {
        const auto i = static_cast<size_t>(p);
        if (!(prediction_.mask & PredictionBit(static_cast<Prediction>(p)))) continue;
        // In colour each cut-off line is printed in its curve's colour.
        painter.setPen(colour ? series(p)->pen().color() : QColor(Qt::black));
        painter.drawText(QPointF(page.left() + 48, y), QString::fromUtf8(kLabels[i].printed)
                                                           .arg(prediction_.cutoffs[i], 4, 'f', 2)
                                                           .arg(runChoices_[i]->currentData().toInt()));
        y += line;
    }
    painter.setPen(Qt::black);
    y += line;
    // Peptide limits and the checked couplings are printed only while the table holds extracted
    // peptides.
    if (extracted_) {
        painter.drawText(QPointF(page.left() + 48, y), QStringLiteral("Peptide limit length %1-%2")
                                                           .arg(std::min(minLength_->value(), maxLength_->value()))
                                                           .arg(std::max(minLength_->value(), maxLength_->value())));
        y += line;
        for (int row = 0; row < couplingList_->count(); ++row)
            if (couplingList_->item(row)->checkState() == Qt::Checked) {
                painter.drawText(QPointF(page.left() + 48, y), couplingList_->item(row)->text());
                y += line;
            }
    }
    // The table follows on pages of its own.
    auto* paged = dynamic_cast<QPagedPaintDevice*>(painter.device());
    // The table needs page breaks, so only paged devices print it; an empty table prints nothing
    // more.
    if (!paged || model_->rows().empty()) return;
    // A new page starts the text one line below the page top.
    const auto newPage = [&] {
        paged->newPage();
        y = page.top() + line;
    };
    // Column shares of the printable width; they add up to 1.00.
    const std::array<double, kSiteColumns> widths = {0.04, 0.30, 0.10, 0.06, 0.06, 0.06, 0.05, 0.05, 0.05, 0.07, 0.07, 0.09};
    // Each cell sits in a box one line high ending at y, aligned to its bottom left; y then moves
    // down a line.
    const auto printRow = [&](const QStringList& cells) {
        double x = page.left() + 48;
        const double width = page.width() - 72;
        for (int c = 0; c < kSiteColumns; ++c) {
            painter.drawText(QRectF(x, y - line, widths[static_cast<size_t>(c)] * width, line),
                             Qt::AlignLeft | Qt::AlignBottom, cells[c]);
            x += widths[static_cast<size_t>(c)] * width;
        }
        y += line;
    };
    // The table always starts on a new page; the header is printed on that first page only.
    newPage();
    QStringList header;
    for (std::string_view title : kSiteColumnTitles) header << text(title);
    printRow(header);
    for (const SiteRow& row : model_->rows()) {
        // A row that would fall within a line of the bottom goes to a new page.
        if (y > page.bottom() - line) newPage();
        QStringList cells;
        for (int c = 0; c < kSiteColumns; ++c) cells << qt::fromCp1252(SiteCellText(row, static_cast<SiteColumn>(c)));
        printRow(cells);
    }
}

// The opening window is not used; the form is built without a parent.
qt::ChildWindow* MakeAntigenicSitesWindow(tBaseSeq*) { return new TAntiPredForm; }

}  // namespace korva
