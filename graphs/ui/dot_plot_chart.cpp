/*
 * Draws a dot-plot chart of the parent sequence (X, top axis) against the second sequence (Y,
 * running down). The points are computed on a background job into a bit mask: one row per Y
 * residue, 64 X residues per word. `DotChartLayer`, a graphics item over the plot area, repaints
 * them from the mask into an image whenever the plot area, either axis range or the dot size
 * changes. Changing the compare length, threshold or matrix only enables Recalc; `recalc()` then
 * drops the old mask and starts a new job, whose handler stores the mask and asks the layer to
 * redraw.
 */
#include "graphs/ui/dot_plot_chart.h"

#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "core/pending_sequence.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

std::string residuesOf(const SequenceRecord& record) {
    // The length is clamped to 0..kMaxResidues, so the copy never runs past the residue buffer.
    return std::string(record.residues.data(), static_cast<size_t>(std::clamp(record.length, 0, kMaxResidues)));
}

}  // namespace

// The points over the plot area, painted from the bit mask into an image of the area's size.
class DotChartLayer : public QGraphicsItem {
public:
    // A child of the chart item, so it sits in the chart's scene; the z value puts it above items
    // with a lower one.
    explicit DotChartLayer(TDotPlotChart* owner) : QGraphicsItem(owner->chart()), owner_(owner) { setZValue(8); }
    QRectF boundingRect() const override { return owner_->chart()->plotArea(); }
    void changed() {
        // The bounding rect follows the plot area, so the scene must be told before it moves.
        prepareGeometryChange();
        update();
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // Each paint renders afresh; the copy kept in `last_` is what `layerImage()` returns.
        last_ = render();
        painter->drawImage(boundingRect().topLeft(), last_);
    }
    QImage lastImage() const { return last_; }

private:
    QImage render() const {
        const QRectF area = owner_->chart()->plotArea();
        // The plot area can be empty before layout, so the image is kept at least 1x1.
        QImage image(area.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const DotChartMask* mask = owner_->points();
        // While a job runs the mask is null, and the layer stays transparent.
        if (!mask || mask->bits.empty()) return image;
        const QValueAxis* ax = owner_->axisX();
        const QValueAxis* ay = owner_->axisY();
        const double x0 = ax->min(), x1 = ax->max(), y0 = ay->min(), y1 = ay->max();
        if (x1 <= x0 || y1 <= y0) return image;
        // Pixels per axis unit: a range of 0..100 over 500 pixels gives 5, so residue 10 lands at
        // pixel 50.
        const double sx = image.width() / (x1 - x0);
        const double sy = image.height() / (y1 - y0);
        const int size = owner_->dotSize();
        // Size 3 gives half 1, so the dot is centred; size 2 gives 0, so it grows right and down
        // from the point.
        const int half = (size - 1) / 2;
        const QRgb red = qRgb(255, 0, 0);
        // Only visible positions are walked, clamped to residues 1..length; row j of the mask is
        // stored at index j-1.
        const int firstJ = std::max(1, static_cast<int>(std::floor(y0)));
        const int lastJ = std::min(mask->lenY, static_cast<int>(std::ceil(y1)));
        const int firstI = std::max(1, static_cast<int>(std::floor(x0)));
        const int lastI = std::min(mask->lenX, static_cast<int>(std::ceil(x1)));
        const size_t words = mask->wordsPerRow();
        for (int j = firstJ; j <= lastJ; ++j) {
            // Y runs downwards: its smallest value sits at the top edge.
            const int py = static_cast<int>(std::lround((j - y0) * sy)) - half;
            const uint64_t* row = mask->bits.data() + static_cast<size_t>(j - 1) * words;
            // Whole words are visited, from the one holding firstI: with firstI 70 that is word 1,
            // bits 64..127, and the positions below 70 are skipped just below.
            for (size_t w = static_cast<size_t>(firstI) / 64; w <= static_cast<size_t>(lastI) / 64; ++w) {
                // Clearing the lowest set bit each time visits only the set bits; the count of
                // trailing zeros gives the bit's position within the word.
                for (uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
                    const int i = static_cast<int>(w * 64) + __builtin_ctzll(bits);
                    if (i < firstI || i > lastI) continue;
                    const int px = static_cast<int>(std::lround((i - x0) * sx)) - half;
                    for (int dy = 0; dy < size; ++dy) {
                        const int y = py + dy;
                        if (y < 0 || y >= image.height()) continue;
                        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                        for (int dx = 0; dx < size; ++dx)
                            if (px + dx >= 0 && px + dx < image.width()) line[px + dx] = red;
                    }
                }
            }
        }
        return image;
    }

    TDotPlotChart* owner_;
    QImage last_;
};

QString DotChartCaption(const std::string& xName, const std::string& yName) {
    // Each name is cut to its first 24 characters.
    return QStringLiteral("Dot-plot of: X: ") + qt::fromCp1252(xName.substr(0, 24)) + QStringLiteral(" / Y: ") +
           qt::fromCp1252(yName.substr(0, 24));
}

TDotPlotChart::TDotPlotChart(QWidget* parent) : TBaseChartForm(parent) {
    // Without a second sequence the parent sequence is plotted against itself.
    if (const SequenceRecord* second = SecondSequence()) second_ = *second;
    else second_ = record_;
    setObjectName(QStringLiteral("TDotPlotChart"));
    setWindowTitle(DotChartCaption(record_.name, second_.name));
    chart()->setTitle(QStringLiteral("Dot-plot matrix"));
    setLegendHidden(true);
    // X along the top, Y running down, as the dot-plot picture lies.
    chart()->removeAxis(axisX());
    chart()->addAxis(axisX(), Qt::AlignTop);
    // Removing the axis detaches it from every series, so each one is attached again after the
    // axis is moved to the top.
    for (int s = 0; s < kChartSeries; ++s) series(s)->attachAxis(axisX());
    axisY()->setReverse(true);
    axisX()->setLabelFormat(QStringLiteral("%.0f"));
    axisY()->setLabelFormat(QStringLiteral("%.0f"));
    axisX()->setTitleText(QStringLiteral("X: ") + qt::fromCp1252(record_.name.substr(0, 24)));
    axisY()->setTitleText(QStringLiteral("Y: ") + qt::fromCp1252(second_.name.substr(0, 24)));
    setGrid(true);
    gridAction()->setChecked(true);

    layer_ = new DotChartLayer(this);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { layer_->changed(); });
    connect(axisX(), &QValueAxis::rangeChanged, this, [this] { layer_->changed(); });
    connect(axisY(), &QValueAxis::rangeChanged, this, [this] { layer_->changed(); });

