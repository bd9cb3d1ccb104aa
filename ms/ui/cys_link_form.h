#pragma once
// "Predict Cys cross-links": every combination of the Cys peptides of the peptide window that opened it, recomputed
// on each change of its controls.
#include <string>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "ms/cross_link_session.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace korva {

class TxLinkForm : public tBaseSeq {
    Q_OBJECT
public:
    // The peptides come from the opening peptide window (ParentPeptides), the residues from its record.
    explicit TxLinkForm(QWidget* parent = nullptr);

    const CysPrediction& prediction() const { return prediction_; }
    QButtonGroup* maxGroup() const { return maxGroup_; }
    QCheckBox* evenBox() const { return even_; }
    QSpinBox* lowBox() const { return low_; }
    QSpinBox* highBox() const { return high_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* entriesLabel() const { return entries_; }
    // The grid as tab-separated lines, the header first.
    std::string copyText() const;

private:
    void recompute();

    std::vector<CysPeptide> peptides_;
    CysPrediction prediction_;
    QButtonGroup* maxGroup_ = nullptr;
    QCheckBox* even_ = nullptr;
    QSpinBox* low_ = nullptr;
    QSpinBox* high_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* entries_ = nullptr;
    QLabel* overflow_ = nullptr;
};

qt::ChildWindow* MakeCysCrossLinkWindow(tBaseSeq* opener);

}  // namespace korva
