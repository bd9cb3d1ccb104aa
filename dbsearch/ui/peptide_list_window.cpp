/*
 * Builds the three-page "Search peptide list" window and holds its state: the loaded peptides, the
 * measured masses, the last result and whether a search has succeeded. Peptides come from a file
 * or the clipboard through ParsePeptideList, and masses through ReadMassListFile or
 * ReadMassListClipboard. Each load replaces its list, rewrites its page, turns to that page and
 * calls refreshButtons. Peptide masses depend on the terminal composition and are recomputed after
 * a peptide load, when the terminal edit is finished and before a whole-peptide search. search
 * runs the whole-peptide or fragment matcher with the precision, average or mono choice and ion
 * form, and its first success enables save, copy and print.
 */
#include "dbsearch/ui/peptide_list_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/formula.h"
#include "core/settings.h"
#include "dbsearch/mass_list_input.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// The caption is the window title and also the title passed to printing.
constexpr const char* kCaption = "Search peptide list";

// Each line gets its own '\n', so the text ends with one; an empty list gives an empty string.
QString joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return qt::fromCp1252(text);
}

}  // namespace

// The mass table is held by value, so the window keeps its own copy for its whole life.
TSrcPepLstDlg::TSrcPepLstDlg(const MassTable& table, QWidget* parent) : QDialog(parent), table_(table) {
    setObjectName(QStringLiteral("TSrcPepLstDlg"));
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Every page view is read-only, fixed-width and unwrapped, so the columns of the generated
    // lines stay aligned.
    auto textView = [&](const char* name) {
        auto* view = new QPlainTextEdit(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setReadOnly(true);
        view->setFont(fixed);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        return view;
    };

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));

    auto* peptidePage = new QWidget(pages_);
    auto* peptideLayout = new QVBoxLayout(peptidePage);
    auto* peptideButtons = new QHBoxLayout;
    auto* loadPeptides = new QPushButton(QStringLiteral("&Load"), peptidePage);
    loadPeptides->setObjectName(QStringLiteral("loadPeptidesButton"));
    auto* pastePeptides = new QPushButton(QStringLiteral("&Paste"), peptidePage);
    pastePeptides->setObjectName(QStringLiteral("pastePeptidesButton"));
    average_ = new QRadioButton(QStringLiteral("Ave."), peptidePage);
    average_->setObjectName(QStringLiteral("averageButton"));
    mono_ = new QRadioButton(QStringLiteral("Mono."), peptidePage);
    mono_->setObjectName(QStringLiteral("monoButton"));
    // The group makes Ave. and Mono. exclusive, so setMono only needs to check one of them.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(average_);
    kinds->addButton(mono_);
    average_->setChecked(true);
    peptideButtons->addWidget(loadPeptides);
    peptideButtons->addWidget(pastePeptides);
    peptideButtons->addSpacing(16);
    peptideButtons->addWidget(average_);
    peptideButtons->addWidget(mono_);
    peptideButtons->addStretch(1);
    peptideLayout->addLayout(peptideButtons);
    auto* terminalRow = new QHBoxLayout;
    terminal_ = new QLineEdit(QStringLiteral("H2O1"), peptidePage);
    terminal_->setObjectName(QStringLiteral("TerminalEd"));
    terminal_->setMaximumWidth(140);
    auto* terminalLabel = new QLabel(QStringLiteral("&Terminal composition:"), peptidePage);
    terminalLabel->setBuddy(terminal_);
    terminalRow->addWidget(terminalLabel);
    terminalRow->addWidget(terminal_);
    terminalRow->addWidget(new QLabel(QStringLiteral("Not valid for fragment mass search"), peptidePage), 1);
    peptideLayout->addLayout(terminalRow);
    peptideText_ = textView("peptideText");
    peptideLayout->addWidget(peptideText_, 1);
    pages_->addTab(peptidePage, QStringLiteral("Peptide list"));

    auto* massPage = new QWidget(pages_);
    auto* massLayout = new QVBoxLayout(massPage);
    auto* massButtons = new QHBoxLayout;
    auto* loadMasses = new QPushButton(QStringLiteral("L&oad"), massPage);
    loadMasses->setObjectName(QStringLiteral("loadMassesButton"));
    auto* pasteMasses = new QPushButton(QStringLiteral("P&aste"), massPage);
    pasteMasses->setObjectName(QStringLiteral("pasteMassesButton"));
    massButtons->addWidget(loadMasses);
    massButtons->addWidget(pasteMasses);
    massButtons->addStretch(1);
    massLayout->addLayout(massButtons);
    massText_ = textView("massText");
    massLayout->addWidget(massText_, 1);
    pages_->addTab(massPage, QStringLiteral("Mass List"));

    auto* resultPage = new QWidget(pages_);
    auto* resultLayout = new QVBoxLayout(resultPage);
    resultText_ = textView("resultText");
    resultLayout->addWidget(resultText_, 1);
    auto* resultButtons = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save results to disk"), resultPage);
    save_->setObjectName(QStringLiteral("saveButton"));
    copy_ = new QPushButton(QStringLiteral("Copy results to clipboard"), resultPage);
    copy_->setObjectName(QStringLiteral("copyButton"));
    resultButtons->addWidget(save_);
    resultButtons->addWidget(copy_);
    resultButtons->addStretch(1);
    resultLayout->addLayout(resultButtons);
    pages_->addTab(resultPage, QStringLiteral("Results"));
    layout->addWidget(pages_, 1);

    auto* controls = new QHBoxLayout;
    ppm_ = new QSpinBox(this);
    ppm_->setObjectName(QStringLiteral("precisionEdit"));
    ppm_->setRange(kMinListPpm, kMaxListPpm);
    ppm_->setValue(50);
    ppm_->setSuffix(QStringLiteral(" ppm"));
    ion_ = new QComboBox(this);
    ion_->setObjectName(QStringLiteral("ionForm"));
    // The item order is a contract: setIonForm and settings both map index 0, 1 and 2 to
    // ProtonAdded, ProtonLost and Neutral.
    ion_->addItems({QStringLiteral("M+H"), QStringLiteral("M-H"), QStringLiteral("neutral")});
    searchPeptides_ = new QPushButton(QStringLiteral("&Search peptides"), this);
    searchPeptides_->setObjectName(QStringLiteral("searchPeptidesButton"));
    searchFragments_ = new QPushButton(QStringLiteral("Search &fragments"), this);
    searchFragments_->setObjectName(QStringLiteral("searchFragmentsButton"));
    print_ = new QPushButton(QStringLiteral("&Print"), this);
    print_->setObjectName(QStringLiteral("printButton"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    controls->addWidget(new QLabel(QStringLiteral("Precision:"), this));
    controls->addWidget(ppm_);
    controls->addWidget(ion_);
    controls->addSpacing(12);
    controls->addWidget(searchPeptides_);
    controls->addWidget(searchFragments_);
    controls->addStretch(1);
    controls->addWidget(print_);
    controls->addWidget(close);
    layout->addLayout(controls);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusText"));
    layout->addWidget(status_);
    resize(640, 480);

    connect(loadPeptides, &QPushButton::clicked, this, [this] { this->loadPeptides(); });
    connect(pastePeptides, &QPushButton::clicked, this, [this] { this->pastePeptides(); });
    connect(loadMasses, &QPushButton::clicked, this, [this] { this->loadMasses(); });
    connect(pasteMasses, &QPushButton::clicked, this, [this] { this->pasteMasses(); });
    // toggled fires on both check and uncheck, so switching either way relists the peptides with
    // the other mass kind.
    connect(mono_, &QRadioButton::toggled, this, [this] { listPeptides(); });
    // Only a terminal composition that parses relists; otherwise recomputeMasses shows the problem
    // and the list stays as it was.
    connect(terminal_, &QLineEdit::editingFinished, this, [this] {
        if (recomputeMasses()) listPeptides();
    });
    connect(searchPeptides_, &QPushButton::clicked, this, [this] { search(false); });
    connect(searchFragments_, &QPushButton::clicked, this, [this] { search(true); });
    connect(save_, &QPushButton::clicked, this, [this] { saveResults(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyResults(); });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // With no peptides, no masses and no search yet, every search and result button starts
    // disabled.
    refreshButtons();
}

// All notices are shown in one message, joined by '\r'; two notices "a" and "b" give "a\rb". A
// text with no peptides keeps the earlier list and returns false.
bool TSrcPepLstDlg::loadPeptideText(const std::string& text, bool linesOnly) {
    PeptideListReading reading = ParsePeptideList(text, table_, linesOnly);
    if (!reading.notices.empty()) {
        std::string all;
        for (const std::string& notice : reading.notices) all += (all.empty() ? "" : "\r") + notice;
        showInformation(all);
    }
    if (reading.peptides.empty()) {
        showError("No peptide with residue letters");
        return false;
    }
    peptides_ = std::move(reading.peptides);
    // Masses are recomputed with the current terminal before listing, so a new list never shows
    // masses from another terminal.
    recomputeMasses();
    listPeptides();
    status_->setText(qt::fromCp1252(reading.status));
    pages_->setCurrentIndex(PeptidePage);
    refreshButtons();
    return true;
}

bool TSrcPepLstDlg::loadPeptideFile(const std::string& path) {
    // The whole file is read as bytes; a file that does not open and one with a NUL byte anywhere
    // get the same message. An empty file passes and is then reported by loadPeptideText.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || text.find('\0') != std::string::npos) {
        showError("File not found or unknown file format");
        return false;
    }
    return loadPeptideText(text, false);
}

void TSrcPepLstDlg::loadPeptides() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.filters = {QStringLiteral("Peptide sequences (*.txt *.fasta *.fa *.seq)"), QStringLiteral("All files (*)")};
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog or an empty path leaves everything as it was.
    if (answer && !answer->path.isEmpty()) loadPeptideFile(answer->path.toStdString());
}

