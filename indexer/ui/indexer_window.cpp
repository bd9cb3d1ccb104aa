/*
 * Builds the indexer's main window: an index tab with the database-type box, the conversion and
 * filter tabs, a progress list and a row of bottom buttons. loadDatabase() checks a file and
 * records it in database_, then updates the type box and the saved folder. makeIndex() runs
 * buildWordIndex on the indexing_ job. That job is shared with the conversion commands, so
 * indexing() guards all of them. Its log and progress callbacks run on the worker and reach the
 * window only through control.post. finishIndexing() then re-enables the buttons, reports the
 * outcome and emits indexingFinished().
 */
#include "indexer/ui/indexer_window.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "indexer/database_format.h"
#include "indexer/index_builder.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Engine text is CP-1252, so every message, caption and error from the engine passes through here
// before Qt shows it.
QString fromEngine(std::string_view text) { return qt::fromCp1252(text); }

}  // namespace

TindexerFrm::TindexerFrm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Database indexer"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // The dialog starts in settings_.databaseFolder. Before setSettingsFile() has run, that is the
    // default-constructed, empty string.
    file->addAction(QStringLiteral("&Load database..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Select protein database"), qt::fromCp1252(settings_.databaseFolder),
            QStringLiteral("sequence files (*.seq);;dat files (*.dat);;FastA files (*.fasta *.fa *.faa);;"
                           "all files (*)"));
        if (!path.isEmpty()) loadDatabase(path);
    });
    // Ctrl+X closes the window, which is the same as "&Done".
    file->addAction(QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X), this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About..."), this, [this] {
        QMessageBox::about(this, QStringLiteral("About Sorvik"),
                           QStringLiteral("<b>Sorvik</b><p>The database indexer of KORVA 7.0: prepares FastA "
                                          "protein databases and their index files for the workbench.</p>"));
    });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    pages_ = new QTabWidget(central);
    auto* indexPage = new QWidget(pages_);
    auto* row = new QHBoxLayout(indexPage);
    row->addWidget(new QLabel(QStringLiteral("Database type:"), indexPage));
    type_ = new QComboBox(indexPage);
    // Captions are added in kDatabaseTypeCaptions order. A combo index is therefore the database
    // type itself, as stored by proposedDatabaseTypeOfFile() and read back into
    // IndexOptions::databaseType.
    for (std::string_view caption : kDatabaseTypeCaptions) type_->addItem(fromEngine(caption));
    row->addWidget(type_, 1);
    makeIndex_ = new QPushButton(QStringLiteral("&Make index"), indexPage);
    // Stays disabled until loadDatabase() accepts a file, through loadedOnly_.
    makeIndex_->setEnabled(false);
    connect(makeIndex_, &QPushButton::clicked, this, &TindexerFrm::makeIndex);
    row->addWidget(makeIndex_);
    pages_->addTab(indexPage, QStringLiteral("&Index database"));
    pages_->addTab(makeConvertPage(), QStringLiteral("Co&nvert file"));
    // makeFilterPage() creates filterButton_. It must run before loadedOnly_ is filled below, or a
    // null pointer would be stored there.
    pages_->addTab(makeFilterPage(), QStringLiteral("&Composition filter"));
    layout->addWidget(pages_);
    progress_ = new QListWidget(central);
    progress_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(progress_, 1);

    auto* bottom = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("&Load database"), central);
    // Same dialog and start folder as the "&Load database..." menu action.
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Select protein database"), qt::fromCp1252(settings_.databaseFolder),
            QStringLiteral("sequence files (*.seq);;dat files (*.dat);;FastA files (*.fasta *.fa *.faa);;"
                           "all files (*)"));
        if (!path.isEmpty()) loadDatabase(path);
    });
    auto* peek = new QPushButton(QStringLiteral("Db &Peek"), central);
    connect(peek, &QPushButton::clicked, this, &TindexerFrm::askPeek);
    auto* add = new QPushButton(QStringLiteral("&Add database"), central);
    add->setToolTip(QStringLiteral("Combine databases: add a file to the end of the loaded database"));
    connect(add, &QPushButton::clicked, this, &TindexerFrm::askAdd);
    auto* text = new QPushButton(QStringLiteral("&Text to FastA"), central);
    text->setToolTip(QStringLiteral("Convert plain sequence text with \"*\"-ended entries to FastA"));
    connect(text, &QPushButton::clicked, this, &TindexerFrm::askText);
    // setBusy() enables Stop only while a job runs. cancelIndexing() only flags the job, which
    // stops at its next progress report.
    cancel_button_ = new QPushButton(QStringLiteral("&Stop"), central);
    cancel_button_->setEnabled(false);
    connect(cancel_button_, &QPushButton::clicked, this, &TindexerFrm::cancelIndexing);
    auto* done = new QPushButton(QStringLiteral("&Done"), central);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* button : {load, peek, add, text}) bottom->addWidget(button);
    bottom->addStretch(1);
    bottom->addWidget(cancel_button_);
    bottom->addWidget(done);
    layout->addLayout(bottom);
    peek->setEnabled(false);
    add->setEnabled(false);
    // peek and add appear in both lists. setBusy() disables them during a run and afterwards
    // re-enables them only if a database is still loaded.
    loadedOnly_ = {makeIndex_, peek, add, filterButton_};
    commands_ << load << peek << add << text;
    setCentralWidget(central);
    statusBar()->showMessage(QStringLiteral("No database loaded"));
    resize(640, 520);
}

