/*
 * Builds the status window for one digest mass search and drives that search as a background job.
 * The first show queues start. start hands RunDigestSearch a set of hooks whose status and
 * progress callbacks post label updates back to this window's thread, and finish receives the
 * job's result. "&Cancel", Escape and the close button only set the job's cancel flag and disable
 * the button, so the window stays open until finish runs. A failed search shows its error and
 * rejects, a cancelled one shows "Terminated by user!" and waits for "&Done", and a completed one
 * fills the bar and accepts; each of these emits searchFinished first.
 */
#include "dbsearch/ui/pep_search_status_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

QString count(int64_t n) { return QString::number(n); }

}  // namespace

TPepSearchDlg::TPepSearchDlg(const DigestSearchRecord& record, DigestSearchContext context, QWidget* parent)
    : QDialog(parent), record_(record), context_(std::move(context)), result_(std::make_shared<DigestSearchResult>()) {
    setWindowTitle(QStringLiteral("Peptide search - ") + qt::fromCp1252(record_.info));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* counters = new QFrame(this);
    counters->setFrameShape(QFrame::StyledPanel);
    auto* counterLayout = new QVBoxLayout(counters);
    proteins_ = new QLabel(QStringLiteral("Proteins searched: 0"), counters);
    total_ = new QLabel(QStringLiteral("Total in database: "), counters);
    found_ = new QLabel(QStringLiteral("Found: 0"), counters);
    maxScore_ = new QLabel(QStringLiteral("Maximum score:"), counters);
    for (QLabel* label : {proteins_, total_, found_, maxScore_}) counterLayout->addWidget(label);
    layout->addWidget(counters);

    note_ = new QLabel(QStringLiteral("NOTE: Mass file has changed to database type"), this);
    note_->setFixedHeight(25);
    // The note is shown only when the record's options carry the mass-file-switched bit.
    note_->setVisible((record_.options & kSearchOptionMassFileSwitched) != 0);
    layout->addWidget(note_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    terminated_ = new QLabel(QStringLiteral("Terminated by user!"), this);
    terminated_->setVisible(false);
    layout->addWidget(terminated_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    done_ = new QPushButton(QStringLiteral("&Done"), this);
    done_->setVisible(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
    // The button disables itself so a second click does nothing more; the window closes only
    // through finish or "&Done".
    connect(cancel_, &QPushButton::clicked, this, [this] {
        search_.cancel();
        cancel_->setEnabled(false);
    });
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
}

TPepSearchDlg::~TPepSearchDlg() = default;

void TPepSearchDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show, so started_ keeps the search to one run; the zero-delay timer
    // lets the window appear before start posts its first text.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &TPepSearchDlg::start);
    }
}

// Escape or the title bar's close button cancel like "&Cancel"; the window stays until the worker is done.
void TPepSearchDlg::reject() {
    if (search_.running()) {
        search_.cancel();
        cancel_->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void TPepSearchDlg::start() {
    status_->setText(QStringLiteral("Searching"));
    search_.start(
        [this](const qt::JobControl& control) {
            DigestSearchHooks hooks;
            hooks.cancel = &control.cancelFlag();
            // The text is converted on the worker and the line is captured by value, because the
            // string_view may not outlive the posted call.
            hooks.status = [this, &control](std::string_view text) {
                control.post([this, line = qt::fromCp1252(text)] { status_->setText(line); });
            };
            hooks.progress = [this, &control](const DigestSearchProgress& p) {
                // The report is copied into the posted call, and gate_ runs on the worker after
                // posting, so a test can hold the scan after a report has been queued.
                control.post([this, p] { showProgress(p); });
                if (gate_) gate_();
            };
            return std::make_shared<DigestSearchResult>(RunDigestSearch(record_, context_, hooks));
        },
        [this](std::shared_ptr<DigestSearchResult> result) { finish(std::move(result)); });
}

// For example, 512 of 2048 bytes read sets the bar to 512*100/2048 = 25; a zero file size leaves
// it at 0 instead of dividing by zero.
void TPepSearchDlg::showProgress(const DigestSearchProgress& p) {
    proteins_->setText(QStringLiteral("Proteins searched: ") + count(p.proteins));
    total_->setText(QStringLiteral("Total in database: ") + count(p.totalProteins));
    // At or above kResultSlots the count gets a ">" prefix, because the found count can exceed the
    // slots the result table holds.
    found_->setText(QStringLiteral("Found: ") + (p.found >= kResultSlots ? QStringLiteral(">") : QString()) +
                    count(p.found));
    maxScore_->setText(QStringLiteral("Maximum score:") + QString::number(p.maxScore));
    // Bytes against bytes: the bar reaches its end with the file.
    progress_->setValue(p.fileBytes > 0 ? static_cast<int>(p.bytes * 100 / p.fileBytes) : 0);
}

void TPepSearchDlg::finish(std::shared_ptr<DigestSearchResult> result) {
    result_ = std::move(result);
    const DigestSearchResult& r = *result_;
    if (!r.ok) {
        showError(r.error);
        emit searchFinished(false);
        // The base reject is called directly, because the override would only cancel again while
        // the job still counts as running.
        QDialog::reject();
        return;
    }
    showMessages(r.warnings);
    found_->setText(QStringLiteral("Found: ") + (r.found >= kResultSlots ? QStringLiteral(">") : QString()) +
                    count(r.found));
    // The final maximum is read from the result table's slot 1, not from the last progress report.
    maxScore_->setText(QStringLiteral("Maximum score:") + QString::number(r.table.slot(1).score));
    if (r.cancelled) {
        terminated_->setVisible(true);
        // After a cancel, "&Done" replaces "&Cancel" and becomes default, so Enter closes the
        // window through accept with the partial table kept.
        cancel_->setVisible(false);
        done_->setVisible(true);
        done_->setDefault(true);
        emit searchFinished(true);
        return;
    }
    progress_->setValue(100);
    emit searchFinished(false);
    accept();
}

}  // namespace korva
