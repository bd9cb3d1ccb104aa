#pragma once
// "Dot-plot matrix": the chart of a dot plot, one red point for each pair whose short forward sum reaches the
// threshold, X on the top axis and Y running down. The points are kept one bit a pair and drawn as one image
// layer over the plot area: an identity comparison of two long sequences has millions of them, far more than
// chart items could carry.
#include <QImage>

#include <memory>

#include "core/sequence_record.h"
#include "graphs/dot_plot.h"
#include "graphs/ui/base_chart_form.h"
#include "platform/qt/background_job.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace korva {

class DotChartLayer;

class TDotPlotChart : public TBaseChartForm {
    Q_OBJECT
public:
    // Copies the parent sequence (X) and the second sequence (Y) named while it is made.
    explicit TDotPlotChart(QWidget* parent = nullptr);
    ~TDotPlotChart() override;

    // "&Recalc": computes the points for the controls' settings, then disables itself.
    void recalc();
    void waitForPoints();
    void setDotSize(int size);

    const DotChartParameters& parameters() const { return computed_; }
    const DotChartMask* points() const { return mask_.get(); }
    int dotSize() const { return dotSize_; }
    const SequenceRecord& yRecord() const { return second_; }
    QComboBox* compareBox() const { return compare_; }
    QSpinBox* thresholdBox() const { return threshold_; }
    QComboBox* dotSizeBox() const { return dotSizeBox_; }
    QComboBox* matrixBox() const { return matrix_; }
    QPushButton* recalcButton() const { return recalc_; }
    // The layer's picture of the points as last drawn (tests).
    QImage layerImage() const;

protected:
    GraphRange fullScaleRange() const override;

private:
    void controlsChanged();

    SequenceRecord second_;
    DotChartParameters computed_;
    std::shared_ptr<const DotChartMask> mask_;
    int dotSize_ = 1;
    qt::BackgroundJob job_;
    DotChartLayer* layer_;
    QComboBox* compare_;
    QSpinBox* threshold_;
    QComboBox* dotSizeBox_;
    QComboBox* matrix_;
    QPushButton* recalc_;
};

// "Dot-plot of: X: ... / Y: ...".
QString DotChartCaption(const std::string& xName, const std::string& yName);

}  // namespace korva
