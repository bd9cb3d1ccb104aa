#include "core/ui/terminus_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/terminus_choice.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {
TerminalGroupEditorHook& terminalGroupEditor() {
    static TerminalGroupEditorHook hook;
    return hook;
}
}  // namespace

void SetTerminalGroupEditor(TerminalGroupEditorHook hook) { terminalGroupEditor() = std::move(hook); }

TSetTermsDlg::TSetTermsDlg(SequenceRecord& record, const TerminalGroupTable& groups, QWidget* parent)
    : QDialog(parent), record_(record), groups_(groups) {
    setWindowTitle(tr("Select N- and C-terminus"));
    nList_ = new QComboBox(this);
    cList_ = new QComboBox(this);
    nComposition_ = new QLabel(this);
    cComposition_ = new QLabel(this);
    auto* nCaption = new QLabel(tr("&N-terminus:"), this);
    auto* cCaption = new QLabel(tr("&C-terminus:"), this);
    nCaption->setBuddy(nList_);
    cCaption->setBuddy(cList_);

    auto* grid = new QGridLayout;
    grid->addWidget(nCaption, 0, 0);
    grid->addWidget(cCaption, 0, 1);
    grid->addWidget(nList_, 1, 0);
    grid->addWidget(cList_, 1, 1);
    grid->addWidget(nComposition_, 2, 0);
    grid->addWidget(cComposition_, 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSetTermsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSetTermsDlg::reject);
    editTermini_ = buttons->addButton(tr("&Edit termini..."), QDialogButtonBox::ActionRole);
    editTermini_->setObjectName(QStringLiteral("editTermini"));
    editTermini_->setVisible(static_cast<bool>(terminalGroupEditor()));
    connect(editTermini_, &QPushButton::clicked, this, [this] {
        const TerminalGroupEditorHook hook = terminalGroupEditor();
        if (!hook || !hook(this)) return;
        // The groups as edited; the record's own groups are preselected again where they still exist.
        const QSignalBlocker quietN(nList_), quietC(cList_);
        nList_->clear();
        cList_->clear();
        fill(nList_, groups_.nTerminal, record_.nTerminus);
        fill(cList_, groups_.cTerminal, record_.cTerminus);
        showCompositions();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    fill(nList_, groups_.nTerminal, record_.nTerminus);
    fill(cList_, groups_.cTerminal, record_.cTerminus);
    connect(nList_, &QComboBox::currentIndexChanged, this, &TSetTermsDlg::showCompositions);
    connect(cList_, &QComboBox::currentIndexChanged, this, &TSetTermsDlg::showCompositions);
    showCompositions();
}

void TSetTermsDlg::fill(QComboBox* list, const std::array<TerminalGroup, kTerminalGroups>& groups,
                        const GroupSlot& current) {
    for (const std::string& name : TerminusChoices(groups)) list->addItem(qt::fromCp1252(name));
    list->setCurrentIndex(PreselectedTerminus(groups, current));
}

void TSetTermsDlg::showCompositions() {
    nComposition_->setText(qt::fromCp1252(TerminusCompositionLabel(groups_.nTerminal, nList_->currentIndex())));
    cComposition_->setText(qt::fromCp1252(TerminusCompositionLabel(groups_.cTerminal, cList_->currentIndex())));
}

void TSetTermsDlg::accept() {
    SetRecordTermini(record_, groups_, nList_->currentIndex(), cList_->currentIndex());
    QDialog::accept();
}

}  // namespace korva
