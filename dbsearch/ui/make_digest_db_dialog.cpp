/*
 * Runs BuildDigestDatabase on a QThread and reports its progress in this dialog. After the dialog
 * is first shown, start() launches the worker. The worker first counts the entries of the data
 * files so the bar has a total, then builds, posting each progress report back to the GUI thread
 * as a queued call. The worker and the GUI share only cancelFlag_, which Cancel, Escape and the
 * destructor set and which the progress callback reads. finish() joins the thread, shows the
 * outcome and emits buildFinished.
 */
#include "dbsearch/ui/make_digest_db_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/ui/window_factory.h"
#include "dbsearch/ui/make_digest_db_wizard.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// The entries of the data files, counted before the build so the bar can show how far it is: a pass over
// the bytes looking for ">" at line starts costs a fraction of the digest itself.
int64_t countEntries(const std::vector<std::string>& files, const std::atomic<bool>& cancel) {
    // Files that cannot be opened add nothing. When cancel is set, the count stops partway and the
    // partial total is returned.
    int64_t entries = 0;
    std::vector<char> block(1 << 20);
    for (const std::string& path : files) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) continue;
        bool lineStart = true;
        size_t n = 0;
        while (!cancel && (n = std::fread(block.data(), 1, block.size(), file)) > 0) {
            const char* p = block.data();
            const char* end = p + n;
            // A header can start a block because the previous block ended with a line feed. The
            // inner loop cannot see that line feed, because it looks only at bytes after a line
            // feed inside the same block.
            if (lineStart && *p == '>') ++entries;
            while (const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
                p = static_cast<const char*>(hit) + 1;
                // A line feed that is the last byte of the block has no following byte here (p ==
                // end). Its ">" is counted on the next read through lineStart.
                if (p < end && *p == '>') ++entries;
            }
            // For example, a 1 MiB block ending in '\n' followed by a block starting with ">"
            // counts that header exactly once, at the check above the inner loop.
            lineStart = block[n - 1] == '\n';
        }
        std::fclose(file);
    }
    return entries;
}

}  // namespace

TmkDigDBDlg::TmkDigDBDlg(DigestBuildRequest request, MassTable table, bool closeWhenDone, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), table_(std::move(table)), closeWhenDone_(closeWhenDone),
      result_(std::make_shared<DigestBuildResult>()) {
    setWindowTitle(QStringLiteral("Make digest database - processing: ") +
                   qt::fromCp1252(std::filesystem::path(request_.databasePath).filename().string()));
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    entries_ = new QLabel(QStringLiteral("Entries: 0"), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    // The width leaves room for the window title, which includes the database's file name.
    progress_->setMinimumWidth(480);   // room for the caption with the database's name
    layout->addWidget(status_);
    layout->addWidget(entries_);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    ok_->setEnabled(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &TmkDigDBDlg::requestCancel);
}

TmkDigDBDlg::~TmkDigDBDlg() {
    // The worker's lambda captures this, so it has to be stopped and joined before the dialog's
    // members go away. The cancel flag makes the build return at its next progress report.
    if (worker_) {
        cancelFlag_ = true;
        worker_->wait();
        delete worker_;
    }
}

void TmkDigDBDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // The zero-delay timer lets the window paint before the thread starts. started_ keeps a
        // hide and re-show from starting a second build.
        QTimer::singleShot(0, this, &TmkDigDBDlg::start);
    }
}

void TmkDigDBDlg::requestCancel() {
    cancelFlag_ = true;
    cancel_->setEnabled(false);
}

// Escape and the title bar's close button cancel a running build; the window stays until the worker is out.
void TmkDigDBDlg::reject() {
    // worker_ stays non-null until finish() runs, so the dialog cannot close under a running
    // thread. A second Escape only sets the flag again.
    if (worker_) {
        requestCancel();
        return;
    }
    QDialog::reject();
}

