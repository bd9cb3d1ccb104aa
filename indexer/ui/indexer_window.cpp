#include "indexer/ui/indexer_window.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace korva {

TindexerFrm::TindexerFrm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Database indexer"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X), this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About..."), this, [this] {
        QMessageBox::about(this, QStringLiteral("About Sorvik"),
                           QStringLiteral("<b>Sorvik</b><p>The database indexer of KORVA 7.0: prepares FastA "
                                          "protein databases and their index files for the workbench.</p>"));
    });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* intro = new QLabel(QStringLiteral("<h3>Sorvik \u2013 database indexer</h3>"
                                            "<p>Converts FastA protein databases into the standard form and "
                                            "builds the word and accession index files that the database "
                                            "searches of KORVA read.</p>"
                                            "<p>The indexing commands are not available in this version.</p>"),
                             central);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    layout->addWidget(intro);
    layout->addStretch();
    auto* close = new QPushButton(QStringLiteral("&Close"), central);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    setCentralWidget(central);
    statusBar()->showMessage(QStringLiteral("No database loaded"));
    resize(460, 260);
}

}  // namespace korva
