/*
 * Builds the window that lists the peptides of a digest, and the dialogs it uses for copying and
 * printing. MakePeptideWindow reads a digest command from the opener's properties and turns it
 * into a DigestRequest through the cleavage dialog, a preset row or an imported list. It digests
 * the opener's record and passes the peptides, the request and the digest summary to TPeptideForm.
 * The form shows the list through PeptideTableModel in a QTableView. Its buttons and menu commands
 * change the model's display, then call rebuildRows, which redraws rows, spans, widths, info lines
 * and the modification pane. Child windows sit in numbered slots; ScopedParentPeptides names the
 * list only while such a window is being made, and a static request waits between the two calls of
 * a manual digest.
 */
#include "digest/ui/peptide_table_window.h"
#include "digest/ui/hplc_trace_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>
#include <map>
#include <optional>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/residue_labels.h"
#include "core/sequence_fragment.h"
#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "digest/glycoforms.h"
#include "digest/parent_peptides.h"
#include "digest/ui/cleave_dialog.h"
#include "digest/ui/digest_alyzer_window.h"
#include "digest/ui/overlap_dialog.h"
#include "digest/ui/whatif_dialog.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/peak_table_file.h"

namespace korva {

namespace {

constexpr int kDisplayThreeLetterBit = 1 << 8;
// Passed to every showTransient call in this file as the lifetime of a copy confirmation.
constexpr int kTransientTicks = 30;
// Caps the rows sampled for column widths, both in the header's resize precision and in the
// number-column loop of rebuildRows.
constexpr int kMeasuredRows = 200;
// Colour of the modification-pane lines that PartialModificationPane flags as blue.
const QColor kPaneBlue(0, 0, 255);

QString caption(const char* text) { return QString::fromUtf8(text); }

// A caption without its mnemonic, as command() looks it up.
QString plainCaption(QString text) {
    // Doubled ampersands are parked as \x01 first, so removing the mnemonic markers keeps a
    // literal ampersand: "C&opy" becomes "Copy" and "A&&B" becomes "A&B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QFont listFont(const GlobalDefRec& defaults) {
    // Point sizes below 6 are raised to 6, so a stored size of 4 gives a 6-point font.
    QFont font(QString::fromStdString(defaults.fontName), std::max(defaults.fontSize, 6));
    font.setStyleHint(QFont::Monospace);
    // Rows are written to fixed column widths, so a proportional font from the settings is
    // replaced by the system's fixed-pitch font.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

void copyText(const std::string& text) {
    // The clipboard gets LF.
    QString copied = qt::fromCp1252(text);
    // The text is decoded from CP1252 first; only CR LF pairs are collapsed, and a lone CR or LF
    // is left as it is.
    copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(copied);
}

// The peptides' MH+ as a peak table of equal heights (a digest has no intensities); a file that is not a peak table
// is never overwritten.
void exportPeakTable(QWidget* parent, const std::vector<PeptideRecord>& peptides, const PeptideDisplay& display,
                     const std::string& source) {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::SaveFile;
    ask.title = QStringLiteral("Save data into GRAMS peak file");
    ask.filters = {QStringLiteral("GRAMS peak file (*.pkm)"), QStringLiteral("all files (*.*)")};
    const auto answer = qt::askUser(parent, ask);
    // A cancelled dialog or an empty path leaves without writing anything.
    if (!answer || answer->path.isEmpty()) return;
    const std::string path = answer->path.toStdString();
    // showError's result is returned only to leave the function; nothing is written after the
    // refusal.
    if (!MayReplacePeakTable(path)) return showError(kNotAPeakTableMessage);
    std::vector<std::pair<double, double>> peaks;
    peaks.reserve(peptides.size());
    // Each peak is the mass of the displayed type plus the display's proton, with height 100. For
    // example, a mass of 1000.0 with a proton of 1.00728 gives a peak at 1001.00728.
    for (const PeptideRecord& p : peptides) peaks.emplace_back(p.mass[display.massType] + display.proton, 100.0);
    const WriteResult written = writeFileAtomically(path, PeakTableText(peaks, source));
    // A failed atomic write reports its own error text.
    if (!written) showError(written.error);
}

}  // namespace

// --- The window -----------------------------------------------------------------------------------------------

PeptideWindowEnvironment PeptideWindowEnvironment::FromProgram() {
    // A snapshot of the global settings; recompute takes it again so that changed settings reach
    // the window.
    const Settings& settings = globalSettings();
    PeptideWindowEnvironment environment;
    environment.peptide = settings.peptide;
    environment.defaults = settings.defaults;
    environment.systemFolder = settings.folders.systemFolder;
    environment.digest = GlobalDigestEnvironment();
    return environment;
}

DigestEnvironment TPeptideForm::digestEnvironment() const {
    // The global digest environment with its table pointed at the window's own masses_, so the
    // session computes with the window's table rather than the global one.
    DigestEnvironment environment = environment_.digest;
    environment.table = &masses_;
    return environment;
}

// Builds the table, the toggle row, the modification pane and the info label, wires them to the
// handlers below, applies the stored initial sort and columns, and titles the window with its
// slot.
TPeptideForm::TPeptideForm(PeptideList peptides, DigestRequest request, RecordDigest summary, int slot)
    : tBaseSeq(Source::Parent), environment_(PeptideWindowEnvironment::FromProgram()), masses_(globalMassTable()),
      session_(digestEnvironment(), std::move(request)), peptides_(std::move(peptides)), summary_(std::move(summary)) {
    // The peptides were moved out of the digest before it became the summary, so clearing leaves
    // peptides_ as the only list the window reads.
    summary_.peptides.clear();
    // Loaded before the model exists, because the alternative-mass column below is wired only when
    // alternativeTable() says so.
    loadAlternativeMasses();
    const PeptideSettings& settings = environment_.peptide;
    // Columns are stored as letter strings; setColumnOfSection writes them back in the same form.
    columns_ = ParsePeptideColumns(settings.columns);
    altColumns_ = ParsePeptideColumns(settings.altColumns);

    auto* layout = new QVBoxLayout(this);
    menus_ = new QMenuBar(this);
    layout->setMenuBar(menus_);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("peptideTable"));
    model_ = new PeptideTableModel(record_, peptides_, masses_, this);
    if (alternativeTable()) {
        const MassTable* alt = altTable_.get();
        const std::string residues(record_.sequence());
        const PeptideSettings peptide = settings;
        // The lambda reads massType and proton from the model at call time, so it follows the
        // Av./Mo. toggle and recompute; the residues and peptide settings are copies taken now.
        model_->display().altMass = [alt, residues, peptide, this](const PeptideRecord& p) {
            return AlternativeMass(*alt, residues, p, model_->display().massType, peptide.altTerminals,
                                   peptide.altMassState, model_->display().proton);
        };
    }
    table_->setModel(model_);
    table_->setItemDelegate(new PeptideRowDelegate(*model_, table_));
    table_->setFont(listFont(environment_.defaults));
    table_->verticalHeader()->hide();
    // Every row is one line: a fixed height spares measuring thousands of rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 4; selectFont repeats this after a font change.
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 4);
    // Column widths from the first rows: every value is written to a fixed width.
    table_->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection matters because selectedPeptide reads only the current index.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPeptideForm::sortBySection);
    // The header's context menu lists every column code, ticks the one under the cursor and puts
    // the chosen code in that section; closing the menu without a choice changes nothing.
    connect(table_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
        const int section = table_->horizontalHeader()->logicalIndexAt(at);
        const int current = model_->codeOf(section);
        QMenu popup(this);
        // Codes start at 1 because 0 marks an empty slot in the column arrays, which
        // setColumnOfSection skips.
        for (int code = 1; code <= kPeptideColumnCodes; ++code) {
            QAction* item = popup.addAction(QString::fromUtf8(PeptideColumnTitle(code, model_->display()).c_str()).trimmed());
            item->setCheckable(true);
            item->setChecked(code == current);
            item->setData(code);
        }
        if (QAction* chosen = popup.exec(table_->horizontalHeader()->mapToGlobal(at)))
            setColumnOfSection(section, chosen->data().toInt());
    });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, bool checkable) {
        auto* b = new QPushButton(text, this);
        // Object names are how syncToggle and setMonoisotopic find these buttons again.
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(checkable);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* letters = button("btn1_3", QStringLiteral("1/3"), true);
    // The checked state is set before connecting, so the handler does not run while the window is
    // built.
    letters->setChecked(model_->threeLetter());
    connect(letters, &QPushButton::toggled, this, &TPeptideForm::setThreeLetter);
    connect(button("AltDispBtn", QStringLiteral("Alt"), true), &QPushButton::toggled, this, &TPeptideForm::setAlternate);
    // Checked means monoisotopic, and the caption shows the current mass type; setMonoisotopic
    // keeps the caption in step.
    QPushButton* avMono = button("AvMonoBtn", model_->display().massType == kMonoMass ? QStringLiteral("Mo.") : QStringLiteral("Av."), true);
    avMono->setChecked(model_->display().massType == kMonoMass);
    connect(avMono, &QPushButton::toggled, this, &TPeptideForm::setMonoisotopic);
    QPushButton* low = button("LowMsBtn", QStringLiteral("Low"), true);
    // The tooltip shows the same cutoff that setLowMass passes to the model.
    low->setToolTip(QStringLiteral("Hide low mass peptides (<%1 Da)").arg(environment_.defaults.lowMassCutoff));
    connect(low, &QPushButton::toggled, this, &TPeptideForm::setLowMass);
    QPushButton* pepMod = button("PepModBtn", QStringLiteral("Mod"), true);
    pepMod->setToolTip(QStringLiteral("Partial modifications of the selected peptide"));
    connect(pepMod, &QPushButton::toggled, this, &TPeptideForm::showModificationPane);
    // Windows of later steps: present, disabled until they exist.
    connect(button("InfoBtn", QStringLiteral("Info"), false), &QPushButton::clicked, this, [this] { openPeptideInfo(); });
    connect(button("msmsBtn", QStringLiteral("MS/MS"), false), &QPushButton::clicked, this, [this] { openFragments(); });
    connect(button("HPLCbtn", QStringLiteral("HPLC"), false), &QPushButton::clicked, this, [this] { openHplcTrace(); });
    connect(button("MSbtn", QStringLiteral("MS"), false), &QPushButton::clicked, this, [this] { openSimulatedSpectrum(); });
    connect(button("ChargeBtn", QStringLiteral("Charge"), false), &QPushButton::clicked, this, [this] { openCharge(); });
    // Setup has no handler and stays disabled.
    button("SetupBtn", QStringLiteral("Setup"), false)->setEnabled(false);
    // Read by rowChanged: only when ticked are selections sent to the parent and the child
    // windows.
    sync_ = new QCheckBox(QStringLiteral("S&ync. windows"), this);
    sync_->setObjectName(QStringLiteral("SyncWinChk"));
    buttons->addWidget(sync_);
    buttons->addStretch();

    layout->addLayout(buttons);
    // Stretch 3 against the pane's 1.
    layout->addWidget(table_, 3);
    pane_ = new QListWidget(this);
    pane_->setObjectName(QStringLiteral("modificationPane"));
    pane_->setFont(listFont(environment_.defaults));
    pane_->hide();
    layout->addWidget(pane_, 1);   // a third of the list's height
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("digestInfo"));
    // Plain text, so the digest's info lines show as they are and infoLines can split them back on
    // newlines.
    info_->setTextFormat(Qt::PlainText);
    layout->addWidget(info_);
    // Menus are built after the model because their check states are read from it.
    buildMenus();

    // Every change of the current row refreshes the pane and, with sync on, notifies the other
    // windows; a double click opens the peptide information.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    connect(table_, &QTableView::doubleClicked, this, [this] { openPeptideInfo(); });

    // The initial sort order of the display word (bits 10-13); other values leave the digest's order.
    const int initial = (settings.options >> 10) & 0xF;
    // Only values up to kSortStart pick a sort; higher values keep the digest's order.
    if (initial <= kSortStart) {
        sorter_.click(peptides_.peptides, initial, record_.sequence());
        model_->setCurrentSort(sorter_.current());
    }
    // Runs after the initial sort so the first rebuild already shows the sorted list.
    applyColumns();
    // The title reads "[slot] enzyme -> sequence name", e.g. "[2] <enzyme> -> <name>".
    setWindowTitle(QStringLiteral("[%1] ").arg(slot) + qt::fromCp1252(session_.request().enzymeName) + QStringLiteral(" -> ") +
                   qt::fromCp1252(record_.name));
}

