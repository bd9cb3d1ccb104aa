#include "shell/ui/mass_file_dialog.h"

#include <algorithm>

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/modification_table.h"
#include "platform/message_sink.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"

namespace korva {

namespace {

constexpr int kMaxNamedLines = 12;   // a message box of more would leave the screen

QString joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    int shown = 0;
    for (const std::string& line : lines) {
        if (shown++ == kMaxNamedLines) {
            text += "\r... and " + std::to_string(lines.size() - kMaxNamedLines) + " more";
            break;
        }
        text += (text.empty() ? "" : "\r") + line;
    }
    return qt::fromCp1252(text);
}

}  // namespace

TEditMassDlg::TEditMassDlg(const MassTable& table, std::string massFileName, std::string systemFolder,
                           MassEditorPage page, QWidget* parent)
    : QDialog(parent), editor_(table, std::move(massFileName), std::move(systemFolder)), taken_(table) {
    setObjectName(QStringLiteral("TEditMassDlg"));
    pages_ = new QTabWidget(this);

    // The tabs keep their mnemonics; the buttons that shared them (Transfer with Termini, Save as with Atomic
    // masses and Save, Composition with OK) take other letters, or Alt+T and Alt+A would only move the focus.
    // Page "&Mass file"
    auto* massPage = new QWidget(pages_);
    fileLabel_ = new QLabel(massPage);
    residues_ = makeGrid(MassGrid::Residues, massPage);
    auto* residueComposition = new QPushButton(tr("Compos&ition..."), massPage);
    residueComposition->setObjectName(QStringLiteral("residueComposition"));
    residueComposition->setToolTip(tr("Edit the elemental composition of the current row"));
    saveButton_ = new QPushButton(tr("&Save"), this);
    saveButton_->setObjectName(QStringLiteral("save"));
    saveAsButton_ = new QPushButton(tr("Sa&ve as"), this);
    saveAsButton_->setObjectName(QStringLiteral("saveAs"));
    auto* transfer = new QPushButton(tr("T&ransfer pKa"), massPage);
    transfer->setObjectName(QStringLiteral("transferPka"));
    auto* massButtons = new QHBoxLayout;
    for (QPushButton* b : {residueComposition, transfer}) massButtons->addWidget(b);
    massButtons->addStretch(1);
    auto* massLayout = new QVBoxLayout(massPage);
    massLayout->addWidget(fileLabel_);
    massLayout->addWidget(residues_, 1);
    massLayout->addLayout(massButtons);
    pages_->addTab(massPage, tr("&Mass file"));

    // Page "&Termini"
    auto* terminiPage = new QWidget(pages_);
    nTerminal_ = makeGrid(MassGrid::NTerminal, terminiPage);
    cTerminal_ = makeGrid(MassGrid::CTerminal, terminiPage);
    auto* terminalComposition = new QPushButton(tr("Compos&ition..."), terminiPage);
    terminalComposition->setObjectName(QStringLiteral("terminalComposition"));
    terminalComposition->setToolTip(tr("Edit the elemental composition of the current row"));
    auto* terminiGrids = new QHBoxLayout;
    for (auto [caption, grid] : {std::pair{tr("N-terminus"), nTerminal_}, std::pair{tr("C-terminus"), cTerminal_}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, terminiPage));
        column->addWidget(grid, 1);
        terminiGrids->addLayout(column, 1);
    }
    auto* terminiNote = new QLabel(
        tr("Note that the N- and C-termini are saved in the 'terminals.tms' file, NOT with the 'Mass file'"), terminiPage);
    terminiNote->setWordWrap(true);
    auto* terminiLayout = new QVBoxLayout(terminiPage);
    terminiLayout->addLayout(terminiGrids, 1);
    auto* terminiButtons = new QHBoxLayout;
    terminiButtons->addWidget(terminalComposition);
    terminiButtons->addWidget(terminiNote, 1);
    terminiLayout->addLayout(terminiButtons);
    pages_->addTab(terminiPage, tr("&Termini"));

    // Page "&Atomic masses"
    auto* atomPage = new QWidget(pages_);
    proton_ = new QLineEdit(atomPage);
    proton_->setObjectName(QStringLiteral("protonMass"));
    auto* protonLabel = new QLabel(tr("Mass of a proton"), atomPage);
    protonLabel->setBuddy(proton_);
    elements_ = makeGrid(MassGrid::Elements, atomPage);
    auto* defaults = new QPushButton(tr("&D"), atomPage);
    defaults->setObjectName(QStringLiteral("defaultElements"));
    defaults->setToolTip(tr("Set default values"));
    auto* atomNote = new QLabel(tr("The 'Atomic mass table' is saved in the .ini file, NOT the mass file!"), atomPage);
    atomNote->setWordWrap(true);
    auto* protonRow = new QHBoxLayout;
    protonRow->addWidget(protonLabel);
    protonRow->addWidget(proton_);
    protonRow->addStretch(1);
    protonRow->addWidget(defaults);
    auto* atomLayout = new QVBoxLayout(atomPage);
    atomLayout->addLayout(protonRow);
    atomLayout->addWidget(elements_, 1);
    atomLayout->addWidget(atomNote);
    pages_->addTab(atomPage, tr("&Atomic masses"));

    auto* ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* printButton = new QPushButton(tr("   &Print"), this);
    printButton->setObjectName(QStringLiteral("print"));
    auto* bottom = new QHBoxLayout;
    // The mass file's buttons stay in reach on the termini page too.
    for (QPushButton* b : {saveButton_, saveAsButton_}) bottom->addWidget(b);
    bottom->addWidget(printButton);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &TEditMassDlg::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // "&Cancel" means it: the edits go without a question.
        cancelled_ = true;
        reject();
    });
    connect(printButton, &QPushButton::clicked, this, &TEditMassDlg::print);
    connect(saveButton_, &QPushButton::clicked, this, &TEditMassDlg::save);
    connect(saveAsButton_, &QPushButton::clicked, this, &TEditMassDlg::chooseSaveAs);
    connect(transfer, &QPushButton::clicked, this, &TEditMassDlg::showTransferMenu);
    connect(residueComposition, &QPushButton::clicked, this, [this] { compositionButton(MassGrid::Residues); });
    connect(terminalComposition, &QPushButton::clicked, this, [this] { compositionButton(MassGrid::NTerminal); });
    connect(defaults, &QPushButton::clicked, this, [this] {
        editor_.setDefaultElements();
        fillAll();
    });
    connect(proton_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.setProtonText(qt::toCp1252(text));
        refreshCaption();
    });
    connect(pages_, &QTabWidget::currentChanged, this, &TEditMassDlg::pageChanged);

    fillAll();
    pages_->setCurrentIndex(static_cast<int>(page));
    pageChanged(pages_->currentIndex());
    resize(760, 620);
}

