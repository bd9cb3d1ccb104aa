/*
 * Edits a MassSearchRequest: a fixed grid of kMaxPeaks rows (mass, OK check, label) on the left
 * and the search options on the right. showRequest fills the widgets from a request, and
 * showEntries rebuilds every grid item from a PeakList. gridList reads the grid back, keeping the
 * exact mass of any cell whose text is unchanged. Paste, load, edit and clear all pass through
 * showEntries; the row commands rewrite the existing items in place. accept turns the checked rows
 * and the options into a new request, stores it in the global settings, and only then closes the
 * dialog.
 */
#include "ms/ui/mass_search_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/settings.h"
#include "digest/enzyme_list.h"
#include "ms/peak_enable.h"
#include "ms/ui/difference_table_window.h"
#include "ms/ui/dual_list_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/peak_file.h"

namespace korva {

namespace {

// Grid columns; every row has an item in each of them once showEntries has run.
enum Column { kMassColumn = 0, kOkColumn = 1, kLabelColumn = 2 };
// A row's ion state is kept with its mass; a typed row has none and counts as the ion type the dialog shows.
constexpr int kIonStateRole = Qt::UserRole + 1;
// A marker kept in the mass item's ion-state role. It lies outside the -1..1 that usableEntries
// gives typed rows from the ion buttons.
constexpr int kTypedRow = 99;
// The exact value of a loaded mass, which the grid shows with four decimals only.
constexpr int kExactMassRole = Qt::UserRole + 2;

// gridList compares a cell's text with this form of its exact mass to tell whether the user has
// retyped it.
QString massText(double mass) { return QString::number(mass, 'f', 4); }

}  // namespace

// ppm_ must be set before build, which uses it to choose the precision label and range.
// showRequest needs the widgets that build creates.
TMSsearchDlg::TMSsearchDlg(const MassSearchRequest& initial, QWidget* parent) : QDialog(parent), request_(initial) {
    const Settings& settings = globalSettings();
    ppm_ = settings.defaults.displayFlags & kDisplayDiffAsPpm;
    systemFolder_ = settings.folders.systemFolder;
    build();
    showRequest(initial);
}

void TMSsearchDlg::build() {
    setWindowTitle(QStringLiteral("Search for mass"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Mass list:")));
    // The row count is fixed; inserting or deleting a line shifts the contents instead of adding
    // or removing rows.
    grid_ = new QTableWidget(kMaxPeaks, 3, this);
    grid_->setObjectName(QStringLiteral("massGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Mass"), QStringLiteral("OK"), QStringLiteral("Label")});
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setColumnWidth(kMassColumn, 100);
    grid_->setColumnWidth(kOkColumn, 36);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("O&K all"), this, [this] { rowCommand(RowCommand::CheckAll); });
        menu.addAction(QStringLiteral("&Invert OK"), this, [this] { rowCommand(RowCommand::InvertChecks); });
        menu.addAction(QStringLiteral("I&nsert line"), this, [this] { rowCommand(RowCommand::InsertLine); });
        menu.addAction(QStringLiteral("&Delete line"), this, [this] { rowCommand(RowCommand::DeleteLine); });
        menu.addAction(QStringLiteral("&Clear table"), this, [this] { rowCommand(RowCommand::ClearTable); });
        menu.exec(grid_->viewport()->mapToGlobal(at));
    });
    left->addWidget(grid_, 1);
    left->addWidget(new QLabel(QStringLiteral("Mass list info:")));
    info_ = new QLineEdit(this);
    info_->setMaxLength(40);
    left->addWidget(info_);
    auto* listButtons = new QGridLayout;
    int at = 0;
    // Places the buttons three to a row in the order added, so the six buttons fill two rows.
    auto addButton = [&](const char* text, auto slot) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        connect(button, &QPushButton::clicked, this, slot);
        listButtons->addWidget(button, at / 3, at % 3);
        ++at;
    };
    addButton("P&aste", [this] { pasteMasses(); });
    addButton("&Load", [this] {
        qt::DialogRequest ask;
        ask.title = QStringLiteral("Load mass list");
        ask.filters = {QStringLiteral("Peptide mass list (*.pep *.pkm *.lst *.cts)"), QStringLiteral("Massml (*.massml)"),
                       QStringLiteral("XML mass list (*.xml)"), QStringLiteral("Peak report (*.lst)"),
                       QStringLiteral("Peak table (*.pk*)"), QStringLiteral("Text files (*.txt)"),
                       QStringLiteral("Spectrum files, precursors (*.mgf *.mzML *.mzXML *.gz)"),
                       QStringLiteral("All files (*)")};
        if (const auto answer = qt::askUser(this, ask)) loadMasses(answer->path);
    });
    addButton("&Save", [this] {
        qt::DialogRequest ask;
        ask.kind = qt::DialogRequest::Kind::SaveFile;
        ask.title = QStringLiteral("Save mass list");
        ask.filters = {QStringLiteral("Peptide list (*.pep)")};
        if (const auto answer = qt::askUser(this, ask)) saveMasses(answer->path);
    });
    addButton("&Edit", [this] { editMasses(); });
    addButton("&Copy", [this] { copyMasses(); });
    addButton("Clea&r", [this] { clearMasses(); });
    left->addLayout(listButtons);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* massType = new QGroupBox(QStringLiteral("M&ass type"), this);
    auto* massTypeLayout = new QVBoxLayout(massType);
    average_ = new QRadioButton(QStringLiteral("Average"), massType);
    mono_ = new QRadioButton(QStringLiteral("Monoisotopic"), massType);
    massTypeLayout->addWidget(average_);
    massTypeLayout->addWidget(mono_);
    right->addWidget(massType);

    auto* ion = new QGroupBox(QStringLiteral("&Ion type"), this);
    auto* ionLayout = new QVBoxLayout(ion);
    const char* ionNames[] = {"M - H", "M", "M + H"};
    for (int i = 0; i < 3; ++i) {
        ions_[i] = new QRadioButton(QString::fromLatin1(ionNames[i]), ion);
        ionLayout->addWidget(ions_[i]);
    }
    multiCharged_ = new QCheckBox(QStringLiteral("M&ulticharged"), ion);
    ionLayout->addWidget(multiCharged_);
    right->addWidget(ion);

    auto* precisionRow = new QHBoxLayout;
    auto* precisionLabel = new QLabel(ppm_ ? QStringLiteral("&Precision in ppm") : QStringLiteral("&Precision (%)"), this);
    precision_ = new QDoubleSpinBox(this);
    if (ppm_) {
        // Typed freely down to 0.1 ppm; the arrows step by 10.
        precision_->setRange(0.1, 1000);
        precision_->setDecimals(1);
        precision_->setSingleStep(10);
    } else {
        precision_->setRange(0.0001, 100);
        precision_->setDecimals(4);
        precision_->setSingleStep(0.1);
    }
    precisionLabel->setBuddy(precision_);
    precisionRow->addWidget(precisionLabel);
    precisionRow->addWidget(precision_);
    right->addLayout(precisionRow);

    auto* fit = new QGroupBox(QStringLiteral("Fit to en&zyme"), this);
    auto* fitLayout = new QVBoxLayout(fit);
    enzyme_ = new QComboBox(fit);
    enzyme_->addItem(QStringLiteral("None"));
    const EnzymeList enzymes = EnzymeList::fromSettings(globalSettings());
    // The enzyme slots are numbered from 1, with "None" at index 0, so the combo index matches the
    // value stored in request.enzyme.
    for (int slot = 1; slot <= kEnzymeSlots; ++slot) enzyme_->addItem(qt::fromCp1252(enzymes.slot(slot).name));
    fitLayout->addWidget(enzyme_);
    exactFits_ = new QRadioButton(QStringLiteral("Exact fits only"), fit);
    markFits_ = new QRadioButton(QStringLiteral("Mark fits"), fit);
    fitLayout->addWidget(exactFits_);
    fitLayout->addWidget(markFits_);
    right->addWidget(fit);

    auto* mods = new QGroupBox(QStringLiteral("&Modifications"), this);
    auto* modsLayout = new QGridLayout(mods);
    modFile_ = new QComboBox(mods);
    for (const std::string& name : ScreenFileChoices(systemFolder_, "*.MOD")) modFile_->addItem(qt::fromCp1252(name));
    modsLayout->addWidget(modFile_, 0, 0, 1, 2);
    auto* editMods = new QPushButton(QStringLiteral("E&dit..."), mods);
    editMods->setEnabled(false);   // the modification table editor is not part of this window yet
    modsLayout->addWidget(editMods, 0, 2);
    modsLayout->addWidget(new QLabel(QStringLiteral("Max. count"), mods), 1, 0);
    maxMods_ = new QSpinBox(mods);
    maxMods_->setRange(0, kMaxModificationCopies);
    modsLayout->addWidget(maxMods_, 1, 1);
    // Choosing a modification file while the count is 0 raises the count to 1, so the file takes
    // effect. accept applies the same rule, and treats index 0 as no file.
    connect(modFile_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0 && maxMods_->value() == 0) maxMods_->setValue(1);
    });
    right->addWidget(mods);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("Ave. to mono. switch (Da)"), this));
    switchMass_ = new QSpinBox(this);
    switchMass_->setRange(0, 100000);
    switchRow->addWidget(switchMass_);
    right->addLayout(switchRow);

    allWindows_ = new QCheckBox(QStringLiteral("Search all &windows"), this);
    right->addWidget(allWindows_);
    auto* diff = new QPushButton(QStringLiteral("MS di&ff"), this);
    connect(diff, &QPushButton::clicked, this, [this] { openDifferenceTable(); });
    right->addWidget(diff);
    right->addStretch(1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &TMSsearchDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TMSsearchDlg::reject);
    right->addWidget(box);
    layout->addLayout(right);
}

