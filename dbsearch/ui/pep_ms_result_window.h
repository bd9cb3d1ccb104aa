#pragma once
// The windows of a digest search result: the result window (table, mass list, mass graph, hit strip, status
// bar and every command), the per-protein report and the dialog that combines saved results. All they compute
// is the engine's DigestResultModel (dbsearch/digest_result.h); these classes bind controls to it.
#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "dbsearch/digest_result.h"
#include "dbsearch/ui/pep_ms_result_register.h"
#include "platform/qt/background_job.h"
#include "platform/qt/child_window.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;

namespace korva {

class PrecisionGraphWidget;

// The table of results (`ResultGrid`) over the engine model.
class ResultGridModel : public QAbstractTableModel {
public:
    explicit ResultGridModel(DigestResultModel& model, QObject* parent = nullptr)
        : QAbstractTableModel(parent), model_(model) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    void refresh();

private:
    DigestResultModel& model_;
};

// The matched stretches of the active protein along its sequence ("Target protein hits").
class HitStrip : public QWidget {
public:
    using QWidget::QWidget;
    void setStretches(int length, std::vector<std::pair<int, int>> stretches);
    QSize sizeHint() const override { return {400, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int length_ = 0;
    std::vector<std::pair<int, int>> stretches_;
};

class TpepMSResDlg : public qt::ChildWindow {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> openPending;                          // a sequence window of the pending sequence
        std::function<void(const DigestSearchRecord&)> startSearch; // the input dialog preloaded (Redo)
        std::function<void()> setupSearch;                          // the settings dialog
        std::string massListFile;                                   // "pmsSearchData.pml" of the system folder
        std::string workingFolder;
    };
    TpepMSResDlg(SavedDigestResult result, DigestResultSettings settings, const MassTable& table, Hooks hooks,
                 QWidget* parent = nullptr);
    ~TpepMSResDlg() override;

    DigestResultModel& model() { return model_; }
    ResultGridModel& grid() { return grid_; }
    QTableView* table() const { return table_; }
    QMenuBar* menus() const { return menus_; }
    QMenu* popupMenu() const { return popup_; }
    QListWidget* massList() const { return resBox_; }
    PrecisionGraphWidget* graph() const { return graph_; }
    HitStrip* strip() const { return strip_; }
    QString statusText(int panel) const;
    // Waits until the worker has optimised the records the window did not optimise before showing.
    void waitForOptimization();

    // Commands.
    void selectRow(int row);
    void showReport();
    void retrieveSequence();
    void optimizeSearch();
    void redoSearch(bool notIdentified);
    bool saveTo(const std::string& path);
    void saveTable();
    bool loadFrom(const std::string& path);
    void loadTable();
    void printTable();
    bool printToPdf(const QString& path, int pages);
    void copyToClipboard();
    void showDatabaseInformation();
    void saveMassList();

signals:
    void rowsOptimized();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshAll();
    void refreshActive();
    void startWorker();
    void stopWorker();
    void applyJob(DigestResultModel::OptimizeJob job, int64_t generation);
    void finishMultipleSearch();

    MassTable table_copy_;   // before model_, which keeps a reference to it
    DigestResultModel model_;
    Hooks hooks_;
    ResultGridModel grid_;
    QToolBar* tools_ = nullptr;
    QMenuBar* menus_ = nullptr;
    QMenu* popup_ = nullptr;
    QTableView* table_ = nullptr;
    QCheckBox* showList_ = nullptr;
    QCheckBox* showGraph_ = nullptr;
    QListWidget* resBox_ = nullptr;
    PrecisionGraphWidget* graph_ = nullptr;
    HitStrip* strip_ = nullptr;
    QLabel* panels_[3] = {};
    QAction* retrieveAction_ = nullptr;
    QAction* printAction_ = nullptr;
    bool opened_ = false;
    qt::BackgroundJob optimizing_;
};

// The detailed report, protein by protein.
class TPepMSreport : public QDialog {
    Q_OBJECT
public:
    TPepMSreport(TpepMSResDlg& results, int row, QWidget* parent = nullptr);
    int row() const { return row_; }
    QString text() const;
    void next();
    void previous();
    bool saveAsText(const std::string& path);
    bool printToPdf(const QString& path);
    QCheckBox* graphInPrint() const { return graphInPrint_; }

private:
    std::optional<PrecisionPoints> printedGraph() const;
    void fill();
    void print();
    void save();

    QPointer<TpepMSResDlg> results_;
    int row_ = 0;
    std::vector<std::string> lines_;
    QPlainTextEdit* view_ = nullptr;
    QCheckBox* listPeptides_ = nullptr;
    QCheckBox* graphInPrint_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* prev_ = nullptr;
};

// "Database information": the database a result was searched in, one caption and value a row.
class DatabaseInfoDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseInfoDialog(const std::vector<std::string>& lines, QWidget* parent = nullptr);
    int rowCount() const { return static_cast<int>(labels_.size()); }
    QString value(int row) const;

private:
    std::vector<QLabel*> labels_;
};

// "Combining peptide mass search files".
class TCombineSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCombineSearchDlg(const std::string& folder, QWidget* parent = nullptr);
    QListWidget* files() const { return files_; }
    QListWidget* combined() const { return combined_; }
    QString status() const;
    QString filesCaption() const;
    // A saved result from any folder joins the list, chosen; one listed already is chosen again.
    void addFile(const std::string& path);
    void combine();
    bool printToPdf(const QString& path);

private:
    void refreshFilesLabel();

    std::string folder_;
    std::string lastFolder_;
    QLabel* filesLabel_ = nullptr;
    QListWidget* files_ = nullptr;
    QListWidget* combined_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<CombinedProtein> proteins_;
};

}  // namespace korva
