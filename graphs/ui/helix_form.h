#pragma once
// The helical wheel of a sequence window (slot 19): a stretch of the sequence drawn down the axis of an alpha
// helix, its ends and shift, the residue colours with their ".rct" files, and the picture saved, copied and printed.
#include <QColor>

#include "graphs/helical_wheel.h"
#include "graphs/ui/graph_window_base.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QTabWidget;

namespace korva {

class HelixCanvas;

class THelixForm : public GraphWindowBase {
    Q_OBJECT
public:
    explicit THelixForm(QWidget* parent = nullptr);

    WheelStretch stretch() const { return stretch_; }
    void setStretch(int first, int last);
    void shiftUp();
    void shiftDown();
    const WheelColours& colours() const { return colours_; }
    // Colour of structure residue index 1..20, used at once.
    void setResidueColour(int index, const QColor& colour);
    // Asks for a colour for the residue of a list row (a double click on it).
    void chooseResidueColour(int row);
    // ".rct" files, offered in the system folder; false when nothing was read or written.
    bool loadColourScheme();
    bool saveColourScheme();
    bool loadColourScheme(const QString& path);
    bool saveColourScheme(const QString& path);
    // "Bitmap (*.bmp)": the picture as shown; the path written, empty when nothing was.
    QString saveBitmap();

    QSpinBox* firstBox() const { return firstBox_; }
    QSpinBox* lastBox() const { return lastBox_; }
    QLabel* lengthLabel() const { return lengthLabel_; }
    QLabel* schemeLabel() const { return schemeLabel_; }
    QListWidget* residueList() const { return residueList_; }
    QWidget* canvas() const;
    // Where residue number i of the stretch (1-based) is drawn in an area of `size`, for tests and the mouse.
    QPointF residuePoint(int number, QSize size) const;

    // Draws the wheel into `area`, shrunk so that its outer ring fits.
    void paintWheel(QPainter& painter, const QRect& area) const;

protected:
    void paintPicture(QPainter& painter, const QRect& area) override { paintWheel(painter, area); }
    QSize shownSize() const override;
    void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) override;
    bool followSelection(int, int) override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fillResidueList();
    double wheelScale(const QRect& area) const;

    WheelStretch stretch_;
    WheelColours colours_ = DefaultWheelColours();
    QTabWidget* pages_;
    HelixCanvas* canvas_;
    QSpinBox* firstBox_;
    QSpinBox* lastBox_;
    QLabel* lengthLabel_;
    QLabel* schemeLabel_;
    QListWidget* residueList_;
};

qt::ChildWindow* MakeHelicalWheelWindow(tBaseSeq* opener);

}  // namespace korva
