#pragma once
// "What if the peptide is modified?": the masses the peptides of a peptide window would show with a modification
// on one to four of their sites. The dialog works on a copy of the window's rows, so the window may go meanwhile.
#include <QDialog>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "digest/modification_whatif.h"
#include "digest/peptide_list.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace korva {

class TPeptideForm;

// What the dialog reads of its peptide window, taken when it opens.
struct WhatIfInput {
    MassTable table;
    WhatIfEnvironment environment;
    std::string residues;
    std::vector<PeptideRecord> peptides;   // the rows shown, in display order
    std::string sequenceId;
    std::string sequenceName;
    std::string massFile;
    static WhatIfInput FromPeptideWindow(const TPeptideForm& window);
};

class TWhatIfDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWhatIfDlg(WhatIfInput input, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* residuesEdit() const { return residues_; }
    QLineEdit* formulaEdit() const { return formula_; }
    QListWidget* list() const { return list_; }
    QString statusText() const;
    const WhatIfResult& result() const { return result_; }
    // The entries of "Select mod.": active, named, with a formula, once each, as name + " " + formula.
    std::vector<std::string> modificationChoices() const;
    QMenu* modificationMenu();

public slots:
    // The list for the fields as they stand; "Error in residue or composition input!" when they make no
    // modification.
    void recalculate();
    void chooseModification(int index);
    // The elemental composition editor on the formula, when the program handed one in.
    void editFormula();
    QString copyToClipboard();
    QString copyMassList();
    void print();
    bool printToPdf(const QString& path);

private:
    WhatIfModification modification() const;
    void showLines(const std::vector<std::string>& lines);

    WhatIfInput input_;
    WhatIfSession session_;
    WhatIfResult result_;
    struct Choice {
        std::string name, residues, formula;
    };
    std::vector<Choice> choices_;
    QLineEdit* name_ = nullptr;
    QLineEdit* residues_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* list_ = nullptr;
    QMenu* modMenu_ = nullptr;
};

// Opens the dialog modally on `window`'s rows.
void RunWhatIfDialog(TPeptideForm& window);

}  // namespace korva
