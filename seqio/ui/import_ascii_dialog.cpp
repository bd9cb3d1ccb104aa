#include "seqio/ui/import_ascii_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "seqio/ui/convert_dna_dialog.h"

namespace korva {

TImportASCIDlg::TImportASCIDlg(TextImport& model, SequenceRecord& record, SequenceOrigin& origin,
                               tAnnotList& annotations, QWidget* parent)
    : QDialog(parent), model_(model), record_(record), origin_(origin), annotations_(annotations) {
    setWindowTitle(tr("Import ASCII"));
    InitRecord(record_, model_.table().terminals, &origin_);
    annotations_.clear();

    importBox_ = new QPlainTextEdit(this);
    importBox_->setFont(QFont(QStringLiteral("Courier New")));
    importBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (const std::string& line : model_.memoLines()) lines << qt::fromCp1252(line);
    importBox_->setPlainText(lines.join(QLatin1Char('\n')));

    name_ = new QLabel(this);
    sequence_ = new QLabel(this);
    length_ = new QLabel(this);
    accession_ = new QLabel(this);
    saveAnnotation_ = new QCheckBox(tr("Save &text as annotation"), this);
    saveAnnotation_->setChecked(model_.saveAsAnnotation());

    auto* labels = new QGridLayout;
    labels->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    labels->addWidget(name_, 0, 1);
    labels->addWidget(new QLabel(tr("Sequence:"), this), 1, 0);
    labels->addWidget(sequence_, 1, 1);
    labels->addWidget(new QLabel(tr("Length:"), this), 2, 0);
    labels->addWidget(length_, 2, 1);
    labels->addWidget(new QLabel(tr("Accession:"), this), 3, 0);
    labels->addWidget(accession_, 3, 1);
    labels->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout;
    const auto addButton = [&](const QString& text, void (TImportASCIDlg::*action)()) {
        auto* button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
    };
    addButton(tr("&Name"), &TImportASCIDlg::takeName);
    addButton(tr("&Sequence"), &TImportASCIDlg::takeSequence);
    addButton(tr("C&aps"), &TImportASCIDlg::capitalise);
    addButton(tr("&DNA"), &TImportASCIDlg::takeDna);
    addButton(tr("Acc&ess. no."), &TImportASCIDlg::takeAccession);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TImportASCIDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TImportASCIDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(importBox_, 1);
    layout->addLayout(row);
    layout->addLayout(labels);
    layout->addWidget(saveAnnotation_);
    layout->addWidget(buttons);
    resize(720, 520);

    translator_ = [this](const std::string& dna, const std::string& name) -> std::optional<std::string> {
        TConvertDNAdlg dialog(dna, name, this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.protein();
    };
    showLabels();
}

std::string TImportASCIDlg::selection() const {
    QString text = importBox_->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return qt::toCp1252(text);
}

void TImportASCIDlg::showLabels() {
    name_->setText(qt::fromCp1252(model_.name()));
    sequence_->setText(qt::fromCp1252(model_.sequenceLabel()));
    length_->setText(qt::fromCp1252(model_.lengthLabel()));
    accession_->setText(qt::fromCp1252(model_.accession()));
}

void TImportASCIDlg::takeName() {
    if (model_.takeName(selection())) showLabels();
}

void TImportASCIDlg::takeSequence() {
    if (model_.takeSequence(selection())) showLabels();
}

void TImportASCIDlg::capitalise() {
    const std::optional<std::string> text = model_.capitalised(selection());
    if (text) importBox_->textCursor().insertText(qt::fromCp1252(*text));
}

void TImportASCIDlg::takeDna() {
    const std::optional<std::string> dna = model_.dnaOf(selection());
    if (!dna || !translator_) return;
    if (const std::optional<std::string> protein = translator_(*dna, model_.name())) {
        model_.takeProtein(*protein);
        showLabels();
    }
}

void TImportASCIDlg::takeAccession() {
    if (model_.takeAccession(selection())) showLabels();
}

void TImportASCIDlg::accept() {
    model_.setSaveAsAnnotation(saveAnnotation_->isChecked());
    std::vector<std::string> memo;
    for (const QString& line : importBox_->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) memo.push_back(qt::toCp1252(line));
    model_.accept(memo, record_, origin_, annotations_);
    QDialog::accept();
}

}  // namespace korva