void TMSsearchDlg::showRequest(const MassSearchRequest& request) {
    (request.options & kSearchMonoisotopic ? mono_ : average_)->setChecked(true);
    ions_[static_cast<int>(request.ion())]->setChecked(true);
    multiCharged_->setChecked(request.options & kSearchMultiCharged);
    // The precision is first brought to percent: ppm is divided by 10000, and a tolerance in Da is
    // replaced by 0.1%. For example, 50 ppm becomes 0.005%, which is shown as 50 in ppm mode or
    // 0.005 in percent mode.
    double percent = request.tolerance.value;
    if (request.tolerance.unit == Tolerance::Unit::Ppm) percent /= 10000;
    if (request.tolerance.unit == Tolerance::Unit::Da) percent = 0.1;
    precision_->setValue(ppm_ ? percent * 10000 : percent);
    // Clamped so that an enzyme index beyond the slots loaded here still selects an entry.
    enzyme_->setCurrentIndex(std::clamp(request.enzyme, 0, enzyme_->count() - 1));
    (request.options & kSearchMarkFits ? markFits_ : exactFits_)->setChecked(true);
    const int file = modFile_->findText(qt::fromCp1252(request.modificationFile), Qt::MatchFixedString);
    // When the request's file is not found, findText gives -1, which falls back to index 0.
    modFile_->setCurrentIndex(std::max(file, 0));
    maxMods_->setValue(request.maxModifications);
    switchMass_->setValue(request.switchMass);
    info_->setText(qt::fromCp1252(request.info));
    PeakList list;
    // Entries beyond the list's capacity are dropped.
    for (size_t i = 0; i < request.entries.size() && i < list.entries.size(); ++i) list[i] = request.entries[i];
    showEntries(list);
}

