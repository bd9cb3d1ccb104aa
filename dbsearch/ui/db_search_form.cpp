/*
 * Dialog for searching an indexed sequence database by up to three words and an accession, and for
 * loading the entries found. SearchResultModel lists some text lines followed by hit rows. Hits
 * are byte offsets into the active sequence file; their descriptions are read only when a row is
 * displayed, and then cached. TdbSearchForm keeps the open database in db_ together with a recent
 * list, which is read from recentFile_ when the dialog is built and written back when it is
 * destroyed. Every path that changes the list (opening, searching, info) resets the model and then
 * calls updateButtons. A retrieved entry becomes the pending sequence and is handed on through
 * openPending_.
 */
#include "dbsearch/ui/db_search_form.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <filesystem>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "platform/message_sink.h"
#include "platform/qt/background_job.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Rows of headers kept read; a list scrolled through a million hits keeps no more than this.
constexpr size_t kCachedRows = 20000;

}  // namespace

// Replaces the whole list with text and drops the hits, the cache and the byte source, so
// afterwards no row is a hit. The reset makes views ask again for every row.
void SearchResultModel::setLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    hits_.clear();
    cache_.clear();
    database_.reset();
    endResetModel();
}

// Keeps lines_ (search sets them just before), so hit rows follow those lines; cached texts are
// dropped because they belong to the old offsets.
void SearchResultModel::setHits(std::shared_ptr<ByteSource> database, int textFormat, HitList hits) {
    beginResetModel();
    database_ = std::move(database);
    textFormat_ = textFormat;
    hits_ = std::move(hits);
    cache_.clear();
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Model rows are int, so a larger total is clipped to INT32_MAX.
    return static_cast<int>(std::min<size_t>(lines_.size() + hits_.size(), static_cast<size_t>(INT32_MAX)));
}

// Gives -1 for a text row or a row past the hits; otherwise gives the hit's byte offset.
int64_t SearchResultModel::hitOffset(int row) const {
    const int64_t k = row - firstHitRow();
    if (row < 0 || k < 0 || k >= CountHits(hits_)) return -1;
    return hits_[static_cast<size_t>(k)];
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const int row = index.row();
    // Rows before firstHitRow are plain text lines.
    if (row < firstHitRow()) return qt::fromCp1252(lines_[static_cast<size_t>(row)]);
    const int64_t k = row - firstHitRow();
    auto found = cache_.find(k);
    if (found == cache_.end()) {
        // When the cache is full it is emptied at once rather than trimmed, and rows are read
        // again as they come into view. Hit k shows as "k+1 description", so the first hit is
        // numbered 1. Without a source the row shows "?", and a failed read shows the error text
        // in its place.
        if (cache_.size() >= kCachedRows) cache_.clear();
        std::string text;
        std::string error;
        if (!database_) text = "?";
        else if (std::optional<HitRow> hit = ReadHitRow(*database_, textFormat_, hits_[static_cast<size_t>(k)], error))
            text = hit->description;
        else text = error;
        found = cache_.emplace(k, std::to_string(k + 1) + " " + text).first;
    }
    return qt::fromCp1252(found->second);
}

