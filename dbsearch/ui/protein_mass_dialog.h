#pragma once
// "Protein mass search": a measured intact-protein mass looked up among the protein masses of a digest database,
// the search on a worker with progress, the hits opened as sequence windows or printed.
#include <QDialog>

#include <functional>
#include <string>

#include "core/mass_table.h"
#include "dbsearch/protein_mass_search.h"
#include "platform/qt/background_job.h"
#include "platform/qt/child_window.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace korva {

class tBaseSeq;

class TProtMsInpDlg : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> openPending;   // a sequence window of the pending sequence
        std::string digestFolder;             // where the database choice starts
        std::string systemFolder;             // where the database's mass file is looked for
    };
    TProtMsInpDlg(const MassTable& table, Hooks hooks, QWidget* parent = nullptr);

    // The database by the path of its ".DA2" (or its base); false, with the reason shown, when its ".DA2", ".NAM"
    // or readable ".INF" is missing.
    bool setDatabase(const std::string& path);
    void chooseDatabase();
    void showDatabaseInformation();
    void setMass(int massDa, int precisionDa);
    void startSearch();
    // Waits until a running search has delivered its hits.
    void waitForSearch();
    void retrieve();
    void print();
    bool printToPdf(const QString& path);

    const ProteinMassResult& result() const { return result_; }
    QListWidget* hitList() const { return list_; }
    QCheckBox* metCheck() const { return met_; }
    QString statusText() const;
    bool searching() const { return job_.running(); }

protected:
    void reject() override;

private:
    void searchFinished(ProteinMassResult result);
    void refreshButtons();
    std::vector<std::string> printedLines() const;

    MassTable table_;
    Hooks hooks_;
    std::string base_;          // the chosen database without extension
    DigestInfo info_;
    ProteinMassRequest request_;
    ProteinMassResult result_;
    qt::BackgroundJob job_;

    QSpinBox* mass_ = nullptr;
    QSpinBox* precision_ = nullptr;
    QCheckBox* met_ = nullptr;
    QLabel* database_ = nullptr;
    QPushButton* infoButton_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* retrieve_ = nullptr;
    QPushButton* print_ = nullptr;
    QListWidget* list_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
};

// The maker of WindowKind::ProteinMassSearch: the dialog opens beside the documents; no child window.
qt::ChildWindow* RunProteinMassSearchDialog(tBaseSeq* opener);

}  // namespace korva
