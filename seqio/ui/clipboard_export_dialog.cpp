#include "seqio/ui/clipboard_export_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace korva {

namespace {

QGroupBox* radioGroup(const QString& title, const QStringList& labels, QButtonGroup* group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (int k = 0; k < labels.size(); ++k) {
        auto* button = new QRadioButton(labels[k], box);
        group->addButton(button, k);
        layout->addWidget(button);
    }
    return box;
}

}  // namespace

TExpSeq2ClipDlg::TExpSeq2ClipDlg(std::string_view sequenceName, int displayWord, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Export to clipboard"));
    auto* nameBox = new QGroupBox(tr("Sequence name"), this);
    name_ = new QLabel(nameBox);
    (new QVBoxLayout(nameBox))->addWidget(name_);

    lengths_ = new QComboBox(this);
    for (int n = kMinExportLineLength; n <= kMaxExportLineLength; n += kExportLineLengthStep)
        lengths_->addItem(QString::number(n), n);
    auto* lengthLabel = new QLabel(tr("&Residues per line: "), this);
    lengthLabel->setBuddy(lengths_);

    types_ = new QButtonGroup(this);
    numberings_ = new QButtonGroup(this);
    QGroupBox* typeBox = radioGroup(tr("Residue type"), {tr("&1-letter code"), tr("&3-letter code")}, types_, this);
    QGroupBox* numberBox = radioGroup(tr("&Numbering"), {tr("On"), tr("Off"), tr("Detailed")}, numberings_, this);

    auto* fasta = new QPushButton(tr("&FastA"), this);
    connect(fasta, &QPushButton::clicked, this, &TExpSeq2ClipDlg::presetFastA);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(fasta, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TExpSeq2ClipDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TExpSeq2ClipDlg::reject);

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(lengths_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(typeBox);
    groups->addWidget(numberBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameBox);
    layout->addLayout(lengthRow);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    show(InitialExportChoices(sequenceName, displayWord));
}

void TExpSeq2ClipDlg::show(const ClipboardExportChoices& choices) {
    shownName_ = choices.shownName;
    name_->setText(qt::fromCp1252(shownName_));
    lengths_->setCurrentIndex(lengths_->findData(choices.residuesPerLine));
    types_->button(choices.residueType)->setChecked(true);
    numberings_->button(choices.numbering)->setChecked(true);
}

ClipboardExportChoices TExpSeq2ClipDlg::choices() const {
    ClipboardExportChoices choices;
    choices.shownName = shownName_;
    choices.residuesPerLine = lengths_->currentData().toInt();
    choices.residueType = types_->checkedId();
    choices.numbering = numberings_->checkedId();
    return choices;
}

void TExpSeq2ClipDlg::presetFastA() {
    ClipboardExportChoices preset = choices();
    PresetFastA(preset);
    show(preset);
}

}  // namespace korva
