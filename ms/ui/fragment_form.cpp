#include "ms/ui/fragment_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/modification_apply.h"
#include "core/modification_table.h"
#include "core/settings.h"
#include "core/ui/terminus_dialog.h"
#include "core/ui/window_factory.h"
#include "ms/ui/chk_box_dialog.h"
#include "ms/ui/fragment_table_model.h"
#include "ms/ui/msms_graph.h"
#include "ms/ui/msms_setup_dialog.h"
#include "ms/ui/print_msms_dialog.h"
#include "platform/ini_file.h"
#include "platform/print_page.h"
#include "platform/qt/print_service.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

constexpr int kTransientTicks = 25;
constexpr int kPeptideDisplayAverageBit = 1u << 1;

// Draws a frame around the values the expected-ion marks point at.
class FrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(FragmentTableModel::kFramedRole).toBool()) return;
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 160), 1));
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

constexpr const char* kFragmentPrintTitle = "MS/MS fragmentation";

QString lfText(const std::string& crlf) {
    std::string lf;
    lf.reserve(crlf.size());
    for (char c : crlf)
        if (c != '\r') lf += c;
    return qt::fromCp1252(lf);
}

IonTable settingsIonTable(const ElementTable& elements) {
    IniFile file;
    file.load(globalSettings().settingsFile);
    return ReadIonTable(file, elements);
}

}  // namespace

Tms_fragmentForm::Tms_fragmentForm(int first, int last, QWidget* parent) : tBaseSeq(Source::Parent, parent) {
    const MassTable& table = globalMassTable();
    const Settings& settings = globalSettings();
    settingsFile_ = settings.settingsFile;
    session_ = std::make_unique<FragmentSession>(table, settingsIonTable(table.elements), table.elements.protonMass,
                                                 (settings.peptide.options & kPeptideDisplayAverageBit) ? kAverageMass
                                                                                                         : kMonoMass);
    {
        IniFile file;
        file.load(settingsFile_);
        recentLosses_ = ReadRecentLosses(file);
    }
    build();
    if (first > 0 && record_.length > 0) showRange(first, last);
    else refresh();
}

Tms_fragmentForm::~Tms_fragmentForm() {
    if (graph_) delete graph_;
}