void TPeptideForm::buildMenus() {
    QMenu* list = menus_->addMenu(QStringLiteral("&List"));
    // add connects triggered; checkable connects toggled to a bool handler; later adds a disabled
    // entry with no handler.
    auto add = [this](QMenu* menu, const char* text, auto handler) {
        QAction* action = menu->addAction(caption(text));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto checkable = [this](QMenu* menu, const char* text, bool checked, void (TPeptideForm::*handler)(bool)) {
        QAction* action = menu->addAction(caption(text));
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::toggled, this, handler);
        return action;
    };
    auto later = [](QMenu* menu, const char* text) { menu->addAction(caption(text))->setEnabled(false); };

    // The button and this item share setThreeLetter; syncToggle keeps both checked alike by
    // matching the plain caption "1/3 letter residue".
    checkable(list, "&1/3 letter residue", model_->threeLetter(), &TPeptideForm::setThreeLetter);
    checkable(list, "&Alternate display", false, &TPeptideForm::setAlternate);
    // No button belongs to this toggle, so setYIonTitle does not sync any control.
    checkable(list, "Sequence as &Y'' ions", false, &TPeptideForm::setYIonTitle);
    add(list, "Select &font", &TPeptideForm::selectFont);
    list->addSeparator();
    removePartials_ = add(list, "&Remove partials", &TPeptideForm::removePartials);
    // A manual digest keeps the cut list it was given; without missed cleavages nothing is partial.
    removePartials_->setEnabled(!session_.request().manual() && summary_.partialsUsed > 0);
    add(list, "C&opy to clipboard", [this] { copyToClipboard(); });
    add(list, "Copy special", [this] { copySpecial(); });
    add(list, "Selected peptide as ne&w protein", &TPeptideForm::peptideAsNewProtein);
    // The record's name is passed as the peak table's source.
    add(list, "&Export list to GRAMS", [this] { exportPeakTable(this, peptides_.peptides, model_->display(), record_.name); });
    list->addSeparator();
    add(list, "Hi&ghlight parent sequence", &TPeptideForm::highlightParent);
    add(list, "&Print", &TPeptideForm::print);

    QMenu* analysis = menus_->addMenu(QStringLiteral("&Peptide"));
    add(analysis, "Peptide &info", [this] { openPeptideInfo(); });
    add(analysis, "&MS/MS", [this] { openFragments(); });
    add(analysis, "&Charge vs pH", [this] { openCharge(); });
    add(analysis, "&HPLC chromatogram", [this] { openHplcTrace(); });
    add(analysis, "M&ass spectrum", [this] { openSimulatedSpectrum(); });
    add(analysis, "Predict &SS cross-links", [this] {
        // The bonds are summed as half-cystines; any other Cys definition would weigh them wrongly.
        if (std::lround(globalMassTable().entryFor('C').mass[kAverageMass]) != 102) {
            showInformation("\rSorry can only calculate disulfide bridges\rwhen Cys is non-derivatized and defined as SS.");
            return;
        }
        constexpr int kPeptideCysLinkSlot = 9;
        // The selection is passed as null: the cross-link window gets the whole list, named only
        // until this lambda returns.
        ScopedParentPeptides scoped(&peptides_.peptides, nullptr);
        // raiseChild brings an open window forward; only when the slot is empty is a new window
        // made in slot 9.
        if (!raiseChild(kPeptideCysLinkSlot)) openResult(WindowKind::CysCrossLinks, kPeptideCysLinkSlot);
    });
    add(analysis, "&N-glycosylation", [this] { openGlycosylation(); });
    add(analysis, "What if?", [this] { RunWhatIfDialog(*this); });
    add(analysis, "DigestAlyzer", [this] { RunDigestAlyzer(*this); });
    add(analysis, "&Create in-/exclusion list", [this] {
        // Made by the factory without a slot, with the selected peptide, if any, named beside the
        // list.
        ScopedParentPeptides peptides(&peptides_.peptides, selectedPeptide(false));
        windowFactory().make(WindowKind::InclusionList, this);
    });
    later(analysis, "Set&up");
}

