/*
 * Runs a sequence window made of a menu bar, a top row of buttons and information panels, and a
 * splitter holding an optional side widget and the SequencePaintBox that draws record_. The box's
 * signals drive the panels through refreshPanels, the child result windows and this window's own
 * signals. Notices from elsewhere arrive in handleNotice, which rebuilds, saves, copies,
 * highlights or opens digests. displayFlags_ is shared state: the letter and mass modes, the
 * highlight colours in use and the cleavage display are all bits of it. Saving keeps origin_ in
 * step with every other window opened on the same file.
 */
#include "shell/ui/sequence_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/chains.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "core/ui/terminus_dialog.h"
#include "core/ui/window_commands.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/contrast.h"
#include "platform/qt/picture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/clipboard_export.h"
#include "seqio/feature_table.h"
#include "seqio/ui/clipboard_export_dialog.h"
#include "shell/modification_editor.h"
#include "shell/sequence_document.h"
#include "shell/ui/sequence_commands.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window_menus.h"

namespace korva {

// One pattern table for every sequence window, made on first use; any window's quick highlights
// edit it.
PatternTable& quickHighlightTable() {
    static PatternTable table{};
    return table;
}

namespace {

constexpr uint16_t kCleavagesShown = 0x80;
constexpr uint16_t kHighlightColoursInUse = 0x38;   // bits 3..5: colours with a pattern
constexpr int kAdvancedFitWindow = 1 << 9;
// Smallest default width, in pixels, for a window without a saved size.
constexpr int kDefaultWidth = 611;
// How long the copy messages stay up, in showTransient's units.
constexpr int kCopyNoticeTicks = 20;
constexpr int kHighlightDialogCommand = 4;   // QuickHighlightCommand 4: the highlight dialog (F4)

// Panel colour while the hovered residue carries a modification.
const QColor kModifiedPanel(255, 255, 128);
const QColor kTerminusPanel(224, 224, 224);

// A sunken plain-text label that fills its own background, so that setPanelBackground's colours
// show.
QLabel* makePanel(QWidget* parent, const char* name, const char* hint) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setToolTip(QString::fromLatin1(hint));
    panel->setTextFormat(Qt::PlainText);
    panel->setAutoFillBackground(true);
    panel->setMargin(2);
    return panel;
}

void setPanelBackground(QLabel* panel, const QColor& colour) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    // Text is white on a background darker than lightness 128, black otherwise.
    palette.setColor(QPalette::WindowText, colour.lightness() < 128 ? Qt::white : Qt::black);
    panel->setPalette(palette);
}

// The termini's quiet grey, a shade lighter than the window on a dark desktop rather than a light patch in it.
QColor terminusPanelColour(const QWidget* window) {
    const QColor base = window->palette().color(QPalette::Window);
    return qt::IsDarkPalette(window->palette()) ? base.lighter(135) : kTerminusPanel;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, const char* hint, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(QString::fromLatin1(hint));
    button->setCheckable(checkable);
    button->setAutoRaise(false);
    return button;
}

// The letter colour of the annotation button says what kind of annotation the sequence carries.
QColor annotationColour(const tAnnotList& annotations) {
    // No annotations give grey, and any kind other than the two named ones gives red.
    if (annotations.empty()) return Qt::gray;
    switch (annotations.kind) {
        case kAnnotationSwissProt: return QColor(0, 128, 0);
        case kAnnotationGenBank: return Qt::blue;
        default: return Qt::red;
    }
}

// The button's letter says what annotation there is, but only a button that opens it may look live: without an
// annotation window it is off, greyed like any other, and its tooltip says why.
void showAnnotationState(QToolButton* button, const tAnnotList& annotations) {
    // The button is enabled only when an annotation window can be made.
    const bool made = windowFactory().has(WindowKind::Annotation);
    button->setEnabled(made);
    QPalette palette = button->palette();
    // The disabled text colour comes from the application palette, so a disabled button looks like
    // every other despite its own active colours.
    const QColor disabled = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, annotationColour(annotations));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    button->setPalette(palette);
    if (made) {
        button->setToolTip(QStringLiteral("Sequence annotation"));
        return;
    }
    const WindowCommand* command = commandRegistry().forKind(WindowKind::Annotation);
    // The reason comes from the command registered for annotation windows, when there is one.
    const std::string why = command ? UnavailableReason(*command) : std::string("not built yet");
    button->setToolTip(QStringLiteral("Sequence annotation: ") + QString::fromStdString(why));
}

}  // namespace

