#pragma once
// The two charge-versus-pH windows. The chart of a sequence window (slot 7) draws its sequence, or up to five
// sequences of the desktop, each as a pair of curves: cysteines titrated (solid) and bridged (dotted). The charge
// window of a peptide window (its slot 7) draws one peptide or the whole protein with a charge table, and, as
// "Multiple graphs", every peptide of the digest or up to ten proteins of the desktop. Every curve's zero
// crossing is marked with its pI.
#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "graphs/charge_curve.h"
#include "graphs/ui/base_chart_form.h"
#include "graphs/ui/base_graph_window.h"

class QListWidget;
class QPlainTextEdit;
class QComboBox;
class QScatterSeries;
class QSplitter;

namespace korva {

class TChargeVsPhChart : public TBaseChartForm {
    Q_OBJECT
public:
    explicit TChargeVsPhChart(QWidget* parent = nullptr);

    // Series 2 x pair (reduced, solid) and 2 x pair + 1 (oxidised, dotted) of pairs 0..4.
    QLineSeries* pairSeries(int pair, bool reduced) const;
    QScatterSeries* pISeries() const { return pIMarks_; }
    int pairCount() const { return static_cast<int>(curves_.size()); }
    const ChargeCurvePair& pairCurves(int pair) const { return curves_[static_cast<size_t>(pair)]; }
    QAction* showAllAction() const { return showAll_; }
    QAction* autoscaleAction() const { return autoscale_; }

    // "Show all sequences (5)": the sequence windows of the desktop in window order, or the own sequence alone.
    void setShowAll(bool on);
    // "Autoscale on graph 1".
    void autoscale();

protected:
    GraphRange fullScaleRange() const override;
    void applySeriesColours() override;
    void setBlackAndWhite(bool on) override;
    QString printInfoLine() const override;

private:
    void recompute();
    void fillPair(int pair, const SequenceRecord& record, const QString& title);

    std::array<QLineSeries*, 2 * kChartCurvePairs> pairs_{};
    QScatterSeries* pIMarks_;
    QAction* showAll_;
    QAction* autoscale_;
    std::vector<ChargeCurvePair> curves_;
    ChartChargeRange yRange_ = kChartStartRange;
    bool blackAndWhite_ = false;
};

// One peptide of the multiple graphs.
struct ChargePeptide {
    int number = 0;
    int first = 0;
    int last = 0;
    double pI = 0;
    bool checked = true;
};

class TChargeWin : public TBaseGraphWin {
    Q_OBJECT
public:
    // The peptides and the selected one come from the peptide window that opens it (digest/parent_peptides.h):
    // with a selected peptide it shows that peptide, otherwise the whole protein.
    explicit TChargeWin(QWidget* parent = nullptr);

    bool peptideMode() const { return peptide_.has_value(); }
    const std::optional<ChargePeptide>& peptide() const { return peptide_; }
    const std::vector<ChargePeptide>& peptides() const { return peptides_; }
    const ChargeCurvePair& curves() const { return curves_; }
    bool multiple() const { return multiple_; }
    // The desktop's proteins drawn in multiple mode without peptides.
    int proteinCount() const { return static_cast<int>(proteins_.size()); }
    QListWidget* checkList() const { return checkList_; }
    QPlainTextEdit* tableView() const { return table_; }
    QComboBox* stepList() const { return steps_; }
    QAction* multipleAction() const { return multipleAction_; }
    QAction* tableAction() const { return tableAction_; }
    QMenu* checkListMenu() const { return listMenu_; }
    int tableStep() const { return step_; }

    // Shows the peptide of residues first..last (the one of the list when there is one), or the whole protein.
    void showPeptide(int first, int last);
    void showProtein();
    void setMultiple(bool on);
    void setTableShown(bool on);
    // 1, 5 or 10 tenths of a pH unit.
    void setTableStep(int tenths);
    // The table's lines, ended by CR LF, to the clipboard.
    QString copyTable();
    void autoscale();
    void fitHeight();
    // The check list's popup commands.
    void checkAll(bool on);
    void uncheckShortPeptides();
    void invertChecks();

    QString infoText() const override;
    void askForScale() override;

protected:
    QString xLabel(int value) const override;
    QString yLabel(int value) const override;
    void paintMoreCurves(QPainter& painter, const GraphTransform& transform, bool printing, bool colour) const override;
    void printExtra(QPainter& painter, const QRect& page, int top) const override;
    bool followSelection(int first, int last) override;

private:
    struct Protein {
        QString name;
        ChargeCurvePair curves;
        QColor colour;
    };
    void computeSingle(int first, int last);
    void fillCheckList();
    void refreshTable();
    void refreshCaption();
    void peptideChecked();
    std::vector<const ChargeCurve*> drawnCurves() const;

    std::optional<ChargePeptide> peptide_;
    std::vector<ChargePeptide> peptides_;
    std::vector<ChargeCurve> peptideCurves_;   // computed when multiple graphs are first shown
    std::vector<Protein> proteins_;
    ChargeCurvePair curves_;
    bool hasCurve_ = false;
    bool multiple_ = false;
    int step_ = kChargeTableStepHalf;
    ChargeRange startRange_ = kPeptideStartRange;

    QSplitter* splitter_;
    QListWidget* checkList_;
    QMenu* listMenu_;
    QWidget* tablePanel_;
    QPlainTextEdit* table_;
    QComboBox* steps_;
    QAction* multipleAction_;
    QAction* tableAction_;
};

}  // namespace korva
