/*
 * Implements three dialogs: one edits the digest search limits of a record, one deletes chosen
 * blocks from a peptide mass list file, and one collects everything a multiple digest mass search
 * needs. The multiple-search dialog keeps its own copy of the setup and changes it through the
 * other two dialogs, its database pickers and its file list. After each change it calls refresh(),
 * which rebuilds every displayed text from paths_, setup_.record and massListFile_. Only accept()
 * turns that state into plan_, which combines the record, its option bits and either the peak
 * files or the saved mass list.
 */
#include "dbsearch/ui/multi_search_dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "dbsearch/mass_list_input.h"
#include "dbsearch/search_database.h"
#include "dbsearch/ui/search_limits_grid.h"
#include "dbsearch/ui/select_db_file_dialog.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Wires OK and Cancel to QDialog::accept and reject. Those are virtual, so a dialog that overrides
// accept() runs its own checks and writes when OK is pressed.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* button(QWidget* parent, const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Builds the one-line summary shown in the search-parameters group. massType 0, 1 and 2 print as
// M-H, M and M+H, and any larger value is clamped to index 2 (M+H). The minimum is printed with
// two decimals, so 0.5 appears as "0.50".
QString limitsSummary(const DigestSearchRecord& r) {
    static const char* const types[] = {"M-H", "M", "M+H"};
    const SearchLimits l = LimitsOf(r);
    return QStringLiteral("%1-%2 kDa, %3 ppm (min. %4 Da), mono below %5 Da, overlaps %6, min. hits %7, %8")
        .arg(l.lowMass)
        .arg(l.highMass)
        .arg(l.precisionPpm)
        .arg(QString::fromStdString(formatFixed(l.minimum, 2)))
        .arg(l.monoMass)
        .arg(l.overlaps)
        .arg(l.minHits)
        .arg(QString::fromLatin1(types[std::min<int>(l.massType, 2)]));
}

}  // namespace

// --- Set digest mass search parameters ------------------------------------------------------------------------

TsetDBmsParamDlg::TsetDBmsParamDlg(const DigestSearchRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
    setObjectName(QStringLiteral("TsetDBmsParamDlg"));
    setWindowTitle(QStringLiteral("Set digest mass search parameters"));
    auto* layout = new QVBoxLayout(this);
    // The grid starts from the limits held in record_, which is this dialog's own copy, so the
    // caller's record is untouched until it reads the result.
    limits_ = new SearchLimitsGrid(this);
    limits_->setLimits(LimitsOf(record_));
    // The vertical header's length is the total height of all rows; the extra 4 pixels let every
    // row show without a scroll bar.
    limits_->setMinimumHeight(limits_->verticalHeader()->length() + 4);
    layout->addWidget(limits_);
    default_ = new QCheckBox(QStringLiteral("Save as &default"), this);
    default_->setObjectName(QStringLiteral("saveAsDefaultBox"));
    layout->addWidget(default_);
    layout->addWidget(okCancel(this));
}

bool TsetDBmsParamDlg::saveAsDefault() const { return default_->isChecked(); }

// Writes the grid's limits into record_ before closing, so record() reflects the edits only after
// OK; after Cancel it still holds the record that was passed in.
void TsetDBmsParamDlg::accept() {
    ApplyLimits(limits_->limits(), record_);
    QDialog::accept();
}

// --- Delete mass list ---------------------------------------------------------------------------------------------

