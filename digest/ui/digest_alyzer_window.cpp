/*
 * Compares up to kMaxComparedDigests open peptide digests in one dialog with four parts: a scatter
 * chart of two chosen quantities, a list of the digest names, the chart settings, and two more
 * pages. The Defect page reads peptide masses from a file in a background job. The Table page
 * lists peptides that differ or match between digests. OpenDigests gathers the digests; the
 * constructor builds every page and then calls redraw and rebuildTable. redraw saves the settings
 * in drawn_ and rebuilds scatter_, and labels, clicks, copies and prints all read those two
 * members. lines_ feeds sorting, copying and printing of the table, and study_ holds the result of
 * the last defect run.
 */
#include "digest/ui/digest_alyzer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "core/mass_table.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_device.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Used as the window title, as the caption handed to the print calls, and as the heading printed
// above the graph.
constexpr const char* kCaption = "DigestAlyzer";
constexpr int kCopiedTicks = 16;
// Pixel width of each stroke in the ramp preview; the tick numbers use the same step, so the
// number k sits under stroke k.
constexpr int kRampStrokeWidth = 8;

QColor colourOf(DigestRgb c) { return QColor(c.r, c.g, c.b); }
// Packs red into the low byte, green into the next and blue into bits 16 to 23. For example r=255,
// g=0, b=0 gives 255, and b=255 alone gives 0xFF0000.
uint32_t printColourOf(DigestRgb c) { return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16); }

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, pressing Enter in a field such as Max. diff. does not click one of
    // these buttons, such as Exit.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* field(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Output longer than 255 characters is cut off. The pattern has to match the types of the values,
// because snprintf does not check them.
std::string formatted(const char* pattern, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Trims the text and parses it. Empty or unparseable text, infinity and NaN all give the fallback,
// so "abc" gives the fallback while " 0.02 " gives 0.02.
double fieldValue(const QLineEdit* edit, double fallback) {
    const std::optional<double> value = parseDouble(qt::toCp1252(edit->text().trimmed()));
    return value && std::isfinite(*value) ? *value : fallback;
}

}  // namespace

// Goes through the router's children in order and keeps only TPeptideForm windows. It stops once
// kMaxComparedDigests digests are collected. Each digest takes the record name, the enzyme name, a
// copy of the sequence and the peptide list.
std::vector<ComparedDigest> TDgAlyzeForm::OpenDigests() {
    std::vector<ComparedDigest> digests;
    for (QWidget* child : qt::router().children()) {
        const auto* window = dynamic_cast<const TPeptideForm*>(child);
        if (!window) continue;
        if (digests.size() >= static_cast<size_t>(kMaxComparedDigests)) break;
        digests.push_back({window->record().name, window->request().enzymeName, std::string(window->record().sequence()),
                           window->peptides().peptides});
    }
    return digests;
}

