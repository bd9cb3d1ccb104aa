#pragma once
// "Select N- and C-terminus": sets the terminal groups of one sequence record from the terminal-group table.
// OK copies the chosen groups into the record; Cancel leaves it alone. The caller refreshes its panels and masses.
#include <QDialog>

#include "core/mass_table.h"
#include "core/sequence_record.h"

class QComboBox;
class QLabel;

namespace korva {

class TSetTermsDlg : public QDialog {
    Q_OBJECT
public:
    TSetTermsDlg(SequenceRecord& record, const TerminalGroupTable& groups, QWidget* parent = nullptr);

    QComboBox* nTerminusList() const { return nList_; }
    QComboBox* cTerminusList() const { return cList_; }
    QLabel* nCompositionLabel() const { return nComposition_; }
    QLabel* cCompositionLabel() const { return cComposition_; }

public slots:
    void accept() override;

private:
    void fill(QComboBox* list, const std::array<TerminalGroup, kTerminalGroups>& groups, const GroupSlot& current);
    void showCompositions();

    SequenceRecord& record_;
    const TerminalGroupTable& groups_;
    QComboBox* nList_ = nullptr;
    QComboBox* cList_ = nullptr;
    QLabel* nComposition_ = nullptr;
    QLabel* cComposition_ = nullptr;
};

}  // namespace korva