void Tms_fragmentForm::build() {
    setWindowTitle(QStringLiteral("Ms-ms fragmentation"));
    peptide_ = new QLineEdit(this);
    peptide_->setMaxLength(kMaxPeptideLength);
    peptide_->setPlaceholderText(QStringLiteral("Peptide"));
    connect(peptide_, &QLineEdit::textEdited, this, &Tms_fragmentForm::setPeptideText);

    auto button = [this](const QString& text, const QString& tip = {}) {
        auto* b = new QPushButton(text, this);
        if (!tip.isEmpty()) b->setToolTip(tip);
        return b;
    };
    QPushButton* graph = button(QStringLiteral("&ms/ms graph"));
    QPushButton* terminals = button(QStringLiteral("&Set terminals"));
    multiCharge_ = button(QStringLiteral("M&ulticharge"), QStringLiteral("Show multiply charged ions"));
    multiCharge_->setCheckable(true);
    chargeSelect_ = new QComboBox(this);
    chargeSelect_->setToolTip(QStringLiteral("Select highest multicharge level"));
    QPushButton* copy = button(QStringLiteral("&Copy to clipboard"));
    auto* special = new QToolButton(this);
    special->setText(QStringLiteral("C&opy special"));
    special->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(special);
    for (char letter : std::string("ABCXYZ"))
        menu->addAction(QStringLiteral("&%1 ions").arg(QChar(letter)), this, [this, letter] { copySpecial(letter); });
    special->setMenu(menu);
    fourDecimals_ = new QCheckBox(QStringLiteral("&4 decimals"), this);
    QPushButton* print = button(QStringLiteral("&Print"));
    QPushButton* setupButton = button(QStringLiteral("Setup"), QStringLiteral("Setup table"));
    QPushButton* mods = button(QStringLiteral("Mods"), QStringLiteral("Enable/disable modifications"));
    frames_ = button(QStringLiteral("Frames"), QStringLiteral("Show/hide frames"));
    frames_->setCheckable(true);
    massType_ = button(QString());
    massType_->setCheckable(true);

    connect(graph, &QPushButton::clicked, this, &Tms_fragmentForm::openGraph);
    connect(terminals, &QPushButton::clicked, this, &Tms_fragmentForm::editTerminals);
    connect(multiCharge_, &QPushButton::toggled, this, [this](bool on) { setMultiCharge(on, chargeSelect_->currentData().toInt()); });
    connect(chargeSelect_, &QComboBox::activated, this,
            [this](int) { setMultiCharge(multiCharge_->isChecked(), chargeSelect_->currentData().toInt()); });
    connect(copy, &QPushButton::clicked, this, &Tms_fragmentForm::copyToClipboard);
    connect(fourDecimals_, &QCheckBox::toggled, this, &Tms_fragmentForm::setFourDecimals);
    connect(print, &QPushButton::clicked, this, &Tms_fragmentForm::print);
    connect(setupButton, &QPushButton::clicked, this, &Tms_fragmentForm::setup);
    connect(mods, &QPushButton::clicked, this, &Tms_fragmentForm::editModifications);
    connect(frames_, &QPushButton::toggled, this, &Tms_fragmentForm::setFramesShown);
    connect(massType_, &QPushButton::toggled, this, [this](bool mono) { setMonoisotopic(mono); });

    massPanel_ = new QLabel(this);
    massPanel_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    massPanel_->setFrameShape(QFrame::Panel);
    massPanel_->setToolTip(QStringLiteral("Double-click: MH+, M2H+, M3H+"));
    massPanel_->installEventFilter(this);
    massPanel_->setMinimumWidth(massPanel_->fontMetrics().horizontalAdvance(QStringLiteral(" M3H+ 99999.9999  ")));
    termini_ = new QLabel(this);
    termini_->setToolTip(QStringLiteral("Double-click to set the terminal groups"));
    termini_->setAutoFillBackground(true);
    termini_->installEventFilter(this);
    status_ = new QLabel(this);

    model_ = new FragmentTableModel(*session_, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setItemDelegate(new FrameDelegate(table_));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setToolTip(QStringLiteral("Click: cycle the protons of this ion type"));
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tms_fragmentForm::cycleProtonsOfColumn);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { modifyTableRow(index.row()); });

    massList_ = new QListWidget(this);
    massList_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(massList_, &QListWidget::currentRowChanged, this, &Tms_fragmentForm::showMassListEntry);
    lossPage_ = new QPlainTextEdit(this);
    internalPage_ = new QPlainTextEdit(this);
    for (QPlainTextEdit* page : {lossPage_, internalPage_}) {
        page->setReadOnly(true);
        page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        page->setLineWrapMode(QPlainTextEdit::NoWrap);
    }

    auto* simple = new QWidget(this);
    simpleGrid_ = new QTableWidget(simple);
    simpleGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    simpleGrid_->verticalHeader()->hide();
    auto* ticks = new QHBoxLayout;
    for (int series = 0; series < kSimpleSeriesCount; ++series) {
        auto* box = new QCheckBox(qt::fromCp1252(SimpleSeriesName(series)), simple);
        box->setChecked((globalSettings().msmsDisplayMode >> series) & 1);
        connect(box, &QCheckBox::toggled, this, &Tms_fragmentForm::refreshSimpleView);
        simpleSeries_.push_back(box);
        ticks->addWidget(box);
    }
    simpleCharge_ = new QComboBox(simple);
    for (int z = 1; z <= kMaxSimpleViewCharge; ++z) simpleCharge_->addItem(QStringLiteral("%1+").arg(z), z);
    simpleDecimals_ = new QComboBox(simple);
    for (int d = 2; d <= 4; ++d) simpleDecimals_->addItem(QString::number(d), d);
    simpleDecimals_->setCurrentIndex(1);
    connect(simpleCharge_, &QComboBox::currentIndexChanged, this, &Tms_fragmentForm::refreshSimpleView);
    connect(simpleDecimals_, &QComboBox::currentIndexChanged, this, &Tms_fragmentForm::refreshSimpleView);
    ticks->addWidget(new QLabel(QStringLiteral("Charge"), simple));
    ticks->addWidget(simpleCharge_);
    ticks->addWidget(new QLabel(QStringLiteral("Decimals"), simple));
    ticks->addWidget(simpleDecimals_);
    ticks->addStretch();
    auto* simpleLayout = new QVBoxLayout(simple);
    simpleLayout->addLayout(ticks);
    simpleLayout->addWidget(simpleGrid_);

    auto* losses = new QWidget(this);
    lossGrid_ = new QTableWidget(kNeutralLossRows, 3, losses);
    lossGrid_->setHorizontalHeaderLabels({QStringLiteral("Position"), QStringLiteral("Mass"), QStringLiteral("On")});
    for (int row = 0; row < kNeutralLossRows; ++row) {
        lossGrid_->setItem(row, 0, new QTableWidgetItem);
        lossGrid_->setItem(row, 1, new QTableWidgetItem);
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        on->setCheckState(Qt::Unchecked);
        lossGrid_->setItem(row, 2, on);
    }
    auto* recent = new QComboBox(losses);
    recent->setObjectName(QStringLiteral("recentLosses"));
    recent->setToolTip(QStringLiteral("Recently used neutral losses"));
    for (double mass : recentLosses_) recent->addItem(QString::fromStdString(formatFixed(mass, 4)));
    connect(recent, &QComboBox::activated, this, [this, recent](int) {
        const int row = std::max(lossGrid_->currentRow(), 0);
        lossGrid_->item(row, 1)->setText(recent->currentText());
    });
    lossCharge_ = new QComboBox(losses);
    for (int z = 1; z <= 3; ++z) lossCharge_->addItem(QStringLiteral("%1+").arg(z), z);
    auto* evaluate = new QPushButton(QStringLiteral("&Evaluate"), losses);
    connect(evaluate, &QPushButton::clicked, this, &Tms_fragmentForm::evaluateNeutralLosses);
    lossLabel_ = new QLabel(losses);
    lossLabel_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* lossRow = new QHBoxLayout;
    lossRow->addWidget(new QLabel(QStringLiteral("Neutral loss:"), losses));
    lossRow->addWidget(recent);
    lossRow->addWidget(lossCharge_);
    lossRow->addWidget(evaluate);
    lossRow->addWidget(lossLabel_);
    lossRow->addStretch();
    auto* lossLayout = new QVBoxLayout(losses);
    lossLayout->addLayout(lossRow);
    lossLayout->addWidget(lossGrid_);

    pages_ = new QTabWidget(this);
    pages_->addTab(table_, QStringLiteral("Fragments"));
    pages_->addTab(massList_, QStringLiteral("Mass list"));
    pages_->addTab(lossPage_, QStringLiteral("b-H2O / y-NH3"));
    pages_->addTab(internalPage_, QStringLiteral("Internal"));
    pages_->addTab(simple, QStringLiteral("Simple view"));
    pages_->addTab(losses, QStringLiteral("Neutral loss"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Peptide:"), this));
    top->addWidget(peptide_, 1);
    top->addWidget(massPanel_);
    auto* commands = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{graph, terminals, multiCharge_, chargeSelect_, copy, special, print})
        commands->addWidget(w);
    commands->addStretch();
    auto* display = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{massType_, fourDecimals_, frames_, setupButton, mods})
        display->addWidget(w);
    display->addWidget(termini_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(commands);
    layout->addLayout(display);
    layout->addWidget(pages_, 1);
    layout->addWidget(status_);
    resize(900, 600);
}