TDgAlyzeForm::TDgAlyzeForm(std::vector<ComparedDigest> digests, QWidget* parent)
    : QDialog(parent), digests_(std::move(digests)) {
    // Extra digests are dropped because digest letters and colours are chosen by position.
    if (digests_.size() > static_cast<size_t>(kMaxComparedDigests)) digests_.resize(kMaxComparedDigests);
    setWindowTitle(QString::fromLatin1(kCaption));
    setObjectName(QStringLiteral("TDgAlyzeForm"));
    auto* layout = new QVBoxLayout(this);
    buildTopPanel(layout);
    auto* body = new QHBoxLayout;
    chart_ = new QChart;
    chart_->legend()->hide();
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("ScatterView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(480, 360);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &TDgAlyzeForm::showChartMenu);
    // Label items sit at scene positions worked out from the plot area, so any resize or axis
    // change has to place them again.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    body->addWidget(view_, 3);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    pages_->addTab(buildNamesPage(), QStringLiteral("Names"));
    pages_->addTab(buildControlPage(), QStringLiteral("Control"));
    pages_->addTab(buildDefectPage(), QStringLiteral("Defect"));
    pages_->addTab(buildTablePage(), QStringLiteral("Table"));
    body->addWidget(pages_, 2);
    layout->addLayout(body, 1);
    resize(1100, 640);
    // redraw runs first so that scatter_ and drawn_ are set before the table or any label needs
    // them.
    redraw();
    rebuildTable();
}

// Stops the defect job before the members go away, because its callbacks capture this and write to
// progress_ and study_.
TDgAlyzeForm::~TDgAlyzeForm() { job_.stop(); }

void TDgAlyzeForm::buildTopPanel(QVBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    // Makes a combo box and a caption whose buddy is that box, so the & shortcut in the caption
    // moves focus to the box.
    const auto combo = [this, top](const char* name, const QString& label) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        top->addWidget(caption);
        top->addWidget(box);
        return box;
    };
    x_ = combo("XBox", QStringLiteral("&X:"));
    y_ = combo("YBox", QStringLiteral("&Y:"));
    // Both boxes list every AxisQuantity in enum order, so settings() can cast currentIndex
    // straight back to an AxisQuantity.
    for (int q = 0; q < kAxisQuantities; ++q) {
        x_->addItem(QString::fromLatin1(AxisInfoOf(static_cast<AxisQuantity>(q)).name));
        y_->addItem(QString::fromLatin1(AxisInfoOf(static_cast<AxisQuantity>(q)).name));
    }
    // Y starts on Hplc and X stays on the first quantity.
    y_->setCurrentIndex(static_cast<int>(AxisQuantity::Hplc));
    colours_ = combo("ColorsBox", QStringLiteral("C&olors:"));
    // Index 1, "By count", is what settings() reads as byCount.
    colours_->addItems({QStringLiteral("By digest"), QStringLiteral("By count")});
    top->addWidget(new QLabel(QStringLiteral("Labels:"), this));
    labels_ = button(this, "LabelsBtn", QStringLiteral("Off"));
    labels_->setCheckable(true);
    top->addWidget(labels_);
    QPushButton* exit = button(this, "ExitBtn", QStringLiteral("E&xit"));
    top->addWidget(exit);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("InfoLine"));
    top->addWidget(info_, 1);
    layout->addLayout(top);
    // An axis or the colouring redraws at once; the settings of the Control page wait for "Update".
    for (QComboBox* box : {x_, y_, colours_})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &TDgAlyzeForm::redraw);
    // Toggling labels only places or removes the text items; the scatter is not rebuilt.
    connect(labels_, &QPushButton::toggled, this, [this](bool on) {
        labels_->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
        placeLabels();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget* TDgAlyzeForm::buildNamesPage() {
    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("NamesList"));
    for (size_t d = 0; d < digests_.size(); ++d) {
        // The letter comes from the list position and the colour from ComparedDigestColour, the
        // same index graphJob uses for the printed names.
        auto* item = new QListWidgetItem(QString(QLatin1Char(DigestLetter(static_cast<int>(d)))) + QLatin1Char(' ') +
                                         qt::fromCp1252(digests_[d].sequenceName));
        item->setForeground(colourOf(ComparedDigestColour(static_cast<int>(d))));
        item->setToolTip(qt::fromCp1252(DigestDisplayName(digests_[d])));
        names_->addItem(item);
    }
    return names_;
}

QWidget* TDgAlyzeForm::buildControlPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    speed_ = new QComboBox(page);
    speed_->setObjectName(QStringLiteral("SpeedBox"));
    speed_->addItems({QStringLiteral("Slow"), QStringLiteral("Medium"), QStringLiteral("Fast")});
    form->addRow(QStringLiteral("Color change"), speed_);
    expandX_ = new QCheckBox(QStringLiteral("Expand X-axis"), page);
    expandY_ = new QCheckBox(QStringLiteral("Expand Y-axis"), page);
    form->addRow(expandX_);
    form->addRow(expandY_);
    pointSize_ = new QSpinBox(page);
    pointSize_->setObjectName(QStringLiteral("PointSizeBox"));
    // redraw multiplies this value by 3, so markers range from 6 to 15 pixels.
    pointSize_->setRange(2, 5);
    pointSize_->setValue(3);
    form->addRow(QStringLiteral("Point size:"), pointSize_);
    dotChange_ = new QSlider(Qt::Horizontal, page);
    dotChange_->setObjectName(QStringLiteral("DotChangeBar"));
    dotChange_->setRange(2, 30);
    dotChange_->setValue(2);
    dotLabel_ = new QLabel(QStringLiteral("Dot change: 2"), page);
    form->addRow(dotLabel_, dotChange_);
    ramp_ = new QLabel(page);
    ramp_->setObjectName(QStringLiteral("RampPreview"));
    form->addRow(ramp_);
    update_ = button(page, "UpdateBtn", QStringLiteral("Update"));
    // Update stays disabled until a Control setting changes, and redraw disables it again.
    update_->setEnabled(false);
    form->addRow(update_);
    // A change only enables Update; the chart redraws when Update is clicked.
    const auto changed = [this] { update_->setEnabled(true); };
    // A new speed shows its ramp at once, even though the chart keeps the old colours until a
    // redraw.
    connect(speed_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, changed] {
        showRamp();
        changed();
    });
    connect(expandX_, &QCheckBox::toggled, this, changed);
    connect(expandY_, &QCheckBox::toggled, this, changed);
    connect(pointSize_, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    connect(dotChange_, &QSlider::valueChanged, this, [this, changed](int value) {
        dotLabel_->setText(QStringLiteral("Dot change: ") + QString::number(value));
        changed();
    });
    connect(update_, &QPushButton::clicked, this, &TDgAlyzeForm::redraw);
    showRamp();
    return page;
}

