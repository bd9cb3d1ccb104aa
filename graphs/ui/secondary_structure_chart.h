#pragma once
// The secondary structure chart of a sequence window (slot 12): the four GOR I propensity curves along the
// sequence, on a fixed axis of -500..500 hundredths.
#include "graphs/secondary_structure.h"
#include "graphs/ui/base_chart_form.h"

namespace korva {

class TGarnierChart : public TBaseChartForm {
    Q_OBJECT
public:
    explicit TGarnierChart(QWidget* parent = nullptr);
    const GorPrediction& prediction() const { return prediction_; }

protected:
    GraphRange fullScaleRange() const override;
    QString printInfoLine() const override;

private:
    GorPrediction prediction_;
};

qt::ChildWindow* MakeSecondaryStructureWindow(tBaseSeq* opener);

}  // namespace korva
