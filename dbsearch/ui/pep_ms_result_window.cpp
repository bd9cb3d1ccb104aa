/*
 * Shows the results of a digest mass search and the dialogs around them. TpepMSResDlg wraps a
 * DigestResultModel: ResultGridModel exposes it to the table, and side panes, a HitStrip and
 * status panels follow the model's active row. On first show a background worker runs the model's
 * pending optimize jobs and posts each finished job back to the window's thread, where applyJob
 * merges it. A result marked as one of a multiple search is instead optimized, printed or saved
 * unattended, and the window closes. TPepMSreport, DatabaseInfoDialog and TCombineSearchDlg hang
 * off the window or the factories at the end, which take the result SetPendingDigestResult left or
 * ask for a saved .pms file.
 */
#include "dbsearch/ui/pep_ms_result_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include <optional>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "dbsearch/digest_result_layout.h"
#include "dbsearch/pml_file.h"
#include "dbsearch/ui/precision_graph_widget.h"
#include "dbsearch/ui/search_driver.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// EXTDISP bits of the two panes beside the table.
constexpr int32_t kExtDispMassList = 1;
// These two bits are read in the constructor to tick the pane check boxes and written back in
// closeEvent; every other bit of extDisplay is kept.
constexpr int32_t kExtDispMassGraph = 2;

// A function-local static holds at most one result between SetPendingDigestResult and the next
// MakeDigestResultWindow. That factory moves the result out and resets the static, so each pending
// result reaches one window only.
std::optional<SavedDigestResult>& pendingResult() {
    static std::optional<SavedDigestResult> pending;
    return pending;
}

// Every text goes through the shared message sink, and the kind defaults to Error.
void showMessages(const std::vector<std::string>& texts, MessageKind kind = MessageKind::Error) {
    for (const std::string& text : texts) messages().show(kind, text);
}

// Engine strings are taken as Windows-1252 text; every model string shown in this file goes
// through here.
QString q(std::string_view text) { return qt::fromCp1252(text); }

}  // namespace

// A second call before the factory runs replaces the first result, which is then never shown.
void SetPendingDigestResult(SavedDigestResult result) { pendingResult() = std::move(result); }

// --- Grid ----------------------------------------------------------------------------------------------------

int ResultGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : model_.rowCount(); }
// The width is fixed at 10, which matches the bounds in headerData and the column 9 used by
// applyJob; a valid parent gets 0, so the table stays flat.
int ResultGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 10; }

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
    // A row past the model's count gives an empty cell rather than reading the model out of range.
    if (!index.isValid() || index.row() >= model_.rowCount()) return {};
    if (role == Qt::DisplayRole) return q(model_.cell(index.row(), index.column()));
    // Columns 4 and 5 keep the default left alignment, and every other cell is right-aligned like
    // a number.
    if (role == Qt::TextAlignmentRole && index.column() != 4 && index.column() != 5)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles for sections 0–9 are given, so columnTitles must hold at
    // least ten entries.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 10) return {};
    return QString::fromLatin1(DigestResultModel::columnTitles()[static_cast<size_t>(section)]);
}

// The order argument is ignored, because sortBy picks the direction itself. The layout signals
// tell the views that rows moved without a full reset.
void ResultGridModel::sort(int column, Qt::SortOrder) {
    emit layoutAboutToBeChanged();
    model_.sortBy(column);
    emit layoutChanged();
}

// The empty reset pair makes the views reread every row and cell after the model changed under
// them, as happens in open, load and optimizeAll.
void ResultGridModel::refresh() {
    beginResetModel();
    endResetModel();
}

// --- Hit strip -----------------------------------------------------------------------------------------------

void HitStrip::setStretches(int length, std::vector<std::pair<int, int>> stretches) {
    // length is the protein length in residues; each stretch is a 1-based, inclusive first/last
    // residue pair.
    length_ = length;
    stretches_ = std::move(stretches);
    update();
}

void HitStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The band is inset 1 px at the sides and 3 px at the top and bottom, and it is drawn even
    // when there is nothing to mark.
    const QRect band = rect().adjusted(1, 3, -1, -3);
    painter.fillRect(band, palette().base());
    painter.drawRect(band);
    // A zero or negative length leaves the band empty and avoids dividing by zero.
    if (length_ <= 0) return;
    for (const auto& [first, last] : stretches_) {
        // For example, length 200, a 400 px band and the stretch (51, 60) give x1 = left +
        // 50/200·400 = left + 200 and x2 = left + 240, so 40 px; a stretch under one pixel is
        // still drawn 1 px wide.
        const int x1 = band.left() + static_cast<int>(static_cast<double>(first - 1) / length_ * band.width());
        const int x2 = band.left() + static_cast<int>(static_cast<double>(last) / length_ * band.width());
        painter.fillRect(QRect(x1, band.top() + 1, std::max(1, x2 - x1), band.height() - 1), QColor(Qt::blue));
    }
}

// --- Result window -------------------------------------------------------------------------------------------