void TDgAlyzeForm::showRamp() {
    // The combo index is cast to ColourChange, and the loop below reads kRampStrokes entries of
    // the ramp it returns.
    const std::vector<DigestRgb> ramp = ColourRamp(static_cast<ColourChange>(speed_->currentIndex()));
    // The width leaves 4 pixels on each side of the strokes. The strokes fill rows 2 to 18 and the
    // numbers sit on baseline 31.
    QPixmap pixmap(kRampStrokes * kRampStrokeWidth + 8, 34);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (int k = 0; k < kRampStrokes; ++k)
        painter.fillRect(4 + k * kRampStrokeWidth, 2, kRampStrokeWidth, 16, colourOf(ramp[static_cast<size_t>(k)]));
    QFont small = painter.font();
    small.setPointSize(7);
    painter.setFont(small);
    painter.setPen(Qt::black);
    // Numbers 0, 5, ... 25 go under the matching strokes, so 25 is drawn at x = 4 + 25*8 = 204.
    for (int mark = 0; mark <= 25; mark += 5) painter.drawText(4 + mark * kRampStrokeWidth, 31, QString::number(mark));
    painter.end();
    ramp_->setPixmap(pixmap);
}

// Reads speed and dot change straight from the Control page. Any redraw, including one caused by
// changing an axis, therefore applies Control settings that are still waiting for Update.
ScatterSettings TDgAlyzeForm::settings() const {
    ScatterSettings s;
    s.x = static_cast<AxisQuantity>(x_->currentIndex());
    s.y = static_cast<AxisQuantity>(y_->currentIndex());
    s.byCount = colours_->currentIndex() == 1;
    s.speed = static_cast<ColourChange>(speed_->currentIndex());
    s.dotChange = dotChange_->value();
    return s;
}

bool TDgAlyzeForm::labelsShown() const { return labels_->isChecked(); }

