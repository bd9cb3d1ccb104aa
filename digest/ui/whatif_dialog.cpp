/*
 * Implements the "what if modified" dialog. From a peptide window it gathers a mass table, the
 * display's mass settings, the residues and the rows shown into a WhatIfInput, and a session built
 * from that computes, for a modification given as name, residues and formula, a status and a list
 * of text lines. Picking from the modification menu, the formula calculator and the Recalculate
 * button each call recalculate, which replaces result_, the status line and the list; typing into
 * the fields alone computes nothing. Copy and print read back the list and status, and the
 * mass-list copy reads result_, so each outputs the last calculation.
 */
#include "digest/ui/whatif_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/modification_table.h"
#include "core/settings.h"
#include "core/ui/formula_editor_hook.h"
#include "digest/ui/peptide_table_model.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "platform/print_page.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// kCaption is the window title and the print job's caption; kPrintTitle heads the printed page.
constexpr const char* kCaption = "What if the peptide is modified?";
constexpr const char* kPrintTitle = "What if my peptides are modified?";

// With autoDefault off, these buttons never become the dialog's default, so Enter in a line edit
// does not press one of them.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Takes the program's global mass table rather than the window's own, and the peptides of the
// model's rows in their row order, so the window's current sort is kept.
WhatIfInput WhatIfInput::FromPeptideWindow(const TPeptideForm& window) {
    WhatIfInput input;
    input.table = globalMassTable();
    const PeptideTableModel* model = window.model();
    // Mass type, decimals and proton setting come from the table's display, so the results use the
    // window's choices.
    input.environment = {model->display().massType, model->display().decimals, model->display().proton};
    input.residues = std::string(window.record().sequence());
    for (int row = 0; row < model->peptideRows(); ++row) input.peptides.push_back(model->peptideAt(row));
    // The sequence id, name and mass file name are used only in the printed header.
    input.sequenceId = window.record().id;
    input.sequenceName = window.record().name;
    input.massFile = globalSettings().massFile;
    return input;
}

// session_ is built from input_'s members after input_ has been moved in, which needs input_
// declared before session_ since members initialise in declaration order.
TWhatIfDlg::TWhatIfDlg(WhatIfInput input, QWidget* parent)
    : QDialog(parent), input_(std::move(input)),
      session_(input_.table, input_.environment, input_.residues, input_.peptides) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setObjectName(QStringLiteral("TWhatIfDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // The opening modification is phosphorylation of S and T with formula P1O3; it is calculated
    // by the recalculate call at the end of the constructor.
    const WhatIfModification start{"Phosphoryl", "ST", "P1O3"};
    name_ = new QLineEdit(qt::fromCp1252(start.name), this);
    residues_ = new QLineEdit(qt::fromCp1252(start.residues), this);
    formula_ = new QLineEdit(qt::fromCp1252(start.formula), this);
    name_->setObjectName(QStringLiteral("NameEdit"));
    residues_->setObjectName(QStringLiteral("ResiduesEdit"));
    formula_->setObjectName(QStringLiteral("FormulaEdit"));
    fields->addRow(QStringLiteral("Name:"), name_);
    fields->addRow(QStringLiteral("Residues:"), residues_);
    fields->addRow(QStringLiteral("Formula:"), formula_);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    QPushButton* calculator = button(this, "CalculatorBtn", "Formula calculator");
    QPushButton* select = button(this, "SelectModBtn", "Select mod.");
    QPushButton* recalc = button(this, "RecalcBtn", "Recalculate potential modifications");
    QPushButton* printButton = button(this, "PrintBtn", "Print");
    QPushButton* close = button(this, "CloseBtn", "Close window");
    for (QPushButton* b : {calculator, select, recalc, printButton, close}) buttons->addWidget(b);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLine"));
    layout->addWidget(status_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ResultList"));
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(list_, 1);

    connect(calculator, &QPushButton::clicked, this, &TWhatIfDlg::editFormula);
    connect(select, &QPushButton::clicked, this, [this, select] {
        // The menu pops up below the button, at its bottom-left corner.
        modificationMenu()->popup(select->mapToGlobal(QPoint(0, select->height())));
    });
    connect(recalc, &QPushButton::clicked, this, &TWhatIfDlg::recalculate);
    connect(printButton, &QPushButton::clicked, this, &TWhatIfDlg::print);
    // Closing accepts the dialog; it hands nothing back to the peptide window.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The context menu is built anew on each request and runs at the clicked point, mapped from
    // viewport to screen coordinates.
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Copy to clipboard"), this, [this] { copyToClipboard(); });
        menu.addAction(QStringLiteral("Copy mass list"), this, [this] { copyMassList(); });
        menu.addAction(QStringLiteral("Print"), this, [this] { print(); });
        menu.exec(list_->viewport()->mapToGlobal(at));
    });

    const ModificationTable& table = globalModificationTable();
    // Choices are the active, named entries that are not mass-only; an entry with the same name
    // and formula as an earlier one is skipped, so one modification listed for M and then for W
    // appears once, with M's residues.
    for (int e = 0; e < table.count; ++e) {
        const ModificationEntry& entry = table.entries[static_cast<size_t>(e)];
        if (!entry.active || entry.name.empty() || entry.massOnly) continue;
        const bool seen = std::any_of(choices_.begin(), choices_.end(), [&](const Choice& c) {
            return c.name == entry.name && c.formula == entry.formula;
        });
        if (!seen) choices_.push_back({entry.name, entry.residues, entry.formula});
    }

    showLines(session_.openingLines());
    resize(760, 460);
    recalculate();
}

