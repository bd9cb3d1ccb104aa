#pragma once
// "Set graph scale": the x and y limits of a graph, preset from the axes in use. Limits typed the wrong way round
// come back swapped. The window size field exists for graphs that smooth, and is hidden in every use so far.
#include <QDialog>
#include <QString>

#include <optional>

#include "graphs/graph_geometry.h"

class QLineEdit;
class QLabel;

namespace korva::graphs {

// What a window changes of the dialog: the group captions and the values each field takes (a value typed outside
// is held to them).
struct ScaleDialogOptions {
    struct Limits {
        int low = -9999;
        int high = 99999;
    };
    QString xCaption = QStringLiteral("X-axis");
    QString yCaption = QStringLiteral("Y-axis");
    Limits firstLimits{-9999, 9999};
    Limits lastLimits{-9999, 9999};
    Limits lowLimits{-99999, 99999};
    Limits highLimits{-99999, 99999};
};

class ScaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScaleDialog(const GraphRange& current, QWidget* parent = nullptr, const ScaleDialogOptions& options = {});
    // The limits as typed, reversed ones swapped; an empty field keeps the preset.
    GraphRange range() const;

    QLineEdit* firstField() const { return first_; }
    QLineEdit* lastField() const { return last_; }
    QLineEdit* lowField() const { return low_; }
    QLineEdit* highField() const { return high_; }
    QLineEdit* windowField() const { return window_; }

private:
    GraphRange preset_;
    ScaleDialogOptions options_;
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
