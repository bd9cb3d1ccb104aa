#include "ms/ui/dual_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "platform/file_util.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

QListWidget* massList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entry numbers and masses line up in columns only in a fixed-pitch font.
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setMinimumWidth(170);
    return list;
}

std::vector<int> selectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (const QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
    return rows;
}

void fillChoices(QComboBox* box, const std::vector<std::string>& choices, int preselected) {
    for (const std::string& name : choices) box->addItem(qt::fromCp1252(name));
    box->setCurrentIndex(preselected);
}

}  // namespace

TDualListDlg::TDualListDlg(PeakList& list, const std::string& systemFolder, double tolerancePercent, QWidget* parent)
    : QDialog(parent), list_(list), model_(list), systemFolder_(systemFolder), tolerancePercent_(tolerancePercent) {
    setWindowTitle(qt::fromCp1252(kDualListCaption));
    enabledList_ = massList(this);
    disabledList_ = massList(this);
    disable_ = new QPushButton(">", this);
    enable_ = new QPushButton("<", this);
    disableAll_ = new QPushButton(">>", this);
    enableAll_ = new QPushButton("<<", this);
    for (QPushButton* button : {disable_, enable_, disableAll_, enableAll_}) button->setFixedWidth(40);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton* button : {disable_, disableAll_, enable_, enableAll_}) arrows->addWidget(button);
    arrows->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("Enable these items:"), this), 0, 0);
    lists->addWidget(new QLabel(tr("Disable these items:"), this), 0, 2);
    lists->addWidget(enabledList_, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(disabledList_, 1, 2);

    auto* screen = new QGroupBox(tr("Pre-screen mass list"), this);
    background_ = new QPushButton(tr("&Background"), screen);
    adducts_ = new QPushButton(tr("&Adducts"), screen);
    backgroundChoice_ = new QComboBox(screen);
    adductChoice_ = new QComboBox(screen);
    const auto peps = ScreenFileChoices(systemFolder_, "*.PEP");
    const auto mods = ScreenFileChoices(systemFolder_, "*.MOD");
    fillChoices(backgroundChoice_, peps, PreselectedScreenFile(peps, kDefaultBackgroundFile));
    fillChoices(adductChoice_, mods, PreselectedScreenFile(mods, kDefaultAdductFile));
    auto* screenGrid = new QGridLayout(screen);
    screenGrid->addWidget(background_, 0, 0);
    screenGrid->addWidget(backgroundChoice_, 0, 1);
    screenGrid->addWidget(adducts_, 1, 0);
    screenGrid->addWidget(adductChoice_, 1, 1);

    deleteDisabled_ = new QCheckBox(tr("Delete disabled items"), this);
    auto* help = new QLabel(tr("Items in the left listbox will be enabled while items in the right listbox will be disabled"), this);
    help->setWordWrap(true);
    auto* ok = new QPushButton(tr("&OK"), this);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteDisabled_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(screen);
    layout->addWidget(help);
    layout->addLayout(buttons);

    connect(disable_, &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(enable_, &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(disableAll_, &QPushButton::clicked, this, [this] {
        model_.disableAll();
        showLists();
    });
    connect(enableAll_, &QPushButton::clicked, this, [this] {
        model_.enableAll();
        showLists();
    });
    connect(enabledList_, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(true); });
    connect(disabledList_, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(false); });
    connect(background_, &QPushButton::clicked, this, &TDualListDlg::screenBackground);
    connect(adducts_, &QPushButton::clicked, this, &TDualListDlg::screenAdducts);
    connect(ok, &QPushButton::clicked, this, &TDualListDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TDualListDlg::reject);
    showLists();
}

void TDualListDlg::showLists() {
    enabledList_->clear();
    disabledList_->clear();
    for (const std::string& line : model_.enabledLines()) enabledList_->addItem(qt::fromCp1252(line));
    for (const std::string& line : model_.disabledLines()) disabledList_->addItem(qt::fromCp1252(line));
    disable_->setEnabled(enabledList_->count() > 0);
    disableAll_->setEnabled(enabledList_->count() > 0);
    enable_->setEnabled(disabledList_->count() > 0);
    enableAll_->setEnabled(disabledList_->count() > 0);
}

void TDualListDlg::moveSelected(bool toDisabled) {
    QListWidget* source = toDisabled ? enabledList_ : disabledList_;
    const std::vector<int> rows = selectedRows(source);
    if (rows.empty()) return;
    const int select = toDisabled ? model_.disable(rows) : model_.enable(rows);
    showLists();
    if (select >= 0) source->setCurrentRow(select);
}

std::string TDualListDlg::chosenPath(const QComboBox* choice) const {
    // "None" is no file; the model says so.
    if (choice->currentIndex() <= 0) return {};
    return joinPath(systemFolder_, qt::toCp1252(choice->currentText()));
}

void TDualListDlg::screenBackground() {
    if (model_.screenBackground(chosenPath(backgroundChoice_), tolerancePercent_)) showLists();
}

void TDualListDlg::screenAdducts() {
    if (model_.screenAdducts(chosenPath(adductChoice_), tolerancePercent_, adductMassType_, globalMassTable().elements))
        showLists();
}

void TDualListDlg::accept() {
    model_.apply(list_, deleteDisabled_->isChecked());
    QDialog::accept();
}

}  // namespace korva
