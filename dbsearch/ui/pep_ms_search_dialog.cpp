/*
 * Gathers the input for a peptide mass search: a fixed-size mass grid, the search limits, the
 * residue-tag choice, the database and the FastA options, which accept() turns into a request
 * through AcceptDigestSearchInput. The constructor builds every control first, then loads the
 * saved record into them, and only then picks a database, because setDatabase writes to the grid,
 * the label and the FastA button. gridRows() is the one reader of the grid. Counting, sorting,
 * saving, pre-screening and the final input all go through it, and setGridRows is the one writer.
 * The pre-screen dialog is a single function shared by every instance and is replaced through
 * setPreScreenDialog.
 */
#include "dbsearch/ui/pep_ms_search_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "dbsearch/mass_list_input.h"
#include "dbsearch/ui/search_limits_grid.h"
#include "dbsearch/ui/search_driver.h"
#include "dbsearch/ui/select_db_file_dialog.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Column indexes of the mass grid, used both to build it and to read it back.
enum Column { MassColumn, OkColumn, ResiduesColumn };

// A function-local static holds the one pre-screen callable. It starts empty, so preScreen does
// nothing until setPreScreenDialog installs one.
PreScreenDialog& preScreenDialog() {
    static PreScreenDialog dialog;
    return dialog;
}

// Residues are at most 12 characters, as the record holds them.
class ResiduesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Caps the typed length at the record's residue width, so the editor refuses characters that
    // gridRows would otherwise cut off.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(static_cast<int>(kRowResiduesLength));
        return editor;
    }
};

// Zero or negative masses show as an empty cell, so blank rows stay blank. Positive masses show
// four decimals.
QString massText(double mass) { return mass > 0 ? QString::fromStdString(formatFixed(mass, 4)) : QString(); }

}  // namespace

void setPreScreenDialog(PreScreenDialog dialog) { preScreenDialog() = std::move(dialog); }

// Also called from the constructor through setLimits' itemChanged signal, so it returns quietly if
// either control is not yet built.
void TpepMSsrcDlg::refreshLimitsWords() {
    if (!limitsWords_ || !limits_) return;
    QStringList lines;
    // Each line of the description becomes one sentence: it is converted from CP1252, gets a full
    // stop and goes on its own line.
    for (const std::string& line : LimitsInWords(limits_->limits())) lines << qt::fromCp1252(line) + QLatin1Char('.');
    limitsWords_->setText(lines.join(QLatin1Char('\n')));
}

TpepMSsrcDlg::TpepMSsrcDlg(DigestSearchSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("TpepMSsrcDlg"));
    setWindowTitle(QStringLiteral("Peptide mass search - data input"));
    buildControls();
    limits_->setLimits(LimitsOf(setup_.record));
    refreshLimitsWords();
    setGridRows(GridRowsOf(setup_.record));
    // The info text is cut to 40 characters, the same limit the line edit enforces in
    // buildControls.
    info_->setText(qt::fromCp1252(setup_.record.info.substr(0, 40)));
    // The first row with a tag letter decides the radio choice. Without one, 'S' is used, which
    // TagChoiceOf maps to a button.
    char letter = 'S';
    for (const MassRow& row : setup_.record.rows)
        if (row.tagLetter != 0) {
            letter = row.tagLetter;
            break;
        }
    residueGroup_->button(static_cast<int>(TagChoiceOf(letter)))->setChecked(true);
    limits_->setResidueType(letter);

    // An empty path from OpeningDatabasePath opens the file chooser at once. If the user cancels
    // it, no database is set.
    const std::string path = OpeningDatabasePath(setup_.record.database, setup_.settingsDatabase);
    if (path.empty()) chooseDatabase();
    else setDatabase(path);
}

