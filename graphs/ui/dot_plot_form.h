#pragma once
// "Dot-plot": two sequences compared pair by pair in a grey picture, with the window, cut-off, magnification,
// matrix and grey controls, a cross cursor with its alignment read-out, and picture copy, save and print. Each
// window keeps its own copies of the two records. The picture is computed off the window's thread, one byte a
// pair, and only the part scrolled into view is ever turned into pixels, so two 10,000-residue sequences cost
// 100 MB at any magnification.
#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

#include "core/sequence_record.h"
#include "graphs/dot_plot.h"
#include "graphs/ui/graph_window_base.h"
#include "platform/qt/background_job.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace korva {

class DotPlotCanvas;
class DotAlignmentBox;

// Magnification "Fit": the whole picture scaled into the view.
constexpr int kDotPlotFit = 0;

class TDotPlotForm : public GraphWindowBase {
    Q_OBJECT
public:
    // Copies the parent sequence (X) and the second sequence (Y) named while it is made.
    explicit TDotPlotForm(QWidget* parent = nullptr);
    ~TDotPlotForm() override;

    // --- Commands ----------------------------------------------------------------------------------------------
    void setWindowSize(int window);   // keeps the cut-off in proportion
    void setCutoff(int cutoff);
    void setMagnification(int m);     // 1, 2 or kDotPlotFit
    void setIdentity(bool identity);  // the "Matrix:" choice
    void setChemical(bool chemical);  // what "PAM250" means: the pop-up's homology matrix
    void setGray(int gray);
    // Places the cross at a point of the picture (picture pixels, whatever is scrolled into view).
    void placeCursor(QPoint picturePoint);
    void moveCursor(int dx, int dy);
    void copyAlignment();
    void scrollToEdge(Qt::Edge edge);
    // "&Save to disk": SVG, PNG or BMP; the path written, empty when nothing was.
    QString saveToDisk();
    bool writePictureFile(const QString& path);
    // Waits for the picture being computed (tests, printing).
    void waitForPicture();

    // --- State -------------------------------------------------------------------------------------------------
    const DotPlotParameters& parameters() const { return parameters_; }
    int magnification() const { return magnification_; }
    bool chemical() const { return chemical_; }
    bool computing() const { return job_.running(); }
    const DotPlotLevels* levels() const { return levels_.get(); }
    const SequenceRecord& xRecord() const { return record_; }
    const SequenceRecord& yRecord() const { return second_; }
    std::string_view xResidues() const;
    std::string_view yResidues() const;
    QPoint cursorPoint() const { return cursor_; }
    QString xLine() const { return xLine_; }
    QString yLine() const { return yLine_; }
    QString cursorText() const;
    QString statusText() const;
    // Pixels per residue: 1, 2, or the fitted scale.
    double scale() const;
    // The whole picture at the current scale, margins and scale marks included.
    QSize pictureSize() const;
    // The residue under a picture pixel along X (or Y); 0 before the first.
    int residueAt(int picturePixel) const;
    // The picture's part at `origin` (picture pixels) of `size`, dots, marks and cross, as the view shows it.
    QImage renderRegion(QPoint origin, QSize size) const;
    // The same at scale `s` without the cross.
    QImage renderRegionAt(QPoint origin, QSize size, double s) const;
    QSize pictureSizeAt(double s) const;
    void paintCross(QPainter& painter, QPoint origin) const;

    DotPlotCanvas* canvas() const { return canvas_; }
    DotAlignmentBox* alignmentBox() const { return alignment_; }
    QSlider* cutoffSlider() const { return cutoffSlider_; }
    QSlider* graySlider() const { return graySlider_; }
    QComboBox* windowBox() const { return windowBox_; }
    QComboBox* magnificationBox() const { return magBox_; }
    QComboBox* matrixBox() const { return matrixBox_; }
    QMenu* popupMenu() const { return popup_; }
    QAction* pamAction() const { return pamAction_; }
    QAction* chemicalAction() const { return chemicalAction_; }

    // The mouse over the picture, handed over by the canvas (picture pixels).
    void mouseOverPicture(QPoint picturePoint);

protected:
    void paintPicture(QPainter& painter, const QRect& area) override;
    QSize shownSize() const override;
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    bool followSelection(int, int) override { return false; }
    QString printTitle() const override { return QStringLiteral("Dot-plot"); }

private:
    void recompute();
    void pictureChanged();
    void updateAlignment();
    void updateCutoffLabel();
    // The whole picture at a scale that keeps it within `limit` pixels a side.
    QImage wholePicture(int limit) const;
    void paintMarks(QPainter& painter, QPoint origin, double s) const;
    int labelWidth() const;
    int labelHeight() const;

    SequenceRecord second_;
    DotPlotParameters parameters_;
    int magnification_ = 1;
    bool chemical_ = false;
    bool identity_ = false;
    std::shared_ptr<const DotPlotLevels> levels_;
    qt::BackgroundJob job_;
    int progress_ = 0;
    QPoint cursor_{-1, -1};
    QPoint mouse_{-1, -1};
    QString xLine_;
    QString yLine_;

    DotPlotCanvas* canvas_;
    DotAlignmentBox* alignment_;
    QSlider* cutoffSlider_;
    QLabel* cutoffValue_;
    QSlider* graySlider_;
    QComboBox* windowBox_;
    QComboBox* magBox_;
    QComboBox* matrixBox_;
    QLabel* cursorLabel_;
    QLabel* status_;
    QMenu* popup_;
    QAction* pamAction_;
    QAction* chemicalAction_;
    bool updatingControls_ = false;
};

// The scrolled picture: paints only what is in view, from the levels.
class DotPlotCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DotPlotCanvas(TDotPlotForm* form);
    QPoint scrollOffset() const;
    void setScrollOffset(QPoint offset);
    QPoint maximumOffset() const;
    // The picture changed size or content: new scroll ranges, and the fitted picture is drawn afresh.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateRanges();

    TDotPlotForm* form_;
    // The fitted picture is the only one drawn whole; it is kept until the picture or the view's size changes.
    QImage fitted_;
};

// The two alignment lines in a fixed cell grid: the numbers in blue, equal columns in red, the cursor's column
// framed in lime.
class DotAlignmentBox : public QWidget {
    Q_OBJECT
public:
    explicit DotAlignmentBox(TDotPlotForm* form);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TDotPlotForm* form_;
};

// The dot plot's two commands, "actionDotPlot" (the picture) and "actionDotPlotChart": each asks for the pair of
// sequence windows and opens a new window with copies of their records.
void RegisterDotPlotCommands();

// "Dot-plot of [X] ... / [Y] ...".
QString DotPlotCaption(const std::string& xName, const std::string& yName);

}  // namespace korva