void Tms_fragmentForm::showRange(int first, int last) {
    if (record_.length <= 0) return;
    session_->setFromRecord(record_, first, last);
    refresh();
}

void Tms_fragmentForm::showPeptide(const SequenceRecord& record, int first, int last) {
    record_ = record;
    showRange(first, last);
}

void Tms_fragmentForm::setPeptideText(const QString& text) {
    session_->setPeptide(qt::toCp1252(text));
    refresh();
}

void Tms_fragmentForm::setMultiCharge(bool on, int highest) {
    session_->setMultipleCharges(on);
    if (highest >= 2) session_->setHighestCharge(highest);
    refresh();
}

void Tms_fragmentForm::setMonoisotopic(bool mono) {
    session_->setMassType(mono ? kMonoMass : kAverageMass);
    refresh();
}

void Tms_fragmentForm::setFourDecimals(bool on) {
    session_->setDecimals(on ? 4 : 3);
    refresh();
}

void Tms_fragmentForm::setFramesShown(bool on) {
    model_->setFramesShown(on);
    table_->viewport()->update();
}

void Tms_fragmentForm::cycleProtonsOfColumn(int column) {
    const int slot = model_->slotOfColumn(column);
    if (slot == 0) return;
    session_->cycleProtons(slot);
    refresh();
}