QTableWidget* TEditMassDlg::makeGrid(MassGrid grid, QWidget* parent) {
    auto* table = new QTableWidget(MassFileEditor::rows(grid), MassFileEditor::columns(grid), parent);
    QStringList headers;
    for (const std::string& header : MassGridHeaders(grid)) headers << qt::fromCp1252(header);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    static const char* names[] = {"residueGrid", "nTerminalGrid", "cTerminalGrid", "elementGrid"};
    table->setObjectName(QString::fromLatin1(names[static_cast<int>(grid)]));
    connect(table, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
        if (!filling_) cellEdited(grid, item->row(), item->column());
    });
    return table;
}

QTableWidget* TEditMassDlg::grid(MassGrid which) const {
    switch (which) {
        case MassGrid::Residues: return residues_;
        case MassGrid::NTerminal: return nTerminal_;
        case MassGrid::CTerminal: return cTerminal_;
        case MassGrid::Elements: return elements_;
    }
    return residues_;
}

QPushButton* TEditMassDlg::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

void TEditMassDlg::fillGrid(MassGrid which) {
    QTableWidget* table = grid(which);
    const bool wasFilling = filling_;
    filling_ = true;
    for (int row = 0; row < MassFileEditor::rows(which); ++row) {
        for (int column = 0; column < MassFileEditor::columns(which); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                if (!MassFileEditor::editable(which, column)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                table->setItem(row, column, item);
            }
            const QString text = qt::fromCp1252(editor_.cell(which, row, column));
            if (item->text() != text) item->setText(text);
        }
    }
    filling_ = wasFilling;
    markProblems(which);
}