// Searches each top-level menu's actions for the first one whose caption, without mnemonics,
// equals text, e.g. "Alternate display" matches "&Alternate display". Returns null when none
// matches.
QAction* TPeptideForm::command(const QString& text) const {
    for (QAction* menu : menus_->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (!action->isSeparator() && plainCaption(action->text()) == text) return action;
    return nullptr;
}

QStringList TPeptideForm::infoLines() const { return info_->text().split(QLatin1Char('\n')); }

// The alternate flag picks which array is shown and which one setColumnOfSection edits.
std::array<int, kPeptideColumnSlots>& TPeptideForm::activeColumns() { return alternate_ ? altColumns_ : columns_; }

// The model takes the active columns first, then everything is redrawn.
void TPeptideForm::applyColumns() {
    model_->setColumns(activeColumns());
    rebuildRows();
}

void TPeptideForm::rebuildRows() {
    // Modifications are filled from record_ on every rebuild, so they follow changes to the
    // record.
    for (PeptideRecord& p : peptides_.peptides) FillPeptideModifications(p, record_);
    std::vector<std::string> linked =
        session_.linkedPeptideLines(record_, peptides_.peptides, summary_.fragments, model_->display().massType);
    // The top row stays where it was.
    const int top = table_->rowAt(0);
    model_->setTrailingLines(std::move(linked));
    model_->reset();
    table_->clearSpans();
    // Rows after peptideRows() + 1 are the trailing linked lines and span every column; row
    // peptideRows() itself is left unspanned, and nothing spans with a single column.
    if (model_->columnCount() > 1)
        for (int row = model_->peptideRows() + 1; row < model_->rowCount(); ++row)
            table_->setSpan(row, 0, 1, model_->columnCount());
    table_->resizeColumnsToContents();
    // The linked-peptide lines span the row from the number section: they must not widen it.
    int numberWidth = table_->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Num")) + 16;
    for (int row = 0; row < std::min(model_->peptideRows(), kMeasuredRows); ++row)
        numberWidth = std::max(numberWidth, table_->sizeHintForIndex(model_->index(row, 0)).width());
    table_->setColumnWidth(0, numberWidth);
    // The old top row is clamped to the last row: a top of 150 with only 100 rows scrolls to row
    // 99.
    if (top > 0) table_->scrollTo(model_->index(std::min(top, model_->rowCount() - 1), 0), QAbstractItemView::PositionAtTop);
    QStringList lines;
    // The session derives the info lines from the summary on every rebuild.
    for (const std::string& line : session_.infoLines(summary_)) lines << qt::fromCp1252(line);
    info_->setText(lines.join(QLatin1Char('\n')));
    // The pane follows every rebuild, since its lines depend on the display and the columns.
    refreshPane();
}

const PeptideRecord* TPeptideForm::selectedPeptide(bool firstIfNone) const {
    // Without a current index the row is -1, which isPeptideRow rejects, as it rejects the
    // trailing linked lines.
    const int row = table_->currentIndex().isValid() ? table_->currentIndex().row() : -1;
    if (model_->isPeptideRow(row)) return &model_->peptideAt(row);
    // With firstIfNone the first peptide stands in for an empty selection; an empty list still
    // gives null.
    if (firstIfNone && model_->peptideRows() > 0) return &model_->peptideAt(0);
    return nullptr;
}

void TPeptideForm::selectRow(int row) { table_->setCurrentIndex(model_->index(row, 0)); }

void TPeptideForm::sendToParent(const qt::Notice& notice) {
    // Without a parent window the notice is dropped.
    if (ChildWindow* parent = parentWindow()) qt::sendNotice(parent, notice);
}

void TPeptideForm::rowChanged() {
    // The pane follows every row change; everything after it happens only with sync on and a
    // peptide selected.
    refreshPane();
    if (!sync_->isChecked()) return;
    const PeptideRecord* p = selectedPeptide(false);
    if (!p) return;
    // Underlines are cleared first so that only the new peptide's range stays marked on the
    // parent.
    sendToParent({qt::Notification::ClearUnderlines});
    sendToParent(qt::UnderlineRangeNotice{p->start, p->end, qt::UnderlineMode::Set}.encode());
    // Only the MS/MS and charge windows get the range, and only if they are open.
    for (int slot : {kPeptideMsmsSlot, kPeptideChargeSlot})
        if (ChildWindow* window = child(slot)) qt::sendNotice(window, qt::SelectionNotice{p->start, p->end}.encode());
}

void TPeptideForm::highlightParent() {
    // Toggles the parent's underline whatever the sync box says.
    if (const PeptideRecord* p = selectedPeptide(false))
        sendToParent(qt::UnderlineRangeNotice{p->start, p->end, qt::UnderlineMode::Toggle}.encode());
}

void TPeptideForm::sortBySection(int section) {
    // The clicked column's code is mapped to a sort order; the sorter reorders peptides_ in place.
    sorter_.click(peptides_.peptides, SortOrderOf(model_->codeOf(section)), record_.sequence());
    model_->setCurrentSort(sorter_.current());
    model_->reset();
    // Header data is refreshed so the titles show the new current sort.
    model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

void TPeptideForm::setColumnOfSection(int section, int code) {
    // Codes outside 1..kPeptideColumnCodes are ignored.
    if (code < 1 || code > kPeptideColumnCodes) return;
    std::array<int, kPeptideColumnSlots>& active = activeColumns();
    std::vector<int> used;
    for (int c : active)
        if (c) used.push_back(c);
    // Section 0 is the number column, so section k replaces the k-th used code. Any other section
    // appends the code while a slot is free; a full array leaves everything unchanged. For
    // example, {3,5,0,0} with section 2 and code 7 gives {3,7,0,0}, and with section 0 gives
    // {3,5,7,0}.
    if (section >= 1 && section <= static_cast<int>(used.size())) used[static_cast<size_t>(section - 1)] = code;
    else if (used.size() < active.size()) used.push_back(code);
    else return;
    // Zero-filling before the copy keeps the used codes packed at the front.
    active.fill(0);
    std::copy(used.begin(), used.end(), active.begin());
    const std::string letters = PeptideColumnLetters(active);
    (alternate_ ? globalSettings().peptide.altColumns : globalSettings().peptide.columns) = letters;
    WriteSettingText("PEPTIDE", alternate_ ? "ALTPEPCOLDISP" : "PEPCOLDISP", letters);
    applyColumns();
}

namespace {

// Checks the command and the button of one toggle alike without running it twice.
void syncToggle(QWidget* window, const char* button, const QString& command, bool on) {
    // The blocker keeps setChecked from emitting toggled, so the handler that called syncToggle
    // does not run a second time.
    if (auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button))) {
        const QSignalBlocker blocker(b);
        b->setChecked(on);
    }
    // An empty command skips the menu, and only a TPeptideForm is searched for the matching
    // action.
    if (auto* form = qobject_cast<TPeptideForm*>(window); form && !command.isEmpty())
        if (QAction* action = form->command(command)) {
            const QSignalBlocker blocker(action);
            action->setChecked(on);
        }
}

}  // namespace