void Tms_fragmentForm::cycleMassPanel() {
    session_->cycleMassPanel();
    massPanel_->setText(qt::fromCp1252(session_->massPanelText()));
}

void Tms_fragmentForm::editTerminals() {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, globalMassTable().terminals);
    record->nTerminus = session_->input().nTerminus;
    record->cTerminus = session_->input().cTerminus;
    TSetTermsDlg dialog(*record, globalMassTable().terminals, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    session_->setTermini(record->nTerminus, record->cTerminus);
    refresh();
}

// The settings dialog or another MS/MS window may have rewritten the ion types and recent losses in the
// settings file, and the proton mass with the tables: take them all again.
void Tms_fragmentForm::reloadSettings() {
    const MassTable& table = globalMassTable();
    settingsFile_ = globalSettings().settingsFile;
    session_->setMassTable(table);
    session_->setIons(settingsIonTable(table.elements));
    IniFile file;
    file.load(settingsFile_);
    recentLosses_ = ReadRecentLosses(file);
    if (auto* recent = findChild<QComboBox*>(QStringLiteral("recentLosses"))) {
        recent->clear();
        for (double mass : recentLosses_) recent->addItem(QString::fromStdString(formatFixed(mass, 4)));
    }
    refresh();
}

void Tms_fragmentForm::editModifications() {
    if (session_->input().modifications.empty()) return;
    TChkBoxDlg dialog(*session_, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    const std::vector<bool> ticks = dialog.ticks();
    for (size_t k = 0; k < ticks.size(); ++k) session_->setModificationActive(k, ticks[k]);
    refresh();
}

void Tms_fragmentForm::setup() {
    TmsmsSetupDlg dialog(session_->ions(), session_->table().elements, session_->decimals() == 4, settingsFile_, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    session_->setIons(dialog.ions());
    updating_ = true;
    fourDecimals_->setChecked(dialog.fourDecimals());
    updating_ = false;
    session_->setDecimals(dialog.fourDecimals() ? 4 : 3);
    refresh();
}

void Tms_fragmentForm::modifyTableRow(int row) {
    int position = 0;
    if (!session_->residueForTableRow(row, position)) return;
    const auto& mods = session_->input().modifications;
    const bool taken = std::any_of(mods.begin(), mods.end(), [position](const PeptideModification& m) { return m.slot.position == position; });
    if (taken || mods.size() >= static_cast<size_t>(kMaxFragmentModifications)) {
        showWarning(kTooManyModificationsMessage);
        return;
    }
    const char residue = session_->peptide()[static_cast<size_t>(position - 1)];
    const ModificationTable& table = globalModificationTable();
    std::vector<const ModificationEntry*> offered;
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Items;
    request.title = QStringLiteral("Insert modification");
    request.label = QStringLiteral("Modification of %1%2:").arg(QChar(residue)).arg(position);
    for (int k = 0; k < table.count; ++k) {
        const ModificationEntry& entry = table.entries[static_cast<size_t>(k)];
        if (!IsUsableModification(entry) || !(entry.residueMask & (1u << (static_cast<unsigned char>(residue) - 64)))) continue;
        offered.push_back(&entry);
        request.items << qt::fromCp1252(entry.name + "  " + formatFixed(entry.monoMass, 4) + " Da");
    }
    if (offered.empty()) {
        showInformation("No modification of the modification table sits on " + std::string(1, residue) + ".");
        return;
    }
    const auto answer = qt::askUser(this, request);
    if (!answer || answer->items.isEmpty()) return;
    session_->addModification(position, ModificationSlot(*offered[static_cast<size_t>(answer->items.front())], position));
    refresh();
}

void Tms_fragmentForm::copyToClipboard() {
    const bool tabs = (globalSettings().defaults.displayFlags & kDisplayTableTab) != 0;
    QApplication::clipboard()->setText(lfText(session_->copyText(tabs)));
    messages().showTransient("MS/MS table copied to clipboard.", kTransientTicks);
}

void Tms_fragmentForm::copySpecial(char letter) {
    const std::string text = session_->copySpecialText(letter);
    if (text.empty()) return;
    QApplication::clipboard()->setText(lfText(text));
    messages().showTransient("MS/MS line(s) copied to clipboard", kTransientTicks);
}

qt::PrintBody Tms_fragmentForm::printBody(const FragmentPrintParts& parts) const {
    // The body keeps its own lines: the abort box lets events run while pages go out.
    const std::vector<std::string> lines =
        FragmentPrintLines(session_->table(), session_->input(), session_->fragments(), session_->ions(),
                           session_->tableOptions(), globalSettings().massFile, parts);
    return [lines](PrintPage& page, bool) {
        PrintHeader(page, kFragmentPrintTitle);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 7);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    };
}

bool Tms_fragmentForm::printToPdf(const QString& path, const FragmentPrintParts& parts) {
    return qt::printToPdf(qt::currentPrinter(), path, kFragmentPrintTitle, printBody(parts), false);
}

void Tms_fragmentForm::print() {
    TPrintMsMsDlg choices(this);
    if (qt::runModal(choices) != QDialog::Accepted) return;
    // The orientation is this job's; the shared printer keeps its own for the next window's.
    QPrinter& printer = qt::currentPrinter();
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(choices.orientation());
    // The shared printing options: printer or PDF file, colour, and a preview.
    qt::printWithOptions(this, kFragmentPrintTitle, printBody(choices.parts()));
    printer.setPageOrientation(previous);
}

TmsmsGraph* Tms_fragmentForm::graph() const { return graph_; }

TmsmsGraph* Tms_fragmentForm::openGraph() {
    if (static_cast<int>(session_->peptide().size()) > kMaxGraphPeptideLength) {
        showWarning("Peptide too long\r> " + std::to_string(kMaxGraphPeptideLength));
        return nullptr;
    }
    if (!graph_) {
        graph_ = new TmsmsGraph;
        graph_->setAttribute(Qt::WA_DeleteOnClose);
    }
    graph_->setFragments(session_->fragments(), session_->ions(), session_->highestCharge());
    graph_->show();
    graph_->raise();
    return graph_;
}

void Tms_fragmentForm::evaluateNeutralLosses() {
    for (int row = 0; row < kNeutralLossRows; ++row) {
        NeutralLoss loss;
        loss.position = static_cast<int>(parseInteger(qt::toCp1252(lossGrid_->item(row, 0)->text())).value_or(0));
        loss.mass = parseDouble(qt::toCp1252(lossGrid_->item(row, 1)->text())).value_or(0);
        loss.on = lossGrid_->item(row, 2)->checkState() == Qt::Checked;
        session_->setNeutralLoss(row, loss);
    }
    session_->evaluateLosses(recentLosses_);
    SaveRecentLosses(settingsFile_, recentLosses_);
    refresh();
}

void Tms_fragmentForm::showMassListEntry(int row) {
    if (row < 0 || row >= static_cast<int>(massListEntries_.size())) return;
    const LabelledMass& entry = massListEntries_[static_cast<size_t>(row)];
    const QModelIndex cell = model_->cellOf(entry.slot, entry.position, entry.charge);
    if (cell.isValid()) {
        table_->setCurrentIndex(cell);
        table_->scrollTo(cell);
    }
}

void Tms_fragmentForm::refreshSimpleView() {
    std::vector<int> series;
    for (int k = 0; k < kSimpleSeriesCount; ++k)
        if (simpleSeries_[static_cast<size_t>(k)]->isChecked()) series.push_back(k);
    // N-terminal series, the residue column, then the C-terminal ones.
    QStringList titles;
    std::vector<int> columns;
    bool residueDone = false;
    for (int k : series) {
        if (!IsNTerminalSeries(k) && !residueDone) {
            titles << QStringLiteral("Res.");
            columns.push_back(-1);
            residueDone = true;
        }
        titles << qt::fromCp1252(SimpleSeriesName(k));
        columns.push_back(k);
    }
    if (!residueDone) {
        titles << QStringLiteral("Res.");
        columns.push_back(-1);
    }
    const int n = static_cast<int>(session_->peptide().size());
    simpleGrid_->clear();
    simpleGrid_->setColumnCount(static_cast<int>(columns.size()));
    simpleGrid_->setRowCount(n);
    simpleGrid_->setHorizontalHeaderLabels(titles);
    const int charge = simpleCharge_->currentData().toInt();
    const int decimals = simpleDecimals_->currentData().toInt();
    for (int i = 1; i <= n; ++i)
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString text =
                columns[c] < 0 ? QStringLiteral("%1 %2").arg(i).arg(QChar(session_->peptide()[static_cast<size_t>(i - 1)]))
                               : QString::fromStdString(SimpleViewCell(SimpleViewValue(session_->fragments(), columns[c], i, charge), decimals));
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            simpleGrid_->setItem(i - 1, static_cast<int>(c), item);
        }
}