void TSrcPepLstDlg::pastePeptides() {
    // Pasted text is parsed with linesOnly set, while a file passes false.
    loadPeptideText(qt::toCp1252(QGuiApplication::clipboard()->text()), true);
}

bool TSrcPepLstDlg::loadMassFile(const std::string& path) {
    const MassListReading reading = ReadMassListFile(path);
    if (!reading.ok) {
        showError("Error reading file: " + std::filesystem::path(path).filename().string());
        return false;
    }
    // found above the kept count means the list was cut short; for example, 120 values found and
    // 100 kept shows the message for 120, and the 100 are still used.
    if (reading.found > static_cast<int>(reading.masses.size())) showInformation(TooManyMassesMessage(reading.found));
    // The new masses replace the old ones whole; there is no merging with an earlier load.
    masses_ = reading.masses;
    massText_->setPlainText(joined(MassListPageLines(masses_)));
    status_->setText(QStringLiteral("%1 mass values loaded").arg(masses_.size()));
    pages_->setCurrentIndex(MassPage);
    refreshButtons();
    return true;
}

void TSrcPepLstDlg::loadMasses() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::OpenFile;
    request.filters = {QStringLiteral("Peak lists (*.pkm *.pep *.pk*)"), QStringLiteral("Text files (*.txt)"),
                       QStringLiteral("All files (*)")};
    const auto answer = qt::askUser(this, request);
    if (answer && !answer->path.isEmpty()) loadMassFile(answer->path.toStdString());
}

