#pragma once
// "NCBI Entrez web search": up to four terms searched with esearch, the records found fetched with one efetch,
// listed one a line; the selected record shows as plain text and "&Retrieve" opens it in a sequence window.
#include <QDialog>

#include <string>
#include <vector>

#include "external/entrez.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korva {

class TWeb1Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TWeb1Dlg(QWidget* parent = nullptr);
    ~TWeb1Dlg() override;

    EntrezQuery query() const;
    void search();
    void abort();
    // "&Retrieve": the selected record to the main window, in a private file.
    void retrieveSelected();
    // "&Print" through the printing services (after "Print only selection?" when a hit is selected).
    void print();
    const std::vector<EntrezHit>& hits() const { return hits_; }
    QString status() const;
    QString searchText() const;

private:
    void searched(const HttpResult& result, const EntrezQuery& query);
    void fetched(const HttpResult& result, const EntrezQuery& query);
    void showHit(int row);
    void setBusy(bool busy);

    std::vector<QLineEdit*> terms_;
    std::vector<QComboBox*> fields_;
    QComboBox* database_;
    QComboBox* display_;
    QComboBox* max_;
    QPushButton* search_;
    QPushButton* abort_;
    QPushButton* retrieve_;
    QPushButton* print_;
    QListWidget* hitList_;
    QPlainTextEdit* text_;
    QLabel* status_;
    QLabel* url_;
    std::vector<std::string> lines_;
    std::vector<EntrezHit> hits_;
    EntrezQuery shown_;
    uint64_t ticket_ = 0;
};

}  // namespace korva
