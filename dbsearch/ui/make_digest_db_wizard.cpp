/*
 * A four-page modal wizard that gathers a DigestBuildRequest: mass file and cysteine state, input
 * database and output folder, enzyme rule and file name, then comment and peptide list. It works
 * on its own copy of the mass table, so choosing a mass file or a cysteine state changes no other
 * window's masses. Leaving the second page checks the database, leaving the third checks the rule
 * and name, and finishing asks before replacing an existing digest database. The caller reads
 * request() and massTable() only after the dialog was accepted.
 */
#include "dbsearch/ui/make_digest_db_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/mass_file.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "platform/file_head.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "platform/text_case.h"

namespace korva {

namespace {

namespace fs = std::filesystem;

// This must match the number of pages added to pages_ and the size of the first-field array in
// showPage.
constexpr int kPages = 4;
// Below this a file holds a handful of entries: not worth a database, and most likely not the file meant.
constexpr uintmax_t kMinimumDatabaseBytes = 5000;

// What the format detection looks at; an unreadable file detects as nothing.
std::string detectionHead(const std::string& path) {
    // An empty head goes to DetectDigestFormat, which decides for itself what that means.
    return readFileHead(path, kDigestDetectionBytes).value_or("");
}

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // For example, "human.fa" has an empty parent path and gives "."; "D:\db\human.fa" gives
    // "D:\db".
    return parent.empty() ? std::string(".") : parent.string();
}

// Settings keep a mass file's name with or without its extension.
bool sameMassFile(const std::string& a, const std::string& b) {
    // The comparison ignores case. For example, "tryp" and "Tryp.mss" become "TRYP" and
    // "TRYP.MSS", and the third test matches.
    const std::string x = asciiUpperText(a), y = asciiUpperText(b);
    return x == y || x == y + ".MSS" || x + ".MSS" == y;
}

// This assumes the FastA format codes form one unbroken range. The same test is applied to the
// format box's index, because that box lists the formats in code order.
bool isDetectedFastA(int code) { return code >= kFormat3LineDos && code <= kFormatSwiss; }

}  // namespace

DigestWizardSetup DigestWizardSetupFromSettings() {
    const Settings& settings = globalSettings();
    DigestWizardSetup setup;
    setup.systemFolder = settings.folders.systemFolder;
    // When no digest folder is set, the working folder is where browsing starts and the default
    // output goes.
    setup.digestFolder = settings.folders.digestFolder.empty() ? settings.folders.workingFolder : settings.folders.digestFolder;
    setup.massFiles = listFilesNoCase(setup.systemFolder, "*.MSS");
    setup.currentMassFile = settings.massFile;
    setup.enzymes = EnzymeList::fromSettings(settings);
    setup.table = globalMassTable();
    return setup;
}

