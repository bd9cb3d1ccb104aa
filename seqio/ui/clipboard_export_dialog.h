#pragma once
// "Export to clipboard": line length, one- or three-letter code and numbering for the export of one sequence.
// OK hands back the choices; the sequence window makes the text (ClipboardExportText) and copies it.
#include <QDialog>

#include <string>

#include "seqio/clipboard_export.h"

class QButtonGroup;
class QComboBox;
class QLabel;

namespace korva {

class TExpSeq2ClipDlg : public QDialog {
    Q_OBJECT
public:
    // displayWord: the sequence window's display flags (bit 0: three-letter display).
    TExpSeq2ClipDlg(std::string_view sequenceName, int displayWord, QWidget* parent = nullptr);

    // The choices as the controls show them (valid after OK as well).
    ClipboardExportChoices choices() const;

    QComboBox* lineLengths() const { return lengths_; }
    QButtonGroup* residueTypes() const { return types_; }
    QButtonGroup* numberings() const { return numberings_; }
    QLabel* nameLabel() const { return name_; }

public slots:
    void presetFastA();

private:
    void show(const ClipboardExportChoices& choices);

    std::string shownName_;
    QLabel* name_ = nullptr;
    QComboBox* lengths_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QButtonGroup* numberings_ = nullptr;
};

}  // namespace korva
