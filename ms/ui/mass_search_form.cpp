/*
 * The result window of a mass search: it runs the request against the sequence record in the
 * background and shows the outcome three ways, as a checkable hit list, as a coverage report and
 * as a disulfide-linked page. The constructor gathers the environment (mass table, enzymes,
 * modification table), builds the widgets and the engine, then starts the first search. A finished
 * search lands in searchDone, and rebuildLines turns request_, results_ and options_ into lines_.
 * Each list item holds its index into lines_, so the delegate, the check handlers and the graph
 * all read the same flags. Changes to the request (precision, enzyme, fit mode, calibration)
 * search again, while display changes (unit, tabular, decimals) only rebuild the lines.
 * lastRequest carries the dialog's values from one search window to the next.
 */
#include "ms/ui/mass_search_form.h"

#include "ms/ui/difference_table_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_mass.h"
#include "core/settings.h"
#include "digest/cleavage_rules.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "ms/ui/fragment_form.h"
#include "ms/ui/mass_search_dialog.h"
#include "ms/ui/mass_precision_graph.h"
#include "ms/ui/multi_search_window.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/number_format.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/contrast.h"
#include "platform/qt/print_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"

namespace korva {

namespace {

// Child slots of the result window.
constexpr int kFragmentSlot = 1;
// Slot of the precision graph child. openGraph reuses it while graph_ is set.
constexpr int kGraphSlot = 2;
// Item data role holding the row's index into lines_. The delegate and the itemChanged handler
// read it, and both ignore indexes that are out of range.
constexpr int kLineRole = Qt::UserRole + 1;

// The one request of the program: the dialog opens with the masses and options of the last search.
MassSearchRequest& lastRequest() {
    // Read from the settings on the first call only. Each later accepted dialog overwrites it in
    // MakeMassSearchWindow, so the next dialog opens with those values.
    static MassSearchRequest request = MassSearchRequestFromSettings(globalSettings());
    return request;
}

// Background of a hit by the cut sites inside it, with "C&olor overlaps": none, 1, 2, 3 or more.
const QColor kOverlapColours[4] = {QColor(220, 220, 220), QColor(200, 255, 200), QColor(255, 255, 160),
                                   QColor(255, 190, 190)};
// The four colour layers of the report.
const QColor kLayerColours[4] = {QColor(255, 170, 170), QColor(170, 230, 170), QColor(170, 190, 255),
                                 QColor(255, 210, 140)};

// Draws a hit line as its text followed by the two residues before the peptide, a green "<" when its N-terminal
// end fits, the peptide (underlined when both ends fit), a green ">" and the two residues after it.
class HitLineDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the form's colourOverlaps_ flag rather than a copy, so toggling "O" needs
    // only a repaint and never a new delegate.
    HitLineDelegate(const TmsSearchForm* form, const bool* overlaps, QObject* parent)
        : QStyledItemDelegate(parent), form_(form), overlaps_(overlaps) {}

