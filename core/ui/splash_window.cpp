#include "core/ui/splash_window.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace korva {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;

// Relative heights of the spectrum drawn on the splash: an isotope cluster and a few fragment peaks.
constexpr std::array<double, 17> kPeaks = {0.18, 0.35, 0.12, 0.55, 0.27, 0.08, 0.42, 0.95, 0.70,
                                           0.33, 0.12, 0.22, 0.60, 0.40, 0.16, 0.28, 0.10};

void drawSpectrum(QPainter& p, const QRectF& area) {
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    const double step = area.width() / (kPeaks.size() + 1);
    for (size_t i = 0; i < kPeaks.size(); ++i) {
        const double x = area.left() + step * (i + 1);
        const double top = area.bottom() - kPeaks[i] * area.height();
        p.setPen(QPen(i == 7 ? QColor(255, 196, 64) : QColor(120, 200, 255), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, top));
    }
}

// A peptide chain as beads on a wave: one bead per residue, letters inside.
void drawChain(QPainter& p, const QRectF& area) {
    static const char* const kResidues = "GLPEPTIDEK";
    const int n = 10;
    const double step = area.width() / (n - 1);
    QPainterPath backbone;
    std::array<QPointF, 10> beads;
    for (int i = 0; i < n; ++i) {
        const double x = area.left() + step * i;
        const double y = area.center().y() + std::sin(i * 0.9) * area.height() / 2;
        beads[i] = QPointF(x, y);
        if (i == 0)
            backbone.moveTo(beads[i]);
        else
            backbone.lineTo(beads[i]);
    }
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(backbone);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < n; ++i) {
        p.setPen(QPen(QColor(20, 40, 80), 1.5));
        p.setBrush(i == n - 1 ? QColor(255, 196, 64) : QColor(170, 220, 255));
        p.drawEllipse(beads[i], 10, 10);
        p.drawText(QRectF(beads[i].x() - 10, beads[i].y() - 10, 20, 20), Qt::AlignCenter,
                   QString(QLatin1Char(kResidues[i])));
    }
}

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    created_.start();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setWindowTitle(QStringLiteral("KORVA 7.0"));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
}

int TSplashForm::remainingMilliseconds() const {
    const qint64 shown = created_.elapsed() + bonus_;
    return static_cast<int>(std::max<qint64>(0, kMinimumShowMilliseconds - shown));
}

void TSplashForm::waitUntilDue() {
    if (int remaining = remainingMilliseconds(); remaining > 0) {
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(remaining, &loop, &QEventLoop::quit);
        loop.exec();
        waiting_ = nullptr;
    }
    close();
}

void TSplashForm::mousePressEvent(QMouseEvent*) {
    bonus_ += kClickBonusMilliseconds;
    if (waiting_) waiting_->quit();
}

void TSplashForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(16, 42, 92));
    sky.setColorAt(1.0, QColor(6, 18, 44));
    p.fillRect(rect(), sky);

    drawSpectrum(p, QRectF(24, 150, width() - 48, 110));
    drawChain(p, QRectF(60, 112, width() - 120, 24));

    QFont title = font();
    title.setPixelSize(54);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 22, width(), 64), Qt::AlignCenter, QStringLiteral("KORVA 7.0"));

    QFont small = font();
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(200, 220, 255));
    p.drawText(QRectF(0, 78, width(), 22), Qt::AlignCenter,
               QStringLiteral("Protein and peptide chemistry \u00b7 mass spectra"));
    p.setPen(QColor(150, 170, 210));
    p.drawText(QRectF(0, height() - 30, width() - 16, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Loading\u2026"));

    p.setPen(QPen(QColor(120, 200, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace korva
