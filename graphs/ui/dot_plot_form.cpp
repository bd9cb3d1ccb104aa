/*
 * Shows two sequence records compared residue pair by residue pair as a grey picture, with
 * controls for the window, cut-off, magnification, matrix and grey, a cross cursor with its
 * alignment read-out, and copy, save and print. The constructor copies the two records, builds the
 * controls and calls recompute. recompute stops any running job, drops the old levels and starts
 * ComputeDotPlotLevels on copies of the residues and a snapshot of the parameters; the finished
 * levels come back through the job's second callback, which calls pictureChanged. DotPlotCanvas
 * paints only the scrolled-in region through renderRegion or renderRegionAt, which reduce each
 * pixel's block of residue pairs to its darkest level. Each setter clamps its value, moves its
 * control while updatingControls_ is set, then recomputes or repaints. The cursor is held in
 * picture pixels, and updateAlignment turns it into residues.
 */
#include "graphs/ui/dot_plot_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/picture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// The largest side of a picture saved, copied or printed whole; a larger one is scaled down to it, darkest dots
// kept, rather than held as gigabytes of pixels.
constexpr int kWholePictureLimit = 4096;
// Half the length of each arm of the cross, in pixels; moveCursor also uses it to place a first
// cross this far into the view.
constexpr int kCrossHalf = 15;

// A negative length gives an empty view, and a length above kMaxResidues is cut down to
// kMaxResidues.
std::string_view residuesOf(const SequenceRecord& record) {
    return {record.residues.data(), static_cast<size_t>(std::clamp(record.length, 0, kMaxResidues))};
}

// The same DotGrey value goes into all three channels, so every dot is a neutral grey.
QRgb greyOf(int level, int gray) {
    const int g = DotGrey(level, gray);
    return qRgb(g, g, g);
}

}  // namespace

// Each name is cut to its first 20 bytes before it is converted from CP1252; a shorter name is
// used whole.
QString DotPlotCaption(const std::string& xName, const std::string& yName) {
    return QStringLiteral("Dot-plot of [X] ") + qt::fromCp1252(xName.substr(0, 20)) + QStringLiteral(" / [Y] ") +
           qt::fromCp1252(yName.substr(0, 20));
}

