#include "ms/ui/chk_box_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

TChkBoxDlg::TChkBoxDlg(const FragmentSession& session, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enable/disable modifications"));
    list_ = new QListWidget(this);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const PeptideModification& m : session.input().modifications) {
        const char residue = session.peptide()[static_cast<size_t>(m.slot.position - 1)];
        auto* item = new QListWidgetItem(qt::fromCp1252(ModificationChoiceLine(m, residue, session.massType())), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m.on ? Qt::Checked : Qt::Unchecked);
    }
    auto* enable = new QPushButton(QStringLiteral("Enable all"), this);
    auto* disable = new QPushButton(QStringLiteral("Disable all"), this);
    connect(enable, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(disable, &QPushButton::clicked, this, [this] { setAll(false); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(enable);
    row->addWidget(disable);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

std::vector<bool> TChkBoxDlg::ticks() const {
    std::vector<bool> on;
    for (int k = 0; k < list_->count(); ++k) on.push_back(list_->item(k)->checkState() == Qt::Checked);
    return on;
}

void TChkBoxDlg::setAll(bool on) {
    for (int k = 0; k < list_->count(); ++k) list_->item(k)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace korva