    // Rows that are not hits are drawn by the style with their own text. Hit rows are drawn in
    // pieces from left to right, each piece advancing x by its own width.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int number = index.data(kLineRole).toInt();
        const auto& lines = form_->lines();
        // A row whose index is not in lines_ gets the default painting, with no tint, colour or
        // peptide.
        if (number < 0 || number >= static_cast<int>(lines.size())) return QStyledItemDelegate::paint(painter, option, index);
        const MassSearchLine& line = lines[static_cast<size_t>(number)];
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        QColor paper = opt.palette.color(QPalette::Base);
        // Only hit rows are tinted, and only while "C&olor overlaps" is on. The tint is filled
        // before the style draws, so the check box and selection sit on top of it.
        if (line.isHit() && *overlaps_) {
            // The overlap tints are light: on a dark desktop the row's text and check box are drawn as on a light
            // one, or they would vanish into the tint.
            paper = kOverlapColours[line.overlapColour()];
            painter->fillRect(opt.rect, paper);
            if (qt::IsDarkPalette(opt.palette)) {
                const QPalette light = QApplication::style()->standardPalette();
                for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::WindowText,
                                                 QPalette::Button, QPalette::ButtonText})
                    opt.palette.setColor(role, light.color(role));
            }
        }
        // Modification headings, and any line starting with 'C', turn olive. Headings, and lines
        // starting with 'S', turn blue. ReadableOn adjusts each colour against the row's
        // background.
        if (line.kind == kLineModHeading || line.text.starts_with('C'))
            opt.palette.setColor(QPalette::Text, qt::ReadableOn(QColor(128, 128, 0), paper));
        if (line.kind == kLineHeading || line.text.starts_with('S'))
            opt.palette.setColor(QPalette::Text, qt::ReadableOn(QColor(0, 0, 200), paper));
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (!line.isHit()) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        // The check box and the selection come from the style; text and peptide are drawn here.
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        opt.text = QString();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        // Sequence positions in a line are 1-based: start and end name the first and last residue
        // of the peptide.
        const std::string_view residues = form_->record().sequence();
        const QFontMetrics metrics(opt.font);
        painter->save();
        painter->setFont(opt.font);
        // Selected rows use the highlight text colour, so the pieces stay readable on the
        // selection.
        const QColor text = opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText)
                                                               : opt.palette.color(QPalette::Text);
        int x = area.left();
        // Draws one piece at x in its own bold or underline font, clipped to the item's right
        // edge. x then advances by that font's width, so a bold piece pushes the next one further
        // along.
        auto draw = [&](const QString& piece, const QColor& colour, bool bold, bool underline) {
            QFont font = opt.font;
            font.setBold(bold);
            font.setUnderline(underline);
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft, piece);
            x += QFontMetrics(font).horizontalAdvance(piece);
        };
        draw(qt::fromCp1252(line.text) + QStringLiteral("  "), text, false, false);
        // At most two flanking residues, never before residue 1. With start 10, before is 8 and
        // substr(7, 2) gives residues 8 and 9. With start 1, before is 1 and the piece is empty.
        const int before = std::max(1, line.start - 2);
        const QColor flank = qt::ReadableOn(QColor(120, 120, 120), paper);
        draw(qt::fromCp1252(std::string(residues.substr(before - 1, line.start - before))), flank, false, false);
        const QColor green = qt::ReadableOn(QColor(0, 150, 0), paper);
        // The "<" is always drawn, transparent when the end does not fit, so every peptide starts
        // after the same width.
        draw(QStringLiteral("<"), line.flags & kLineNTermFits ? green : Qt::transparent, true, false);
        // The peptide gives way to the width: its head and tail around "..." when it does not fit.
        const int room = area.right() - x - metrics.horizontalAdvance(QStringLiteral(">WWW"));
        std::string peptide(residues.substr(line.start - 1, line.end - line.start + 1));
        // Only peptides over 8 residues are shortened. keep is half the number of 'W' widths that
        // fit, minus 2, and never below 2. With room 200 and 'W' 10 wide, keep is 20 / 2 - 2 = 8,
        // giving 8 residues + "..." + 8 residues.
        if (metrics.horizontalAdvance(qt::fromCp1252(peptide)) > room && peptide.size() > 8) {
            const int keep = std::max(2, room / std::max(1, metrics.horizontalAdvance(QLatin1Char('W'))) / 2 - 2);
            peptide = peptide.substr(0, keep) + "..." + peptide.substr(peptide.size() - keep);
        }
        draw(qt::fromCp1252(peptide), text, false, line.bothEndsFit());
        draw(QStringLiteral(">"), line.flags & kLineCTermFits ? green : Qt::transparent, true, false);
        // The end of the after-flank is clamped to the sequence length. substr(end, ...) then
        // yields residues end+1 and end+2 in 1-based terms, or fewer at the C-terminus.
        const int after = std::min(static_cast<int>(residues.size()), line.end + 2);
        draw(qt::fromCp1252(std::string(residues.substr(line.end, after - line.end))), flank, false, false);
        painter->restore();
    }

private:
    // The form owns the delegate's list; lines() and record() are read at every paint, so the
    // painting always follows the current lines_.
    const TmsSearchForm* form_;
    const bool* overlaps_;
};

}  // namespace

// Builds what a search needs besides the request. The modification table is set only when the
// request names a file and that file, taken from the system folder, loads. An empty name or a
// failed load leaves environment.modifications as constructed.
MassSearchEnvironment programEnvironment(const MassSearchRequest& request) {
    const Settings& settings = globalSettings();
    MassSearchEnvironment environment;
    environment.table = &globalMassTable();
    environment.enzymes = EnzymeList::fromSettings(settings);
    if (!request.modificationFile.empty()) {
        auto table = std::make_shared<ModificationTable>();
        const std::string path = settings.folders.systemFolder + request.modificationFile;
        if (LoadModificationFile(*table, environment.table->elements, path)) environment.modifications = table;
    }
    return environment;
}

namespace {

// Gives every toolbar button the same setup. The short caption is what shows; the tooltip explains
// it.
QToolButton* toolButton(QWidget* parent, const QString& text, const QString& tip, bool checkable = false) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    // Screen readers say the tooltip, not "P" or "Cp".
    button->setAccessibleName(tip.section(QLatin1Char(':'), 0, 0));
    button->setCheckable(checkable);
    return button;
}

}  // namespace

// The order matters. environment_ comes from the request in the initializer, and ppm_,
// options_.unit and bonds_ must be set before build, which reads them for the precision label, the
// unit box, the SS button and the SS tab. The engine must exist before startSearch hands it to the
// job.
TmsSearchForm::TmsSearchForm(const MassSearchRequest& request, QWidget* parent)
    : tBaseSeq(Source::Parent, parent), request_(request), environment_(programEnvironment(request)) {
    const Settings& settings = globalSettings();
    // ppm_ fixes the precision field's unit for the window's life: ppm when the display flag is
    // set, percent otherwise.
    ppm_ = settings.defaults.displayFlags & kDisplayDiffAsPpm;
    options_.unit = DeviationUnitFromSetting(settings.massSearchModes.msSearchMode, ppm_);
    bonds_ = DisulfideBonds(record_);
    modifications_ = environment_.modifications;
    build();
    buildEngine();
    startSearch();
}

// Stopping first keeps the job from reporting to members that are being destroyed.
TmsSearchForm::~TmsSearchForm() {
    // The work holds its own copies of engine and request; what it reports names this window.
    search_.stop();
}

