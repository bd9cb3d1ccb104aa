#pragma once
// "Search peptide list": measured masses matched against a short list of peptide sequences the user loads or
// pastes, each peptide whole or every stretch of it, on three pages.
#include <QDialog>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "dbsearch/peptide_list_search.h"
#include "platform/qt/child_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace korva {

class tBaseSeq;

class TSrcPepLstDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { PeptidePage, MassPage, ResultPage };
    TSrcPepLstDlg(const MassTable& table, QWidget* parent = nullptr);

    // The peptides of a text (a FastA text gives one per entry, any other one per line); false when it holds none.
    bool loadPeptideText(const std::string& text, bool linesOnly);
    bool loadPeptideFile(const std::string& path);
    void loadPeptides();
    void pastePeptides();
    bool loadMassFile(const std::string& path);
    void loadMasses();
    void pasteMasses();
    void setMono(bool mono);
    void setPrecision(int ppm);
    void setIonForm(IonForm form);
    void search(bool fragments);
    bool saveTo(const std::string& path);
    void saveResults();
    void copyResults() const;
    void print();
    bool printToPdf(const QString& path);

    const std::vector<ListPeptide>& peptides() const { return peptides_; }
    const std::vector<double>& masses() const { return masses_; }
    const PeptideListResult& result() const { return result_; }
    QTabWidget* pages() const { return pages_; }
    QString pageText(Page page) const;
    QString statusText() const;

private:
    bool recomputeMasses();
    void listPeptides();
    void refreshButtons();
    PeptideListSettings settings() const;
    std::vector<std::string> printedLines() const;

    MassTable table_;
    std::vector<ListPeptide> peptides_;
    std::vector<double> masses_;
    PeptideListResult result_;
    bool searched_ = false;

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* peptideText_ = nullptr;
    QPlainTextEdit* massText_ = nullptr;
    QPlainTextEdit* resultText_ = nullptr;
    QRadioButton* average_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QLineEdit* terminal_ = nullptr;
    QSpinBox* ppm_ = nullptr;
    QComboBox* ion_ = nullptr;
    QPushButton* searchPeptides_ = nullptr;
    QPushButton* searchFragments_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* print_ = nullptr;
    QLabel* status_ = nullptr;
};

// The maker of WindowKind::PeptideListSearch: the window opens beside the documents; no child window.
qt::ChildWindow* RunPeptideListSearch(tBaseSeq* opener);

}  // namespace korva
