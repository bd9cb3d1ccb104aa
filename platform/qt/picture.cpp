#include "platform/qt/picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva::qt {

namespace {

QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

QByteArray svgPicture(const PictureSource& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(picture.size);
    generator.setViewBox(QRect(QPoint(0, 0), picture.size));
    generator.setTitle(picture.title);
    QPainter painter(&generator);
    painter.fillRect(QRect(QPoint(0, 0), picture.size), Qt::white);
    picture.paint(painter, QRect(QPoint(0, 0), picture.size));
    painter.end();
    return bytes;
}

QImage pngPicture(const PictureSource& picture) {
    QImage image(picture.size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.paint(painter, QRect(QPoint(0, 0), picture.size));
    painter.end();
    return image;
}

void copyPicture(const PictureSource& picture) {
    const QImage image = pngPicture(picture);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngBytes(image));
    data->setData(QStringLiteral("image/svg+xml"), svgPicture(picture));
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

PictureFormat pictureFormatOf(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0 ? PictureFormat::Svg
                                                                                            : PictureFormat::Png;
}

bool writePicture(const QString& path, const PictureSource& picture, PictureFormat format) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = format == PictureFormat::Svg ? svgPicture(picture) : pngBytes(pngPicture(picture));
    if (bytes.isEmpty() || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString savePicture(QWidget* parent, const PictureSource& picture, const QString& dialogTitle, const QString& folder) {
    DialogRequest request;
    request.kind = DialogRequest::Kind::SaveFile;
    request.title = dialogTitle;
    request.filters = {QStringLiteral("SVG picture (*.svg)"), QStringLiteral("PNG picture (*.png)"),
                       QStringLiteral("All files (*)")};
    request.folder = folder;
    const std::optional<DialogAnswer> answer = askUser(parent, request);
    if (!answer || answer->path.isEmpty()) return {};
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty()) path += answer->filterIndex == 1 ? QStringLiteral(".png") : QStringLiteral(".svg");
    if (!writePicture(path, picture)) {
        showError(toCp1252(QStringLiteral("Cannot write ") + path));
        return {};
    }
    return path;
}

}  // namespace korva::qt