void TmsSearchForm::build() {
    updateCaption();
    auto* layout = new QVBoxLayout(this);
    // Two rows: what the search is, then what is done with its lines.
    auto* settingsBar = new QHBoxLayout;
    settingsBar->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    unit_ = new QComboBox(this);
    unit_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    unit_->addItems({QStringLiteral("Da."), QStringLiteral("%"), QStringLiteral("ppm")});
    // The box's indexes 0 to 2 stand for DeviationUnit values 1 to 3. Index 2 ("ppm") is unit 3,
    // in both directions.
    unit_->setCurrentIndex(static_cast<int>(options_.unit) - 1);
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) { setUnit(static_cast<DeviationUnit>(index + 1)); });
    settingsBar->addWidget(unit_);
    auto* precisionLabel = new QLabel(ppm_ ? QStringLiteral("&Precis. (ppm):") : QStringLiteral("&Precis. (%):"), this);
    settingsBar->addWidget(precisionLabel);
    precision_ = new QLineEdit(this);
    precision_->setMaximumWidth(80);
    precisionLabel->setBuddy(precision_);
    precision_->setToolTip(QStringLiteral("Accept changes in precision"));
    // Only Return applies the field. Text that does not parse, or a value of zero or less, is
    // ignored and leaves the running tolerance as it was.
    connect(precision_, &QLineEdit::returnPressed, this, [this] {
        if (const auto value = parseDouble(qt::toCp1252(precision_->text())); value && *value > 0) setPrecision(*value);
    });
    settingsBar->addWidget(precision_);
    enzyme_ = new QComboBox(this);
    enzyme_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    enzyme_->setToolTip(QStringLiteral("Select enzyme to fit peptide hits"));
    enzyme_->addItem(QStringLiteral("No enzyme"));
    // Item index equals enzyme slot, with index 0 for no enzyme, so the index can be stored in
    // request_.enzyme directly.
    for (int slot = 1; slot <= kEnzymeSlots; ++slot) enzyme_->addItem(qt::fromCp1252(environment_.enzymes.slot(slot).name));
    enzyme_->setCurrentIndex(std::clamp(request_.enzyme, 0, kEnzymeSlots));
    connect(enzyme_, &QComboBox::currentIndexChanged, this, [this](int index) { setEnzyme(index); });
    settingsBar->addWidget(enzyme_);
    // The caption shows the current mode: "C" marks fits, "E" keeps exact fits only. Clicking
    // flips the kSearchMarkFits bit of the request.
    fit_ = toolButton(this, request_.options & kSearchMarkFits ? QStringLiteral("C") : QStringLiteral("E"),
                      QStringLiteral("Exact fits (E) or mark fits (C)"));
    connect(fit_, &QToolButton::clicked, this, [this] { setMarkFits(!(request_.options & kSearchMarkFits)); });
    settingsBar->addWidget(fit_);
    tabular_ = toolButton(this, QStringLiteral("T"), QStringLiteral("Tabular display"), true);
    connect(tabular_, &QToolButton::toggled, this, [this](bool on) { setTabular(on); });
    settingsBar->addWidget(tabular_);
    four_ = toolButton(this, QStringLiteral(".4"), QStringLiteral("Four decimals"), true);
    connect(four_, &QToolButton::toggled, this, [this](bool on) { setFourDecimals(on); });
    settingsBar->addWidget(four_);
    settingsBar->addStretch(1);
    layout->addLayout(settingsBar);
    // The one- and two-letter captions are the window's own; their tooltips say what each does.
    const std::pair<const char*, CheckCommand> checks[] = {
        {"Check perfect fits: tick the hits whose both ends fit the cleavage", CheckCommand::PerfectFits},
        {"Check all hits: tick every hit", CheckCommand::All},
        {"Clear all hits: untick every hit", CheckCommand::None},
        {"Invert checks: tick the unticked hits and untick the others", CheckCommand::Invert}};
    // Glyphs in the same order as checks, one button each.
    const char* checkGlyphs[] = {"P", "A", "0", "~"};
    for (int i = 0; i < 4; ++i) {
        QToolButton* button = toolButton(this, QString::fromLatin1(checkGlyphs[i]), QString::fromLatin1(checks[i].first).remove('&'));
        // The command is captured by value for each button, not by reference to the loop.
        connect(button, &QToolButton::clicked, this, [this, command = checks[i].second] { check(command); });
        bar->addWidget(button);
    }
    // Returns the button so a caller can disable it, as SS and Ed do.
    auto addCommand = [&](const char* glyph, const char* tip, auto slot) {
        QToolButton* button = toolButton(this, QString::fromLatin1(glyph), QString::fromLatin1(tip).remove('&'));
        connect(button, &QToolButton::clicked, this, slot);
        bar->addWidget(button);
        return button;
    };
    addCommand("MS", "MS/MS fragmentation of the current hit's peptide", [this] { openFragments(); });
    highlightButton_ = toolButton(this, QStringLiteral("H"), QStringLiteral("Highlight parent sequence: underline the ticked hits in the sequence window"), true);
    connect(highlightButton_, &QToolButton::toggled, this, [this](bool on) { setHighlightParent(on); });
    bar->addWidget(highlightButton_);
    overlaps_ = toolButton(this, QStringLiteral("O"), QStringLiteral("Color overlaps: paint overlapping peptides of the report in different colours"), true);
    connect(overlaps_, &QToolButton::toggled, this, [this](bool on) { setColourOverlaps(on); });
    bar->addWidget(overlaps_);
    addCommand("R", "Redo: search again", [this] { redo(); });
    addCommand("Cp", "Copy to clipboard: the hit list, the ticked lines only if asked", [this] { copyToClipboard(); });
    addCommand("Ex", "Export ASCII: save the hits as a text file", [this] { exportAsciiAsked(); });
    addCommand("Mv", "Copy mass values: the measured masses to the clipboard", [this] { copyMassValues(); });
    addCommand("Pr", "Print the results", [this] { print(); });
    addCommand("F", "Select the font of the lists", [this] { selectFont(); });
    addCommand("G", "Show mass values as graph", [this] { openGraph(); });
    // Disabled when the record has no disulfide bonds, since there would be nothing to link.
    addCommand("SS", "Search disulfide-linked peptides", [this] { searchLinked(); })->setEnabled(!bonds_.empty());
    pmf_ = toolButton(this, QStringLiteral("pmf"), QStringLiteral("Tryptic notes in the report"), true);
    // The tryptic notes default follows the enzyme and is reset by each enzyme change in
    // setEnzyme.
    pmf_->setChecked(TrypticNotesByDefault(environment_, request_.enzyme));
    // A toggle redraws the report only when it is the visible page. Otherwise the report is built
    // with the new setting when its tab is next shown.
    connect(pmf_, &QToolButton::toggled, this, [this] {
        if (pages_->currentIndex() == 1) showReport();
    });
    bar->addWidget(pmf_);
    addCommand("Df", "MS diff: the mass difference table of the measured masses", [this] { openDifferenceTable(); });
    // Waiting for the modification table editor.
    addCommand("W", "Search all windows: this search in every open sequence window",
               [this] { RunMultiMassSearch(request_, this); });
    addCommand("Ed", "Edit: the modification table editor (not built yet)", [] {})->setEnabled(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    // Tab indexes are used as numbers elsewhere: 0 the hit list, 1 the report, 2 the SS linked
    // page.
    pages_ = new QTabWidget(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* results = new QWidget(pages_);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    header_ = new QLabel(results);
    header_->setFont(fixed);
    resultsLayout->addWidget(header_);
    list_ = new QListWidget(results);
    list_->setFont(fixed);
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new HitLineDelegate(this, &colourOverlaps_, list_));
    // updating_ is set while the code itself sets check states, so those changes are not fed back
    // into setLineChecked.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updating_) return;
        setLineChecked(item->data(kLineRole).toInt(), item->checkState() == Qt::Checked);
    });
    // With "H" on, the underlines follow the current row, which matters while no hit is checked.
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (highlight_) underlineParent();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { openFragments(); });
    resultsLayout->addWidget(list_, 1);
    pages_->addTab(results, QStringLiteral("Results"));

    auto* reportPage = new QWidget(pages_);
    auto* reportLayout = new QVBoxLayout(reportPage);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    auto* reportBar = new QHBoxLayout;
    auto addReportCommand = [&](const char* text, auto slot) {
        auto* button = new QPushButton(QString::fromLatin1(text), reportPage);
        connect(button, &QPushButton::clicked, this, slot);
        reportBar->addWidget(button);
    };
    // One file dialog for both buttons. levels picks the single or multi-level coverage file, and
    // a cancelled dialog saves nothing.
    auto saveMap = [this](bool levels) {
        qt::DialogRequest ask;
        ask.kind = qt::DialogRequest::Kind::SaveFile;
        ask.title = levels ? QStringLiteral("Save as multiple levels") : QStringLiteral("Save coverage map");
        ask.filters = {QStringLiteral("Coverage map (*.cov)")};
        if (const auto answer = qt::askUser(this, ask)) saveCoverageMap(answer->path, levels);
    };
    addReportCommand("Save coverage map", [saveMap] { saveMap(false); });
    addReportCommand("Save as multiple levels", [saveMap] { saveMap(true); });
    addReportCommand("Copy report", [this] { copyReport(); });
    addReportCommand("Copy as picture", [this] { copyReportAsPicture(); });
    reportBar->addStretch(1);
    reportLayout->addLayout(reportBar);
    reportView_ = new QTextBrowser(reportPage);
    reportView_->setFont(fixed);
    reportLayout->addWidget(reportView_, 1);
    pages_->addTab(reportPage, QStringLiteral("Report"));

    linkedView_ = new QPlainTextEdit(pages_);
    linkedView_->setReadOnly(true);
    linkedView_->setFont(fixed);
    linkedView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pages_->addTab(linkedView_, QStringLiteral("SS linked"));
    // The SS tab is hidden until the record has bonds. searchLinked shows it when it runs.
    pages_->setTabVisible(2, !bonds_.empty());
    // The report is built only when its tab is shown, not on every rebuild of the lines.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) showReport();
    });
    layout->addWidget(pages_, 1);

    auto* foot = new QHBoxLayout;
    // The progress bar and Cancel show only while a search runs. startSearch shows them and
    // searchDone hides them.
    progress_ = new QProgressBar(this);
    progress_->setVisible(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setVisible(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelSearch(); });
    foot->addWidget(progress_, 1);
    foot->addWidget(cancelButton_);
    layout->addLayout(foot);

    // The stored tolerance is shown in the field's unit, with 1 % = 10000 ppm. A stored 50 ppm
    // reads 0.005 in a percent window, and a stored 0.01 % reads 100 in a ppm window.
    double shown = request_.tolerance.value;
    if (request_.tolerance.unit == Tolerance::Unit::Ppm && !ppm_) shown /= 10000;
    if (request_.tolerance.unit == Tolerance::Unit::Percent && ppm_) shown *= 10000;
    precision_->setText(QString::number(shown, 'g', 6));
    resize(780, 520);
}