void TpepMSsrcDlg::buildControls() {
    // Three columns: the mass list on the left, the limits and list buttons in the middle, the
    // database and OK/Cancel on the right. Only the left column stretches.
    auto* layout = new QGridLayout(this);

    // The mass list.
    auto* left = new QVBoxLayout;
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("countLabel"));
    left->addWidget(countLabel_);
    grid_ = new QTableWidget(kGridRows, 3, this);
    grid_->setObjectName(QStringLiteral("DataInpGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Mass"), QStringLiteral("OK"), QStringLiteral("Residues")});
    grid_->setItemDelegateForColumn(ResiduesColumn, new ResiduesDelegate(grid_));
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setColumnWidth(MassColumn, 100);
    grid_->setColumnWidth(OkColumn, 36);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumWidth(360);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only a click on the Mass header sorts; the OK and Residues headers do nothing.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == MassColumn) sortByMass();
    });
    // Every cell edit recounts the masses. setGridRows suppresses this through filling_ while it
    // refills the grid.
    connect(grid_, &QTableWidget::itemChanged, this, [this] { refreshCount(); });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Paste mass list"), this, [this] { pasteMasses(); });
        menu.addAction(QStringLiteral("Copy mass list"), this, [this] { copyMasses(); });
        menu.exec(grid_->viewport()->mapToGlobal(at));
    });
    auto* paste = new QShortcut(QKeySequence::Paste, grid_);
    connect(paste, &QShortcut::activated, this, [this] { pasteMasses(); });
    auto* copy = new QShortcut(QKeySequence::Copy, grid_);
    connect(copy, &QShortcut::activated, this, [this] { copyMasses(); });
    left->addWidget(grid_, 1);
    layout->addLayout(left, 0, 0, 3, 1);

    // The limits and the mass list's buttons.
    auto* middle = new QVBoxLayout;
    limits_ = new SearchLimitsGrid(this);
    // The minimum height is the full height of the limit rows plus a margin, so every limit is
    // visible without scrolling.
    limits_->setMinimumHeight(limits_->verticalHeader()->length() + 4);
    middle->addWidget(limits_);
    // The grid's numbers say little on their own (a ppm with a Da floor, a protein range in kDa): the limits as
    // the search will apply them, in words, follow every change.
    limitsWords_ = new QLabel(this);
    limitsWords_->setObjectName(QStringLiteral("limitsWords"));
    limitsWords_->setWordWrap(true);
    limitsWords_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    middle->addWidget(limitsWords_);
    connect(limits_, &QTableWidget::itemChanged, this, [this] { refreshLimitsWords(); });
    // Helper that makes a named push button and connects its click to the given lambda.
    auto button = [this](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* listButtons = new QGridLayout;
    listButtons->addWidget(button("&Load", "loadButton", [this] { loadMasses(); }), 0, 0);
    listButtons->addWidget(button("&Save", "saveButton", [this] { saveMasses(); }), 0, 1);
    listButtons->addWidget(button("P&aste", "pasteButton", [this] { pasteMasses(); }), 1, 0);
    listButtons->addWidget(button("&Copy", "copyButton", [this] { copyMasses(); }), 1, 1);
    listButtons->addWidget(button("&Edit && Pre-screen", "preScreenButton", [this] { preScreen(); }), 2, 0, 1, 2);
    middle->addLayout(listButtons);

    auto* residues = new QGroupBox(QStringLiteral("Treat 'Residues' as partial"), this);
    residues->setObjectName(QStringLiteral("ResidueGrp"));
    auto* residueLayout = new QVBoxLayout(residues);
    residueGroup_ = new QButtonGroup(this);
    const char* const choices[] = {"sequence", "composition", "N-terminus"};
    // Button ids 0 to 2 are cast straight to ResidueTagChoice here, in input() and in the
    // constructor, so the captions must keep this order.
    for (int k = 0; k < 3; ++k) {
        auto* radio = new QRadioButton(QString::fromLatin1(choices[k]), residues);
        residueGroup_->addButton(radio, k);
        residueLayout->addWidget(radio);
    }
    connect(residueGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { limits_->setResidueType(TagLetterOf(static_cast<ResidueTagChoice>(id))); });
    middle->addWidget(residues);
    middle->addStretch(1);
    layout->addLayout(middle, 0, 1, 3, 1);

    // The database.
    auto* right = new QVBoxLayout;
    auto* dbButtons = new QHBoxLayout;
    dbButtons->addWidget(button("Data&base", "databaseButton", [this] { chooseDatabase(); }));
    dbButtons->addWidget(button("Database information", "informationButton", [this] { showDatabaseInformation(); }));
    right->addLayout(dbButtons);
    databaseLabel_ = new QLabel(this);
    databaseLabel_->setObjectName(QStringLiteral("databaseLabel"));
    databaseLabel_->setWordWrap(true);
    right->addWidget(databaseLabel_);
    rawFasta_ = new QPushButton(QStringLiteral("Use raw FastA database"), this);
    rawFasta_->setObjectName(QStringLiteral("rawFastaButton"));
    rawFasta_->setCheckable(true);
    right->addWidget(rawFasta_);
    fastaPanel_ = new QGroupBox(QStringLiteral("FastA file options:"), this);
    fastaPanel_->setObjectName(QStringLiteral("fastaPanel"));
    auto* fastaLayout = new QVBoxLayout(fastaPanel_);
    fastaLayout->addWidget(new QLabel(QStringLiteral("Cleavage enzyme"), fastaPanel_));
    enzymeBox_ = new QComboBox(fastaPanel_);
    enzymeBox_->setObjectName(QStringLiteral("EnzymeBox"));
    for (const std::string& name : setup_.enzymeNames) enzymeBox_->addItem(qt::fromCp1252(name));
    // With no enzyme names the box stays empty and currentIndex is -1. input() clamps that to 0.
    if (enzymeBox_->count() > 0) enzymeBox_->setCurrentIndex(0);
    fastaLayout->addWidget(enzymeBox_);
    replaceIndex_ = new QCheckBox(QStringLiteral("Replace existing index files"), fastaPanel_);
    replaceIndex_->setObjectName(QStringLiteral("replaceIndexBox"));
    fastaLayout->addWidget(replaceIndex_);
    auto* note = new QLabel(QStringLiteral("Current mass file and Cys setting are used for PMS database generation"), fastaPanel_);
    note->setWordWrap(true);
    fastaLayout->addWidget(note);
    fastaPanel_->setVisible(false);
    // The options panel follows the button's check state, including when setDatabase checks it for
    // a FastA file.
    connect(rawFasta_, &QPushButton::toggled, fastaPanel_, &QWidget::setVisible);
    right->addWidget(fastaPanel_);
    auto* infoLabel = new QLabel(QStringLiteral("Data file in&fo:"), this);
    right->addWidget(infoLabel);
    info_ = new QLineEdit(this);
    info_->setObjectName(QStringLiteral("InfoEdit"));
    info_->setMaxLength(40);
    infoLabel->setBuddy(info_);
    right->addWidget(info_);
    saveSettings_ = new QCheckBox(QStringLiteral("Save settings"), this);
    saveSettings_->setObjectName(QStringLiteral("saveSettingsBox"));
    // Saving settings is on by default.
    saveSettings_->setChecked(true);
    right->addWidget(saveSettings_);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);
    layout->addLayout(right, 0, 2, 3, 1);
    layout->setColumnStretch(0, 1);
}

