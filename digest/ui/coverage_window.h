#pragma once
// "Sequence coverage": a coverage map that loads, combines, edits and saves coverage files, with its level grid
// and status panels, and "Edit coverage", the editor of one level. The map is drawn from the engine's display
// list, so the screen, pictures and print show one geometry; it scrolls, and the pointer over a box tells its
// range, mass, label and comment.
#include <QDialog>
#include <QFont>
#include <QWidget>

#include <memory>
#include <vector>

#include "digest/coverage_drawing.h"
#include "digest/coverage_level_editor.h"
#include "digest/coverage_map.h"
#include "platform/qt/child_window.h"
#include "platform/qt/picture.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolButton;

namespace korva {

class tBaseSeq;

// Fonts of the map and the sizes measured from them.
struct CoverageFonts {
    QFont label;
    QFont residue;
};
CoverageFonts DefaultCoverageFonts();
CoverageFontMetrics MeasureCoverageFonts(const CoverageFonts& fonts, QPaintDevice* device = nullptr);
// Paints items of BuildCoverageDrawing.
void PaintCoverageItems(QPainter& painter, const std::vector<CoverageItem>& items, const CoverageFonts& fonts);
QColor CoverageColour(int32_t colour);
int32_t CoverageColourValue(const QColor& colour);

// The map's canvas: as tall as the whole map, inside a scroll area; paints only the lines that are seen.
class CoverageMapView : public QWidget {
    Q_OBJECT
public:
    CoverageMapView(tCovSeq& map, const CoverageFonts& fonts, QWidget* parent = nullptr);
    // Size from the map (after it changed).
    void refit();
    // The text the pointer shows over point p, empty over no box.
    QString tipAt(const QPoint& p);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    tCovSeq& map_;
    CoverageFonts fonts_;
};

class TSeqCovDlg : public qt::ChildWindow {
    Q_OBJECT
public:
    // A map of the opener's sequence when one is given, else empty until a file is loaded.
    explicit TSeqCovDlg(const SequenceRecord* record = nullptr, QWidget* parent = nullptr);
    ~TSeqCovDlg() override;

    tCovSeq& map() { return *map_; }
    int selectedLevel() const { return selected_; }
    void selectLevel(int level);

    // The commands of the window; each repaints the map and refreshes grid and status panels.
    bool loadFile(const QString& path, bool newMap);
    void pasteText(const QString& text, bool newMap);
    bool saveTo(const QString& path);
    void copyPicture();
    qt::PictureSource picture();
    void printMap();
    void editLevel();
    void shiftLevel(bool up);
    void setLabelMode(CoverageLabelMode mode);

    QTableWidget* levelGrid() const { return grid_; }
    CoverageMapView* mapView() const { return view_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QString statusText(int panel) const;

protected:
    bool handleNotice(const qt::Notice& notice) override;

private:
    void askLoad(bool newMap);
    void askSave();
    void refresh();

    std::unique_ptr<tCovSeq> map_;
    CoverageFonts fonts_;
    CoverageMapView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* status_[3] = {};
    QMenu* labelsMenu_ = nullptr;
    int selected_ = 0;
};

class TEdCoverDlg : public QDialog {
    Q_OBJECT
public:
    TEdCoverDlg(const CoverageLevel& level, QWidget* parent = nullptr);

    CoverageLevelEditor& editor() { return editor_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* colourButton() const { return colour_; }
    // The level OK accepted.
    const CoverageLevel& result() const { return result_; }

    void clearCurrentRow();
    void clearAll();
    void pasteClipboard();
    void chooseColour();
    void setColour(int32_t colour);

public slots:
    void accept() override;

private:
    void readGrid();
    void showEditor();

    CoverageLevelEditor editor_;
    CoverageLevel result_;
    QLineEdit* title_ = nullptr;
    QPushButton* colour_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

// The window factory's maker for WindowKind::CoverageMap.
qt::ChildWindow* MakeCoverageWindow(tBaseSeq* opener);

}  // namespace korva