void TmsSearchForm::updateCaption() {
    QString caption = QString::fromLatin1(kMassSearchCaption) + QStringLiteral(" - ") + qt::fromCp1252(record_.name);
    if (!request_.info.empty()) caption += QStringLiteral(" - ") + qt::fromCp1252(request_.info);
    setWindowTitle(caption);
}

// The session is made for this record, environment and enzyme slot. The engine comes from it, so a
// new enzyme needs a new session before the next search.
void TmsSearchForm::buildEngine() {
    session_ = MassSearchSession::ForRecord(record_, environment_, request_.enzyme);
    engine_ = session_->engine();
}

// The job gets its own shared engine, modification table and copy of the request, so edits to the
// members while it runs do not reach the work in progress.
void TmsSearchForm::startSearch() {
    std::shared_ptr<const MassSearchEngine> engine = engine_;
    std::shared_ptr<const ModificationTable> modifications = modifications_;
    const MassSearchRequest request = request_;
    // The maximum is at least 1. An empty entry list would otherwise give a 0..0 range, which
    // QProgressBar shows as busy.
    progress_->setRange(0, std::max<int>(1, static_cast<int>(request.entries.size())));
    progress_->setValue(0);
    progress_->setVisible(true);
    cancelButton_->setVisible(true);
    // A search still running is stopped first, and what it had not reported is dropped.
    search_.start(
        [this, engine, modifications, request](const qt::JobControl& control) {
            // Runs on the job's side. Each step is posted back to update the bar, and the callback
            // returns false once Cancel was pressed.
            auto progress = [this, &control](int done, int) {
                control.post([this, done] { progress_->setValue(done); });
                return !control.cancelled();
            };
            return engine->run(request, modifications.get(), progress);
        },
        [this](std::vector<MassSearchResult> results) { searchDone(std::move(results)); });
}