TpepMSResDlg::TpepMSResDlg(SavedDigestResult result, DigestResultSettings settings, const MassTable& table,
                           Hooks hooks, QWidget* parent)
    : qt::ChildWindow(parent),
      table_copy_(table),
      model_(std::move(result), std::move(settings), table_copy_),
      hooks_(std::move(hooks)),
      grid_(model_, this) {
    // model_ is given table_copy_, so that copy has to be constructed first. With
    // WA_DeleteOnClose, closing deletes the window, and the destructor stops the worker.
    setObjectName(QStringLiteral("pepMSResDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tools_ = new QToolBar(this);
    layout->addWidget(tools_);
    menus_ = new QMenuBar(this);
    layout->setMenuBar(menus_);
    QMenu* menu = menus_->addMenu(QStringLiteral("&Results"));
    // popup_ is the table's context menu; add fills it in step with the toolbar and the Results
    // menu.
    popup_ = new QMenu(this);
    // Every command is one action (tool button and window menu) with the hint as its tip; the table's pop-up
    // menu names some of them differently and follows the action's enabled state.
    auto add = [&](const char* name, const char* hint, const char* popupText, const char* menuText, auto slot) {
        // Creating the action through the toolbar and then adding it to the menu makes both share
        // one QAction, so its enabled state and shortcut hold in both.
        QAction* action = tools_->addAction(QString::fromLatin1(menuText));
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(QString::fromLatin1(hint));
        action->setStatusTip(QString::fromLatin1(hint));
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        QAction* popup = popup_->addAction(QString::fromLatin1(popupText));
        popup->setObjectName(QString::fromLatin1(name) + QStringLiteral("Popup"));
        // The pop-up entry is a second action that only forwards its trigger. It copies
        // enabled-state changes made after add returns, which is why the setEnabled calls below
        // come after add.
        connect(popup, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, popup, &QAction::setEnabled);
        return action;
    };
    add("actionReport", "View detailed report", "&Detailed report", "&Detailed report", [this] { showReport(); });
    // retrieveAction_ is kept so refreshAll can enable it only while the result's database is
    // online.
    retrieveAction_ = add("actionRetrieve", "Retrieve sequence into KORVA", "&Get sequence", "&Retrieve into KORVA",
                          [this] { retrieveSequence(); });
    add("actionOptimize", "Optimize search", "Optimi&ze search", "&Optimize", [this] { optimizeSearch(); });
    // Redo needs the search input, which the main window owns.
    add("actionRedo", "Redo peptide mass search", "&Redo search", "&Redo search", [this] { redoSearch(false); })
        ->setEnabled(static_cast<bool>(hooks_.startSearch));
    add("actionRedoNotIdentified", "Redo search using not identified masses", "Redo search for &not identified",
        "Redo search for &not identified", [this] { redoSearch(true); })
        ->setEnabled(static_cast<bool>(hooks_.startSearch));
    QAction* setup = add("actionSetup", "Setup search parameters", "&Setup search parameters",
                         "&Setup search parameters", [this] {
        // The notice appears after the hook returns, whatever the user did in the setup.
        if (hooks_.setupSearch) hooks_.setupSearch();
        showInformation("Some changes will not take effect until next search");
    });
    setup->setEnabled(static_cast<bool>(hooks_.setupSearch));
    add("actionSave", "Save table to disk", "&Save", "&Save", [this] { saveTable(); });
    add("actionLoad", "Load table from disk", "&Load", "&Load", [this] { loadTable(); });
    // printAction_ is kept so refreshAll can re-enable it.
    printAction_ = add("actionPrint", "Print result table", "&Print result table", "&Print", [this] { printTable(); });
    add("actionCopy", "Copy to clipboard", "&Copy to clipboard", "&Copy to clipboard", [this] { copyToClipboard(); });
    add("actionDatabaseInfo", "View database information", "View database information", "View database information",
        [this] { showDatabaseInformation(); });
    add("actionSaveMassList", "Save input mass list to database", "Save input mass list to database",
        "Save input mass list to database", [this] { saveMassList(); });
    add("actionClose", "Close report window", "&Close", "&Close", [this] { closeWindow(); });

    auto* middle = new QHBoxLayout;
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("ResultGrid"));
    table_->setModel(&grid_);
    // One whole row at a time can be selected, and that row is the model's active row.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Built-in sorting is off, so header clicks reach only the sectionClicked handler below, which
    // sorts through the model.
    table_->setSortingEnabled(false);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    // The indicator starts on column 2, descending, before any header click.
    table_->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    table_->verticalHeader()->hide();
    // Every column but the name as wide as its numbers; the name takes the rest, on one line.
    table_->setWordWrap(false);
    // With ResizeToContents on every section and Stretch on column 4, the name column takes
    // whatever width is left.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // The custom policy routes right-clicks to popup_, placed at the click mapped from viewport to
    // screen coordinates.
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(table_->viewport()->mapToGlobal(at)); });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The order passed here is ignored by ResultGridModel::sort; the indicator is set
        // separately to show the direction the model used.
        grid_.sort(column, Qt::DescendingOrder);
        // Numbers sort from the best down, names and the rank upwards.
        const bool up = column == 0 || column == 4 || column == 5;
        table_->horizontalHeader()->setSortIndicator(column, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        // The panes are redrawn for the model's active row once the rows have been reordered.
        refreshActive();
    });
    // A single click makes the row active, so the side panes, the strip and the status panels
    // follow it.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // A double click first makes the row active, because showReport opens the report for the
    // active row.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        selectRow(index.row());
        showReport();
    });
    // The table and the side column share the width 3:1.
    middle->addWidget(table_, 3);
    auto* side = new QVBoxLayout;
    // The pane check boxes start from the EXTDISP bits saved by the last window that was closed.
    const int32_t ext = globalSettings().defaults.extDisplay;
    showList_ = new QCheckBox(QStringLiteral("Mass list"), this);
    showList_->setChecked(ext & kExtDispMassList);
    showGraph_ = new QCheckBox(QStringLiteral("Mass graph"), this);
    showGraph_->setChecked(ext & kExtDispMassGraph);
    resBox_ = new QListWidget(this);
    resBox_->setObjectName(QStringLiteral("ResBox"));
    // A fixed-pitch font keeps the columns of the mass-list lines aligned.
    resBox_->setFont(QFont(QStringLiteral("Courier New")));
    side->addWidget(showList_);
    side->addWidget(showGraph_);
    // The list takes the height when shown; hidden, the check boxes stay together at the top.
    side->addWidget(resBox_, 1);
    side->addStretch(0);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);
    graph_ = new PrecisionGraphWidget(this);
    graph_->setObjectName(QStringLiteral("massGraph"));
    layout->addWidget(graph_);
    layout->addWidget(new QLabel(QStringLiteral("Target protein hits"), this));
    strip_ = new HitStrip(this);
    layout->addWidget(strip_);
    auto* status = new QStatusBar(this);
    // There are three status panels: 0 shows the mass text, 1 the precision text, and 2 the entry
    // name or the model footer.
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        status->addWidget(panel, 1);
    }
    layout->addWidget(status);
    // The check states were set before these connections, so the next two lines apply the starting
    // visibility by hand.
    connect(showList_, &QCheckBox::toggled, resBox_, &QWidget::setVisible);
    connect(showGraph_, &QCheckBox::toggled, graph_, &QWidget::setVisible);
    resBox_->setVisible(showList_->isChecked());
    graph_->setVisible(showGraph_->isChecked());

    // Opening the model may produce messages, which are shown as errors. The factory's load path
    // opens an empty result here and opens again in loadFrom.
    std::vector<std::string> messages;
    model_.open(messages);
    showMessages(messages);
    setWindowTitle(q(model_.caption()));
    refreshAll();
    resize(900, 600);
}