TDelPMSmsDlg::TDelPMSmsDlg(std::string path, QWidget* parent) : QDialog(parent), path_(std::move(path)) {
    setObjectName(QStringLiteral("TDelPMSmsDlg"));
    setWindowTitle(QStringLiteral("Delete mass list"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("blockList"));
    // A typewriter font keeps the five-column line numbers aligned above one another.
    QFont fixed = list_->font();
    fixed.setFamily(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    list_->setFont(fixed);
    layout->addWidget(list_);
    layout->addWidget(okCancel(this));
    std::string error;
    // If the file cannot be read, file_ keeps its default value: no blocks are listed and only the
    // total line appears.
    if (auto file = ReadPmlFile(path_, &error)) file_ = std::move(*file);
    for (const PmlBlock& block : file_.blocks) {
        // Each row is the block's first line number, right-aligned in five columns, followed by
        // its header; firstLine 12 becomes "   12" and then the header text.
        auto* item = new QListWidgetItem(
            qt::fromCp1252(pascalFormat("%5d", {static_cast<long long>(block.firstLine)}) + block.header), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The total row is added after all block rows and cannot be checked. This keeps rows 0..n-1 in
    // step with file_.blocks, which accept() relies on.
    auto* total = new QListWidgetItem(
        qt::fromCp1252(pascalFormat("%5d", {static_cast<long long>(file_.lineCount)}) + " lines"), list_);
    total->setFlags(Qt::ItemIsEnabled);
    resize(420, 320);
}

void TDelPMSmsDlg::accept() {
    // Collects the checked blocks by row index, matching rows to file_.blocks one to one.
    std::vector<PmlBlock> doomed;
    for (size_t b = 0; b < file_.blocks.size(); ++b)
        if (list_->item(static_cast<int>(b))->checkState() == Qt::Checked) doomed.push_back(file_.blocks[b]);
    // If nothing is checked, the file is not touched and the dialog simply closes. If the delete
    // fails, the error is shown and the dialog stays open.
    if (!doomed.empty()) {
        if (const WriteResult result = DeletePmlBlocks(path_, doomed); !result) {
            showError(result.error);
            return;
        }
    }
    QDialog::accept();
}

// --- Multiple digest mass search -----------------------------------------------------------------------------------

TMultiDigMSSrcDlg::TMultiDigMSSrcDlg(MultipleSearchSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("TMultiDigMSSrcDlg"));
    setWindowTitle(QStringLiteral("Multiple digest mass search"));
    // Dropped files arrive through dragEnterEvent and dropEvent and pass the same filter as the
    // Add button.
    setAcceptDrops(true);
    auto* layout = new QGridLayout(this);

    filesCaption_ = new QLabel(QStringLiteral("Files to analyze:"), this);
    layout->addWidget(filesCaption_, 0, 0);
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("fileList"));
    files_->setMinimumWidth(320);
    layout->addWidget(files_, 1, 0, 4, 1);
    auto* fileButtons = new QHBoxLayout;
    QPushButton* add = button(this, "&Add file(s)", "addButton");
    QPushButton* remove = button(this, "&Remove file", "removeButton");
    fileButtons->addWidget(add);
    fileButtons->addWidget(remove);
    layout->addLayout(fileButtons, 5, 0);
    connect(add, &QPushButton::clicked, this, [this] {
        qt::DialogRequest request;
        request.kind = qt::DialogRequest::Kind::OpenFile;
        request.title = QStringLiteral("Open peak/mass files");
        request.filters = {QStringLiteral("Peak/peptide list (*.pep *.pk* *.lst *.txt *.mgf *.mzML *.mzXML)"),
                           QStringLiteral("All files (*)")};
        const auto answer = qt::askUser(this, request);
        // A cancelled dialog or an empty path adds nothing; a chosen path still has to pass the
        // peak-list and duplicate checks in addFiles.
        if (answer && !answer->path.isEmpty()) addFiles({answer->path.toStdString()});
    });
    connect(remove, &QPushButton::clicked, this, [this] { removeSelectedFile(); });

    auto* limits = new QGroupBox(QStringLiteral("Search parameters"), this);
    auto* limitsLayout = new QVBoxLayout(limits);
    parameters_ = new QLabel(limits);
    parameters_->setObjectName(QStringLiteral("parametersLabel"));
    parameters_->setWordWrap(true);
    limitsLayout->addWidget(parameters_);
    QPushButton* edit = button(limits, "Search &parameters...", "parametersButton");
    limitsLayout->addWidget(edit);
    connect(edit, &QPushButton::clicked, this, [this] { editParameters(); });
    database_ = new QLabel(limits);
    database_->setObjectName(QStringLiteral("databaseLabel"));
    database_->setWordWrap(true);
    limitsLayout->addWidget(database_);
    auto* dbButtons = new QHBoxLayout;
    QPushButton* change = button(limits, "Change data&base", "databaseButton");
    QPushButton* statistics = button(limits, "Show database statistics", "statisticsButton");
    dbButtons->addWidget(change);
    dbButtons->addWidget(statistics);
    limitsLayout->addLayout(dbButtons);
    connect(change, &QPushButton::clicked, this, [this] { changeDatabase(); });
    connect(statistics, &QPushButton::clicked, this, [this] { showDatabaseStatistics(); });
    layout->addWidget(limits, 0, 1, 2, 1);

    auto* report = new QGroupBox(QStringLiteral("Result report options"), this);
    auto* reportLayout = new QHBoxLayout(report);
    auto* pagesLabel = new QLabel(QStringLiteral("&Pages to print (0-3): "), report);
    reportLayout->addWidget(pagesLabel);
    pages_ = new QSpinBox(report);
    pagesLabel->setBuddy(pages_);
    pages_->setObjectName(QStringLiteral("pagesBox"));
    pages_->setRange(0, 3);
    // Only the page bits of the record's options seed the spin box, and its range 0..3 matches the
    // "(0-3)" in its label.
    pages_->setValue(setup_.record.options & kSearchOptionPagesMask);
    reportLayout->addWidget(pages_);
    saveReport_ = new QCheckBox(QStringLiteral("S&ave report to disk"), report);
    saveReport_->setObjectName(QStringLiteral("saveReportBox"));
    // Saving the report starts checked whatever the record's options say; accept() then sets that
    // bit from this box.
    saveReport_->setChecked(true);
    reportLayout->addWidget(saveReport_);
    layout->addWidget(report, 2, 1);

    watch_ = new QGroupBox(QStringLiteral("Digest search watch database"), this);
    watch_->setObjectName(QStringLiteral("watchGroup"));
    auto* watchLayout = new QGridLayout(watch_);
    useMassList_ = new QCheckBox(QStringLiteral("Use this mass list file:"), watch_);
    useMassList_->setObjectName(QStringLiteral("useMassListBox"));
    watchLayout->addWidget(useMassList_, 0, 0, 1, 2);
    massListLabel_ = new QLabel(watch_);
    watchLayout->addWidget(massListLabel_, 1, 0, 1, 2);
    QPushButton* changeFile = button(watch_, "Change file", "changeFileButton");
    QPushButton* editFile = button(watch_, "Edit database", "editFileButton");
    watchLayout->addWidget(changeFile, 2, 0);
    watchLayout->addWidget(editFile, 2, 1);
    watchLayout->addWidget(new QLabel(QStringLiteral("Results destination directory:"), watch_), 3, 0, 1, 2);
    // The results destination starts as the system folder and is read, trimmed, only in mass-list
    // mode.
    destination_ = new QLineEdit(QString::fromStdString(setup_.systemFolder), watch_);
    destination_->setObjectName(QStringLiteral("destinationEdit"));
    watchLayout->addWidget(destination_, 4, 0, 1, 2);
    // Toggling the box calls refresh(), which disables the file list and changes its caption while
    // the saved mass list is in use.
    connect(useMassList_, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(changeFile, &QPushButton::clicked, this, [this] { changeMassListFile(); });
    connect(editFile, &QPushButton::clicked, this, [this] { editMassListFile(); });
    layout->addWidget(watch_, 3, 1, 2, 1);
    layout->addWidget(okCancel(this), 5, 1);

    // The watch group is shown only when the default mass list name is found in the system folder,
    // matched without regard to case; otherwise it stays hidden until setMassListFile is called.
    const auto pml = findFileNoCase(setup_.systemFolder, kDefaultPmlFileName);
    watch_->setVisible(pml.has_value());
    if (pml) massListFile_ = *pml;
    refresh();
}

// Keeps only paths that IsPeakListFile accepts and that are not already listed, comparing exact
// strings. For example, given a.pk twice and a file that is not a peak list, one path is taken and
// 1 is returned.
int TMultiDigMSSrcDlg::addFiles(const std::vector<std::string>& paths) {
    int taken = 0;
    for (const std::string& path : paths) {
        if (!IsPeakListFile(path)) continue;
        if (std::find(paths_.begin(), paths_.end(), path) != paths_.end()) continue;
        paths_.push_back(path);
        ++taken;
    }
    refresh();
    return taken;
}

void TMultiDigMSSrcDlg::removeSelectedFile() {
    // currentRow() is -1 when no row is selected. While paths_ is empty the rows are only the
    // placeholder lines, so the empty check keeps them from being treated as files.
    const int row = files_->currentRow();
    if (paths_.empty() || row < 0 || row >= static_cast<int>(paths_.size())) return;
    paths_.erase(paths_.begin() + row);
    refresh();
}

void TMultiDigMSSrcDlg::editParameters() {
    // The parameter dialog works on a copy of the record; the copy replaces setup_.record only
    // after OK, and newDefaults_ is set only when "Save as default" was ticked.
    TsetDBmsParamDlg dialog(setup_.record, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    setup_.record = dialog.record();
    if (dialog.saveAsDefault()) newDefaults_ = setup_.record;
    refresh();
}

void TMultiDigMSSrcDlg::changeDatabase() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.filters = {QStringLiteral("Digest search (*.DA2)"), QStringLiteral("All files (*)")};
    request.folder = QString::fromStdString(setup_.digestFolder);
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    // A file classified as Neither brings up the error and changes nothing. Otherwise the stored
    // path is cut to kSearchDatabasePathLength characters, and the digest folder changes only when
    // a digest database was chosen.
    const DatabaseChoice choice = ClassifyDatabaseFile(answer->path.toStdString());
    if (choice.kind == DatabaseFileKind::Neither) {
        showError(kNotFastaMessage);
        return;
    }
    setup_.record.database = choice.path.substr(0, kSearchDatabasePathLength);
    if (choice.kind == DatabaseFileKind::DigestDatabase) setup_.digestFolder = choice.digestFolder;
    refresh();
}

void TMultiDigMSSrcDlg::showDatabaseStatistics() {
    TSelectDBfileDlg dialog(setup_.digestFolder, this);
    // Nothing changes if the statistics dialog is not active, is cancelled, or returns no file.
    // Otherwise the chosen file is stored with its extension changed to .DA2 and cut to the
    // record's path length.
    if (!dialog.active() || qt::runModal(dialog) != QDialog::Accepted || dialog.chosenFile().empty()) return;
    setup_.digestFolder = dialog.folder();
    setup_.record.database = changeExtension(dialog.chosenFile(), ".DA2").substr(0, kSearchDatabasePathLength);
    refresh();
}

void TMultiDigMSSrcDlg::changeMassListFile() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.filters = {QStringLiteral("peptide mass list (*.pml)"), QStringLiteral("all files (*)")};
    // The open dialog starts in the folder of the current mass list file.
    request.folder = QString::fromStdString(folderOf(massListFile_));
    const auto answer = qt::askUser(this, request);
    if (answer && !answer->path.isEmpty()) setMassListFile(answer->path.toStdString());
}

void TMultiDigMSSrcDlg::setMassListFile(const std::string& path) {
    massListFile_ = path;
    // Choosing a file shows the watch group even when no default mass list was found at startup.
    watch_->setVisible(true);
    refresh();
}

void TMultiDigMSSrcDlg::editMassListFile() {
    if (massListFile_.empty()) return;
    TDelPMSmsDlg dialog(massListFile_, this);
    qt::runModal(dialog);
}

void TMultiDigMSSrcDlg::refresh() {
    // isVisibleTo(this) is used instead of isVisible(), so the answer is correct during
    // construction, before the dialog itself is shown.
    const bool useList = watch_->isVisibleTo(this) && useMassList_->isChecked();
    files_->setEnabled(!useList);
    filesCaption_->setText(useList ? QStringLiteral("Use saved mass list: ") + QString::fromStdString(fileNameOf(massListFile_))
                                   : QStringLiteral("Files to analyze:"));
    massListLabel_->setText(QString::fromStdString(massListFile_));
    // The list is rebuilt on every refresh, so any selection is lost after each change.
    files_->clear();
    if (paths_.empty()) {
        // The hint lines have no item flags, so they cannot be selected or mistaken for files.
        for (const char* line : {"Drag files here from ", "the file manager or ", "use the 'Add file' button."}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(line), files_);
            item->setFlags(Qt::NoItemFlags);
        }
    } else {
        for (const std::string& path : paths_) files_->addItem(QString::fromStdString(path));
    }
    parameters_->setText(limitsSummary(setup_.record));
    database_->setText(QString::fromStdString(setup_.record.database));
}

void TMultiDigMSSrcDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Only local-file URLs are kept; the return value is how many of them addFiles actually added.
int TMultiDigMSSrcDlg::dropFiles(const QMimeData& data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return addFiles(paths);
}

void TMultiDigMSSrcDlg::dropEvent(QDropEvent* event) {
    dropFiles(*event->mimeData());
    event->acceptProposedAction();
}

void TMultiDigMSSrcDlg::accept() {
    // plan_ is reset on every accept, so fields left from an earlier OK do not carry over.
    plan_ = {};
    plan_.record = setup_.record;
    // Clears the page bits and the save-report bit, then sets them from the widgets; 2 pages and a
    // ticked box give low bits 2 plus kSearchOptionSaveReport. The multiple-search bit is set
    // every time.
    plan_.record.options &= static_cast<uint16_t>(~(kSearchOptionPagesMask | kSearchOptionSaveReport));
    plan_.record.options |= static_cast<uint16_t>(pages_->value()) & kSearchOptionPagesMask;
    if (saveReport_->isChecked()) plan_.record.options |= kSearchOptionSaveReport;
    plan_.record.options |= kSearchOptionMultiple;
    // Residue tags and ladders are looked up in the data files, so the search must know whether they are there.
    if (InspectSearchDatabase(plan_.record.database, setup_.digestFolder).onLine) plan_.record.options |= kSearchOptionOnLine;
    else plan_.record.options &= static_cast<uint16_t>(~kSearchOptionOnLine);
    // In mass-list mode the plan gets the list file and the trimmed destination, and any added
    // peak files are ignored. Otherwise only the files are set, and the mass-list fields stay
    // empty from the reset.
    if (watch_->isVisibleTo(this) && useMassList_->isChecked()) {
        plan_.massListFile = massListFile_;
        plan_.destinationFolder = destination_->text().trimmed().toStdString();
    } else {
        plan_.files = paths_;
    }
    QDialog::accept();
}

}  // namespace korva