// The new results replace the old ones whole. rebuildLines keeps the checks that still match.
void TmsSearchForm::searchDone(std::vector<MassSearchResult> results) {
    progress_->setVisible(false);
    cancelButton_->setVisible(false);
    results_ = std::move(results);
    rebuildLines();
    emit searchFinished();
}

// Polls events in 20 ms slices until the job ends or the time is up. The last processEvents
// delivers a completion that was already posted. It returns true when no search runs, and
// waitForSearch(0) only processes events once.
bool TmsSearchForm::waitForSearch(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (search_.running() && timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return !search_.running();
}

void TmsSearchForm::cancelSearch() { search_.cancel(); }

// A check survives when a new line has the same entry, start, end, modification and copies as a
// checked old line. A hit that moves or changes modification comes back unchecked.
void TmsSearchForm::rebuildLines() {
    // Checks survive a new display of the same hits (tabular, decimals, unit), matched by mass, range and modification.
    std::vector<std::tuple<int, int, int, int, int>> checked;
    for (const MassSearchLine& line : lines_)
        if (line.isHit() && line.checked()) checked.push_back({line.entry, line.start, line.end, line.modification, line.copies});
    // Built from request_ and results_ as they stand, with options_ deciding unit, table layout
    // and decimals.
    lines_ = BuildMassSearchLines(request_, results_, *engine_, modifications_.get(), options_);
    for (MassSearchLine& line : lines_)
        if (line.isHit() && std::find(checked.begin(), checked.end(),
                                      std::tuple{line.entry, line.start, line.end, line.modification, line.copies}) != checked.end())
            line.flags |= kLineChecked;
    header_->setText(qt::fromCp1252(MassSearchHeader(options_)));
    fillList();
    // The report, graph and parent underlines all read lines_ and are refreshed here, each only
    // when it is showing.
    if (pages_->currentIndex() == 1) showReport();
    if (graph_) graph_->refresh();
    if (highlight_) underlineParent();
    emit linesChanged();
}

// Rebuilds every item from lines_, storing each line's index under kLineRole. Only hit lines get a
// check box.
void TmsSearchForm::fillList() {
    updating_ = true;
    // The current row is kept across the rebuild and clamped to the new last row. An empty list
    // gives -1 and so no current row.
    const int current = list_->currentRow();
    list_->clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const MassSearchLine& line = lines_[i];
        auto* item = new QListWidgetItem(qt::fromCp1252(line.text), list_);
        item->setData(kLineRole, static_cast<int>(i));
        if (line.isHit()) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(line.checked() ? Qt::Checked : Qt::Unchecked);
        }
    }
    list_->setCurrentRow(std::min(current, list_->count() - 1));
    updating_ = false;
}

// When called from code, the box is set to match. When the box itself called, its index already
// matches.
void TmsSearchForm::setUnit(DeviationUnit unit) {
    options_.unit = unit;
    if (unit_->currentIndex() != static_cast<int>(unit) - 1) unit_->setCurrentIndex(static_cast<int>(unit) - 1);
    rebuildLines();
}

// The value is taken in the field's unit (ppm or percent by ppm_) and the text is rewritten in
// normal form. Changing the tolerance needs a new search, not just a rebuild.
void TmsSearchForm::setPrecision(double value) {
    request_.tolerance = ppm_ ? Tolerance{Tolerance::Unit::Ppm, value} : Tolerance{Tolerance::Unit::Percent, value};
    precision_->setText(QString::number(value, 'g', 6));
    startSearch();
}

