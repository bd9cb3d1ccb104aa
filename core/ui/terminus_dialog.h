#pragma once
// "Select N- and C-terminus": sets the terminal groups of one sequence record from the terminal-group table.
// OK copies the chosen groups into the record; Cancel leaves it alone. The caller refreshes its panels and masses.
#include <QDialog>

#include <functional>

#include "core/mass_table.h"
#include "core/sequence_record.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korva {

// "&Edit termini...": the terminal groups' editor (the mass file editor on its termini page, in a library this one
// may not link), handed in at start; it returns true when it changed the groups. Without one the button is hidden.
using TerminalGroupEditorHook = std::function<bool(QWidget* parent)>;
void SetTerminalGroupEditor(TerminalGroupEditorHook hook);

class TSetTermsDlg : public QDialog {
    Q_OBJECT
public:
    TSetTermsDlg(SequenceRecord& record, const TerminalGroupTable& groups, QWidget* parent = nullptr);

    QComboBox* nTerminusList() const { return nList_; }
    QComboBox* cTerminusList() const { return cList_; }
    QLabel* nCompositionLabel() const { return nComposition_; }
    QLabel* cCompositionLabel() const { return cComposition_; }
    QPushButton* editTerminiButton() const { return editTermini_; }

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
    QPushButton* editTermini_ = nullptr;
};

}  // namespace korva
