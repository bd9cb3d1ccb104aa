#include "shell/ui/edit_sequence_form.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

#include "core/chains.h"
#include "core/pending_sequence.h"
#include "core/sequence_mass.h"
#include "core/standard_residues.h"
#include "core/ui/base_seq_window.h"
#include "platform/message_sink.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/cross_link_dialog.h"
#include "shell/ui/modification_dialog.h"

namespace korva {

namespace {

constexpr QChar kDashGlyph(0x2013);
constexpr int kMinFont = 8;
constexpr int kMaxFont = 20;

QString shown(const std::string& residues) { return qt::fromCp1252(residues).replace(QChar('-'), kDashGlyph); }

// The text editor with its layout open to the gutter.
class WrappedResidueText : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
};

// The residue number of each wrapped line's first residue, beside the text.
class ResidueGutter : public QWidget {
public:
    explicit ResidueGutter(WrappedResidueText* text) : QWidget(text), text_(text) {}
    QSize sizeHint() const override { return {text_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 6, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setFont(text_->font());
        const int height = text_->viewport()->height();
        const int shift = text_->viewport()->y() + text_->y() - y();
        // Each laid-out line starts at a residue: its number is where the line starts in the text, plus one.
        for (QTextBlock block = text_->firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF box = text_->blockBoundingGeometry(block).translated(text_->contentOffset());
            if (box.top() > height) break;
            const QTextLayout* layout = block.layout();
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int top = static_cast<int>(box.top() + line.y()) + shift;
                if (top > height + shift) break;
                if (top + line.height() < 0) continue;
                painter.drawText(QRect(0, top, width() - 4, static_cast<int>(line.height())), Qt::AlignRight | Qt::AlignVCenter,
                                 QString::number(block.position() + line.textStart() + 1));
            }
        }
    }

private:
    WrappedResidueText* text_;
};

}  // namespace