// A call from code with a slot the box does not show only moves the box. Its signal calls back
// with the same slot, and that call does the work, so the engine is rebuilt once.
void TmsSearchForm::setEnzyme(int slot) {
    slot = std::clamp(slot, 0, kEnzymeSlots);
    if (enzyme_->currentIndex() != slot) {
        enzyme_->setCurrentIndex(slot);   // comes back here
        return;
    }
    request_.enzyme = slot;
    // A new slot resets the tryptic notes to that enzyme's default, then builds a new session and
    // searches again.
    pmf_->setChecked(TrypticNotesByDefault(environment_, slot));
    buildEngine();
    startSearch();
}

void TmsSearchForm::setMarkFits(bool mark) {
    request_.options = mark ? (request_.options | kSearchMarkFits) : (request_.options & ~kSearchMarkFits);
    fit_->setText(mark ? QStringLiteral("C") : QStringLiteral("E"));
    startSearch();
}

// Display only: the lines are rebuilt from the stored results without searching again. The same
// holds for setFourDecimals.
void TmsSearchForm::setTabular(bool on) {
    options_.tabular = on;
    if (tabular_->isChecked() != on) tabular_->setChecked(on);
    rebuildLines();
}

void TmsSearchForm::setFourDecimals(bool on) {
    options_.fourDecimals = on;
    if (four_->isChecked() != on) four_->setChecked(on);
    rebuildLines();
}

// CheckLines changes the flags in lines_. The list, the graph and the parent underlines are then
// brought in line with them.
void TmsSearchForm::check(CheckCommand command) {
    CheckLines(lines_, command);
    fillList();
    if (graph_) graph_->refresh();
    if (highlight_) underlineParent();
}

// Ignores rows out of range and rows that are not hits. The item is only touched when its state
// differs, and then under updating_, so a call from itemChanged does not loop.
void TmsSearchForm::setLineChecked(int line, bool checked) {
    if (line < 0 || line >= static_cast<int>(lines_.size()) || !lines_[static_cast<size_t>(line)].isHit()) return;
    uint16_t& flags = lines_[static_cast<size_t>(line)].flags;
    flags = checked ? (flags | kLineChecked) : (flags & ~kLineChecked);
    if (QListWidgetItem* item = list_->item(line); item && (item->checkState() == Qt::Checked) != checked) {
        updating_ = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        updating_ = false;
    }
    if (graph_) graph_->refresh();
    if (highlight_) underlineParent();
}

void TmsSearchForm::setCurrentLine(int line) { list_->setCurrentRow(line); }

// Needs the current row to be a hit. An open fragment window is sent the new residue range and
// raised; otherwise a new one is opened with that range.
qt::ChildWindow* TmsSearchForm::openFragments() {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(lines_.size()) || !lines_[static_cast<size_t>(row)].isHit()) {
        showError("Sorry, no valid peptide selected");
        return nullptr;
    }
    const MassSearchLine& line = lines_[static_cast<size_t>(row)];
    if (qt::ChildWindow* open = child(kFragmentSlot)) {
        qt::sendNotice(open, qt::SelectionNotice{line.start, line.end}.encode());
        raiseChild(kFragmentSlot);
        return open;
    }
    return openChild(kFragmentSlot, [&] { return new Tms_fragmentForm(line.start, line.end); });
}

// Turning it off clears every underline in the parent sequence window, not just those this window
// set.
void TmsSearchForm::setHighlightParent(bool on) {
    highlight_ = on;
    if (highlightButton_->isChecked() != on) highlightButton_->setChecked(on);
    if (on) {
        underlineParent();
    } else if (parentWindow()) {
        qt::sendNotice(parentWindow(), {qt::Notification::ClearUnderlines, 0, 0, {}});
    }
}

// Every checked hit is underlined. Only when none is checked does the current row, if it is a hit,
// get underlined. The old underlines are cleared first, so unchecked hits lose theirs.
void TmsSearchForm::underlineParent() {
    qt::ChildWindow* parent = parentWindow();
    if (!parent) return;
    // The checked hits, or the current one while none is checked.
    qt::sendNotice(parent, {qt::Notification::ClearUnderlines, 0, 0, {}});
    auto underline = [&](const MassSearchLine& line) {
        qt::sendNotice(parent, qt::UnderlineRangeNotice{line.start, line.end, qt::UnderlineMode::Set}.encode());
    };
    bool any = false;
    for (const MassSearchLine& line : lines_)
        if (line.isHit() && line.checked()) underline(line), any = true;
    const int row = list_->currentRow();
    if (!any && row >= 0 && row < static_cast<int>(lines_.size()) && lines_[static_cast<size_t>(row)].isHit())
        underline(lines_[static_cast<size_t>(row)]);
}

// Only a repaint is needed: the delegate reads colourOverlaps_ through its pointer.
void TmsSearchForm::setColourOverlaps(bool on) {
    colourOverlaps_ = on;
    if (overlaps_->isChecked() != on) overlaps_->setChecked(on);
    list_->viewport()->update();
}

void TmsSearchForm::redo() { startSearch(); }

