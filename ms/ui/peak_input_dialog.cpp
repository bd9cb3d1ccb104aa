/*
 * A dialog where the user builds a one-column table of masses by typing, loading a peak or
 * spectrum file, pasting, or using the list editor. Each of these paths ends in setMasses, which
 * filters and caps the rows, while masses() reads them back. Choosing one of three analyses writes
 * the sorted masses and the caption into a process-wide table and caption, then ends the dialog
 * with that choice as its result. RunPeakAnalysis reads the shared table to open the chosen
 * analysis window, and the next dialog starts from the same table.
 */
#include "ms/ui/peak_input_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "ms/ui/difference_table_window.h"
#include "ms/ui/dual_list_dialog.h"
#include "ms/ui/sequence_tag_window.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/peak_file.h"

namespace korva {

namespace {

// Four decimals, so 1234.5 shows as "1234.5000".
QString massText(double mass) { return QString::fromStdString(formatFixed(mass, 4)); }

// A spectrum file gives one spectrum's peaks; of several, the user names which.
bool readSpectrum(QWidget* parent, const std::string& file, PeakFileType type, PeakList& list) {
    PeakInput input;
    if (!input.open(file)) return false;
    SpectrumFile spectra;
    if (!input.openSpectra(spectra)) return false;
    // A file with one spectrum uses spectrum 1 without asking.
    long long number = 1;
    if (const long long count = spectra.count(); count > 1) {
        bool ok = false;
        // The upper limit is clamped to 2^30 so the cast to int cannot overflow; a file with 5
        // spectra asks for 1 to 5.
        number = QInputDialog::getInt(parent, QStringLiteral("Open peak file"),
                                      QStringLiteral("Spectrum (1 to %1):").arg(count), 1, 1,
                                      static_cast<int>(std::min<long long>(count, 1 << 30)), 1, &ok);
        if (!ok) return false;
    }
    // Success means at least one peak was read from the chosen spectrum.
    return ReadPeakFile(file, list, type, false, {SpectrumChoice::By::Position, number}) > 0;
}

}  // namespace

// Function-local statics, created on first use and shared by every caller; choose writes them, and
// the analysis windows are built from them.
PeakList& PeakAnalysisTable() {
    static PeakList table;
    return table;
}

std::string& PeakAnalysisCaption() {
    static std::string caption;
    return caption;
}

// Only masses above kMinAnalysisMass, in ascending order, so empty entries are left out.
std::vector<double> PeakAnalysisMasses() {
    std::vector<double> masses;
    for (const Peak& peak : PeakAnalysisTable().entries)
        if (peak.mass > kMinAnalysisMass) masses.push_back(peak.mass);
    std::sort(masses.begin(), masses.end());
    return masses;
}

TMSinputDlg::TMSinputDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mass table input"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* gridLabel = new QLabel(QStringLiteral("&Mass table: "), this);
    // The grid always has kMaxPeaks rows; every edit updates the count shown below it.
    grid_ = new QTableWidget(kMaxPeaks, 1, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Mass")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    gridLabel->setBuddy(grid_);
    connect(grid_, &QTableWidget::itemChanged, this, [this] { showCount(); });
    left->addWidget(gridLabel);
    left->addWidget(grid_);
    status_ = new QLabel(this);
    left->addWidget(status_);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* captionLabel = new QLabel(QStringLiteral("T&able caption:"), this);
    caption_ = new QLineEdit(qt::fromCp1252(PeakAnalysisCaption()), this);
    captionLabel->setBuddy(caption_);
    right->addWidget(captionLabel);
    right->addWidget(caption_);
    auto* buttons = new QGridLayout;
    int at = 0;
    // Buttons fill the grid two to a row in the order they are made: Load and Save, Edit and
    // Clear, Copy and Paste.
    auto addButton = [&](const char* text, auto slot) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, at / 2, at % 2);
        ++at;
        return button;
    };
    addButton("&Load...", [this] {
        qt::DialogRequest ask;
        ask.title = QStringLiteral("Open peak file");
        ask.filters = {QStringLiteral("Peak/peptide list (*.pep *.pk* *.lst *.cts)"),
                       QStringLiteral("GRAMS peak list (*.pk*)"), QStringLiteral("Text files (*.txt)"),
                       QStringLiteral("Spectrum files (*.mgf *.mzML *.mzXML *.gz)"), QStringLiteral("All files (*)")};
        if (const auto answer = qt::askUser(this, ask)) loadFile(answer->path);
    });
    addButton("&Save...", [this] {
        qt::DialogRequest ask;
        ask.kind = qt::DialogRequest::Kind::SaveFile;
        ask.title = QStringLiteral("Save peak file");
        ask.filters = {QStringLiteral("Peptide list (*.pep)")};
        if (const auto answer = qt::askUser(this, ask)) saveFile(answer->path);
    });
    addButton("&Edit...", [this] { edit(); });
    addButton("Cle&ar", [this] { clear(); });
    addButton("Cop&y", [this] { copy(); });
    addButton("&Paste", [this] { paste(); });
    right->addLayout(buttons);
    // The arrow shows the order the next click sorts in: up sorts ascending and then shows down.
    sort_ = new QToolButton(this);
    sort_->setArrowType(Qt::UpArrow);
    sort_->setToolTip(QStringLiteral("Sort (up: ascending, down: descending)"));
    connect(sort_, &QToolButton::clicked, this, [this] {
        sortMasses();
        sort_->setArrowType(sort_->arrowType() == Qt::UpArrow ? Qt::DownArrow : Qt::UpArrow);
    });
    right->addWidget(sort_);
    right->addStretch(1);
    // Each command's object name is its text without '&', such as "MS difference", and its click
    // ends the dialog through choose.
    auto command = [&](const char* text, const char* hint, Choice choice) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(text).remove('&'));
        button->setToolTip(QString::fromLatin1(hint));
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        right->addWidget(button);
    };
    command("&MS difference", "Mass difference analysis", DifferenceTable);
    command("Seq&Tag", "Sequence tag", SequenceTag);
    command("CA&F tag", "Chemically Assisted Fragmentation MALDI analysis", CafTag);
    // Cancel rejects, which ends the dialog with QDialog::Rejected and leaves the shared table as
    // it was.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(box);
    layout->addLayout(right);

    // The table of the last analysis comes back while it holds a mass.
    std::vector<double> kept;
    for (const Peak& peak : PeakAnalysisTable().entries)
        if (peak.mass > 1) kept.push_back(peak.mass);
    // setMasses then also drops anything not above kMinAnalysisMass.
    setMasses(kept);
}

