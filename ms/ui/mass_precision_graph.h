#pragma once
// "Mass vs. precision": every hit of a mass search result as a point (measured value, deviation in ppm), with
// the tolerance band the slider sets. "Transfer linear calibration" fits a straight line through the points shown
// and hands it to the result window, which recalibrates its measured values and searches again.
#include <QPointer>

#include <utility>
#include <vector>

#include "ms/mass_search.h"
#include "platform/qt/child_window.h"

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QSlider;
class QValueAxis;

namespace korva {

class TmsSearchForm;

class TMsPrecisGraph : public qt::ChildWindow {
    Q_OBJECT
public:
    explicit TMsPrecisGraph(TmsSearchForm* form, QWidget* parent = nullptr);

    // Takes the points again from the form's lines (after a search or a change of checks).
    void refresh();
    void setBand(int ppm);
    void setCheckedOnly(bool on);
    // False (after saying why) when the points shown allow no fit.
    bool transferCalibration();

    const std::vector<std::pair<double, double>>& points() const { return points_; }
    QSlider* slider() const { return slider_; }
    QCheckBox* checkedOnlyBox() const { return checkedOnly_; }
    QChartView* chartView() const { return view_; }

private:
    QPointer<TmsSearchForm> form_;
    std::vector<std::pair<double, double>> points_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QScatterSeries* scatter_ = nullptr;
    QLineSeries* upper_ = nullptr;
    QLineSeries* lower_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* bandLabel_ = nullptr;
    QCheckBox* checkedOnly_ = nullptr;
};

}  // namespace korva
