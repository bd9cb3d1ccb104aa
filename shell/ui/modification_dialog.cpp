#include "shell/ui/modification_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/settings.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"

namespace korva {
namespace {

QColor settingsColour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

TInsModif::TInsModif(SequenceRecord* record, int position, char letter, int length, QWidget* parent)
    : QDialog(parent), editor_(record, position, letter, length), record_(record) {
    setWindowTitle(QStringLiteral("Insert modification"));
    auto* layout = new QVBoxLayout(this);

    auto* residueRow = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("Current &residue number"), this);
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("residueNumber"));
    number_->setRange(1, record ? std::max(1, record->length) : std::max(1, position));
    number_->setValue(position);
    number_->setEnabled(record != nullptr);
    numberLabel->setBuddy(number_);
    residueName_ = new QLabel(this);
    residueName_->setObjectName(QStringLiteral("residueName"));
    replace_ = new QPushButton(QStringLiteral("&Replace residue"), this);
    replace_->setEnabled(record != nullptr);
    auto* replaceMenu = new QMenu(replace_);
    const MassTable& table = globalMassTable();
    for (char code : kReplaceResidueOrder) {
        QAction* item = replaceMenu->addAction(qt::fromCp1252(std::string(1, code) + " - " + table.entryFor(code).code3));
        connect(item, &QAction::triggered, this, [this, code] {
            if (editor_.replaceResidue(code)) showResidue();
        });
    }
    replace_->setMenu(replaceMenu);
    residueRow->addWidget(numberLabel);
    residueRow->addWidget(number_);
    residueRow->addWidget(residueName_, 1);
    residueRow->addWidget(replace_);
    layout->addLayout(residueRow);

    auto* fields = new QGridLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setMaxLength(static_cast<int>(kGroupNameLength));
    composition_ = new QLineEdit(this);
    composition_->setObjectName(QStringLiteral("composition"));
    auto* compose = new QPushButton(QStringLiteral("..."), this);
    compose->setToolTip(QStringLiteral("Edit elemental composition"));
    pK_ = new QLineEdit(this);
    pK_->setObjectName(QStringLiteral("pK"));
    charge_ = new QComboBox(this);
    charge_->setObjectName(QStringLiteral("charge"));
    charge_->addItems({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("+1")});
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setBuddy(name_);
    auto* compositionLabel = new QLabel(QStringLiteral("&Elemental composition"), this);
    compositionLabel->setBuddy(composition_);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(name_, 0, 1, 1, 2);
    fields->addWidget(compositionLabel, 1, 0);
    fields->addWidget(composition_, 1, 1);
    fields->addWidget(compose, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("pKa"), this), 2, 0);
    fields->addWidget(pK_, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Charge"), this), 3, 0);
    fields->addWidget(charge_, 3, 1);
    layout->addLayout(fields);

    auto* databaseBox = new QGroupBox(QStringLiteral("Select modification from database"), this);
    auto* databaseLayout = new QVBoxLayout(databaseBox);
    database_ = new QLabel(databaseBox);
    list_ = new QListWidget(databaseBox);
    list_->setObjectName(QStringLiteral("modifications"));
    auto* select = new QPushButton(QStringLiteral("&Select modif."), databaseBox);
    auto* load = new QPushButton(QStringLiteral("&Load modif. db"), databaseBox);
    auto* databaseButtons = new QHBoxLayout;
    databaseButtons->addWidget(select);
    databaseButtons->addWidget(load);
    databaseLayout->addWidget(database_);
    databaseLayout->addWidget(list_);
    databaseLayout->addLayout(databaseButtons);
    databaseLayout->addWidget(new QLabel(QStringLiteral("Selecting 'None' will clear fields"), databaseBox));
    layout->addWidget(databaseBox);

    auto* quick = new QPushButton(QStringLiteral("&Quick"), this);
    quick->setObjectName(QStringLiteral("quick"));
    quickMenu_ = new QMenu(quick);
    for (const SimpleModification& item : SimpleModificationTable) {
        QAction* action = quickMenu_->addAction(qt::fromCp1252(item.menuItem));
        action->setData(item.tag);
        action->setVisible(!item.hidden);
        connect(action, &QAction::triggered, this, [this, item] {
            editor_.chooseQuick(item);
            editorToFields();
        });
    }
    quickMenu_->addSeparator();
    strict_ = quickMenu_->addAction(QStringLiteral("Strict residue check"));
    strict_->setCheckable(true);
    strict_->setChecked(true);
    connect(strict_, &QAction::toggled, this, [this](bool on) { editor_.strictCheck = on; });
    connect(quickMenu_, &QMenu::aboutToShow, this, &TInsModif::updateQuickMenu);
    connect(quick, &QPushButton::clicked, this, [this, quick] { quickMenu_->exec(quick->mapToGlobal(QPoint(0, quick->height()))); });

    QWidget* panels = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panels);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* panelNote = new QLabel(QStringLiteral("Click on panel to color selected residue - dialog box will close. "
                                                "No modification changes will be carried out."), panels);
    panelNote->setWordWrap(true);
    panelLayout->addWidget(panelNote);
    auto* panelRow = new QHBoxLayout;
    const Settings& settings = globalSettings();
    for (int panel = 0; panel <= 3; ++panel) {
        auto* button = new QPushButton(panel == 0 ? QStringLiteral("None") : QString(), panels);
        button->setObjectName(QStringLiteral("colourPanel%1").arg(panel));
        button->setMinimumHeight(24);
        if (panel > 0) {
            const QColor colour = settingsColour(settings.colours[panel - 1]);
            button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
        }
        connect(button, &QPushButton::clicked, this, [this, panel] { done(editor_.colour(panel)); });
        panelRow->addWidget(button);
    }
    panelLayout->addLayout(panelRow);
    panels->setVisible(record != nullptr);
    layout->addWidget(panels);

    auto* buttons = new QHBoxLayout;
    insert_ = new QPushButton(QStringLiteral("&Insert"), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(quick);
    buttons->addStretch();
    buttons->addWidget(insert_);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(number_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!editor_.setPosition(value)) QApplication::beep();
        showResidue();
    });
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { insert_->setEnabled(!text.isEmpty()); });
    connect(compose, &QPushButton::clicked, this, &TInsModif::openCompositionEditor);
    connect(select, &QPushButton::clicked, this, &TInsModif::chooseSelected);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TInsModif::chooseSelected);
    connect(load, &QPushButton::clicked, this, &TInsModif::loadModificationFile);
    connect(insert_, &QPushButton::clicked, this, &TInsModif::insert);
    connect(ok, &QPushButton::clicked, this, &TInsModif::accept);
    connect(cancel, &QPushButton::clicked, this, &TInsModif::reject);
    showResidue();
}

