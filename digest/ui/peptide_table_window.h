#pragma once
// The peptide window: the peptides of one digest with the value columns the settings choose, a result window of
// the sequence window that ran the digest. It sorts, filters, copies and prints its list, shows the partially
// modified forms of a peptide, marks peptides in the parent sequence and opens the fragment window on them.
// Also the maker that digests the opener's sequence (through the cleavage dialog, a quick digest or an
// imported list) and opens the window.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/ui/base_seq_window.h"
#include "core/settings.h"
#include "digest/digest_request.h"
#include "digest/digest_session.h"
#include "digest/peptide_list.h"
#include "digest/peptide_report.h"
#include "digest/peptide_view.h"
#include "digest/ui/peptide_table_model.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;

namespace korva {

class TCleaveBox;

// The slot of the fragment window a peptide window opens (one per peptide window).
constexpr int kPeptideMsmsSlot = 1;
constexpr int kPeptideGlycosylationSlot = 16;
// The slot of its charge-versus-pH window.
constexpr int kPeptideChargeSlot = 7;

// What the peptide window takes from the program's settings and tables, when it opens and again on MassesChanged:
// its session's environment and the display's choices. Nothing else in the window reads them.
struct PeptideWindowEnvironment {
    PeptideSettings peptide;
    GlobalDefRec defaults;
    std::string systemFolder;
    DigestEnvironment digest;   // its table is replaced by the window's own copy
    static PeptideWindowEnvironment FromProgram();
};

class TPeptideForm : public tBaseSeq {
    Q_OBJECT
public:
    // Made while the opener's record is the parent sequence; `slot` only names the window.
    TPeptideForm(PeptideList peptides, DigestRequest request, RecordDigest summary, int slot);

    const PeptideList& peptides() const { return peptides_; }
    const DigestRequest& request() const { return session_.request(); }
    const DigestSession& session() const { return session_; }
    QTableView* table() const { return table_; }
    PeptideTableModel* model() const { return model_; }
    QListWidget* modificationPane() const { return pane_; }
    QStringList infoLines() const;
    QMenuBar* menus() const { return menus_; }
    // A command of the menus by its caption without "&" ("MS/MS", "Print"); null when there is none.
    QAction* command(const QString& caption) const;
    QCheckBox* syncBox() const { return sync_; }
    // The alternative mass table of ALTPEPMSFILE, when one was loaded.
    const MassTable* alternativeTable() const { return altTable_.get(); }

    // The peptide of the current row, or of the first row when none is current (null for an empty list).
    const PeptideRecord* selectedPeptide(bool firstIfNone) const;
    void selectRow(int row);

    bool handleNotice(const qt::Notice& notice) override;

public slots:
    // Remove partials: asks for one definition of the digest's specificity and removes the peptides with
    // missed cleavages across its sites. "No partials defined" without missed cleavages.
    void removePartials();
    // A click on a header section: sorts by its column, a second click reverses the list.
    void sortBySection(int section);
    // The header popup's choice: column `code` into the slot of `section` (a new slot from the sequence or
    // "Num" section while fewer than six are used); the active column string is saved with the settings.
    void setColumnOfSection(int section, int code);
    void setAlternate(bool on);
    void setMonoisotopic(bool on);
    void setLowMass(bool on);
    void setThreeLetter(bool on);
    void setYIonTitle(bool on);
    void showModificationPane(bool on);
    void selectFont();
    // Toggles the underline of the selected peptide in the parent sequence window.
    void highlightParent();
    // The whole list as text on the clipboard; also returned.
    QString copyToClipboard();
    // "Copy special" with the dialog's choice; also returned.
    QString copySpecial();
    QString copySpecial(const CopySpecialChoice& choice);
    // "&MS/MS": the fragment window on the selected peptide (the first when none), one per peptide window.
    qt::ChildWindow* openFragments();
    // "&Charge vs pH": the selected peptide's curves (the protein's when none is selected), with every peptide
    // of the list for its multiple graphs.
    qt::ChildWindow* openCharge();
    qt::ChildWindow* openGlycosylation();
    qt::ChildWindow* openHplcTrace();
    qt::ChildWindow* openSimulatedSpectrum();
    // "Peptide &info", the Info button and a double click: the information of the selected peptide.
    void openPeptideInfo();
    // "Selected peptide as new protein": a new sequence window of the peptide's range.
    void peptideAsNewProtein();
    // The cleavage report with its print options, to a printer, a preview or a PDF file.
    void print();
    // The report's lines, with the sequences in three-letter codes when asked.
    std::vector<PeptideTextLine> reportLines(const CleavageReportOptions& options, bool threeLetter) const;
    CleavageReportOptions reportOptions() const;

private:
    void buildMenus();
    void applyColumns();
    void rebuildRows();
    void refreshPane();
    void rowChanged();
    // Recomputes every peptide through the path creation took, after a mass-table or Cys change.
    void recompute();
    void loadAlternativeMasses();
    // The session's environment: the settings' one over the window's own table.
    DigestEnvironment digestEnvironment() const;
    void sendToParent(const qt::Notice& notice);
    std::array<int, kPeptideColumnSlots>& activeColumns();

    // The session's environment points into these two.
    PeptideWindowEnvironment environment_;
    MassTable masses_;   // the mass table of creation, renewed by MassesChanged
    DigestSession session_;
    PeptideList peptides_;
    RecordDigest summary_;   // counts and info of the digest (its peptides live in peptides_)
    std::unique_ptr<MassTable> altTable_;
    std::array<int, kPeptideColumnSlots> columns_{};
    std::array<int, kPeptideColumnSlots> altColumns_{};
    QMenuBar* menus_ = nullptr;
    QTableView* table_ = nullptr;
    PeptideTableModel* model_ = nullptr;
    QListWidget* pane_ = nullptr;
    QLabel* info_ = nullptr;
    QCheckBox* sync_ = nullptr;
    QAction* removePartials_ = nullptr;
    PeptideSorter sorter_;
    bool alternate_ = false;
};

// "Copy funktion": what to copy of a peptide list.
class TCopySelBox : public QDialog {
    Q_OBJECT
public:
    // `columns` are the codes the window shows; each gets a box under "Select columns to copy".
    TCopySelBox(const std::vector<int>& columns, const PeptideDisplay& display, QWidget* parent = nullptr);
    CopySpecialChoice choice() const;
    void setItem(CopySpecialChoice::Item item);
    void setCharges(int charges);
    void setSelectedOnly(bool on);
    void tickColumn(int code, bool on);

private:
    std::vector<std::pair<int, QCheckBox*>> columnBoxes_;
    QButtonGroup* items_ = nullptr;
    QButtonGroup* charges_ = nullptr;
    QCheckBox* selectedOnly_ = nullptr;
};

// "Print peptide parameters": the cleavage report's options.
class TPrintPepDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintPepDlg(QWidget* parent = nullptr);
    bool composition() const;
    bool partialModifications() const;
    bool colour() const;
    bool threeLetter() const;
    std::string comment() const;
    int fontSize() const;

private:
    QCheckBox* composition_ = nullptr;
    QCheckBox* partials_ = nullptr;
    QCheckBox* colour_ = nullptr;
    QCheckBox* threeLetter_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QComboBox* size_ = nullptr;
};

// The program's one cleavage dialog, made on first use.
TCleaveBox& cleaveBox();
// The digest's result window (WindowKind::Peptides, digest/ui/digest_commands.h registers it), for the digest
// the opener's properties ask for (core/ui/window_factory.h); null when there is none to show.
qt::ChildWindow* MakePeptideWindow(tBaseSeq* opener);

}  // namespace korva
