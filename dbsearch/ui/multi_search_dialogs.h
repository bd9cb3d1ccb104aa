#pragma once
// The dialogs of a multiple digest mass search: "Multiple digest mass search" (the peak-list files, dropped from
// the file manager or added, or the blocks of a mass list file), "Set digest mass search parameters" and
// "Delete mass list". The driver runs the searches they plan (dbsearch/ui/search_driver.h).
#include <string>
#include <vector>

#include "dbsearch/digest_search_input.h"
#include "dbsearch/pml_file.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QMimeData;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace korva {

class SearchLimitsGrid;

class TsetDBmsParamDlg : public QDialog {
    Q_OBJECT
public:
    TsetDBmsParamDlg(const DigestSearchRecord& record, QWidget* parent = nullptr);
    const DigestSearchRecord& record() const { return record_; }
    // "Save as &default": the changed record becomes the defaults.
    bool saveAsDefault() const;
    SearchLimitsGrid* limitsGrid() const { return limits_; }
    QCheckBox* saveAsDefaultBox() const { return default_; }

public slots:
    void accept() override;

private:
    DigestSearchRecord record_;
    SearchLimitsGrid* limits_ = nullptr;
    QCheckBox* default_ = nullptr;
};

class TDelPMSmsDlg : public QDialog {
    Q_OBJECT
public:
    TDelPMSmsDlg(std::string path, QWidget* parent = nullptr);
    QListWidget* blockList() const { return list_; }
    const PmlFile& file() const { return file_; }

public slots:
    // Cuts the ticked blocks out of the file; a failed write leaves it whole and says why.
    void accept() override;

private:
    std::string path_;
    PmlFile file_;
    QListWidget* list_ = nullptr;
};

struct MultipleSearchSetup {
    DigestSearchRecord record;     // the defaults
    std::string digestFolder;
    std::string systemFolder;
};

class TMultiDigMSSrcDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMultiDigMSSrcDlg(MultipleSearchSetup setup, QWidget* parent = nullptr);

    // After OK.
    const MultipleSearchPlan& plan() const { return plan_; }
    // The record "Save as &default" of the parameter dialog asked to keep; nothing when it was not asked.
    const std::optional<DigestSearchRecord>& newDefaults() const { return newDefaults_; }

    // Takes the files whose peak-list format is recognised; returns how many were taken.
    int addFiles(const std::vector<std::string>& paths);
    // What a drop from the file manager brings: its local files go to addFiles.
    int dropFiles(const QMimeData& data);
    void removeSelectedFile();
    void editParameters();
    void changeDatabase();
    void showDatabaseStatistics();
    void changeMassListFile();
    void editMassListFile();
    void setMassListFile(const std::string& path);

    QListWidget* fileList() const { return files_; }
    QSpinBox* pagesBox() const { return pages_; }
    QCheckBox* saveReportBox() const { return saveReport_; }
    QGroupBox* watchGroup() const { return watch_; }
    QCheckBox* useMassListBox() const { return useMassList_; }
    QLineEdit* destinationEdit() const { return destination_; }
    QLabel* parametersLabel() const { return parameters_; }
    QLabel* databaseLabel() const { return database_; }

public slots:
    void accept() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();

    MultipleSearchSetup setup_;
    MultipleSearchPlan plan_;
    std::optional<DigestSearchRecord> newDefaults_;
    std::string massListFile_;
    std::vector<std::string> paths_;
    QListWidget* files_ = nullptr;
    QLabel* filesCaption_ = nullptr;
    QLabel* parameters_ = nullptr;
    QLabel* database_ = nullptr;
    QSpinBox* pages_ = nullptr;
    QCheckBox* saveReport_ = nullptr;
    QGroupBox* watch_ = nullptr;
    QCheckBox* useMassList_ = nullptr;
    QLabel* massListLabel_ = nullptr;
    QLineEdit* destination_ = nullptr;
};

}  // namespace korva