TEditSeqForm::TEditSeqForm(const MassTable& table, SequenceRecord& record, QWidget* parent)
    : QDialog(parent), model_(table, record) {
    setObjectName(QStringLiteral("TEditSeqForm"));
    setWindowTitle(QStringLiteral("Edit sequence"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* sequencePage = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(sequencePage);
    auto* textRow = new QHBoxLayout;
    auto* residueText = new WrappedResidueText(sequencePage);
    text_ = residueText;
    text_->setObjectName(QStringLiteral("sequenceText"));
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(fontSize_);
    text_->setFont(font);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAnywhere);
    text_->installEventFilter(this);
    text_->viewport()->installEventFilter(this);
    text_->viewport()->setMouseTracking(true);
    gutter_ = new ResidueGutter(residueText);
    gutter_->setParent(sequencePage);
    fitTextWidth();
    textRow->setSpacing(0);
    textRow->addWidget(gutter_);
    textRow->addWidget(text_);
    textRow->addStretch(1);
    pageLayout->addLayout(textRow, 1);

    auto* fields = new QFormLayout;
    accession_ = new QLineEdit(sequencePage);
    accession_->setMaxLength(static_cast<int>(kEditorAccessionTyped));
    name_ = new QLineEdit(sequencePage);
    name_->setMaxLength(static_cast<int>(kEditorNameLength));
    nTerminal_ = new QComboBox(sequencePage);
    cTerminal_ = new QComboBox(sequencePage);
    for (const TerminalGroup& group : table.terminals.nTerminal)
        if (!group.name.empty()) nTerminal_->addItem(qt::fromCp1252(group.name));
    for (const TerminalGroup& group : table.terminals.cTerminal)
        if (!group.name.empty()) cTerminal_->addItem(qt::fromCp1252(group.name));
    offset_ = new QSpinBox(sequencePage);
    offset_->setRange(-kMaxResidues, kMaxResidues);
    chainLabels_ = new QLineEdit(sequencePage);
    chainLabels_->setMaxLength(kChainSlots);
    fields->addRow(QStringLiteral("Acc&ession no.:"), accession_);
    fields->addRow(QStringLiteral("Se&quence name:"), name_);
    fields->addRow(QStringLiteral("&N-terminus:"), nTerminal_);
    fields->addRow(QStringLiteral("&C-terminus:"), cTerminal_);
    fields->addRow(QStringLiteral("Sequence offset:"), offset_);
    fields->addRow(QStringLiteral("Sequence chain labels:"), chainLabels_);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addLayout(fields, 2);
    auto* lists = new QGridLayout;
    auto* modButton = new QPushButton(QStringLiteral("&Modifications"), sequencePage);
    modButton->setToolTip(QStringLiteral("Edit secondary modifications"));
    auto* linkButton = new QPushButton(QStringLiteral("Cross-&links"), sequencePage);
    linkButton->setToolTip(QStringLiteral("Edit cross-links"));
    modifications_ = new QListWidget(sequencePage);
    links_ = new QListWidget(sequencePage);
    lists->addWidget(modButton, 0, 0);
    lists->addWidget(linkButton, 0, 1);
    lists->addWidget(modifications_, 1, 0);
    lists->addWidget(links_, 1, 1);
    fieldRow->addLayout(lists, 2);
    pageLayout->addLayout(fieldRow);
    tabs->addTab(sequencePage, QStringLiteral("Sequence"));

    auto* compositionPage = new QWidget(tabs);
    auto* compositionLayout = new QVBoxLayout(compositionPage);
    auto* kindRow = new QHBoxLayout;
    auto* residuesButton = new QPushButton(QStringLiteral("&Residues"), compositionPage);
    auto* elementalButton = new QPushButton(QStringLiteral("&Elemental"), compositionPage);
    kindRow->addWidget(residuesButton);
    kindRow->addWidget(elementalButton);
    kindRow->addStretch();
    compositionLayout->addLayout(kindRow);
    composition_ = new QTableWidget(compositionPage);
    composition_->setObjectName(QStringLiteral("composition"));
    composition_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    composition_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    compositionLayout->addWidget(composition_);
    tabs->addTab(compositionPage, QStringLiteral("Composition"));

    auto* tools = new QHBoxLayout;
    auto addTool = [&](const QString& caption, const QString& hint, auto slot) {
        auto* button = new QPushButton(caption, this);
        if (!hint.isEmpty()) button->setToolTip(hint);
        connect(button, &QPushButton::clicked, this, slot);
        tools->addWidget(button);
        return button;
    };
    addTool(QStringLiteral("+"), QString(), [this] { changeFontSize(1); });
    addTool(QStringLiteral("-"), QString(), [this] { changeFontSize(-1); });
    addTool(QStringLiteral("Clean&up"), QStringLiteral("Clean-up sequence display"), [this] { cleanUp(); });
    addTool(QStringLiteral("C&aps"), QStringLiteral("Make capital letters"), [this] { capitalise(); });
    addTool(QStringLiteral("Copy"), QStringLiteral("&Copy to clipboard"), [this] { text_->copy(); });
    addTool(QStringLiteral("Cut"), QStringLiteral("Cu&t to clipboard"), [this] { text_->cut(); });
    addTool(QStringLiteral("Paste"), QStringLiteral("&Paste from clipboard"),
            [this] { pasteText(QApplication::clipboard()->text()); });
    addTool(QStringLiteral("Undo"), QString(), [this] { text_->undo(); });
    addTool(QStringLiteral("Redo"), QString(), [this] { text_->redo(); });
    addTool(QStringLiteral("&Print"), QString(), [this] { print(); });
    massButton_ = addTool(QStringLiteral("M"), QStringLiteral("Press to change mass type"), [this] { cycleMassMode(); });
    massButton_->setObjectName(QStringLiteral("massMode"));
    tools->addStretch();
    layout->addLayout(tools);

    auto* statusRow = new QHBoxLayout;
    for (QLabel*& label : status_) {
        label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        statusRow->addWidget(label, 1);
    }
    layout->addLayout(statusRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEditSeqForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEditSeqForm::reject);
    layout->addWidget(buttons);

    // The record as it comes in.
    const SequenceRecord& r = model_.record();
    name_->setText(qt::fromCp1252(r.name));
    accession_->setText(qt::fromCp1252(r.id));
    nTerminal_->setCurrentIndex(model_.nTerminalIndex());
    cTerminal_->setCurrentIndex(model_.cTerminalIndex());
    offset_->setValue(r.numberingOffset);
    chainLabels_->setText(qt::fromCp1252(r.chainLetters));
    setText(model_.initialText());
    text_->document()->clearUndoRedoStacks();

    connect(text_, &QPlainTextEdit::textChanged, this, &TEditSeqForm::textChanged);
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this, &TEditSeqForm::refreshStatus);
    connect(text_, &QPlainTextEdit::selectionChanged, this, &TEditSeqForm::refreshStatus);
    connect(text_, &QPlainTextEdit::updateRequest, gutter_, [this] { gutter_->update(); });
    connect(nTerminal_, &QComboBox::currentIndexChanged, this, &TEditSeqForm::terminalChanged);
    connect(cTerminal_, &QComboBox::currentIndexChanged, this, &TEditSeqForm::terminalChanged);
    connect(modButton, &QPushButton::clicked, this, [this] {
        const int row = modifications_->currentRow();
        const SequenceRecord& rec = model_.record();
        int position = 1;
        int k = 0;
        for (const GroupSlot& slot : rec.modifications)
            if (slot.position > 0 && k++ == row) position = slot.position;
        editModification(position);
    });
    connect(modifications_, &QListWidget::itemDoubleClicked, modButton, &QPushButton::click);
    connect(linkButton, &QPushButton::clicked, this, &TEditSeqForm::editCrossLinks);
    connect(links_, &QListWidget::itemDoubleClicked, this, &TEditSeqForm::editCrossLinks);
    connect(residuesButton, &QPushButton::clicked, this, [this] { elemental_ = false; refreshComposition(); });
    connect(elementalButton, &QPushButton::clicked, this, [this] { elemental_ = true; refreshComposition(); });
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("&Copy to clipboard"), text_, &QPlainTextEdit::copy);
    menu_->addAction(QStringLiteral("Cu&t to clipboard"), text_, &QPlainTextEdit::cut);
    menu_->addAction(QStringLiteral("&Paste from clipboard"), this, [this] { pasteText(QApplication::clipboard()->text()); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("&Undo"), text_, &QPlainTextEdit::undo);
    menu_->addAction(QStringLiteral("&Redo"), text_, &QPlainTextEdit::redo);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("&Search"), this, [this] { searchDialog(false); });
    menu_->addAction(QStringLiteral("Search and &replace"), this, [this] { searchDialog(true); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Edit &modifications"), modButton, &QPushButton::click);
    menu_->addAction(QStringLiteral("Edit cross-&links"), this, &TEditSeqForm::editCrossLinks);
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text_, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(text_->mapToGlobal(at)); });
    terminalChanged();
    refreshLists();
    resize(760, 560);
}

