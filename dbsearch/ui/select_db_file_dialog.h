#pragma once
// "Select database: ": the digest databases of the digest folder with what their ".INF" says about each, and a
// button to look in another folder.
#include <QDialog>

#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korva {

class TSelectDBfileDlg : public QDialog {
    Q_OBJECT
public:
    TSelectDBfileDlg(std::string digestFolder, QWidget* parent = nullptr);

    // The chosen database file ("" for "None"), in the folder shown.
    std::string chosenFile() const;
    const std::string& folder() const { return folder_; }
    void setFolder(const std::string& folder);
    // False when the folder holds no database (the dialog said so and takes no choice).
    bool active() const { return active_; }

    QListWidget* databaseList() const { return list_; }
    QPlainTextEdit* informationText() const { return text_; }

private:
    void chooseFolder();
    void describe();

    std::string folder_;
    bool active_ = false;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* folderLabel_ = nullptr;
};

}  // namespace korva
