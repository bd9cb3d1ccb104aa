#pragma once
// The database indexer's window: load a FastA database, choose its type, make its index files. Indexing runs
// as a background job; its progress-list lines and progress come back to the window thread.
#include <QMainWindow>

#include <memory>
#include <string>

#include "platform/qt/background_job.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace korva {

class TindexerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TindexerFrm(QWidget* parent = nullptr);
    ~TindexerFrm() override;

    // Loads a database: its text format and the proposed type are settled and listed. A file that is not FastA
    // is refused with a message, and nothing stays loaded.
    bool loadDatabase(const QString& path);
    // "&Make index": starts the run as a background job; indexingFinished() follows.
    void makeIndex();
    // Asks a running index to stop; it ends as cancelled, leaving the old index files as they were.
    void cancelIndexing() { indexing_.cancel(); }
    bool indexing() const { return indexing_.running(); }

    QListWidget* progressList() const { return progress_; }
    QComboBox* databaseTypeBox() const { return type_; }
    QPushButton* makeIndexButton() const { return makeIndex_; }

signals:
    void indexingFinished(bool done);

private:
    void addLine(const QString& line);
    void finishIndexing(int status, const QString& error, const std::string& base);

    QListWidget* progress_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* makeIndex_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    std::string database_;
    qt::BackgroundJob indexing_;
};

}  // namespace korva