void TDgAlyzeForm::redraw() {
    // drawn_ records what is on screen; labels, clicks, copies and prints use it instead of the
    // live widgets.
    drawn_ = settings();
    scatter_ = BuildScatter(digests_, drawn_);
    update_->setEnabled(false);
    // The old labels are deleted here, because the lookup that places them needs the series that
    // are about to be removed.
    for (QGraphicsSimpleTextItem* item : labelItems_) delete item;
    labelItems_.clear();
    chart_->removeAllSeries();
    // removeAxis gives the axis back to the caller, so it has to be deleted here.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    const AxisRange xRange = AxisRangeOf(drawn_.x, expandX_->isChecked());
    const AxisRange yRange = AxisRangeOf(drawn_.y, expandY_->isChecked());
    xAxis->setRange(xRange.low, xRange.high);
    yAxis->setRange(yRange.low, yRange.high);
    xAxis->setTitleText(QString::fromLatin1(AxisInfoOf(drawn_.x).name));
    yAxis->setTitleText(QString::fromLatin1(AxisInfoOf(drawn_.y).name));
    chart_->addAxis(xAxis, Qt::AlignBottom);
    chart_->addAxis(yAxis, Qt::AlignLeft);
    // One series per colour and shape; a click finds its point among the series' own.
    std::map<std::tuple<int, int, int, bool>, std::pair<QScatterSeries*, std::vector<int>>> series;
    // For example a point size of 3 gives 9-pixel markers.
    const qreal size = pointSize_->value() * 3.0;
    for (size_t k = 0; k < scatter_.points.size(); ++k) {
        const ScatterPoint& p = scatter_.points[k];
        const bool square = DrawnAsSquare(p, drawn_);
        // All points with the same colour and shape share one series, created the first time the
        // pair appears.
        auto& [s, members] = series[{p.colour.r, p.colour.g, p.colour.b, square}];
        if (!s) {
            s = new QScatterSeries;
            s->setMarkerShape(square ? QScatterSeries::MarkerShapeRectangle : QScatterSeries::MarkerShapeRotatedRectangle);
            s->setMarkerSize(size);
            s->setColor(colourOf(p.colour));
            s->setBorderColor(colourOf(p.colour));
            chart_->addSeries(s);
            s->attachAxis(xAxis);
            s->attachAxis(yAxis);
            QScatterSeries* own = s;
            // The click searches all points for exact coordinates and takes the first match, so
            // when points overlap, the one with the lowest index wins.
            connect(s, &QScatterSeries::clicked, this, [this, own](const QPointF& at) {
                for (size_t i = 0; i < scatter_.points.size(); ++i) {
                    const ScatterPoint& q = scatter_.points[i];
                    if (q.x == at.x() && q.y == at.y()) {
                        clickPoint(static_cast<int>(i));
                        return;
                    }
                }
                (void)own;
            });
        }
        s->append(p.x, p.y);
        members.push_back(static_cast<int>(k));
    }
    // The info line shows the scatter summary until a point click replaces it.
    info_->setText(qt::fromCp1252(ScatterInfo(scatter_)));
    placeLabels();
}

// Rebuilds every label from scatter_. The first series serves for mapping because every series is
// attached to the same two axes. Points that map outside the plot area get no label, and each
// label is placed 4 pixels right of its point and 12 up.
void TDgAlyzeForm::placeLabels() {
    for (QGraphicsSimpleTextItem* item : labelItems_) delete item;
    labelItems_.clear();
    if (!labelsShown() || chart_->series().isEmpty()) return;
    QAbstractSeries* reference = chart_->series().front();
    const QRectF area = chart_->plotArea();
    for (const ScatterPoint& p : scatter_.points) {
        const QPointF at = chart_->mapToPosition(QPointF(p.x, p.y), reference);
        if (!area.contains(at)) continue;
        auto* item = new QGraphicsSimpleTextItem(qt::fromCp1252(PlotLabel(p, drawn_.byCount)), chart_);
        QFont font = item->font();
        font.setPointSize(7);
        item->setFont(font);
        item->setPos(at + QPointF(4, -12));
        labelItems_.push_back(item);
    }
}

// Returns the texts of the labels that are placed now, in the order they were placed.
QStringList TDgAlyzeForm::drawnLabels() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem* item : labelItems_) texts << item->text();
    return texts;
}

QString TDgAlyzeForm::clickPoint(int index) {
    // An index out of range returns an empty string and leaves the info line as it was.
    if (index < 0 || static_cast<size_t>(index) >= scatter_.points.size()) return {};
    const QString text = qt::fromCp1252(ClickText(scatter_.points[static_cast<size_t>(index)], digests_, drawn_.byCount));
    info_->setText(text);
    return text;
}

QString TDgAlyzeForm::copySorted(CopyOrder order) {
    // Uses drawn_.byCount so the copied text matches the colouring on screen.
    const QString text = qt::fromCp1252(CopySortedText(digests_, scatter_.points, drawn_.byCount, order));
    QApplication::clipboard()->setText(text);
    messages().showTransient("Peptide list copied to clipboard", kCopiedTicks);
    return text;
}

