#include "graphs/ui/helix_form.h"

#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/settings.h"
#include "graphs/secondary_structure.h"
#include "platform/message_sink.h"
#include "platform/qt/picture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kLetterPixels = 16;   // 12 points on a 96-dpi screen
constexpr int kNumberPixels = 11;   // 8 points
constexpr int kMaxWidth = 480;
constexpr int kMaxHeight = 380;
const QString kRctFilter = QStringLiteral("Residue color table (*.rct)");

QColor qColour(WheelColour c) { return QColor(WheelRed(c), WheelGreen(c), WheelBlue(c)); }

QFont letterFont() {
    QFont font;
    font.setPixelSize(kLetterPixels);
    font.setBold(true);
    return font;
}

const char* kThreeLetter[21] = {"Xaa", "Asp", "Asn", "Thr", "Ser", "Glu", "Gln", "Pro", "Gly", "Ala", "Val",
                                "Cys", "Met", "Ile", "Leu", "Tyr", "Phe", "Lys", "His", "Trp", "Arg"};

}  // namespace

class HelixCanvas : public QWidget {
public:
    explicit HelixCanvas(THelixForm* form) : QWidget(form), form_(form) {
        setMinimumSize(150, 150);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        form_->paintWheel(painter, rect());
    }

private:
    THelixForm* form_;
};

THelixForm::THelixForm(QWidget* parent) : GraphWindowBase(parent) {
    setWindowTitle(QStringLiteral("Alpha helical wheel -> ") + qt::fromCp1252(record_.name));
    auto* layout = new QHBoxLayout(this);
    canvas_ = new HelixCanvas(this);
    layout->addWidget(canvas_, 1);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    auto* control = new QWidget(pages_);
    auto* controls = new QVBoxLayout(control);
    const int length = std::max(record_.length, 1);
    // Compact, so that the window opens at most 480 x 380 with the wheel beside the controls.
    auto* ends = new QFormLayout;
    const auto endBox = [&](const QString& caption) {
        auto* box = new QSpinBox(control);
        box->setRange(1, length);
        ends->addRow(caption, box);
        return box;
    };
    firstBox_ = endBox(QStringLiteral("N-terminus"));
    lastBox_ = endBox(QStringLiteral("C-terminus"));
    controls->addLayout(ends);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(new QLabel(QStringLiteral("Shift helix:"), control));
    auto* up = new QPushButton(QStringLiteral("Up"), control);
    auto* down = new QPushButton(QStringLiteral("Down"), control);
    shiftRow->addWidget(up);
    shiftRow->addWidget(down);
    controls->addLayout(shiftRow);
    lengthLabel_ = new QLabel(control);
    controls->addWidget(lengthLabel_);
    schemeLabel_ = new QLabel(QStringLiteral("Color scheme: Default"), control);
    controls->addWidget(schemeLabel_);
    auto* load = new QPushButton(QStringLiteral("&Load colorscheme"), control);
    auto* bitmap = new QPushButton(QStringLiteral("Save &bitmap"), control);
    auto* picture = new QPushButton(QStringLiteral("Save &picture"), control);
    auto* copy = new QPushButton(QStringLiteral("&Copy"), control);
    auto* close = new QPushButton(QStringLiteral("Close"), control);
    auto* buttons = new QGridLayout;
    buttons->addWidget(load, 0, 0, 1, 2);
    buttons->addWidget(bitmap, 1, 0);
    buttons->addWidget(picture, 1, 1);
    buttons->addWidget(copy, 2, 0);
    buttons->addWidget(close, 2, 1);
    controls->addLayout(buttons);
    controls->addStretch();
    pages_->addTab(control, QStringLiteral("&Control"));

    auto* colourPage = new QWidget(pages_);
    auto* colourLayout = new QVBoxLayout(colourPage);
    colourLayout->addWidget(new QLabel(QStringLiteral("Double-click on residue to set color"), colourPage));
    residueList_ = new QListWidget(colourPage);
    colourLayout->addWidget(residueList_);
    auto* save = new QPushButton(QStringLiteral("&Save colorscheme"), colourPage);
    colourLayout->addWidget(save);
    pages_->addTab(colourPage, QStringLiteral("&Set color"));
    fillResidueList();

    stretch_ = WheelStretch{1, 8}.normalised(length);
    firstBox_->setValue(stretch_.first);
    lastBox_->setValue(stretch_.last);
    connect(firstBox_, &QSpinBox::valueChanged, this, [this](int value) { setStretch(value, lastBox_->value()); });
    connect(lastBox_, &QSpinBox::valueChanged, this, [this](int value) { setStretch(firstBox_->value(), value); });
    connect(up, &QPushButton::clicked, this, &THelixForm::shiftUp);
    connect(down, &QPushButton::clicked, this, &THelixForm::shiftDown);
    connect(load, &QPushButton::clicked, this, [this] { loadColourScheme(); });
    connect(save, &QPushButton::clicked, this, [this] { saveColourScheme(); });
    connect(bitmap, &QPushButton::clicked, this, [this] { saveBitmap(); });
    connect(picture, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(copy, &QPushButton::clicked, this, &THelixForm::copyPicture);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(residueList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseResidueColour(residueList_->row(item)); });
    resize(kMaxWidth, kMaxHeight);
    refresh();
}

