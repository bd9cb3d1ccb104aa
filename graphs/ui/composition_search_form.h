#pragma once
// The composition search of a sequence window: the dialog that takes the measured composition (TcompInpDlg) and the
// graph of the composition index along the sequence (TCompSearchForm), with its deepest minima listed beside it.
#include <QDialog>

#include <array>

#include "core/ui/window_factory.h"
#include "graphs/composition_search.h"
#include "graphs/ui/base_graph_window.h"

class QDoubleSpinBox;
class QListWidget;
class QSpinBox;

namespace korva {

// The composition the last search used; kept while the program runs, empty at start.
CompositionRequest& SessionCompositionRequest();

class TcompInpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TcompInpDlg(const CompositionRequest& request, QWidget* parent = nullptr);
    // The numbers x 10, rounded, and the extra residues; N and Q stay 0.
    CompositionRequest request() const;
    QDoubleSpinBox* editor(int row) const { return editors_[static_cast<size_t>(row)]; }
    QSpinBox* extraEditor() const { return extra_; }
    void zero();

private:
    std::array<QDoubleSpinBox*, 18> editors_{};
    QSpinBox* extra_ = nullptr;
};

class TCompSearchForm : public TBaseGraphWin {
    Q_OBJECT
public:
    // The curve of the parent sequence for `request`.
    explicit TCompSearchForm(const CompositionRequest& request, QWidget* parent = nullptr);

    const CompositionCurve& compositionCurve() const { return curve_; }
    const CompositionRequest& compositionRequest() const { return request_; }
    QListWidget* minimaList() const { return minima_; }
    QString infoText() const override;
    // Underlines the window of the row'th minimum in the parent sequence window.
    void underlineMinimum(int row);

protected:
    void paintMoreCurves(QPainter& painter, const GraphTransform& transform, bool printing, bool colour) const override;
    void printExtra(QPainter& painter, const QRect& page, int top) const override;

private:
    CompositionRequest request_;
    CompositionCurve curve_;
    std::vector<CompositionPoint> deepest_;
    QListWidget* minima_ = nullptr;
};

// The maker of WindowKind::CompositionSearch: the dialog first, nothing when it is cancelled.
qt::ChildWindow* MakeCompositionSearchWindow(tBaseSeq* opener);

}  // namespace korva