void TInsModif::showResidue() {
    residueName_->setText(qt::fromCp1252(editor_.residueLabel(globalMassTable())));
    editorToFields();
    rebuildList();
}

void TInsModif::editorToFields() {
    name_->setText(qt::fromCp1252(editor_.name));
    composition_->setText(qt::fromCp1252(editor_.composition));
    pK_->setText(qt::fromCp1252(editor_.pkText));
    charge_->setCurrentIndex(editor_.chargeCode);
    insert_->setEnabled(!name_->text().isEmpty());
}

void TInsModif::fieldsToEditor() {
    editor_.name = qt::toCp1252(name_->text());
    editor_.composition = qt::toCp1252(composition_->text().trimmed());
    editor_.pkText = qt::toCp1252(pK_->text());
    editor_.chargeCode = charge_->currentIndex();
}

void TInsModif::rebuildList() {
    const ModificationTable& table = globalModificationTable();
    database_->setText(table.fileName.empty() ? QStringLiteral("No modification database currently loaded")
                                              : "Current database: " + qt::fromCp1252(table.fileName));
    list_->clear();
    for (const auto& item : editor_.modificationList(table)) {
        auto* row = new QListWidgetItem(qt::fromCp1252(item.text), list_);
        row->setData(Qt::UserRole, item.entry);
    }
}

void TInsModif::chooseSelected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    fieldsToEditor();
    editor_.chooseEntry(globalModificationTable(), item->data(Qt::UserRole).toInt());
    editorToFields();
}

void TInsModif::loadModificationFile() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Load modification file");
    request.filters = {QStringLiteral("Modification files (*.MOD *.mod)"), QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.systemFolder);
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    LoadModificationFile(globalModificationTable(), qt::toCp1252(answer->path));
    rebuildList();
}

void TInsModif::openCompositionEditor() {
    TedComposDlg dialog(globalMassTable().elements, qt::toCp1252(composition_->text()), this);
    if (qt::runModal(dialog) == QDialog::Accepted) composition_->setText(qt::fromCp1252(dialog.formula()));
}

void TInsModif::updateQuickMenu() {
    for (QAction* action : quickMenu_->actions()) {
        const int tag = action->data().toInt();
        if (tag < 1 || tag > static_cast<int>(SimpleModificationTable.size())) continue;
        action->setEnabled(editor_.quickEnabled(SimpleModificationTable[tag - 1]));
    }
}

bool TInsModif::applyFields() {
    fieldsToEditor();
    if (!editor_.composition.empty() && editor_.name.empty()) {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::Text;
        request.title = QStringLiteral("Modification");
        request.label = QStringLiteral("Enter name of modification");
        request.text = qt::fromCp1252(editor_.composition);
        const auto answer = qt::askUser(this, request);
        if (!answer) return false;
        editor_.name = qt::toCp1252(answer->text).substr(0, kGroupNameLength);
        name_->setText(qt::fromCp1252(editor_.name));
    }
    const ModificationApplyResult result = editor_.apply(globalMassTable().elements);
    // A composition the formula rules would read otherwise, or a residue no slot is left for: the user fixes the
    // fields or cancels.
    return result != ModificationApplyResult::FormulaProblem && result != ModificationApplyResult::AllOccupied;
}

bool TInsModif::insert() { return applyFields(); }

void TInsModif::accept() {
    if (!applyFields()) return;
    done(kInsModifOk);
}

}  // namespace korva