QWidget* THelixForm::canvas() const { return canvas_; }

void THelixForm::showEvent(QShowEvent* event) {
    GraphWindowBase::showEvent(event);
    // The window opens no larger than the wheel needs; it may be enlarged afterwards.
    const QSize inside(std::min(width(), kMaxWidth), std::min(height(), kMaxHeight));
    if (QWidget* frame = parentWidget())
        frame->resize(frame->size() - size() + inside);
    resize(inside);
}

void THelixForm::fillResidueList() {
    residueList_->clear();
    for (int index = 1; index <= 20; ++index) {
        const char letter = kStructureResidueOrder[static_cast<size_t>(index - 1)];
        auto* item = new QListWidgetItem(QStringLiteral("  %1  %2").arg(QLatin1String(kThreeLetter[index])).arg(QChar(letter)),
                                         residueList_);
        const QColor colour = qColour(colours_[static_cast<size_t>(index)]);
        item->setBackground(colour);
        item->setForeground(colour.lightness() < 128 ? Qt::white : Qt::black);
    }
}

void THelixForm::setStretch(int first, int last) {
    stretch_ = WheelStretch{first, last}.normalised(record_.length);
    refresh();
}

void THelixForm::shiftUp() {
    stretch_ = stretch_.shiftedUp(record_.length);
    refresh();
}

void THelixForm::shiftDown() {
    stretch_ = stretch_.shiftedDown();
    refresh();
}

void THelixForm::refresh() {
    const QSignalBlocker first(firstBox_), last(lastBox_);
    firstBox_->setValue(stretch_.first);
    lastBox_->setValue(stretch_.last);
    lengthLabel_->setText(QStringLiteral("Length: %1").arg(stretch_.length()));
    canvas_->update();
}

void THelixForm::setResidueColour(int index, const QColor& colour) {
    if (index < 1 || index > 20 || !colour.isValid()) return;
    colours_[static_cast<size_t>(index)] = MakeWheelColour(colour.red(), colour.green(), colour.blue());
    fillResidueList();
    canvas_->update();
}

void THelixForm::chooseResidueColour(int row) {
    if (row < 0 || row >= 20) return;
    QColorDialog dialog(qColour(colours_[static_cast<size_t>(row + 1)]), this);
    if (qt::runModal(dialog) == QDialog::Accepted) setResidueColour(row + 1, dialog.currentColor());
}

bool THelixForm::loadColourScheme(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError("Cannot read " + qt::toCp1252(path));
        return false;
    }
    // Twenty short lines; anything beyond them is not read.
    const QByteArray text = file.read(4096);
    colours_ = ReadWheelColours(std::string_view(text.constData(), static_cast<size_t>(text.size())), colours_);
    schemeLabel_->setText(QStringLiteral("Color scheme: ") + QFileInfo(path).fileName());
    fillResidueList();
    canvas_->update();
    return true;
}

bool THelixForm::saveColourScheme(const QString& path) {
    QFile file(path);
    const std::string text = WriteWheelColours(colours_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        showError("Cannot write " + qt::toCp1252(path));
        return false;
    }
    return true;
}

bool THelixForm::loadColourScheme() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Load residue color table");
    request.filters = {kRctFilter, QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.systemFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    return answer && loadColourScheme(answer->path);
}

