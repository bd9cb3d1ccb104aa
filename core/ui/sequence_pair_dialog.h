#pragma once
// Choosing two of the open sequence windows: the dot plot's X and Y sequences, or the two proteins of a
// cross-link search. Both lists hold the captions of the open sequence windows in the main window's child order;
// the first list preselects the first window, the second list the second (the first when only one is open).
#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class QListWidget;

namespace korva {

class tBaseSeq;

// The sequence windows a pair is chosen from: the open documents in child order, at most 20.
std::vector<tBaseSeq*> OpenSequenceWindows();

class TDotPlotDlg : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { DotPlot, CrossLink };

    TDotPlotDlg(const std::vector<tBaseSeq*>& windows, Purpose purpose, QWidget* parent = nullptr);

    QListWidget* firstList() const { return first_; }
    QListWidget* secondList() const { return second_; }
    // The chosen windows; null while a list has no choice.
    tBaseSeq* firstWindow() const;
    tBaseSeq* secondWindow() const;

private:
    std::vector<tBaseSeq*> windows_;
    QListWidget* first_;
    QListWidget* second_;
};

// Runs the dialog over the open sequence windows; the chosen pair, or nothing when it was cancelled or no sequence
// window is open.
std::optional<std::pair<tBaseSeq*, tBaseSeq*>> ChooseSequencePair(TDotPlotDlg::Purpose purpose,
                                                                   QWidget* parent = nullptr);

}  // namespace korva