void TMSsearchDlg::showEntries(const PeakList& list) {
    for (int row = 0; row < kMaxPeaks; ++row) {
        const Peak& peak = list[static_cast<size_t>(row)];
        // Rows at or below kCompactMassFloor count as empty: their cell is blank, they are checked
        // and they are marked typed, so a mass typed into them later is active.
        const bool filled = peak.mass > kCompactMassFloor;
        auto* mass = new QTableWidgetItem(filled ? massText(peak.mass) : QString());
        mass->setData(kIonStateRole, filled ? peak.ionState : kTypedRow);
        if (filled) mass->setData(kExactMassRole, peak.mass);
        grid_->setItem(row, kMassColumn, mass);
        auto* ok = new QTableWidgetItem;
        ok->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        ok->setCheckState(!filled || peak.on ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(row, kOkColumn, ok);
        grid_->setItem(row, kLabelColumn, new QTableWidgetItem(qt::fromCp1252(peak.label)));
    }
}

PeakList TMSsearchDlg::gridList() const {
    PeakList list;
    for (int row = 0; row < kMaxPeaks; ++row) {
        Peak& peak = list[static_cast<size_t>(row)];
        const QTableWidgetItem* mass = grid_->item(row, kMassColumn);
        const QString text = mass ? mass->text().trimmed() : QString();
        const QVariant exact = mass ? mass->data(kExactMassRole) : QVariant();
        // An untouched loaded mass keeps its full precision. For example, 1234.56789 shows as
        // "1234.5679"; while that text is unchanged the exact value is returned, and once it is
        // retyped the parsed text is used. Text that does not parse gives 0.
        peak.mass = exact.isValid() && massText(exact.toDouble()) == text ? exact.toDouble()
                                                                           : parseDouble(qt::toCp1252(text)).value_or(0);
        if (peak.mass < 0) peak.mass = 0;
        const QTableWidgetItem* ok = grid_->item(row, kOkColumn);
        // A row counts as on only when it holds a mass above the floor and its box is checked.
        peak.on = peak.mass > kCompactMassFloor && ok && ok->checkState() == Qt::Checked;
        if (const QTableWidgetItem* label = grid_->item(row, kLabelColumn)) peak.label = qt::toCp1252(label->text());
        peak.ionState = mass ? mass->data(kIonStateRole).toInt() : kTypedRow;
    }
    return list;
}

std::vector<Peak> TMSsearchDlg::usableEntries() const {
    // Defaults to M when no ion button is checked. Button indexes 0..2 become ion states -1..1, so
    // M + H gives 1; only typed rows take this value.
    int ion = 1;
    for (int i = 0; i < 3; ++i)
        if (ions_[i]->isChecked()) ion = i;
    std::vector<Peak> entries;
    const PeakList list = gridList();
    for (const Peak& row : list.entries) {
        if (!row.on) continue;
        Peak entry = row;
        if (row.ionState == kTypedRow) entry.ionState = ion - 1;
        entries.push_back(entry);
    }
    return entries;
}

void TMSsearchDlg::setMasses(const std::vector<double>& masses) {
    PeakList list;
    // Every mass becomes a typed row; masses beyond the list's capacity are dropped.
    for (size_t i = 0; i < masses.size() && i < list.entries.size(); ++i) list[i] = {masses[i], 0, 1, 0, kTypedRow, {}};
    showEntries(list);
}

void TMSsearchDlg::pasteMasses() {
    ClipboardText clipboard;
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) clipboard = {ClipboardText::State::Text, qt::toCp1252(text)};
    PeakList list;
    // When the clipboard is empty or holds no masses, the grid stays as it was.
    if (ReadClipboardPeaks(list, clipboard) <= 0) return;
    for (Peak& peak : list.entries) peak.ionState = kTypedRow;   // the clipboard says nothing of the ion
    showEntries(list);
}

