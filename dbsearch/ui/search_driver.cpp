/*
 * Runs the main window's digest mass searches. A single search goes through the input dialog, then
 * run() (an installed runner, or the status window), then handOver. handOver gives the result to a
 * new result window, or stores it in results_ when no window takes it. A multiple search builds
 * its job list from the multiple-search dialog and runs the jobs one after another under a
 * progress dialog, pausing between them. A result reaches its window through a static pending
 * slot, which the window empties once with TakePendingDigestSearchResult.
 */
#include "dbsearch/ui/search_driver.h"

#include <QApplication>
#include <QProgressDialog>

#include "core/mass_table.h"
#include "core/isoelectric_point.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "dbsearch/digest_search.h"
#include "dbsearch/pms_file.h"
#include "dbsearch/search_database.h"
#include "dbsearch/ui/multi_search_dialogs.h"
#include "dbsearch/ui/pep_ms_result_register.h"
#include "dbsearch/ui/pep_ms_search_dialog.h"
#include "dbsearch/ui/pep_search_status_dialog.h"
#include "digest/enzyme_list.h"
#include "platform/message_sink.h"
#include "platform/qt/child_window.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr std::string_view kMultipleDoneMessage = "Multi digest mass search done!";

// A function-local static made on first use. It holds a result only between handOver and the
// result window's take.
std::optional<DigestSearchResult>& pendingResult() {
    static std::optional<DigestSearchResult> pending;
    return pending;
}

DigestSearchContext programContext() {
    const Settings& settings = globalSettings();
    DigestSearchContext context;
    context.table = globalMassTable();
    context.enzymes = EnzymeList::fromSettings(settings);
    context.massFile = settings.massFile;
    context.digestFolder = settings.folders.digestFolder;
    context.pkSet = PkSetFromAdvanced(settings.defaults.advanced);
    context.threads = 0;
    return context;
}

// "Replace existing index files": the raw FastA file's digest database is made again before the search, so the
// search finds it current. Made into temporary files and renamed, a failed build leaves the old one whole.
bool rebuildRawFastaDigest(const DigestSearchRecord& record, const DigestSearchContext& context) {
    const CleavageRule& enzyme = context.enzymes.slot(record.enzymeNumber);
    if (enzyme.specificity.empty()) return true;   // the search says what is missing
    DigestBuildRequest request;
    request.databasePath = record.database;
    request.base = RawFastaDigestBase(record.database, enzyme.name);
    request.enzyme = enzyme.name;
    request.condition = enzyme.specificity;
    request.comment = "Auto generated";
    request.massFile = context.massFile;
    const DigestBuildResult built = BuildDigestDatabase(request, context.table);
    // Any status other than Done counts as failure, and an empty error text becomes "Database
    // aborted".
    if (built.status == DigestBuildStatus::Done) return true;
    showError(built.error.empty() ? std::string("Database aborted") : built.error);
    return false;
}

// The search under its status window, which closes itself at a normal end and waits for "&Done" after a cancel.
DigestSearchResult runWithStatusWindow(const DigestSearchRecord& record, bool rebuild, QWidget* parent) {
    const DigestSearchContext context = programContext();
    // The rebuild applies only to raw FastA files; for other kinds the flag is ignored. A failed
    // rebuild returns a result carrying only the record, and the status window never opens.
    if (rebuild && ClassifyDatabaseFile(record.database).kind == DatabaseFileKind::FastA &&
        !rebuildRawFastaDigest(record, context)) {
        DigestSearchResult failed;
        failed.record = record;
        return failed;
    }
    TPepSearchDlg status(record, context, parent);
    // The status window runs modally, and its result is read after it closes.
    qt::runModal(status);
    return status.result();
}

}  // namespace

DigestSearchDriver& DigestSearchDriver::instance() {
    static DigestSearchDriver driver;
    return driver;
}

std::optional<DigestSearchResult> TakePendingDigestSearchResult() {
    // Moving out of an optional leaves it engaged with a moved-from value, so the reset is what
    // lets the next caller find the slot empty.
    std::optional<DigestSearchResult> taken = std::move(pendingResult());
    pendingResult().reset();
    return taken;
}

DigestSearchRecord DigestSearchDriver::defaults() const {
    // Starts from the record of the last search saved as defaults (with its masses), or from an
    // empty record, and then overlays the parameters stored in the settings.
    DigestSearchRecord record = savedDefaults_.value_or(DigestSearchRecord{});
    ApplySearchParams(globalSettings().digestSearch, record);
    return record;
}

DigestSearchResult DigestSearchDriver::run(const DigestSearchRecord& record, bool rebuild, QWidget* parent) {
    // The status window tells the user what went wrong; the result window still gets the (empty) table.
    return runner_ ? runner_(record, rebuild, parent) : runWithStatusWindow(record, rebuild, parent);
}