void TEditSeqForm::setText(const std::string& residues) {
    updating_ = true;
    text_->setPlainText(shown(residues));
    updating_ = false;
    textChanged();
}

std::string TEditSeqForm::residueText() const {
    QString text = text_->toPlainText();
    text.replace(kDashGlyph, QChar('-'));
    return qt::toCp1252(text);
}

void TEditSeqForm::textChanged() {
    if (updating_) return;
    model_.setText(residueText());
    refreshStatus();
    refreshComposition();
}

void TEditSeqForm::terminalChanged() {
    model_.setTerminals(nTerminal_->currentIndex(), cTerminal_->currentIndex());
    // A terminus other than the free one is easy to overlook; it stands out in blue.
    for (QComboBox* box : {nTerminal_, cTerminal_})
        box->setStyleSheet(box->currentIndex() > 0 ? QStringLiteral("QComboBox { color: blue; }") : QString());
    refreshStatus();
    refreshComposition();
}

void TEditSeqForm::refreshStatus() {
    const QTextCursor cursor = text_->textCursor();
    status_[0]->setText(qt::fromCp1252(model_.cursorText(cursor.position())));
    status_[1]->setText(qt::fromCp1252(SequenceEditorModel::mouseText(mouseResidue_)));
    if (cursor.hasSelection())
        status_[2]->setText(qt::fromCp1252(SequenceEditorModel::selectionText(cursor.selectionStart() + 1, cursor.selectionEnd())));
    else
        status_[2]->setText(model_.textCut() ? qt::fromCp1252(kTextCutMessage).left(40)
                                             : qt::fromCp1252(model_.lengthText()));
    status_[3]->setText(qt::fromCp1252(model_.monoText()));
    status_[4]->setText(qt::fromCp1252(model_.averageText()));
}