void TPeptideForm::setAlternate(bool on) {
    // The flag is set before applyColumns because activeColumns reads it.
    alternate_ = on;
    syncToggle(this, "AltDispBtn", QStringLiteral("Alternate display"), on);
    applyColumns();
}

void TPeptideForm::setMonoisotopic(bool on) {
    // The mass type is changed on the model's display, which the alternative-mass lambda and the
    // export read as well.
    model_->display().massType = on ? kMonoMass : kAverageMass;
    syncToggle(this, "AvMonoBtn", {}, on);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("AvMonoBtn"))) b->setText(on ? QStringLiteral("Mo.") : QStringLiteral("Av."));
    rebuildRows();
}

void TPeptideForm::setLowMass(bool on) {
    syncToggle(this, "LowMsBtn", {}, on);
    // A null cutoff shows every peptide again.
    model_->setLowMass(on ? std::optional<double>(environment_.defaults.lowMassCutoff) : std::nullopt);
    rebuildRows();
}

void TPeptideForm::setThreeLetter(bool on) {
    syncToggle(this, "btn1_3", QStringLiteral("1/3 letter residue"), on);
    model_->setThreeLetter(on);
    rebuildRows();
}

void TPeptideForm::setYIonTitle(bool on) {
    model_->setYIonTitle(on);
    rebuildRows();
}

