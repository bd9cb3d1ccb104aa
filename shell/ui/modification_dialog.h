#pragma once
// "Insert modification" (TInsModif): puts a modification on one residue, removes it, replaces the residue or
// colours it. The work is ModificationEditor's; the dialog binds its fields.
#include <QDialog>

#include "core/sequence_record.h"
#include "shell/modification_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QWidget;

namespace korva {

class TInsModif : public QDialog {
    Q_OBJECT
public:
    // With a record: the residue at `position`, which the user may change. Without one (record null): the
    // residue `letter` of a peptide of `length` residues; the colour panels are hidden, the number is fixed and
    // "&Replace residue" is disabled.
    TInsModif(SequenceRecord* record, int position, char letter = 0, int length = 0, QWidget* parent = nullptr);

    // The slot built by the last OK or "&Insert".
    const GroupSlot& slot() const { return editor_.slot(); }
    // "&Replace residue" changed the record: the caller reruns the chain routine.
    bool residueReplaced() const { return editor_.residueReplaced(); }
    ModificationEditor& editor() { return editor_; }

    void accept() override;
    // Cancel ends with kInsModifCancel, as callers of this dialog have always tested for.
    void reject() override { done(kInsModifCancel); }
    // "&Insert": applies like OK and stays open. False when the change was refused.
    bool insert();
    // "Strict residue check" and the quick menu, for the window and tests.
    QMenu* quickMenu() const { return quickMenu_; }
    // Fills the quick menu's enabled states as its opening does.
    void updateQuickMenu();

private:
    void showResidue();
    void fieldsToEditor();
    void editorToFields();
    void rebuildList();
    void chooseSelected();
    void loadModificationFile();
    void openCompositionEditor();
    bool applyFields();

    ModificationEditor editor_;
    SequenceRecord* record_;
    QSpinBox* number_ = nullptr;
    QLabel* residueName_ = nullptr;
    QPushButton* replace_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* composition_ = nullptr;
    QLineEdit* pK_ = nullptr;
    QComboBox* charge_ = nullptr;
    QLabel* database_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* insert_ = nullptr;
    QMenu* quickMenu_ = nullptr;
    QAction* strict_ = nullptr;
};

}  // namespace korva