// A run still going stops at its next progress report and removes its temporary files.
TindexerFrm::~TindexerFrm() = default;

// The path is kept so loadDatabase() can write the new database folder back. With no path set,
// nothing is ever written.
void TindexerFrm::setSettingsFile(const std::string& path, const std::string& programFolder) {
    settingsPath_ = path;
    settings_ = readIndexerSettings(path, programFolder);
}

// Scrolls after each line so the newest message stays visible during long runs.
void TindexerFrm::addLine(const QString& line) {
    progress_->addItem(line);
    progress_->scrollToBottom();
}

// Refused while a job runs, because a running job holds a copy of database_ and the buttons it
// depends on are disabled.
bool TindexerFrm::loadDatabase(const QString& path) {
    if (indexing()) return false;
    const std::string file = QFile::encodeName(path).toStdString();
    // A refused file clears any database loaded earlier and disables its buttons, so nothing stays
    // loaded.
    if (const std::string reason = notIndexableReason(file); !reason.empty()) {
        database_.clear();
        for (QPushButton* button : loadedOnly_) button->setEnabled(false);
        statusBar()->showMessage(QStringLiteral("No database loaded"));
        // The FastA-format reason is shown on its own. Any other reason is prefixed with the file
        // name, e.g. "/d/x.seq: <reason>".
        showError(reason == "File is not in FastA format!" ? reason : file + ": " + reason);
        return false;
    }
    database_ = file;
    // Format codes 1 and 2 are listed as DOS line ends and 3 and 4 as VMS. Any other value is
    // logged as unknown, but the file is still accepted.
    const int format = databaseTextFormatOfFile(file);
    type_->setCurrentIndex(proposedDatabaseTypeOfFile(file, format));
    addLine(QStringLiteral("Sequence file loaded:"));
    addLine(path);
    addLine(format == 1 || format == 2   ? QStringLiteral("FastA, DOS format.")
            : format == 3 || format == 4 ? QStringLiteral("FastA, VMS format.")
                                         : QStringLiteral("Unknown format - beware"));
    addLine(QStringLiteral("-------"));
    statusBar()->showMessage(path);
    for (QPushButton* button : loadedOnly_) button->setEnabled(true);
    // The folder is saved at once so the next open dialog, even in a later session, starts there.
    // A failed write is only logged in the progress list.
    if (!settingsPath_.empty()) {
        settings_.databaseFolder = folderOf(file);
        if (const WriteResult written = writeIndexerSettings(settingsPath_, settings_); !written)
            addLine(QStringLiteral("Settings not saved: ") + fromEngine(written.error));
    }
    return true;
}

// indexing() is checked again here because makeIndex() is public and may be called while its
// button is disabled.
void TindexerFrm::makeIndex() {
    if (indexing()) return;
    if (database_.empty()) {
        showError("No sequence file specified!");
        return;
    }
    setBusy(true);
    // The path and type are copied before the job starts, so changing the combo or loading another
    // file later cannot affect a run in progress.
    const std::string path = database_;
    const int type = type_->currentIndex();
    indexing_.start(
        [this, path, type](const qt::JobControl& control) {
            IndexOptions options;
            options.databaseType = type;
            // Each log line is converted on the worker and copied into the posted lambda, because
            // the engine's string_view is not valid once log() returns.
            options.log = [&control, this](std::string_view line) {
                control.post([this, text = fromEngine(line)] { addLine(text); });
            };
            // Progress text depends on the stage. For example, Reading with done 30 and total 120
            // shows 25%, and a total of 0 shows 0% rather than dividing. The return value tells
            // the engine whether to continue, so Stop takes effect at the next report.
            options.progress = [&control, this](const IndexProgress& progress) {
                QString text;
                if (progress.stage == IndexStage::Reading)
                    text = QStringLiteral("%1 records, %2% of the file read")
                               .arg(progress.records)
                               .arg(progress.total > 0 ? progress.done * 100 / progress.total : 0);
                else if (progress.stage == IndexStage::Sorting)
                    text = QStringLiteral("Sorting the words of %1 records").arg(progress.records);
                else
                    text = QStringLiteral("Writing the index files: %1 of %2").arg(progress.done).arg(progress.total);
                control.post([this, text] { statusBar()->showMessage(text); });
                return !control.cancelled();
            };
            return buildWordIndex(path, options);
        },
        [this, base = databaseBase(path)](const IndexResult& result) {
            finishIndexing(static_cast<int>(result.status), fromEngine(result.error), base);
        });
}

// The status arrives as an int and is cast back to IndexStatus. Done, Cancelled and any other
// value (failure) each give their own report.
void TindexerFrm::finishIndexing(int status, const QString& error, const std::string& base) {
    setBusy(false);
    const auto result = static_cast<IndexStatus>(status);
    if (result == IndexStatus::Done) {
        statusBar()->showMessage(QStringLiteral("Tables done"));
        // The '\r' characters separate the lines of the information message.
        showInformation("Database\r" + base + "\rhas been indexed");
    } else if (result == IndexStatus::Cancelled) {
        addLine(QStringLiteral("Indexing stopped: the old index files are unchanged"));
        statusBar()->showMessage(QStringLiteral("Indexing stopped"));
    } else {
        addLine(QStringLiteral("Indexing failed: ") + error);
        statusBar()->showMessage(QStringLiteral("Indexing failed"));
        showError(qt::toCp1252(error));
    }
    // Emits true only for Done. Both cancellation and failure report false.
    emit indexingFinished(result == IndexStatus::Done);
}

}  // namespace korva
