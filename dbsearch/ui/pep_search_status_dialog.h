#pragma once
// "Peptide search status": the window a digest mass search runs under. The search itself (RunDigestSearch) runs
// as a background job; counters, progress and status lines come back to this window's thread, and "&Cancel" only
// sets the flag the scan tests between blocks.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "dbsearch/digest_search.h"
#include "platform/qt/background_job.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace korva {

class TPepSearchDlg : public QDialog {
    Q_OBJECT
public:
    // Copies the record; the search starts the first time the window is shown.
    TPepSearchDlg(const DigestSearchRecord& record, DigestSearchContext context, QWidget* parent = nullptr);
    // A search still running is cancelled and waited for.
    ~TPepSearchDlg() override;

    // Valid once searchFinished has been emitted: the table (also after a cancel), the record as searched.
    const DigestSearchResult& result() const { return *result_; }
    bool running() const { return search_.running(); }

    QLabel* proteinsLabel() const { return proteins_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* foundLabel() const { return found_; }
    QLabel* maxScoreLabel() const { return maxScore_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* terminatedLabel() const { return terminated_; }
    QWidget* massFileNote() const { return note_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }

    // Tests: called on the worker after each progress report, so a test can hold the scan between blocks.
    void setProgressGate(std::function<void()> gate) { gate_ = std::move(gate); }

signals:
    void searchFinished(bool cancelled);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void start();
    void showProgress(const DigestSearchProgress& progress);
    void finish(std::shared_ptr<DigestSearchResult> result);

    DigestSearchRecord record_;
    DigestSearchContext context_;
    std::shared_ptr<DigestSearchResult> result_;
    std::function<void()> gate_;
    bool started_ = false;

    QLabel* proteins_;
    QLabel* total_;
    QLabel* found_;
    QLabel* maxScore_;
    QLabel* status_;
    QLabel* terminated_;
    QWidget* note_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPushButton* done_;
    // Last, so a search still running is stopped before the record and context it reads go.
    qt::BackgroundJob search_;
};

}  // namespace korva
