#pragma once
// "Mass graph" of the result window: the precision graph of the active protein (dbsearch/precision_graph.h).
#include <QWidget>

#include "dbsearch/precision_graph.h"

namespace korva {

class PrecisionGraphWidget : public QWidget {
public:
    explicit PrecisionGraphWidget(QWidget* parent = nullptr);
    void setPoints(PrecisionPoints points);
    const PrecisionPoints& points() const { return points_; }
    // The shapes as the widget draws them at its present size.
    PrecisionDrawing drawing() const;
    QSize sizeHint() const override { return {600, 150}; }
    QSize minimumSizeHint() const override { return {300, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrecisionPoints points_;
};

}  // namespace korva