qt::PictureSource TDgAlyzeForm::graphPicture() const {
    QChartView* view = view_;
    // The picture draws the live chart view into any area it is given; its size is the view's size
    // at the moment of the call.
    return {[view](QPainter& painter, const QRect& area) { view->render(&painter, QRectF(area)); }, view_->size(),
            QStringLiteral("korva DigestAlyzer")};
}

void TDgAlyzeForm::copyGraph() { qt::copyPicture(graphPicture()); }

void TDgAlyzeForm::showChartMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Print graph"), this, &TDgAlyzeForm::printGraph);
    menu.addAction(QStringLiteral("Copy to clipboard (Bitmap)"), this, &TDgAlyzeForm::copyGraph);
    // Both copy entries run the same copyGraph.
    menu.addAction(QStringLiteral("Copy to clipboard (Metafile)"), this, &TDgAlyzeForm::copyGraph);
    QMenu* sorted = menu.addMenu(QStringLiteral("Copy all peptides sorted"));
    sorted->addAction(QStringLiteral("by  protein"), this, [this] { copySorted(CopyOrder::Protein); });
    // The sort entries are named from drawn_, so they match the axes that are drawn, not any
    // changed box.
    sorted->addAction(QStringLiteral("by ") + QString::fromLatin1(AxisInfoOf(drawn_.x).copyName), this,
                      [this] { copySorted(CopyOrder::X); });
    sorted->addAction(QStringLiteral("by ") + QString::fromLatin1(AxisInfoOf(drawn_.y).copyName), this,
                      [this] { copySorted(CopyOrder::Y); });
    menu.exec(view_->mapToGlobal(at));
}

namespace {

// Everything the print body needs is gathered when printing starts, and the body keeps its own
// copy, so printing does not read the widgets.
struct GraphPrint {
    QByteArray svg;   // the chart as drawn, kept sharp at the printer's resolution
    std::string xName, yName;
    std::vector<std::pair<std::string, DigestRgb>> names;
};

// Prints the caption centred at the top and the chart below it, then the axis names and the number
// of datasets. In portrait it also lists each dataset name, cut to 30 characters, in its colour.
qt::PrintBody graphBody(GraphPrint job) {
    return [job](PrintPage& page, bool color) {
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        // The SVG can only be drawn on a Qt print device; on any other device the page stays
        // blank.
        if (!device) return;
        const int width = device->pageWidth();
        const int height = device->pageHeight();
        const bool landscape = width > height;
        device->setFontSize(14);
        const int h = device->textHeight("H");
        const std::string title = kCaption;
        device->drawText((width - device->textWidth(title)) / 2, h, title);
        // Portrait example: width 1000, height 1400, left = top = 100, h = 20 gives the area at
        // (50, 90), 1000-25-50 = 925 wide and 700-50-40 = 610 tall. Landscape uses nearly the
        // whole height instead of half of it.
        const QRect area(page.left / 2, page.top / 2 + 2 * h, width - page.left / 4 - page.left / 2,
                         (landscape ? height - 3 * page.top / 2 : height / 2) - page.top / 2 - 2 * h);
        QSvgRenderer chart(job.svg);
        // Keeps the chart's shape instead of stretching it to fill the area.
        chart.setAspectRatioMode(Qt::KeepAspectRatio);
        chart.render(&device->painter(), QRectF(area));
        device->setFontSize(10);
        const int line = device->textHeight("Xy");
        int y = area.bottom() + line;
        device->drawText(page.left, y, "X-axis: " + job.xName + "    Y-axis: " + job.yName);
        y += line;
        device->drawText(page.left, y, formatted("Total of %d datasets", static_cast<int>(job.names.size())));
        // In landscape the chart takes most of the page, so the names are left out.
        if (!landscape)
            for (const auto& [name, colour] : job.names) {
                y += line;
                if (color) device->setTextColours(printColourOf(colour), PrintDevice::kWhite);
                device->drawText(page.left, y, name.substr(0, 30));
            }
        // Sets the colours back to black on white so later output is not tinted.
        device->setTextColours(PrintDevice::kBlack, PrintDevice::kWhite);
    };
}

}  // namespace

