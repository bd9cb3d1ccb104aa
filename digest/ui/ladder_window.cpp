/*
 * Shows the N- and C-terminal ladders of one peptide, held in a single LadderInput (input_). Every
 * control and menu entry changes one field of input_ and calls recompute. recompute rebuilds
 * lines_ through ComputeLadder and LadderLines, refills the list, and updates the mass panel and
 * button captions. A selection in the sequence window arrives as a SelectionChanged notice and
 * goes through showRange, which also brings along the modifications in that range. Typing goes
 * through setPeptide, which drops them. Copy and print use lines_ and input_ as last computed.
 * TSetPepParam is the small dialog behind "Setup" for the parent-termini flags.
 */
#include "digest/ui/ladder_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/mass_table.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/print_page.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"

namespace korva {

namespace {

// Bit value 2 of the peptide options word selects average masses as the starting mass type.
constexpr int kAverageOptionBit = 1 << 1;   // of the PEPTIDES word: peptides shown in average masses
constexpr const char* kPrintTitle = "Ladder sequencing";

// Removes every carriage return, so "a\r\nb" becomes "a\nb" before it is put on the clipboard.
QString lfText(const std::string& crlf) {
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    return qt::fromCp1252(lf);
}

}  // namespace

// The two boxes start from the form's current flags; the caller reads them back only after OK.
TSetPepParam::TSetPepParam(const std::string& parentName, bool parentN, bool parentC, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set peptide parameters"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(qt::fromCp1252(parentName), this));
    n_ = new QCheckBox(QStringLiteral("Use parent N-terminus"), this);
    c_ = new QCheckBox(QStringLiteral("Use parent C-terminus"), this);
    n_->setChecked(parentN);
    c_->setChecked(parentC);
    layout->addWidget(n_);
    layout->addWidget(c_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TSetPepParam::parentN() const { return n_->isChecked(); }
bool TSetPepParam::parentC() const { return c_->isChecked(); }

// The starting mass type comes from the peptide settings, and the free termini come from the
// parent record.
TLadderSeqForm::TLadderSeqForm(int first, int last, QWidget* parent) : tBaseSeq(Source::Parent, parent) {
    setWindowTitle(QStringLiteral("Ladder sequence"));
    input_.massType = (globalSettings().peptide.options & kAverageOptionBit) ? kAverageMass : kMonoMass;
    input_.nTerminus = record_.nTerminus;
    input_.cTerminus = record_.cTerminus;

    peptide_ = new QLineEdit(this);
    peptide_->setPlaceholderText(QStringLiteral("Peptide"));
    connect(peptide_, &QLineEdit::textEdited, this, [this](const QString& text) {
        std::string residues;
        // Uppercases the text and drops spaces and control bytes (values up to 32): "ac d" becomes
        // "ACD". Bytes above 127 are kept because of the unsigned cast.
        for (char c : qt::toCp1252(text.toUpper()))
            if (static_cast<unsigned char>(c) > 32) residues += c;
        setPeptide(residues);
    });
    mass_ = new QLabel(this);
    mass_->setFrameShape(QFrame::Panel);
    mass_->setFrameShadow(QFrame::Sunken);
    info_ = new QLabel(this);
    auto* setupButton = new QPushButton(QStringLiteral("Setup table"), this);
    connect(setupButton, &QPushButton::clicked, this, &TLadderSeqForm::setup);
    decimals_ = new QPushButton(this);
    connect(decimals_, &QPushButton::clicked, this, &TLadderSeqForm::toggleDecimals);
    massType_ = new QPushButton(this);
    connect(massType_, &QPushButton::clicked, this, &TLadderSeqForm::toggleMassType);
    charge_ = new QPushButton(this);
    charge_->setToolTip(QStringLiteral("Click to change charge state"));
    connect(charge_, &QPushButton::clicked, this, &TLadderSeqForm::cycleCharge);
    auto* exit = new QPushButton(QStringLiteral("E&xit"), this);
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    for (QPushButton* b : {decimals_, massType_, charge_}) b->setMaximumWidth(60);

    list_ = new QListWidget(this);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew on each request, so the charge ticks always match input_.charge.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QMenu* charges = menu.addMenu(QStringLiteral("&Charge state"));
        const std::pair<const char*, int> entries[] = {
            {"0 - &None (M)", 0}, {"1 - M&H+", 1}, {"2 - MH&2++", 2}, {"-1 - M-H", -1}};
        for (const auto& [caption, z] : entries) {
            // The charge is copied into its own capture because the structured binding is not
            // captured directly.
            QAction* action = charges->addAction(QString::fromLatin1(caption), this, [this, z = z] { setCharge(z); });
            action->setCheckable(true);
            action->setChecked(input_.charge == z);
        }
        menu.addAction(QStringLiteral("&Average/Monoiso"), this, &TLadderSeqForm::toggleMassType);
        menu.addAction(QStringLiteral("&2-/4-decimals"), this, &TLadderSeqForm::toggleDecimals);
        menu.addAction(QStringLiteral("&Setup"), this, &TLadderSeqForm::setup);
        menu.addAction(QStringLiteral("&Print"), this, &TLadderSeqForm::print);
        menu.exec(list_->viewport()->mapToGlobal(at));
    });

    auto* top = new QHBoxLayout;
    top->addWidget(peptide_, 1);
    top->addWidget(mass_);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{setupButton, decimals_, massType_, charge_, exit}) buttons->addWidget(w);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(info_);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    resize(420, 520);

