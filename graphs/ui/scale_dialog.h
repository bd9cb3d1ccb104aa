#pragma once
// "Set graph scale": the x and y limits of a graph, preset from the axes in use. Limits typed the wrong way round
// come back swapped. The window size field exists for graphs that smooth, and is hidden in every use so far.
#include <QDialog>

#include "graphs/graph_geometry.h"

class QLineEdit;
class QLabel;

namespace korva::graphs {

class ScaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScaleDialog(const GraphRange& current, QWidget* parent = nullptr);
    // The limits as typed, reversed ones swapped; an empty field keeps the preset.
    GraphRange range() const;

    QLineEdit* firstField() const { return first_; }
    QLineEdit* lastField() const { return last_; }
    QLineEdit* lowField() const { return low_; }
    QLineEdit* highField() const { return high_; }
    QLineEdit* windowField() const { return window_; }

private:
    GraphRange preset_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLineEdit* low_;
    QLineEdit* high_;
    QLabel* windowLabel_;
    QLineEdit* window_;
};

// Runs the dialog (qt::runModal); nothing when it was cancelled.
std::optional<GraphRange> askScale(QWidget* parent, const GraphRange& current);

}  // namespace korva::graphs
