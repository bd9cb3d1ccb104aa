#pragma once
// "Mass table input": the peak list the mass difference table and the sequence tag window analyse. One table is
// kept for the whole program, so the dialog opens again on the masses of the last analysis.
#include <QDialog>
#include <string>
#include <vector>

#include "seqio/peak_list.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}

// The masses kept between analyses (only masses above kMinAnalysisMass), and the caption shown after the
// analysis windows' own.
constexpr double kMinAnalysisMass = 50;
PeakList& PeakAnalysisTable();
std::string& PeakAnalysisCaption();
// The masses of the table above kMinAnalysisMass, ascending.
std::vector<double> PeakAnalysisMasses();

class TMSinputDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's result: which analysis the user chose (Rejected: none).
    enum Choice { DifferenceTable = 2, SequenceTag = 3, CafTag = 4 };

    explicit TMSinputDlg(QWidget* parent = nullptr);

    // The grid's masses above kMinAnalysisMass, in row order.
    std::vector<double> masses() const;
    void setMasses(const std::vector<double>& masses);
    bool loadFile(const QString& path);
    bool saveFile(const QString& path) const;
    void paste();
    void clear();
    void copy() const;
    void edit();
    // Sorts the grid: ascending while the arrow points up.
    void sortMasses();
    void choose(Choice choice);

    QTableWidget* grid() const { return grid_; }
    QLineEdit* captionEdit() const { return caption_; }
    QLabel* status() const { return status_; }
    QToolButton* sortButton() const { return sort_; }

private:
    void showCount();
    PeakList gridList() const;

    QTableWidget* grid_ = nullptr;
    QLineEdit* caption_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* sort_ = nullptr;
};

// The "&MS peak analysis" command: the input dialog, then the window of the chosen analysis (a tag window is
// linked to `active`, the active sequence window, when there is one). Null when the user cancelled.
qt::ChildWindow* RunPeakAnalysis(tBaseSeq* active);

}  // namespace korva
