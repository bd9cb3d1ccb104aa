#pragma once
// "Ms-ms fragmentation": the fragment ions of one peptide as a table per residue position, with the sorted mass
// list, the water/ammonia losses, internal fragments, a simple grid of chosen series, neutral losses and a
// simulated spectrum. Opened from a sequence window for its selection (it follows later selections through
// SelectionChanged), from a peptide window for its peptide, or alone for a typed peptide. Everything is computed
// by the FragmentSession; this window binds controls to it.
#include <QPointer>

#include <memory>
#include <vector>

#include "core/ui/base_seq_window.h"
#include "platform/qt/print_service.h"
#include "ms/ui/msms_graph.h"
#include "ms/fragment_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;

namespace korva {

class FragmentTableModel;

class Tms_fragmentForm : public tBaseSeq {
    Q_OBJECT
public:
    // Copies the parent sequence (ParentSequence) when there is one and shows its residues first..last; with
    // no parent, or first 0, the window starts empty for a typed peptide.
    explicit Tms_fragmentForm(int first = 0, int last = 0, QWidget* parent = nullptr);
    ~Tms_fragmentForm() override;

    FragmentSession& session() { return *session_; }
    // Shows residues first..last of the window's copy of the sequence (its termini at its ends, its
    // modifications inside), as an opening window or a reused one does.
    void showRange(int first, int last);
    // The same for a sequence handed over by a peptide window that reuses this one.
    void showPeptide(const SequenceRecord& record, int first, int last);

    // Commands.
    void setPeptideText(const QString& text);
    void setMultiCharge(bool on, int highest);
    void setMonoisotopic(bool mono);
    void setFourDecimals(bool on);
    void setFramesShown(bool on);
    void cycleProtonsOfColumn(int column);
    void cycleMassPanel();
    void editTerminals();
    void editModifications();
    void setup();
    // A double click on a row of the table: modifies that residue when it is a residue row of charge 1.
    void modifyTableRow(int row);
    void copyToClipboard();
    void copySpecial(char letter);
    bool printToPdf(const QString& path, const FragmentPrintParts& parts = {});
    // "&Print": the parts and orientation, then the program's printing options (printer, PDF file, preview).
    void print();
    // Takes the ion types, recent losses and tables of the settings again (SettingsChanged).
    void reloadSettings();
    TmsmsGraph* openGraph();
    void evaluateNeutralLosses();

    // Controls, for tests and the screenshot.
    QLineEdit* peptideField() const { return peptide_; }
    QTableView* tableView() const { return table_; }
    FragmentTableModel* tableModel() const { return model_; }
    QLabel* massPanel() const { return massPanel_; }
    QLabel* terminiLabel() const { return termini_; }
    QLabel* statusLabel() const { return status_; }
    QComboBox* chargeSelect() const { return chargeSelect_; }
    QTabWidget* pages() const { return pages_; }
    QListWidget* massList() const { return massList_; }
    QPlainTextEdit* lossPage() const { return lossPage_; }
    QPlainTextEdit* internalPage() const { return internalPage_; }
    QTableWidget* simpleGrid() const { return simpleGrid_; }
    QTableWidget* neutralLossGrid() const { return lossGrid_; }
    QLabel* neutralLossLabel() const { return lossLabel_; }
    TmsmsGraph* graph() const;

    bool handleNotice(const qt::Notice& notice) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    // The printout (heading, table, the chosen parts) as the print services write it.
    qt::PrintBody printBody(const FragmentPrintParts& parts) const;
    void refreshSimpleView();
    void showMassListEntry(int row);

    std::unique_ptr<FragmentSession> session_;
    std::string settingsFile_;
    std::vector<double> recentLosses_;
    std::vector<LabelledMass> massListEntries_;
    QLineEdit* peptide_ = nullptr;
    QLabel* massPanel_ = nullptr;
    QLabel* termini_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* multiCharge_ = nullptr;
    QComboBox* chargeSelect_ = nullptr;
    QPushButton* massType_ = nullptr;
    QCheckBox* fourDecimals_ = nullptr;
    QPushButton* frames_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QTableView* table_ = nullptr;
    FragmentTableModel* model_ = nullptr;
    QListWidget* massList_ = nullptr;
    QPlainTextEdit* lossPage_ = nullptr;
    QPlainTextEdit* internalPage_ = nullptr;
    QTableWidget* simpleGrid_ = nullptr;
    std::vector<QCheckBox*> simpleSeries_;
    QComboBox* simpleCharge_ = nullptr;
    QComboBox* simpleDecimals_ = nullptr;
    QTableWidget* lossGrid_ = nullptr;
    QComboBox* lossCharge_ = nullptr;
    QLabel* lossLabel_ = nullptr;
    QPointer<TmsmsGraph> graph_;
    bool updating_ = false;
};

// The fragment window (WindowKind::Fragments, ms/ui/ms_commands.h registers it): a sequence window opens it for its
// whole sequence (at most the first 400 residues) and its later selections arrive as SelectionChanged. A peptide
// window opens it the same way and hands over each peptide it reuses it for as SelectionChanged (first, last).
qt::ChildWindow* MakeFragmentWindow(tBaseSeq* opener);

}  // namespace korva