qt::ChildWindow* DigestSearchDriver::handOver(DigestSearchResult result) {
    // Without a result-window maker, the result goes straight into results_.
    if (windowFactory().has(WindowKind::DigestSearchResults)) {
        // The result window opens what it is given as if loaded from a result file.
        SetPendingDigestResult(SavedResultOf(result, globalSettings().folders.digestFolder));
        pendingResult() = std::move(result);
        qt::ChildWindow* window = windowFactory().make(WindowKind::DigestSearchResults, nullptr);
        // A window that did not take it leaves it for the tests' record of what was found.
        if (pendingResult()) results_.push_back(std::move(*TakePendingDigestSearchResult()));
        return window;
    }
    results_.push_back(std::move(result));
    return nullptr;
}

qt::ChildWindow* DigestSearchDriver::runSingle(QWidget* parent) {
    Settings& settings = globalSettings();
    DigestSearchSetup setup;
    // value_or evaluates defaults() even when a redone search's record is present.
    setup.record = lastSearch.value_or(defaults());
    setup.settingsDatabase = settings.digestSearch.database;
    setup.digestFolder = settings.folders.digestFolder;
    setup.systemFolder = settings.folders.systemFolder;
    setup.currentMassFile = settings.massFile;
    setup.defaultsMode = settings.digestSearch.mode;
    for (const EnzymePreset& enzyme : settings.enzymes) setup.enzymeNames.push_back(enzyme.name);

    TpepMSsrcDlg dialog(std::move(setup), parent);
    if (qt::runModal(dialog) != QDialog::Accepted) {
        // A cancel forgets the redone search, so the next dialog opens with the defaults.
        lastSearch.reset();
        return nullptr;
    }
    // The chosen database and folder are written back to the settings before the search runs,
    // whatever the search then finds.
    settings.digestSearch.database = dialog.settingsDatabase();
    settings.folders.digestFolder = dialog.digestFolder();
    const DigestSearchRequest& request = dialog.request();
    // The mass file is switched only when the request names one and a switcher is installed.
    if (!request.switchMassFile.empty() && switchMassFile_) switchMassFile_(request.switchMassFile);
    if (request.saveAsDefaults) {
        // savedDefaults_ keeps the whole record, masses included; the settings keep only its
        // parameters.
        savedDefaults_ = request.record;
        StoreSearchParams(request.record, settings.digestSearch);
    }
    return handOver(run(request.record, request.rebuildDigestDatabase, parent));
}

qt::ChildWindow* DigestSearchDriver::runMultiple(QWidget* parent) {
    Settings& settings = globalSettings();
    MultipleSearchSetup setup;
    setup.record = defaults();
    setup.digestFolder = settings.folders.digestFolder;
    setup.systemFolder = settings.folders.systemFolder;
    TMultiDigMSSrcDlg dialog(std::move(setup), parent);
    if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
    // The dialog's new defaults go to the settings only; savedDefaults_ is left as it was.
    if (dialog.newDefaults()) StoreSearchParams(*dialog.newDefaults(), settings.digestSearch);

    std::string error;
    const std::vector<SearchJob> jobs = MultipleSearchJobs(dialog.plan(), &error);
    // Any error text from building the jobs stops the run before any search starts.
    if (!error.empty()) {
        showError(error);
        return nullptr;
    }
    cancelledSearches = 0;
    QProgressDialog progress(QStringLiteral("Multiple digest mass search"), QStringLiteral("&Cancel"), 0,
                             static_cast<int>(jobs.size()), parent);
    progress.setObjectName(QStringLiteral("multipleSearchProgress"));
    // A minimum duration of 0 shows the progress dialog at once instead of after Qt's usual delay.
    progress.setMinimumDuration(0);
    for (size_t k = 0; k < jobs.size(); ++k) {
        // Cancel is looked at between searches: a search that runs has its own.
        if (progress.wasCanceled()) {
            // With 5 jobs and a cancel seen before job index 2, cancelledSearches becomes 3: the
            // jobs at indices 2, 3 and 4 never run.
            cancelledSearches = static_cast<int>(jobs.size() - k);
            break;
        }
        progress.setValue(static_cast<int>(k));
        progress.setLabelText(QString::fromStdString(jobs[k].source));
        // The pause comes only between searches, never before the first. The check after it lets a
        // cancel made during the pause skip the next search.
        if (k > 0 && pauseTicks > 0) messages().pauseTicks(pauseTicks);
        if (progress.wasCanceled()) {
            cancelledSearches = static_cast<int>(jobs.size() - k);
            break;
        }
        DigestSearchResult result = run(jobs[k].record, false, parent);
        // Each result window is shown as soon as its search is handed over, so earlier results
        // stay visible while later searches run.
        if (qt::ChildWindow* window = handOver(std::move(result))) qt::ChildWindow::showInArea(window);
        QApplication::processEvents();
    }
    progress.setValue(static_cast<int>(jobs.size()));
    // The done message appears after a cancel as well.
    showInformation(kMultipleDoneMessage);
    return nullptr;
}

qt::ChildWindow* RunDigestSearch(tBaseSeq*) { return DigestSearchDriver::instance().runSingle(QApplication::activeWindow()); }

qt::ChildWindow* RunMultipleDigestSearch(tBaseSeq*) {
    return DigestSearchDriver::instance().runMultiple(QApplication::activeWindow());
}

}  // namespace korva