// Empty rows are dropped, so the result is packed and its indexes do not match grid rows. A row
// counts if its mass is above zero or it has residues. For example, grid rows (1500, ""), (0, ""),
// (0, "AK") give two rows. Unparsable mass text reads as 0.
std::vector<MassGridRow> TpepMSsrcDlg::gridRows() const {
    std::vector<MassGridRow> rows;
    for (int r = 0; r < kGridRows; ++r) {
        const QTableWidgetItem* mass = grid_->item(r, MassColumn);
        const QTableWidgetItem* ok = grid_->item(r, OkColumn);
        const QTableWidgetItem* residues = grid_->item(r, ResiduesColumn);
        MassGridRow row;
        if (mass) row.mass = parseDouble(qt::toCp1252(mass->text().trimmed())).value_or(0.0);
        // A missing OK item counts as checked, so only an explicitly unchecked box excludes a row.
        row.ok = !ok || ok->checkState() == Qt::Checked;
        // Residues are upper-cased and cut to the record width, in case text came in without
        // passing through the delegate.
        if (residues) row.residues = qt::toCp1252(residues->text().trimmed().toUpper()).substr(0, kRowResiduesLength);
        if (row.mass > 0 || !row.residues.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// Rewrites every one of the kGridRows rows with fresh items. Rows past the end of the input become
// default rows, and input beyond kGridRows is dropped.
void TpepMSsrcDlg::setGridRows(const std::vector<MassGridRow>& rows) {
    filling_ = true;
    for (int r = 0; r < kGridRows; ++r) {
        // Copies the row by value so that rows can be the result of gridRows() without aliasing
        // the items being replaced.
        const MassGridRow row = static_cast<size_t>(r) < rows.size() ? rows[static_cast<size_t>(r)] : MassGridRow{};
        auto* mass = new QTableWidgetItem(massText(row.mass));
        mass->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, MassColumn, mass);
        auto* ok = new QTableWidgetItem;
        // The OK cell is a checkbox only; leaving out ItemIsEditable keeps its text from being
        // edited.
        ok->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        ok->setCheckState(row.ok ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, OkColumn, ok);
        grid_->setItem(r, ResiduesColumn, new QTableWidgetItem(qt::fromCp1252(row.residues)));
    }
    // The count is refreshed once, after all itemChanged signals from setItem have been ignored.
    filling_ = false;
    refreshCount();
}

void TpepMSsrcDlg::refreshCount() {
    if (filling_) return;
    int count = 0;
    for (const MassGridRow& row : gridRows())
        if (row.mass > kMinRowMass) ++count;
    countLabel_->setText(QStringLiteral("Search data [%1]").arg(count));
}

void TpepMSsrcDlg::sortByMass() {
    std::vector<MassGridRow> rows = gridRows();
    // Rows of residues only (ladder tags to be) go after the masses.
    std::stable_sort(rows.begin(), rows.end(), [](const MassGridRow& a, const MassGridRow& b) {
        if ((a.mass > 0) != (b.mass > 0)) return a.mass > 0;
        return a.mass < b.mass;
    });
    setGridRows(rows);
}

void TpepMSsrcDlg::showMasses(const std::vector<double>& masses) { setGridRows(RowsOfMasses(masses)); }

void TpepMSsrcDlg::loadMasses() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.filters = {QStringLiteral("Peak/peptide list (*.pep *.pk* *.lst)"), QStringLiteral("GRAMS peak list (*.pk*)"),
                       QStringLiteral("All files (*)")};
    request.folder = QString::fromStdString(setup_.systemFolder);
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog or an empty path leaves the grid untouched. So does a failed read, after
    // its error message.
    if (!answer || answer->path.isEmpty()) return;
    const std::string path = answer->path.toStdString();
    const MassListReading reading = ReadMassListFile(path);
    if (!reading.ok) {
        showError("Error reading file: " + path);
        return;
    }
    showMasses(reading.masses);
}

void TpepMSsrcDlg::saveMasses() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.filters = {QStringLiteral("Peptide list (*.pep)"), QStringLiteral("All files (*)")};
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    // The peak list is built on the heap and filled from index 0. Up to kMaxPeaks positive masses
    // are copied in grid order, and later ones are skipped.
    auto list = std::make_unique<PeakList>();
    size_t next = 0;
    for (const MassGridRow& row : gridRows()) {
        if (!(row.mass > 0) || next >= kMaxPeaks) continue;
        (*list)[next++].mass = row.mass;
    }
    WritePeptideList(answer->path.toStdString(), *list, limits_->limits().precisionPpm / 10000.0);
}

