#include "shell/ui/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace korva {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("KORVA Help"));
    setObjectName(QStringLiteral("helpWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    bar->addWidget(back);
    bar->addWidget(contents);
    bar->addStretch(1);
    layout->addLayout(bar);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_, 1);
    // The manual is built into the program (shell/CMakeLists.txt), so it is found wherever korva3 runs from.
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/manual.html")));
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(QStringLiteral("contents")); });
    resize(720, 640);
}

void HelpWindow::showTopic(const QString& anchor) {
    if (anchor.isEmpty())
        browser_->setSource(QUrl(QStringLiteral("qrc:/help/manual.html")));
    else
        browser_->scrollToAnchor(anchor);
    show();
    raise();
    activateWindow();
}

}  // namespace korva
