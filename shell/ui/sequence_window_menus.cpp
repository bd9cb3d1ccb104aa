// The sequence window's menus, its residue popup and its information drop-down. They work the window through its
// public accessors and commands only.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <iterator>
#include <utility>

#include "core/ui/window_factory.h"
#include "shell/ui/sequence_commands.h"
#include "shell/ui/sequence_window.h"

namespace korva {

void TSeqWindow::buildMenus(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("sequenceFileMenu"));
    QAction* saveItem = file->addAction(QStringLiteral("&Save"));
    saveItem->setObjectName(QStringLiteral("sequenceSave"));
    connect(saveItem, &QAction::triggered, this, [this] { save(false); });
    QAction* saveAsItem = file->addAction(QStringLiteral("Save &as..."));
    saveAsItem->setObjectName(QStringLiteral("sequenceSaveAs"));
    connect(saveAsItem, &QAction::triggered, this, [this] { saveAs(); });
    file->addSeparator();
    QAction* closeItem = file->addAction(QStringLiteral("&Close"));
    closeItem->setObjectName(QStringLiteral("sequenceClose"));
    connect(closeItem, &QAction::triggered, this, [this] { closeWindow(); });

    // Each graph is a result window of its own library, found through the window factory, so an entry is
    // enabled only when that library registered its window.
    QMenu* graphs = bar->addMenu(QStringLiteral("&Graph"));
    graphs->setObjectName(QStringLiteral("graphMenu"));
    static const std::pair<const char*, WindowKind> graphItems[] = {{"&Hydrophobicity", WindowKind::Hydrophobicity},
                                                                    {"&User graph", WindowKind::UserGraph},
                                                                    {"&Primer multiplicity", WindowKind::PrimerMultiplicity}};
    for (const auto& [caption, kind] : graphItems) {
        QAction* item = graphs->addAction(QString::fromLatin1(caption));
        connect(item, &QAction::triggered, this, [this, kind = kind] { openResult(kind); });
        item->setEnabled(windowFactory().has(kind));
    }
    connect(graphs, &QMenu::aboutToShow, this, [graphs] {
        for (size_t i = 0; i < std::size(graphItems); ++i)
            graphs->actions()[static_cast<int>(i)]->setEnabled(windowFactory().has(graphItems[i].second));
    });
}

void TSeqWindow::showSequencePopup(const QPoint& globalPosition, int residue, bool modificationsOnly) {
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("sequencePopup"));
    QAction* modify = popup.addAction(QStringLiteral("M&odify residue"));
    modify->setEnabled(residue > 0);
    connect(modify, &QAction::triggered, this, [this, residue] { modifyResidue(residue); });
    if (!modificationsOnly) {
        connect(popup.addAction(QStringLiteral("Edit &Cross-links")), &QAction::triggered, this, [this] { editCrossLinks(); });
        connect(popup.addAction(QStringLiteral("&Fit window")), &QAction::triggered, this, [this] { fitWindow(); });
        connect(popup.addAction(QStringLiteral("&Print")), &QAction::triggered, this, [this] { PrintSequenceWindow(*this); });
    }
    popup.exec(globalPosition);
}

void TSeqWindow::buildInfoDropDown(QMenu* menu) {
    for (const char* item : {"Sequence", "Composition", "Mass values", "Calculations"})
        menu->addAction(QString::fromLatin1(item))->setEnabled(false);
}

}  // namespace korva