TdbSearchForm::TdbSearchForm(std::function<void()> openPending, std::string recentFile, DatabasePairs pairs,
                             std::string startFolder, QWidget* parent)
    : QDialog(parent), openPending_(std::move(openPending)), recentFile_(std::move(recentFile)),
      pairs_(std::move(pairs)), startFolder_(std::move(startFolder)), model_(this) {
    setWindowTitle(QStringLiteral("Search database"));
    setObjectName(QStringLiteral("TdbSearchForm"));
    auto* layout = new QVBoxLayout(this);

    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open database"), this, &TdbSearchForm::chooseDatabase);
    for (int i = 0; i < kRecentDatabases; ++i) {
        recentActions_[i] = file->addAction(QString());
        // Each menu entry opens slot i of recent_; its text and visibility are set in
        // refreshRecent.
        connect(recentActions_[i], &QAction::triggered, this, [this, i] { openDatabase(recent_[static_cast<size_t>(i)]); });
    }
    QMenu* searchMenu = menus->addMenu(QStringLiteral("&Search"));
    searchMenu->addAction(QStringLiteral("&Find"), this, [this] { search(false); });
    QAction* info = searchMenu->addAction(QStringLiteral("Database &info"), this, &TdbSearchForm::showInfo);
    info->setObjectName(QStringLiteral("infoAction"));

    auto* fields = new QGridLayout;
    const auto upperEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(16);
        // Entry in upper case, as the index keys are.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        });
        return edit;
    };
    edits_[0] = upperEdit("Edit1");
    edits_[1] = upperEdit("Edit2");
    edits_[2] = upperEdit("Edit3");
    edits_[3] = upperEdit("Edit4");
    edits_[3]->setToolTip(QStringLiteral("Look for accession number"));
    auto* searchLabel = new QLabel(QStringLiteral("S&earch for:"), this);
    searchLabel->setBuddy(edits_[0]);
    fields->addWidget(searchLabel, 0, 0);
    fields->addWidget(edits_[0], 0, 1);
    // Layout rows: word 1, and/or, word 2, and/or, word 3, accession. Button id 0 is "and" and id
    // 1 is "or", which search reads through checkedId.
    for (int g = 0; g < 2; ++g) {
        combine_[g] = new QButtonGroup(this);
        auto* row = new QHBoxLayout;
        for (int b = 0; b < 2; ++b) {
            auto* radio = new QRadioButton(b == 0 ? QStringLiteral("and") : QStringLiteral("or"), this);
            radio->setObjectName(QStringLiteral("RadioGrp%1_%2").arg(g + 1).arg(b == 0 ? "and" : "or"));
            combine_[g]->addButton(radio, b);
            row->addWidget(radio);
        }
        combine_[g]->button(0)->setChecked(true);
        fields->addLayout(row, 1 + 2 * g, 1);
        fields->addWidget(edits_[1 + g], 2 + 2 * g, 1);
    }
    accessionLabel_ = new QLabel(QStringLiteral("&Accession #:"), this);
    accessionLabel_->setBuddy(edits_[3]);
    fields->addWidget(accessionLabel_, 5, 0);
    fields->addWidget(edits_[3], 5, 1);
    retrieveAnnotation_ = new QCheckBox(QStringLiteral("Re&trieve annotation"), this);
    retrieveAnnotation_->setObjectName(QStringLiteral("RetrieveChk"));
    retrieveAnnotation_->setChecked(true);
    fields->addWidget(retrieveAnnotation_, 6, 1);
    layout->addLayout(fields);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("resultList"));
    list_->setModel(&model_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);   // rows are not measured one by one: long lists show at once
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Double-clicking a text row does nothing, because retrieveRow ignores rows without an offset.
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { retrieveRow(index.row()); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TdbSearchForm::updateButtons);
    layout->addWidget(list_, 1);
    // The actions become the list's context menu through Qt::ActionsContextMenu.
    const auto popup = [this](const QString& caption, auto slot) {
        auto* action = new QAction(caption, list_);
        connect(action, &QAction::triggered, this, slot);
        list_->addAction(action);
    };
    popup(QStringLiteral("&Search"), [this] { search(false); });
    popup(QStringLiteral("&Retrieve sequence"), [this] { retrieveSelected(); });
    popup(QStringLiteral("&Clear fields"), [this] { clearFields(); });
    popup(QStringLiteral("&Open database"), [this] { chooseDatabase(); });
    popup(QStringLiteral("&Exit"), [this] { reject(); });

    auto* buttons = new QHBoxLayout;
    // autoDefault is off so that Enter goes only to searchBtn_, the one made default.
    const auto button = [&](const char* name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("openBtn", QStringLiteral("&Open database"), [this] { chooseDatabase(); });
    for (int i = 0; i < 3; ++i) {
        // The three quick buttons open the first three recent entries.
        quick_[i] = button("quickBtn", QString::number(i + 1), [this, i] { openDatabase(recent_[static_cast<size_t>(i)]); });
        quick_[i]->setObjectName(QStringLiteral("quickBtn%1").arg(i + 1));
        quick_[i]->setMaximumWidth(40);
    }
    searchBtn_ = button("searchBtn", QStringLiteral("&Search"), [this] { search(false); });
    searchBtn_->setDefault(true);
    updBtn_ = button("updBtn", QStringLiteral("&Upd"), [this] { search(true); });
    retrieveBtn_ = button("retrieveBtn", QStringLiteral("&Retrieve"), [this] { retrieveSelected(); });
    allBtn_ = button("allBtn", QStringLiteral("&All"), [this] { retrieveAll(); });
    button("clearBtn", QStringLiteral("&Clear"), [this] { clearFields(); });
    infoBtn_ = button("infoBtn", QStringLiteral("Database &info"), [this] { showInfo(); });
    button("OKbtn", QStringLiteral("&Done"), [this] { accept(); });
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusPanel"));
    layout->addWidget(status_);
    // Kept so updateButtons can enable the menu entry together with infoBtn_.
    infoAction_ = info;
    resize(640, 520);

    recent_ = ReadRecentDatabases(recentFile_);
    refreshRecent();
    std::error_code ec;
    // The newest recent database is reopened only when its ".SEQ" file is still there.
    if (!recent_[0].empty() && (std::filesystem::exists(recent_[0] + ".SEQ", ec) || std::filesystem::exists(recent_[0] + ".seq", ec)))
        openDatabase(recent_[0]);
    updateButtons();
}

