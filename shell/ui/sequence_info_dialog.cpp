/*
 * Builds the modal sequence information dialog over one SequenceInfo that is computed before the
 * dialog opens and never recomputed: a summary form, composition grids with a pie chart, ion
 * masses with a sign toggle, live amount and absorbance conversions, and an isotope list with a
 * stick chart, each on its own tab. The constructor builds all five pages, then selects the asked
 * page and runs pageChanged by hand so that button visibility and the isotope notice apply to the
 * start page. Copy and print pass negative_ along with the page, so the mass page's text matches
 * the sign on screen. RegisterSequenceInformation gathers the tables and settings of the moment,
 * runs the dialog and returns null.
 */
#include "shell/ui/sequence_info_dialog.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/base_seq_window.h"
#include "core/ui/window_factory.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/print_service.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/stick_chart.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/sequence_window.h"

namespace korva {
namespace {

// How long the transient "copied" notice stays, in the message sink's ticks.
constexpr int kCopiedTicks = 20;
// The composition grid fills column blocks of seven rows: class k goes to row k % 7 of block k /
// 7, so class 9 lands in row 2 of the second block (columns 3 to 5).
constexpr int kClassRows = 7;
// Elements fill blocks of three rows the same way: element 4 lands in row 1 of the second block.
constexpr int kElementRows = 3;
// Listed in SequenceInfoPage order, because currentPage and showPage convert tab indexes to the
// enum directly; "&" marks the mnemonic letter.
const char* const kPageTitles[] = {"&Sequence info", "&Composition", "&Mass values", "Calculations", "Isotope"};

// Core strings are CP1252 bytes; every text shown here passes through this conversion.
QString text(const std::string& bytes) { return qt::fromCp1252(bytes); }

// A read-only, unselectable, fixed-font table whose column count follows the header list.
QTableWidget* grid(QWidget* parent, int rows, const QStringList& headers) {
    auto* table = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Rows of the text's height, so the composition's seven rows show without scrolling.
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() + 6);
    // The table sizes itself to its contents; compositionPage then also fixes the grid heights.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return table;
}

// Every grid here is built from three-column blocks (label, count, percent), so columns 0, 3 and 6
// stay left-aligned and the others right-aligned; isotopePage re-aligns its column 0 afterwards.
void setCell(QTableWidget* table, int row, int column, const std::string& value) {
    auto* item = new QTableWidgetItem(text(value));
    if (column % 3 != 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// Values can be selected with the mouse, so single numbers can be copied out of the labels.
QLabel* valueLabel(const std::string& value, QWidget* parent) {
    auto* label = new QLabel(text(value), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The clipboard gets LF line ends.
QString clipboardText(const std::string& crlf) {
    QString result = text(crlf);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

}  // namespace

TSeqInfoDlg::TSeqInfoDlg(SequenceInfo info, SequenceInfoPage first, QWidget* parent)
    : QDialog(parent), info_(std::move(info)) {
    setObjectName(QStringLiteral("sequenceInfoDialog"));
    setWindowTitle(QStringLiteral("Sequence information  -  ") + text(info_.name));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("sequenceInfoPages"));
    // Tabs must be added in SequenceInfoPage order; currentPage relies on index equals enum value.
    tabs_->addTab(sequencePage(), QString::fromLatin1(kPageTitles[0]));
    tabs_->addTab(compositionPage(), QString::fromLatin1(kPageTitles[1]));
    tabs_->addTab(massPage(), QString::fromLatin1(kPageTitles[2]));
    tabs_->addTab(calculationsPage(), QString::fromLatin1(kPageTitles[3]));
    tabs_->addTab(isotopePage(), QString::fromLatin1(kPageTitles[4]));
    layout->addWidget(tabs_);

    auto* buttons = new QHBoxLayout;
    printButton_ = new QPushButton(QStringLiteral("&Print"), this);
    printButton_->setObjectName(QStringLiteral("sequenceInfoPrint"));
    printButton_->setToolTip(QStringLiteral("Print sequence information"));
    copyButton_ = new QPushButton(QStringLiteral("Cop&y"), this);
    copyButton_->setObjectName(QStringLiteral("sequenceInfoCopy"));
    copyButton_->setToolTip(QStringLiteral("Copy sequence information to clipboard"));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    buttons->addWidget(printButton_);
    buttons->addWidget(copyButton_);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // Signals are connected only after the tabs exist, so addTab does not trigger pageChanged.
    connect(printButton_, &QPushButton::clicked, this, &TSeqInfoDlg::print);
    connect(copyButton_, &QPushButton::clicked, this, &TSeqInfoDlg::copyToClipboard);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(tabs_, &QTabWidget::currentChanged, this, &TSeqInfoDlg::pageChanged);
    // When first is the page already current, setCurrentIndex emits nothing; the direct
    // pageChanged call covers that case, and toldTooBig_ keeps the isotope notice from appearing
    // twice when the signal did fire.
    showPage(first);
    pageChanged(tabs_->currentIndex());
    // The pages answer Ctrl+Tab and the arrow keys from the start; Enter still presses OK.
    tabs_->tabBar()->setFocus();
    resize(720, 700);
}

SequenceInfoPage TSeqInfoDlg::currentPage() const { return static_cast<SequenceInfoPage>(tabs_->currentIndex()); }

void TSeqInfoDlg::showPage(SequenceInfoPage page) { tabs_->setCurrentIndex(static_cast<int>(page)); }

QWidget* TSeqInfoDlg::sequencePage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Name:"), valueLabel(info_.name, page));
    form->addRow(QStringLiteral("File origin:"), valueLabel(info_.origin, page));
    form->addRow(QStringLiteral("Average mass :"), valueLabel(pascalFormat("%6.4f", {info_.averageMass}), page));
    form->addRow(QStringLiteral("Monoiso. mass:"), valueLabel(pascalFormat("%6.4f", {info_.monoMass}), page));
    form->addRow(QStringLiteral("Molar ext. coeff.(280nm):"), valueLabel(std::to_string(info_.extinction), page));
    form->addRow(QStringLiteral("Molar absorbance:"), valueLabel(AbsorbanceText(info_), page));
    std::string pI;
    // The pI lines are joined with newlines, with no break before the first line.
    for (const std::string& line : PIPageLines(info_)) pI += (pI.empty() ? "" : "\n") + line;
    form->addRow(QStringLiteral("Theor. pI (SS/SH):"), valueLabel(pI, page));
    form->addRow(QStringLiteral("Residues:"), valueLabel(std::to_string(info_.residues), page));
    form->addRow(QStringLiteral("Chains:"), valueLabel(std::to_string(info_.chains), page));
    form->addRow(QStringLiteral("Modifications:"), valueLabel(std::to_string(info_.modifications), page));
    form->addRow(QStringLiteral("Crosslinks:"), valueLabel(std::to_string(info_.crossLinks), page));
    form->addRow(QStringLiteral("Offset:   "), valueLabel(std::to_string(info_.offset), page));
    // Each count is followed by its share of all residues from PercentText, in brackets.
    auto counted = [&](int count) {
        return std::to_string(count) + " [" + PercentText("%2.1f%%", count, info_.residues) + "]";
    };
    form->addRow(QStringLiteral("Inverted:"), valueLabel(counted(info_.counts.inverted), page));
    form->addRow(QStringLiteral("Underlined:"), valueLabel(counted(info_.counts.underlined), page));
    return page;
}

QWidget* TSeqInfoDlg::compositionPage() {
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    const QStringList blocks = {QStringLiteral(" Res"), QStringLiteral(" #"), QStringLiteral(" %")};
    auto* classes = grid(page, kClassRows, blocks + blocks + blocks);
    classes->setObjectName(QStringLiteral("compositionGrid"));
    // The number of classes comes from info_.classes; names come from kCompositionClassNames at
    // the same index.
    for (int k = 0; k < static_cast<int>(info_.classes.size()); ++k) {
        const int row = k % kClassRows, block = (k / kClassRows) * 3;
        setCell(classes, row, block, kCompositionClassNames[static_cast<size_t>(k)]);
        setCell(classes, row, block + 1, pascalFormat(" %3d", {static_cast<long long>(info_.classes[static_cast<size_t>(k)])}));
        setCell(classes, row, block + 2, PercentText(" %2.2f", info_.classes[static_cast<size_t>(k)], info_.residues));
    }
    auto* elements = grid(page, kElementRows, {QStringLiteral(" Atom"), QStringLiteral(" #"), QStringLiteral(" %"),
                                               QStringLiteral(" Atom"), QStringLiteral(" #"), QStringLiteral(" %"),
                                               QStringLiteral(" Atom"), QStringLiteral(" #"), QStringLiteral(" %")});
    elements->setObjectName(QStringLiteral("elementGrid"));
    // Counts and percents come from the parallel arrays elementSymbols, elementCounts and
    // elementPercent at the same index.
    for (int k = 0; k < kElementsShown; ++k) {
        const int row = k % kElementRows, block = (k / kElementRows) * 3;
        setCell(elements, row, block, info_.elementSymbols[static_cast<size_t>(k)]);
        setCell(elements, row, block + 1, pascalFormat(" %4d", {static_cast<long long>(info_.elementCounts[static_cast<size_t>(k)])}));
        const double percent = info_.elementPercent[static_cast<size_t>(k)];
        // A negative percent marks a value that could not be determined and shows kNotDetermined
        // instead of a number.
        setCell(elements, row, block + 2, percent < 0 ? std::string(kNotDetermined) : pascalFormat(" %2.2f", {percent}));
    }
    auto* series = new QPieSeries;
    for (const ResidueGroup& group : ResidueGroups(info_)) {
        // Groups with no residues are left out, so the pie never has empty slices.
        if (group.count <= 0) continue;
        QPieSlice* slice = series->append(QString::fromLatin1(group.label), group.count);
        slice->setColor(QColor(group.rgb[0], group.rgb[1], group.rgb[2]));
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
    qt::FollowPalette(chart, palette());
    pie_ = new QChartView(chart, page);
    pie_->setObjectName(QStringLiteral("compositionPie"));
    pie_->setRenderHint(QPainter::Antialiasing);
    pie_->setMinimumHeight(260);
    // The grids keep the height of their rows; the pie takes what is left.
    for (QTableWidget* table : {classes, elements})
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                              table->rowCount() * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
    layout->addWidget(classes, 0, 0);
    layout->addWidget(elements, 1, 0);
    layout->addWidget(pie_, 2, 0);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* TSeqInfoDlg::massPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* masses = new QFormLayout;
    masses->addRow(QStringLiteral("Average mass :"), valueLabel(pascalFormat("%6.4f", {info_.averageMass}), page));
    masses->addRow(QStringLiteral("Monoiso. mass:"), valueLabel(pascalFormat("%6.4f", {info_.monoMass}), page));
    layout->addLayout(masses);
    auto* header = new QHBoxLayout;
    ionHeader_ = new QLabel(page);
    signButton_ = new QPushButton(page);
    signButton_->setObjectName(QStringLiteral("ionSign"));
    signButton_->setFixedWidth(32);
    header->addWidget(ionHeader_);
    header->addStretch();
    header->addWidget(signButton_);
    layout->addLayout(header);
    // One row per charge; fillIons writes the cells and rewrites them on each sign toggle.
    ions_ = grid(page, kIonCharges, {QStringLiteral(" Ch."), QStringLiteral("  Average"), QStringLiteral("  Monoiso.")});
    ions_->setObjectName(QStringLiteral("ionTable"));
    layout->addWidget(ions_);
    connect(signButton_, &QPushButton::clicked, this, &TSeqInfoDlg::toggleSign);
    fillIons();
    return page;
}

// Rewrites the header, the button caption and the ion rows in place for the current sign; called
// once at build time and again after each toggle.
void TSeqInfoDlg::fillIons() {
    ionHeader_->setText(negative_ ? QStringLiteral("Multiply charged negative ion species:")
                                  : QStringLiteral("Multiply charged positive ion species:"));
    // The button offers the other sign.
    signButton_->setText(negative_ ? QStringLiteral("+") : QStringLiteral("-"));
    int row = 0;
    for (const IonRow& ion : IonRows(info_, negative_)) {
        setCell(ions_, row, 0, IonLabel(ion.charge, negative_));
        setCell(ions_, row, 1, pascalFormat(" %11.4f", {ion.average}));
        setCell(ions_, row, 2, pascalFormat(" %11.4f", {ion.mono}));
        ++row;
    }
}

// copyToClipboard and print read negative_, so after a toggle they report the sign now shown.
void TSeqInfoDlg::toggleSign() {
    negative_ = !negative_;
    fillIons();
}

QWidget* TSeqInfoDlg::calculationsPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("Calculations are based on average mass"), page));
    conversion_ = new QComboBox(page);
    conversion_->setObjectName(QStringLiteral("conversionChoice"));
    for (const char* choice : kConversionChoices) conversion_->addItem(QString::fromLatin1(choice));
    amount_ = new QLineEdit(QStringLiteral("1"), page);
    amount_->setObjectName(QStringLiteral("conversionAmount"));
    // Amounts from 0 to 1e12 with up to six decimals; the C locale makes the field accept a dot as
    // the decimal mark whatever the system locale.
    auto* validator = new QDoubleValidator(0, 1e12, 6, amount_);
    validator->setLocale(QLocale::c());
    amount_->setValidator(validator);
    conversionResult_ = valueLabel("", page);
    conversionResult_->setObjectName(QStringLiteral("conversionResult"));
    form->addRow(conversion_, amount_);
    form->addRow(QStringLiteral("="), conversionResult_);
    // Three extra reference lines, filled from conversion.reference in the same order.
    for (QLabel*& reference : references_) {
        reference = valueLabel("", page);
        form->addRow(reference);
    }
    form->addRow(valueLabel(pascalFormat("Molar ext. coeff. %6d cm-1 M-1", {static_cast<long long>(info_.extinction)}), page));
    form->addRow(valueLabel("Molar absorbance " + AbsorbanceText(info_) + " cm-1", page));
    absorbance_ = new QLineEdit(QStringLiteral("1"), page);
    absorbance_->setObjectName(QStringLiteral("absorbanceInput"));
    auto* absorbanceValidator = new QDoubleValidator(0, 1e6, 6, absorbance_);
    absorbanceValidator->setLocale(QLocale::c());
    absorbance_->setValidator(absorbanceValidator);
    concentration_ = valueLabel("", page);
    concentration_->setObjectName(QStringLiteral("concentration"));
    form->addRow(QStringLiteral("Absorbance (280nm):"), absorbance_);
    form->addRow(QStringLiteral("Concentration:"), concentration_);
    // Each of the three inputs recomputes both the conversion and the concentration.
    connect(conversion_, &QComboBox::currentIndexChanged, this, &TSeqInfoDlg::updateConversion);
    connect(amount_, &QLineEdit::textChanged, this, &TSeqInfoDlg::updateConversion);
    connect(absorbance_, &QLineEdit::textChanged, this, &TSeqInfoDlg::updateConversion);
    // Fills the result labels for the preset inputs "1" and "1" before the page is shown.
    updateConversion();
    return page;
}

void TSeqInfoDlg::updateConversion() {
    // Text that parseDouble rejects counts as 0, so a field the user is still editing shows
    // results for 0 and not stale ones.
    const double amount = parseDouble(qt::toCp1252(amount_->text())).value_or(0);
    // The combo box index selects the conversion, in the order of kConversionChoices.
    const Conversion conversion = ConvertAmount(info_, conversion_->currentIndex(), amount);
    conversionResult_->setText(text(conversion.result));
    for (size_t k = 0; k < references_.size(); ++k) references_[k]->setText(text(conversion.reference[k]));
    const double absorbance = parseDouble(qt::toCp1252(absorbance_->text())).value_or(0);
    concentration_->setText(text(ConcentrationText(info_, absorbance)));
}

QWidget* TSeqInfoDlg::isotopePage() {
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    const std::vector<IsotopeLine> lines = IsotopeLines(info_);
    isotopeList_ = grid(page, static_cast<int>(lines.size()),
                        {QStringLiteral("Mass"), QStringLiteral("Abund."), QStringLiteral("Relative(%)")});
    isotopeList_->setObjectName(QStringLiteral("isotopeList"));
    std::vector<qt::ChartStick> sticks;
    for (size_t k = 0; k < lines.size(); ++k) {
        const int row = static_cast<int>(k);
        setCell(isotopeList_, row, 0, pascalFormat("%7.1f", {lines[k].mass}));
        setCell(isotopeList_, row, 1, pascalFormat("%7.4f", {lines[k].abundance}));
        setCell(isotopeList_, row, 2, pascalFormat("%7.4f", {lines[k].relative}));
        // The mass column is right-aligned too, unlike the label columns of the other grids.
        isotopeList_->item(row, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // One stick per isotope line: mass on the x axis, relative abundance as height.
        sticks.push_back({lines[k].mass, lines[k].relative, {}});
    }
    isotopeChart_ = new qt::StickChart(page);
    isotopeChart_->setObjectName(QStringLiteral("isotopeChart"));
    isotopeChart_->setTitles(QStringLiteral("Isotope distribution"), QStringLiteral("Mass"), QStringLiteral("Relative(%)"));
    // With no lines, the chart keeps its titles but has no series.
    if (!sticks.empty()) isotopeChart_->addSeries(QStringLiteral("Isotopes"), QColor(0, 0, 255), sticks);
    auto* left = new QVBoxLayout;
    left->addWidget(isotopeList_);
    // An empty list says why (no tables, an element no table knows).
    if (const std::string message = IsotopeListMessage(info_); !message.empty()) {
        std::string shown = message;
        for (char& c : shown) c = c == '\r' ? ' ' : c;
        auto* why = valueLabel(shown, page);
        why->setObjectName(QStringLiteral("isotopeMessage"));
        why->setWordWrap(true);
        left->addWidget(why);
    }
    layout->addLayout(left, 1);
    layout->addWidget(isotopeChart_, 2);
    return page;
}

// The Calculations page has nothing to copy or print, so both buttons hide there; the too-big
// isotope notice appears once per dialog, the first time the Isotope page is shown.
void TSeqInfoDlg::pageChanged(int index) {
    const bool calculations = index == static_cast<int>(SequenceInfoPage::Calculations);
    printButton_->setVisible(!calculations);
    copyButton_->setVisible(!calculations);
    if (index == static_cast<int>(SequenceInfoPage::Isotope) && info_.isotopeState == IsotopeListState::TooBig &&
        !toldTooBig_) {
        toldTooBig_ = true;
        showInformation(IsotopeListMessage(info_));
    }
}

void TSeqInfoDlg::copyToClipboard() {
    const SequenceInfoPage page = currentPage();
    // The method is public, so it checks the page itself even though the button is hidden on that
    // page.
    if (page == SequenceInfoPage::Calculations) return;
    // On the Isotope page, Yes copies the chart as a picture and No copies the list as text; every
    // other page copies its text. The notice follows in both cases.
    if (page == SequenceInfoPage::Isotope &&
        messages().show(MessageKind::Confirmation, "Yes = Copy graphics, No = Copy list", MessageButtons::YesNo) ==
            MessageAnswer::Yes) {
        isotopeChart_->copyPicture();
    } else {
        // SequenceInfoText yields CRLF line ends; clipboardText turns them into LF.
        QApplication::clipboard()->setText(clipboardText(SequenceInfoText(info_, page, negative_)));
    }
    messages().showTransient("Sequence info copied to clipboard", kCopiedTicks);
}

void TSeqInfoDlg::print() {
    const SequenceInfoPage page = currentPage();
    if (page == SequenceInfoPage::Calculations) return;
    std::vector<std::string> lines = SequenceInfoPrintLines(info_, page, negative_);
    // Each tab becomes three spaces, so the printed columns come out as plain fixed-width text in
    // Courier New.
    for (std::string& line : lines) {
        std::string spaced;
        for (char c : line) spaced += c == '\t' ? std::string("   ") : std::string(1, c);
        line = std::move(spaced);
    }
    const PrintedSequence sequence{"", info_.name};
    // The callback captures lines and sequence by value, so it uses copies of this function's
    // locals; its bool argument is ignored.
    qt::printWithOptions(this, "Sequence information", [lines, sequence](PrintPage& out, bool) {
        PrintHeader(out, "Sequence information", &sequence);
        out.device->setFontFamily("Courier New");
        // The font is chosen and measured before any line is printed; each line then advances by
        // out.heightXy.
        MeasurePrintFont(out, 10);
        for (const std::string& line : lines) PrintLine(out, line, out.heightXy, 0);
    });
}

void RegisterSequenceInformation(WindowFactory& factory) {
    factory.add(WindowKind::SequenceInformation, [](tBaseSeq* opener) -> qt::ChildWindow* {
        auto* window = qobject_cast<TSeqWindow*>(opener);
        // Only a sequence window can open the dialog; any other opener gets null and nothing
        // opens.
        if (!window) return nullptr;
        const QVariant asked = window->property(kSequenceInfoPageProperty);
        // The page property is clamped to 0..4, so 7 opens the Isotope page; without the property
        // the first page opens.
        const int page = asked.isValid() ? std::clamp(asked.toInt(), 0, 4) : 0;
        // The environment of the moment: the window's highlights, the Cys button, the system folder's tables.
        const MassTable& table = globalMassTable();
        const std::string folder = globalSettings().folders.systemFolder;
        std::optional<IsotopeTables> tables;
        // The isotope tables are reread from the system folder on each opening; either table alone
        // is enough to supply tables, and with neither, environment.isotopes stays null.
        auto nominal = LoadIsotopeTable(folder);
        auto isotopes = LoadStableIsotopes(folder);
        if (nominal || isotopes) {
            tables.emplace();
            if (nominal) tables->nominal = std::move(nominal->table);
            if (isotopes) tables->isotopes = std::move(isotopes->table);
        }
        SequenceInfoEnvironment environment;
        environment.counts = CountHighlights(window->record(), window->selections());
        // Cystines count when CysState reports 0.
        environment.cystinesCounted = CysState(table) == 0;
        // Points into the local optional, which lives until the end of this function; the dialog
        // is built and run inside it.
        environment.isotopes = tables ? &*tables : nullptr;
        TSeqInfoDlg dialog(BuildSequenceInfo(table, window->record(), window->origin(), environment),
                           static_cast<SequenceInfoPage>(page), window);
        // runModal blocks until the dialog closes; the maker returns null because no window stays
        // open.
        qt::runModal(dialog);
        return nullptr;
    });
}

}  // namespace korva
