#pragma once
// The chart wrapper of the window programs for spectra: series of vertical sticks (a peak list, simulated
// fragment ions), each stick optionally labelled, with rubber-band zoom, a reset, and pictures as PNG or SVG
// files and on the clipboard. Qt Charts has no stick series, so each series is drawn as a comb (one line down to
// the axis after every stick) and the labels are text items placed over the chart with mapToPosition, moved
// whenever the plot area or an axis range changes.
#include <QChartView>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "platform/qt/picture.h"

class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace korva::qt {

struct ChartStick {
    double x = 0;
    double height = 0;
    QString label;   // empty = no label
};

// A label to place: the top of its stick on screen and the size of its text.
struct LabelRequest {
    QPointF anchor;
    QSizeF size;
};
// Where each label goes (top left) inside the plot area so that no two overlap; nullopt for a label left out.
std::vector<std::optional<QPointF>> PlaceLabelBoxes(const std::vector<LabelRequest>& labels, const QRectF& area);

class StickChart : public QChartView {
    Q_OBJECT
public:
    explicit StickChart(QWidget* parent = nullptr);

    void setTitles(const QString& title, const QString& xTitle, const QString& yTitle);
    void clearSeries();
    // Adds a series; the axes take in every stick of every series.
    void addSeries(const QString& name, const QColor& colour, const std::vector<ChartStick>& sticks);
    int seriesCount() const { return static_cast<int>(series_.size()); }
    // The labels currently placed (those of sticks inside the visible range), for tests and pictures.
    std::vector<QGraphicsSimpleTextItem*> visibleLabels() const;

    // Shows every stick again after a zoom.
    void resetZoom();
    // Zooms to an m/z range (what the rubber band does with the mouse).
    void zoomTo(double low, double high);
    QValueAxis* xAxis() const { return xAxis_; }
    QValueAxis* yAxis() const { return yAxis_; }

    // Pictures of the chart as it is shown; false when the file cannot be written.
    bool savePng(const QString& path);
    bool saveSvg(const QString& path);
    // Puts the picture on the clipboard as PNG and SVG.
    void copyPicture();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Labelled {
        QPointF point;
        QGraphicsSimpleTextItem* item;
    };
    void fitAxes();
    void placeLabels();
    PictureSource picture();

    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    std::vector<QLineSeries*> series_;
    std::vector<Labelled> labels_;
    double xLow_ = 0, xHigh_ = 1, yHigh_ = 1;
};

}  // namespace korva::qt