// The recent list is saved only here, when the dialog is destroyed.
TdbSearchForm::~TdbSearchForm() { WriteRecentDatabases(recentFile_, recent_); }

// The chosen path is first opened as a database. Nothing more happens when that works, or when the
// path is not a regular file, or when it is a ".trg". Any other file is offered for indexing and,
// once indexed, opened again.
void TdbSearchForm::chooseDatabase() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Open database");
    request.filters = {QStringLiteral("database (*.trg *.TRG)"),
                       QStringLiteral("FastA database, indexed or not (*.fasta *.fa *.faa *.seq *.SEQ *.dat *.DAT)"),
                       QStringLiteral("all files (*)")};
    std::error_code ec;
    if (!startFolder_.empty() && std::filesystem::is_directory(startFolder_, ec))
        request.folder = QString::fromStdString(startFolder_);
    const std::optional<qt::DialogAnswer> answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    const std::string path = answer->path.toStdString();
    openDatabase(DatabaseBaseOf(path));
    if (db_.opened || !std::filesystem::is_regular_file(path, ec)) return;
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".trg" || extension == ".TRG") return;
    // A FastA file nobody indexed yet: searching needs the word index, which the indexer builds in a minute for
    // a large database; offering it here saves the trip through another program.
    if (!confirm("The database " + std::filesystem::path(path).filename().string() +
                 " has no index yet: a search needs one.\rIndex it now?"))
        return;
    if (indexDatabase(path)) openDatabase(DatabaseBaseOf(path));
}