void TPeptideForm::showModificationPane(bool on) {
    syncToggle(this, "PepModBtn", {}, on);
    // Shown before refreshPane, which does nothing while the pane is hidden.
    pane_->setVisible(on);
    refreshPane();
}

void TPeptideForm::refreshPane() {
    // isVisibleTo(this) asks about the pane's own state, so the check holds even while the window
    // itself is hidden.
    if (!pane_->isVisibleTo(this)) return;
    pane_->clear();
    const PeptideRecord* p = selectedPeptide(false);
    if (!p) return;
    // Lines come from the selected peptide, the current column codes and display, with sequences
    // written the way the table writes them.
    const auto lines = PartialModificationPane(record_, masses_, *p, model_->columnCodes(), model_->display(),
                                               [this](const PeptideRecord& peptide) { return model_->sequenceText(peptide); });
    for (const PeptideTextLine& line : lines) {
        auto* item = new QListWidgetItem(QString::fromUtf8(line.text.c_str()), pane_);
        if (line.blue) item->setForeground(kPaneBlue);
    }
}

void TPeptideForm::selectFont() {
    QFontDialog dialog(table_->font(), this);
    // A cancelled dialog leaves both fonts as they are.
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    table_->setFont(dialog.selectedFont());
    pane_->setFont(dialog.selectedFont());
    // The row height and column widths are set again because both depend on the font.
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 4);
    table_->resizeColumnsToContents();
}

QString TPeptideForm::copyToClipboard() {
    // The tab flag of the display settings chooses tab-separated output.
    const bool tabs = environment_.defaults.displayFlags & kDisplayTableTab;
    const std::string text = CopyPeptideText(model_->shownPeptides(), model_->columnCodes(), model_->display(),
                                             [this](const PeptideRecord& p) { return model_->sequenceText(p); }, tabs);
    copyText(text);
    messages().showTransient("Peptide list copied to clipboard", kTransientTicks);
    // The text is returned decoded; handleNotice ignores it.
    return qt::fromCp1252(text);
}

QString TPeptideForm::copySpecial() {
    TCopySelBox box(model_->columns(), model_->display(), this);
    // A cancelled dialog copies nothing and returns an empty string.
    if (qt::runModal(box) != QDialog::Accepted) return {};
    return copySpecial(box.choice());
}

QString TPeptideForm::copySpecial(const CopySpecialChoice& choice) {
    std::vector<PeptideRecord> rows;
    if (choice.selectedOnly) {
        // With "selected only" and no selection, the list stays empty and an empty selection is
        // what gets copied.
        if (const PeptideRecord* p = selectedPeptide(false)) rows.push_back(*p);
    } else {
        rows = model_->shownPeptides();
    }
    const bool tabs = environment_.defaults.displayFlags & kDisplayTableTab;
    const std::string text = CopySpecialText(choice, rows, model_->columnCodes(), model_->display(),
                                             [this](const PeptideRecord& p) { return model_->sequenceText(p); }, tabs,
                                             record_, session_.request().enzymeName);
    copyText(text);
    // Only the mass list and sequence items announce the copy; the others copy silently.
    if (choice.item == CopySpecialChoice::MassList) messages().showTransient("Mass list copied to clipboard", kTransientTicks);
    else if (choice.item == CopySpecialChoice::Sequences)
        messages().showTransient("Peptide sequence list copied to clipboard", kTransientTicks);
    return qt::fromCp1252(text);
}

qt::ChildWindow* TPeptideForm::openFragments() {
    // Falls back to the first peptide, so the window opens without a selection; an empty list
    // opens nothing.
    const PeptideRecord* p = selectedPeptide(true);
    if (!p) return nullptr;
    // The range is taken before the window is opened and sent to it, whether it was just made or
    // raised.
    const int first = p->start, last = p->end;
    if (!raiseChild(kPeptideMsmsSlot)) openResult(WindowKind::Fragments, kPeptideMsmsSlot);
    ChildWindow* fragments = child(kPeptideMsmsSlot);
    if (fragments) qt::sendNotice(fragments, qt::SelectionNotice{first, last}.encode());
    return fragments;
}

qt::ChildWindow* TPeptideForm::openCharge() {
    const PeptideRecord* p = selectedPeptide(false);
    // An open charge window is raised and sent the current selection rather than rebuilt.
    if (ChildWindow* open = child(kPeptideChargeSlot)) {
        raiseChild(kPeptideChargeSlot);
        if (p) qt::sendNotice(open, qt::SelectionNotice{p->start, p->end}.encode());
        return open;
    }
    // Named only while the window is made: it copies the list, which a later sort reorders.
    ScopedParentPeptides peptides(&peptides_.peptides, p);
    return openResult(WindowKind::PeptideCharge, kPeptideChargeSlot);
}

void TPeptideForm::openPeptideInfo() {
    const PeptideRecord* p = selectedPeptide(false);
    // Unlike the MS/MS command, this needs a real selection.
    if (!p) {
        showError("Select peptide to display before pressing info!");
        return;
    }
    // A modal dialog: the list it steps through is its own copy.
    ScopedParentPeptides peptides(&peptides_.peptides, p);
    ScopedParentSequence parent(&record_);
    // The three-letter flag is set as a property only while the dialog is made, then cleared with
    // an empty QVariant.
    setProperty(kThreeLetterProperty, model_->threeLetter());
    windowFactory().make(WindowKind::PeptideInformation, this);
    setProperty(kThreeLetterProperty, QVariant());
}