    // Without a valid range, the default input, an empty peptide, is computed so the list and
    // captions are filled.
    if (first > 0 && last >= first) showRange(first, last);
    else recompute();
}

// The range is clamped to the record: 0..5 becomes 1..5, and 8..15 on a 10-residue record becomes
// 8..10; a range left empty clears the peptide.
void TLadderSeqForm::showRange(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, record_.length);
    if (last < first) return setPeptide({});
    input_.peptide = std::string(record_.sequence().substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    input_.modifications = LadderModifications(record_, first, last);
    const bool modified = !input_.modifications.empty();
    peptide_->setText(qt::fromCp1252(input_.peptide));
    // Typing would move the residues away from the modifications that belong to them.
    peptide_->setEnabled(!modified);
    const QString information = modified ? QStringLiteral("Sequence contains modifications\nEdit line not active") : QString();
    info_->setText(information);
    peptide_->setToolTip(information);
    recompute();
}

// A typed or cleared peptide has no modifications, so the edit line is enabled again and the
// notice removed.
void TLadderSeqForm::setPeptide(const std::string& residues) {
    input_.peptide = residues;
    input_.modifications.clear();
    peptide_->setEnabled(true);
    peptide_->setToolTip({});
    info_->clear();
    // The text is not rewritten while the edit has focus, so the user's typing and cursor are not
    // disturbed.
    if (qt::toCp1252(peptide_->text()) != residues && !peptide_->hasFocus()) peptide_->setText(qt::fromCp1252(residues));
    recompute();
}

void TLadderSeqForm::cycleCharge() { setCharge(NextLadderCharge(input_.charge)); }

void TLadderSeqForm::setCharge(int charge) {
    input_.charge = charge;
    recompute();
}

void TLadderSeqForm::toggleMassType() {
    input_.massType = input_.massType == kMonoMass ? kAverageMass : kMonoMass;
    recompute();
}

void TLadderSeqForm::toggleDecimals() {
    input_.decimals = input_.decimals == 2 ? 4 : 2;
    recompute();
}

void TLadderSeqForm::setParentTermini(bool n, bool c) {
    input_.parentN = n;
    input_.parentC = c;
    recompute();
}

void TLadderSeqForm::setup() {
    TSetPepParam dialog(record_.name, input_.parentN, input_.parentC, this);
    if (dialog.exec() == QDialog::Accepted) setParentTermini(dialog.parentN(), dialog.parentC());
}