// Runs buildWordIndex in a background job while a local event loop keeps the dialog responsive.
// The loop ends when the completion callback quits it, and Cancel cancels the job. Returns true
// only for Done; a cancelled run returns false without a message.
bool TdbSearchForm::indexDatabase(const std::string& path) {
    QProgressDialog progress(QStringLiteral("Indexing ") + QString::fromStdString(std::filesystem::path(path).filename().string()),
                             QStringLiteral("Cancel"), 0, 1000, this);
    progress.setWindowTitle(QStringLiteral("Index database"));
    progress.setMinimumDuration(300);
    progress.setValue(0);
    qt::BackgroundJob job;
    QEventLoop wait;
    IndexResult result;
    job.start(
        [path, &progress](qt::JobControl& control) {
            IndexOptions options;
            options.databaseType = proposedDatabaseTypeOfFile(path, databaseTextFormatOfFile(path));
            options.progress = [&control, &progress](const IndexProgress& p) {
                // Progress is scaled to 0..1000 and capped at 999, because reaching the maximum
                // would let QProgressDialog reset itself before the job ends: 3 of 4 done gives
                // 750.
                const int value = p.total > 0 ? static_cast<int>(p.done * 1000 / p.total) : 0;
                control.post([&progress, value] { progress.setValue(std::clamp(value, 0, 999)); });
                // Returning false asks the indexer to stop once the user has cancelled.
                return !control.cancelled();
            };
            return buildWordIndex(path, options);
        },
        [&](IndexResult done) {
            result = std::move(done);
            wait.quit();
        });
    connect(&progress, &QProgressDialog::canceled, &wait, [&job] { job.cancel(); });
    // Skipped when the job has already finished, since a quit that came before exec would not end
    // the loop.
    if (job.running()) wait.exec();
    progress.reset();
    if (result.status == IndexStatus::Done) return true;
    if (result.status != IndexStatus::Cancelled) showError(result.error);
    return false;
}

// An empty base is ignored. OpenDatabase's lines are shown even when opening fails, but the recent
// list, status and title change only on success. The accession field shows only when the database
// has an accession file.
void TdbSearchForm::openDatabase(const std::string& base) {
    if (base.empty()) return;
    std::vector<std::string> lines;
    db_ = OpenDatabase(base, pairs_, lines);
    model_.setLines(std::move(lines));
    edits_[3]->setVisible(db_.hasAccessionFile());
    accessionLabel_->setVisible(db_.hasAccessionFile());
    if (db_.opened) {
        RememberDatabase(recent_, db_.base);
        refreshRecent();
        status_->setText(QStringLiteral("Database: ") + QString::fromStdString(db_.base));
        setWindowTitle(QStringLiteral("Search database - ") +
                       QString::fromStdString(std::filesystem::path(db_.base).filename().string()));
    }
    updateButtons();
}

// Menu entries read "&1 path" and are hidden when empty. Each of the first three quick buttons
// shows the first two letters of the file name, with up to 20 in its tooltip, and is disabled for
// an empty slot.
void TdbSearchForm::refreshRecent() {
    for (int i = 0; i < kRecentDatabases; ++i) {
        const std::string& entry = recent_[static_cast<size_t>(i)];
        recentActions_[i]->setText(QStringLiteral("&%1 ").arg(i + 1) + QString::fromStdString(entry));
        recentActions_[i]->setVisible(!entry.empty());
        if (i < 3) {
            const QString name = QString::fromStdString(std::filesystem::path(entry).filename().string());
            quick_[i]->setText(entry.empty() ? QString::number(i + 1) : name.left(2));
            quick_[i]->setToolTip(entry.empty() ? QStringLiteral("Quickopen database") : name.left(20));
            quick_[i]->setEnabled(!entry.empty());
        }
    }
}

// Upd is visible only when an update exists. Retrieve needs hits, and All needs at least two
// selected rows as well.
void TdbSearchForm::updateButtons() {
    searchBtn_->setEnabled(db_.opened);
    updBtn_->setVisible(db_.opened && db_.updateAvailable);
    infoBtn_->setEnabled(db_.hasInformation);
    infoAction_->setEnabled(db_.hasInformation);
    retrieveAnnotation_->setEnabled(db_.annotationAvailable);
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    retrieveBtn_->setEnabled(!model_.hits().empty());
    allBtn_->setEnabled(!model_.hits().empty() && selected.size() >= 2);
}

