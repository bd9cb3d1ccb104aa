#include "seqio/ui/select_sequence_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

SelectSequenceDialog::SelectSequenceDialog(const std::vector<std::string>& items, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Select sequence"));
    list_ = new QListWidget(this);
    for (const std::string& item : items) list_->addItem(qt::fromCp1252(item));
    if (!items.empty()) list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(520, 360);
}

int SelectSequenceDialog::chosen() const { return list_->currentRow() + 1; }

SequenceChooser DialogSequenceChooser(QWidget* parent) {
    return [parent](const std::vector<std::string>& items) {
        SelectSequenceDialog dialog(items, parent);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : 0;
    };
}

}  // namespace korva
