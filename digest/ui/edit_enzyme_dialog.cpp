#include "digest/ui/edit_enzyme_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "platform/qt/qt_text.h"

namespace korva {

TeditEnzymeDlg::TeditEnzymeDlg(const std::string& name, const std::string& specificity, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit enzyme specificity"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(qt::fromCp1252(name), this);
    name_->setObjectName(QStringLiteral("nameEdit"));
    name_->setMaxLength(static_cast<int>(kEnzymeNameTyped));
    specificity_ = new QLineEdit(qt::fromCp1252(specificity), this);
    specificity_->setObjectName(QStringLiteral("specificityEdit"));
    specificity_->setMaxLength(static_cast<int>(kEnzymeTextLength));
    // Residue letters are upper case; whatever is typed becomes so.
    connect(specificity_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = specificity_->cursorPosition();
        specificity_->setText(text.toUpper());
        specificity_->setCursorPosition(at);
    });
    form->addRow(QStringLiteral("&Enzyme name:"), name_);
    form->addRow(QStringLiteral("&Cleavage specificity:"), specificity_);
    layout->addLayout(form);
    for (const char* help : {"'/' specifies following residue is necessary for cleavage",
                             "'\\' specifies following residue prohibits cleavage",
                             " '-' denotes cleavage position ',' separates positions;"})
        layout->addWidget(new QLabel(QString::fromLatin1(help), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string TeditEnzymeDlg::name() const { return qt::toCp1252(name_->text()); }

std::string TeditEnzymeDlg::specificity() const { return NormalizedSpecificity(qt::toCp1252(specificity_->text())); }

}  // namespace korva