TSeqWindow::TSeqWindow(bool changed, QWidget* parent) : tBaseSeq(Source::Pending, parent) {
    record_.name = ShownSequenceName(record_.name);
    AssignChains(record_, false);
    setChanged(changed);
    const Settings& settings = globalSettings();
    // A new window starts with the cleavage bit cleared, whatever the settings say.
    displayFlags_ = static_cast<uint16_t>(settings.defaults.displayFlags & ~kCleavagesShown);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    menus_ = new QMenuBar(this);
    menus_->setObjectName(QStringLiteral("sequenceMenus"));
    layout->setMenuBar(menus_);

    box_ = new SequencePaintBox(record_, this);
    box_->setObjectName(QStringLiteral("sequencePaintBox"));
    // The context menu is built here, from the residue under the point.
    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    buildTopPanel();

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("sequenceSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(box_);
    splitter_->setStretchFactor(0, 1);
    layout->addWidget(splitter_, 1);

    // Result windows keep the record they were made from; once an edit leaves it behind they say so.
    connect(this, &TSeqWindow::sequenceChanged, this, [this] { markStaleChildren(); });
    connect(box_, &SequencePaintBox::residueHovered, this, [this](int n) {
        // The hovered residue is kept for later refreshes, when the selection or the mass mode
        // changes.
        mouseResidue_ = n;
        refreshPanels(n);
        emit residueHovered(n);
    });
    connect(box_, &SequencePaintBox::selectionChanged, this, [this](int first, int last) {
        // The panels are refreshed for the residue still under the mouse before children and
        // listeners hear of the new range.
        refreshPanels(mouseResidue_);
        tellChildrenAboutSelection(first, last);
        emit selectionsChanged();
    });
    connect(box_, &SequencePaintBox::residueDoubleClicked, this, [this](int n) {
        // A double click on no residue (0) opens nothing.
        if (n > 0) modifyResidue(n);
    });
    connect(box_, &SequencePaintBox::residuePicked, this, [this](int n) {
        // Picks go to the startPicking callback only while one is set.
        if (pick_) pick_(n);
    });
    connect(box_, &SequencePaintBox::pickingEnded, this, [this] {
        pick_ = nullptr;
        // The done callback is taken out before it runs, so it runs once even if it starts another
        // picking.
        if (std::function<void()> done = std::exchange(pickDone_, nullptr)) done();
    });
    connect(box_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (box_->picking()) return;   // the right button is about to end the picking
        popupResidue_ = box_->residueAt(at);
        // Control held as the menu opens limits it to modifications.
        const bool modificationsOnly = QApplication::keyboardModifiers() & Qt::ControlModifier;
        showSequencePopup(box_->mapToGlobal(at), popupResidue_, modificationsOnly);
    });

    buildMenus(menus_);

    // Wide enough for sixty residues a line with their numbers in any font, the historical size otherwise.
    const int fullLine = box_->fontMetrics().horizontalAdvance(QString(8 + 60, QLatin1Char('M')));
    const int defaultWidth = std::max(kDefaultWidth, fullLine + 48);
    // Saved sizes win; 240 pixels is the default height.
    resize(settings.defaults.seqWinX > 0 ? settings.defaults.seqWinX : defaultWidth,
           settings.defaults.seqWinY > 0 ? settings.defaults.seqWinY : 240);
    // The box takes its letter mode from displayFlags_, and cleavages start hidden.
    box_->setThreeLetter(threeLetter());
    box_->setShowCleavages(false);
    setCaptionFromRecord();
    refreshToggles();
    refreshPanels(0);
    // With global highlighting set, a new window applies the shared patterns at once.
    if (settings.defaults.optionFlags & kOptionHighlightGlobal) applyHighlights(0);
    // Fitting the window, when set, is done instead of taking the content size.
    if (settings.defaults.advanced & kAdvancedFitWindow) fitWindow();
    // Without a saved size the window takes the size its sequence needs once it is in its area, where that is
    // known: sixty residues a line where the area is wide enough, and every line up to half the area's height.
    else if (settings.defaults.seqWinX <= 0 && settings.defaults.seqWinY <= 0)
        QTimer::singleShot(0, this, [this] { takeContentSize(); });
}

