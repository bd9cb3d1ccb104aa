#include "shell/ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>

#include "core/mass_table.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"

namespace korva {

std::string mainWindowCaption(const std::string& settingsFile) {
    return "KORVA 7.00.1  [" + ProfileDisplayName(settingsFile) + "]";
}

MainWindow::MainWindow(std::string executablePath, std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent) {
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    createMenus();

    massFileLabel_ = new QLabel(this);
    cysLabel_ = new QLabel(this);
    massFileLabel_->setToolTip(QStringLiteral("Current selected mass file"));
    cysLabel_->setToolTip(QStringLiteral("Cys oxidation state"));
    for (QLabel* label : {massFileLabel_, cysLabel_}) label->setContentsMargins(4, 0, 8, 0);
    statusBar()->addWidget(massFileLabel_);
    statusBar()->addWidget(cysLabel_);

    resize(960, 680);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    startup_ = StartUp(executablePath, args);
    refreshFromEngine();
}

MainWindow::~MainWindow() { shutDownOnce(); }

void MainWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    exit->setToolTip(QStringLiteral("Exit - close KORVA"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About..."), this, &MainWindow::showAbout);
}

void MainWindow::refreshFromEngine() {
    const Settings& settings = globalSettings();
    setWindowTitle(qt::fromCp1252(mainWindowCaption(settings.settingsFile)));
    massFileLabel_->setText(QStringLiteral("Mass file: ") + qt::fromCp1252(settings.massFile));
    cysLabel_->setText(qt::fromCp1252(CysStatusText(globalMassTable())));
}

void MainWindow::showAbout() {
    QMessageBox::about(this, QStringLiteral("About KORVA"),
                       QStringLiteral("<h3>KORVA 7.0</h3>"
                                      "<p>A workbench for protein and peptide chemistry and for the interpretation "
                                      "of mass spectra of proteins.</p>"
                                      "<p>Program folder: %1</p>")
                           .arg(qt::fromCp1252(globalSettings().program.programFolder).toHtmlEscaped()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!shutDown_ && (globalSettings().defaults.optionFlags & kOptionExitPrompt) && !confirm("Exit KORVA?")) {
        event->ignore();
        return;
    }
    shutDownOnce();
    event->accept();
}

void MainWindow::shutDownOnce() {
    if (shutDown_) return;
    shutDown_ = true;
    ShutDown();
}

}  // namespace korva