qt::ChildWindow* TPeptideForm::openHplcTrace() {
    // No list is named for this window.
    if (raiseChild(kPeptideHplcSlot)) return child(kPeptideHplcSlot);
    return openResult(WindowKind::HplcTrace, kPeptideHplcSlot);
}

qt::ChildWindow* TPeptideForm::openSimulatedSpectrum() {
    // The spectrum window's slot number is local to this method.
    constexpr int kSpectrumSlot = 10;
    if (raiseChild(kSpectrumSlot)) return child(kSpectrumSlot);
    // Every peptide of the list as it stands; the window copies them while it is made.
    ScopedParentPeptides peptides(&peptides_.peptides, selectedPeptide(false));
    return openResult(WindowKind::SimulatedSpectrum, kSpectrumSlot);
}

qt::ChildWindow* TPeptideForm::openGlycosylation() {
    // The sequons are marked first; the window lists the peptides that hold a marked residue.
    const std::vector<int> sequons = FindSequons(record_.sequence());
    // Only the first kMaxMarks sequon positions are kept as marks. The marks are set even when the
    // window already exists and is only raised.
    record_.markCount = static_cast<int16_t>(std::min<size_t>(sequons.size(), kMaxMarks));
    for (int k = 0; k < record_.markCount; ++k) record_.marks[static_cast<size_t>(k)] = static_cast<int16_t>(sequons[static_cast<size_t>(k)]);
    if (raiseChild(kPeptideGlycosylationSlot)) return child(kPeptideGlycosylationSlot);
    ScopedParentPeptides peptides(&peptides_.peptides, selectedPeptide(false));
    return openResult(WindowKind::Glycosylation, kPeptideGlycosylationSlot);
}

void TPeptideForm::peptideAsNewProtein() {
    const PeptideRecord* p = selectedPeptide(true);
    // Nothing happens without a peptide or without a sequence-window kind in the factory.
    if (!p || !windowFactory().has(WindowKind::SequenceWindow)) return;
    // The pending sequence is reset with this table's terminals before the fragment's start-to-end
    // stretch is stored in it.
    ResetPendingSequence(masses_.terminals, "");
    PendingSequence().record = SequenceFragment(record_, p->start, p->end, masses_.terminals);
    windowFactory().make(WindowKind::SequenceWindow, this);
}

void TPeptideForm::removePartials() {
    // Without partials there is nothing to remove; the user is told so.
    if (summary_.partialsUsed <= 0) {
        showInformation(kNoPartialsMessage);
        return;
    }
    // The overlap definitions offered depend on the request's specificity.
    TOverlapDlg dialog(OverlapDefinitions(session_.request().specificity), this);
    // A cancel or an empty definition leaves the list as it is.
    if (qt::runModal(dialog) != QDialog::Accepted || dialog.definition().empty()) return;
    const int removed = RemovePartials(record_, peptides_, dialog.definition(), masses_);
    // A negative count means the definition was not a valid rule; the list is not rebuilt.
    if (removed < 0) {
        showError(CleavageStatusMessage(CleavageStatus::InvalidRule, dialog.definition()));
        return;
    }
    rebuildRows();
}

void TPeptideForm::loadAlternativeMasses() {
    // Any old table is dropped first, so a removed or missing file leaves no alternative masses.
    altTable_.reset();
    if (environment_.peptide.altMassFile.empty()) return;
    // The file is looked up in the system folder without regard to case.
    const std::optional<std::string> path = findFileNoCase(environment_.systemFolder, environment_.peptide.altMassFile);
    if (!path) return;
    // The alternative table starts as a copy of masses_, and the file's values are loaded over it.
    altTable_ = std::make_unique<MassTable>(masses_);
    LoadMassFile(*altTable_, *path);
}

void TPeptideForm::recompute() {
    // The order matters: new settings, then the table, the alternative table and the session
    // environment, before the values are computed again.
    environment_ = PeptideWindowEnvironment::FromProgram();
    masses_ = globalMassTable();
    loadAlternativeMasses();
    session_.setEnvironment(digestEnvironment());
    // The list keeps its order, its removed partials and its numbers; only the values are new.
    session_.refreshValues(record_, peptides_.peptides);
    // The proton follows the new element table, so MH+ values and exports use it.
    model_->display().proton = masses_.elements.protonMass;
    rebuildRows();
}

bool TPeptideForm::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        // These three notices are handled here; all others go to tBaseSeq.
        case qt::Notification::MassesChanged: recompute(); return true;
        case qt::Notification::CopyToClipboard: copyToClipboard(); return true;
        case qt::Notification::PrintWindow: print(); return true;
        default: return tBaseSeq::handleNotice(notice);
    }
}

// --- Printing -------------------------------------------------------------------------------------------------

CleavageReportOptions TPeptideForm::reportOptions() const {
    // altTerminals holds the N-terminal index in its low nibble and the C-terminal one in the high
    // nibble, each clamped to the last group. For example, 0x21 gives N group 1 and C group 2.
    const PeptideSettings& peptide = environment_.peptide;
    CleavageReportOptions options;
    options.chargeAtPh = peptide.chargeAtPh;
    options.pkSet = PkSetFromAdvanced(environment_.defaults.advanced);
    options.altMassFile = peptide.altMassFile;
    options.altMassState = peptide.altMassState;
    const size_t n = std::min<size_t>(peptide.altTerminals & 0x0F, kTerminalGroups - 1);
    const size_t c = std::min<size_t>(peptide.altTerminals >> 4, kTerminalGroups - 1);
    // Terminal names come from the alternative table when one is loaded.
    const MassTable& table = altTable_ ? *altTable_ : masses_;
    options.altNTerminal = table.terminals.nTerminal[n].name;
    options.altCTerminal = table.terminals.cTerminal[c].name;
    return options;
}

std::vector<PeptideTextLine> TPeptideForm::reportLines(const CleavageReportOptions& options, bool threeLetter) const {
    // The three-letter choice comes from the print dialog, independent of what the table shows.
    auto sequence = [this, threeLetter](const PeptideRecord& p) { return model_->sequenceText(p, threeLetter); };
    return CleavageReportLines(record_, masses_, session_.request(), summary_.partialsUsed, model_->shownPeptides(),
                               model_->columnCodes(), model_->display(), sequence, options);
}