void TpepMSsrcDlg::pasteMasses() {
    ClipboardText clipboard;
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard leaves the reading state as default, and ReadMassListClipboard judges
    // that. If reading fails, the grid is left unchanged.
    if (!text.isEmpty()) clipboard = {ClipboardText::State::Text, qt::toCp1252(text)};
    const MassListReading reading = ReadMassListClipboard(clipboard);
    if (reading.ok) showMasses(reading.masses);
}

// Unlike gridRows, this passes all kGridRows rows, blanks included as mass 0. OK flags and
// residues are not copied.
void TpepMSsrcDlg::copyMasses() {
    std::vector<MassGridRow> rows;
    for (int r = 0; r < kGridRows; ++r) {
        const QTableWidgetItem* mass = grid_->item(r, MassColumn);
        rows.push_back({mass ? parseDouble(qt::toCp1252(mass->text().trimmed())).value_or(0.0) : 0.0, true, {}});
    }
    QGuiApplication::clipboard()->setText(qt::fromCp1252(MassListClipboardText(rows)));
}

void TpepMSsrcDlg::preScreen() {
    // Without an installed dialog, or when the dialog returns false, the grid is kept as it was.
    if (!preScreenDialog()) return;
    const std::vector<MassGridRow> rows = gridRows();
    PeakList list = PreScreenList(rows);
    if (!preScreenDialog()(this, list)) return;
    std::vector<MassGridRow> kept = RowsAfterPreScreen(rows, list);
    // Rows of residues alone never went to the dialog; they stay, as ladder tags.
    for (const MassGridRow& row : rows)
        if (row.mass == 0 && !row.residues.empty()) kept.push_back(row);
    setGridRows(kept);
}