void TEditSeqForm::refreshLists() {
    modifications_->clear();
    for (const std::string& line : model_.modificationLines()) modifications_->addItem(qt::fromCp1252(line));
    links_->clear();
    for (const std::string& line : model_.crossLinkLines()) links_->addItem(qt::fromCp1252(line));
}

void TEditSeqForm::refreshComposition() {
    const MassTable& table = model_.table();
    composition_->clear();
    constexpr int kColumns = 5;
    if (!elemental_) {
        const ResidueCountArray counts = model_.residueCounts();
        const int cells = static_cast<int>(kStandardResidues.size()) + 1;
        composition_->setRowCount((cells + kColumns - 1) / kColumns);
        composition_->setColumnCount(kColumns);
        for (int i = 0; i < cells; ++i) {
            const QString label = i < static_cast<int>(kStandardResidues.size())
                                      ? qt::fromCp1252(table.entryFor(kStandardResidues[i]).code3)
                                      : QStringLiteral("other");
            const int count = i < static_cast<int>(kStandardResidues.size()) ? counts[i + 1] : counts[0];
            composition_->setItem(i / kColumns, i % kColumns, new QTableWidgetItem(label + QStringLiteral(": %1").arg(count)));
        }
    } else {
        const ElementCounts counts = model_.elementCounts();
        std::vector<QString> cells;
        for (int s = 1; s <= kElementSlots; ++s)
            if (counts[s] != 0) cells.push_back(qt::fromCp1252(table.elements.symbol[s]) + QStringLiteral(": %1").arg(counts[s]));
        composition_->setRowCount((static_cast<int>(cells.size()) + kColumns - 1) / kColumns);
        composition_->setColumnCount(kColumns);
        for (size_t i = 0; i < cells.size(); ++i)
            composition_->setItem(static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns, new QTableWidgetItem(cells[i]));
    }
}

void TEditSeqForm::pasteText(const QString& clipboard) {
    const PastedText pasted = model_.classifyPaste(qt::toCp1252(clipboard));
    switch (pasted.kind) {
    case PastedText::Kind::Nothing: return;
    case PastedText::Kind::Entry:
        name_->setText(qt::fromCp1252(pasted.name));
        if (!pasted.accession.empty()) accession_->setText(qt::fromCp1252(pasted.accession));
        // An entry is a whole sequence: it replaces the text, not just the selection.
        text_->selectAll();
        text_->insertPlainText(shown(pasted.residues));
        return;
    case PastedText::Kind::Plain: {
        QString text = qt::fromCp1252(pasted.residues);
        text.replace(QChar('-'), kDashGlyph);
        text_->insertPlainText(text);
        return;
    }
    }
}

