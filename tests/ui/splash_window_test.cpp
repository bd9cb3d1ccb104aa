/*
 * Checks the splash form's timing: it is flagged to stay on top, is hidden once its minimum
 * showing time has run out, and ends its wait early when clicked. The second test also checks that
 * a click arriving during waitUntilDue, from a timer, releases that wait and hides the form. The
 * timing checks allow 500 ms below the minimum and 50 ms of timer slack.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include "core/ui/splash_window.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Sends a left-button press to the middle of the widget, with its global position mapped from the
// local one, as a real click would deliver it.
void clickOn(QWidget& widget) {
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST(SplashWindow, StaysOnTopForItsMinimumTime) {
    test::guiApplication();
    TSplashForm splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    splash.show();
    EXPECT_GT(splash.remainingMilliseconds(), TSplashForm::kMinimumShowMilliseconds - 500);
    QElapsedTimer clock;
    clock.start();
    splash.waitUntilDue();
    EXPECT_GE(clock.elapsed() + 50, TSplashForm::kMinimumShowMilliseconds - 500);
    EXPECT_FALSE(splash.isVisible());
}

TEST(SplashWindow, AClickEndsTheWaitAtOnce) {
    test::guiApplication();
    TSplashForm splash;
    splash.show();
    clickOn(splash);
    EXPECT_EQ(splash.remainingMilliseconds(), 0);

    // A click while the program waits for it releases the wait too.
    TSplashForm waiting;
    waiting.show();
    // Fires 50 ms after waitUntilDue starts, so the click lands while the wait is running rather
    // than before it.
    QTimer::singleShot(50, &waiting, [&waiting] { clickOn(waiting); });
    QElapsedTimer clock;
    clock.start();
    waiting.waitUntilDue();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(waiting.isVisible());
}

}  // namespace
}  // namespace korva
