#pragma once
// TPepInfoDlg, the peptide information dialog: one peptide on one page, with pictures of its place in the sequence
// and of its isotope pattern, copy and print. Opened modally through WindowKind::PeptideInformation, for the
// selected peptide of a peptide window (stepping through its list) or the highlighted range of a sequence window.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/isotope_distribution.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/ui/window_factory.h"
#include "digest/peptide_information.h"
#include "digest/retention_model.h"
#include "platform/qt/print_service.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace korva {

namespace qt {
class ChildWindow;
}
class tBaseSeq;

// What the dialog computes with, fixed while it is open.
struct PepInfoEnvironment {
    MassTable table;
    RetentionModel retention;
    std::optional<IsotopeTables> isotopes;   // none: the isotope table file could not be read
    int pkSet = 1;
    int chargeAtPH = 5;
    bool threeLetter = false;
    // The program's tables and settings.
    static PepInfoEnvironment FromProgram();
};

class TPepInfoDlg : public QDialog {
    Q_OBJECT
public:
    // `peptides` is the digest's list with `index` the peptide shown; a highlighted range comes as a list of one
    // with `stepping` false.
    TPepInfoDlg(const SequenceRecord& record, std::vector<PeptideRecord> peptides, int index, bool stepping,
                PepInfoEnvironment environment, QWidget* parent = nullptr);
    ~TPepInfoDlg() override;

    const PeptideInformation& info() const { return info_; }
    int index() const { return index_; }
    // "Pre&vious" and "&Next": the neighbour in the list, or a beep at either end.
    void previous() { step(-1); }
    void next() { step(+1); }
    int beeps() const { return beeps_; }
    void copyToClipboard();
    void print();
    // What printing writes, for a job of the caller's own (a PDF in tests).
    qt::PrintBody printBody() const;

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QWidget* locationBar() const { return location_; }
    QWidget* isotopePicture() const { return picture_; }
    QListWidget* isotopeList() const { return isotopes_; }
    QListWidget* sequenceList() const { return sequence_; }

private:
    void step(int direction);
    void showPeptide(int index);

    std::unique_ptr<SequenceRecord> record_;
    std::vector<PeptideRecord> peptides_;
    int index_ = 0;
    bool stepping_ = false;
    int lastNumber_ = 0;
    PepInfoEnvironment environment_;
    PeptideInformation info_;
    int beeps_ = 0;
    QLabel* range_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* mono_ = nullptr;
    QLabel* average_ = nullptr;
    QLabel* charge_ = nullptr;
    QLabel* retention_ = nullptr;
    QLabel* bb_ = nullptr;
    QLabel* pI_ = nullptr;
    QLabel* composition_ = nullptr;
    QListWidget* sequence_ = nullptr;
    QListWidget* isotopes_ = nullptr;
    QWidget* location_ = nullptr;
    QWidget* picture_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
};

// The maker of WindowKind::PeptideInformation: runs the dialog and returns null (it is no child window).
qt::ChildWindow* MakePeptideInformation(tBaseSeq* opener);

}  // namespace korva
