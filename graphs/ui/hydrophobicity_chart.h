#pragma once
// The hydrophobicity graph of a sequence window (slot 11): Kyte-Doolittle window sums per residue, the residue
// itself on the x axis, with up to three other open sequences imported for comparison.
#include "graphs/ui/base_chart_form.h"

class QComboBox;

namespace korva {

class ThydroChart : public TBaseChartForm {
    Q_OBJECT
public:
    explicit ThydroChart(QWidget* parent = nullptr);

    int windowSize() const { return window_; }
    void setWindowSize(int window);
    QComboBox* windowList() const { return windowList_; }
    QAction* importAction() const { return importAction_; }
    // Series 1..3 from the other sequence windows (the most recently created first) or cleared.
    void setImport(bool on);

protected:
    GraphRange fullScaleRange() const override;
    QString printInfoLine() const override;

private:
    void recompute();
    void fillSeries(int index, const SequenceRecord& record, const QString& title);

    int window_ = 7;
    int64_t axisLimit_ = 250;
    QComboBox* windowList_;
    QAction* importAction_;
    // The records of the imported windows, copied when imported (their windows may close).
    std::vector<std::pair<QString, std::string>> imported_;
};

}  // namespace korva