namespace {

qt::PrintBody reportBody(std::vector<PeptideTextLine> lines, PrintedSequence sequence, int points) {
    // The lines and the sequence are moved into the body; the bool argument is not read.
    return [lines = std::move(lines), sequence = std::move(sequence), points](PrintPage& page, bool) {
        PrintHeader(page, "Cleavage report", &sequence);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, points);
        // Half a line of space below the header before the report lines.
        page.y += page.heightXy / 2;
        for (const PeptideTextLine& line : lines) {
            PrintStyledLine(page, line.text, page.heightXy, 0, line.bold ? PrintFontStyle::Bold : PrintFontStyle::Normal);
            if (!line.right.empty()) {
                // Right-hand text is aligned to the right margin, e.g. a page width of 2000, a
                // left margin of 100 and a text width of 300 give x = 1500; a negative x is
                // clamped to 0.
                const int x = page.device->pageWidth() - 2 * page.left - page.device->textWidth(line.right);
                PrintSegment(page, line.right, 0, std::max(x, 0), false);
            }
        }
    };
}

}  // namespace

void TPeptideForm::print() {
    TPrintPepDlg dialog(this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    CleavageReportOptions options = reportOptions();
    options.composition = dialog.composition();
    options.partialModifications = dialog.partialModifications();
    options.comment = dialog.comment();
    QPrinter& printer = qt::currentPrinter();
    // The orientation is saved before printing and restored after, so a change made for this print
    // does not carry over.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    qt::printWithOptions(this, qt::toCp1252(windowTitle()),
                         reportBody(reportLines(options, dialog.threeLetter()), {record_.id, record_.name}, dialog.fontSize()));
    printer.setPageOrientation(orientation);
}

// --- Dialogs --------------------------------------------------------------------------------------------------

TCopySelBox::TCopySelBox(const std::vector<int>& columns, const PeptideDisplay& display, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Copy funktion"));
    auto* layout = new QVBoxLayout(this);
    auto* itemsBox = new QGroupBox(QStringLiteral("Select items to copy"), this);
    auto* itemsLayout = new QVBoxLayout(itemsBox);
    items_ = new QButtonGroup(this);
    int id = 0;
    // The button ids 0 to 4 are cast to CopySpecialChoice::Item in choice(), so this order has to
    // follow that enum.
    for (const char* text : {"Copy peptide(s)", "Copy columns", "Copy mass list", "Copy peptide sequence(s)", "Copy as coverage file"}) {
        auto* radio = new QRadioButton(caption(text), itemsBox);
        items_->addButton(radio, id++);
        itemsLayout->addWidget(radio);
    }
    items_->button(0)->setChecked(true);
    layout->addWidget(itemsBox);
    auto* columnsBox = new QGroupBox(QStringLiteral("Select columns to copy"), this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    std::vector<int> codes = columns;
    // The sequence is offered as an extra column code after the table's own columns.
    codes.push_back(kSequenceSection);
    for (int code : codes) {
        const QString title = code == kSequenceSection ? QStringLiteral("Sequence")
                                                       : QString::fromUtf8(PeptideColumnTitle(code, display).c_str()).trimmed();
        auto* box = new QCheckBox(title, columnsBox);
        box->setChecked(true);
        columnsLayout->addWidget(box);
        columnBoxes_.emplace_back(code, box);
    }
    layout->addWidget(columnsBox);
    auto* chargeBox = new QGroupBox(QStringLiteral("Charge state (mass list)"), this);
    auto* chargeLayout = new QVBoxLayout(chargeBox);
    charges_ = new QButtonGroup(this);
    // Charge ids start at 1: the checked id is the highest charge state, from 1 to 3.
    id = 1;
    for (const char* text : {"singly", "singly + doubly", "singly + double + triply"}) {
        auto* radio = new QRadioButton(caption(text), chargeBox);
        charges_->addButton(radio, id++);
        chargeLayout->addWidget(radio);
    }
    charges_->button(1)->setChecked(true);
    layout->addWidget(chargeBox);
    selectedOnly_ = new QCheckBox(QStringLiteral("Copy selected items only"), this);
    layout->addWidget(selectedOnly_);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(ok);
}

CopySpecialChoice TCopySelBox::choice() const {
    CopySpecialChoice choice;
    // With no button checked, checkedId is -1 and the first item is used.
    choice.item = static_cast<CopySpecialChoice::Item>(std::max(items_->checkedId(), 0));
    for (const auto& [code, box] : columnBoxes_)
        if (box->isChecked()) choice.columns.push_back(code);
    // With no charge checked, the choice is singly charged.
    choice.charges = std::max(charges_->checkedId(), 1);
    choice.selectedOnly = selectedOnly_->isChecked();
    return choice;
}

void TCopySelBox::setItem(CopySpecialChoice::Item item) { items_->button(item)->setChecked(true); }
// Values outside 1..3 are clamped, so 5 ticks triply.
void TCopySelBox::setCharges(int charges) { charges_->button(std::clamp(charges, 1, 3))->setChecked(true); }
void TCopySelBox::setSelectedOnly(bool on) { selectedOnly_->setChecked(on); }
void TCopySelBox::tickColumn(int code, bool on) {
    // Every box with the given code is set, not only the first.
    for (const auto& [c, box] : columnBoxes_)
        if (c == code) box->setChecked(on);
}

TPrintPepDlg::TPrintPepDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print peptide parameters"));
    auto* layout = new QVBoxLayout(this);
    composition_ = new QCheckBox(QStringLiteral("&Include composition"), this);
    partials_ = new QCheckBox(QStringLiteral("Include &partial modifications"), this);
    colour_ = new QCheckBox(QStringLiteral("&Colour"), this);
    threeLetter_ = new QCheckBox(QStringLiteral("&Three-letter code"), this);
    for (QCheckBox* box : {composition_, partials_, colour_, threeLetter_}) layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("Comment:"), this));
    comment_ = new QLineEdit(this);
    // The comment is limited to 80 characters.
    comment_->setMaxLength(80);
    layout->addWidget(comment_);
    size_ = new QComboBox(this);
    // Each entry carries its point size as data, which fontSize reads; index 1 makes 9 pt the
    // default.
    for (int points : {8, 9, 10, 11}) size_->addItem(QStringLiteral("%1 pt").arg(points), points);
    size_->setCurrentIndex(1);
    layout->addWidget(size_);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(ok);
}