bool THelixForm::saveColourScheme() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save residue color table");
    request.filters = {kRctFilter};
    request.folder = qt::fromCp1252(globalSettings().folders.systemFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer) return false;
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".rct");
    return saveColourScheme(path);
}

QString THelixForm::saveBitmap() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save helical wheel as bitmap");
    request.filters = {QStringLiteral("Bitmap (*.bmp)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer) return {};
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bmp");
    const qt::PictureSource wheelPicture{[this](QPainter& painter, const QRect& area) { paintWheel(painter, area); },
                                 shownSize(), windowTitle()};
    if (!qt::pngPicture(wheelPicture).save(path, "BMP")) {
        showError("Cannot write " + qt::toCp1252(path));
        return {};
    }
    return path;
}

QSize THelixForm::shownSize() const { return canvas_->size(); }

double THelixForm::wheelScale(const QRect& area) const {
    // The outer ring with its discs, letters and numbers must fit: a long stretch is shrunk, never enlarged.
    const double reach = WheelOuterRadius(stretch_.length()) + 2.0 * kLetterPixels + kNumberPixels + 4;
    const double half = std::min(area.width(), area.height()) / 2.0;
    return std::min(1.0, half / reach);
}

QPointF THelixForm::residuePoint(int number, QSize size) const {
    const QRect area(QPoint(0, 0), size);
    const std::vector<WheelPoint> points = WheelPoints(record_.sequence(), stretch_);
    if (number < 1 || number > static_cast<int>(points.size())) return {};
    const double scale = wheelScale(area);
    const WheelPoint& p = points[static_cast<size_t>(number - 1)];
    return QRectF(area).center() + QPointF(std::round(p.x), std::round(p.y)) * scale;
}

void THelixForm::paintWheel(QPainter& painter, const QRect& area) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(area).center());
    const double scale = wheelScale(area);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, kWheelCircleDrop), kWheelInnerRadius, kWheelInnerRadius);
    const QFont letters = letterFont();
    QFont numbers;
    numbers.setPixelSize(kNumberPixels);
    const QFontMetrics metrics(letters, painter.device());
    const int wWidth = metrics.horizontalAdvance(QLatin1Char('W'));
    const int disc = wWidth / 2 + 4;
    const std::vector<WheelPoint> points = WheelPoints(record_.sequence(), stretch_);
    // The connecting lines first, so that the discs lie on top of them.
    for (size_t i = 1; i < points.size(); ++i)
        painter.drawLine(QPointF(std::round(points[i - 1].innerX), std::round(points[i - 1].innerY) + kWheelCircleDrop),
                         QPointF(std::round(points[i].innerX), std::round(points[i].innerY) + kWheelCircleDrop));
    for (const WheelPoint& p : points) {
        const double x = std::round(p.x), y = std::round(p.y);
        const QColor colour = qColour(colours_[static_cast<size_t>(StructureResidueIndex(p.residue))]);
        painter.setPen(Qt::black);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(x - disc, y - 1, 2.0 * disc, 2.0 * disc));
        painter.setFont(letters);
        painter.setPen(colour.lightness() < 100 ? Qt::white : Qt::black);
        const QString letter = p.residue == 'I' ? QStringLiteral(" I ") : QString(QChar(p.residue));
        painter.drawText(QRectF(x - disc, y, 2.0 * disc, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, letter);
        painter.setFont(numbers);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x + wWidth + 2, y + 9, 40, kNumberPixels + 4), Qt::AlignLeft | Qt::AlignTop,
                         QString::number(p.number));
    }
    painter.restore();
}

void THelixForm::paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) {
    const double side = std::min(page.width(), page.height() - 3 * line);
    const QRect area(static_cast<int>(page.center().x() - side / 2), static_cast<int>(page.top() + 2 * line),
                     static_cast<int>(side), static_cast<int>(side));
    // Black and white: white discs with black letters.
    const WheelColours shown = colours_;
    if (!colour) colours_.fill(0xFFFFFF);
    paintWheel(painter, area);
    colours_ = shown;
    painter.drawText(QPointF(page.left(), area.bottom() + line),
                     QStringLiteral("Residues %1 - %2 (%3)").arg(stretch_.first).arg(stretch_.last).arg(stretch_.length()));
}

qt::ChildWindow* MakeHelicalWheelWindow(tBaseSeq*) { return new THelixForm; }

}  // namespace korva