// X is record_ and Y is the second sequence named while the window is made; when there is none, Y
// is a copy of X and the sequence is plotted against itself.
TDotPlotForm::TDotPlotForm(QWidget* parent) : GraphWindowBase(parent) {
    if (const SequenceRecord* second = SecondSequence()) second_ = *second;
    else second_ = record_;
    setObjectName(QStringLiteral("TDotPlotForm"));
    setWindowTitle(DotPlotCaption(record_.name, second_.name));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    // The slider runs from 0 to kDotPlotMaxCutoff and starts at the current parameter.
    cutoffSlider_ = new QSlider(Qt::Horizontal, this);
    cutoffSlider_->setObjectName(QStringLiteral("cutoffSlider"));
    cutoffSlider_->setRange(0, kDotPlotMaxCutoff);
    cutoffSlider_->setValue(parameters_.cutoff);
    cutoffSlider_->setMinimumWidth(120);
    cutoffValue_ = new QLabel(this);
    cutoffValue_->setObjectName(QStringLiteral("cutoffValue"));
    cutoffValue_->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000")));
    top->addWidget(label(QStringLiteral("Cutoff:"), cutoffSlider_));
    top->addWidget(cutoffSlider_);
    top->addWidget(cutoffValue_);

    windowBox_ = new QComboBox(this);
    windowBox_->setObjectName(QStringLiteral("windowBox"));
    // Both this line and setWindowSize select an item with window / 2. That index only works
    // because the items are consecutive odd sizes from the smallest: when the list opens with 1,
    // windows 1, 3 and 5 are items 0, 1 and 2.
    for (int w = kDotPlotMinWindow; w <= kDotPlotMaxWindow; w += 2) windowBox_->addItem(QString::number(w), w);
    windowBox_->setCurrentIndex(parameters_.window / 2);
    top->addWidget(label(QStringLiteral("Window:"), windowBox_));
    top->addWidget(windowBox_);

    magBox_ = new QComboBox(this);
    magBox_->setObjectName(QStringLiteral("magnificationBox"));
    magBox_->addItem(QStringLiteral("1x"), 1);
    magBox_->addItem(QStringLiteral("2x"), 2);
    // The item data is what setMagnification receives: 1, 2 or kDotPlotFit. setMagnification maps
    // Fit back to index 2.
    magBox_->addItem(QStringLiteral("Fit"), kDotPlotFit);
    top->addWidget(label(QStringLiteral("Mag:"), magBox_));
    top->addWidget(magBox_);

    matrixBox_ = new QComboBox(this);
    matrixBox_->setObjectName(QStringLiteral("matrixBox"));
    // Index 1 means identity to the change handler. "PAM250" stands for whichever homology matrix
    // is chosen in the pop-up's submenu.
    matrixBox_->addItems({QStringLiteral("PAM250"), QStringLiteral("Identity")});
    top->addWidget(label(QStringLiteral("Matrix:"), matrixBox_));
    top->addWidget(matrixBox_);

    graySlider_ = new QSlider(Qt::Horizontal, this);
    graySlider_->setObjectName(QStringLiteral("graySlider"));
    graySlider_->setRange(0, kDotPlotMaxGray);
    graySlider_->setMaximumWidth(100);
    top->addWidget(label(QStringLiteral("Gray:"), graySlider_));
    top->addWidget(graySlider_);

    cursorLabel_ = new QLabel(this);
    cursorLabel_->setObjectName(QStringLiteral("cursorLabel"));
    cursorLabel_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    top->addWidget(cursorLabel_);
    top->addStretch(1);

    canvas_ = new DotPlotCanvas(this);
    layout->addWidget(canvas_, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    bottom->addWidget(new QLabel(QStringLiteral("Cursor:"), this));
    // Each button auto-repeats while held, and each repeat moves the cross one picture pixel.
    auto arrow = [this, bottom](const char* name, Qt::ArrowType type, int dx, int dy) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, dx, dy] { moveCursor(dx, dy); });
        bottom->addWidget(b);
    };
    arrow("cursorUp", Qt::UpArrow, 0, -1);
    arrow("cursorDown", Qt::DownArrow, 0, 1);
    arrow("cursorLeft", Qt::LeftArrow, -1, 0);
    arrow("cursorRight", Qt::RightArrow, 1, 0);
    alignment_ = new DotAlignmentBox(this);
    bottom->addWidget(alignment_, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLine"));
    layout->addWidget(status_);

    // DotPlotCanvas opens this menu from its context-menu event.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("dotPlotPopup"));
    popup_->addAction(QStringLiteral("&Top edge"), this, [this] { scrollToEdge(Qt::TopEdge); });
    popup_->addAction(QStringLiteral("&Bottom edge"), this, [this] { scrollToEdge(Qt::BottomEdge); });
    popup_->addAction(QStringLiteral("&Left edge"), this, [this] { scrollToEdge(Qt::LeftEdge); });
    popup_->addAction(QStringLiteral("&Right edge"), this, [this] { scrollToEdge(Qt::RightEdge); });
    QMenu* homology = popup_->addMenu(QStringLiteral("&Homology matrix"));
    // The two checkable actions act as a pair; setChemical sets both checks on every call.
    pamAction_ = homology->addAction(QStringLiteral("P&AM 250 matrix"), this, [this] { setChemical(false); });
    chemicalAction_ = homology->addAction(QStringLiteral("&Chemical similarity"), this, [this] { setChemical(true); });
    pamAction_->setCheckable(true);
    chemicalAction_->setCheckable(true);
    pamAction_->setChecked(true);
    popup_->addAction(QStringLiteral("&Copy picture"), this, [this] { copyPicture(); });
    popup_->addAction(QStringLiteral("&Save to disk"), this, [this] { saveToDisk(); });
    popup_->addAction(QStringLiteral("&Print"), this, [this] { printWindow(); });
    popup_->addAction(QStringLiteral("&Close"), this, [this] { closeWindow(); });

    // While a setter moves a control itself, updatingControls_ is true, so the resulting signal
    // does not call the setter a second time.
    connect(cutoffSlider_, &QSlider::valueChanged, this, [this](int v) {
        if (!updatingControls_) setCutoff(v);
    });
    connect(graySlider_, &QSlider::valueChanged, this, [this](int v) {
        if (!updatingControls_) setGray(v);
    });
    connect(windowBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updatingControls_) setWindowSize(windowBox_->itemData(index).toInt());
    });
    connect(magBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updatingControls_) setMagnification(magBox_->itemData(index).toInt());
    });
    connect(matrixBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updatingControls_) setIdentity(index == 1);
    });

    // The cursor starts at -1, so the first updateAlignment leaves both lines empty. recompute
    // comes last, after every control it touches exists.
    updateCutoffLabel();
    updateAlignment();
    resize(720, 560);
    recompute();
}