TwizMkDbDlg::TwizMkDbDlg(DigestWizardSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), table_(setup_.table) {
    setWindowTitle(QStringLiteral("Create digest database wizard"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    // Page 1: the masses.
    auto* massPage = new QWidget(pages_);
    auto* massLayout = new QVBoxLayout(massPage);
    auto* massRow = new QFormLayout;
    massFile_ = new QComboBox(massPage);
    massFile_->setObjectName(QStringLiteral("massFileBox"));
    for (const std::string& name : setup_.massFiles) massFile_->addItem(qt::fromCp1252(name));
    // When the system folder holds no .MSS files, the current mass file is still offered, so a
    // setup with a mass file never starts with an empty box.
    if (massFile_->count() == 0 && !setup_.currentMassFile.empty()) massFile_->addItem(qt::fromCp1252(setup_.currentMassFile));
    auto* massLabel = new QLabel(QStringLiteral("&Mass file:"), massPage);
    massLabel->setBuddy(massFile_);
    massRow->addRow(massLabel, massFile_);
    massLayout->addLayout(massRow);
    massLayout->addWidget(new QLabel(QStringLiteral("The digest database will contain both average and monoisotopic masses."), massPage));
    auto* cysBox = new QGroupBox(QStringLiteral("&State of cysteine"), massPage);
    auto* cysLayout = new QVBoxLayout(cysBox);
    oxidized_ = new QRadioButton(QStringLiteral("Oxidized (SS)"), cysBox);
    reduced_ = new QRadioButton(QStringLiteral("Reduced (SH)"), cysBox);
    cysGroup_ = new QButtonGroup(this);
    // The button ids 0 and 1 are the same values that CysState returns for oxidized and reduced.
    cysGroup_->addButton(oxidized_, 0);
    cysGroup_->addButton(reduced_, 1);
    cysLayout->addWidget(oxidized_);
    cysLayout->addWidget(reduced_);
    massLayout->addWidget(cysBox);
    massLayout->addStretch();
    pages_->addWidget(massPage);

    // Page 2: the database and where the files go.
    auto* dbPage = new QWidget(pages_);
    auto* dbLayout = new QVBoxLayout(dbPage);
    auto* dbLabel = new QLabel(QStringLiteral("&Database (input file)"), dbPage);
    database_ = new QLineEdit(dbPage);
    database_->setObjectName(QStringLiteral("databaseEdit"));
    dbLabel->setBuddy(database_);
    auto* dbBrowse = new QPushButton(QStringLiteral("..."), dbPage);
    dbBrowse->setObjectName(QStringLiteral("databaseBrowse"));
    auto* dbRow = new QHBoxLayout;
    dbRow->addWidget(database_, 1);
    dbRow->addWidget(dbBrowse);
    dbLayout->addWidget(dbLabel);
    dbLayout->addLayout(dbRow);
    auto* outLabel = new QLabel(QStringLiteral("&Output directory (output file)"), dbPage);
    output_ = new QLineEdit(dbPage);
    output_->setObjectName(QStringLiteral("outputEdit"));
    outLabel->setBuddy(output_);
    outputBrowse_ = new QPushButton(QStringLiteral("..."), dbPage);
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(output_, 1);
    outRow->addWidget(outputBrowse_);
    dbLayout->addWidget(outLabel);
    dbLayout->addLayout(outRow);
    synchronize_ = new QCheckBox(QStringLiteral("Synchronize database and output directory"), dbPage);
    synchronize_->setChecked(true);
    dbLayout->addWidget(synchronize_);
    dbLayout->addWidget(new QLabel(QStringLiteral("Override FastA detection:"), dbPage));
    format_ = new QComboBox(dbPage);
    format_->setObjectName(QStringLiteral("formatBox"));
    for (std::string_view name : kDigestFormatNames) format_->addItem(qt::fromCp1252(name));
    // The box stays disabled until chooseDatabase finds a FastA format or an undetermined one.
    format_->setEnabled(false);
    dbLayout->addWidget(format_);
    dbLayout->addStretch();
    pages_->addWidget(dbPage);

    // Page 3: the enzyme and the name of the files.
    auto* enzymePage = new QWidget(pages_);
    auto* enzymeLayout = new QVBoxLayout(enzymePage);
    auto* enzymeLabel = new QLabel(QStringLiteral("Select &Enzyme:"), enzymePage);
    enzymeList_ = new QListWidget(enzymePage);
    enzymeList_->setObjectName(QStringLiteral("enzymeList"));
    enzymeList_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    enzymeLabel->setBuddy(enzymeList_);
    // Enzyme slots start at 1 and list rows at 0. Row r is slot r + 1, which the currentRowChanged
    // handler below relies on.
    for (int slot = 1; slot <= kEnzymeSlots; ++slot) enzymeList_->addItem(qt::fromCp1252(setup_.enzymes.rowText(slot)));
    enzymeLayout->addWidget(enzymeLabel);
    enzymeLayout->addWidget(enzymeList_, 1);
    auto* enzymeForm = new QFormLayout;
    condition_ = new QLineEdit(enzymePage);
    condition_->setObjectName(QStringLiteral("conditionEdit"));
    auto* conditionLabel = new QLabel(QStringLiteral("Cleavage &params:"), enzymePage);
    conditionLabel->setBuddy(condition_);
    enzymeForm->addRow(conditionLabel, condition_);
    name_ = new QLineEdit(enzymePage);
    name_->setObjectName(QStringLiteral("nameEdit"));
    // Only what keeps the files in the output folder: no separator, no "..", no blank.
    name_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]{0,64}")), name_));
    auto* nameLabel = new QLabel(QStringLiteral("&Filename:"), enzymePage);
    nameLabel->setBuddy(name_);
    enzymeForm->addRow(nameLabel, name_);
    enzymeLayout->addLayout(enzymeForm);
    pages_->addWidget(enzymePage);

    // Page 4: comment and the optional peptide list.
    auto* commentPage = new QWidget(pages_);
    auto* commentLayout = new QVBoxLayout(commentPage);
    auto* commentLabel = new QLabel(QStringLiteral("C&omment:"), commentPage);
    comment_ = new QLineEdit(commentPage);
    comment_->setObjectName(QStringLiteral("commentEdit"));
    comment_->setMaxLength(80);
    // The date is written in the user's locale short format. setMaxLength caps the comment at 80
    // characters, including this default.
    comment_->setText(QStringLiteral("Created ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    commentLabel->setBuddy(comment_);
    commentLayout->addWidget(commentLabel);
    commentLayout->addWidget(comment_);
    peptideList_ = new QCheckBox(QStringLiteral("Create peptide list text file (.txt). Can be huge!"), commentPage);
    commentLayout->addWidget(peptideList_);
    commentLayout->addStretch();
    pages_->addWidget(commentPage);

    auto* buttons = new QHBoxLayout;
    pageLabel_ = new QLabel(this);
    buttons->addWidget(pageLabel_);
    buttons->addStretch();
    previous_ = new QPushButton(QStringLiteral("&Previous"), this);
    next_ = new QPushButton(QStringLiteral("&Next"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    next_->setDefault(true);
    for (QPushButton* button : {previous_, next_, cancel}) buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(previous_, &QPushButton::clicked, this, &TwizMkDbDlg::previous);
    connect(next_, &QPushButton::clicked, this, [this] { next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's choice, not on setCurrentIndex, so the constructor calls
    // chooseMassFile itself.
    connect(massFile_, &QComboBox::activated, this, &TwizMkDbDlg::chooseMassFile);
    // One hydrogen more or less on the copy's cysteine, as the main window's Cys button does on the real table.
    connect(reduced_, &QRadioButton::toggled, this, [this](bool reduced) {
        // toggled fires on both check and uncheck. The state check makes the change happen at most
        // once. For example, with state 0, checking Reduced adds one H; a later setChecked that
        // matches the table's state changes nothing.
        const int state = CysState(table_);
        if (reduced && state == 0) AdjustElementCount(table_, 'C', "H", +1);
        if (!reduced && state == 1) AdjustElementCount(table_, 'C', "H", -1);
    });
    connect(dbBrowse, &QPushButton::clicked, this, &TwizMkDbDlg::browseDatabase);
    connect(outputBrowse_, &QPushButton::clicked, this, &TwizMkDbDlg::browseOutput);
    connect(database_, &QLineEdit::editingFinished, this, [this] { chooseDatabase(database_->text()); });
    connect(synchronize_, &QCheckBox::toggled, this, &TwizMkDbDlg::followDatabaseFolder);
    connect(enzymeList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) chooseEnzyme(row + 1);
    });

    int current = 0;
    for (int i = 0; i < massFile_->count(); ++i)
        if (sameMassFile(qt::toCp1252(massFile_->itemText(i)), setup_.currentMassFile)) current = i;
    massFile_->setCurrentIndex(current);
    chooseMassFile(current);
    // The first enzyme with a rule, so page 3 opens with a condition and a name.
    for (int slot = 1; slot <= kEnzymeSlots && enzymeSlot_ == 0; ++slot)
        if (!setup_.enzymes.slot(slot).specificity.empty()) chooseEnzyme(slot);
    output_->setText(qt::fromCp1252(setup_.digestFolder));
    // The database field is still empty here, so the digest folder stays in the output field until
    // a database is chosen.
    followDatabaseFolder();
    showPage(0);
}

int TwizMkDbDlg::page() const { return pages_->currentIndex(); }

void TwizMkDbDlg::showPage(int index) {
    pages_->setCurrentIndex(index);
    pageLabel_->setText(QStringLiteral("Page %1/%2").arg(index + 1).arg(kPages));
    previous_->setEnabled(index > 0);
    // Typing goes on in the page's first field, not on the button that turned the page.
    QWidget* first[kPages] = {massFile_, database_, enzymeList_, comment_};
    first[index]->setFocus();
}

bool TwizMkDbDlg::next() {
    const int index = page();
    // Only pages 2 and 3 (index 1 and 2) are checked, and only when moving forward. Previous never
    // checks anything.
    if (index == 1 && !checkDatabasePage()) return false;
    if (index == 2 && !checkEnzymePage()) return false;
    if (index + 1 < kPages) {
        showPage(index + 1);
        return true;
    }
    // On the last page, declining to replace keeps the wizard open on that page.
    if (!confirmReplace()) return false;
    accept();
    return true;
}

void TwizMkDbDlg::previous() {
    if (page() > 0) showPage(page() - 1);
}

void TwizMkDbDlg::chooseMassFile(int index) {
    const std::string name = qt::toCp1252(massFile_->itemText(index));
    // The current mass file keeps the table in force (with the user's Cys choice); another is read afresh
    // into a copy, so choosing it here changes no window's masses.
    table_ = setup_.table;
    if (!name.empty() && !sameMassFile(name, setup_.currentMassFile))
        LoadMassFile(table_, joinPath(setup_.systemFolder, name));
    const int state = CysState(table_);
    // A modified cysteine is neither state: the masses are used as the file has them.
    oxidized_->setEnabled(state != 2);
    reduced_->setEnabled(state != 2);
    if (state == 0) oxidized_->setChecked(true);
    if (state == 1) reduced_->setChecked(true);
    // The proposed name includes the mass file, so changing it can overwrite a name the user
    // typed.
    proposeName();
}

void TwizMkDbDlg::browseDatabase() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.title = QStringLiteral("Database (input file)");
    request.filters = {QStringLiteral("Sequence files (*.SEQ *.DAT *.seq *.dat *.fasta *.fa *.FASTA *.FA)"),
                       QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(setup_.digestFolder);
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog or an empty path leaves the current database field as it was.
    if (answer && !answer->path.isEmpty()) chooseDatabase(answer->path);
}

void TwizMkDbDlg::browseOutput() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Output directory"), output_->text());
    if (!folder.isEmpty()) output_->setText(folder);
}

void TwizMkDbDlg::followDatabaseFolder() {
    const bool sync = synchronize_->isChecked();
    output_->setEnabled(!sync);
    outputBrowse_->setEnabled(!sync);
    // With Synchronize checked, the output folder follows the database's folder; unchecked, it
    // keeps whatever was typed.
    if (sync && !database_->text().isEmpty()) output_->setText(qt::fromCp1252(folderOf(qt::toCp1252(database_->text()))));
}

void TwizMkDbDlg::chooseDatabase(const QString& path) {
    database_->setText(path);
    const std::string file = qt::toCp1252(path);
    // A path that does not exist is not read at all. Detection looks at both the file's head bytes
    // and its name.
    detected_ = fileExists(file) ? DetectDigestFormat(detectionHead(file), fs::path(file).filename().string()) : kFormatUnknown;
    const bool fasta = isDetectedFastA(detected_);
    // A file with line feeds only and long entries near its start can leave detection undetermined although
    // it has headers: the list then stays open for the user to name the format.
    format_->setEnabled(fasta || detected_ == kFormatUndetermined);
    // The box index is the format code itself, so a detected FastA format shows as its own entry.
    format_->setCurrentIndex(fasta ? detected_ : kFormatUndetermined);
    followDatabaseFolder();
    // Every FastA format is read with true byte offsets, whatever its line ends: only a file that is none of
    // them is worth a warning here (leaving the page refuses it).
    if (fileExists(file) && !fasta)
        showWarning("Database is not in FastA, DOS, format\rResults are unpredictable!\rPlease reformat using the Sorvik utility");
}

void TwizMkDbDlg::chooseEnzyme(int slot) {
    enzymeSlot_ = slot;
    // setCurrentRow emits currentRowChanged, which calls back here with the same slot. This guard
    // makes that second call skip setting the row again.
    if (enzymeList_->currentRow() != slot - 1) enzymeList_->setCurrentRow(slot - 1);
    condition_->setText(qt::fromCp1252(setup_.enzymes.slot(slot).specificity));
    proposeName();
}

void TwizMkDbDlg::proposeName() {
    // name_ is checked because the name field may not exist yet. Until an enzyme is chosen, the
    // name is left as it is.
    if (!name_ || enzymeSlot_ == 0) return;
    name_->setText(qt::fromCp1252(ProposedDigestName(setup_.enzymes.slot(enzymeSlot_).name, qt::toCp1252(massFile_->currentText()))));
}

bool TwizMkDbDlg::checkDatabasePage() {
    const std::string file = qt::toCp1252(database_->text());
    std::error_code ec;
    if (file.empty() || !fileExists(file)) {
        showError("Invalid or no database specified");
        return false;
    }
    // On error, file_size returns the largest uintmax_t, which is why ec is tested separately.
    if (fs::file_size(file, ec) < kMinimumDatabaseBytes || ec) {
        showError("File too small to index\r(<5000 bytes)");
        return false;
    }
    // Detection runs again because the path may have been typed without editingFinished firing. A
    // FastA format chosen by hand in the box is accepted too.
    detected_ = DetectDigestFormat(detectionHead(file), fs::path(file).filename().string());
    if (!isDetectedFastA(detected_) && !isDetectedFastA(format_->currentIndex())) {
        showError("File not recognized as FastA format");
        return false;
    }
    const std::string folder = qt::toCp1252(output_->text());
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        showError("Output directory does not exist\r" + folder);
        return false;
    }
    return true;
}

bool TwizMkDbDlg::checkEnzymePage() {
    const std::string condition = NormalizedSpecificity(qt::toCp1252(condition_->text()));
    // The rule is checked against the residues of this wizard's mass table, which may come from a
    // mass file other than the main window's.
    if (!CleavageSpecificity(condition, AllResidues(table_)).valid()) {
        showError(CleavageStatusMessage(CleavageStatus::InvalidRule, condition));
        return false;
    }
    if (!ValidDigestName(qt::toCp1252(name_->text()))) {
        showError("A digest database name takes letters, digits and \"_\" only");
        return false;
    }
    return true;
}

std::string TwizMkDbDlg::base() const {
    // This is a path without an extension. The four files checked below share it as their stem.
    return (fs::path(qt::toCp1252(output_->text())) / qt::toCp1252(name_->text())).string();
}

bool TwizMkDbDlg::confirmReplace() {
    const std::string path = base();
    std::error_code ec;
    bool exists = false;
    // If any one of the four files exists, the user is asked. A filesystem error on a file is
    // counted as that file not existing.
    for (const char* extension : {".INF", ".DA2", ".NAM", ".NAM64"}) exists = exists || fs::exists(path + extension, ec);
    if (!exists) return true;
    return confirm("Digest database " + qt::toCp1252(name_->text()) + " exists already.\rReplace it?");
}

DigestBuildRequest TwizMkDbDlg::request() const {
    DigestBuildRequest request;
    request.databasePath = qt::toCp1252(database_->text());
    request.base = base();
    request.condition = NormalizedSpecificity(qt::toCp1252(condition_->text()));
    const CleavageRule& rule = setup_.enzymes.slot(enzymeSlot_);
    // A condition edited away from its enzyme's is no longer that enzyme.
    request.enzyme = enzymeSlot_ != 0 && NormalizedSpecificity(rule.specificity) == request.condition ? rule.name : "Rule";
    const int format = format_->currentIndex();
    // Only a FastA format chosen by hand that differs from what detection found is passed on.
    // Otherwise 0 is sent.
    request.formatOverride = isDetectedFastA(format) && format != detected_ ? format : 0;
    request.comment = qt::toCp1252(comment_->text());
    request.massFile = qt::toCp1252(massFile_->currentText());
    request.peptideList = peptideList_->isChecked();
    return request;
}

}  // namespace korva