// Yes copies the checked lines only, No copies all lines, and Cancel copies nothing. The header
// goes first, followed by CRLF.
void TmsSearchForm::copyToClipboard() {
    const MessageAnswer answer = messages().show(MessageKind::Confirmation, "Copy checked lines only?", MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return;
    const std::string text = MassSearchHeader(options_) + "\r\n" +
                             MassSearchLinesCopy(lines_, record_.sequence(), answer == MessageAnswer::Yes);
    QApplication::clipboard()->setText(qt::fromCp1252(text));
    // The clipboard is read back: an empty read of a non-empty text is reported as an error
    // instead of the success notice.
    if (QApplication::clipboard()->text().isEmpty() && !text.empty()) {
        showError("The clipboard did not take the lines");
        return;
    }
    messages().showTransient("Data copied to clipboard", 20);
}

// The file is written atomically. The writer's own message is shown when it gives one, otherwise
// "Cannot write" with the file name. Returns false on any failure.
bool TmsSearchForm::exportAscii(const QString& path) {
    const std::string file = qt::toCp1252(path);
    const std::string text = MassSearchExport(lines_, record_.sequence(), modifications_.get(), options_.unit);
    if (const WriteResult written = writeFileAtomically(file, text); !written) {
        showError(written.error.empty() ? "Cannot write " + file : written.error);
        return false;
    }
    return true;
}

void TmsSearchForm::exportAsciiAsked() {
    qt::DialogRequest ask;
    ask.kind = qt::DialogRequest::Kind::SaveFile;
    ask.title = QStringLiteral("Save mass search (tab delimited)");
    ask.filters = {QStringLiteral("Text files (*.txt)")};
    const auto answer = qt::askUser(this, ask);
    if (!answer) return;
    // An existing file is overwritten only after the user confirms.
    if (QFileInfo::exists(answer->path) && !confirm("File already exists!\rOverwrite?")) return;
    exportAscii(answer->path);
}

// Only entries that are switched on and above kCompactMassFloor go into the difference table.
void TmsSearchForm::openDifferenceTable() {
    std::vector<double> masses;
    for (const Peak& peak : request_.entries)
        if (peak.on && peak.mass > kCompactMassFloor) masses.push_back(peak.mass);
    qt::ChildWindow::showInArea(new TcompMassDlg(std::move(masses), record_.name));
}

void TmsSearchForm::copyMassValues() { QApplication::clipboard()->setText(qt::fromCp1252(CheckedMassValues(lines_))); }

// On the report page, the sequence in rows of 60 followed by a blank line and the report lines, as
// last built by showReport. Otherwise the header and the hit lines, each piece ended by CRLF
// giving one printed line.
std::vector<std::string> TmsSearchForm::printedLines() const {
    std::vector<std::string> printed;
    if (pages_->currentIndex() == 1) {
        for (size_t i = 0; i < static_cast<size_t>(record_.length); i += 60)
            printed.push_back(std::string(record_.sequence().substr(i, 60)));
        printed.push_back({});
        printed.insert(printed.end(), report_.lines.begin(), report_.lines.end());
        return printed;
    }
    printed.push_back(MassSearchHeader(options_));
    const std::string text = MassSearchLinesCopy(lines_, record_.sequence(), false);
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) printed.push_back(text.substr(from, at - from));
    return printed;
}

qt::PrintBody TmsSearchForm::printBody() const {
    // Copies of the lines: the window may close while the job prints.
    return [lines = printedLines(), sequence = PrintedSequence{record_.id, record_.name}](PrintPage& page, bool) {
        PrintHeader(page, kMassSearchCaption, &sequence);
        // A fixed-width face at 9 points keeps the columns of the lines aligned on paper.
        page.device->setFontFamily("Courier New");
        MeasurePrintFont(page, 9);
        for (const std::string& line : lines) PrintLine(page, line, page.heightXy, 0);
    };
}

void TmsSearchForm::print() { qt::printWithOptions(this, kMassSearchCaption, printBody()); }

bool TmsSearchForm::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    return qt::printToPdf(printer, path, kMassSearchCaption, printBody(), false);
}

// A cancelled font dialog changes nothing. The chosen font goes to the list, header, report and SS
// page; the delegate uses the list's font.
void TmsSearchForm::selectFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, list_->font(), this, QStringLiteral("Select font"));
    if (!ok) return;
    for (QWidget* widget : {static_cast<QWidget*>(list_), static_cast<QWidget*>(header_),
                            static_cast<QWidget*>(reportView_), static_cast<QWidget*>(linkedView_)})
        widget->setFont(font);
}

TMsPrecisGraph* TmsSearchForm::graph() const { return graph_; }

// An open graph is refreshed and raised instead of opened twice. The graph is given this form to
// read its lines from.
TMsPrecisGraph* TmsSearchForm::openGraph() {
    if (graph_) {
        graph_->refresh();
        raiseChild(kGraphSlot);
        return graph_;
    }
    graph_ = static_cast<TMsPrecisGraph*>(openChild(kGraphSlot, [this] { return new TMsPrecisGraph(this); }));
    return graph_;
}

// One text line per linked hit under a fixed column heading. When only the heading remains, a
// "none found" line is added. The SS tab is shown and made current even if it was hidden.
void TmsSearchForm::searchLinked() {
    QStringList text{QStringLiteral("Cys-Cys   Peptide 1 Peptide 2    Measured   Computed  ppm     Sequence 1   Sequence 2")};
    for (const LinkedSearchHit& found : session_->searchLinked(request_))
        text.append(qt::fromCp1252(LinkedHitText(found.hit, found.measured, engine_->residues())));
    if (text.size() == 1) text.append(QStringLiteral("No disulfide-linked peptides found"));
    linkedView_->setPlainText(text.join(QLatin1Char('\n')));
    pages_->setTabVisible(2, true);
    pages_->setCurrentIndex(2);
}