// The mass panel always shows 4 decimals. The decimals button shows the choice it would switch to
// (".4" while 2 are shown), and the mass-type caption is red for monoisotopic and blue for
// average.
void TLadderSeqForm::recompute() {
    const MassTable& table = globalMassTable();
    const Ladder ladder = ComputeLadder(table, input_);
    lines_ = LadderLines(ladder, input_);
    list_->clear();
    for (const std::string& line : lines_) list_->addItem(qt::fromCp1252(line));
    mass_->setText(QString::asprintf("%5.4f Da", ladder.totalMass));
    decimals_->setText(input_.decimals == 2 ? QStringLiteral(".4") : QStringLiteral(".2"));
    const bool mono = input_.massType == kMonoMass;
    massType_->setText(mono ? QStringLiteral("Mo.") : QStringLiteral("Av."));
    QPalette palette = massType_->palette();
    palette.setColor(QPalette::ButtonText, mono ? QColor(Qt::red) : QColor(Qt::blue));
    massType_->setPalette(palette);
    charge_->setText(QString::fromStdString(LadderChargeCaption(input_.charge)));
}

void TLadderSeqForm::copyToClipboard() {
    QApplication::clipboard()->setText(lfText(LadderCopyText(input_.peptide, lines_)));
    showInformation("Data copied to clipboard");
}

namespace {

// Everything is captured by value, so the print body does not read the window while printing. The
// mass-file line is right-aligned by its text width and clamped to the left margin when too wide.
// Ladder lines print in Courier New, with title lines in bold.
qt::PrintBody ladderBody(std::string peptide, std::vector<std::string> lines, PrintedSequence sequence, double mass,
                         std::string massCaption, std::string massFile) {
    return [=](PrintPage& page, bool) {
        PrintHeader(page, kPrintTitle, &sequence);
        MeasurePrintFont(page, 10);
        PrintLine(page, "Ladder sequencing on peptide:", page.heightXy, 0);
        PrintLine(page, peptide, page.heightXy, 0);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Mass: %9.3f Da [%s]", mass, massCaption.c_str());
        PrintLine(page, buffer, page.heightXy, 0);
        const std::string file = "[Mass file: " + massFile + "]";
        PrintLine(page, file, 0, std::max(0, page.device->pageWidth() - 2 * page.left - page.device->textWidth(file)));
        PrintRule(page);
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 10);
        for (const std::string& line : lines)
            PrintStyledLine(page, line, page.heightXy, 0, LadderLineIsTitle(line) ? PrintFontStyle::Bold : PrintFontStyle::Normal);
        PrintRule(page);
    };
}

}  // namespace

// The printed mass comes from LadderPrintMass and the caption from the mass-type button ("Mo." or
// "Av."), not from the mass panel.
void TLadderSeqForm::print() {
    qt::printWithOptions(this, kPrintTitle,
                         ladderBody(input_.peptide, lines_, {record_.id, record_.name},
                                    LadderPrintMass(globalMassTable(), input_), qt::toCp1252(massType_->text()),
                                    globalSettings().massFile));
}

bool TLadderSeqForm::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kPrintTitle,
                          ladderBody(input_.peptide, lines_, {record_.id, record_.name},
                                     LadderPrintMass(globalMassTable(), input_), qt::toCp1252(massType_->text()),
                                     globalSettings().massFile),
                          false);
}

bool TLadderSeqForm::handleNotice(const qt::Notice& notice) {
    switch (notice.id) {
        case qt::Notification::SelectionChanged: {
            const qt::SelectionNotice selection = qt::SelectionNotice::decode(notice);
            // A selection with no valid range is ignored but still counted as handled.
            if (selection.first >= 1 && selection.last >= selection.first) showRange(selection.first, selection.last);
            return true;
        }
        case qt::Notification::MassesChanged: recompute(); return true;
        case qt::Notification::CopyToClipboard: copyToClipboard(); return true;
        case qt::Notification::PrintWindow: print(); return true;
        default: return tBaseSeq::handleNotice(notice);
    }
}

// The opener is not used: the window takes the whole parent sequence, 1..length, or 0..0 when
// there is no parent or it is empty, which leaves an empty peptide.
qt::ChildWindow* MakeLadderWindow(tBaseSeq*) {
    const SequenceRecord* parent = ParentSequence();
    return new TLadderSeqForm(parent && parent->length > 0 ? 1 : 0, parent ? parent->length : 0);
}

}  // namespace korva
