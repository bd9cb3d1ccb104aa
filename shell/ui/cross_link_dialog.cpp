#include "shell/ui/cross_link_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/mass_table.h"
#include "platform/qt/qt_text.h"

namespace korva {

TEditLinksDlg::TEditLinksDlg(SequenceRecord& record, QWidget* parent)
    : QDialog(parent), record_(record), editor_(record) {
    setWindowTitle(QStringLiteral("Edit links in protein"));
    const MassTable& table = globalMassTable();
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Defined links:"), this));
    links_ = new QListWidget(this);
    links_->setObjectName(QStringLiteral("links"));
    left->addWidget(links_);
    layout->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Residue to link:"), this));
    residue_ = new QComboBox(this);
    residue_->setObjectName(QStringLiteral("residue"));
    for (int entry = 0; entry < kMassEntries; ++entry) {
        const MassEntry& e = table.entries[entry];
        residue_->addItem(qt::fromCp1252(e.name.empty() ? e.code3 : e.name), entry);
    }
    residue_->setCurrentIndex(table.lookup[static_cast<uint8_t>('C')]);
    middle->addWidget(residue_);
    positions_ = new QListWidget(this);
    positions_->setObjectName(QStringLiteral("positions"));
    middle->addWidget(positions_);
    layout->addLayout(middle, 1);

    auto* right = new QGridLayout;
    first_ = new QLineEdit(this);
    second_ = new QLineEdit(this);
    for (QLineEdit* field : {first_, second_}) field->setValidator(new QIntValidator(0, 99999, field));
    first_->setObjectName(QStringLiteral("first"));
    second_->setObjectName(QStringLiteral("second"));
    firstName_ = new QLabel(this);
    secondName_ = new QLabel(this);
    auto* toFirst = new QPushButton(QStringLiteral("&First <"), this);
    auto* toSecond = new QPushButton(QStringLiteral("La&st <"), this);
    right->addWidget(new QLabel(QStringLiteral("First"), this), 0, 0);
    right->addWidget(first_, 0, 1);
    right->addWidget(firstName_, 0, 2);
    right->addWidget(toFirst, 0, 3);
    right->addWidget(new QLabel(QStringLiteral("links to"), this), 1, 1);
    right->addWidget(new QLabel(QStringLiteral("Last"), this), 2, 0);
    right->addWidget(second_, 2, 1);
    right->addWidget(secondName_, 2, 2);
    right->addWidget(toSecond, 2, 3);
    auto* add = new QPushButton(QStringLiteral("&Add new"), this);
    auto* replace = new QPushButton(QStringLiteral("&Replace"), this);
    auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    right->addWidget(add, 3, 0, 1, 2);
    right->addWidget(replace, 4, 0, 1, 2);
    right->addWidget(remove, 5, 0, 1, 2);
    right->addWidget(ok, 6, 2);
    right->addWidget(cancel, 6, 3);
    right->setRowStretch(7, 1);
    layout->addLayout(right, 2);

    connect(residue_, &QComboBox::currentIndexChanged, this, &TEditLinksDlg::listPositions);
    connect(first_, &QLineEdit::textChanged, this, &TEditLinksDlg::updateLabels);
    connect(second_, &QLineEdit::textChanged, this, &TEditLinksDlg::updateLabels);
    auto copySelected = [this](QLineEdit* field) {
        if (QListWidgetItem* item = positions_->currentItem()) field->setText(QString::number(item->data(Qt::UserRole).toInt()));
    };
    connect(toFirst, &QPushButton::clicked, this, [=, this] { copySelected(first_); });
    connect(toSecond, &QPushButton::clicked, this, [=, this] { copySelected(second_); });
    connect(links_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(editor_.links().size())) return;
        first_->setText(QString::number(editor_.links()[row].first));
        second_->setText(QString::number(editor_.links()[row].second));
    });
    connect(add, &QPushButton::clicked, this, [this] {
        if (editor_.add(fieldValue(first_), fieldValue(second_)) == CrossLinkEditResult::Done) rebuildLinks();
    });
    connect(replace, &QPushButton::clicked, this, [this] {
        if (editor_.replace(links_->currentRow(), fieldValue(first_), fieldValue(second_)) == CrossLinkEditResult::Done)
            rebuildLinks();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (editor_.remove(links_->currentRow()) == CrossLinkEditResult::Done) rebuildLinks();
    });
    connect(ok, &QPushButton::clicked, this, &TEditLinksDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TEditLinksDlg::reject);

    rebuildLinks();
    listPositions();
    updateLabels();
}

int TEditLinksDlg::fieldValue(const QLineEdit* field) const {
    bool ok = false;
    const int value = field->text().toInt(&ok);
    return ok ? value : 0;
}

void TEditLinksDlg::rebuildLinks() {
    const MassTable& table = globalMassTable();
    links_->clear();
    for (int i = 0; i < static_cast<int>(editor_.links().size()); ++i)
        links_->addItem(qt::fromCp1252(editor_.linkText(table, i)));
}

void TEditLinksDlg::listPositions() {
    const MassTable& table = globalMassTable();
    positions_->clear();
    const int entry = residue_->currentData().toInt();
    if (entry < 0 || entry >= kMassEntries || table.entries[entry].code == 0) return;
    for (int position : editor_.positionsOf(table.entries[entry].code)) {
        auto* item = new QListWidgetItem(qt::fromCp1252(ResidueCodeLabel(table, record_, position)), positions_);
        item->setData(Qt::UserRole, position);
    }
}

void TEditLinksDlg::updateLabels() {
    const MassTable& table = globalMassTable();
    firstName_->setText(qt::fromCp1252(editor_.positionLabel(table, fieldValue(first_))));
    secondName_->setText(qt::fromCp1252(editor_.positionLabel(table, fieldValue(second_))));
}

void TEditLinksDlg::accept() {
    changed_ = editor_.applyTo(record_);
    QDialog::accept();
}

}  // namespace korva
