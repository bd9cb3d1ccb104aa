#pragma once
// The user manual in a window of its own, opened at its contents or at a topic anchor.
#include <QWidget>

class QTextBrowser;

namespace korva {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the manual at `anchor` ("contents", "opening-files" ...); an empty anchor shows its top.
    void showTopic(const QString& anchor);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace korva
