#pragma once
// Pictures of what a window draws: SVG for programs that keep it sharp at any size, PNG for those that take
// pixels. The window hands over one routine that draws into a rectangle, so the screen, the files and the
// clipboard show the same drawing.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QWidget;

namespace korva::qt {

// Draws the picture into `area` of the painter's device.
using PicturePainter = std::function<void(QPainter& painter, const QRect& area)>;

struct PictureSource {
    PicturePainter paint;
    QSize size;
    QString title;   // the SVG document's title
};

// The SVG text of the drawing on a white ground.
QByteArray svgPicture(const PictureSource& picture);
// The drawing on a white ground.
QImage pngPicture(const PictureSource& picture);

// Puts the drawing on the clipboard as image/png and image/svg+xml, and as an image for programs that only
// take pixels.
void copyPicture(const PictureSource& picture);

enum class PictureFormat { Svg, Png };
// SVG for a name ending in ".svg" (any case), else PNG.
PictureFormat pictureFormatOf(const QString& path);

// Writes the picture through a temporary file, so a failed write leaves an older file whole. False when it could
// not be written.
bool writePicture(const QString& path, const PictureSource& picture, PictureFormat format);
inline bool writePicture(const QString& path, const PictureSource& picture) {
    return writePicture(path, picture, pictureFormatOf(path));
}

// Asks for a file name (`dialogTitle`, starting in `folder`) offering SVG, then PNG, then all files; a name without
// an extension gets the chosen filter's (SVG for "All files"). Writes the picture and tells the user when that
// failed. The path written, empty when nothing was.
QString savePicture(QWidget* parent, const PictureSource& picture, const QString& dialogTitle, const QString& folder);

}  // namespace korva::qt