void TdbSearchForm::search(bool onUpdate) {
    DatabaseSearch request;
    // Each field is clipped to 16 bytes after conversion to Cp1252, the same limit as the edits'
    // maximum length.
    for (int i = 0; i < 3; ++i) request.words[static_cast<size_t>(i)] = qt::toCp1252(edits_[i]->text()).substr(0, 16);
    request.accession = qt::toCp1252(edits_[3]->text()).substr(0, 16);
    for (int g = 0; g < 2; ++g)
        request.combinations[static_cast<size_t>(g)] = combine_[g]->checkedId() == 1 ? HitCombination::Or : HitCombination::And;
    request.onUpdate = onUpdate;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The search runs on this thread, under a wait cursor.
    DatabaseSearchResult result = SearchDatabase(db_, request);
    QApplication::restoreOverrideCursor();
    status_->setText(QStringLiteral("Database: ") + QString::fromStdString(db_.activeBase()));
    // On error the previous list stays as it was.
    if (!result.error.empty()) {
        showError(result.error);
        updateButtons();
        return;
    }
    // Text lines come first; hits are appended only when the search produced a hit list. An empty
    // list shows "No matches!" and leaves only the lines.
    model_.setLines(std::move(result.lines));
    if (result.hits) {
        if (result.hits->empty()) showError("No matches!");
        else {
            model_.setHits(std::shared_ptr<ByteSource>(openFileSource(db_.activeSequencePath())), db_.textFormat,
                           std::move(*result.hits));
            // The first hit becomes current, so Retrieve and Enter act on it at once.
            list_->setCurrentIndex(model_.index(model_.firstHitRow()));
        }
    }
    updateButtons();
    list_->setFocus();
}

// Text rows give offset -1 and are ignored. Messages from a successful retrieval are shown one by
// one without stopping it. The pending sequence is reset with the database base before being
// filled, and it is marked as SwissProt annotation only when annotation lines came back.
void TdbSearchForm::retrieveRow(int row) {
    const int64_t offset = model_.hitOffset(row);
    if (offset < 0) return;
    std::string error;
    std::optional<RetrievedEntry> entry =
        RetrieveEntry(db_, offset, retrieveAnnotation_->isChecked(), globalMassTable().terminals, error);
    if (!entry) {
        showError(error);
        return;
    }
    for (const std::string& message : entry->messages) showError(message);
    PendingSequenceData& pending = PendingSequence();
    ResetPendingSequence(globalMassTable().terminals, db_.activeBase());
    pending.record = std::move(entry->record);
    pending.annotations.lines = std::move(entry->annotation);
    if (!pending.annotations.lines.empty()) pending.annotations.kind = kAnnotationSwissProt;
    if (openPending_) openPending_();
}

void TdbSearchForm::retrieveSelected() {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid()) retrieveRow(current.row());
}

void TdbSearchForm::retrieveAll() {
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Selected rows come in selection order, so they are sorted to retrieve entries in list order;
    // text rows are skipped below.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        if (index.row() >= model_.firstHitRow()) retrieveRow(index.row());
}

// The accession field is cleared along with the three words.
void TdbSearchForm::clearFields() {
    for (QLineEdit* edit : edits_) edit->clear();
}

// The information lines replace the list, so the hits are gone until the next search.
void TdbSearchForm::showInfo() {
    model_.setLines(ShowDatabaseInformation(db_));
    updateButtons();
}

// Builds the dialog from the global settings: the database pairs, "DBSEARCH.INI" in the program
// folder for the recent list, and the digest folder as the start folder of the file dialog. It
// runs modally and returns no child window.
qt::ChildWindow* RunDatabaseSearch(tBaseSeq*) {
    const Settings& settings = globalSettings();
    DatabasePairs pairs;
    pairs.databases = settings.databases;
    pairs.updates = settings.databaseUpdates;
    const std::string ini = withTrailingSlash(settings.program.programFolder) + "DBSEARCH.INI";
    const auto openPending = [] {
        if (mainWindowHooks().openPendingSequence) mainWindowHooks().openPendingSequence(false);
    };
    TdbSearchForm form(openPending, ini, pairs, settings.folders.digestFolder, QApplication::activeWindow());
    qt::runModal(form);
    return nullptr;
}

}  // namespace korva