// Stopping the job first matters because its callbacks capture `this` and must not run once the
// window's members are gone.
TDotPlotForm::~TDotPlotForm() { job_.stop(); }

std::string_view TDotPlotForm::xResidues() const { return residuesOf(record_); }
std::string_view TDotPlotForm::yResidues() const { return residuesOf(second_); }

// --- Parameters ----------------------------------------------------------------------------------------------

void TDotPlotForm::setWindowSize(int window) {
    // OR-ing with 1 makes the size odd before it is clamped; for example 4 becomes 5. The cut-off
    // is rescaled while the old window is still in parameters_, because ProportionalCutoff takes
    // both the old and the new size.
    window = std::clamp(window | 1, kDotPlotMinWindow, kDotPlotMaxWindow);
    if (window == parameters_.window) return;
    parameters_.cutoff = ProportionalCutoff(parameters_.cutoff, parameters_.window, window);
    parameters_.window = window;
    // Both controls are moved under one guard, so neither fires its setter. The cut-off label is
    // then refreshed by hand.
    updatingControls_ = true;
    windowBox_->setCurrentIndex(window / 2);
    cutoffSlider_->setValue(parameters_.cutoff);
    updatingControls_ = false;
    updateCutoffLabel();
    recompute();
}

void TDotPlotForm::setCutoff(int cutoff) {
    // Out-of-range input is clamped, and an unchanged value returns early without recomputing.
    cutoff = std::clamp(cutoff, 0, kDotPlotMaxCutoff);
    if (cutoff == parameters_.cutoff) return;
    parameters_.cutoff = cutoff;
    updatingControls_ = true;
    cutoffSlider_->setValue(cutoff);
    updatingControls_ = false;
    updateCutoffLabel();
    recompute();
}

void TDotPlotForm::setMagnification(int m) {
    // Any value other than 1 or 2 becomes Fit. The combo index is 0 for 1x, 1 for 2x and 2 for
    // Fit.
    if (m != 1 && m != 2) m = kDotPlotFit;
    if (m == magnification_) return;
    const double before = scale();
    magnification_ = m;
    updatingControls_ = true;
    magBox_->setCurrentIndex(m == kDotPlotFit ? 2 : m - 1);
    updatingControls_ = false;
    // The cross stays on its residues.
    if (cursor_.x() >= 0) {
        // `before` was read under the old magnification, so the ratio carries the cross to the
        // same residues. For example, going from 1x to 2x turns (100, 40) into (200, 80). In Fit
        // the scale also depends on the view's size.
        const double ratio = scale() / before;
        cursor_ = QPoint(static_cast<int>(cursor_.x() * ratio), static_cast<int>(cursor_.y() * ratio));
    }
    // The levels do not depend on magnification, so only the scroll ranges, the cached fitted
    // picture and the alignment are refreshed; nothing is recomputed.
    pictureChanged();
}

void TDotPlotForm::setIdentity(bool identity) {
    if (identity == identity_) return;
    identity_ = identity;
    updatingControls_ = true;
    matrixBox_->setCurrentIndex(identity ? 1 : 0);
    updatingControls_ = false;
    recompute();
}

// Both checks are set even when the choice is unchanged, so clicking the already-checked item,
// which unchecks it, ends checked again. With identity on, the chemical choice does not reach the
// matrix (see recompute), so no recompute is needed.
void TDotPlotForm::setChemical(bool chemical) {
    pamAction_->setChecked(!chemical);
    chemicalAction_->setChecked(chemical);
    if (chemical == chemical_) return;
    chemical_ = chemical;
    if (!identity_) recompute();
}

// The grey setting goes through a full recompute, like the parameters that shape the levels.
void TDotPlotForm::setGray(int gray) {
    gray = std::clamp(gray, 0, kDotPlotMaxGray);
    if (gray == parameters_.gray) return;
    parameters_.gray = gray;
    updatingControls_ = true;
    graySlider_->setValue(gray);
    updatingControls_ = false;
    recompute();
}

void TDotPlotForm::updateCutoffLabel() { cutoffValue_->setText(QString::number(parameters_.cutoff)); }