bool TMSsearchDlg::loadMasses(const QString& path) {
    const std::string file = qt::toCp1252(path);
    const PeakFileType type = TestPeakFile(file);
    PeakList list;
    SpectrumChoice choice;
    // Spectrum file types, Mgf and every type after it in the enumeration, supply precursor
    // masses.
    if (type >= PeakFileType::Mgf) choice.by = SpectrumChoice::By::Precursors;
    // When the read fails or finds no masses, the grid stays as it was.
    if (ReadPeakFile(file, list, type, false, choice) <= 0) {
        showError("Error reading file: " + file);
        return false;
    }
    // Readers other than the spectrum ones say nothing of the ion: their masses count as the ion type shown.
    if (type < PeakFileType::Mgf)
        for (Peak& peak : list.entries) peak.ionState = kTypedRow;
    showEntries(list);
    return true;
}

bool TMSsearchDlg::saveMasses(const QString& path) {
    // The list file takes the precision in percent: 20 ppm is written as 0.002.
    const double percent = ppm_ ? precision_->value() / 10000 : precision_->value();
    return WritePeptideList(qt::toCp1252(path), gridList(), percent);
}

void TMSsearchDlg::editMasses() {
    PeakList list = gridList();
    // The list is compacted before the dual list dialog edits it.
    CompactPeakList(list);
    const double percent = ppm_ ? precision_->value() / 10000 : precision_->value();
    TDualListDlg dialog(list, systemFolder_, percent, this);
    dialog.setAdductMassType(mono_->isChecked() ? kPeakMassMono : kPeakMassAverage);
    // The dialog edits the list in place; the grid shows the result only when the user accepts.
    if (qt::runModal(dialog) == QDialog::Accepted) showEntries(list);
}