QString TWhatIfDlg::statusText() const { return status_->text(); }

std::vector<std::string> TWhatIfDlg::modificationChoices() const {
    std::vector<std::string> texts;
    for (const Choice& c : choices_) texts.push_back(c.name + " " + c.formula);
    return texts;
}

// Built on first use; choices_ is filled only in the constructor, so each captured index k stays
// valid for chooseModification.
QMenu* TWhatIfDlg::modificationMenu() {
    if (!modMenu_) {
        modMenu_ = new QMenu(this);
        const std::vector<std::string> texts = modificationChoices();
        for (size_t k = 0; k < texts.size(); ++k)
            modMenu_->addAction(qt::fromCp1252(texts[k]), this, [this, k] { chooseModification(static_cast<int>(k)); });
    }
    return modMenu_;
}

void TWhatIfDlg::chooseModification(int index) {
    // An index outside choices_ does nothing, not even a recalculation.
    if (index < 0 || static_cast<size_t>(index) >= choices_.size()) return;
    const Choice& c = choices_[static_cast<size_t>(index)];
    name_->setText(qt::fromCp1252(c.name));
    residues_->setText(qt::fromCp1252(c.residues));
    formula_->setText(qt::fromCp1252(c.formula));
    recalculate();
}

// Without a registered formula editor nothing happens; when the editor returns no formula the
// field keeps its text, but the list is still recalculated.
void TWhatIfDlg::editFormula() {
    const FormulaEditorHook& editor = formulaEditor();
    if (!editor) return;
    if (const std::optional<std::string> formula = editor(this, input_.table.elements, qt::toCp1252(formula_->text())))
        formula_->setText(qt::fromCp1252(*formula));
    recalculate();
}

WhatIfModification TWhatIfDlg::modification() const {
    return {qt::toCp1252(name_->text()), qt::toCp1252(residues_->text()), qt::toCp1252(formula_->text())};
}

void TWhatIfDlg::showLines(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& line : lines) list_->addItem(qt::fromCp1252(line));
}

// On invalid input the list and status are cleared and kWhatIfInputError is shown; result_ still
// holds the invalid result, so a mass-list copy works from it.
void TWhatIfDlg::recalculate() {
    result_ = session_.calculate(modification());
    if (!result_.valid) {
        list_->clear();
        status_->clear();
        showError(kWhatIfInputError);
        return;
    }
    status_->setText(qt::fromCp1252(result_.status));
    // The header comes first, then the result lines, matching what copy and print read back from
    // the list.
    std::vector<std::string> lines{result_.header};
    lines.insert(lines.end(), result_.lines.begin(), result_.lines.end());
    showLines(lines);
}

QString TWhatIfDlg::copyToClipboard() {
    std::string text;
    // Each row, the last included, ends with CR LF.
    for (int row = 0; row < list_->count(); ++row) text += qt::toCp1252(list_->item(row)->text()) + "\r\n";
    const QString copied = qt::fromCp1252(text);
    QApplication::clipboard()->setText(copied);
    return copied;
}

QString TWhatIfDlg::copyMassList() {
    // Built from result_, not from the list, with the environment's number of decimals.
    const QString copied = qt::fromCp1252(WhatIfMassListText(result_, input_.environment.decimals));
    QApplication::clipboard()->setText(copied);
    return copied;
}

namespace {

// The lambda captures lines, status, sequence and mass file by value, so the print body does not
// read the dialog after it is made; its bool argument is ignored.
qt::PrintBody whatIfBody(std::vector<std::string> lines, std::string status, PrintedSequence sequence, std::string massFile) {
    return [=](PrintPage& page, bool) {
        PrintHeader(page, kPrintTitle, &sequence);
        MeasurePrintFont(page, 10);
        PrintLine(page, status, page.heightXy, 0);
        const std::string file = "[Mass file: " + massFile + "]";
        // Right-aligns the mass file line: x is the page width minus both margins minus the text
        // width, clamped at 0 so a name wider than the page starts at the margin.
        PrintLine(page, file, 0, std::max(0, page.device->pageWidth() - 2 * page.left - page.device->textWidth(file)));
        PrintRule(page);
        // The result lines go in a fixed-width font so their columns line up, and the font is
        // measured again after the change.
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines) {
            // Stops between lines when the print device reports that the job was aborted.
            if (page.device->aborted()) return;
            PrintLine(page, line, page.heightXy, 0);
        }
        PrintRule(page);
    };
}

}  // namespace

// Prints what the list and status show now, without recalculating.
void TWhatIfDlg::print() {
    std::vector<std::string> lines;
    for (int row = 0; row < list_->count(); ++row) lines.push_back(qt::toCp1252(list_->item(row)->text()));
    qt::printWithOptions(this, kCaption, whatIfBody(lines, qt::toCp1252(status_->text()),
                                                    {input_.sequenceId, input_.sequenceName}, input_.massFile));
}

bool TWhatIfDlg::printToPdf(const QString& path) {
    std::vector<std::string> lines;
    for (int row = 0; row < list_->count(); ++row) lines.push_back(qt::toCp1252(list_->item(row)->text()));
    // Prints to the PDF file without the options dialog that print() shows.
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kCaption,
                          whatIfBody(lines, qt::toCp1252(status_->text()), {input_.sequenceId, input_.sequenceName},
                                     input_.massFile),
                          false);
}

// Runs modally with the peptide window as parent and returns after the dialog closes.
void RunWhatIfDialog(TPeptideForm& window) {
    TWhatIfDlg dialog(WhatIfInput::FromPeptideWindow(window), &window);
    qt::runModal(dialog);
}

}  // namespace korva