void TSrcPepLstDlg::pasteMasses() {
    ClipboardText clipboard;
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard leaves the default ClipboardText, and ReadMassListClipboard decides how
    // that reads.
    if (!text.isEmpty()) clipboard = {ClipboardText::State::Text, qt::toCp1252(text)};
    const MassListReading reading = ReadMassListClipboard(clipboard);
    if (!reading.ok) {
        showError("The clipboard holds no mass values");
        return;
    }
    if (reading.found > static_cast<int>(reading.masses.size())) showInformation(TooManyMassesMessage(reading.found));
    masses_ = reading.masses;
    massText_->setPlainText(joined(MassListPageLines(masses_)));
    status_->setText(QStringLiteral("%1 mass values loaded").arg(masses_.size()));
    pages_->setCurrentIndex(MassPage);
    refreshButtons();
}

bool TSrcPepLstDlg::recomputeMasses() {
    // Surrounding spaces are trimmed so they cannot fail the formula check.
    const std::string terminal = qt::toCp1252(terminal_->text().trimmed());
    if (const std::string problem = FormulaTextProblem(table_.elements, terminal); !problem.empty()) {
        showError("Terminal composition: " + problem);
        return false;
    }
    // Masses are computed only after FormulaTextProblem reports no problem with the terminal
    // against the table's elements.
    ComputePeptideMasses(peptides_, table_, terminal);
    return true;
}

void TSrcPepLstDlg::listPeptides() { peptideText_->setPlainText(joined(PeptideListPageLines(peptides_, mono_->isChecked()))); }

