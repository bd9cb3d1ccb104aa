#include "digest/ui/cleave_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include "core/sequence_record.h"
#include "core/ui/terminus_dialog.h"
#include "digest/ui/edit_enzyme_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kMaxPartials = 20;
constexpr int kMaxMassLimit = 1000000;

}  // namespace

TCleaveBox::TCleaveBox(const MassTable& table, EnzymeList& enzymes, QWidget* parent)
    : QDialog(parent), table_(table), enzymes_(enzymes), model_(table) {
    setWindowTitle(QStringLiteral("Cleavage"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    auto* automatic = new QWidget(pages_);
    auto* autoLayout = new QVBoxLayout(automatic);
    enzymeBox_ = new QListWidget(automatic);
    enzymeBox_->setObjectName(QStringLiteral("autoEnzymeBox"));
    enzymeBox_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));   // the rows are columns of text
    connect(enzymeBox_, &QListWidget::itemDoubleClicked, this, &TCleaveBox::accept);
    autoLayout->addWidget(enzymeBox_);
    auto* form = new QFormLayout;
    partials_ = new QSpinBox(automatic);
    partials_->setObjectName(QStringLiteral("PartialEdit"));
    partials_->setRange(0, kMaxPartials);
    form->addRow(QStringLiteral("&Partials:"), partials_);
    low_ = new QSpinBox(automatic);
    low_->setObjectName(QStringLiteral("LowMsField"));
    low_->setRange(0, kMaxMassLimit);
    high_ = new QSpinBox(automatic);
    high_->setObjectName(QStringLiteral("HighMSfield"));
    high_->setRange(0, kMaxMassLimit);
    auto* masses = new QHBoxLayout;
    masses->addWidget(low_);
    masses->addWidget(new QLabel(QStringLiteral("-"), automatic));
    masses->addWidget(high_);
    form->addRow(QStringLiteral("Mass range (Da):"), masses);
    autoLayout->addLayout(form);
    modifChk_ = new QCheckBox(QStringLiteral("Do &not cleave if modified"), automatic);
    modifChk_->setObjectName(QStringLiteral("modifChk"));
    limitMassChk_ = new QCheckBox(QStringLiteral("&Limit mass range"), automatic);
    limitMassChk_->setObjectName(QStringLiteral("limitMassChk"));
    preManualChk_ = new QCheckBox(QStringLiteral("&Manual w. pre-cleavage"), automatic);
    preManualChk_->setObjectName(QStringLiteral("preManualChk"));
    hyXChk_ = new QCheckBox(QStringLiteral("Exchange &hydrogens "), automatic);
    hyXChk_->setObjectName(QStringLiteral("hyXChk"));
    for (QCheckBox* box : {modifChk_, limitMassChk_, preManualChk_, hyXChk_}) autoLayout->addWidget(box);
    auto* buttonsRow = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("&Edit"), automatic);
    edit->setObjectName(QStringLiteral("editButton"));
    connect(edit, &QPushButton::clicked, this, &TCleaveBox::editEnzyme);
    auto* terminals = new QPushButton(QStringLiteral("&Terminals"), automatic);
    terminals->setObjectName(QStringLiteral("terminalsButton"));
    connect(terminals, &QPushButton::clicked, this, &TCleaveBox::chooseTerminals);
    buttonsRow->addWidget(edit);
    buttonsRow->addWidget(terminals);
    buttonsRow->addStretch();
    autoLayout->addLayout(buttonsRow);
    pages_->addTab(automatic, QStringLiteral("&Automatic digest"));

    auto* other = new QWidget(pages_);
    auto* otherLayout = new QVBoxLayout(other);
    auto* group = new QGroupBox(other);
    auto* groupLayout = new QVBoxLayout(group);
    radio_ = new QButtonGroup(this);
    radio_->setObjectName(QStringLiteral("cleaveRadio"));
    int id = 0;
    for (const char* item : {"Not selected", "CNBr - homoserine", "CNBr - homoserine lactone", "Manual cleavage"}) {
        auto* button = new QRadioButton(QString::fromLatin1(item), group);
        radio_->addButton(button, id++);
        groupLayout->addWidget(button);
    }
    otherLayout->addWidget(group);
    auto* otherForm = new QFormLayout;
    name_ = new QLineEdit(other);
    name_->setObjectName(QStringLiteral("nameEdit"));
    name_->setMaxLength(static_cast<int>(kManualNameLength));
    param_ = new QLineEdit(other);
    param_->setObjectName(QStringLiteral("ParamEdit"));
    param_->setMaxLength(static_cast<int>(kEnzymeTextLength));
    connect(param_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = param_->cursorPosition();
        param_->setText(text.toUpper());
        param_->setCursorPosition(at);
    });
    otherForm->addRow(QStringLiteral("Name:"), name_);
    otherForm->addRow(QStringLiteral("Specificity:"), param_);
    otherLayout->addLayout(otherForm);
    otherLayout->addStretch();
    pages_->addTab(other, QStringLiteral("&Other cleavages"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCleaveBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    low_->setValue(model_.lowMass);
    high_->setValue(model_.highMass);
    name_->setText(qt::fromCp1252(model_.manualName));
    activate(CleaveDialogModel::kAutomaticPage);
}

void TCleaveBox::activate(CleaveDialogModel::Page page) {
    model_.activate();
    request_.reset();
    fillRows();
    partials_->setValue(model_.partials);
    radio_->button(model_.otherCleavage)->setChecked(true);
    enzymeBox_->setCurrentRow(model_.row - 1);
    pages_->setCurrentIndex(page);
}

void TCleaveBox::fillRows() {
    const int row = enzymeBox_->currentRow();
    enzymeBox_->clear();
    for (int slot = 1; slot <= kEnzymeSlots; ++slot) enzymeBox_->addItem(qt::fromCp1252(enzymes_.rowText(slot)));
    if (row >= 0) enzymeBox_->setCurrentRow(row);
}

void TCleaveBox::readControls() {
    model_.page = pages_->currentIndex() == 1 ? CleaveDialogModel::kOtherPage : CleaveDialogModel::kAutomaticPage;
    model_.row = enzymeBox_->currentRow() + 1;
    model_.partials = partials_->value();
    model_.lowMass = low_->value();
    model_.highMass = high_->value();
    model_.noCleaveIfModified = modifChk_->isChecked();
    model_.limitMassRange = limitMassChk_->isChecked();
    model_.manualPreCleavage = preManualChk_->isChecked();
    model_.exchangeHydrogens = hyXChk_->isChecked();
    model_.otherCleavage = std::max(radio_->checkedId(), 0);
    model_.manualName = qt::toCp1252(name_->text());
    model_.manualSpecificity = qt::toCp1252(param_->text());
}

void TCleaveBox::accept() {
    readControls();
    request_ = model_.request(enzymes_);
    QDialog::accept();
}

void TCleaveBox::editEnzyme() {
    const int slot = enzymeBox_->currentRow() + 1;
    if (slot < 1) return;
    TeditEnzymeDlg dialog(enzymes_.slot(slot).name, enzymes_.slot(slot).specificity, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    enzymes_.setSlot(slot, dialog.name(), dialog.specificity());
    fillRows();
}

void TCleaveBox::chooseTerminals() {
    // The terminal dialog works on a record; a scratch one carries the digest's groups there and back.
    auto scratch = std::make_unique<SequenceRecord>();
    InitRecord(*scratch, table_.terminals);
    SetGroupFormula(scratch->nTerminus, table_.elements, model_.nTerminal.name, model_.nTerminal.formula);
    SetGroupFormula(scratch->cTerminus, table_.elements, model_.cTerminal.name, model_.cTerminal.formula);
    TSetTermsDlg dialog(*scratch, table_.terminals, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    model_.setTerminals({scratch->nTerminus.name, scratch->nTerminus.formula, {}},
                        {scratch->cTerminus.name, scratch->cTerminus.formula, {}});
}

}  // namespace korva
