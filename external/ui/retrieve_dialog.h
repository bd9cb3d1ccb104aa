#pragma once
// "Retrieve sequence list from web": a list of accessions fetched one by one through the client's queue, each
// opened in a sequence window or appended to a file in the chosen form. Each memo line says what became of it.
#include <QDialog>

#include <map>
#include <string>

#include "external/fetch_session.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korva {

class TRetrieveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRetrieveDlg(QWidget* parent = nullptr);
    ~TRetrieveDlg() override;

    // "&Load": the accession list of a text file.
    bool loadList(const QString& path);
    // "&Retrieve sequences".
    void retrieve();
    // Retrievals started and not yet done.
    int running() const { return static_cast<int>(running_.size()); }
    QString information() const;

private:
    void finished(int line, const FetchOutcome& outcome);
    void markLine(int line, const QString& suffix);
    void updateButtons();

    QPlainTextEdit* memo_;
    QComboBox* destination_;
    QComboBox* format_;
    QPushButton* retrieve_;
    QLabel* info_;
    std::string targetFile_;
    bool toFile_ = false;
    WebSaveFormat saveFormat_ = WebSaveFormat::LibraryWithAnnotation;
    std::map<uint64_t, int> running_;   // the client's ticket -> its memo line
    uint64_t nextLocal_ = 1ull << 62;   // for accessions that never reach the client
};

}  // namespace korva
