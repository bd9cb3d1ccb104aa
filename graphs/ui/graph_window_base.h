#pragma once
// What every graph window does with its picture besides showing it: copy it to the clipboard (PNG and SVG), save
// it as an SVG or PNG file, and print it through the program's print services (the shared printer, "Printing
// options", PDF files and the preview), in colour or black and white. A graph window hands over how it draws
// itself into a rectangle and how its printed page is laid out; the parent's copy, print and selection notices
// arrive here.
#include <QPageLayout>
#include <QRectF>
#include <QSize>

#include <string>

#include "core/ui/base_seq_window.h"
#include "platform/qt/picture.h"
#include "platform/qt/print_service.h"

class QPainter;
class QPrinter;

namespace korva {

namespace graphs {

// How a graph goes onto paper when a caller, not the "Printing options", decides.
struct PrintOptions {
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    bool colour = true;
};

}  // namespace graphs

class GraphWindowBase : public tBaseSeq {
    Q_OBJECT
public:
    explicit GraphWindowBase(QWidget* parent = nullptr);

    // The graph as shown, on the clipboard; says "Graph copied to clipboard".
    void copyPicture();
    // "Save graph as picture" in the working folder: SVG or PNG. The path written, empty when nothing was.
    QString savePicture();
    // Print (Ctrl+P): the shared "Printing options", then the printer, a PDF file or the preview. False when
    // nothing was printed.
    bool printWindow();
    // Prints on `printer` in the orientation and colour given; the printer keeps its own orientation afterwards.
    bool printTo(QPrinter& printer, const graphs::PrintOptions& options);

    bool handleNotice(const qt::Notice& notice) override;

protected:
    // Draws the graph as shown into `area` of any device.
    virtual void paintPicture(QPainter& painter, const QRect& area) = 0;
    // The size the graph is shown at; empty while the window has not been laid out.
    virtual QSize shownSize() const = 0;
    // Lays out the printed graph below the caption. `page` is in units of a 96-dpi screen, `line` the caption's
    // line height; the painter holds the 10-point text font. `colour` false prints black and white.
    virtual void paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) = 0;
    // The parent's selection, first <= last; false when the window does not follow it.
    virtual bool followSelection(int first, int last) = 0;
    // The print job's name after "KORVA - ": the window's caption unless a window says otherwise.
    virtual std::string printName() const;
    // The title centred above the printed graph: the window's caption unless a window says otherwise.
    virtual QString printTitle() const { return windowTitle(); }

private:
    qt::PictureSource picture();
    qt::PrintBody printBody();
};

}  // namespace korva
