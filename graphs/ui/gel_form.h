#pragma once
// "Simulated 2D gel": a database's proteins (blue), the open sequence windows' sequences (red) and their trimmed
// (green, fuchsia) and phosphorylated (maroon) forms as spots by pI and mass. It is opened from the main window
// alone, a new one each time, and holds no sequence of its own; the engine (graphs/gel_2d.h) computes every spot
// and every number drawn, and one routine paints the screen, the pictures and the printed page.
#include <QPoint>
#include <QString>

#include <string>
#include <vector>

#include "graphs/gel_2d.h"
#include "graphs/ui/graph_window_base.h"
#include "platform/qt/background_job.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRubberBand;
class QToolBar;
class QToolButton;

namespace korva {

class GelCanvas;

class TGel2DForm : public GraphWindowBase {
    Q_OBJECT
public:
    explicit TGel2DForm(QWidget* parent = nullptr);
    ~TGel2DForm() override;

    // --- Commands ----------------------------------------------------------------------------------------------
    // Asks for a database and reads it off the window's thread; false when nothing was started.
    bool loadDatabase();
    // Reads `path` after the header test (error box and nothing changed when it fails); the reading runs on.
    bool startLoading(const QString& path);
    void cancelLoading();
    bool loading() const { return job_.running(); }
    void waitForLoading();
    void importSequences();
    // Imports these records (at most kGelMaxImported) in place of the held ones.
    void importRecords(const std::vector<const SequenceRecord*>& records);
    void askForScale();
    void resetScale();
    // "Save trim graph as &table": asks for a file; the path written, empty when nothing was.
    QString saveTable();
    bool writeTable(const QString& path) const;
    QString saveGraph();

    // --- State -------------------------------------------------------------------------------------------------
    const GelGeometry& geometry() const { return geometry_; }
    GelGeometry& geometry() { return geometry_; }
    const std::vector<GelSpot>& databaseSpots() const { return database_.spots; }
    const std::vector<GelSequence>& imported() const { return imported_; }
    int trimSize() const { return trim_; }
    int trimSteps() const { return steps_; }
    int phosphates() const { return phospho_; }
    void setTrimSize(int t);
    void setTrimSteps(int n);
    void setPhosphates(int k);
    void setLabels(bool on);
    void setTails(bool on);
    void setGrid(bool on);
    void setLarge(bool on);
    bool labels() const { return labels_; }
    bool grid() const { return grid_; }
    // The variants of the display, as the hover and the table export see them.
    GelVariantList variants() const;
    QString panelText(int panel) const;
    QToolButton* trimButton() const { return trimButton_; }
    QToolButton* stepsButton() const { return stepsButton_; }
    QToolButton* phosphoButton() const { return phosphoButton_; }
    QMenu* popupMenu() const { return popup_; }
    QToolBar* toolBar() const { return toolBar_; }
    QWidget* canvas() const;
    QCheckBox* largeBox() const { return large_; }

    // Draws the gel into `area` of any device; dotHalf 0 takes the "Large" choice.
    void paintGel(QPainter& painter, const QRect& area, bool printing, bool colour, int dotHalf) const;

protected:
    void paintPicture(QPainter& painter, const QRect& area) override;
    QSize shownSize() const override;
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    bool followSelection(int, int) override { return false; }
    std::string printName() const override { return "2D-gel"; }
    QString printTitle() const override { return QStringLiteral("Simulated 2-D gel"); }

private:
    friend class GelCanvas;
    void canvasMouse(QEvent* event);
    void hover(QPoint at);
    void refreshCaptions();
    void refresh();

    GelGeometry geometry_;
    GelDatabase database_;
    std::string databasePath_;
    QString databaseStatus_;
    std::vector<GelSequence> imported_;
    int trim_ = 0;
    int steps_ = kGelInitialTrimSteps;
    int phospho_ = 0;
    bool large_on_ = true;
    bool labels_ = false;
    bool tails_ = false;
    bool grid_ = true;

    QToolBar* toolBar_ = nullptr;
    GelCanvas* canvas_ = nullptr;
    QToolButton* trimButton_ = nullptr;
    QToolButton* stepsButton_ = nullptr;
    QToolButton* phosphoButton_ = nullptr;
    QCheckBox* large_ = nullptr;
    QAction* gridButton_ = nullptr;
    QAction* gridItem_ = nullptr;
    QAction* tailsButton_ = nullptr;
    QAction* labelsItem_ = nullptr;
    QMenu* popup_ = nullptr;
    QLabel* panels_[3] = {};
    QRubberBand* band_ = nullptr;
    QPoint dragStart_;
    bool dragging_ = false;
    qt::BackgroundJob job_;
};

// Registered by RegisterGraphCommands: the main window's "&Simulated 2D gel".
qt::ChildWindow* MakeGelWindow(tBaseSeq* opener);

}  // namespace korva