void TDotPlotForm::recompute() {
    // Identity wins over chemical, and chemical wins over PAM250.
    parameters_.matrix = identity_ ? DotPlotMatrix::Identity : chemical_ ? DotPlotMatrix::Chemical : DotPlotMatrix::Pam250;
    // The old picture goes first: two of them at once would double the memory of a large pair.
    job_.stop();
    // Until the new levels arrive, the view shows white with its scale marks under a wait cursor.
    levels_.reset();
    progress_ = 0;
    canvas_->viewport()->setCursor(Qt::WaitCursor);
    pictureChanged();
    // The residues and a snapshot of the parameters are copied into the job, so the computation
    // reads no member that the window may change meanwhile.
    const std::string x(xResidues());
    const std::string y(yResidues());
    const DotPlotParameters parameters = parameters_;
    // The first callback computes the levels, passing a progress callback and the job's cancel
    // flag, so stop() can cut a long computation short. The second callback takes the finished
    // levels.
    job_.start(
        [this, x, y, parameters](qt::JobControl& control) {
            return std::make_shared<const DotPlotLevels>(ComputeDotPlotLevels(
                x, y, parameters,
                [this, &control](int percent) {
                    // Only percentages that are multiples of 5 are posted, which keeps status
                    // updates to at most 21 per computation.
                    if (percent % 5 == 0)
                        control.post([this, percent] {
                            progress_ = percent;
                            status_->setText(statusText());
                        });
                },
                &control.cancelFlag()));
        },
        [this](std::shared_ptr<const DotPlotLevels> levels) {
            levels_ = std::move(levels);
            canvas_->viewport()->setCursor(Qt::CrossCursor);
            pictureChanged();
        });
}

