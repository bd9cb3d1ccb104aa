#pragma once
// The antigenic determinant window of a sequence window (slot 20): antigenicity, hydrophilicity and turn curves
// with their cut-offs, the sites where the chosen predictions agree, the peptides proposed for synthesis, and the
// table of both, sorted, coloured, copied and printed.
#include <QAbstractTableModel>

#include <array>
#include <vector>

#include "graphs/antigenic_sites.h"
#include "graphs/ui/base_chart_form.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QScatterSeries;
class QSpinBox;
class QTableView;

namespace korva {

class SiteTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<SiteRow> rows);
    const std::vector<SiteRow>& rows() const { return rows_; }
    // Sorts by a column in its own direction; the column's header turns blue.
    void sortBy(int column);
    int sortColumn() const { return sortColumn_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SiteRow> rows_;
    int sortColumn_ = -1;
};

class TAntiPredForm : public TBaseChartForm {
    Q_OBJECT
public:
    explicit TAntiPredForm(QWidget* parent = nullptr);

    // Recomputes curves, marks and sites from the controls (what any change of them does).
    void recompute();
    // Lists the candidate peptides of the sites; false when there was nothing to extract from.
    bool extractPeptides();
    // The table as tab-separated text with its header, as copied.
    QString tableText() const;
    void copyTable();

    const AntigenicPrediction& prediction() const { return prediction_; }
    bool extracted() const { return extracted_; }
    QCheckBox* predictionBox(Prediction p) const { return predictBoxes_[static_cast<size_t>(p)]; }
    QDoubleSpinBox* cutoffField(Prediction p) const { return cutoffFields_[static_cast<size_t>(p)]; }
    QComboBox* runChoice(Prediction p) const { return runChoices_[static_cast<size_t>(p)]; }
    QSpinBox* minimumLength() const { return minLength_; }
    QSpinBox* maximumLength() const { return maxLength_; }
    QListWidget* couplingList() const { return couplingList_; }
    QCheckBox* flankBox() const { return flankBox_; }
    QTableView* table() const { return table_; }
    SiteTableModel* model() const { return model_; }
    QLabel* countLabel() const { return countLabel_; }
    QLineSeries* cutoffLine(Prediction p) const { return cutoffLines_[static_cast<size_t>(p)]; }
    QScatterSeries* siteMarks() const { return marks_; }

protected:
    GraphRange fullScaleRange() const override;
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    std::string printName() const override { return "Antigenecity graph"; }

private:
    void drawCurve(Prediction p, const ResidueCurve& curve, double cutoff);
    void listRows(const std::vector<std::pair<int, int>>& stretches);
    CouplingLimits couplingLimits() const;
    void showCount();

    AntigenicPrediction prediction_;
    bool extracted_ = false;
    std::vector<std::pair<int, int>> listed_;
    std::array<QCheckBox*, kPredictions> predictBoxes_{};
    std::array<QDoubleSpinBox*, kPredictions> cutoffFields_{};
    std::array<QComboBox*, kPredictions> runChoices_{};
    std::array<QLineSeries*, kPredictions> cutoffLines_{};
    QScatterSeries* marks_;
    QSpinBox* minLength_;
    QSpinBox* maxLength_;
    QListWidget* couplingList_;
    QCheckBox* flankBox_;
    QTableView* table_;
    SiteTableModel* model_;
    QLabel* countLabel_;
};

qt::ChildWindow* MakeAntigenicSitesWindow(tBaseSeq* opener);

}  // namespace korva
