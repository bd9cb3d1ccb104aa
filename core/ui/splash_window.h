#pragma once
// The start-up splash: shown on top of everything while the main window loads its tables, and kept a
// little longer so that it does not merely flash past. A click on it lets the program start at once.
#include <QElapsedTimer>
#include <QWidget>

class QEventLoop;

namespace korva {

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    // How long the splash stays at least, counted from its creation.
    static constexpr int kMinimumShowMilliseconds = 1400;
    // A click moves the creation time back by this much, which ends any wait at once.
    static constexpr int kClickBonusMilliseconds = 3000;

    explicit TSplashForm(QWidget* parent = nullptr);

    // Milliseconds the splash still wants to stay; 0 when it may close.
    int remainingMilliseconds() const;
    // Processes events until the splash may close, then closes it. Returns at once when it is due already.
    void waitUntilDue();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QElapsedTimer created_;
    qint64 bonus_ = 0;
    QEventLoop* waiting_ = nullptr;
};

}  // namespace korva