static GraphPrint graphJob(const qt::PictureSource& picture, const std::vector<ComparedDigest>& digests,
                           const ScatterSettings& drawn) {
    GraphPrint job;
    job.svg = qt::svgPicture(picture);
    job.xName = AxisInfoOf(drawn.x).name;
    job.yName = AxisInfoOf(drawn.y).name;
    for (size_t d = 0; d < digests.size(); ++d)
        job.names.emplace_back(DigestDisplayName(digests[d]), ComparedDigestColour(static_cast<int>(d)));
    return job;
}

void TDgAlyzeForm::printGraph() { qt::printWithOptions(this, kCaption, graphBody(graphJob(graphPicture(), digests_, drawn_))); }

bool TDgAlyzeForm::printGraphToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption, graphBody(graphJob(graphPicture(), digests_, drawn_)), true);
}

QWidget* TDgAlyzeForm::buildTablePage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    show_ = new QComboBox(page);
    show_->setObjectName(QStringLiteral("ShowBox"));
    show_->addItems({QStringLiteral("Different peptides"), QStringLiteral("Identical peptides")});
    auto* showLabel = new QLabel(QStringLiteral("&Show"), page);
    showLabel->setBuddy(show_);
    controls->addWidget(showLabel);
    controls->addWidget(show_);
    controls->addWidget(new QLabel(QStringLiteral("Max. diff."), page));
    maxDiff_ = field(page, "MaxDiffEdit", QStringLiteral("0.010"));
    controls->addWidget(maxDiff_);
    total_ = new QLabel(page);
    total_->setObjectName(QStringLiteral("TotalLabel"));
    controls->addWidget(total_, 1);
    layout->addLayout(controls);
    table_ = new QListWidget(page);
    table_->setObjectName(QStringLiteral("PeptideTable"));
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(table_, 1);
    connect(show_, qOverload<int>(&QComboBox::currentIndexChanged), this, &TDgAlyzeForm::rebuildTable);
    connect(maxDiff_, &QLineEdit::editingFinished, this, &TDgAlyzeForm::rebuildTable);
    connect(table_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Copy to clipboard"), this, [this] { copyTable(); });
        menu.addAction(QStringLiteral("Sort table (diff. only)"), this, &TDgAlyzeForm::sortTable)->setEnabled(!identicalShown_);
        menu.addAction(QStringLiteral("Print"), this, &TDgAlyzeForm::printTable);
        menu.exec(table_->viewport()->mapToGlobal(at));
    });
    return page;
}

void TDgAlyzeForm::rebuildTable() {
    // Uses the absolute value with a fallback of 0.01 and writes it back with 3 decimals, so
    // "-0.02" becomes 0.020 and "x" becomes 0.010.
    const double maxDiff = std::abs(fieldValue(maxDiff_, 0.01));
    maxDiff_->setText(QString::number(maxDiff, 'f', 3));
    // Saved so that sortTable and the table's context menu know which mode is shown.
    identicalShown_ = show_->currentIndex() == 1;
    const ComparedTable table = BuildComparedTable(digests_, identicalShown_, maxDiff);
    // lines_ is the one list that sort, copy and print all use.
    lines_ = table.lines;
    std::string total = "Total : " + std::to_string(table.total);
    // The note appears only when lines were left out; for example a total of 120 with 30 left out
    // reads "Total : 120 (30 more left out)".
    if (table.leftOut) total += " (" + std::to_string(table.leftOut) + " more left out)";
    total_->setText(qt::fromCp1252(total));
    table_->clear();
    for (const ComparedLine& line : lines_) table_->addItem(qt::fromCp1252(line.text));
}

void TDgAlyzeForm::sortTable() {
    // Groups of identical peptides would be torn apart by a sort on mass.
    if (identicalShown_) return;
    // Sorts lines_ in place, so copy and print follow the sorted order until the next
    // rebuildTable.
    SortComparedLines(lines_);
    table_->clear();
    for (const ComparedLine& line : lines_) table_->addItem(qt::fromCp1252(line.text));
}