void TEditSeqForm::cleanUp(bool ask) {
    if (ask && !confirm(kCleanUpQuestion)) return;
    text_->selectAll();
    text_->insertPlainText(shown(model_.cleanedUp(residueText())));
}

void TEditSeqForm::capitalise(bool ask) {
    if (ask && !confirm(kCapsQuestion)) return;
    text_->selectAll();
    text_->insertPlainText(shown(SequenceEditorModel::capitalised(residueText())));
}

void TEditSeqForm::editModification(int position) {
    const int target = model_.modificationTarget(position);
    if (target < 1) return;
    SequenceRecord& record = model_.record();
    TInsModif dialog(&record, target, 0, 0, this);
    const int result = qt::runModal(dialog);
    CompactModifications(record);
    if (dialog.residueReplaced()) setText(std::string(record.sequence()));
    (void)result;
    refreshLists();
    refreshStatus();
    refreshComposition();
}

void TEditSeqForm::editCrossLinks() {
    TEditLinksDlg dialog(model_.record(), this);
    qt::runModal(dialog);
    refreshLists();
}

void TEditSeqForm::changeFontSize(int delta) {
    fontSize_ = std::clamp(fontSize_ + delta, kMinFont, kMaxFont);
    QFont font = text_->font();
    font.setPointSize(fontSize_);
    text_->setFont(font);
    fitTextWidth();
}

void TEditSeqForm::fitTextWidth() {
    // A line holds exactly 60 residues, so a caret position is a residue number and the gutter counts by 60.
    // Half a character to spare keeps a 61st residue off the line whatever the rounding of the glyph width.
    const QFontMetricsF metrics(text_->font());
    const double line = (kEditorLineWidth + 0.5) * metrics.horizontalAdvance(QLatin1Char('W'));
    const int margins = static_cast<int>(std::ceil(2 * text_->document()->documentMargin())) + 2 * text_->frameWidth();
    text_->setFixedWidth(static_cast<int>(std::ceil(line)) + margins + text_->verticalScrollBar()->sizeHint().width());
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gutter_->setFixedWidth(gutter_->sizeHint().width());
}

int TEditSeqForm::search(const QString& text, const std::optional<QString>& replacement) {
    if (text.isEmpty()) return 0;
    lastSearch_ = text;
    QString wanted = text.toUpper();
    wanted.replace(QChar('-'), kDashGlyph);
    QTextDocument* document = text_->document();
    if (replacement) {
        QString with = qt::fromCp1252(SequenceEditorModel::capitalised(qt::toCp1252(*replacement)));
        with.replace(QChar('-'), kDashGlyph);
        int count = 0;
        QTextCursor edit(document);
        edit.beginEditBlock();
        for (QTextCursor found = document->find(wanted, 0); !found.isNull(); found = document->find(wanted, found)) {
            found.insertText(with);
            ++count;
        }
        edit.endEditBlock();
        return count;
    }
    QTextCursor found = document->find(wanted, text_->textCursor());
    if (found.isNull()) found = document->find(wanted, 0);
    if (found.isNull()) return 0;
    text_->setTextCursor(found);
    return 1;
}

void TEditSeqForm::searchDialog(bool replace) {
    QDialog dialog(this);
    dialog.setWindowTitle(replace ? QStringLiteral("Search and replace") : QStringLiteral("Search"));
    auto* form = new QFormLayout(&dialog);
    auto* find = new QLineEdit(lastSearch_, &dialog);
    auto* with = new QLineEdit(&dialog);
    form->addRow(QStringLiteral("&Find:"), find);
    if (replace) form->addRow(QStringLiteral("Replace &with:"), with);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    if (replace ? search(find->text(), with->text()) == 0 : search(find->text()) == 0)
        messages().showTransient("\"" + qt::toCp1252(find->text()) + "\" not found", 20);
}

void TEditSeqForm::cycleMassMode() {
    model_.cycleMassMode();
    massButton_->setText(qt::fromCp1252(SequenceEditorModel::massModeCaption(model_.massMode())));
    refreshStatus();
}

