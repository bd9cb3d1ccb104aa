#pragma once
// The database indexer's window: load a FastA database, choose its type, make its index files. Indexing runs
// as a background job; its progress-list lines and progress come back to the window thread.
#include <QMainWindow>

#include <QList>

#include <functional>
#include <memory>
#include <string>

#include "indexer/database_conversion.h"
#include "indexer/indexer_settings.h"
#include "platform/qt/background_job.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace korva {

class TindexerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TindexerFrm(QWidget* parent = nullptr);
    ~TindexerFrm() override;

    // Loads a database: its text format and the proposed type are settled and listed. A file that is not FastA
    // is refused with a message, and nothing stays loaded.
    bool loadDatabase(const QString& path);
    // Reads "sorvik.ini" (the open dialog starts in the folder of the database loaded last); a loaded database's
    // folder is written back to it.
    void setSettingsFile(const std::string& path, const std::string& programFolder);
    const IndexerSettings& settings() const { return settings_; }
    // "&Make index": starts the run as a background job; indexingFinished() follows.
    void makeIndex();
    // Asks a running index to stop; it ends as cancelled, leaving the old index files as they were.
    void cancelIndexing() { indexing_.cancel(); }
    bool indexing() const { return indexing_.running(); }

    // The conversion commands without their dialogs (the buttons ask for the names, then call these). Each runs
    // on the same worker as the index, may be stopped, and ends with commandFinished().
    void convertFlatFile(const QString& flatFile, const QString& outputName);
    void convertNonStandard(const QString& input, const QString& output);   // the page's type, length, case
    void convertToDos(const QString& input);                                // "Check access. only" as ticked
    void createFilteredDatabase();                                          // the loaded database, the page's limits
    void addDatabase(const QString& file);                                  // appended to the loaded database
    void convertText(const QString& input, const QString& output);
    // The view of "Db &Peek".
    QString peekText() const;
    const std::string& loadedDatabase() const { return database_; }
    FilterOptions filterOptions() const { return filter_; }

    QListWidget* progressList() const { return progress_; }
    QTabWidget* pages() const { return pages_; }
    QRadioButton* nonStandardKind(int kind) const { return kinds_[kind]; }
    QSpinBox* maxNameBox() const { return maxName_; }
    QCheckBox* upperCaseBox() const { return upper_; }
    QCheckBox* accessionOnlyBox() const { return accessionOnly_; }
    QListWidget* residueList() const { return residues_; }
    QDoubleSpinBox* lowPercentBox() const { return lowPercent_; }
    QDoubleSpinBox* highPercentBox() const { return highPercent_; }
    QDoubleSpinBox* lowMassBox() const { return lowKda_; }
    QDoubleSpinBox* highMassBox() const { return highKda_; }
    QCheckBox* ignoreCompositionBox() const { return ignoreComposition_; }
    QCheckBox* ignoreMassBox() const { return ignoreMass_; }
    QLineEdit* filterOutputBox() const { return filterOutput_; }
    QPushButton* stopButton() const { return cancel_button_; }
    QComboBox* databaseTypeBox() const { return type_; }
    QPushButton* makeIndexButton() const { return makeIndex_; }

signals:
    void indexingFinished(bool done);
    void commandFinished(int status);   // a ConversionStatus

private:
    QWidget* makeConvertPage();
    QWidget* makeFilterPage();
    void showResidueLimits(int row);
    void storeResidueLimits();
    void runConversion(const QString& title, std::function<ConversionResult(const ProgressFn&)> work,
                       std::function<QString(const ConversionResult&)> done);
    void setBusy(bool busy);
    void askSwissProt();
    void askNonStandard();
    void askDos();
    void askAdd();
    void askPeek();
    void askText();
    void addLine(const QString& line);
    void finishIndexing(int status, const QString& error, const std::string& base);

    QListWidget* progress_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* makeIndex_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QRadioButton* kinds_[3] = {};
    QSpinBox* maxName_ = nullptr;
    QCheckBox* upper_ = nullptr;
    QCheckBox* accessionOnly_ = nullptr;
    QListWidget* residues_ = nullptr;
    QDoubleSpinBox* lowPercent_ = nullptr;
    QDoubleSpinBox* highPercent_ = nullptr;
    QDoubleSpinBox* lowKda_ = nullptr;
    QDoubleSpinBox* highKda_ = nullptr;
    QCheckBox* ignoreComposition_ = nullptr;
    QCheckBox* ignoreMass_ = nullptr;
    QLineEdit* filterOutput_ = nullptr;
    QList<QPushButton*> loadedOnly_;   // enabled once a database is loaded
    QList<QPushButton*> commands_;     // disabled while a command runs
    QPushButton* filterButton_ = nullptr;
    FilterOptions filter_;
    IndexerSettings settings_;
    std::string settingsPath_;
    std::string database_;
    qt::BackgroundJob indexing_;
};

}  // namespace korva
