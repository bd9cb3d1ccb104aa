#pragma once
// "Sequences in database": the records of one library file, to open (several at once) or to delete (one).
// The list, its order, the status texts and what OK does come from LibraryBrowser; this window only shows them.
#include <QDialog>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "seqio/library_browser.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace korva {

enum class LibraryBrowserMode { Open, Delete };

class TLibraryBrowserDlg : public QDialog {
    Q_OBJECT
public:
    // Loads the file at once; loaded() is false (and the user was told) when it could not be read.
    TLibraryBrowserDlg(const std::string& path, LibraryBrowserMode mode, const MassTable& table,
                       QWidget* parent = nullptr);

    bool loaded() const { return loaded_; }
    // After OK in open mode: the chosen records, each with its origin, in the order they are listed.
    std::vector<OpenedRecord> takeOpenedRecords() { return std::move(opened_); }

    QListWidget* list() const { return list_; }
    QCheckBox* sortByName() const { return sort_; }
    QLabel* preview() const { return preview_; }
    QLabel* massLabel() const { return mass_; }

public slots:
    void accept() override;
    void selectAll();

private:
    void fill();
    void showRecord(QListWidgetItem* item);
    std::vector<int> selectedNumbers() const;

    LibraryBrowserMode mode_;
    const MassTable& table_;
    LibraryBrowser browser_;
    bool loaded_ = false;
    std::vector<OpenedRecord> opened_;
    QListWidget* list_ = nullptr;
    QCheckBox* sort_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* size_ = nullptr;
    QProgressBar* share_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* mass_ = nullptr;
};

}  // namespace korva
