#pragma once
// The maker of a digest database: BuildDigestDatabase on a worker thread, its entry count and progress shown
// here, "&Cancel" stopping it after the current entry. The build writes under temporary names, so a cancel or
// a failure leaves whatever database had that name before as it was.
#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace korva {

class tBaseSeq;
namespace qt {
class ChildWindow;
}

class TmkDigDBDlg : public QDialog {
    Q_OBJECT
public:
    // Copies request and table; the build starts when the window is first shown. With `closeWhenDone` (a
    // search that needs the database first) the window goes away as the build ends.
    TmkDigDBDlg(DigestBuildRequest request, MassTable table, bool closeWhenDone = false, QWidget* parent = nullptr);
    // A build still running is cancelled and waited for.
    ~TmkDigDBDlg() override;

    bool running() const { return worker_ != nullptr; }
    // Valid once buildFinished was emitted.
    const DigestBuildResult& result() const { return *result_; }

    QLabel* statusLabel() const { return status_; }
    QLabel* entriesLabel() const { return entries_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Tests: runs on the worker after each progress report, before the cancel flag is read.
    void setProgressGate(std::function<void()> gate) { gate_ = std::move(gate); }

signals:
    void buildFinished(DigestBuildStatus status);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void start();
    void showProgress(int64_t entries, int64_t total);
    void finish(std::shared_ptr<DigestBuildResult> result);
    void requestCancel();

    DigestBuildRequest request_;
    MassTable table_;
    bool closeWhenDone_ = false;
    std::shared_ptr<DigestBuildResult> result_;
    std::atomic<bool> cancelFlag_{false};
    std::function<void()> gate_;
    QThread* worker_ = nullptr;
    bool started_ = false;

    QLabel* status_ = nullptr;
    QLabel* entries_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "&Make Digest Database": the wizard, then, when it ends with OK, the maker with its request. The maker is a
// window of its own, so the program stays usable while a large database is built.
// The maker of WindowKind::MakeDigestDatabase; it opens no child window, so it returns null.
qt::ChildWindow* MakeDigestDatabase(tBaseSeq* opener);

}  // namespace korva