bool TPrintPepDlg::composition() const { return composition_->isChecked(); }
bool TPrintPepDlg::partialModifications() const { return partials_->isChecked(); }
bool TPrintPepDlg::colour() const { return colour_->isChecked(); }
bool TPrintPepDlg::threeLetter() const { return threeLetter_->isChecked(); }
// The comment is handed on in CP1252.
std::string TPrintPepDlg::comment() const { return qt::toCp1252(comment_->text()); }
int TPrintPepDlg::fontSize() const { return size_->currentData().toInt(); }

// --- Making the window ----------------------------------------------------------------------------------------

TCleaveBox& cleaveBox() {
    // The enzyme list is refreshed from the settings on every call; the box is made on the first
    // call only and is kept for later calls.
    static EnzymeList enzymes;
    static TCleaveBox* box = nullptr;
    enzymes = EnzymeList::fromSettings(globalSettings());
    if (!box) box = new TCleaveBox(globalMassTable(), enzymes);
    return *box;
}

namespace {

// The request of a digest command, or none when the user cancelled it.
std::optional<DigestRequest> requestFor(DigestCommand command, int missed) {
    TCleaveBox& box = cleaveBox();
    // A separate list from the settings, read by the preset path below.
    EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    using Kind = DigestCommand::Kind;
    if (command.kind == Kind::EnzymeDialog || command.kind == Kind::OtherDialog) {
        // The dialog opens on the automatic page for the enzyme command, otherwise on the other
        // page.
        box.activate(command.kind == Kind::EnzymeDialog ? CleaveDialogModel::kAutomaticPage : CleaveDialogModel::kOtherPage);
        const int answer = qt::runModal(box);
        // The Edit button may have changed the list, which belongs to the settings, OK or not.
        box.enzymes().storeIn(globalSettings());
        // A cancel, or an OK without a request, gives no request.
        if (answer != QDialog::Accepted || !box.request()) return std::nullopt;
        return box.request();
    }
    if (command.kind == Kind::Preset) {
        // The other values of the dialog as they stand.
        CleaveDialogModel& model = box.model();
        // A preset picks its row and missed-cleavage count; every other value of the dialog stays
        // as it was left.
        model.page = CleaveDialogModel::kAutomaticPage;
        model.row = command.presetRow;
        model.partials = missed;
        return model.request(enzymes);
    }
    if (command.kind == Kind::ImportedList) {
        // An imported list gets a request that carries only the manual enzyme name.
        DigestRequest request;
        request.enzymeName = kManualEnzymeName;
        showInformation(kImportedListNotice);
        return request;
    }
    // Any other kind, including a picked manual digest, gets no request here.
    return std::nullopt;
}

}  // namespace

qt::ChildWindow* MakePeptideWindow(tBaseSeq* opener) {
    // Without an opener there is no record to digest.
    if (!opener) return nullptr;
    // Opened by kind without a digest command: the cleavage dialog, never the imported-list route, which only
    // the import of a peptide list asks for.
    const QVariant asked = opener->property(kDigestCommandProperty);
    // Without a command property, command code 1 is used.
    const DigestCommand command = DigestCommandOf(asked.isValid() ? asked.toInt() : 1);
    const int missed = opener->property(kDigestMissedProperty).toInt();
    const QVariant askedSlot = opener->property(kDigestSlotProperty);
    // Without a slot property, the default slot of the peptide window kind is used.
    const int slot = askedSlot.isValid() ? askedSlot.toInt() : SequenceWindowSlot(WindowKind::Peptides);
    // The manual digest the dialog asked for waits while its sites are picked on the sequence.
    static std::optional<DigestRequest> waitingManual;
    std::optional<DigestRequest> request;
    if (command.kind == DigestCommand::Kind::ManualPicked) {
        // The exchange empties the waiting request, so a second picked command without a new
        // dialog makes no window.
        request = std::exchange(waitingManual, std::nullopt);
        if (!request) return nullptr;
    } else {
        request = requestFor(command, missed);
    }
    // A request with no specificity is accepted only for a manual digest.
    if (!request || (request->specificity.empty() && !request->manual())) return nullptr;
    SequenceRecord& record = opener->record();
    const bool fromDialog = command.kind == DigestCommand::Kind::EnzymeDialog || command.kind == DigestCommand::Kind::OtherDialog;
    // A manual request from the dialog without pre-cleavage starts site picking on the record. It
    // stores the request, marks the opener and returns no window; the later picked command resumes
    // from here.
    if (fromDialog && request->manual() && !(request->options & kManualPreCleavage)) {
        StartManualCleavage(record);
        waitingManual = request;
        opener->setProperty(kManualPickingProperty, true);
        return nullptr;
    }
    // A manual digest cuts where the list already cuts (an imported list's boundaries, the last digest's
    // sites), after a search for the sites of its specificity when pre-cleavage was asked for.
    if (request->manual() && (request->options & kManualPreCleavage))
        findCleavageSites(record, request->specificity, request->noCleaveIfModified, globalMassTable());
    else if (request->manual() && CleavageSites(record).empty())
        StartManualCleavage(record);
    // A fresh session with the global environment digests the record.
    RecordDigest digest = DigestSession(GlobalDigestEnvironment(), *request).digestRecord(record);
    // Every notice of the digest is shown before its status is checked.
    for (const DigestNotice& notice : DigestSession::NoticesOf(digest)) messages().show(notice.severity, notice.text);
    // Only an invalid rule stops the window; other statuses still show the list.
    if (digest.status == CleavageStatus::InvalidRule) return nullptr;
    PeptideList peptides = std::move(digest.peptides);
    // The maker runs while the opener's record is the parent sequence: the window copies it, sites and all.
    return new TPeptideForm(std::move(peptides), *request, std::move(digest), slot);
}

}  // namespace korva