void TEditMassDlg::fillAll() {
    for (MassGrid which : {MassGrid::Residues, MassGrid::NTerminal, MassGrid::CTerminal, MassGrid::Elements})
        fillGrid(which);
    fileLabel_->setText(qt::fromCp1252(editor_.massFileLabel()));
    proton_->setText(qt::fromCp1252(editor_.protonText()));
    refreshCaption();
}

void TEditMassDlg::cellEdited(MassGrid which, int row, int column) {
    editor_.setCell(which, row, column, qt::toCp1252(grid(which)->item(row, column)->text()));
    // The editor may cut the text, refresh 'Monoiso.', or (elements) change what every composition reads.
    if (which == MassGrid::Elements) {
        fillAll();
        return;
    }
    fillGrid(which);
    refreshCaption();
}

void TEditMassDlg::markProblems(MassGrid which) {
    QTableWidget* table = grid(which);
    const bool wasFilling = filling_;
    filling_ = true;
    const QColor base = palette().color(QPalette::Base);
    const QColor alarm(230, 60, 40);
    const QColor tint = QColor::fromRgbF(base.redF() * 0.7f + alarm.redF() * 0.3f, base.greenF() * 0.7f + alarm.greenF() * 0.3f,
                                         base.blueF() * 0.7f + alarm.blueF() * 0.3f);
    for (int row = 0; row < MassFileEditor::rows(which); ++row) {
        for (int column = 0; column < MassFileEditor::columns(which); ++column) {
            QTableWidgetItem* item = table->item(row, column);
            const std::string problem = editor_.cellProblem(which, row, column);
            item->setToolTip(qt::fromCp1252(problem));
            item->setBackground(problem.empty() ? QBrush() : QBrush(tint));
        }
    }
    filling_ = wasFilling;
}

void TEditMassDlg::refreshCaption() {
    setWindowTitle(qt::fromCp1252(editor_.caption()));
    fileLabel_->setText(qt::fromCp1252(editor_.massFileLabel()));
}

void TEditMassDlg::pageChanged(int page) {
    // The element table and proton belong to the settings, not to a mass file.
    const bool massFilePage = page != static_cast<int>(MassEditorPage::AtomicMasses);
    saveButton_->setVisible(massFilePage);
    saveAsButton_->setVisible(massFilePage);
}

// --- Commands ----------------------------------------------------------------------------------------------------

void TEditMassDlg::transferPk(PkTransfer transfer) {
    editor_.transferPk(transfer);
    fillGrid(MassGrid::Residues);
    refreshCaption();
}

void TEditMassDlg::showTransferMenu() {
    QMenu menu(this);
    const std::pair<const char*, PkTransfer> items[] = {
        {"Cancel", PkTransfer::Cancel},
        {"Copy from Skoog && Wichman", PkTransfer::Standard},
        {"Copy from Free amino acids", PkTransfer::FreeAminoAcids},
        {"Copy from Richard, Strohl && Nielsen", PkTransfer::Third},
        {"Clear all pKa values", PkTransfer::Clear},
    };
    for (const auto& [caption, transfer] : items) {
        const PkTransfer chosen = transfer;
        menu.addAction(QString::fromLatin1(caption), this, [this, chosen] { transferPk(chosen); });
    }
    menu.exec(QCursor::pos());
}

bool TEditMassDlg::editComposition(MassGrid which, int row) {
    const int column = which == MassGrid::Residues ? kResidueComposition : kTerminalComposition;
    if (which == MassGrid::Elements || row < 0 || row >= MassFileEditor::rows(which)) return false;
    // Counted against the elements as edited, so a new element can be used at once.
    const ElementTable elements = editor_.readBack().elements;
    TedComposDlg dialog(elements, editor_.cell(which, row, column), this);
    if (qt::runModal(dialog) != QDialog::Accepted) return false;
    editor_.setCell(which, row, column, dialog.formula());
    fillGrid(which);
    refreshCaption();
    return true;
}

void TEditMassDlg::compositionButton(MassGrid residuesOrTermini) {
    if (residuesOrTermini == MassGrid::Residues) {
        editComposition(MassGrid::Residues, residues_->currentRow());
        return;
    }
    // The termini page has two grids: the one the user was in.
    const bool cSide = cTerminal_->hasFocus() || (!nTerminal_->hasFocus() && cTerminal_->currentRow() >= 0 &&
                                                  nTerminal_->currentRow() < 0);
    QTableWidget* table = cSide ? cTerminal_ : nTerminal_;
    editComposition(cSide ? MassGrid::CTerminal : MassGrid::NTerminal, std::max(table->currentRow(), 0));
}