// Reads the rows top to bottom, skipping empty cells, text that does not parse and values not
// above kMinAnalysisMass; order is kept as shown.
std::vector<double> TMSinputDlg::masses() const {
    std::vector<double> out;
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (const QTableWidgetItem* item = grid_->item(row, 0))
            if (const auto value = parseDouble(qt::toCp1252(item->text())); value && *value > kMinAnalysisMass)
                out.push_back(*value);
    return out;
}

void TMSinputDlg::setMasses(const std::vector<double>& masses) {
    // Signals are blocked so clearing and refilling does not update the count once per cell; it is
    // updated once at the end.
    const QSignalBlocker quiet(grid_);
    grid_->clearContents();
    int row = 0;
    for (double mass : masses) {
        // Values not above kMinAnalysisMass are skipped, NaN included, and any beyond kMaxPeaks
        // rows are dropped.
        if (!(mass > kMinAnalysisMass) || row >= kMaxPeaks) continue;
        grid_->setItem(row++, 0, new QTableWidgetItem(massText(mass)));
    }
    showCount();
}

PeakList TMSinputDlg::gridList() const {
    PeakList list;
    size_t i = 0;
    // Every mass becomes one entry, in grid order, with the same fixed values for its other
    // fields.
    for (double mass : masses()) list[i++] = {mass, 0, 1, kPeakMassUnknown, 0, {}};
    return list;
}

void TMSinputDlg::showCount() {
    status_->setText(QString::fromStdString(
        pascalFormat("  %d entries in table", {static_cast<long long>(masses().size())})));
}

