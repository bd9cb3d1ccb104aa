#pragma once
// "Edit mass files" (TEditMassDlg): the residue entries of a mass file, the terminal groups and the element table
// with the proton mass, edited on a working copy (MassFileEditor). After OK the caller takes table() and applies
// massFileName() again, so residue edits reach the windows through the saved file.
#include <QDialog>

#include <string>

#include "platform/qt/print_service.h"
#include "shell/mass_file_editor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korva {

enum class MassEditorPage : int { MassFile = 0, Termini = 1, AtomicMasses = 2 };

class TEditMassDlg : public QDialog {
    Q_OBJECT
public:
    TEditMassDlg(const MassTable& table, std::string massFileName, std::string systemFolder,
                 MassEditorPage page = MassEditorPage::MassFile, QWidget* parent = nullptr);

    // The tables as OK took them.
    const MassTable& table() const { return taken_; }
    // The mass file to apply after OK: the one the dialog opened with, or the one "Save &as" wrote.
    const std::string& massFileName() const { return editor_.massFileName(); }
    const MassFileEditor& editor() const { return editor_; }

    QTabWidget* pages() const { return pages_; }
    QTableWidget* grid(MassGrid grid) const;
    QLineEdit* protonField() const { return proton_; }
    QPushButton* button(const QString& objectName) const;
    // What the "&Transfer pKa" menu's item does (the menu opens at the mouse; tests pick the item here).
    void transferPk(PkTransfer transfer);
    // The composition editor on a composition cell; false when the cell is no composition.
    bool editComposition(MassGrid grid, int row);
    // "Save &as" with the chosen file (the file dialog gives it).
    bool saveAs(const std::string& chosenPath);
    bool save();
    // What "   &Print" sends to the printer: the title block, then the printout lines in a fixed font.
    qt::PrintBody printJob() const;

public slots:
    void accept() override;
    void reject() override;

private:
    QTableWidget* makeGrid(MassGrid grid, QWidget* parent);
    void fillGrid(MassGrid grid);
    void fillAll();
    void cellEdited(MassGrid grid, int row, int column);
    void markProblems(MassGrid grid);
    void refreshCaption();
    void pageChanged(int page);
    void chooseSaveAs();
    void showTransferMenu();
    void compositionButton(MassGrid residuesOrTermini);
    void print();
    // Refusals, warnings, the save question: true when the dialog may close with the tables taken.
    bool takeTables(bool asked);

    MassFileEditor editor_;
    MassTable taken_;
    QTabWidget* pages_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QTableWidget* residues_ = nullptr;
    QTableWidget* nTerminal_ = nullptr;
    QTableWidget* cTerminal_ = nullptr;
    QTableWidget* elements_ = nullptr;
    QLineEdit* proton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    bool filling_ = false;
    bool cancelled_ = false;
};

}  // namespace korva
