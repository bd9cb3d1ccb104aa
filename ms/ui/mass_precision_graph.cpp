/*
 * Plots each hit of the result form as a point (mass, deviation in ppm) with a dashed band at plus
 * and minus the slider's ppm value, and can hand a straight-line calibration back to the form. The
 * constructor builds the chart, slider and check box and then calls refresh, which reloads the
 * points from the form and resets the x range. Every band change, whether from the buttons, the
 * slider or refresh, ends in setBand, which redraws the band lines and the y range. The form is
 * held by a QPointer, so once it is gone the graph shows no points and transferring is refused.
 */
#include "ms/ui/mass_precision_graph.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSlider>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "ms/ui/mass_search_form.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// The slider's range, starting value and the step used by the Low and High buttons, all in ppm.
constexpr int kLowestBand = 10;
constexpr int kHighestBand = 800;
constexpr int kDefaultBand = 50;
constexpr int kBandStep = 10;

}  // namespace

TMsPrecisGraph::TMsPrecisGraph(TmsSearchForm* form, QWidget* parent) : qt::ChildWindow(parent), form_(form) {
    setWindowTitle(QStringLiteral("Mass vs. precision - ") + (form ? qt::fromCp1252(form->record().name) : QString()));
    auto* layout = new QVBoxLayout(this);
    chart_ = new QChart;
    chart_->legend()->hide();
    scatter_ = new QScatterSeries(chart_);
    scatter_->setMarkerSize(7);
    upper_ = new QLineSeries(chart_);
    lower_ = new QLineSeries(chart_);
    for (QLineSeries* band : {upper_, lower_}) band->setPen(QPen(QColor(200, 60, 60), 1, Qt::DashLine));
    chart_->addSeries(scatter_);
    chart_->addSeries(upper_);
    chart_->addSeries(lower_);
    axisX_ = new QValueAxis(chart_);
    axisX_->setTitleText(QStringLiteral("Mass"));
    axisY_ = new QValueAxis(chart_);
    axisY_->setTitleText(QStringLiteral("ppm"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(scatter_), static_cast<QAbstractSeries*>(upper_),
                                    static_cast<QAbstractSeries*>(lower_)}) {
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    qt::FollowPalette(chart_, palette());
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view_, 1);

    auto* controls = new QHBoxLayout;
    auto* low = new QPushButton(QStringLiteral("Low (40 ppm)"), this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setToolTip(QStringLiteral("Set precision in ppm"));
    slider_->setRange(kLowestBand, kHighestBand);
    slider_->setSingleStep(kBandStep);
    slider_->setValue(kDefaultBand);
    auto* high = new QPushButton(QStringLiteral("High (800 ppm)"), this);
    bandLabel_ = new QLabel(this);
    // Each button moves the band one step from the slider's current value; setBand clamps the
    // result to 10..800.
    connect(low, &QPushButton::clicked, this, [this] { setBand(slider_->value() - kBandStep); });
    connect(high, &QPushButton::clicked, this, [this] { setBand(slider_->value() + kBandStep); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { setBand(value); });
    controls->addWidget(low);
    controls->addWidget(slider_, 1);
    controls->addWidget(high);
    controls->addWidget(bandLabel_);
    layout->addLayout(controls);

    auto* bottom = new QHBoxLayout;
    checkedOnly_ = new QCheckBox(QStringLiteral("Show checked masses only"), this);
    connect(checkedOnly_, &QCheckBox::toggled, this, [this](bool on) { setCheckedOnly(on); });
    auto* transfer = new QPushButton(QStringLiteral("Transfer linear calibration"), this);
    connect(transfer, &QPushButton::clicked, this, [this] { transferCalibration(); });
    bottom->addWidget(checkedOnly_);
    bottom->addStretch(1);
    bottom->addWidget(transfer);
    layout->addLayout(bottom);
    resize(640, 440);
    // Filled only after the axes and slider exist, because refresh and setBand read both.
    refresh();
}

void TMsPrecisGraph::refresh() {
    // The checked-only box filters the points here, so the scatter plot and the calibration fit
    // both use the same set.
    points_ = form_ ? PrecisionPoints(form_->lines(), checkedOnly_->isChecked()) : std::vector<std::pair<double, double>>{};
    QList<QPointF> shown;
    double low = 1e300, high = -1e300;
    for (const auto& [mass, ppm] : points_) {
        shown.append(QPointF(mass, ppm));
        low = std::min(low, mass);
        high = std::max(high, mass);
    }
    // With no points the x axis falls back to 0..1000 so the band still has a width to span.
    if (points_.empty()) low = 0, high = 1000;
    // The margin is 5% of the span but at least 10, and the lower end is clamped at 0. Masses 1000
    // and 3000 give 900..3100; a single mass of 500 gives 490..510.
    const double margin = std::max((high - low) * 0.05, 10.0);
    axisX_->setRange(std::max(0.0, low - margin), high + margin);
    scatter_->replace(shown);
    // Redraws the band over the new x range and fits the y axis to the new points.
    setBand(slider_->value());
}

void TMsPrecisGraph::setBand(int ppm) {
    ppm = std::clamp(ppm, kLowestBand, kHighestBand);
    if (slider_->value() != ppm) {
        // Returning here keeps the redraw from running twice for one change.
        slider_->setValue(ppm);   // comes back here through valueChanged
        return;
    }
    bandLabel_->setText(QStringLiteral("%1 ppm").arg(ppm));
    const double from = axisX_->min(), to = axisX_->max();
    upper_->replace({QPointF(from, ppm), QPointF(to, ppm)});
    lower_->replace({QPointF(from, -ppm), QPointF(to, -ppm)});
    double extent = ppm;
    // The y axis covers the band and the largest deviation, plus 10%. A 50 ppm band with a point
    // at -80 ppm gives -88..88.
    for (const auto& point : points_) extent = std::max(extent, std::abs(point.second));
    axisY_->setRange(-extent * 1.1, extent * 1.1);
}

void TMsPrecisGraph::setCheckedOnly(bool on) {
    // Setting the box emits toggled, which calls back here with the same value, so refresh runs
    // once.
    if (checkedOnly_->isChecked() != on) {
        checkedOnly_->setChecked(on);
        return;
    }
    refresh();
}

bool TMsPrecisGraph::transferCalibration() {
    CalibrationFit fit;
    // The fit uses only the points currently shown, so with "checked only" on, unchecked hits have
    // no influence on the calibration.
    if (!form_ || !FitLinearCalibration(points_, fit)) {
        showWarning("A linear calibration needs at least two hits of different masses");
        return false;
    }
    form_->transferCalibration(fit);
    return true;
}

}  // namespace korva
