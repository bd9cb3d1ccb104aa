#pragma once
// "Import ASCII": shows a text from a file or the clipboard, offers the name, sequence and accession its format
// gives, and lets the user pick them from a selection by hand. OK fills the sequence record the caller opens a
// sequence window from.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "core/annotation_list.h"
#include "core/sequence_record.h"
#include "seqio/text_import.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korva {

class TImportASCIDlg : public QDialog {
    Q_OBJECT
public:
    // The model is loaded already (TextImport::loadFile or loadClipboard); OK writes into record, origin and
    // annotations, which the dialog empties when it opens.
    TImportASCIDlg(TextImport& model, SequenceRecord& record, SequenceOrigin& origin, tAnnotList& annotations,
                   QWidget* parent = nullptr);

    QPlainTextEdit* importBox() const { return importBox_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* sequenceLabel() const { return sequence_; }
    QLabel* lengthLabel() const { return length_; }
    QLabel* accessionLabel() const { return accession_; }
    QCheckBox* annotationBox() const { return saveAnnotation_; }

    void takeName();
    void takeSequence();
    void capitalise();
    void takeDna();
    void takeAccession();

    // The DNA dialog runs modally; tests replace it with a function that returns the protein (or nothing).
    using DnaTranslator = std::function<std::optional<std::string>(const std::string& dna, const std::string& name)>;
    void setDnaTranslator(DnaTranslator translator) { translator_ = std::move(translator); }

public slots:
    void accept() override;

private:
    std::string selection() const;
    void showLabels();

    TextImport& model_;
    SequenceRecord& record_;
    SequenceOrigin& origin_;
    tAnnotList& annotations_;
    QPlainTextEdit* importBox_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* sequence_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* accession_ = nullptr;
    QCheckBox* saveAnnotation_ = nullptr;
    DnaTranslator translator_;
};

}  // namespace korva
