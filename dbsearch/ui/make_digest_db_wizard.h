#pragma once
// "Create digest database wizard": four pages collect what a digest database is built from (mass file and
// cysteine state, the FastA database and where the files go, the enzyme and the file name, a comment). It
// checks each page as the user leaves it, so the maker only ever gets a request it can run.
#include <QDialog>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"
#include "digest/enzyme_list.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace korva {

// What the wizard starts from; DigestWizardSetupFromSettings gives the program's own.
struct DigestWizardSetup {
    std::vector<std::string> massFiles;   // names in the system folder
    std::string currentMassFile;          // the one in force; its table is `table`
    std::string systemFolder;
    std::string digestFolder;             // where the open dialog starts
    EnzymeList enzymes;
    MassTable table;                      // the current table, cysteine state included
};
DigestWizardSetup DigestWizardSetupFromSettings();

class TwizMkDbDlg : public QDialog {
    Q_OBJECT
public:
    explicit TwizMkDbDlg(DigestWizardSetup setup, QWidget* parent = nullptr);

    // Valid once the wizard ended with OK.
    DigestBuildRequest request() const;
    // The chosen mass file with the chosen cysteine state: a copy, so the program's table stays as it is.
    const MassTable& massTable() const { return table_; }

    int page() const;   // 0..3
    // "&Next" (on the last page: OK) and "&Previous"; false when the page's check kept the wizard where it is.
    bool next();
    void previous();
    void chooseDatabase(const QString& path);
    void chooseEnzyme(int slot);   // 1..15

    QLabel* pageLabel() const { return pageLabel_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return previous_; }
    QComboBox* massFileBox() const { return massFile_; }
    QRadioButton* oxidizedButton() const { return oxidized_; }
    QRadioButton* reducedButton() const { return reduced_; }
    QLineEdit* databaseEdit() const { return database_; }
    QLineEdit* outputEdit() const { return output_; }
    QCheckBox* synchronizeBox() const { return synchronize_; }
    QComboBox* formatBox() const { return format_; }
    QListWidget* enzymeList() const { return enzymeList_; }
    QLineEdit* conditionEdit() const { return condition_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* commentEdit() const { return comment_; }
    QCheckBox* peptideListBox() const { return peptideList_; }

private:
    void showPage(int index);
    void chooseMassFile(int index);
    void browseDatabase();
    void browseOutput();
    void followDatabaseFolder();
    void proposeName();
    bool checkDatabasePage();
    bool checkEnzymePage();
    bool confirmReplace();
    std::string base() const;

    DigestWizardSetup setup_;
    MassTable table_;
    int detected_ = kFormatUnknown;
    int enzymeSlot_ = 0;

    QStackedWidget* pages_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QComboBox* massFile_ = nullptr;
    QButtonGroup* cysGroup_ = nullptr;
    QRadioButton* oxidized_ = nullptr;
    QRadioButton* reduced_ = nullptr;
    QLineEdit* database_ = nullptr;
    QLineEdit* output_ = nullptr;
    QPushButton* outputBrowse_ = nullptr;
    QCheckBox* synchronize_ = nullptr;
    QComboBox* format_ = nullptr;
    QListWidget* enzymeList_ = nullptr;
    QLineEdit* condition_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QCheckBox* peptideList_ = nullptr;
};

}  // namespace korva