void TMSsearchDlg::copyMasses() {
    QString text;
    for (const Peak& peak : gridList().entries)
        if (peak.mass > kCompactMassFloor) text += massText(peak.mass) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

void TMSsearchDlg::openDifferenceTable() {
    std::vector<double> masses;
    for (const Peak& peak : gridList().entries)
        if (peak.mass > kCompactMassFloor) masses.push_back(peak.mass);
    // The difference window receives every filled mass, whatever its OK state.
    qt::ChildWindow::showInArea(new TcompMassDlg(std::move(masses), {}));
}

void TMSsearchDlg::clearMasses() { showEntries(PeakList{}); }

void TMSsearchDlg::rowCommand(RowCommand command) {
    // When there is no current row, the command acts on row 0.
    const int current = std::max(grid_->currentRow(), 0);
    switch (command) {
    case RowCommand::CheckAll:
    case RowCommand::InvertChecks:
        for (int row = 0; row < kMaxPeaks; ++row) {
            QTableWidgetItem* ok = grid_->item(row, kOkColumn);
            // Invert turns each checked box off and each other box on, blank rows included.
            const bool on = command == RowCommand::CheckAll || ok->checkState() != Qt::Checked;
            ok->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        break;
    case RowCommand::InsertLine:
    case RowCommand::DeleteLine: {
        // The grid keeps its 300 rows: a line goes in at the current row and the last falls off, or the reverse.
        PeakList list = gridList();
        std::vector<Peak> rows(list.entries.begin(), list.entries.end());
        if (command == RowCommand::InsertLine) {
            // Inserting at row 5 moves rows 5..298 down to 6..299 and drops the old row 299;
            // deleting does the reverse and adds a blank row at the end.
            rows.insert(rows.begin() + current, Peak{});
            rows.pop_back();
        } else {
            rows.erase(rows.begin() + current);
            rows.push_back({});
        }
        // Ion states are shifted in the same way as the rows, so each mass keeps its own state and
        // new blank rows are typed.
        std::vector<QVariant> states;
        for (int row = 0; row < kMaxPeaks; ++row) states.push_back(grid_->item(row, kMassColumn)->data(kIonStateRole));
        if (command == RowCommand::InsertLine) {
            states.insert(states.begin() + current, kTypedRow);
            states.pop_back();
        } else {
            states.erase(states.begin() + current);
            states.push_back(kTypedRow);
        }
        for (int row = 0; row < kMaxPeaks; ++row) {
            const Peak& peak = rows[static_cast<size_t>(row)];
            // The existing items are rewritten rather than replaced, because every row already has
            // one in each column.
            grid_->item(row, kMassColumn)->setText(peak.mass > kCompactMassFloor ? massText(peak.mass) : QString());
            grid_->item(row, kMassColumn)->setData(kExactMassRole, peak.mass > kCompactMassFloor ? QVariant(peak.mass) : QVariant());
            grid_->item(row, kMassColumn)->setData(kIonStateRole, states[static_cast<size_t>(row)]);
            grid_->item(row, kOkColumn)->setCheckState(peak.mass <= kCompactMassFloor || peak.on ? Qt::Checked : Qt::Unchecked);
            grid_->item(row, kLabelColumn)->setText(qt::fromCp1252(peak.label));
        }
        break;
    }
    case RowCommand::ClearTable: clearMasses(); break;
    }
}

bool TMSsearchDlg::searchAllWindows() const { return allWindows_->isChecked(); }

// With no checked mass the dialog shows an error and stays open.
void TMSsearchDlg::accept() {
    std::vector<Peak> entries = usableEntries();
    if (entries.empty()) {
        showError("No valid masses entered!");
        return;
    }
    MassSearchRequest request;
    request.options = 0;
    // M, the middle button, sets neither ion flag.
    if (ions_[0]->isChecked()) request.options |= kSearchIonMinusH;
    if (ions_[2]->isChecked()) request.options |= kSearchIonPlusH;
    if (mono_->isChecked()) request.options |= kSearchMonoisotopic;
    if (multiCharged_->isChecked()) request.options |= kSearchMultiCharged;
    if (markFits_->isChecked()) request.options |= kSearchMarkFits;
    // The tolerance keeps the unit the dialog shows; showRequest converts it back when the request
    // is shown again.
    request.tolerance = ppm_ ? Tolerance{Tolerance::Unit::Ppm, precision_->value()}
                             : Tolerance{Tolerance::Unit::Percent, precision_->value()};
    request.enzyme = enzyme_->currentIndex();
    request.modificationFile = modFile_->currentIndex() > 0 ? qt::toCp1252(modFile_->currentText()) : std::string();
    request.maxModifications = maxMods_->value();
    // A chosen modification file with a count of 0 is searched with a count of 1.
    if (!request.modificationFile.empty() && request.maxModifications == 0) request.maxModifications = 1;
    request.switchMass = switchMass_->value();
    // Capped at 40 bytes after encoding, in line with the 40-character limit on the info field.
    request.info = qt::toCp1252(info_->text()).substr(0, 40);
    // Every entry is set on, since usableEntries returned checked rows only.
    for (Peak& entry : entries) entry.on = 1;
    request.entries = std::move(entries);
    PrepareMassSearchEntries(request);
    request_ = std::move(request);
    // The request is stored in the global settings before the dialog closes.
    StoreMassSearchRequest(request_, globalSettings());
    QDialog::accept();
}

}  // namespace korva