void TmkDigDBDlg::start() {
    status_->setText(QStringLiteral("Working"));
    auto result = std::make_shared<DigestBuildResult>();
    // result is a separate shared object that the thread writes and finish() takes over. result_
    // is replaced only on the GUI thread.
    worker_ = QThread::create([this, result] {
        // The count runs on the worker too, so a slow pass over a large file never blocks the
        // window. A cancel during the count returns early, and the build's first report then stops
        // the build.
        const int64_t total = countEntries(DigestDataFiles(request_.databasePath), cancelFlag_);
        QMetaObject::invokeMethod(this, [this, total] { showProgress(0, total); }, Qt::QueuedConnection);
        DigestBuildRequest request = request_;
        // The callback runs on the worker. Widgets are touched only through queued calls, and
        // returning false asks the build to stop after the current entry.
        request.progress = [this, total](int64_t entries) {
            QMetaObject::invokeMethod(this, [this, entries, total] { showProgress(entries, total); }, Qt::QueuedConnection);
            if (gate_) gate_();
            return !cancelFlag_.load();
        };
        *result = BuildDigestDatabase(request, table_);
        // This is queued after the last progress call, so finish() is the last update the dialog
        // sees from this thread.
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void TmkDigDBDlg::showProgress(int64_t entries, int64_t total) {
    entries_->setText(QStringLiteral("Entries: %1").arg(entries));
    // For example, 250 of 1000 entries gives 25%. The cap keeps a count that falls short of the
    // built entries at 100. A total of 0 leaves the bar alone.
    if (total > 0) progress_->setValue(static_cast<int>(std::min<int64_t>(100, entries * 100 / total)));
}

void TmkDigDBDlg::finish(std::shared_ptr<DigestBuildResult> result) {
    // The queued finish can arrive while the thread is still returning from its lambda. wait()
    // joins it before the QThread is deleted.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    result_ = std::move(result);
    const DigestBuildResult& r = *result_;
    cancel_->setEnabled(false);
    ok_->setEnabled(true);
    ok_->setDefault(true);
    // The bare count is written first so that an aborted or failed build still shows how far it
    // got.
    entries_->setText(QStringLiteral("Entries: %1").arg(r.entries));
    if (r.status == DigestBuildStatus::Done) {
        progress_->setValue(100);
        status_->setText(QStringLiteral("Database done"));
        if (r.capped > 0)
            entries_->setText(QStringLiteral("Entries: %1, peptides: %2 (%3 proteins capped at 4,000 peptides or past the mass fields)")
                                  .arg(r.entries).arg(r.peptides).arg(r.capped));
        else
            entries_->setText(QStringLiteral("Entries: %1, peptides: %2").arg(r.entries).arg(r.peptides));
    } else {
        status_->setText(QStringLiteral("Database aborted"));
        // A cancel also ends as aborted but shows no error box. Only Failed reports one, using the
        // build's own message when it has one.
        if (r.status == DigestBuildStatus::Failed) showError(r.error.empty() ? "The digest database was not made" : r.error);
    }
    emit buildFinished(r.status);
    // Emitted before the auto-close, so a listener can read result() while the dialog is still
    // open.
    if (closeWhenDone_) accept();
}

qt::ChildWindow* MakeDigestDatabase(tBaseSeq*) {
    QWidget* owner = QApplication::activeWindow();
    // The wizard is modal and lives on this stack. Its request and mass table are copied into the
    // maker before the wizard is destroyed.
    TwizMkDbDlg wizard(DigestWizardSetupFromSettings(), owner);
    if (qt::runModal(wizard) != QDialog::Accepted) return nullptr;
    auto* maker = new TmkDigDBDlg(wizard.request(), wizard.massTable(), false, owner);
    maker->setObjectName(QStringLiteral("digestDatabaseMaker"));
    // The maker is not waited for: it deletes itself when closed, and its destructor cancels any
    // build still running.
    maker->setAttribute(Qt::WA_DeleteOnClose);
    maker->show();
    return nullptr;
}

}  // namespace korva