bool TMSinputDlg::loadFile(const QString& path) {
    const std::string file = qt::toCp1252(path);
    // The type is detected from the file, and spectrum types go through readSpectrum so the user
    // can pick one spectrum.
    const PeakFileType type = TestPeakFile(file);
    auto list = std::make_unique<PeakList>();
    const bool read = IsSpectrumType(type) ? readSpectrum(this, file, type, *list)
                                           : ReadPeakFile(file, *list, type, false) > 0;
    // On a failed read the error is shown and the grid stays as it was.
    if (!read) {
        showError("Error reading file: " + file);
        return false;
    }
    std::vector<double> masses;
    // Only peaks with on set reach the grid.
    for (const Peak& peak : list->entries)
        if (peak.on) masses.push_back(peak.mass);
    setMasses(masses);
    return true;
}

bool TMSinputDlg::saveFile(const QString& path) const {
    return WritePeptideList(qt::toCp1252(path), gridList(), globalSettings().massSearch.tolerancePercent);
}

void TMSinputDlg::paste() {
    ClipboardText clipboard;
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) clipboard = {ClipboardText::State::Text, qt::toCp1252(text)};
    auto list = std::make_unique<PeakList>();
    // An empty clipboard or a read with no peaks leaves the grid unchanged.
    if (ReadClipboardPeaks(*list, clipboard) <= 0) return;
    std::vector<double> masses;
    for (const Peak& peak : list->entries)
        if (peak.on) masses.push_back(peak.mass);
    setMasses(masses);
}

void TMSinputDlg::clear() { setMasses({}); }

void TMSinputDlg::copy() const {
    QString text;
    // Each mass has four decimals and is followed by CRLF.
    for (double mass : masses()) text += massText(mass) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

// The editor works on a copy of the grid; only an accepted edit comes back, keeping the entries
// that are on and above zero.
void TMSinputDlg::edit() {
    PeakList list = gridList();
    const Settings& settings = globalSettings();
    TDualListDlg dialog(list, settings.folders.systemFolder, settings.massSearch.tolerancePercent, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    std::vector<double> kept;
    for (const Peak& peak : list.entries)
        if (peak.on && peak.mass > 0) kept.push_back(peak.mass);
    setMasses(kept);
}

void TMSinputDlg::sortMasses() {
    std::vector<double> sorted = masses();
    // The direction comes from the arrow as it is before the click handler flips it.
    if (sort_->arrowType() == Qt::UpArrow) std::sort(sorted.begin(), sorted.end());
    else std::sort(sorted.begin(), sorted.end(), std::greater<>());
    setMasses(sorted);
}

// The table is cleared and refilled in ascending order, up to its number of entries, and the
// caption is saved before done hands choice back as the dialog's result.
void TMSinputDlg::choose(Choice choice) {
    std::vector<double> sorted = masses();
    std::sort(sorted.begin(), sorted.end());
    PeakList& table = PeakAnalysisTable();
    table.clear();
    for (size_t i = 0; i < sorted.size() && i < table.entries.size(); ++i) table[i] = {sorted[i], 0, 1, kPeakMassUnknown, 0, {}};
    PeakAnalysisCaption() = qt::toCp1252(caption_->text());
    done(choice);
}

// Returns a new analysis window built from the shared table, or nullptr when no analysis was
// chosen. The sequence tag and CAF choices share one window type, with the bool set only for CAF.
qt::ChildWindow* RunPeakAnalysis(tBaseSeq* active) {
    TMSinputDlg dialog(QApplication::activeWindow());
    const int choice = qt::runModal(dialog);
    switch (choice) {
    case TMSinputDlg::DifferenceTable: return new TcompMassDlg(PeakAnalysisMasses(), PeakAnalysisCaption());
    case TMSinputDlg::SequenceTag:
    case TMSinputDlg::CafTag:
        return new TSeqTagForm(PeakAnalysisMasses(), choice == TMSinputDlg::CafTag, active, PeakAnalysisCaption());
    default: return nullptr;
    }
}

}  // namespace korva
