/*
 * A dialog that looks up an entered protein mass, within a precision, among the proteins of a
 * digest database and lists the hits. setDatabase checks a database's files and loads its info.
 * startSearch copies the inputs into request_ and runs RunProteinMassSearch as a background job;
 * the job posts progress back to the widgets and delivers its result to searchFinished.
 * refreshButtons is called after each change of state, so the buttons follow base_, the job and
 * result_. retrieve makes the selected hit the pending sequence and calls the openPending hook,
 * while print and printToPdf format request_ and result_.
 */
#include "dbsearch/ui/protein_mass_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "dbsearch/digest_result.h"
#include "dbsearch/ui/pep_ms_result_window.h"
#include "dbsearch/ui/select_db_file_dialog.h"
#include "platform/message_sink.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr const char* kCaption = "Protein mass search";
constexpr const char* kPrintName = "Protein MS search";

// The error-code overload makes a missing or unreadable path yield false instead of throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Every child widget has this dialog as parent, so Qt deletes them with it. No database is chosen
// yet, so the closing refreshButtons leaves Search, the Met box and Information disabled.
TProtMsInpDlg::TProtMsInpDlg(const MassTable& table, Hooks hooks, QWidget* parent)
    : QDialog(parent), table_(table), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("TProtMsInpDlg"));
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);

    auto* input = new QGridLayout;
    mass_ = new QSpinBox(this);
    mass_->setObjectName(QStringLiteral("massEdit"));
    // Both values are whole daltons; CheckProteinMassInput judges them again before a search.
    mass_->setRange(0, 2'000'000);
    mass_->setSuffix(QStringLiteral(" Da"));
    precision_ = new QSpinBox(this);
    precision_->setObjectName(QStringLiteral("precisionEdit"));
    precision_->setRange(0, 100'000);
    precision_->setSuffix(QStringLiteral(" Da"));
    auto* massLabel = new QLabel(QStringLiteral("Search for:"), this);
    massLabel->setBuddy(mass_);
    auto* precisionLabel = new QLabel(QStringLiteral("Precision +/-"), this);
    precisionLabel->setBuddy(precision_);
    input->addWidget(massLabel, 0, 0);
    input->addWidget(mass_, 0, 1);
    input->addWidget(new QLabel(QStringLiteral("Input mass is without initiating Met"), this), 0, 2);
    input->addWidget(precisionLabel, 1, 0);
    input->addWidget(precision_, 1, 1);
    met_ = new QCheckBox(QStringLiteral("Check for initiating &Met"), this);
    met_->setObjectName(QStringLiteral("metCheck"));
    input->addWidget(met_, 1, 2);
    input->setColumnStretch(2, 1);
    layout->addLayout(input);

    auto* databaseRow = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Data&base"), this);
    choose->setObjectName(QStringLiteral("databaseButton"));
    database_ = new QLabel(QStringLiteral("(no digest database)"), this);
    database_->setObjectName(QStringLiteral("databaseName"));
    database_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    infoButton_ = new QPushButton(QStringLiteral("&Information"), this);
    infoButton_->setObjectName(QStringLiteral("informationButton"));
    databaseRow->addWidget(choose);
    databaseRow->addWidget(database_, 1);
    databaseRow->addWidget(infoButton_);
    layout->addLayout(databaseRow);

    // The heading and the hit lines share the system fixed-pitch font, so the heading's columns
    // line up with those of each listed line.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* heading = new QLabel(QString::fromLatin1(kProteinMassHeading), this);
    heading->setFont(fixed);
    layout->addWidget(heading);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("hitList"));
    list_->setFont(fixed);
    list_->setMinimumSize(560, 260);
    layout->addWidget(list_, 1);

    auto* statusRow = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusText"));
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(200);
    progress_->setVisible(false);
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(progress_);
    layout->addLayout(statusRow);

    auto* buttons = new QHBoxLayout;
    search_ = new QPushButton(QStringLiteral("&Do search"), this);
    search_->setObjectName(QStringLiteral("searchButton"));
    search_->setDefault(true);
    retrieve_ = new QPushButton(QStringLiteral("&Retrieve"), this);
    retrieve_->setObjectName(QStringLiteral("retrieveButton"));
    print_ = new QPushButton(QStringLiteral("&Print"), this);
    print_->setObjectName(QStringLiteral("printButton"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(search_);
    buttons->addWidget(retrieve_);
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each lambda has this dialog as its context object, so the connections end with the dialog.
    // Double-clicking a hit retrieves it, just as the Retrieve button does.
    connect(choose, &QPushButton::clicked, this, [this] { chooseDatabase(); });
    connect(infoButton_, &QPushButton::clicked, this, [this] { showDatabaseInformation(); });
    connect(search_, &QPushButton::clicked, this, [this] { startSearch(); });
    connect(retrieve_, &QPushButton::clicked, this, [this] { retrieve(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { retrieve(); });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    refreshButtons();
}

bool TProtMsInpDlg::setDatabase(const std::string& path) {
    // DigestBaseOf reduces the path to its base. The .DA2 and .NAM files are checked before the
    // .INF is read. base_ and info_ are replaced only when all of them succeed, so a failed choice
    // keeps the previous database.
    const std::string base = DigestBaseOf(path);
    std::string error;
    std::optional<DigestInfo> info;
    if (!isFile(base + ".DA2") || !isFile(base + ".NAM"))
        error = base + ".DA2 and " + base + ".NAM make a digest database: one of them is missing";
    else if (info = ReadDigestInfo(base + ".INF", &error, hooks_.digestFolder); !info)
        error = base + ".INF: " + (error.empty() ? std::string("cannot be read") : error);
    if (!info) {
        showError(error);
        return false;
    }
    base_ = base;
    info_ = *info;
    // The label shows the base's file name and the entry count, for example "X  (6000 proteins)",
    // and the tooltip shows the full .DA2 path.
    database_->setText(qt::fromCp1252(std::filesystem::path(base).filename().string()) +
                       QStringLiteral("  (%1 proteins)").arg(info_.entries));
    database_->setToolTip(qt::fromCp1252(base + ".DA2"));
    refreshButtons();
    return true;
}

void TProtMsInpDlg::chooseDatabase() {
    TSelectDBfileDlg choice(hooks_.digestFolder, this);
    // When the chooser reports itself inactive, nothing is shown. A cancel, or an empty choice,
    // leaves the database unchanged.
    if (!choice.active() || qt::runModal(choice) != QDialog::Accepted) return;
    const std::string file = choice.chosenFile();
    if (file.empty()) return;
    // The chosen name is relative to the folder the chooser ended in.
    setDatabase((std::filesystem::path(choice.folder()) / file).string());
}

void TProtMsInpDlg::showDatabaseInformation() {
    if (base_.empty()) return;
    // Each line is a label and a value separated by a tab, for DatabaseInfoDialog.
    const std::vector<std::string> lines = {" Database: \t" + base_ + ".DA2", " Comment: \t" + info_.comment,
                                            " Enzyme: \t" + info_.enzyme, " Cleavage: \t" + info_.condition,
                                            " Proteins: \t" + std::to_string(info_.entries),
                                            " Mass file: \t" + info_.massFile};
    DatabaseInfoDialog dialog(lines, this);
    qt::runModal(dialog);
}

void TProtMsInpDlg::setMass(int massDa, int precisionDa) {
    mass_->setValue(massDa);
    precision_->setValue(precisionDa);
}

void TProtMsInpDlg::startSearch() {
    if (base_.empty() || job_.running()) return;
    // A non-empty text from CheckProteinMassInput is the reason the input is refused; the search
    // does not start.
    if (const std::string why = CheckProteinMassInput(mass_->value(), precision_->value()); !why.empty()) {
        showError(why);
        return;
    }
    // request_ is rebuilt from scratch, so no field of the previous search remains. printedLines
    // later formats this same request.
    request_ = {};
    request_.base = base_;
    request_.massDa = mass_->value();
    request_.precisionDa = precision_->value();
    request_.metCheck = met_->isChecked();
    request_.digestFolder = hooks_.digestFolder;
    // The Met mass is looked up only when the box is checked; otherwise metMilli keeps its
    // default.
    if (request_.metCheck) request_.metMilli = DatabaseMetMilli(info_, hooks_.systemFolder, table_);
    list_->clear();
    // Clearing result_ empties the hits, so Retrieve stays disabled until searchFinished fills
    // them again.
    result_ = {};
    status_->setText(QStringLiteral("Searching database - 0 hits"));
    // The bar counts proteins. The max with 1 keeps a usable range when the database reports 0
    // entries.
    progress_->setRange(0, std::max(1, info_.entries));
    progress_->setValue(0);
    progress_->setVisible(true);
    refreshButtons();
    job_.start(
        [this, request = request_](qt::JobControl& control) {
            ProteinMassOptions options;
            // A cancel from reject reaches the running search through the job's cancel flag.
            options.cancel = &control.cancelFlag();
            // Progress reaches the dialog by queued calls; the dialog is alive while they run (the job is its member).
            options.progress = [this, &control](int64_t proteins, int64_t hits) {
                // The callback runs in the job; post queues the widget updates so they are applied
                // by the dialog's event loop.
                control.post([this, proteins, hits] {
                    progress_->setValue(static_cast<int>(proteins));
                    status_->setText(QStringLiteral("Searching database - %1 hits").arg(hits));
                });
            };
            return RunProteinMassSearch(request, options);
        },
        [this](ProteinMassResult result) { searchFinished(std::move(result)); });
    // After start the job counts as running, so this second refresh disables Search and the Met
    // box.
    refreshButtons();
}

void TProtMsInpDlg::waitForSearch() {
    // Events are processed between waits so that the posted progress updates and the finishing
    // callback can run; otherwise the loop would wait for calls that need the event loop.
    while (job_.running()) {
        job_.waitForWork();
        QApplication::processEvents();
    }
}

void TProtMsInpDlg::searchFinished(ProteinMassResult result) {
    progress_->setVisible(false);
    result_ = std::move(result);
    // A cancelled search only sets the status; any other failure also shows its error. Either way
    // the list stays empty, and Print stays disabled because result_.ok is false.
    if (!result_.ok) {
        status_->setText(result_.cancelled ? QStringLiteral("Search cancelled") : QString());
        if (!result_.cancelled) showError(result_.error);
        refreshButtons();
        return;
    }
    int number = 0;
    // Hits are numbered from 1 in list order, so list row k is result_.hits[k]; retrieve relies on
    // this.
    for (const ProteinMassHit& hit : result_.hits) list_->addItem(qt::fromCp1252(ProteinMassLine(++number, hit)));
    if (!result_.hits.empty()) list_->setCurrentRow(0);
    status_->setText(qt::fromCp1252(result_.status));
    // When tooMany is set, the status also goes out as a transient message with a duration
    // argument of 20.
    if (result_.tooMany) messages().showTransient(result_.status, 20);
    refreshButtons();
}

QString TProtMsInpDlg::statusText() const { return status_->text(); }

void TProtMsInpDlg::refreshButtons() {
    const bool running = job_.running();
    // Search and the Met box need a database and no running job. Retrieve needs hits and Print
    // needs a successful result, and neither works during a search.
    search_->setEnabled(!base_.empty() && !running);
    infoButton_->setEnabled(!base_.empty());
    met_->setEnabled(!base_.empty() && !running);
    retrieve_->setEnabled(!running && !result_.hits.empty());
    print_->setEnabled(!running && result_.ok);
}

void TProtMsInpDlg::retrieve() {
    const int row = list_->currentRow();
    // Nothing happens when there is no current row (-1) or when the row lies beyond the hits.
    if (row < 0 || static_cast<size_t>(row) >= result_.hits.size()) return;
    const ProteinMassHit& hit = result_.hits[static_cast<size_t>(row)];
    // The ProteinScore carries only the hit's name fields and protein number. That is enough for
    // ReadResultEntry to read the entry from the files recorded in result_.info.
    ProteinScore protein;
    protein.accession = hit.name.accession;
    protein.description = hit.name.description;
    protein.dataFile = static_cast<uint8_t>(hit.name.dataFile);
    protein.entryOffset = hit.name.offset;
    protein.proteinNumber = hit.protein;
    std::string error;
    const std::optional<ResultEntry> entry = ReadResultEntry(protein, result_.info, table_, error);
    if (!entry) {
        showError(error);
        return;
    }
    // The reset uses the table's terminals and the first data file of the result, or an empty name
    // when the result lists none.
    ResetPendingSequence(table_.terminals, result_.info.dataFiles.empty() ? std::string() : result_.info.dataFiles.front());
    SequenceRecord& pending = PendingSequence().record;
    // The termini set by the reset survive the copy, so the entry brings its sequence record but
    // not its terminal groups.
    const GroupSlot n = pending.nTerminus, c = pending.cTerminus;
    pending = entry->record;
    pending.nTerminus = n;
    pending.cTerminus = c;
    // The hook may be empty; the pending sequence is set even then.
    if (hooks_.openPending) hooks_.openPending();
}

std::vector<std::string> TProtMsInpDlg::printedLines() const {
    // Only the file name of the base appears in the print, not its folder.
    return ProteinMassPrintLines(request_, result_, std::filesystem::path(base_).filename().string());
}

void TProtMsInpDlg::print() {
    if (!result_.ok) return;
    qt::printWithOptions(this, kPrintName, qt::PrintedLinesBody(kPrintName, printedLines()));
}

bool TProtMsInpDlg::printToPdf(const QString& path) {
    // As in print, a failed or absent search prints nothing; here the refusal is reported as
    // false.
    if (!result_.ok) return false;
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kPrintName, qt::PrintedLinesBody(kPrintName, printedLines()), false);
}

void TProtMsInpDlg::reject() {
    // "&Cancel" stops a running search first; the dialog stays for its partial answer.
    if (job_.running()) {
        job_.cancel();
        return;
    }
    QDialog::reject();
}

// Opens the dialog without blocking, parented to the active window, and lets Qt delete it when it
// closes. The dialog is not a child window, so null is returned; the opener is unused.
qt::ChildWindow* RunProteinMassSearchDialog(tBaseSeq*) {
    const Settings& settings = globalSettings();
    TProtMsInpDlg::Hooks hooks;
    // The main window's hook is looked up each time a hit is retrieved, not now, and an unset hook
    // is skipped.
    hooks.openPending = [] {
        if (mainWindowHooks().openPendingSequence) mainWindowHooks().openPendingSequence(false);
    };
    hooks.digestFolder = settings.folders.digestFolder;
    hooks.systemFolder = settings.folders.systemFolder;
    // The dialog keeps its own copy of the global mass table in table_.
    auto* dialog = new TProtMsInpDlg(globalMassTable(), std::move(hooks), QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return nullptr;
}

}  // namespace korva
