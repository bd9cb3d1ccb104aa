#pragma once
// What every graph window does with its picture besides showing it: copy it to the clipboard (PNG and SVG),
// save it as an SVG or PNG file, and print it after the "Printing options" question. The windows hand over one
// routine that draws the graph into a rectangle, so the screen, the files, the clipboard and the printer all
// show the same drawing.
#include <QDialog>
#include <QPageLayout>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QRadioButton;
class QWidget;

namespace korva::graphs {

// Draws the graph into `area` of the painter's device.
using GraphPainter = std::function<void(QPainter& painter, const QRect& area)>;

// The SVG text of the drawing at `size`.
QByteArray svgPicture(const GraphPainter& paint, QSize size);
// A white-backed image of the drawing at `size`.
QImage pngPicture(const GraphPainter& paint, QSize size);

// Puts the drawing on the clipboard as image/png and image/svg+xml (and as an image for programs that only
// take pixels).
void copyPicture(const GraphPainter& paint, QSize size);

// Asks for a file name ("Save graph as picture") in the working folder and writes SVG or PNG by the chosen filter
// or the name's extension; a name without one gets the filter's. Tells the user when writing failed. The path
// written, empty when nothing was.
QString savePicture(QWidget* parent, const GraphPainter& paint, QSize size);
// Writes the file; false when it could not be written.
bool writePicture(const QString& path, const GraphPainter& paint, QSize size);

struct PrintOptions {
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    bool colour = true;
};

// "Printing options": printer, orientation and colour or black and white (colour preselected).
class PrintingOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintingOptionsDialog(QPrinter& printer, QWidget* parent = nullptr);
    PrintOptions options() const;
    void setOptions(const PrintOptions& options);

private:
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QRadioButton* blackWhite_;
    QRadioButton* colour_;
};

// Runs the printing options dialog (qt::runModal, so tests can answer it); nothing when it was cancelled.
std::optional<PrintOptions> askPrintOptions(QWidget* parent, QPrinter& printer);

// The printing options, then the PDF file name (a PDF printer) or the system's print dialog: the printer is
// ready for the job and the options are returned; nothing when any of the three was cancelled.
std::optional<PrintOptions> askPrintJob(QWidget* parent, QPrinter& printer);

// The printer every graph window prints with, kept for the run like the printer set-up of the program.
QPrinter& graphPrinter();

}  // namespace korva::graphs
