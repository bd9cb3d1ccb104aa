#pragma once
// "Edit links in protein" (TEditLinksDlg): the list of cross-linked residue pairs of one sequence, edited through
// CrossLinkEditor and written back into the record on OK.
#include <QDialog>

#include "core/sequence_record.h"
#include "shell/cross_link_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace korva {

class TEditLinksDlg : public QDialog {
    Q_OBJECT
public:
    // `record` must outlive the dialog; it changes only on OK.
    explicit TEditLinksDlg(SequenceRecord& record, QWidget* parent = nullptr);

    void accept() override;
    // Whether OK changed the record's links.
    bool linksChanged() const { return changed_; }

    QListWidget* linkList() const { return links_; }
    QListWidget* positionList() const { return positions_; }
    QComboBox* residueChoice() const { return residue_; }
    QLineEdit* firstField() const { return first_; }
    QLineEdit* secondField() const { return second_; }

private:
    void rebuildLinks();
    void listPositions();
    void updateLabels();
    int fieldValue(const QLineEdit* field) const;

    SequenceRecord& record_;
    CrossLinkEditor editor_;
    bool changed_ = false;
    QListWidget* links_ = nullptr;
    QComboBox* residue_ = nullptr;
    QListWidget* positions_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    QLabel* firstName_ = nullptr;
    QLabel* secondName_ = nullptr;
};

}  // namespace korva
