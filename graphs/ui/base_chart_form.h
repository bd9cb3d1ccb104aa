#pragma once
// The chart window: up to four line series on Qt Charts with zoom, full scale, a fixed scale, grid, the graph
// control dialog, a sequence marker that underlines residues in the parent window, the parent's selection as a
// band, and copying, saving and printing of the chart. Series i (0..3) is drawn in COL7..COL10 of the settings
// with a pen of half that brightness; only the first is in the legend unless a derived window says otherwise.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>

#include "graphs/graph_geometry.h"
#include "graphs/ui/graph_window_base.h"

class QAction;
class QCheckBox;
class QPushButton;
class QChart;
class QChartView;
class QDialog;
class QGraphicsItemGroup;
class QGraphicsPathItem;
class QGraphicsRectItem;
class QHBoxLayout;
class QLabel;
class QLineSeries;
class QMenu;
class QToolBar;
class QValueAxis;

namespace korva {

class ChartView;
class GraphControlDialog;

constexpr int kChartSeries = 4;
constexpr int kMinZoomPixels = 12;

class TBaseChartForm : public GraphWindowBase {
    Q_OBJECT
public:
    explicit TBaseChartForm(QWidget* parent = nullptr);
    ~TBaseChartForm() override;

    QChart* chart() const { return chart_; }
    QChartView* chartView() const;
    QLineSeries* series(int index) const { return series_[static_cast<size_t>(index)]; }
    QValueAxis* axisX() const { return axisX_; }
    QValueAxis* axisY() const { return axisY_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The row under the chart, beside the info panel, for a derived window's own controls.
    QHBoxLayout* bottomRow() const { return bottomRow_; }
    QMenu* popupMenu() const { return popup_; }
    QAction* markerAction() const { return markerAction_; }
    QAction* gridAction() const { return gridAction_; }
    QAction* controlAction() const { return controlAction_; }
    GraphControlDialog* graphControl() const { return control_; }

    // --- Commands ----------------------------------------------------------------------------------------------
    void fullScale();
    void askForScale();
    // Fixes both axes to `range` (already in order).
    void setScale(const GraphRange& range);
    void setGrid(bool on);
    void setMarkerMode(bool on);
    void showGraphControl(bool on);
    void setLegendHidden(bool hidden);
    void setZoom90(bool on);
    // Series drawn two pixels wide (wide) or one.
    void setSeriesWidth(bool wide);
    // Stores COL7 + index in the settings and gives it to the series.
    void setSeriesColour(int index, const QColor& colour);

    // --- State for the windows' own use and for tests --------------------------------------------------------
    bool markerAllowed() const { return markerAllowed_; }
    // The residue under a pixel column of the chart view: the x of the first series there, rounded.
    int residueAt(double viewX) const;
    int markerStartResidue() const { return markerStart_; }
    int markerEndResidue() const { return markerEnd_; }
    QString markerLabel() const { return markerLabel_; }
    QString infoText() const;
    // The band of the parent's selection in scene coordinates; empty when there is none.
    QRectF selectionBand() const;
    // The labels drawn at the zero line (a chart whose y axis goes below 0); empty otherwise.
    QStringList zeroLineLabels() const;
    // Where the zero-line labels are drawn, in chart coordinates.
    std::vector<QRectF> zeroLineLabelBoxes() const;
    // Whether the residue numbers are drawn at the zero line instead of under the axis.
    bool residueLabelsAtZero() const { return zeroLineMode_; }
    bool seriesWidthWide() const { return wide_; }

    // The chart's mouse, handed over by its view.
    void chartMousePress(QPointF at);
    void chartMouseMove(QPointF at, bool dragging);
    void chartMouseRelease(QPointF at);

    bool handleNotice(const qt::Notice& notice) override;

protected:
    void paintPicture(QPainter& painter, const QRect& area) override;
    QSize shownSize() const override;
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    bool followSelection(int first, int last) override;
    std::string printName() const override { return "chart"; }

    void setMarkerAllowed(bool allowed);
    void setXDecimals(int decimals) { xDecimals_ = decimals; }
    // The limits "Full scale" returns to; by default the extent of the series' points.
    virtual GraphRange fullScaleRange() const;
    // Printing in black and white: every series black (the default) or a derived window's own choice.
    virtual void setBlackAndWhite(bool on);
    // The line printed under the chart.
    virtual QString printInfoLine() const { return {}; }
    // The window's series pens from the colour table (series i in COL7 + i); a window that colours its series
    // otherwise says so here.
    virtual void applySeriesColours();
    void updateOverlays();

private:
    void clearMarker();
    void sendToParent(const qt::Notice& notice);
    void updateZeroLine();

    QChart* chart_;
    ChartView* view_;
    std::array<QLineSeries*, kChartSeries> series_{};
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    QToolBar* toolBar_;
    QMenu* popup_;
    QAction* markerAction_;
    QAction* gridAction_;
    QAction* controlAction_;
    QLabel* info_;
    QHBoxLayout* bottomRow_;
    bool zeroLineMode_ = false;
    GraphControlDialog* control_;
    QGraphicsPathItem* markerItem_;
    QGraphicsRectItem* bandItem_;
    QGraphicsItemGroup* zeroItems_ = nullptr;
    QStringList zeroLabels_;
    bool markerAllowed_ = false;
    bool wide_ = false;
    int xDecimals_ = 1;
    // Marker: the press point in view pixels and the residues at both ends; 0 = no marker.
    QPointF markerPress_;
    double markerCurrentX_ = 0;
    int markerStart_ = 0;
    int markerEnd_ = 0;
    bool markerDragging_ = false;
    QString markerLabel_;
    int selectionFirst_ = 0;
    int selectionLast_ = 0;
    QPointF mouse_{-1, -1};
};

// "Graph control": legend, 90 % view, wide lines and the four series colours; stays on top, applies at once.
class GraphControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit GraphControlDialog(TBaseChartForm* chart);
    QCheckBox* hideLegend() const { return hideLegend_; }
    QCheckBox* zoom90() const { return zoom90_; }
    QCheckBox* wideLines() const { return wideLines_; }
    QPushButton* colourButton(int index) const { return colourButtons_[static_cast<size_t>(index)]; }
    void refreshColourButtons();

signals:
    void done();

private:
    TBaseChartForm* chart_;
    QCheckBox* hideLegend_;
    QCheckBox* zoom90_;
    QCheckBox* wideLines_;
    std::array<QPushButton*, kChartSeries> colourButtons_{};
};

}  // namespace korva