// Checking one button unchecks the other through the group, and a change of mono_ relists through
// the toggled connection.
void TSrcPepLstDlg::setMono(bool mono) { (mono ? mono_ : average_)->setChecked(true); }

void TSrcPepLstDlg::setPrecision(int ppm) { ppm_->setValue(ppm); }

void TSrcPepLstDlg::setIonForm(IonForm form) {
    ion_->setCurrentIndex(form == IonForm::ProtonAdded ? 0 : form == IonForm::ProtonLost ? 1 : 2);
}

PeptideListSettings TSrcPepLstDlg::settings() const {
    PeptideListSettings s;
    s.ppm = ppm_->value();
    s.mono = mono_->isChecked();
    s.ion = ion_->currentIndex() == 0 ? IonForm::ProtonAdded : ion_->currentIndex() == 1 ? IonForm::ProtonLost : IonForm::Neutral;
    return s;
}

// search is public, so it checks the lists itself instead of relying on the disabled buttons. The
// fragment search skips the terminal recompute, in line with the page's note. A failed search
// keeps the earlier result and searched_.
void TSrcPepLstDlg::search(bool fragments) {
    if (peptides_.empty() || masses_.empty()) return;
    if (!fragments && !recomputeMasses()) return;
    PeptideListResult result = fragments ? SearchPeptideFragments(peptides_, masses_, table_, settings())
                                         : SearchPeptideList(peptides_, masses_, table_, settings());
    if (!result.ok) {
        showError(result.error);
        return;
    }
    result_ = std::move(result);
    searched_ = true;
    resultText_->setPlainText(joined(result_.lines));
    status_->setText(qt::fromCp1252(result_.status));
    pages_->setCurrentIndex(ResultPage);
    refreshButtons();
}

void TSrcPepLstDlg::refreshButtons() {
    const bool both = !peptides_.empty() && !masses_.empty();
    searchPeptides_->setEnabled(both);
    searchFragments_->setEnabled(both);
    save_->setEnabled(searched_);
    copy_->setEnabled(searched_);
    print_->setEnabled(searched_);
}

bool TSrcPepLstDlg::saveTo(const std::string& path) {
    std::string text;
    // Each result line is written with a '\n' by writeFileAtomically; on failure its error is
    // shown and false returned.
    for (const std::string& line : result_.lines) text += line + '\n';
    const WriteResult written = writeFileAtomically(path, text);
    if (!written) showError(written.error);
    return written.ok;
}

void TSrcPepLstDlg::saveResults() {
    // Without a successful search nothing is offered for saving.
    if (!searched_) return;
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.filters = {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
    const auto answer = qt::askUser(this, request);
    if (answer && !answer->path.isEmpty()) saveTo(answer->path.toStdString());
}

void TSrcPepLstDlg::copyResults() const { QGuiApplication::clipboard()->setText(joined(result_.lines)); }

// A title, the status and a blank line come before the result lines, so five result lines print as
// eight.
std::vector<std::string> TSrcPepLstDlg::printedLines() const {
    std::vector<std::string> lines = {"Peptide list mass search", result_.status, ""};
    lines.insert(lines.end(), result_.lines.begin(), result_.lines.end());
    return lines;
}

void TSrcPepLstDlg::print() {
    if (searched_) qt::printWithOptions(this, kCaption, qt::PrintedLinesBody(kCaption, printedLines()));
}

// Returns false without touching the file when no search has succeeded.
bool TSrcPepLstDlg::printToPdf(const QString& path) {
    if (!searched_) return false;
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption, qt::PrintedLinesBody(kCaption, printedLines()), false);
}

QString TSrcPepLstDlg::pageText(Page page) const {
    // Any page other than the peptide and mass pages reads the results view.
    const QPlainTextEdit* view = page == PeptidePage ? peptideText_ : page == MassPage ? massText_ : resultText_;
    return view->toPlainText();
}

QString TSrcPepLstDlg::statusText() const { return status_->text(); }

// The opener is not used. The window is parented to the active window, deletes itself on close and
// is shown without blocking, and no child window is returned.
qt::ChildWindow* RunPeptideListSearch(tBaseSeq*) {
    auto* window = new TSrcPepLstDlg(globalMassTable(), QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return nullptr;
}

}  // namespace korva