// The worker's body and its posted lambdas capture this, so it must be stopped before the members
// go away.
TpepMSResDlg::~TpepMSResDlg() { stopWorker(); }

QString TpepMSResDlg::statusText(int panel) const { return panels_[panel]->text(); }

// opened_ limits the work below to the first show; later shows, for example after a restore, do
// not restart it.
void TpepMSResDlg::showEvent(QShowEvent* event) {
    qt::ChildWindow::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // The call is queued so that showing completes before the window optimizes, prints, saves and
    // closes itself.
    if (model_.result().record.options & kSearchOptionMultiple) {
        // One search of many: finish the result unattended and make room for the next.
        QMetaObject::invokeMethod(this, [this] { finishMultipleSearch(); }, Qt::QueuedConnection);
        return;
    }
    // A single search starts background optimization of the model's pending jobs.
    startWorker();
}

void TpepMSResDlg::finishMultipleSearch() {
    // Each step is run synchronously on this thread until optimizeNext reports that nothing is
    // left.
    while (model_.optimizeNext()) {
    }
    refreshAll();
    const DigestSearchRecord& record = model_.result().record;
    // A nonzero page count from the options prints to the current printer without asking. The
    // print job gets its own copy of the model because the window closes at the end of this
    // method.
    if (const int pages = record.options & kSearchOptionPagesMask) {
        auto copy = std::make_shared<DigestResultModel>(model_);
        qt::runPrintJob(qt::currentPrinter(), model_.caption(), [copy, pages](PrintPage& page, bool) {
            copy->print(page, pages);
        }, false, false);
    }
    if (record.options & kSearchOptionSaveReport) {
        // The info text names the file; characters a file name cannot hold become "_".
        std::string name = record.info.empty() ? "search" : record.info;
        for (char& c : name)
            if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
        // saveTo reports a failed write itself; the window closes either way.
        saveTo(joinPath(hooks_.workingFolder, name + ".pms"));
    }
    // The window always closes, which makes room for the driver's next search.
    closeWindow();
}

void TpepMSResDlg::closeEvent(QCloseEvent* event) {
    // The worker stops first, so no job is posted to a window that is closing.
    stopWorker();
    int32_t& ext = globalSettings().defaults.extDisplay;
    // For example, ext = 6 with the list ticked and the graph not ticked: (6 & ~3) = 4, then | 1
    // gives 5.
    ext = (ext & ~(kExtDispMassList | kExtDispMassGraph)) | (showList_->isChecked() ? kExtDispMassList : 0) |
          (showGraph_->isChecked() ? kExtDispMassGraph : 0);
    qt::ChildWindow::closeEvent(event);
}

