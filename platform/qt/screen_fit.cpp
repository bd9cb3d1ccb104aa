#include "platform/qt/screen_fit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace korva::qt {

QRect FitWindowToScreen(QRect wanted, QSize decoration, QRect available) {
    const int width = std::max(1, std::min(wanted.width(), available.width() - decoration.width()));
    const int height = std::max(1, std::min(wanted.height(), available.height() - decoration.height()));
    // The frame's top-left corner sits decoration.height() above the client area (the title bar) and half the
    // side borders to the left.
    const int sideBorder = decoration.width() / 2;
    int left = std::clamp(wanted.left() - sideBorder, available.left(),
                          std::max(available.left(), available.right() + 1 - width - decoration.width()));
    int top = std::clamp(wanted.top() - (decoration.height() - sideBorder), available.top(),
                         std::max(available.top(), available.bottom() + 1 - height - decoration.height()));
    return {left + sideBorder, top + decoration.height() - sideBorder, width, height};
}

namespace {

// Title bar and borders as a window already on the screen has them; before any is mapped, a common size in the
// screen's own pixels (a window manager draws them unscaled).
QSize decorationSize(const QScreen& screen) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() != Qt::Window) continue;
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        if (frame.width() > 0 || frame.height() > 0) return frame;
    }
    const qreal ratio = std::max<qreal>(1, screen.devicePixelRatio());
    return {qRound(8 / ratio), qRound(32 / ratio)};
}

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow() || widget->property(kFitted).toBool()) return false;
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
        widget->setProperty(kFitted, true);
        if (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
        QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QRect available = screen->availableGeometry();
        const QRect wanted = widget->geometry();
        const QRect fitted = FitWindowToScreen(wanted, decorationSize(*screen), available);
        if (fitted == wanted) return false;
        // A layout asks for at least its contents' minimum; below that the screen wins and the contents scroll
        // or clip rather than the buttons leaving the screen.
        if (fitted.width() < widget->minimumWidth() || fitted.height() < widget->minimumHeight()) {
            if (QLayout* layout = widget->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
            widget->setMinimumSize(std::min(widget->minimumWidth(), fitted.width()),
                                   std::min(widget->minimumHeight(), fitted.height()));
        }
        widget->setGeometry(fitted);
        return false;
    }

private:
    static constexpr const char* kFitted = "korvaScreenFitted";
};

}  // namespace

QObject* installScreenFit(QApplication& app) {
    auto* filter = new ScreenFitFilter(&app);
    app.installEventFilter(filter);
    return filter;
}

}  // namespace korva::qt
