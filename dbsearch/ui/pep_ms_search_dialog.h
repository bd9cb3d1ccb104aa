#pragma once
// "Peptide mass search - data input": the mass list of a digest mass search (300 rows of mass, OK and residues),
// its limits, the database and the raw FastA options. Everything it computes is the engine's
// (dbsearch/digest_search_input.h, dbsearch/search_database.h); OK hands back the search record and what the
// main window must do about it.

#include <functional>
#include <string>
#include <vector>

#include "dbsearch/digest_search_input.h"
#include "dbsearch/search_database.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace korva {

class SearchLimitsGrid;

// What the dialog starts from and what it must know of the program.
struct DigestSearchSetup {
    DigestSearchRecord record;             // the last redone search, or the defaults
    std::string settingsDatabase;          // the settings' DATABASE
    std::string digestFolder;
    std::string systemFolder;
    std::string currentMassFile;
    uint16_t defaultsMode = 0;
    std::vector<std::string> enzymeNames;  // the settings' enzyme list
    uint32_t namSeed = kNamCheckSeed;
};

class TpepMSsrcDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kGridRows = kMaxSearchMasses;

    explicit TpepMSsrcDlg(DigestSearchSetup setup, QWidget* parent = nullptr);

    // After OK: the record for the search and what the main window does about it.
    const DigestSearchRequest& request() const { return request_; }
    // Changed by "Data&base" when the user picks a digest database: the settings' DATABASE and digest folder.
    const std::string& settingsDatabase() const { return setup_.settingsDatabase; }
    const std::string& digestFolder() const { return setup_.digestFolder; }
    const std::string& database() const { return database_; }
    const SearchDatabaseState& databaseState() const { return state_; }

    // The grid's rows that hold a mass or residues, in grid order.
    std::vector<MassGridRow> gridRows() const;
    void setGridRows(const std::vector<MassGridRow>& rows);
    DigestSearchInput input() const;

    void loadMasses();
    void saveMasses();
    void pasteMasses();
    void copyMasses();
    void preScreen();
    void chooseDatabase();
    void showDatabaseInformation();
    void setDatabase(const std::string& path);

    QTableWidget* massGrid() const { return grid_; }
    SearchLimitsGrid* limitsGrid() const { return limits_; }
    QLabel* countLabel() const { return countLabel_; }
    QLabel* limitsWords() const { return limitsWords_; }
    QLabel* databaseLabel() const { return databaseLabel_; }
    QPushButton* rawFastaButton() const { return rawFasta_; }
    QWidget* fastaPanel() const { return fastaPanel_; }
    QComboBox* enzymeBox() const { return enzymeBox_; }
    QCheckBox* replaceIndexBox() const { return replaceIndex_; }
    QLineEdit* infoEdit() const { return info_; }
    QButtonGroup* residueGroup() const { return residueGroup_; }
    QCheckBox* saveSettingsBox() const { return saveSettings_; }

public slots:
    void accept() override;

private:
    void buildControls();
    void refreshCount();
    void refreshLimitsWords();
    void sortByMass();
    void showMasses(const std::vector<double>& masses);

    DigestSearchSetup setup_;
    std::string database_;
    SearchDatabaseState state_;
    DigestSearchRequest request_;
    bool filling_ = false;
    QTableWidget* grid_ = nullptr;
    SearchLimitsGrid* limits_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* limitsWords_ = nullptr;
    QLabel* databaseLabel_ = nullptr;
    QPushButton* rawFasta_ = nullptr;
    QWidget* fastaPanel_ = nullptr;
    QComboBox* enzymeBox_ = nullptr;
    QCheckBox* replaceIndex_ = nullptr;
    QLineEdit* info_ = nullptr;
    QButtonGroup* residueGroup_ = nullptr;
    QCheckBox* saveSettings_ = nullptr;
};

}  // namespace korva