    QHBoxLayout* row = bottomRow();
    auto label = [this, row](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        row->addWidget(l);
        row->addWidget(buddy);
    };
    compare_ = new QComboBox(this);
    compare_->setObjectName(QStringLiteral("compareBox"));
    // Each entry carries its length as item data, which `recalc()` reads.
    for (int l = 1; l <= kDotChartMaxLength; ++l) compare_->addItem(QStringLiteral(" %1").arg(l), l);
    label(QStringLiteral("&Compare:"), compare_);
    threshold_ = new QSpinBox(this);
    threshold_->setObjectName(QStringLiteral("thresholdBox"));
    threshold_->setRange(0, kDotChartMaxLength * 25);
    threshold_->setValue(kDotChartDefaultThreshold);
    label(QStringLiteral("&Threshold:"), threshold_);
    dotSizeBox_ = new QComboBox(this);
    dotSizeBox_->setObjectName(QStringLiteral("dotSizeBox"));
    for (int d = 1; d <= 3; ++d) dotSizeBox_->addItem(QStringLiteral(" %1").arg(d), d);
    label(QStringLiteral("&Dot size:"), dotSizeBox_);
    matrix_ = new QComboBox(this);
    matrix_->setObjectName(QStringLiteral("matrixBox"));
    matrix_->addItems({QStringLiteral("Direct comparison"), QStringLiteral("Matrix PAM250"), QStringLiteral("Chem. similarity")});
    row->addWidget(matrix_);
    recalc_ = new QPushButton(QStringLiteral("&Recalc"), this);
    recalc_->setObjectName(QStringLiteral("recalcButton"));
    row->addWidget(recalc_);

    connect(compare_, &QComboBox::currentIndexChanged, this, [this] { controlsChanged(); });
    connect(threshold_, &QSpinBox::valueChanged, this, [this] { controlsChanged(); });
    connect(matrix_, &QComboBox::currentIndexChanged, this, [this] { controlsChanged(); });
    connect(dotSizeBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setDotSize(dotSizeBox_->itemData(index).toInt()); });
    connect(recalc_, &QPushButton::clicked, this, &TDotPlotChart::recalc);

    resize(720, 600);
    recalc();
    fullScale();
}

// The job is stopped first, because its completion handler writes `mask_` and the layer of this
// window.
TDotPlotChart::~TDotPlotChart() { job_.stop(); }

void TDotPlotChart::controlsChanged() { recalc_->setEnabled(true); }

void TDotPlotChart::setDotSize(int size) {
    dotSize_ = std::clamp(size, 1, 3);
    dotSizeBox_->setCurrentIndex(dotSize_ - 1);
    layer_->changed();
}

void TDotPlotChart::recalc() {
    DotChartParameters parameters;
    parameters.length = compare_->currentData().toInt();
    parameters.threshold = threshold_->value();
    // Indices follow the order of the matrix box's items: 1 is PAM250, 2 is chemical similarity,
    // anything else is direct comparison.
    parameters.matrix = matrix_->currentIndex() == 1   ? DotPlotMatrix::Pam250
                        : matrix_->currentIndex() == 2 ? DotPlotMatrix::Chemical
                                                       : DotPlotMatrix::Identity;
    // `parameters()` reports these settings, which a later change in the controls does not alter
    // until the next Recalc.
    computed_ = parameters;
    recalc_->setEnabled(false);
    job_.stop();
    mask_.reset();
    layer_->changed();
    setCursor(Qt::WaitCursor);
    // The residues are copied into the job, so the worker never reads the records themselves.
    const std::string x = residuesOf(record_);
    const std::string y = residuesOf(second_);
    job_.start(
        [x, y, parameters](qt::JobControl& control) {
            // The cancel flag lets `job_.stop()` cut a running computation short.
            return std::make_shared<const DotChartMask>(ComputeDotChart(x, y, parameters, &control.cancelFlag()));
        },
        [this](std::shared_ptr<const DotChartMask> mask) {
            mask_ = std::move(mask);
            unsetCursor();
            layer_->changed();
        });
}

void TDotPlotChart::waitForPoints() {
    while (job_.running()) {
        job_.waitForWork();
        // Events are processed so that the completion handler can run and the loop can end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

QImage TDotPlotChart::layerImage() const { return layer_->lastImage(); }

GraphRange TDotPlotChart::fullScaleRange() const {
    // One unit of margin on each side: a length of 120 gives 0..121. An empty sequence still gets
    // 0..1.
    return MakeGraphRange(0, std::max(1, record_.length + 1), 0, std::max(1, second_.length + 1));
}

}  // namespace korva
