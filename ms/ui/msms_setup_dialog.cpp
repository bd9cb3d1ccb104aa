/*
 * The "Edit MS-MS parameters" dialog edits the ion table in two grids of six rows. Each slot s
 * goes to the panel chosen by IsNTerminalSlot, at row (s-1) % 6. fill writes a table into the
 * cells as label and formula text, a proton spin box, a "shown" check and a kind combo box.
 * readGrids reads the cells back and checks the formulas. accept copies the result into ions_ and
 * saves it only when every row could be read, so "&Default" and formula edits change nothing until
 * OK. "&Formula" uses a hook shared by the whole process, or a plain text prompt when no hook is
 * set.
 */
#include "ms/ui/msms_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/formula.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// These indices follow the order of the header labels in makeGrid, and kColumns is their count.
enum Column { kLabelColumn, kProtonColumn, kShownColumn, kKindColumn, kFormulaColumn, kColumns };
// For example, slot 7 lands on row 0 of its panel.
constexpr int kRowsPerPanel = 6;

// The hook is a function-local static, so it exists on first use and is shared by every dialog.
// SetIonCompositionEditor replaces it.
CompositionEditorHook& compositionEditor() {
    static CompositionEditorHook hook;
    return hook;
}

QTableWidget* makeGrid(QWidget* parent) {
    auto* grid = new QTableWidget(kRowsPerPanel, kColumns, parent);
    grid->setHorizontalHeaderLabels({QStringLiteral("Label"), QStringLiteral("Protons"), QStringLiteral("Shown"),
                                     QStringLiteral("Kind"), QStringLiteral("Formula")});
    grid->horizontalHeader()->setSectionResizeMode(kKindColumn, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace

void SetIonCompositionEditor(CompositionEditorHook hook) { compositionEditor() = std::move(hook); }

TmsmsSetupDlg::TmsmsSetupDlg(const IonTable& ions, const ElementTable& elements, bool fourDecimals,
                             std::string settingsFile, QWidget* parent)
    : QDialog(parent), ions_(ions), elements_(elements), settingsFile_(std::move(settingsFile)) {
    setWindowTitle(QStringLiteral("Edit MS-MS parameters"));
    nGrid_ = makeGrid(this);
    cGrid_ = makeGrid(this);
    auto* nBox = new QGroupBox(QStringLiteral("N-terminal fragments"), this);
    (new QVBoxLayout(nBox))->addWidget(nGrid_);
    auto* cBox = new QGroupBox(QStringLiteral("C-terminal fragments"), this);
    (new QVBoxLayout(cBox))->addWidget(cGrid_);
    decimals_ = new QCheckBox(QStringLiteral("Display &4 decimals"), this);
    decimals_->setChecked(fourDecimals);
    auto* formula = new QPushButton(QStringLiteral("&Formula"), this);
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    connect(formula, &QPushButton::clicked, this, &TmsmsSetupDlg::editFormula);
    connect(defaults, &QPushButton::clicked, this, &TmsmsSetupDlg::restoreDefaults);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TmsmsSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(formula);
    row->addWidget(defaults);
    row->addWidget(decimals_);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nBox);
    layout->addWidget(cBox);
    layout->addLayout(row);
    layout->addWidget(buttons);
    fill(ions_);
    resize(640, 520);
}

bool TmsmsSetupDlg::fourDecimals() const { return decimals_->isChecked(); }

// Each call builds new items and cell widgets for every row, so "&Default" overwrites whatever the
// user had typed.
void TmsmsSetupDlg::fill(const IonTable& ions) {
    for (int s = 1; s <= kIonSlots; ++s) {
        const IonDefinition& ion = ions[static_cast<size_t>(s - 1)];
        QTableWidget* grid = IsNTerminalSlot(s) ? nGrid_ : cGrid_;
        const int row = (s - 1) % kRowsPerPanel;
        grid->setItem(row, kLabelColumn, new QTableWidgetItem(qt::fromCp1252(ion.label)));
        auto* protons = new QSpinBox(grid);
        protons->setRange(0, kMaxIonProtons);
        protons->setValue(ion.protons);
        grid->setCellWidget(row, kProtonColumn, protons);
        auto* shown = new QTableWidgetItem;
        // The "shown" cell can be checked but not edited as text.
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        shown->setCheckState(ion.shown ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, kShownColumn, shown);
        auto* kind = new QComboBox(grid);
        // Combo entries run from kBackboneCleavage to kChainLossV, and the combo index stands for
        // the kind both here and in readGrids.
        for (int k = kBackboneCleavage; k <= kChainLossV; ++k) kind->addItem(qt::fromCp1252(IonKindCaption(k)));
        kind->setCurrentIndex(ion.kind);
        grid->setCellWidget(row, kKindColumn, kind);
        grid->setItem(row, kFormulaColumn, new QTableWidgetItem(qt::fromCp1252(ion.formula)));
    }
}

// Each slot starts from a default IonDefinition and is written into `ions` as soon as it is read.
// A failed row therefore leaves earlier slots already written, which accept keeps from reaching
// ions_ by passing a local table.
bool TmsmsSetupDlg::readGrids(IonTable& ions) const {
    for (int s = 1; s <= kIonSlots; ++s) {
        QTableWidget* grid = IsNTerminalSlot(s) ? nGrid_ : cGrid_;
        const int row = (s - 1) % kRowsPerPanel;
        IonDefinition ion;
        // A comma would split the stored value; the label is what a column title shows.
        std::string label = qt::toCp1252(grid->item(row, kLabelColumn)->text().trimmed());
        std::erase(label, ',');
        // Commas are removed before truncating. For example, "a,b" becomes "ab", and the result is
        // cut to kIonLabelLength.
        ion.label = label.substr(0, kIonLabelLength);
        ion.protons = static_cast<QSpinBox*>(grid->cellWidget(row, kProtonColumn))->value();
        ion.shown = grid->item(row, kShownColumn)->checkState() == Qt::Checked;
        ion.kind = static_cast<QComboBox*>(grid->cellWidget(row, kKindColumn))->currentIndex();
        const std::string formula = qt::toCp1252(grid->item(row, kFormulaColumn)->text().trimmed());
        // An empty formula is accepted. A formula that is too long reports its length, and any
        // other failure reports the parser's problem text.
        if (!formula.empty() && (formula.size() > kIonFormulaLength || !FormulaTextProblem(elements_, formula).empty())) {
            showError("Ion type " + std::to_string(s) + ": the formula \"" + formula + "\" cannot be read (" +
                      (formula.size() > kIonFormulaLength ? std::string("more than 12 characters")
                                                          : FormulaTextProblem(elements_, formula)) + ")");
            return false;
        }
        SetIonFormula(ion, elements_, formula);
        ions[static_cast<size_t>(s - 1)] = ion;
    }
    return true;
}

void TmsmsSetupDlg::restoreDefaults() { fill(DefaultIonTable(elements_)); }

void TmsmsSetupDlg::editFormula() {
    // The C-terminal grid is used when it has focus, or when only it has a current row. Otherwise
    // the N-terminal grid is used, and with no current row the first row is taken.
    QTableWidget* grid = cGrid_->hasFocus() || (cGrid_->currentRow() >= 0 && nGrid_->currentRow() < 0) ? cGrid_ : nGrid_;
    const int row = std::max(grid->currentRow(), 0);
    QTableWidgetItem* item = grid->item(row, kFormulaColumn);
    if (compositionEditor()) {
        // A hook that returns nothing, as on cancel, leaves the cell unchanged.
        if (const auto formula = compositionEditor()(this, elements_, qt::toCp1252(item->text())))
            item->setText(qt::fromCp1252(*formula));
        return;
    }
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::Text;
    request.title = QStringLiteral("Edit elemental composition");
    request.label = QStringLiteral("Formula (-removed+added, every element with its count):");
    request.text = grid->item(row, kFormulaColumn)->text();
    if (const auto answer = qt::askUser(this, request)) grid->item(row, kFormulaColumn)->setText(answer->text.trimmed());
}

void TmsmsSetupDlg::accept() {
    IonTable ions;
    // A failed read keeps the dialog open and ions_ unchanged. The table is saved before the
    // dialog closes.
    if (!readGrids(ions)) return;
    ions_ = ions;
    SaveIonTable(settingsFile_, ions_);
    QDialog::accept();
}

}  // namespace korva