// While a job runs, each pass waits for work and then processes events for up to 50 ms, so the
// posted progress and the result callback get to run. When no job is running, it returns at once.
void TDotPlotForm::waitForPicture() {
    while (job_.running()) {
        job_.waitForWork();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void TDotPlotForm::pictureChanged() {
    canvas_->pictureChanged();
    updateAlignment();
}

// --- Geometry ------------------------------------------------------------------------------------------------

int TDotPlotForm::labelWidth() const { return QFontMetrics(font()).horizontalAdvance(QStringLiteral("1000")); }
int TDotPlotForm::labelHeight() const { return QFontMetrics(font()).height(); }

// At 1x and 2x the scale is the magnification itself. For Fit, each axis divides the view, less
// its label and 10 pixels, by length + 1, and the smaller result wins. For example, an 800x600
// view with 40-pixel labels, a 16-pixel line height, X of 1000 and Y of 500 gives sx = 750/1001 ≈
// 0.75 and sy = 574/501 ≈ 1.15, so the scale is 0.75. The max(1, …) guards an empty sequence, and
// 0.01 is the floor.
double TDotPlotForm::scale() const {
    if (magnification_ != kDotPlotFit) return magnification_;
    const QSize view = canvas_->viewport()->size();
    const double sx = (view.width() - labelWidth() - 10.0) / std::max<double>(1, record_.length + 1);
    const double sy = (view.height() - labelHeight() - 10.0) / std::max<double>(1, second_.length + 1);
    return std::max(0.01, std::min(sx, sy));
}

QSize TDotPlotForm::pictureSize() const { return pictureSizeAt(scale()); }

// The extra residue is column and row 0, which stays blank. The 8 pixels leave room for the tick
// marks. For example, X of 1000 at 2x is 2002 pixels plus the label width plus 8.
QSize TDotPlotForm::pictureSizeAt(double s) const {
    return {labelWidth() + static_cast<int>(std::ceil((record_.length + 1) * s)) + 8,
            labelHeight() + static_cast<int>(std::ceil((second_.length + 1) * s)) + 8};
}

// In Fit, a negative pixel counts as residue 0.
int TDotPlotForm::residueAt(int picturePixel) const {
    if (magnification_ != kDotPlotFit) return DotResidueAt(picturePixel, magnification_);
    return picturePixel < 0 ? 0 : static_cast<int>(std::floor(picturePixel / scale()));
}

QImage TDotPlotForm::renderRegion(QPoint origin, QSize size) const {
    // The view's picture is the plain render with the cross added on top.
    QImage image = renderRegionAt(origin, size, scale());
    QPainter painter(&image);
    paintCross(painter, origin);
    return image;
}

// Every pixel column and row is mapped to an inclusive range of residues. At s = 0.5, X = 10
// covers residues 20 to max(22 - 1, 20) = 21. At s = 2, X = 10 and X = 11 both cover residue 5. X
// = 0 gives first 1 and last 0, so it is skipped and residue 0 stays white.
QImage TDotPlotForm::renderRegionAt(QPoint origin, QSize size, double s) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const DotPlotLevels* levels = levels_.get();
    if (levels && !levels->levels.empty()) {
        const int gray = parameters_.gray;
        const int lenX = levels->lenX;
        const int lenY = levels->lenY;
        // The residues each pixel column covers: one at 1x and 2x, a block when the picture is scaled down, whose
        // darkest dot is drawn so that a line survives the scaling.
        std::vector<int> firstI(static_cast<size_t>(size.width())), lastI(static_cast<size_t>(size.width()));
        for (int px = 0; px < size.width(); ++px) {
            const int X = origin.x() + px;
            firstI[static_cast<size_t>(px)] = std::max(1, static_cast<int>(std::floor(X / s)));
            lastI[static_cast<size_t>(px)] = std::min(lenX, std::max(static_cast<int>(std::floor((X + 1) / s)) - 1,
                                                                      static_cast<int>(std::floor(X / s))));
        }
        for (int py = 0; py < size.height(); ++py) {
            const int Y = origin.y() + py;
            const int j0 = std::max(1, static_cast<int>(std::floor(Y / s)));
            const int j1 = std::min(lenY, std::max(static_cast<int>(std::floor((Y + 1) / s)) - 1,
                                                   static_cast<int>(std::floor(Y / s))));
            // A row with no residue, such as row 0 or rows past lenY, keeps only its white.
            if (j0 > j1) continue;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
            for (int px = 0; px < size.width(); ++px) {
                const int i0 = firstI[static_cast<size_t>(px)];
                const int i1 = lastI[static_cast<size_t>(px)];
                if (i0 > i1) continue;
                int level = 0;
                for (int j = j0; j <= j1; ++j) {
                    // The levels are stored row by row, lenX bytes per Y residue, and residues
                    // count from 1, hence the -1 on both indices.
                    const uint8_t* row = levels->levels.data() + static_cast<size_t>(j - 1) * static_cast<size_t>(lenX);
                    for (int i = i0; i <= i1; ++i) level = std::max<int>(level, row[i - 1]);
                }
                // A level of 0 leaves the pixel white.
                if (level > 0) line[px] = greyOf(level, gray);
            }
        }
    }
    // The marks are drawn after the dots, so no dot covers them.
    QPainter painter(&image);
    painter.setFont(font());
    paintMarks(painter, origin, s);
    return image;
}

void TDotPlotForm::paintCross(QPainter& painter, QPoint origin) const {
    // A negative x means no cross has been placed yet.
    if (cursor_.x() < 0) return;
    painter.save();
    // The cross in the inverse of what lies under it, so it shows on white and on black alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QColor(Qt::white));
    const QPoint c = cursor_ - origin;
    painter.drawLine(c.x() - kCrossHalf, c.y(), c.x() + kCrossHalf, c.y());
    // The vertical arm skips the centre pixel, which the horizontal arm has already inverted;
    // drawing it twice would invert it back.
    painter.drawLine(c.x(), c.y() - kCrossHalf, c.x(), c.y() - 1);
    painter.drawLine(c.x(), c.y() + 1, c.x(), c.y() + kCrossHalf);
    painter.restore();
}

// The painter is shifted by the origin, so the marks are laid out in whole-picture coordinates and
// only the part inside the image shows. Y's marks stand right of the plot and X's marks below it;
// labelled marks are red with their number, the others blue.
void TDotPlotForm::paintMarks(QPainter& painter, QPoint origin, double s) const {
    painter.save();
    painter.translate(-origin);
    const int right = static_cast<int>(std::ceil((record_.length + 1) * s));
    const int below = static_cast<int>(std::ceil((second_.length + 1) * s));
    const QFontMetrics metrics(painter.font());
    for (const DotScaleMark& mark : DotScaleMarks(second_.length)) {
        const int y = static_cast<int>(mark.position * s);
        painter.setPen(mark.labelled ? Qt::red : Qt::blue);
        painter.drawLine(right + 1, y, right + 5, y);
        if (mark.labelled) painter.drawText(QPoint(right + 6, y + metrics.ascent() / 2), QString::number(mark.position));
    }
    for (const DotScaleMark& mark : DotScaleMarks(record_.length)) {
        const int x = static_cast<int>(mark.position * s);
        painter.setPen(mark.labelled ? Qt::red : Qt::blue);
        painter.drawLine(x, below + 1, x, below + 5);
        if (mark.labelled) {
            const QString text = QString::number(mark.position);
            painter.drawText(QPoint(x - metrics.horizontalAdvance(text) / 2, below + 5 + metrics.ascent()), text);
        }
    }
    painter.restore();
}

QImage TDotPlotForm::wholePicture(int limit) const {
    double s = scale();
    const QSize full = pictureSizeAt(s);
    if (full.width() > limit || full.height() > limit) {
        // Too large to hold whole: the scale at which it fits `limit` pixels a side, darkest dots kept.
        const double sx = (limit - labelWidth() - 10.0) / std::max<double>(1, record_.length + 1);
        const double sy = (limit - labelHeight() - 10.0) / std::max<double>(1, second_.length + 1);
        s = std::max(0.01, std::min(sx, sy));
    }
    // The whole picture is rendered from the origin without the cross.
    return renderRegionAt(QPoint(0, 0), pictureSizeAt(s), s);
}

// --- Cursor and alignment ------------------------------------------------------------------------------------

void TDotPlotForm::placeCursor(QPoint picturePoint) {
    // Both coordinates are clamped at 0, so a placed cross never goes back to the "none" value -1.
    cursor_ = QPoint(std::max(0, picturePoint.x()), std::max(0, picturePoint.y()));
    updateAlignment();
    canvas_->viewport()->update();
}

void TDotPlotForm::moveCursor(int dx, int dy) {
    // With no cross yet, the first arrow press starts it kCrossHalf pixels inside the view's
    // top-left corner, then applies the step.
    if (cursor_.x() < 0) cursor_ = canvas_->scrollOffset() + QPoint(kCrossHalf, kCrossHalf);
    placeCursor(cursor_ + QPoint(dx, dy));
}

void TDotPlotForm::updateAlignment() {
    if (cursor_.x() < 0) {
        xLine_.clear();
        yLine_.clear();
    } else {
        // max(1, length) keeps the clamp's range valid for an empty sequence.
        const int x = std::clamp(residueAt(cursor_.x()), 1, std::max(1, record_.length));
        const int y = std::clamp(residueAt(cursor_.y()), 1, std::max(1, second_.length));
        xLine_ = qt::fromCp1252(DotAlignmentLine('X', xResidues(), x));
        yLine_ = qt::fromCp1252(DotAlignmentLine('Y', yResidues(), y));
    }
    cursorLabel_->setText(cursorText());
    status_->setText(statusText());
    alignment_->update();
}

QString TDotPlotForm::cursorText() const {
    // The read-out follows the mouse in picture pixels, not the cross; it shows 0, 0 until the
    // mouse has been over the picture.
    const QPoint at = mouse_.x() >= 0 ? mouse_ : QPoint(0, 0);
    return QString::asprintf("X:%4d Y:%4d", at.x(), at.y());
}

QString TDotPlotForm::statusText() const {
    // While computing, the status shows only the progress.
    if (job_.running()) return QStringLiteral("Computing the dot plot... %1%").arg(progress_);
    if (mouse_.x() < 0) return {};
    const int x = residueAt(mouse_.x());
    const int y = residueAt(mouse_.y());
    auto name = [](std::string_view residues, int p) {
        // A position outside the sequence, including residue 0 in the margin, shows as "-".
        if (p < 1 || p > static_cast<int>(residues.size())) return QStringLiteral("-");
        return QString::number(p) + QLatin1Char(' ') + QLatin1Char(residues[static_cast<size_t>(p - 1)]);
    };
    QString text = QStringLiteral("X: ") + name(xResidues(), x) + QStringLiteral("   Y: ") + name(yResidues(), y);
    // The level is shown only when levels exist, the pair lies inside them and the level is above
    // 0.
    if (levels_ && x >= 1 && y >= 1 && x <= levels_->lenX && y <= levels_->lenY && levels_->at(x, y) > 0)
        text += QStringLiteral("   level %1").arg(levels_->at(x, y));
    return text;
}

void TDotPlotForm::mouseOverPicture(QPoint picturePoint) {
    mouse_ = picturePoint;
    cursorLabel_->setText(cursorText());
    status_->setText(statusText());
}

void TDotPlotForm::copyAlignment() {
    // The displayed lines are converted back to CP1252 to build the clipboard text, and the result
    // is converted again for the clipboard.
    const std::string text = DotAlignmentCopyText(qt::toCp1252(xLine_), qt::toCp1252(yLine_));
    QGuiApplication::clipboard()->setText(qt::fromCp1252(text));
    messages().showTransient("Data copied to clipboard", 20);
}

void TDotPlotForm::scrollToEdge(Qt::Edge edge) {
    // Only the axis named by the edge changes; the other keeps its scroll position.
    QPoint offset = canvas_->scrollOffset();
    const QPoint last = canvas_->maximumOffset();
    switch (edge) {
        case Qt::TopEdge: offset.setY(0); break;
        case Qt::BottomEdge: offset.setY(last.y()); break;
        case Qt::LeftEdge: offset.setX(0); break;
        case Qt::RightEdge: offset.setX(last.x()); break;
    }
    canvas_->setScrollOffset(offset);
}

// --- Pictures, files and print -------------------------------------------------------------------------------

QSize TDotPlotForm::shownSize() const {
    // When either side passes the limit, a square of the limit is reported; paintPicture then fits
    // the image inside it, keeping its aspect ratio.
    const QSize full = pictureSize();
    if (full.width() <= kWholePictureLimit && full.height() <= kWholePictureLimit) return full;
    return QSize(kWholePictureLimit, kWholePictureLimit);
}

void TDotPlotForm::paintPicture(QPainter& painter, const QRect& area) {
    // The area is filled from its top-left corner at the image's aspect ratio, so part of a
    // non-matching area stays unpainted.
    waitForPicture();
    const QImage image = wholePicture(kWholePictureLimit);
    painter.drawImage(QRect(area.topLeft(), image.size().scaled(area.size(), Qt::KeepAspectRatio)), image);
}

QString TDotPlotForm::saveToDisk() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save dot-plot");
    request.filters = {QStringLiteral("SVG picture (*.svg)"), QStringLiteral("PNG picture (*.png)"),
                       QStringLiteral("Bitmap (*.bmp)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return {};
    QString path = answer->path;
    // An extension is added only when the path has no dot anywhere, chosen by filter: index 2
    // gives .bmp, index 1 .png, and anything else .svg.
    if (!path.contains(QLatin1Char('.')))
        path += answer->filterIndex == 2 ? QStringLiteral(".bmp")
                : answer->filterIndex == 1 ? QStringLiteral(".png") : QStringLiteral(".svg");
    if (!writePictureFile(path)) {
        showError("Cannot write " + qt::toCp1252(path));
        return {};
    }
    return path;
}

bool TDotPlotForm::writePictureFile(const QString& path) {
    waitForPicture();
    // A BMP is saved directly from the capped whole picture. Any other extension goes through
    // qt::writePicture, with paintPicture as the painter and shownSize as its size.
    if (path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        return wholePicture(kWholePictureLimit).save(path, "BMP");
    const qt::PictureSource plotPicture{[this](QPainter& painter, const QRect& area) { paintPicture(painter, area); },
                                 shownSize(), QStringLiteral("korva dot-plot")};
    return qt::writePicture(path, plotPicture);
}

void TDotPlotForm::paintPrintedGraph(QPainter& painter, const QRectF& page, double line, bool colour) {
    (void)colour;   // black dots and grey shades print the same either way
    waitForPicture();
    // The three text lines sit at 3, 4 and 5 line heights, and the picture starts at 6.
    const double h = line;
    const double left = page.left();
    painter.setPen(Qt::black);
    painter.drawText(QPointF(left, page.top() + 3 * h), QStringLiteral("Comparing:"));
    painter.drawText(QPointF(left, page.top() + 4 * h), QStringLiteral("X:") + qt::fromCp1252(record_.name));
    painter.drawText(QPointF(left, page.top() + 5 * h), QStringLiteral("Y:") + qt::fromCp1252(second_.name));
    const QImage image = wholePicture(kWholePictureLimit);
    const double margin = page.width() / 20;
    // At 2x only one margin is taken from the page width; at other magnifications, three.
    const double width = magnification_ == 2 ? page.width() - margin : page.width() - 3 * margin;
    const double height = page.bottom() - (page.top() + 6 * h);
    // A whole-number enlargement keeps every dot the same size; a picture larger than the page is scaled down.
    double factor = std::floor(std::min(width / image.width(), height / image.height()));
    if (factor < 1) factor = std::min(width / image.width(), height / image.height());
    painter.drawImage(QRectF(left, page.top() + 6 * h, image.width() * factor, image.height() * factor), image);
}

// --- The canvas ----------------------------------------------------------------------------------------------

DotPlotCanvas::DotPlotCanvas(TDotPlotForm* form) : QAbstractScrollArea(form), form_(form) {
    setObjectName(QStringLiteral("dotPlotCanvas"));
    // Tracking lets mouseMoveEvent run without a button held, which feeds the status line.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setAutoFillBackground(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    // Either scroll bar repaints the view, since paintEvent reads the picture at the current
    // offset.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
}

QPoint DotPlotCanvas::scrollOffset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void DotPlotCanvas::setScrollOffset(QPoint offset) {
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

QPoint DotPlotCanvas::maximumOffset() const { return {horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()}; }

void DotPlotCanvas::updateRanges() {
    const QSize picture = form_->pictureSize();
    const QSize view = viewport()->size();
    // Each range is the picture less the view, and 0 when the picture fits.
    horizontalScrollBar()->setRange(0, std::max(0, picture.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, picture.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void DotPlotCanvas::pictureChanged() {
    // A null image never matches the viewport's size, so the next paint in Fit renders afresh.
    fitted_ = QImage();
    updateRanges();
    viewport()->update();
}

void DotPlotCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The view's size changes the Fit scale, so the cached image and the scroll ranges are
    // renewed.
    fitted_ = QImage();
    updateRanges();
}

void DotPlotCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPoint offset = scrollOffset();
    // At 1x and 2x, each paint renders just the visible region, cross included.
    if (form_->magnification() == kDotPlotFit) {
        // Only the fitted picture reads every pair for its pixels; it is drawn once per picture and view size.
        if (fitted_.size() != viewport()->size())
            fitted_ = form_->renderRegionAt(offset, viewport()->size(), form_->scale());
        painter.drawImage(0, 0, fitted_);
        form_->paintCross(painter, offset);
        return;
    }
    painter.drawImage(0, 0, form_->renderRegion(offset, viewport()->size()));
}

void DotPlotCanvas::mousePressEvent(QMouseEvent* event) {
    // Viewport coordinates plus the scroll offset give picture pixels.
    if (event->button() == Qt::LeftButton) form_->placeCursor(event->position().toPoint() + scrollOffset());
}

void DotPlotCanvas::mouseMoveEvent(QMouseEvent* event) {
    form_->mouseOverPicture(event->position().toPoint() + scrollOffset());
}

// The pop-up is the form's menu, built in its constructor.
void DotPlotCanvas::contextMenuEvent(QContextMenuEvent* event) { form_->popupMenu()->popup(event->globalPos()); }

// --- The alignment box ---------------------------------------------------------------------------------------

DotAlignmentBox::DotAlignmentBox(TDotPlotForm* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("alignmentBox"));
    setToolTip(QStringLiteral("Sequence alignment at cursor position"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DotAlignmentBox::sizeHint() const {
    const QFontMetrics metrics(font());
    // Forty fixed-width cells across, and two text lines plus 6 pixels of padding down.
    return {metrics.horizontalAdvance(QLatin1Char('M')) * 40, metrics.height() * 2 + 6};
}

void DotAlignmentBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    const int cell = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = metrics.height();
    const QString x = form_->xLine();
    const QString y = form_->yLine();
    // An empty X line means no cross is placed, and the box stays blank white.
    if (x.isEmpty()) return;
    // "X%4d " takes six columns and the two residues before the cursor's and a blank three more.
    constexpr int kPositionColumn = 9;
    painter.setPen(QPen(QColor(0, 255, 0), 2));
    // The lime frame wraps the cell at column 9 on both lines, 3 pixels in from the left like the
    // text.
    painter.drawRect(3 + kPositionColumn * cell - 1, 2, cell + 1, 2 * height + 1);
    const int columns = static_cast<int>(std::max(x.size(), y.size()));
    for (int c = 0; c < columns; ++c) {
        const QChar a = c < x.size() ? x[c] : QChar(' ');
        const QChar b = c < y.size() ? y[c] : QChar(' ');
        // The first five columns are painted blue; other columns are red where both lines hold the
        // same non-blank character, and black otherwise.
        const QColor colour = c < 5 ? QColor(Qt::blue) : a == b && a != QChar(' ') ? QColor(Qt::red) : QColor(Qt::black);
        painter.setPen(colour);
        painter.drawText(QPoint(3 + c * cell, 3 + metrics.ascent()), QString(a));
        painter.drawText(QPoint(3 + c * cell, 3 + height + metrics.ascent()), QString(b));
    }
}

void DotAlignmentBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The menu is built anew on each right-click and runs modally until closed.
    menu.addAction(QStringLiteral("&Copy alignment to clipboard"), form_, [this] { form_->copyAlignment(); });
    menu.exec(event->globalPos());
}

}  // namespace korva