QString TDgAlyzeForm::copyTable() {
    const QString text = qt::fromCp1252(ComparedTableText(lines_));
    QApplication::clipboard()->setText(text);
    return text;
}

namespace {

qt::PrintBody tableBody(std::vector<std::string> lines, bool identical) {
    // The body keeps its own copy of the lines and ignores the colour flag. It stops as soon as
    // the device reports an abort.
    return [lines, identical](PrintPage& page, bool) {
        PrintHeader(page, std::string("DigestAlyzer report - ") + (identical ? "Identical" : "Different") + " peptides");
        PrintRule(page);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines) {
            if (page.device->aborted()) return;
            PrintLine(page, line, page.heightXy, 0);
        }
    };
}

std::vector<std::string> textsOf(const std::vector<ComparedLine>& lines) {
    std::vector<std::string> texts;
    for (const ComparedLine& line : lines) texts.push_back(line.text);
    return texts;
}

}  // namespace

void TDgAlyzeForm::printTable() { qt::printWithOptions(this, kCaption, tableBody(textsOf(lines_), identicalShown_)); }

bool TDgAlyzeForm::printTableToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption, tableBody(textsOf(lines_), identicalShown_), false);
}

QWidget* TDgAlyzeForm::buildDefectPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    toRead_ = field(page, "ToReadEdit", QStringLiteral("50000"));
    low_ = field(page, "LowEdit", QStringLiteral("500"));
    high_ = field(page, "HighEdit", QStringLiteral("4000"));
    graph_ = field(page, "GraphEdit", QStringLiteral("10"));
    average_ = new QCheckBox(QStringLiteral("Use ave. defect"), page);
    factor_ = field(page, "FactorEdit", QStringLiteral("1.000494"));
    form->addRow(QStringLiteral("Peptides to read"), toRead_);
    form->addRow(QStringLiteral("Low"), low_);
    form->addRow(QStringLiteral("High"), high_);
    form->addRow(QStringLiteral("Graph:"), graph_);
    form->addRow(average_, factor_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    open_ = button(page, "DefectFileBtn", QStringLiteral("Read file..."));
    cancel_ = button(page, "DefectCancelBtn", QStringLiteral("Cancel"));
    cancel_->setEnabled(false);
    progress_ = new QLabel(page);
    progress_->setObjectName(QStringLiteral("DefectProgress"));
    buttons->addWidget(open_);
    buttons->addWidget(cancel_);
    buttons->addWidget(progress_, 1);
    layout->addLayout(buttons);
    defectChart_ = new QChart;
    defectChart_->legend()->hide();
    defectView_ = new QChartView(defectChart_, page);
    defectView_->setObjectName(QStringLiteral("DefectView"));
    defectView_->setMinimumHeight(200);
    layout->addWidget(defectView_, 1);
    summary_ = new QLabel(page);
    summary_->setObjectName(QStringLiteral("DefectSummary"));
    layout->addWidget(summary_);
    connect(open_, &QPushButton::clicked, this, &TDgAlyzeForm::chooseDefectFile);
    connect(cancel_, &QPushButton::clicked, this, &TDgAlyzeForm::cancelDefect);
    return page;
}

// Cleans up the fields and writes some of them back. A count that is not a positive number becomes
// 10000 (so "-5" gives 10000), High is capped at kMaxDefectHigh, a Graph of 0 becomes 10 and a
// factor that is not positive becomes kDefaultDefectFactor.
DefectOptions TDgAlyzeForm::defectOptions() {
    DefectOptions options;
    const std::optional<long long> toRead = parseInteger(qt::toCp1252(toRead_->text().trimmed()));
    options.peptidesToRead = toRead && *toRead > 0 ? *toRead : 10000;
    toRead_->setText(QString::number(options.peptidesToRead));
    options.low = fieldValue(low_, 500);
    options.high = std::min(fieldValue(high_, kMaxDefectHigh), kMaxDefectHigh);
    high_->setText(QString::number(options.high));
    options.graph = std::abs(fieldValue(graph_, 10));
    if (options.graph == 0) options.graph = 10;
    options.useAverage = average_->isChecked();
    options.factor = fieldValue(factor_, kDefaultDefectFactor);
    if (options.factor <= 0) options.factor = kDefaultDefectFactor;
    return options;
}