bool TEditMassDlg::save() {
    if (const std::vector<CellProblem> refused = editor_.refusals(); !refused.empty()) {
        std::vector<std::string> lines;
        for (const CellProblem& problem : refused) lines.push_back(problem.text);
        showError(qt::toCp1252(joinedLines(lines)));
        return false;
    }
    const WriteResult result = editor_.save();
    if (!result) showError("Mass file not saved\r" + result.error);
    refreshCaption();
    return result.ok;
}

bool TEditMassDlg::saveAs(const std::string& chosenPath) {
    if (const std::vector<CellProblem> refused = editor_.refusals(); !refused.empty()) {
        std::vector<std::string> lines;
        for (const CellProblem& problem : refused) lines.push_back(problem.text);
        showError(qt::toCp1252(joinedLines(lines)));
        return false;
    }
    const WriteResult result = editor_.saveAs(chosenPath);
    if (!result) showError("Mass file not saved\r" + result.error);
    refreshCaption();
    return result.ok;
}

void TEditMassDlg::chooseSaveAs() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = tr("Save mass file");
    request.filters = {tr("Mass file (*.mss *.MSS)"), tr("All files (*)")};
    request.folder = qt::fromCp1252(editor_.systemFolder());
    if (auto answer = qt::askUser(this, request)) saveAs(qt::toCp1252(answer->path));
}

qt::PrintBody TEditMassDlg::printJob() const {
    // The job owns its lines: the dialog may close while the abort box lets events run.
    const std::vector<std::string> lines = editor_.printLines();
    const std::string title = editor_.massFileLabel();
    return [lines, title](PrintPage& out, bool) {
        PrintHeader(out, title);
        PrintRule(out);
        out.device->setFontFamily("Courier New");
        MeasurePrintFont(out, 10);
        for (const std::string& line : lines) PrintLine(out, line, out.heightXy, 0);
        PrintRule(out);
    };
}

void TEditMassDlg::print() { qt::printWithOptions(this, "Mass file", printJob()); }

// --- Closing -----------------------------------------------------------------------------------------------------

bool TEditMassDlg::takeTables(bool asked) {
    if (const std::vector<CellProblem> refused = editor_.refusals(); !refused.empty()) {
        std::vector<std::string> lines;
        for (const CellProblem& problem : refused) lines.push_back(problem.text);
        showError(qt::toCp1252(joinedLines(lines)));
        const CellProblem& first = refused.front();
        pages_->setCurrentIndex(first.cell.grid == MassGrid::Residues   ? 0
                                : first.cell.grid == MassGrid::Elements ? 2
                                                                        : 1);
        grid(first.cell.grid)->setCurrentCell(first.cell.row, first.cell.column);
        return false;
    }
    const std::vector<std::string> warnings = editor_.formulaWarnings(globalMassTable(), globalModificationTable());
    if (!warnings.empty() &&
        !confirm(qt::toCp1252(tr("These formulas would weigh otherwise than they read:\r") + joinedLines(warnings) +
                              tr("\rTake the tables anyway?"))))
        return false;
    if (!asked && editor_.asksBeforeClosing(true)) {
        switch (messages().show(MessageKind::Confirmation, kTablesChangedQuestion, MessageButtons::YesNoCancel)) {
            case MessageAnswer::Yes:
                if (!save()) return false;
                break;
            case MessageAnswer::No: break;
            default: return false;
        }
    } else if (asked && editor_.residuesModified() && !save()) {
        return false;
    }
    taken_ = editor_.readBack();
    return true;
}

void TEditMassDlg::accept() {
    if (takeTables(false)) QDialog::accept();
}

void TEditMassDlg::reject() {
    if (cancelled_ || !editor_.asksBeforeClosing(false)) {
        QDialog::reject();
        return;
    }
    switch (messages().show(MessageKind::Confirmation, kTablesChangedQuestion, MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            // Saving before closing keeps every edit: the mass file is written and the tables are taken.
            if (takeTables(true)) QDialog::accept();
            return;
        case MessageAnswer::No: QDialog::reject(); return;
        default: return;
    }
}

}  // namespace korva
