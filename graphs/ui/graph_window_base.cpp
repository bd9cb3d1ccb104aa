#include "graphs/ui/graph_window_base.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>

#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/print_device.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Printed graphs are laid out in units of a 96-dpi screen and scaled onto the printer, so a page looks the same
// on every printer and in every PDF.
constexpr int kPrintDpi = 96;
constexpr int kCaptionPixels = 19;   // 14 points at 96 dpi
constexpr int kTextPixels = 13;      // 10 points
// A window not laid out yet (opened and copied from a script) is pictured at this size.
constexpr QSize kFallbackPictureSize(800, 500);

}  // namespace

GraphWindowBase::GraphWindowBase(QWidget* parent) : tBaseSeq(Source::Parent, parent) {}

std::string GraphWindowBase::printName() const { return qt::toCp1252(windowTitle()); }

qt::PictureSource GraphWindowBase::picture() {
    const QSize shown = shownSize();
    return {[this](QPainter& painter, const QRect& area) { paintPicture(painter, area); },
            shown.isEmpty() ? kFallbackPictureSize : shown, QStringLiteral("korva graph")};
}

void GraphWindowBase::copyPicture() {
    qt::copyPicture(picture());
    messages().showTransient("Graph copied to clipboard", 20);
}

QString GraphWindowBase::savePicture() {
    return qt::savePicture(this, picture(), QStringLiteral("Save graph as picture"),
                           qt::fromCp1252(globalSettings().folders.workingFolder));
}

qt::PrintBody GraphWindowBase::printBody() {
    // The abort box lets events run while the job prints: a window closed meanwhile prints nothing more.
    QPointer<GraphWindowBase> window = this;
    return [window](PrintPage& page, bool colour) {
        auto* device = dynamic_cast<qt::QtPrintDevice*>(page.device);
        if (!device || !window) return;
        QPainter& painter = device->painter();
        painter.save();
        const double scale = device->resolutionX() / static_cast<double>(kPrintDpi);
        painter.scale(scale, scale);
        const QRectF area(0, 0, device->pageWidth() / scale, device->pageHeight() / scale);
        QFont caption = painter.font();
        caption.setPixelSize(kCaptionPixels);
        painter.setFont(caption);
        painter.setPen(Qt::black);
        const double line = QFontMetricsF(caption, painter.device()).height();
        painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignHCenter, window->printTitle());
        QFont text = caption;
        text.setPixelSize(kTextPixels);
        painter.setFont(text);
        window->paintPrintedGraph(painter, area, line, colour);
        painter.restore();
    };
}

bool GraphWindowBase::printWindow() { return qt::printWithOptions(this, printName(), printBody()); }

bool GraphWindowBase::printTo(QPrinter& printer, const graphs::PrintOptions& options) {
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(options.orientation);
    const bool printed = qt::runPrintJob(printer, printName(), printBody(), options.colour, false);
    printer.setPageOrientation(before);
    return printed;
}

bool GraphWindowBase::handleNotice(const qt::Notice& notice) {
    using N = qt::Notification;
    switch (notice.id) {
        case N::CopyToClipboard:
        case N::CopyAsGraphics:
            copyPicture();
            return true;
        case N::PrintWindow:
            printWindow();
            return true;
        case N::SelectionChanged: {
            const qt::SelectionNotice selection = qt::SelectionNotice::decode(notice);
            return followSelection(std::min(selection.first, selection.last), std::max(selection.first, selection.last));
        }
        default:
            return tBaseSeq::handleNotice(notice);
    }
}

}  // namespace korva