void TpepMSsrcDlg::chooseDatabase() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Open digest database (.DA2)");
    request.filters = {QStringLiteral("Digest search database (*.DA2)"), QStringLiteral("FastA database (*.seq *.dat)"),
                       QStringLiteral("All files (*)")};
    // The dialog starts in the digest folder if it exists, otherwise in the folder of the current
    // database.
    request.folder = QString::fromStdString(folderExists(setup_.digestFolder) ? setup_.digestFolder : folderOf(database_));
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->path.isEmpty()) return;
    const DatabaseChoice choice = ClassifyDatabaseFile(answer->path.toStdString());
    switch (choice.kind) {
    // Only a digest database updates the settings database and digest folder. A FastA file changes
    // just the current database, and a file that is neither leaves everything as it was.
    case DatabaseFileKind::DigestDatabase:
        setup_.settingsDatabase = choice.path;
        setup_.digestFolder = choice.digestFolder;
        setDatabase(choice.path);
        break;
    case DatabaseFileKind::FastA:
        setDatabase(choice.path);
        break;
    case DatabaseFileKind::Neither: showError(kNotFastaMessage); break;
    }
}

// The database chooser's selection is turned into its .DA2 name. Its folder becomes the digest
// folder for later choices.
void TpepMSsrcDlg::showDatabaseInformation() {
    TSelectDBfileDlg dialog(setup_.digestFolder, this);
    // A folder without databases was already said; the form is not active.
    if (!dialog.active() || qt::runModal(dialog) != QDialog::Accepted) return;
    const std::string chosen = dialog.chosenFile();
    if (chosen.empty()) return;
    setup_.digestFolder = dialog.folder();
    setDatabase(changeExtension(chosen, ".DA2"));
}

void TpepMSsrcDlg::setDatabase(const std::string& path) {
    database_ = path;
    // Each change of database re-inspects it and copies its on-line state into the record's option
    // bits.
    state_ = InspectSearchDatabase(path, setup_.digestFolder, setup_.namSeed);
    if (state_.onLine) setup_.record.options |= kSearchOptionOnLine;
    else setup_.record.options &= static_cast<uint16_t>(~kSearchOptionOnLine);
    // The Residues column is visible only for on-line databases. Hidden residues are still read by
    // gridRows.
    grid_->setColumnHidden(ResiduesColumn, !state_.onLine);
    databaseLabel_->setText(QString::fromStdString(path));
    databaseLabel_->setEnabled(state_.exists);   // a database that is gone shows grey
    const bool fasta = state_.kind == DatabaseFileKind::FastA;
    // Checking the button for FastA also shows the options panel through its toggled connection.
    rawFasta_->setChecked(fasta);
    if (!state_.warnings.empty()) {
        std::string text;
        // Warnings are joined with carriage returns into a single message box.
        for (const std::string& line : state_.warnings) text += (text.empty() ? "" : "\r") + line;
        showWarning(text);
    }
}

DigestSearchInput TpepMSsrcDlg::input() const {
    DigestSearchInput input;
    input.record = setup_.record;
    input.limits = limits_->limits();
    input.rows = gridRows();
    // checkedId is -1 when no radio is checked and is clamped to the first choice. The enzyme
    // index is clamped the same way.
    input.tagChoice = static_cast<ResidueTagChoice>(std::max(0, residueGroup_->checkedId()));
    input.info = qt::toCp1252(info_->text());
    input.database = database_;
    // rawFasta follows the inspected file kind, not the button's check state, which only controls
    // the options panel.
    input.rawFasta = state_.kind == DatabaseFileKind::FastA;
    input.replaceIndexFiles = replaceIndex_->isChecked();
    input.enzymeIndex = std::max(0, enzymeBox_->currentIndex());
    input.saveSettings = saveSettings_->isChecked();
    return input;
}

void TpepMSsrcDlg::accept() {
    DigestInputContext context;
    context.currentMassFile = setup_.currentMassFile;
    context.systemFolder = setup_.systemFolder;
    context.defaultsMode = setup_.defaultsMode;
    // Database information goes into the context only for an on-line database.
    if (state_.onLine) context.database = state_.info;
    // The request is stored before the dialog closes, whatever AcceptDigestSearchInput returns.
    // The dialog is always accepted.
    request_ = AcceptDigestSearchInput(input(), context);
    QDialog::accept();
}

}  // namespace korva