void Tms_fragmentForm::refresh() {
    if (updating_) return;
    updating_ = true;
    const QString text = qt::fromCp1252(session_->peptide());
    // The field keeps what is being typed (blanks and letters the table has no residue for included) as long as
    // it stands for the peptide shown; a peptide that came from elsewhere (a selection, a peptide window)
    // replaces it, focus or not, or the field would go on naming another peptide than the table's.
    if (session_->peptideOf(qt::toCp1252(peptide_->text())) != session_->peptide()) peptide_->setText(text);
    peptide_->setEnabled(!session_->modificationsActive());
    status_->setText(qt::fromCp1252(session_->modificationStatus()));
    massType_->setChecked(session_->massType() == kMonoMass);
    massType_->setText(session_->massType() == kMonoMass ? QStringLiteral("Mono") : QStringLiteral("Average"));
    const int offered = session_->highestChargeOffered();
    const int wanted = chargeSelect_->currentData().isValid() ? chargeSelect_->currentData().toInt() : 3;
    chargeSelect_->clear();
    for (int z = 2; z <= std::max(2, offered); ++z) chargeSelect_->addItem(QString::number(z), z);
    chargeSelect_->setCurrentIndex(std::max(0, chargeSelect_->findData(std::min(wanted, std::max(2, offered)))));
    massPanel_->setText(qt::fromCp1252(session_->massPanelText()));
    termini_->setText(qt::fromCp1252(session_->terminiLabel()));
    QPalette palette = termini_->palette();
    palette.setColor(QPalette::Window, session_->terminiUnusual() ? QColor(255, 255, 0) : this->palette().color(QPalette::Window));
    termini_->setPalette(palette);
    setWindowTitle(qt::fromCp1252(session_->caption()));

    model_->refresh();
    // Only the text rows span; a span of one cell is no span, and asking for one makes the view complain.
    table_->clearSpans();
    if (model_->columnCount() > 1)
        for (int row = 0; row < model_->rowCount(); ++row)
            if (model_->isTextRow(row)) table_->setSpan(row, 0, 1, model_->columnCount());
    table_->resizeColumnsToContents();

    massListEntries_ = session_->massList();
    massList_->clear();
    for (const std::string& line : SortedMassListLines(massListEntries_)) massList_->addItem(qt::fromCp1252(line));
    lossPage_->setPlainText(lfText([&] {
        std::string all;
        for (const std::string& line : LossPageLines(session_->fragments(), LossPage(session_->fragments()))) all += line + "\n";
        return all;
    }()));
    internalPage_->setPlainText(lfText([&] {
        std::string all;
        for (const std::string& line : InternalFragmentLines(session_->internalFragments())) all += line + "\n";
        return all;
    }()));
    lossLabel_->setText(qt::fromCp1252(session_->neutralLossLabel(lossCharge_->currentData().toInt())));
    refreshSimpleView();
    if (graph_ && graph_->isVisible()) graph_->setFragments(session_->fragments(), session_->ions(), session_->highestCharge());
    updating_ = false;
}

bool Tms_fragmentForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == massPanel_) {
            cycleMassPanel();
            return true;
        }
        if (watched == termini_) {
            editTerminals();
            return true;
        }
    }
    return tBaseSeq::eventFilter(watched, event);
}

bool Tms_fragmentForm::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        case qt::Notification::SelectionChanged: {
            const qt::SelectionNotice selection = qt::SelectionNotice::decode(notice);
            if (selection.first >= 1 && selection.last >= selection.first) showRange(selection.first, selection.last);
            return true;
        }
        case qt::Notification::MassesChanged:
            session_->setMassTable(globalMassTable());
            refresh();
            return true;
        case qt::Notification::SettingsChanged:
            reloadSettings();
            return true;
        case qt::Notification::CopyToClipboard:
            copyToClipboard();
            return true;
        case qt::Notification::PrintWindow:
            print();
            return true;
        default:
            return tBaseSeq::handleNotice(notice);
    }
}

qt::ChildWindow* MakeFragmentWindow(tBaseSeq*) {
    const SequenceRecord* parent = ParentSequence();
    const int last = parent ? std::min(parent->length, kMaxPeptideLength) : 0;
    return new Tms_fragmentForm(last > 0 ? 1 : 0, last);
}

}  // namespace korva
