#pragma once
// The window that searches an indexed FastA database by header words or accession and retrieves entries into
// sequence windows. All file work is the engine's (dbsearch/fasta_database.h); the hit list is shown through a
// model that reads the header of a row only when the row is painted, so a word with 100,000 hits lists at once.
#include <QAbstractListModel>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbsearch/fasta_database.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QAction;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}

// Report lines first, then one line per hit ("number description").
class SearchResultModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(std::vector<std::string> lines);
    void setHits(std::shared_ptr<ByteSource> database, int textFormat, HitList hits);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    int firstHitRow() const { return static_cast<int>(lines_.size()); }
    const HitList& hits() const { return hits_; }
    // The hit of a row; -1 for report lines.
    int64_t hitOffset(int row) const;
    // Header rows read so far (the model's laziness is what keeps long lists quick).
    size_t rowsRead() const { return cache_.size(); }

private:
    std::vector<std::string> lines_;
    HitList hits_;
    std::shared_ptr<ByteSource> database_;
    int textFormat_ = 2;
    mutable std::unordered_map<int64_t, std::string> cache_;
};

class TdbSearchForm : public QDialog {
    Q_OBJECT
public:
    // `openPending` makes a sequence window of the pending sequence; `recentFile` is the DBSEARCH.INI to keep the
    // recent databases in; `pairs` the settings' database/update names.
    TdbSearchForm(std::function<void()> openPending, std::string recentFile, DatabasePairs pairs,
                  std::string startFolder, QWidget* parent = nullptr);
    ~TdbSearchForm() override;

    void openDatabase(const std::string& base);
    void search(bool onUpdate = false);
    void retrieveSelected();
    void retrieveAll();
    void clearFields();
    void showInfo();

    const FastaDatabase& database() const { return db_; }
    SearchResultModel& results() { return model_; }
    QListView* resultList() const { return list_; }

private:
    // "Open database": an index, or a FastA file, which is offered to be indexed when it has no index yet.
    void chooseDatabase();
    // Builds the word index of a FastA file with a progress dialog; false when it failed or was cancelled.
    bool indexDatabase(const std::string& path);
    void retrieveRow(int row);
    void refreshRecent();
    void updateButtons();

    std::function<void()> openPending_;
    std::string recentFile_;
    DatabasePairs pairs_;
    std::string startFolder_;
    RecentDatabases recent_;
    FastaDatabase db_;
    SearchResultModel model_;
    QLineEdit* edits_[4] = {};
    QButtonGroup* combine_[2] = {};
    QCheckBox* retrieveAnnotation_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* accessionLabel_ = nullptr;
    QPushButton* searchBtn_ = nullptr;
    QPushButton* updBtn_ = nullptr;
    QPushButton* retrieveBtn_ = nullptr;
    QPushButton* allBtn_ = nullptr;
    QPushButton* infoBtn_ = nullptr;
    QAction* infoAction_ = nullptr;
    QPushButton* quick_[3] = {};
    QAction* recentActions_[kRecentDatabases] = {};
};

// "Open &FastA database" (WindowKind::DatabaseSearch): the search form, run as a modal dialog; a retrieved entry
// opens in a sequence window of the main window. Returns null: it leaves no child window.
qt::ChildWindow* RunDatabaseSearch(tBaseSeq* opener);

}  // namespace korva