void TEditSeqForm::print() {
    std::vector<std::string> lines;
    lines.push_back("Accession: " + accession_->text().toStdString());
    lines.push_back("Name: " + qt::toCp1252(name_->text()));
    lines.push_back("N-terminus: " + qt::toCp1252(nTerminal_->currentText()) +
                    "   C-terminus: " + qt::toCp1252(cTerminal_->currentText()));
    lines.push_back("Sequence offset: " + std::to_string(offset_->value()) +
                    "   Chain labels: " + qt::toCp1252(chainLabels_->text()));
    const std::string residues = residueText();
    std::vector<std::string> text;
    for (size_t start = 0; start < residues.size(); start += kEditorLineWidth) {
        char number[32];
        std::snprintf(number, sizeof number, "%6zu  ", start + 1);
        text.push_back(number + residues.substr(start, kEditorLineWidth));
    }
    std::vector<std::string> footer;
    for (const std::string& line : model_.modificationLines()) footer.push_back(line);
    for (const std::string& line : model_.crossLinkLines()) footer.push_back(line);
    for (QLabel* label : status_) footer.push_back(qt::toCp1252(label->text()));
    qt::printWithOptions(this, "Edit sequence", [lines, text, footer](PrintPage& page, bool) {
        PrintHeader(page, "Edit sequence");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
        PrintRule(page);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        for (const std::string& line : text) PrintLine(page, line, page.heightXy, 0);
        PrintRule(page);
        for (const std::string& line : footer) PrintLine(page, line, page.heightXy, 0);
    });
}

bool TEditSeqForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const char32_t entered = model_.filterKey(typed[0].unicode());
            if (entered != 0) {
                const QChar c = entered == U'-' ? kDashGlyph : QChar(static_cast<char16_t>(entered));
                text_->insertPlainText(QString(c));
            }
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteText(QApplication::clipboard()->text());
            return true;
        }
    }
    if (watched == text_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QTextCursor at = text_->cursorForPosition(mouse->position().toPoint());
            const int residue = at.position() + 1;
            const int next = residue <= model_.record().length ? residue : 0;
            if (next != mouseResidue_) {
                mouseResidue_ = next;
                refreshStatus();
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            editModification(text_->cursorForPosition(mouse->position().toPoint()).position() + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditSeqForm::accept() {
    const EditorFields fields{qt::toCp1252(name_->text()), qt::toCp1252(accession_->text()), offset_->value(),
                              qt::toCp1252(chainLabels_->text())};
    result_ = model_.accept(residueText(), fields);
    QDialog::accept();
}

void TEditSeqForm::reject() {
    model_.cancel();
    QDialog::reject();
}

bool EditSequence(tBaseSeq* window, QWidget* parent) {
    if (window == nullptr) {
        showError(kNoEditorWindowMessage);
        return false;
    }
    PendingSequence().record = window->record();
    TEditSeqForm form(globalMassTable(), PendingSequence().record, parent ? parent : window);
    if (qt::runModal(form) != QDialog::Accepted) return false;
    const bool differs = form.result().differs;
    window->record() = PendingSequence().record;
    AssignChains(window->record(), false);
    if (differs) window->setChanged(true);
    // Rebuilt residues carry no colours; the window repaints, refreshes its panels and re-applies its patterns.
    qt::sendNotice(window, {qt::Notification::MassesChanged, 0, 0, {}});
    return true;
}

bool EditNewSequence(QWidget* parent) {
    ResetPendingSequence(globalMassTable().terminals, kNewSequenceOrigin);
    PendingSequence().record.name = std::string(kUnnamedNewSequence);
    TEditSeqForm form(globalMassTable(), PendingSequence().record, parent);
    if (qt::runModal(form) != QDialog::Accepted) return false;
    return PendingSequence().record.length > 0;
}

}  // namespace korva