void TSeqWindow::takeContentSize() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    // Only a normal subwindow inside an area is resized.
    if (!frame || !area || frame->isMaximized() || frame->isMinimized()) return;
    const int cell = threeLetter() ? kThreeLetterCell : 1;
    // Pixels for 60 residues with their numbers and two spare columns: in one-letter mode, with
    // 8-pixel characters and four number columns, that is 2 + 66 * 8 = 530.
    const int line = box_->metrics().leftMargin + (kNumberColumns + 60 * cell + 2) * box_->metrics().charWidth;
    // Chrome is everything of the frame around the box, plus a scroll bar's width and 8 pixels.
    const int chrome = frame->width() - box_->width() + box_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // Never narrower than the frame is now, and never past the area's right edge.
    const int width = std::min(area->width() - frame->x(), std::max(frame->width(), line + chrome));
    frame->resize(width, frame->height());
    // The lines are counted from a layout for the new width.
    box_->relayout();
    const int lineHeight = box_->metrics().lineHeight;
    // Room for every line plus two spare lines, with the frame around the box.
    const int wanted = frame->height() - box_->height() + std::max(box_->layout().lines, 1) * lineHeight + 2 * lineHeight;
    // The window never shrinks here, and grows to at most half the area's height; a frame already
    // taller stays as it is.
    frame->resize(width, std::clamp(wanted, frame->height(), std::max(frame->height(), area->height() / 2)));
}

void TSeqWindow::buildTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("topPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    // The button's bold letter takes its colour from the annotation kind, set by
    // showAnnotationState.
    annotationButton_ = makeButton(panel, "annotationButton", QStringLiteral("a"), "Sequence annotation", false);
    {
        QFont bold = annotationButton_->font();
        bold.setBold(true);
        annotationButton_->setFont(bold);
    }
    showAnnotationState(annotationButton_, annotations_);
    connect(annotationButton_, &QToolButton::clicked, this, [this] { openResult(WindowKind::Annotation); });

    infoButton_ = makeButton(panel, "infoButton", QStringLiteral("i"), "Sequence information", false);
    // Enabled only when an information window can be made.
    infoButton_->setEnabled(windowFactory().has(WindowKind::SequenceInformation));
    connect(infoButton_, &QToolButton::clicked, this, [this] {
        // When make returns null, nothing is shown.
        if (qt::ChildWindow* window = windowFactory().make(WindowKind::SequenceInformation, this))
            qt::ChildWindow::showInArea(window);
    });

    // Disabled until something is put beside the residues.
    frameButton_ = makeButton(panel, "infoFrameButton", QStringLiteral("\u2630"), "Information frame", true);
    frameButton_->setEnabled(false);
    connect(frameButton_, &QToolButton::toggled, this, [this](bool on) { setSideWidgetVisible(on); });

    letterButton_ = makeButton(panel, "letterButton", QStringLiteral("1/3"), "1-/3-letter toggle", true);
    // Connected to toggled: refreshToggles blocks these signals while it sets the checks, so
    // changes made by code do not come back here.
    connect(letterButton_, &QToolButton::toggled, this, [this](bool on) { setThreeLetter(on); });

    massButton_ = makeButton(panel, "massButton", QStringLiteral("Av."), "Average/Monoisotopic mass toggle", true);
    connect(massButton_, &QToolButton::toggled, this, [this](bool on) { setMonoisotopic(on); });

    infoDropDown_ = makeButton(panel, "infoDropDown", QStringLiteral("Info"), "Sequence facts", false);
    // The menu opens on a press, with no separate arrow.
    infoDropDown_->setPopupMode(QToolButton::InstantPopup);
    auto* infoMenu = new QMenu(infoDropDown_);
    infoMenu->setObjectName(QStringLiteral("infoDropDownMenu"));
    buildInfoDropDown(infoMenu);
    infoDropDown_->setMenu(infoMenu);

    // refreshPanels replaces these tooltips with the termini names.
    nTerminus_ = makePanel(panel, "nTerminusPanel", "N-term.: ");
    selected_ = makePanel(panel, "selectedPanel", "Selected residue or area");
    peptideMass_ = makePanel(panel, "peptideMassPanel", "Mass of the residue or of the selections");
    proteinMass_ = makePanel(panel, "proteinMassPanel", "Protein mass [right-click for multicharged]");
    cTerminus_ = makePanel(panel, "cTerminusPanel", "C-term.: ");
    // Room for the widest text each panel shows, so the row does not jump as the mouse moves.
    const QFontMetrics fm(selected_->font());
    selected_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("[Trp9999A-Trp9999A]")) + 8);
    peptideMass_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("99999999.99 Da (sum of 3)")) + 8);
    proteinMass_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("9999999.99 Da")) + 8);
    // A right click on the protein mass lists the multiply charged masses.
    proteinMass_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(proteinMass_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showChargedMasses(proteinMass_->mapToGlobal(at)); });
    // The filter catches double clicks on the termini and opens the termini dialog.
    nTerminus_->installEventFilter(this);
    cTerminus_->installEventFilter(this);

    for (QWidget* w : std::initializer_list<QWidget*>{annotationButton_, infoButton_, frameButton_, letterButton_,
                                                      massButton_, infoDropDown_})
        row->addWidget(w);
    row->addWidget(nTerminus_, 1);
    row->addWidget(selected_);
    row->addWidget(peptideMass_);
    row->addWidget(proteinMass_);
    row->addWidget(cTerminus_, 1);
    // The panel is added below the layout's menu bar and before the splitter, which the
    // constructor adds after this call.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel);
}