void TpepMSResDlg::startWorker() {
    // Any running worker stops before a new one starts. takePendingJobs moves the jobs out of the
    // model, and an empty list starts no worker.
    stopWorker();
    std::vector<DigestResultModel::OptimizeJob> jobs = model_.takePendingJobs();
    if (jobs.empty()) return;
    // The generation at start travels with every job, so applyOptimized can compare each job with
    // the model's current generation.
    const int64_t generation = model_.generation();
    // The jobs, the job context and a copy of the mass table move into the worker, so it does not
    // read model_ or table_copy_ while this thread changes them. Nothing runs when it finishes.
    optimizing_.start(
        [this, jobs = std::move(jobs), context = model_.jobContext(), table = table_copy_,
         generation](const qt::JobControl& control) mutable {
            for (DigestResultModel::OptimizeJob& job : jobs) {
                // Cancellation is checked only between jobs, so a job already running completes.
                if (control.cancelled()) break;
                RunOptimizeJob(job, context, table);
                // Rows update on the window's thread as each record finishes.
                control.post([this, job = std::move(job), generation]() mutable { applyJob(std::move(job), generation); });
            }
        },
        [] {});
}

void TpepMSResDlg::stopWorker() { optimizing_.stop(); }

// The job's row is not known here, so the whole grid is marked changed. Panel 2 then shows the
// updated footer, and rowsOptimized tells listeners that a job landed.
void TpepMSResDlg::applyJob(DigestResultModel::OptimizeJob job, int64_t generation) {
    model_.applyOptimized(std::move(job), generation);
    const QModelIndex top = grid_.index(0, 0), bottom = grid_.index(grid_.rowCount() - 1, 9);
    emit grid_.dataChanged(top, bottom);
    panels_[2]->setText(q(model_.footer()));
    emit rowsOptimized();
}