void TDgAlyzeForm::chooseDefectFile() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Peptide masses"), QString(),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty()) runDefect(path);
}

void TDgAlyzeForm::runDefect(const QString& path) {
    const DefectOptions options = defectOptions();
    const std::string file = path.toStdString();
    // Opening the file first means a path that cannot be read shows an error and never starts the
    // job or changes the buttons.
    if (!std::ifstream(file, std::ios::binary)) {
        showError("Cannot read " + qt::toCp1252(path));
        return;
    }
    // Read file is disabled and Cancel enabled while the job runs; the completion callback sets
    // them back.
    open_->setEnabled(false);
    cancel_->setEnabled(true);
    progress_->setText(QStringLiteral("0"));
    summary_->clear();
    job_.start(
        [this, options, file](qt::JobControl& control) {
            auto study = std::make_shared<DefectStudy>(options);
            std::ifstream in(file, std::ios::binary);
            // Called with the number of lines read so far; returning false once cancelled() is set
            // stops addStream.
            study->addStream(in, [this, &control](int64_t lines) {
                // Progress is shown in units of kDefectProgressLines lines.
                control.post([this, lines] { progress_->setText(QString::number(lines / kDefectProgressLines)); });
                return !control.cancelled();
            });
            return study;
        },
        [this](std::shared_ptr<DefectStudy> study) {
            study_ = std::move(study);
            open_->setEnabled(true);
            cancel_->setEnabled(false);
            progress_->setText(QString::number(study_->linesRead() / kDefectProgressLines));
            drawDefect();
        });
}

// Only signals the job; reading stops at the next progress callback that sees cancelled().
void TDgAlyzeForm::cancelDefect() { job_.cancel(); }

// Runs the event loop for up to 20 ms at a time, so posted progress and the completion callback
// run until the job ends.
void TDgAlyzeForm::waitForDefect() {
    while (job_.running()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TDgAlyzeForm::drawDefect() {
    // The chart is cleared before study_ is checked, so without a study it stays empty.
    defectChart_->removeAllSeries();
    for (QAbstractAxis* axis : defectChart_->axes()) {
        defectChart_->removeAxis(axis);
        delete axis;
    }
    if (!study_) return;
    const DefectOptions& options = study_->options();
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    xAxis->setRange(options.low, options.high);
    // The Y range is symmetric, so a Graph value of 10 gives -10 to 10.
    yAxis->setRange(-std::abs(options.graph), std::abs(options.graph));
    defectChart_->addAxis(xAxis, Qt::AlignBottom);
    defectChart_->addAxis(yAxis, Qt::AlignLeft);
    // An empty bin has no mean and no share: the two lines break there rather than dip to 0.
    const auto addLine = [&](auto value, const QColor& colour) {
        QLineSeries* run = nullptr;
        for (int bin = study_->firstDrawnBin(); bin <= study_->lastDrawnBin(); ++bin) {
            const DefectChartValues v = DefectChartValuesOf(*study_, bin);
            const double y = value(v);
            if (std::isnan(y)) {
                run = nullptr;
                continue;
            }
            if (!run) {
                run = new QLineSeries;
                run->setColor(colour);
                defectChart_->addSeries(run);
                run->attachAxis(xAxis);
                run->attachAxis(yAxis);
            }
            run->append(v.x, y);
        }
    };
    // The mean, outside and count lines share the same two axes and differ only in colour.
    addLine([](const DefectChartValues& v) { return v.mean; }, Qt::blue);
    addLine([](const DefectChartValues& v) { return v.outside; }, Qt::red);
    addLine([](const DefectChartValues& v) { return v.count; }, Qt::darkGreen);
    summary_->setText(qt::fromCp1252(study_->summary()));
}

// Opens the dialog modally on the digests of all open peptide windows, with the calling window as
// its parent.
void RunDigestAlyzer(TPeptideForm& opener) {
    TDgAlyzeForm dialog(TDgAlyzeForm::OpenDigests(), &opener);
    qt::runModal(dialog);
}

}  // namespace korva