QWidget* TSeqWindow::topWidget(TopWidget which) const {
    switch (which) {
        case TopWidget::Annotation: return annotationButton_;
        case TopWidget::Information: return infoButton_;
        case TopWidget::InformationFrame: return frameButton_;
        case TopWidget::LetterToggle: return letterButton_;
        case TopWidget::MassToggle: return massButton_;
        case TopWidget::InfoDropDown: return infoDropDown_;
        case TopWidget::NTerminus: return nTerminus_;
        case TopWidget::Selected: return selected_;
        case TopWidget::PeptideMass: return peptideMass_;
        case TopWidget::ProteinMass: return proteinMass_;
        case TopWidget::CTerminus: return cTerminus_;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

const SelectionSet& TSeqWindow::selections() const { return box_->selections(); }

// The callbacks are kept here; the box reports only the clicks and the end of picking, which the
// constructor's connections route back to them.
void TSeqWindow::startPicking(std::function<void(int)> pick, std::function<void()> done, std::vector<int> shown) {
    pick_ = std::move(pick);
    pickDone_ = std::move(done);
    box_->startPicking(std::move(shown));
}

void TSeqWindow::setPickedResidues(std::vector<int> shown) { box_->setInverted(std::move(shown)); }

bool TSeqWindow::picking() const { return box_->picking(); }

void TSeqWindow::setSideWidget(QWidget* widget) {
    if (side_ == widget) return;
    // The old side widget is deleted; null disables and unchecks the frame button.
    delete side_;
    side_ = widget;
    if (!widget) {
        frameButton_->setChecked(false);
        frameButton_->setEnabled(false);
        return;
    }
    // Inserted to the left of the box, and only the box stretches.
    splitter_->insertWidget(0, widget);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Its visibility follows the frame button's current state.
    widget->setVisible(frameButton_->isChecked());
    frameButton_->setEnabled(true);
}

// isVisibleTo ignores whether the window itself is shown.
bool TSeqWindow::sideWidgetVisible() const { return side_ && side_->isVisibleTo(this); }

void TSeqWindow::setSideWidgetVisible(bool visible) {
    if (!side_) return;
    // Measured before the change, so the window is resized only on a real switch.
    const bool changed = side_->isVisibleTo(this) != visible;
    const int boxWidth = box_->width();
    side_->setVisible(visible);
    // Kept in step for calls that do not come from the button; the toggled signal then re-enters
    // with the same value and resizes nothing.
    if (frameButton_->isChecked() != visible) frameButton_->setChecked(visible);
    if (changed && isVisible()) {
        // The tree takes its room beside the sequence, not from it: the window widens by the tree's width, as far
        // as the area it lives in allows, and the sequence keeps the width its lines were broken for.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        QWidget* area = frame != this ? frame->parentWidget() : nullptr;
        const int side = side_->sizeHint().width() + splitter_->handleWidth();
        int width = frame->width() + (visible ? side : -side);
        // A frame at x 100 that wants 900 pixels in an 800-wide area gets 700.
        if (area) width = std::min(width, area->width() - std::max(frame->x(), 0));
        // Never below the frame's minimum size hint.
        frame->resize(std::max(width, frame->minimumSizeHint().width()), frame->height());
        // The box keeps the width it had, and the tree gets its hinted width.
        if (visible) splitter_->setSizes({side_->sizeHint().width(), boxWidth});
    }
    fitWindow();
    // The lines break anew once the layout has given the box its width; the height follows them.
    QTimer::singleShot(0, this, [this] { fitWindow(); });
}

void TSeqWindow::setThreeLetter(bool on) {
    // The bit is set or cleared in the display word, then the box lays out again and the buttons
    // follow.
    displayFlags_ = static_cast<uint16_t>(on ? displayFlags_ | kThreeLetterBit : displayFlags_ & ~kThreeLetterBit);
    box_->setThreeLetter(on);
    refreshToggles();
}

void TSeqWindow::setMonoisotopic(bool on) {
    displayFlags_ = static_cast<uint16_t>(on ? displayFlags_ | kMonoisotopicBit : displayFlags_ & ~kMonoisotopicBit);
    refreshToggles();
    // The panel masses depend on the mode, so they are computed again.
    refreshPanels(mouseResidue_);
}

void TSeqWindow::refreshToggles() {
    // Signals are blocked so that setting the checks does not call setThreeLetter or
    // setMonoisotopic again.
    const QSignalBlocker letters(letterButton_), masses(massButton_);
    letterButton_->setChecked(threeLetter());
    massButton_->setChecked(monoisotopic());
    massButton_->setText(monoisotopic() ? QStringLiteral("Mo.") : QStringLiteral("Av."));
    QPalette palette = massButton_->palette();
    // Red for monoisotopic and blue for average, adjusted until it reads on the button colour.
    palette.setColor(QPalette::ButtonText, qt::ReadableOn(monoisotopic() ? QColor(Qt::red) : QColor(Qt::blue),
                                                          palette.color(QPalette::Button)));
    massButton_->setPalette(palette);
}

void TSeqWindow::refreshPanels(int residue) {
    const MassTable& table = globalMassTable();
    // Every panel text comes from ComputePanels, also kept in panels_ for showChargedMasses.
    panels_ = ComputePanels(table, record_, box_->selections(), residue, monoisotopic());
    selected_->setText(QString::fromLatin1(panels_.selected.c_str()));
    peptideMass_->setText(QString::fromLatin1(panels_.peptideMass.c_str()).trimmed());
    proteinMass_->setText(QString::fromLatin1(panels_.proteinMass.c_str()).trimmed());
    // A shifted numbering is easy to miss; the label turns red while it is in force.
    QPalette palette = this->palette();
    if (record_.numberingOffset != 0) {
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        palette.setColor(QPalette::WindowText, dark ? QColor(255, 120, 120) : QColor(Qt::red));
    }
    // Set on every refresh, so the label returns to the window's palette once the offset is back
    // to 0.
    selected_->setPalette(palette);

    // A modification is looked up only for a residue within 1..length.
    const GroupSlot* modification =
        residue >= 1 && residue <= record_.length ? FindModification(record_, residue) : nullptr;
    // Over a modified residue the termini panels show its name and formula on yellow; otherwise
    // they show the termini names on grey.
    if (modification) {
        nTerminus_->setText(qt::fromCp1252(modification->name));
        cTerminus_->setText(qt::fromCp1252(modification->formula));
        setPanelBackground(nTerminus_, kModifiedPanel);
        setPanelBackground(cTerminus_, kModifiedPanel);
    } else {
        nTerminus_->setText(qt::fromCp1252(record_.nTerminus.name));
        cTerminus_->setText(qt::fromCp1252(record_.cTerminus.name));
        setPanelBackground(nTerminus_, terminusPanelColour(this));
        setPanelBackground(cTerminus_, terminusPanelColour(this));
    }
    // The tooltips keep the termini names even while the panels show a modification.
    nTerminus_->setToolTip(QStringLiteral("N-term.: ") + qt::fromCp1252(record_.nTerminus.name));
    cTerminus_->setToolTip(QStringLiteral("C-term.: ") + qt::fromCp1252(record_.cTerminus.name));
}

void TSeqWindow::showChargedMasses(const QPoint& globalPosition) {
    // The panels are recomputed with no hovered residue before the charged lines are listed, which
    // also changes what the panels show.
    refreshPanels(0);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("chargedMassMenu"));
    for (const std::string& line : panels_.charged) menu.addAction(QString::fromLatin1(line.c_str()));
    menu.exec(globalPosition);
}

bool TSeqWindow::eventFilter(QObject* watched, QEvent* event) {
    // Double clicks on either terminus open the dialog and are consumed.
    if ((watched == nTerminus_ || watched == cTerminus_) && event->type() == QEvent::MouseButtonDblClick) {
        chooseTermini();
        return true;
    }
    return tBaseSeq::eventFilter(watched, event);
}

void TSeqWindow::chooseTermini() {
    TSetTermsDlg dialog(record_, globalMassTable().terminals, this);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    // Any accepted dialog marks the window changed.
    setChanged(true);
    refreshPanels(0);
    emit sequenceChanged();
}

QString TSeqWindow::shownCaption() const {
    // An empty name shows as "Unnamed sequence", and with an id the caption reads "[id] name".
    const QString name = qt::fromCp1252(record_.name.empty() ? std::string("Unnamed sequence") : record_.name);
    if (record_.id.empty()) return name;
    return QStringLiteral("[%1] %2").arg(qt::fromCp1252(record_.id), name);
}

void TSeqWindow::setCaptionFromRecord() {
    // "[*]" is where the frame shows "*" while the window holds unsaved changes; a "[*]" of the name itself is
    // doubled so that it stays text.
    QString caption = shownCaption();
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(caption + QStringLiteral("[*]"));
    setWindowModified(isChanged());
}

void TSeqWindow::rebuild() {
    // Run after the record or the masses changed: chains, layout, caption and panels are redone
    // before listeners are told.
    AssignChains(record_, false);
    box_->relayout();
    box_->update();
    setCaptionFromRecord();
    refreshPanels(0);
    emit sequenceChanged();
}

void TSeqWindow::fitWindow(int width) {
    // The row of the last line plus four lines' room (the layout keeps two lines below the last full one, so
    // nothing scrolls), with the menus and panels above; no taller than the area the window lives in.
    const int lineHeight = box_->metrics().lineHeight;
    // Top of the last line's row: 10 lines of 20 pixels give 180, and wanted adds 80 plus the
    // height of the menus and panels.
    const int lastRow = (std::max(box_->layout().lines, 1) - 1) * lineHeight;
    const int wanted = height() - box_->height() + lastRow + 4 * lineHeight;
    // Inside an MDI area the subwindow frame is resized, otherwise the window itself.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    QWidget* area = frame != this && frame->parentWidget() ? frame->parentWidget() : nullptr;
    // The frame's own border height is added back to the height wanted.
    const int extra = frame->height() - height();
    // Without an area the height has no limit.
    const int limit = area ? area->height() : wanted + extra;
    // A given width is used less 14 pixels, and the frame moves to x 1; a width of 0 keeps the
    // frame's width.
    const int newWidth = width > 0 ? width - 14 : frame->width();
    if (width > 0 && frame != this) frame->move(1, frame->y());
    frame->resize(newWidth, std::min(wanted + extra, limit));
}

void TSeqWindow::changeFontSize(int delta) {
    QFont font = box_->font();
    // Sizes stay within 6 to 72 points.
    font.setPointSize(std::clamp(font.pointSize() + delta, 6, 72));
    box_->setFont(font);
    box_->relayout();
}

void TSeqWindow::chooseFont() {
    // Fixed-pitch faces only: hit testing and the columns of numbers assume every residue is as wide as "H".
    QFontDialog dialog(box_->font(), this);
    dialog.setWindowTitle(QStringLiteral("Change sequence font"));
    dialog.setOption(QFontDialog::MonospacedFonts);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    box_->setFont(dialog.currentFont());
    box_->relayout();
}

void TSeqWindow::resetFont() {
    box_->resetFont();
    box_->relayout();
}

void TSeqWindow::modifyResidue(int position) {
    // An empty record has nothing to modify, and the position is at least 1.
    if (record_.length < 1) return;
    // The dialog tells the window through MassesChanged, which rebuilds it.
    const int result = ModifyResidue(*this, std::max(position, 1));
    // The dialog's three colour buttons leave their mark in the display word for the commands that read it.
    if (result >= kInsModifColour1 && result < kInsModifColourCleared) {
        // The three colour buttons map to display bits 3, 4 and 5, the bits of
        // kHighlightColoursInUse.
        if (result & kInsModifColour1) displayFlags_ = static_cast<uint16_t>(displayFlags_ | 0x08);
        if (result & kInsModifColour2) displayFlags_ = static_cast<uint16_t>(displayFlags_ | 0x10);
        if (result & kInsModifColour3) displayFlags_ = static_cast<uint16_t>(displayFlags_ | 0x20);
    }
}

void TSeqWindow::editCrossLinks() { EditCrossLinks(*this); }

bool TSeqWindow::quickHighlight(int command, const QString& markText) {
    PatternTable& table = quickHighlightTable();
    // Clearing empties the shared table and this record's highlights, drops the colour bits and
    // the mark colour, then tells every child.
    if (command == kQuickClear) {
        ClearHighlights(record_, table);
        displayFlags_ = static_cast<uint16_t>(displayFlags_ & ~kHighlightColoursInUse);
        markColour_ = 0;
        box_->update();
        // Result windows that show highlights drop theirs too.
        for (int slot = 1; slot <= qt::kChildSlots; ++slot)
            if (qt::ChildWindow* window = child(slot))
                qt::sendNotice(window, qt::ApplyHighlightsNotice{}.encode());
        emit sequenceChanged();
        return true;
    }
    if (command == kQuickMark) {
        // The mark text is trimmed, upper-cased and converted to Cp1252, and ApplyMark's result
        // becomes the new mark colour.
        markColour_ = ApplyMark(table, markColour_, qt::toCp1252(markText.trimmed().toUpper()));
    } else if (!QuickHighlightPatterns(command).empty()) {
        const std::vector<std::string> patterns = QuickHighlightPatterns(command);
        SetHighlightPatterns(table, patterns);
    } else {
        // A command with no patterns is not a quick highlight, and false reports the notice
        // unhandled.
        return false;
    }
    // With global highlighting every child window gets the notice; otherwise only this window
    // applies them.
    if (globalSettings().defaults.optionFlags & kOptionHighlightGlobal)
        qt::router().sendToAllChildren(qt::ApplyHighlightsNotice{}.encode());
    else
        applyHighlights(0);
    return true;
}

void TSeqWindow::applyHighlights(uint32_t optionBits) {
    // ApplyHighlights returns the updated display word.
    displayFlags_ = ApplyHighlights(record_, quickHighlightTable(), HighlightOptions::fromBits(optionBits), displayFlags_);
    box_->update();
    emit sequenceChanged();
}

void TSeqWindow::copySelections() {
    const MassTable& table = globalMassTable();
    const SelectionSet& selections = box_->selections();
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    // Plain text and HTML come from the same selections in the current letter mode; the HTML also
    // uses the settings' colours.
    data->setText(qt::fromCp1252(SelectionCopyText(table, record_, selections, threeLetter())));
    data->setHtml(qt::fromCp1252(SelectionCopyHtml(table, record_, selections, threeLetter(), globalSettings().colours)));
    QApplication::clipboard()->setMimeData(data);
    // The message says what was copied: the selections when there are any, the sequence otherwise.
    messages().showTransient(selections.any() ? "Highlighted sequence(s) copied to clipboard" : "Sequence copied to clipboard",
                             kCopyNoticeTicks);
}

void TSeqWindow::copyAsGraphics() {
    const SequencePaintBox* box = box_;
    // The picture is drawn by paintAll at pictureSize and titled with the caption.
    qt::copyPicture({[box](QPainter& painter, const QRect&) { box->paintAll(painter); }, box_->pictureSize(), shownCaption()});
}

void TSeqWindow::tellChildrenAboutSelection(int first, int last) {
    // Children follow selection 1 (a fragment window shows its masses, for instance).
    for (int slot = 1; slot <= qt::kChildSlots; ++slot)
        if (qt::ChildWindow* window = child(slot))
            window->handleNotice(qt::SelectionNotice{first, last}.encode());
}

bool TSeqWindow::save(bool withHighlights) {
    // A negative size means the save in place did not happen, and Save As takes over.
    const int64_t size = SaveInPlace(origin_, record_, annotations_, withHighlights, globalMassTable());
    if (size < 0) return saveAs();
    // Every window showing a record of the same file now knows the file's new size, so its own save in place
    // still finds the file as it expects it.
    for (QWidget* child : qt::router().children())
        if (auto* window = dynamic_cast<tBaseSeq*>(child); window && window->origin().text == origin_.text)
            window->origin().fileSize = size;
    origin_.fileSize = size;
    setChanged(false);
    return true;
}

bool TSeqWindow::saveAs() {
    qt::DialogRequest request;
    request.kind = qt::DialogRequest::Kind::SaveFile;
    request.title = QStringLiteral("Save sequence file");
    request.filters = {QStringLiteral("Sequence library (*.seq)"), QStringLiteral("All files (*)")};
    request.folder = qt::fromCp1252(globalSettings().folders.workingFolder);
    const auto answer = qt::askUser(this, request);
    // A cancelled dialog or an empty path saves nothing.
    if (!answer || answer->path.isEmpty()) return false;
    const SaveAsResult result = SaveSequenceAs(qt::toCp1252(answer->path), record_, annotations_, globalMassTable());
    if (!result.ok) return false;
    // On success the window takes the new name, file, record number and size.
    record_.name = result.name;
    origin_.text = result.path;
    origin_.recordNumber = result.recordNumber;
    origin_.fileSize = result.fileSize;
    setChanged(false);
    setCaptionFromRecord();
    return true;
}

bool TSeqWindow::handleNotice(const qt::Notice& notice) {
    using qt::Notification;
    switch (notice.id) {
        case Notification::MassesChanged:
            // Masses changed elsewhere: the whole view is rebuilt.
            rebuild();
            return true;
        case Notification::SettingsChanged:
            // The font is reset first, so the rebuild lays the lines out with the new settings.
            resetFont();
            rebuild();
            return true;
        case Notification::SaveSequence:
            save(qt::SaveSequenceNotice::decode(notice).withHighlights);
            return true;
        case Notification::SaveSequenceAs:
            saveAs();
            return true;
        case Notification::ExportToClipboard: {
            TExpSeq2ClipDlg dialog(record_.name, displayFlags_, this);
            // A cancelled export still counts as handled.
            if (qt::runModal(dialog) != QDialog::Accepted) return true;
            const ClipboardExportChoices choices = dialog.choices();
            QString text = qt::fromCp1252(ClipboardExportText(globalMassTable(), record_, choices.shownName,
                                                             choices.residuesPerLine, choices.optionWord()));
            // Other programs expect the clipboard's lines to end in LF on this system.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QApplication::clipboard()->setText(text);
            messages().showTransient("Sequence copied to clipboard", kCopyNoticeTicks);
            return true;
        }
        case Notification::PrintWindow:
            PrintSequenceWindow(*this, threeLetter());
            return true;
        case Notification::CopyToClipboard:
            copySelections();
            return true;
        case Notification::QuickHighlightCommand: {
            const qt::QuickHighlightNotice quick = qt::QuickHighlightNotice::decode(notice);
            if (quick.command == kHighlightDialogCommand) {
                ShowHighlightDialog(*this);
                return true;
            }
            // An unknown quick command returns false, so the notice counts as unhandled.
            return quickHighlight(quick.command, quick.text);
        }
        case Notification::CopyAsGraphics:
            copyAsGraphics();
            return true;
        case Notification::ApplyHighlights:
            applyHighlights(qt::ApplyHighlightsNotice::decode(notice).optionBits);
            return true;
        case Notification::UnderlineRange: {
            const qt::UnderlineRangeNotice range = qt::UnderlineRangeNotice::decode(notice);
            // The notice's mode is taken as an UnderlineAction.
            UnderlineRange(record_, range.first, range.last, static_cast<UnderlineAction>(range.mode));
            box_->update();
            emit sequenceChanged();
            return true;
        }
        case Notification::ClearUnderlines:
            ClearUnderlines(record_);
            box_->update();
            emit sequenceChanged();
            return true;
        case Notification::AnnotationChanged: {
            // The annotation window hands over its text (lines ended by LF): a different text is a change to save,
            // and is what every later save writes.
            if (!notice.text.isNull()) {
                tAnnotList edited;
                const QStringList lines = notice.text.split(QLatin1Char('\n'));
                for (qsizetype k = 0; k < lines.size(); ++k)
                    if (k + 1 < lines.size() || !lines[k].isEmpty()) edited.lines.push_back(qt::toCp1252(lines[k]));
                if (edited.lines != annotations_.lines) {
                    // Classified before it is stored, so the button shows the new kind.
                    ClassifyAnnotation(edited);
                    annotations_ = std::move(edited);
                    setChanged(true);
                }
            }
            // The button is refreshed even when the text is null or unchanged.
            showAnnotationState(annotationButton_, annotations_);
            return true;
        }
        case Notification::DigestWithPreset: {
            // Peptide windows take the first free of slots 1..3; with all three taken, slot 1 is reused.
            int slot = 1;
            while (slot <= 3 && child(slot)) ++slot;
            if (slot > 3) {
                slot = 1;
                // If the window in slot 1 refuses to close, the digest is dropped.
                if (!child(1)->closeWindow()) return true;
            }
            const qt::DigestNotice digest = qt::DigestNotice::decode(notice);
            // The digest's parameters are properties of this window only while openResult runs.
            setProperty(kDigestCommandProperty, digest.command);
            setProperty(kDigestMissedProperty, digest.missedCleavages);
            setProperty(kDigestSlotProperty, slot);
            openResult(WindowKind::Peptides, slot);
            // The command belongs to this one digest: a later opening by kind alone must not repeat it.
            for (const char* name : {kDigestCommandProperty, kDigestMissedProperty, kDigestSlotProperty})
                setProperty(name, QVariant());
            // The cleavage display follows the cleavage bit of the display word after the digest.
            box_->setShowCleavages((displayFlags_ & kCleavagesShown) != 0);
            return true;
        }
        default:
            return tBaseSeq::handleNotice(notice);
    }
}

tBaseSeq::ChangesAnswer TSeqWindow::askAboutChanges() {
    if (!isChanged()) return ChangesAnswer::Discarded;
    // The caption is cut to 40 bytes for the message.
    const std::string caption = qt::toCp1252(shownCaption()).substr(0, 40);
    const MessageAnswer answer =
        messages().show(MessageKind::Confirmation, caption + "\r\rSequence  has changed!\rSave before closing?",
                        MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel) return ChangesAnswer::Cancel;
    // Yes saves without highlights, and a save that fails or is cancelled cancels the close.
    if (answer == MessageAnswer::Yes) return save(false) ? ChangesAnswer::Saved : ChangesAnswer::Cancel;
    return ChangesAnswer::Discarded;
}

bool TSeqWindow::mayClose() {
    // closeWithoutAsking_ skips the question altogether.
    if (closeWithoutAsking_) return true;
    return askAboutChanges() != ChangesAnswer::Cancel;
}

}  // namespace korva