// After the worker's work is done, posted events are flushed, so every queued applyJob has run
// when this returns.
void TpepMSResDlg::waitForOptimization() {
    optimizing_.waitForWork();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The grid is reset, Retrieve follows the database's online flag, and Print is re-enabled.
void TpepMSResDlg::refreshAll() {
    grid_.refresh();
    retrieveAction_->setEnabled(model_.database().onLine);
    printAction_->setEnabled(true);
    // The active row is clamped to the last row; for example, active row 12 with 10 rows selects
    // row 9. An empty table only redraws the panes.
    if (model_.rowCount() > 0) selectRow(std::min(model_.activeRow(), model_.rowCount() - 1));
    else refreshActive();
}

void TpepMSResDlg::selectRow(int row) {
    // A row out of range changes nothing, neither the model nor the view.
    if (row < 0 || row >= model_.rowCount()) return;
    model_.setActiveRow(row);
    table_->selectRow(row);
    refreshActive();
}

// Every pane is rebuilt from the active row: the mass-list lines, the graph points, the hit strip,
// the three panels, and the fit hint as both status tip and tool tip.
void TpepMSResDlg::refreshActive() {
    resBox_->clear();
    for (const std::string& line : model_.massListLines()) resBox_->addItem(q(line));
    graph_->setPoints(model_.graphPoints());
    std::vector<std::pair<int, int>> stretches;
    int length = 0;
    // With no active entry, the strip gets length 0 and draws an empty band.
    if (const auto& entry = model_.activeEntry()) {
        length = entry->record.length;
        // Each match of the active protein is turned into a residue range by RunResidueRange; a
        // match with no range is left off the strip.
        for (const DigestMatch& m : model_.protein(model_.activeRow()).matches)
            if (const auto range = RunResidueRange(entry->sites, m.startPeptide, m.runLength))
                stretches.push_back(*range);
    }
    strip_->setStretches(length, std::move(stretches));
    panels_[0]->setText(q(model_.massPanel()));
    panels_[1]->setText(q(model_.precisionPanel()));
    // Panel 2 shows the entry name while there is an active entry, and the footer otherwise.
    if (const auto& entry = model_.activeEntry()) panels_[2]->setText(q(StatusEntryName(entry->record.name)));
    else panels_[2]->setText(q(model_.footer()));
    table_->setStatusTip(q(model_.fitHint()));
    setToolTip(q(model_.fitHint()));
}

void TpepMSResDlg::showReport() {
    const int row = model_.activeRow();
    // A row out of range opens no report; instead a message gives the 1-based row and the table
    // size, so row -1 with 0 rows reads "Active row: 0" and "Table size: 0".
    if (row < 0 || row >= model_.rowCount()) {
        showError(pascalFormat("Active row: %d\rTable size: %d",
                               {static_cast<long long>(row + 1), static_cast<long long>(model_.rowCount())}));
        return;
    }
    // The report is modeless, owned by this window, and deletes itself when closed.
    auto* report = new TPepMSreport(*this, row, this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

void TpepMSResDlg::retrieveSequence() {
    // An empty table gives nothing to retrieve.
    if (model_.rowCount() == 0) return;
    std::string error;
    // The entry is read from the result's own database with the window's mass table; if reading
    // fails, the reason is shown and the pending sequence is not touched.
    const auto entry = ReadResultEntry(model_.protein(model_.activeRow()), model_.result().database, table_copy_, error);
    if (!entry) {
        showError(error);
        return;
    }
    // The pending sequence is reset with this table's terminals and the first data file of the
    // database, or an empty name when there is none.
    ResetPendingSequence(table_copy_.terminals, model_.result().database.dataFiles.empty()
                                                    ? std::string()
                                                    : model_.result().database.dataFiles.front());
    SequenceRecord& pending = PendingSequence().record;
    // The terminus groups set by the reset are saved and put back after the retrieved record
    // replaces the rest.
    const GroupSlot n = pending.nTerminus, c = pending.cTerminus;
    pending = entry->record;
    pending.nTerminus = n;
    pending.cTerminus = c;
    if (hooks_.openPending) hooks_.openPending();
}

void TpepMSResDlg::optimizeSearch() {
    // Background optimization stops first, so optimizeAll does not race the worker over the model.
    stopWorker();
    // Optimization and Redo both use the current global settings, not those the window opened
    // with.
    model_.setSettings(DigestResultSettingsFrom(globalSettings()));
    std::vector<Message> messages;
    model_.optimizeAll(messages);
    korva::showMessages(messages);
    refreshAll();
}

void TpepMSResDlg::redoSearch(bool notIdentified) {
    model_.setSettings(DigestResultSettingsFrom(globalSettings()));
    // The redo record is built with the current settings; notIdentified asks for a record of the
    // masses that were not identified.
    const DigestSearchRecord record = model_.redoRecord(notIdentified);
    // Without the hook, the record is built but no search starts and the window stays open.
    if (!hooks_.startSearch) return;
    hooks_.startSearch(record);
    closeWindow();
}

// On failure the reason is shown and false is returned; the save path for a multiple search relies
// on this reporting.
bool TpepMSResDlg::saveTo(const std::string& path) {
    std::string error;
    if (!model_.save(path, error)) {
        showError(error);
        return false;
    }
    return true;
}

void TpepMSResDlg::saveTable() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save peptide mass search result");
    request.filters = {QStringLiteral("Peptide ms search (*.pms)")};
    request.folder = q(hooks_.workingFolder);
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    std::string path = answer->path.toStdString();
    // A name with no extension gets ".pms", while a name such as "run.txt" is kept as typed. An
    // existing file needs confirmation.
    if (!fileNameHasExtension(path)) path += ".pms";
    if (fileExists(path) && !confirm("File already exists.\rOverwrite?")) return;
    saveTo(path);
}

bool TpepMSResDlg::loadFrom(const std::string& path) {
    // The worker stops before the model's result is replaced.
    stopWorker();
    std::string message;
    const bool ok = model_.load(path, message);
    // A message is shown whenever load gives one, even when the load succeeds.
    if (!message.empty()) showError(message);
    if (!ok) return false;
    std::vector<std::string> messages;
    model_.open(messages);
    showMessages(messages);
    setWindowTitle(q(model_.caption()));
    refreshAll();
    // The loaded result's pending jobs get a fresh worker.
    startWorker();
    return true;
}

void TpepMSResDlg::loadTable() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Load peptide mass search result");
    request.filters = {QStringLiteral("Peptide ms search (*.pms)")};
    request.folder = q(hooks_.workingFolder);
    const auto answer = qt::askUser(this, request);
    if (answer && !answer->path.isEmpty()) loadFrom(answer->path.toStdString());
}

void TpepMSResDlg::printTable() {
    // A result from a multiple search prints the page count from its options without asking.
    int pages = (model_.result().record.options & kSearchOptionPagesMask);
    if (!(model_.result().record.options & kSearchOptionMultiple)) {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::Text;
        request.title = QStringLiteral("Print peptide mass search results");
        request.label = QStringLiteral("Number of pages (1-3):");
        request.text = QStringLiteral("1");
        const auto answer = qt::askUser(this, request);
        if (!answer) return;
        pages = static_cast<int>(parseInteger(answer->text.toStdString()).value_or(0));
    }
    // For example, "5" prints 3 pages, and "-2", "abc" or 0 from the options print nothing.
    pages = std::clamp(pages, 0, 3);
    if (pages == 0) return;
    // The job owns a copy: the abort box lets events run, and this window may close meanwhile.
    auto copy = std::make_shared<DigestResultModel>(model_);
    qt::printWithOptions(this, model_.caption(), [copy, pages](PrintPage& page, bool) { copy->print(page, pages); });
}

// The page count is passed on as given, and the copy has the same purpose as in printTable.
bool TpepMSResDlg::printToPdf(const QString& path, int pages) {
    auto copy = std::make_shared<DigestResultModel>(model_);
    return qt::printToPdf(qt::currentPrinter(), path, model_.caption(),
                          [copy, pages](PrintPage& page, bool) { copy->print(page, pages); }, false);
}

void TpepMSResDlg::copyToClipboard() {
    QString text = q(model_.clipboardText());
    // The model's CRLF line ends become "\n" before the text goes to the clipboard.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QApplication::clipboard()->setText(text);
}

void TpepMSResDlg::showDatabaseInformation() {
    // The dialog is filled from the model's information lines and runs modally.
    DatabaseInfoDialog dialog(model_.databaseInformation(), this);
    qt::runModal(dialog);
}

// --- Database information ------------------------------------------------------------------------------------

DatabaseInfoDialog::DatabaseInfoDialog(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("databaseInfoDlg"));
    setWindowTitle(QStringLiteral("Database information"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Each line is "caption \t value"; a comment or path may be long, so values wrap and can be selected.
    for (const std::string& line : lines) {
        // A line without a tab becomes a caption with an empty value, because substr up to npos
        // takes the whole line.
        const size_t tab = line.find('\t');
        // labels_ holds only the value labels, in line order, so value(row) reads the row-th
        // line's value.
        const int row = static_cast<int>(labels_.size());
        auto* caption = new QLabel(q(line.substr(0, tab)), this);
        auto* value = new QLabel(tab == std::string::npos ? QString() : q(line.substr(tab + 1)), this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        grid->addWidget(caption, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
        labels_.push_back(value);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

QString DatabaseInfoDialog::value(int row) const {
    // A row out of range gives an empty string.
    return row >= 0 && row < static_cast<int>(labels_.size()) ? labels_[static_cast<size_t>(row)]->text() : QString();
}

void TpepMSResDlg::saveMassList() {
    // With no mass-list file path, nothing is saved.
    if (hooks_.massListFile.empty()) return;
    std::string error;
    // The block is named after the record's info text, or "Mass list" when it is empty, and
    // appended to the file; if that fails, the reason is shown.
    const std::string name = model_.result().record.info.empty() ? "Mass list" : model_.result().record.info;
    if (!AppendMassListBlock(hooks_.massListFile, name, model_.result().record, error)) showError(error);
}

// --- Report --------------------------------------------------------------------------------------------------

TPepMSreport::TPepMSreport(TpepMSResDlg& results, int row, QWidget* parent)
    : QDialog(parent), results_(&results), row_(row) {
    setObjectName(QStringLiteral("pepMSreport"));
    setWindowTitle(QStringLiteral("Peptide mass search report (non-optimized data)"));
    auto* layout = new QVBoxLayout(this);
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFont(QStringLiteral("Courier New")));
    layout->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    prev_ = new QPushButton(QStringLiteral("Pre&v"), this);
    next_ = new QPushButton(QStringLiteral("&Next"), this);
    listPeptides_ = new QCheckBox(QStringLiteral("List peptides"), this);
    graphInPrint_ = new QCheckBox(QStringLiteral("Graph in print"), this);
    // The graph box starts ticked when the window's graph pane is shown; isVisibleTo works even
    // while the results window itself is hidden.
    graphInPrint_->setChecked(results.graph()->isVisibleTo(&results));
    auto* print = new QPushButton(QStringLiteral("&Print"), this);
    auto* save = new QPushButton(QStringLiteral("Save report as text"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{prev_, next_, listPeptides_, graphInPrint_, print, save, close})
        buttons->addWidget(w);
    layout->addLayout(buttons);
    connect(prev_, &QPushButton::clicked, this, &TPepMSreport::previous);
    connect(next_, &QPushButton::clicked, this, &TPepMSreport::next);
    // Ticking "List peptides" rebuilds the report for the same row.
    connect(listPeptides_, &QCheckBox::toggled, this, &TPepMSreport::fill);
    connect(print, &QPushButton::clicked, this, &TPepMSreport::print);
    connect(save, &QPushButton::clicked, this, &TPepMSreport::save);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(700, 650);
    // The text is filled at once, for the row the report was opened on.
    fill();
}

QString TPepMSreport::text() const { return view_->toPlainText(); }

void TPepMSreport::fill() {
    // With no results window, the report keeps its current text and buttons.
    if (!results_) return;
    DigestResultModel& model = results_->model();
    // lines_ keeps the report text as plain lines; saving and printing use these lines, not the
    // view.
    lines_ = model.report(row_, listPeptides_->isChecked());
    QString text;
    for (const std::string& line : lines_) text += q(line) + QLatin1Char('\n');
    view_->setPlainText(text);
    // Prev is enabled from row 1 on, and Next while a later row exists.
    prev_->setEnabled(row_ > 0);
    next_->setEnabled(row_ + 1 < model.rowCount());
}

void TPepMSreport::next() {
    // At the last row the row stays put, and the text is still refilled.
    if (results_ && row_ + 1 < results_->model().rowCount()) ++row_;
    fill();
}

void TPepMSreport::previous() {
    if (row_ > 0) --row_;
    fill();
}

bool TPepMSreport::saveAsText(const std::string& path) {
    // The lines are joined with CRLF and written atomically; any failure gives the same short
    // message.
    const WriteResult written = writeFileAtomically(path, joinLinesCrLf(lines_));
    if (!written.ok) showError("File not saved!");
    return written.ok;
}

void TPepMSreport::save() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save report as text");
    request.filters = {QStringLiteral("Text file (*.txt)")};
    const auto answer = qt::askUser(this, request);
    // Unlike saveTable, no extension is added to the name.
    if (!answer || answer->path.isEmpty()) return;
    const std::string path = answer->path.toStdString();
    if (fileExists(path) && !confirm("File already exists. Overwrite?")) return;
    saveAsText(path);
}

namespace {
void printReport(PrintPage& page, const std::vector<std::string>& lines, const std::optional<PrecisionPoints>& graph) {
    // Without a graph, a null pointer asks the printer for text only.
    PrintDigestReport(page, lines, graph ? &*graph : nullptr);
}
}  // namespace

std::optional<PrecisionPoints> TPepMSreport::printedGraph() const {
    // A graph is printed only while its box is ticked, and it is taken for the report's row, not
    // the window's active row.
    if (!results_ || !graphInPrint_->isChecked()) return std::nullopt;
    return results_->model().graphPointsOf(row_);
}

void TPepMSreport::print() {
    // The lines and the graph are copied into the print job, so it does not read the dialog while
    // the print runs.
    const std::vector<std::string> lines = lines_;
    const std::optional<PrecisionPoints> graph = printedGraph();
    qt::printWithOptions(this, "Peptide mass search report",
                         [lines, graph](PrintPage& page, bool) { printReport(page, lines, graph); });
}

bool TPepMSreport::printToPdf(const QString& path) {
    const std::vector<std::string> lines = lines_;
    const std::optional<PrecisionPoints> graph = printedGraph();
    return qt::printToPdf(qt::currentPrinter(), path, "Peptide mass search report",
                          [lines, graph](PrintPage& page, bool) { printReport(page, lines, graph); }, false);
}

// --- Combine -------------------------------------------------------------------------------------------------

TCombineSearchDlg::TCombineSearchDlg(const std::string& folder, QWidget* parent) : QDialog(parent), folder_(folder) {
    setObjectName(QStringLiteral("combineSearchDlg"));
    setWindowTitle(QStringLiteral("Combining peptide mass search files"));
    auto* layout = new QVBoxLayout(this);
    filesLabel_ = new QLabel(this);
    layout->addWidget(filesLabel_);
    files_ = new QListWidget(this);
    // Several saved results can be selected at once; only the selected ones are combined.
    files_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Results in the folder are found case-insensitively; each item shows the file name and keeps
    // the full path under Qt::UserRole.
    for (const std::string& name : listFilesNoCase(folder, "*.PMS")) {
        auto* item = new QListWidgetItem(q(name), files_);
        item->setData(Qt::UserRole, QString::fromStdString(joinPath(folder, name)));
    }
    layout->addWidget(files_, 1);
    // Results are saved wherever the user chose; the working folder alone may hold none of them.
    auto* add = new QPushButton(QStringLiteral("&Add files..."), this);
    add->setObjectName(QStringLiteral("addFilesButton"));
    add->setToolTip(QStringLiteral("Add saved peptide mass search results (*.pms) from any folder"));
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(add);
    fileButtons->addStretch(1);
    layout->addLayout(fileButtons);
    connect(add, &QPushButton::clicked, this, [this] {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::OpenFile;
        request.title = QStringLiteral("Add peptide mass search result");
        request.filters = {QStringLiteral("Peptide ms search (*.pms)"), QStringLiteral("All files (*)")};
        // The file dialog opens in the folder of the last file added, else in the working folder.
        request.folder = QString::fromStdString(lastFolder_.empty() ? folder_ : lastFolder_);
        const auto answer = qt::askUser(this, request);
        if (answer && !answer->path.isEmpty()) addFile(answer->path.toStdString());
    });
    refreshFilesLabel();
    combined_ = new QListWidget(this);
    combined_->setFont(QFont(QStringLiteral("Courier New")));
    layout->addWidget(combined_, 2);
    auto* buttons = new QHBoxLayout;
    auto* combine = new QPushButton(QStringLiteral("C&ombine"), this);
    auto* print = new QPushButton(QStringLiteral("&Print"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(combine);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    connect(combine, &QPushButton::clicked, this, &TCombineSearchDlg::combine);
    connect(print, &QPushButton::clicked, this, [this] {
        // The lines come from the last successful combine; before any combine, only the header is
        // printed.
        const std::vector<std::string> lines = CombinedLines(proteins_);
        qt::printWithOptions(this, "Combined peptide mass search", [lines](PrintPage& page, bool) {
            PrintHeader(page, "Combined peptide mass search");
            MeasurePrintFont(page, 10);
            for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(600, 500);
}

QString TCombineSearchDlg::status() const { return status_->text(); }
QString TCombineSearchDlg::filesCaption() const { return filesLabel_->text(); }

void TCombineSearchDlg::addFile(const std::string& path) {
    // The folder of the file is remembered for the next "Add files...".
    lastFolder_ = std::filesystem::path(path).parent_path().string();
    const QString full = QString::fromStdString(path);
    // A path already listed is selected again rather than added twice. New items show the full
    // path, because they may come from any folder.
    for (int row = 0; row < files_->count(); ++row)
        if (files_->item(row)->data(Qt::UserRole).toString() == full) {
            files_->item(row)->setSelected(true);
            return;
        }
    auto* item = new QListWidgetItem(full, files_);
    item->setData(Qt::UserRole, full);
    item->setSelected(true);
    refreshFilesLabel();
}

void TCombineSearchDlg::refreshFilesLabel() {
    // With no files listed, the caption names the folder and points to "Add files...".
    if (files_->count() > 0) filesLabel_->setText(QStringLiteral("Select files"));
    else
        filesLabel_->setText(QStringLiteral("Select files: no results (*.pms) in ") + q(folder_) +
                             QStringLiteral("; add them with \"Add files...\""));
}

void TCombineSearchDlg::combine() {
    std::vector<std::string> paths;
    // Paths are collected from the selected items in list order.
    for (int row = 0; row < files_->count(); ++row)
        if (files_->item(row)->isSelected()) paths.push_back(files_->item(row)->data(Qt::UserRole).toString().toStdString());
    const CombineOutcome out = CombineFiles(paths, [this](const std::string& step) {
        status_->setText(q(step));
        // repaint rather than update draws each step while CombineFiles is still running.
        status_->repaint();
    });
    korva::showMessages(out.messages);
    // On failure the status is cleared, and the previous combined proteins and lines are kept.
    if (!out.done) {
        status_->clear();
        return;
    }
    // proteins_ is kept for the Print button and printToPdf.
    proteins_ = out.proteins;
    combined_->clear();
    for (const std::string& line : CombinedLines(proteins_)) combined_->addItem(q(line));
    status_->setText(QStringLiteral("Combining done"));
}

bool TCombineSearchDlg::printToPdf(const QString& path) {
    // The lines are built the same way as for the Print button, from the last combine.
    const std::vector<std::string> lines = CombinedLines(proteins_);
    return qt::printToPdf(qt::currentPrinter(), path, "Combined peptide mass search", [lines](PrintPage& page, bool) {
        PrintHeader(page, "Combined peptide mass search");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    }, false);
}

// --- Registration --------------------------------------------------------------------------------------------

qt::ChildWindow* MakeDigestResultWindow(tBaseSeq*) {
    const Settings& settings = globalSettings();
    TpepMSResDlg::Hooks hooks;
    // Opening the retrieved sequence is left to the main window's hook, when it has one.
    hooks.openPending = [] {
        if (mainWindowHooks().openPendingSequence) mainWindowHooks().openPendingSequence(false);
    };
    // Redo: the input dialog opens with the result's record, and its search gets a result window of its own.
    hooks.startSearch = [](const DigestSearchRecord& record) {
        DigestSearchDriver& driver = DigestSearchDriver::instance();
        // The driver's lastSearch becomes the result's record, so the input dialog opens with it.
        driver.lastSearch = record;
        if (qt::ChildWindow* window = driver.runSingle(QApplication::activeWindow())) qt::ChildWindow::showInArea(window);
    };
    hooks.workingFolder = settings.folders.workingFolder;
    // Saved mass lists go to the default mass-list file in the system folder.
    hooks.massListFile = joinPath(settings.folders.systemFolder, std::string(kDefaultPmlFileName));
    // A moved-from optional is still engaged, so the reset is needed to stop the next window from
    // taking an empty leftover.
    std::optional<SavedDigestResult> result = std::move(pendingResult());
    pendingResult().reset();
    // With a pending result, the window is built straight from it with the current settings and
    // mass table.
    if (result)
        return new TpepMSResDlg(std::move(*result), DigestResultSettingsFrom(settings), globalMassTable(), hooks);
    // "View digest mass search": a saved result.
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Load peptide mass search result");
    request.filters = {QStringLiteral("Peptide ms search (*.pms)")};
    request.folder = qt::fromCp1252(settings.folders.workingFolder);
    const auto answer = qt::askUser(QApplication::activeWindow(), request);
    // A cancelled file dialog gives no window.
    if (!answer || answer->path.isEmpty()) return nullptr;
    // The window starts from an empty result and is filled by loadFrom.
    auto* window = new TpepMSResDlg(SavedDigestResult{}, DigestResultSettingsFrom(settings), globalMassTable(), hooks);
    // A refused file was reported by loadFrom; no window stays behind for it.
    if (!window->loadFrom(answer->path.toStdString())) {
        delete window;
        return nullptr;
    }
    return window;
}

qt::ChildWindow* RunCombineDigestSearch(tBaseSeq*) {
    // The combine dialog runs modally and leaves no child window behind, so the function returns
    // nullptr.
    TCombineSearchDlg dialog(globalSettings().folders.workingFolder, QApplication::activeWindow());
    qt::runModal(dialog);
    return nullptr;
}

}  // namespace korva