// The request's masses are corrected by the fit, then searched again with them.
void TmsSearchForm::transferCalibration(const CalibrationFit& fit) {
    CalibrateRequest(request_, fit);
    startSearch();
}

// The report is rebuilt from the current request, results and lines every time. The layer and site
// tables are indexed from 1 by residue position, hence i + 1, and a layer below 0 means no
// coverage.
void TmsSearchForm::showReport() {
    report_ = BuildMassSearchReport(request_, results_, lines_, *engine_, modifications_.get(), options_.unit, pmf_->isChecked());
    const std::string_view residues = record_.sequence();
    // Each residue takes the colour of the highest layer covering it; cut sites are bold and red.
    const std::vector<int> layer = ReportResidueLayers(report_, residues.size());
    const std::vector<char> site = ReportSiteMarks(report_, residues.size());
    QString html = QStringLiteral("<pre>");
    for (size_t i = 0; i < residues.size(); ++i) {
        // The sequence is shown in rows of 60 residues, as in printedLines.
        if (i && i % 60 == 0) html += QStringLiteral("\n");
        QString letter = QString(QChar::fromLatin1(residues[i])).toHtmlEscaped();
        if (site[i + 1]) letter = QStringLiteral("<b><font color=\"#c00000\">%1</font></b>").arg(letter);
        if (layer[i + 1] >= 0)
            letter = QStringLiteral("<span style=\"background-color:%1\">%2</span>").arg(kLayerColours[layer[i + 1]].name(), letter);
        html += letter;
    }
    html += QStringLiteral("\n\n");
    // Peptides are matched in order: a report line that starts with the next non-empty peptide
    // text gets that peptide's notes appended. peptide only advances on a match, so the peptides
    // must come in the order of the lines.
    size_t peptide = 0;
    for (const std::string& line : report_.lines) {
        // The notes of a line are shown green.
        while (peptide < report_.peptides.size() && report_.peptides[peptide].text.empty()) ++peptide;
        if (peptide < report_.peptides.size() && line.starts_with(report_.peptides[peptide].text) &&
            !report_.peptides[peptide].text.empty()) {
            const MassSearchReportLine& p = report_.peptides[peptide++];
            html += qt::fromCp1252(p.text).toHtmlEscaped();
            for (const std::string& note : p.notes)
                html += QStringLiteral("  <font color=\"#008000\">%1</font>").arg(qt::fromCp1252(note).toHtmlEscaped());
        } else {
            html += qt::fromCp1252(line).toHtmlEscaped();
        }
        html += QStringLiteral("\n");
    }
    html += QStringLiteral("</pre>");
    reportView_->setHtml(html);
}

// Builds the report first if it was never built, so the map is not written from an empty report.
bool TmsSearchForm::saveCoverageMap(const QString& path, bool multipleLevels) {
    if (report_.lines.empty()) showReport();
    const std::string file = qt::toCp1252(path);
    const WriteResult written =
        writeFileAtomically(file, MassSearchCoverageFile(record_.name, record_.sequence(), report_, multipleLevels));
    if (!written) {
        showError(written.error.empty() ? "Cannot write " + file : written.error);
        return false;
    }
    return true;
}

// Rebuilds the report so the copy matches the current lines. The header carries the record name,
// origin, average and monoisotopic protein masses, unit and switch mass.
void TmsSearchForm::copyReport() {
    showReport();
    const MassTable& table = *environment_.table;
    const ReportHeader header{record_.name, origin_.text, ProteinMass(table, record_, kAverageMass),
                              ProteinMass(table, record_, kMonoMass), options_.unit, request_.switchMass};
    QApplication::clipboard()->setText(qt::fromCp1252(MassSearchReportCopy(header, record_.sequence(), report_)));
    messages().showTransient("Report copied to clipboard", 20);
}

// The picture is a grab of the report viewport, so the report page must be the one showing.
void TmsSearchForm::copyReportAsPicture() {
    if (pages_->currentIndex() != 1) {
        showInformation("You have to switch to the report page\r\nto copy as graphics");
        return;
    }
    QApplication::clipboard()->setPixmap(reportView_->viewport()->grab());
}

bool TmsSearchForm::handleNotice(const qt::Notice& notice) {
    // The calibration notice is handled by the graph only while one is open. Otherwise, and for
    // every other notice, the base class handles it.
    if (notice.id == qt::Notification::TransferCalibration && graph_) return graph_->transferCalibration();
    return tBaseSeq::handleNotice(notice);
}

// Always allows closing. Before that it stops the search, saves the deviation unit as the next
// default and clears the parent's underlines when "H" was on.
bool TmsSearchForm::mayClose() {
    cancelSearch();
    globalSettings().massSearchModes.msSearchMode = static_cast<int>(options_.unit);
    if (highlight_ && parentWindow()) qt::sendNotice(parentWindow(), {qt::Notification::ClearUnderlines, 0, 0, {}});
    return true;
}

// The dialog opens with the last request and, once accepted, its request becomes the last one,
// including for all-window searches. A cancelled dialog or an all-window search returns no window.
qt::ChildWindow* MakeMassSearchWindow(tBaseSeq* opener) {
    TMSsearchDlg dialog(lastRequest(), opener);
    if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
    lastRequest() = dialog.request();
    if (dialog.searchAllWindows()) {
        RunMultiMassSearch(dialog.request(), opener);
        return nullptr;
    }
    return new TmsSearchForm(dialog.request());
}

}  // namespace korva
