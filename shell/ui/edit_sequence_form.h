#pragma once
// "Edit sequence" (TEditSeqForm): the modal dialog in which a sequence is typed, pasted or changed, named and
// given termini, an offset, chain labels, modifications and cross-links. Thin over SequenceEditorModel; it
// works on the record it is given (the pending sequence) and leaves it as it was on Cancel.
#include <QDialog>

#include <optional>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "shell/sequence_editor_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace korva {

class tBaseSeq;

class TEditSeqForm : public QDialog {
    Q_OBJECT
public:
    TEditSeqForm(const MassTable& table, SequenceRecord& record, QWidget* parent = nullptr);

    SequenceEditorModel& model() { return model_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* accessionEdit() const { return accession_; }
    QComboBox* nTerminalBox() const { return nTerminal_; }
    QListWidget* modificationList() const { return modifications_; }
    QListWidget* crossLinkList() const { return links_; }
    QLabel* statusLabel(int index) const { return status_[index]; }
    const EditorAcceptResult& result() const { return result_; }

    // The text in the record's form ("-" for the dash glyph shown).
    std::string residueText() const;
    // Pastes clipboard text as "&Paste from clipboard" does.
    void pasteText(const QString& text);
    void cleanUp(bool ask = true);
    void capitalise(bool ask = true);
    void editModification(int position);
    void editCrossLinks();
    void changeFontSize(int delta);
    // "&Search" and "Search and &replace": the next match after the caret (wrapping round) is selected; with a
    // replacement every match is replaced (upper-cased, as typed keys are). Returns the matches found.
    int search(const QString& text, const std::optional<QString>& replacement = std::nullopt);
    void searchDialog(bool replace);
    QMenu* textMenu() const { return menu_; }
    void cycleMassMode();
    // "&Print": the dialog's fields, sequence and lists through the print service.
    void print();

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
    void refreshStatus();
    void refreshLists();
    void refreshComposition();
    void terminalChanged();
    void setText(const std::string& residues);
    void fitTextWidth();

    SequenceEditorModel model_;
    QPlainTextEdit* text_ = nullptr;
    QWidget* gutter_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* accession_ = nullptr;
    QComboBox* nTerminal_ = nullptr;
    QComboBox* cTerminal_ = nullptr;
    QSpinBox* offset_ = nullptr;
    QLineEdit* chainLabels_ = nullptr;
    QListWidget* modifications_ = nullptr;
    QListWidget* links_ = nullptr;
    QTableWidget* composition_ = nullptr;
    QPushButton* massButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QString lastSearch_;
    bool elemental_ = false;
    int fontSize_ = 10;
    int mouseResidue_ = 0;
    QLabel* status_[5] = {};
    EditorAcceptResult result_;
    bool updating_ = false;
};

// "&Edit sequence..." on a window: on OK the window takes the record back, marked changed when it differs.
// Without a window the user is told to choose one. Returns true when the record was taken back.
bool EditSequence(tBaseSeq* window, QWidget* parent);
// "Edit &new sequence...": an empty pending sequence; true when it was accepted with residues (the caller
// then opens an unsaved window on the pending sequence).
bool EditNewSequence(QWidget* parent);

}  // namespace korva
