#include "digest/ui/overlap_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "digest/digest_request.h"
#include "platform/qt/qt_text.h"

namespace korva {

TOverlapDlg::TOverlapDlg(const std::vector<std::string>& definitions, QWidget* parent)
    : QDialog(parent), definitions_(definitions) {
    setWindowTitle(qt::fromCp1252(std::string(kOverlapCaption)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(qt::fromCp1252(std::string(kOverlapCaption)), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("definitionList"));
    for (const std::string& definition : definitions_) list_->addItem(qt::fromCp1252(definition));
    if (list_->count() > 0) list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::string TOverlapDlg::definition() const {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(definitions_.size())) return {};
    return definitions_[static_cast<size_t>(row)];
}

}  // namespace korva
