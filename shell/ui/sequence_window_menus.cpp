// The sequence window's menus, its residue popup and its information drop-down, and the commands they share with
// the main window. They work the window through its public accessors and commands only.
#include "shell/ui/sequence_window_menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "core/cleavage_list.h"
#include "core/pending_sequence.h"
#include "core/settings.h"
#include "core/ui/window_commands.h"
#include "platform/message_sink.h"
#include "platform/qt/child_window.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/user_dialogs.h"
#include "core/residue_labels.h"
#include "shell/marked_residues.h"
#include "shell/modification_editor.h"
#include "shell/fragment_range.h"
#include "shell/ui/edit_sequence_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_commands.h"
#include "shell/ui/sequence_dialogs.h"
#include "shell/ui/sequence_info_dialog.h"
#include "shell/ui/sequence_info_panel.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"

namespace korva {
namespace {

// Bit of the settings' advanced flags that makes the information tree visible as soon as the menus
// are built; tested with a bitwise AND at the end of buildMenus.
constexpr int kAdvancedInformationTree = 1 << 5;
// Tag of the first Quickcolor item. The eleven items take consecutive tags in list order, so
// "C&lear coloring" gets 11 and "Aspartic acid (&D)" gets 21.
constexpr int kFirstQuickColour = 11;

// The ladder window follows the selection being made; a use of the command hands it the current one, whether
// the window is made now or was open already.
void OpenWithSelection(TSeqWindow& window, WindowKind kind) {
    // Without a maker for the kind nothing is opened, so no selection is sent either.
    if (!windowFactory().has(kind)) return;
    window.openResult(kind);
    qt::ChildWindow* result = window.child(SequenceWindowSlot(kind));
    // Selections are numbered from 1. A current index below 1 means none is chosen, so the window
    // opens or is raised but gets no notice.
    const int current = window.selections().current();
    if (!result || current < 1) return;
    const Selection& selection = window.selections()[current];
    // A selection dragged backwards keeps first greater than last. For example, first 12 and last
    // 5 become the range 5 to 12 before it is sent.
    const int first = std::min(selection.first, selection.last), last = std::max(selection.first, selection.last);
    // A start below 1 means the selection covers no residue, so no notice is sent.
    if (first >= 1) result->handleNotice(qt::SelectionNotice{first, last}.encode());
}

// One item of a window menu: a result window opened by kind, a command of this file, or (neither) an item of a
// later step, shown disabled as in the main window.
struct MenuEntry {
    const char* caption;
    QKeySequence shortcut;
    // When set, the item's enabled state follows whether this kind has a maker. If there is no
    // run, triggering opens this kind.
    std::optional<WindowKind> kind;
    // When set, triggering calls this with the owning window, and it takes precedence over opening
    // the kind.
    std::function<void(TSeqWindow&)> run;
    // A hidden item never appears in the menu but still answers its shortcut.
    bool hidden = false;
};

// A result window of another library is live while its kind has a maker; off, its tooltip says why, as the
// command registered for the kind tells it.
void followKind(QAction* action, WindowKind kind) {
    // The enabled state is recomputed on every call, so an action can become live once its maker
    // registers later.
    const bool made = windowFactory().has(kind);
    action->setEnabled(made);
    if (made) {
        action->setToolTip(QString());
        return;
    }
    const WindowCommand* command = commandRegistry().forKind(kind);
    // Without a registered command for the kind, the tooltip falls back to the same "not built
    // yet" text as items that have neither kind nor run.
    const std::string why = command ? UnavailableReason(*command) : std::string("not built yet");
    QString caption = action->text();
    // Mnemonic markers are dropped from the tooltip. For example, "&Mass difference..." becomes
    // "Mass difference...: " followed by the reason.
    caption.remove(QLatin1Char('&'));
    action->setToolTip(caption + QStringLiteral(": ") + QString::fromStdString(why));
}

// Builds one action from an entry and returns it. A visible action is owned by the menu and a
// hidden one by the window; a shortcut also registers it on the window.
QAction* addEntry(TSeqWindow& window, QMenu* menu, const MenuEntry& entry) {
    // A hidden item still answers its key: a hidden QAction would be disabled, so it lives on the window alone.
    QAction* action = entry.hidden ? new QAction(QString::fromLatin1(entry.caption), &window)
                                   : menu->addAction(QString::fromLatin1(entry.caption));
    if (entry.hidden) window.addAction(action);
    if (!entry.shortcut.isEmpty()) {
        action->setShortcut(entry.shortcut);
        // Every sequence window has these keys: each answers only while the focus is inside it, or two open
        // windows would make every key ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window.addAction(action);
    }
    // The window is the context of every connection below, so a trigger arriving after the window
    // is gone is dropped rather than calling through a dangling pointer.
    TSeqWindow* self = &window;
    if (entry.run) {
        QObject::connect(action, &QAction::triggered, self, [self, run = entry.run] { run(*self); });
        // A command that opens its kind through a route of its own (a dialog first) is live as the kind is.
        if (entry.kind) {
            followKind(action, *entry.kind);
            // The stored kind is what refreshKinds looks for. Actions without this property are
            // never re-enabled when the menu opens.
            action->setProperty("korvaWindowKind", static_cast<int>(*entry.kind));
        }
    } else if (entry.kind) {
        const WindowKind kind = *entry.kind;
        QObject::connect(action, &QAction::triggered, self, [self, kind] {
            // The maker is checked again at trigger time, because the enabled state is only
            // refreshed when a menu opens.
            if (windowFactory().has(kind)) self->openResult(kind);
        });
        followKind(action, kind);
        action->setProperty("korvaWindowKind", static_cast<int>(kind));
    } else {
        // Items with neither a run nor a kind stay disabled permanently. They carry no kind
        // property, so refreshKinds never touches them.
        action->setEnabled(false);
        QString caption = action->text();
        caption.remove(QLatin1Char('&'));
        action->setToolTip(caption + QStringLiteral(": not built yet"));
    }
    return action;
}

// A digest goes through the window's own digest notice, which says which page of the cleavage dialog opens;
// opening the peptide window by kind alone would take the route of an imported peptide list.
void askForDigest(TSeqWindow& window, int dialogPage) {
    // The notice goes to the window itself, carrying the cleavage dialog page: 1 for an automatic
    // digest, 2 for other cleavage.
    qt::sendNotice(&window, qt::DigestNotice{.command = dialogPage}.encode());
    // "Manual cleavage" in the dialog: the sites are picked here first, then the digest runs at them.
    if (window.property(kManualPickingProperty).toBool()) {
        window.setProperty(kManualPickingProperty, QVariant());
        StartManualCleavagePicking(window);
    }
}

// The information of selection 1, handed to the dialog as the window's property while it is made.
void OpenPeptideInformation(TSeqWindow& window) {
    // Only selection 1 is used. Unlike the ladder command, a reversed range is rejected here
    // rather than swapped.
    const Selection& first = window.selections()[1];
    if (first.first < 1 || first.last < first.first) {
        showError("No peptide highlighted");
        return;
    }
    // These properties exist only for the duration of the make call and are removed right after,
    // so the next peptide window cannot read a stale range.
    window.setProperty(kPeptideRangeProperty, QPoint(first.first, first.last));
    window.setProperty(kThreeLetterProperty, window.threeLetter());
    windowFactory().make(WindowKind::PeptideInformation, &window);
    window.setProperty(kPeptideRangeProperty, QVariant());
    window.setProperty(kThreeLetterProperty, QVariant());
}

// Windows of other libraries register while the program starts: menus look again each time they open.
void refreshKinds(QMenu* menu) {
    // Only actions that carry a kind property are refreshed. Submenu entries and kindless commands
    // keep whatever state they were given when built.
    for (QAction* action : menu->actions()) {
        const QVariant kind = action->property("korvaWindowKind");
        if (kind.isValid()) followKind(action, static_cast<WindowKind>(kind.toInt()));
    }
}

// Builds a titled menu from the entries and re-checks every kind-following item each time the menu
// is about to show.
QMenu* addMenu(TSeqWindow& window, QMenuBar* bar, const char* title, const char* name,
               std::initializer_list<MenuEntry> entries) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(title));
    menu->setObjectName(QString::fromLatin1(name));
    for (const MenuEntry& entry : entries) addEntry(window, menu, entry);
    menu->setToolTipsVisible(true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshKinds(menu); });
    return menu;
}

// The page travels as a property of the window while the maker runs; -1 opens the first page.
void openInformation(TSeqWindow& window, int page) {
    // A negative page stores an empty QVariant rather than -1. The property is set before the
    // maker runs and cleared after it, even when the maker returns null.
    window.setProperty(kSequenceInfoPageProperty, page >= 0 ? QVariant(page) : QVariant());
    // A null result from the maker means nothing is shown; the property is still cleared on the
    // next line.
    if (qt::ChildWindow* info = windowFactory().make(WindowKind::SequenceInformation, &window))
        qt::ChildWindow::showInArea(info);
    window.setProperty(kSequenceInfoPageProperty, QVariant());
}

SequenceInfoPanel* informationTree(TSeqWindow& window) {
    // Null when the side widget is missing or is not an information panel.
    return qobject_cast<SequenceInfoPanel*>(window.sideWidget());
}

void repaint(TSeqWindow& window) {
    // Repaints the residues and then emits sequenceChanged, so any listener sees the record after
    // the change.
    window.paintBox()->update();
    emit window.sequenceChanged();
}

std::vector<int> marksOf(const SequenceRecord& record) {
    // The stored count is clamped before slicing. A negative count gives an empty list and a count
    // above kMaxMarks is cut to kMaxMarks, so the copy never runs past the array.
    return {record.marks.begin(), record.marks.begin() + std::clamp<int>(record.markCount, 0, kMaxMarks)};
}

}  // namespace

// --- Commands ----------------------------------------------------------------------------------------------------

void RunUnderlineCommand(TSeqWindow& window, UnderlineCommand command) {
    SequenceRecord& record = window.record();
    // An empty sequence makes every underline command do nothing and skips the repaint.
    if (record.length < 1) return;
    const Selection& first = window.selections()[1];
    switch (command) {
        case UnderlineCommand::Range: {
            // The dialog is seeded with the whole active range, from activeStart to the length.
            TFragWinDlg dialog(record, TFragWinDlg::Purpose::Underline, record.activeStart, record.length, &window);
            if (qt::runModal(dialog) != QDialog::Accepted) return;
            const FragmentRange range = dialog.range();
            UnderlineRange(record, range.first, range.last, UnderlineAction::Set);
            break;
        }
        case UnderlineCommand::Selection:
            // With no active selection 1, the command returns without repainting.
            if (!first.active) return;
            UnderlineRange(record, first.first, first.last, UnderlineAction::Set);
            break;
        case UnderlineCommand::ClearAll:
            // The start is raised to at least residue 1, so an active start of 0 still clears from
            // the first residue.
            UnderlineRange(record, std::max(record.activeStart, 1), record.length, UnderlineAction::Clear);
            break;
        case UnderlineCommand::ClearSelection:
            if (!first.active) return;
            UnderlineRange(record, first.first, first.last, UnderlineAction::Clear);
            break;
    }
    // Reached only by cases that actually changed the underlines.
    repaint(window);
}

TSeqWindow* CreateFragmentWindow(TSeqWindow& window) {
    const SequenceRecord& record = window.record();
    if (record.length < 1) return nullptr;
    const Selection& first = window.selections()[1];
    // An active selection 1 seeds the dialog; otherwise the whole range from activeStart to the
    // end is offered.
    const int from = first.active ? first.first : record.activeStart;
    const int to = first.active ? first.last : record.length;
    TFragWinDlg dialog(record, TFragWinDlg::Purpose::Fragment, from, to, &window);
    if (qt::runModal(dialog) != QDialog::Accepted) return nullptr;
    const MassTable& table = globalMassTable();
    // The fragment is put into the shared pending sequence, after resetting it, just before the
    // new window is constructed, so these two steps must stay ahead of that construction.
    ResetPendingSequence(table.terminals, "New sequence");
    PendingSequence().record = BuildFragment(table, record, dialog.range());
    auto* fragment = new TSeqWindow(false);
    qt::ChildWindow::showInArea(fragment);
    return fragment;
}

void ShowHighlightDialog(TSeqWindow& window) {
    // The chosen option bits persist for the whole run and are shared by every window. They start
    // at 0 and are not saved in the settings.
    static uint32_t optionBits = 0;
    Settings& settings = globalSettings();
    HighlightDialog::State state;
    state.patterns = quickHighlightTable();
    state.optionBits = optionBits;
    // The Global and Keep choices live in the settings' option flags, so they persist beyond this
    // call.
    state.global = (settings.defaults.optionFlags & kOptionHighlightGlobal) != 0;
    state.keep = (settings.defaults.optionFlags & kOptionKeepHighlight) != 0;
    HighlightDialog dialog(state, globalMassTable(), settings.colours, settings.folders.systemFolder, &window);
    if (qt::runModal(dialog) != QDialog::Accepted) return;
    const HighlightDialog::State chosen = dialog.state();
    quickHighlightTable() = chosen.patterns;
    optionBits = chosen.optionBits;
    // Sets or clears one bit. The cast returns the result to 16 bits, because the complement of
    // the flag is computed as an int.
    auto setOption = [&](uint16_t flag, bool on) {
        settings.defaults.optionFlags = static_cast<uint16_t>(on ? settings.defaults.optionFlags | flag
                                                                 : settings.defaults.optionFlags & ~flag);
    };
    setOption(kOptionHighlightGlobal, chosen.global);
    setOption(kOptionKeepHighlight, chosen.keep);
    // With Global on, every child window gets the option bits as a notice; otherwise only this
    // window applies them.
    if (chosen.global)
        qt::router().sendToAllChildren(qt::ApplyHighlightsNotice{optionBits}.encode());
    else
        window.applyHighlights(optionBits);
}

void StartMarkingResidues(TSeqWindow& window) {
    // A window already picking ignores a second request, so two pickers never run at once.
    if (window.picking()) return;
    showInformation("Left-click on each residues to color.\r\rEnd by right-clicking the mouse.");
    TSeqWindow* self = &window;
    window.startPicking(
        [self](int residue) {
            // The list holds a hundred marks: one more is refused.
            if (residue > 0 && !ToggleMark(self->record(), residue)) QApplication::beep();
            // After each click the full mark list is sent again, so the display always matches the
            // record.
            self->setPickedResidues(marksOf(self->record()));
        },
        [self, before = marksOf(window.record())] {
            // Marks are saved with the sequence: a changed list is a change to save.
            if (marksOf(self->record()) != before) self->setChanged(true);
            repaint(*self);
        },
        marksOf(window.record()));
}

namespace {

// The cut sites shown while picking: every site but the closing length.
std::vector<int> pickedSites(const SequenceRecord& record) {
    // For example, with length 120 and sites {30, 57, 120}, the picker shows {30, 57}; the site at
    // the chain's end is never drawn as a cut.
    std::vector<int> shown;
    for (const int32_t site : CleavageSites(record))
        if (site < record.length) shown.push_back(site);
    return shown;
}

}  // namespace

void StartManualCleavagePicking(TSeqWindow& window) {
    if (window.picking()) return;
    showInformation(kManualCleavageHint);
    TSeqWindow* self = &window;
    window.startPicking(
        [self](int residue) {
            // The last residue ends the chain anyway, and a full list takes no more.
            if (residue > 0 && !ToggleCleavageSite(self->record(), residue)) QApplication::beep();
            self->setPickedResidues(pickedSites(self->record()));
        },
        [self] { qt::sendNotice(self, qt::DigestNotice{.command = kManualPickedCommand}.encode()); },
        pickedSites(window.record()));
}

void ClearMarkedResidues(TSeqWindow& window) {
    // When there was nothing to clear, the sequence is neither flagged as changed nor repainted.
    if (!ClearMarks(window.record())) return;
    window.setChanged(true);
    repaint(window);
}

bool& StrictResidueCheck() {
    // A single flag for the whole program, shared by every window's popup and starting as true.
    static bool strict = true;
    return strict;
}

bool AddPopupModification(TSeqWindow& window, int position, const SimpleModification& item) {
    // The editor is bound to the record and residue. An invalid position, a quick modification
    // that is not enabled, or any result other than Applied returns false without flagging a
    // change.
    ModificationEditor editor(&window.record(), position);
    if (!editor.positionValid()) return false;
    // The shared strict flag is copied in before quickEnabled, because that test depends on it.
    editor.strictCheck = StrictResidueCheck();
    if (!editor.quickEnabled(item)) return false;
    editor.chooseQuick(item);
    if (editor.apply(globalMassTable().elements) != ModificationApplyResult::Applied) return false;
    window.setChanged(true);
    window.rebuild();
    return true;
}

bool RemovePopupModification(TSeqWindow& window, int position) {
    // The position must lie between 1 and the length and already carry a modification; otherwise
    // false is returned before any editor is made.
    if (position < 1 || position > window.record().length || !FindModification(window.record(), position)) return false;
    ModificationEditor editor(&window.record(), position);
    // Empty name and composition ask apply for a removal. Only the Removed result counts as
    // success.
    editor.name.clear();
    editor.composition.clear();
    if (editor.apply(globalMassTable().elements) != ModificationApplyResult::Removed) return false;
    window.setChanged(true);
    window.rebuild();
    return true;
}

void ShowInformationTree(TSeqWindow& window, bool visible) {
    // The panel is created only when no information panel is present, so an existing panel and its
    // state are reused.
    if (!informationTree(window)) window.setSideWidget(new SequenceInfoPanel(window));
    window.setSideWidgetVisible(visible);
}

// --- The window's menus ------------------------------------------------------------------------------------------

void TSeqWindow::buildMenus(QMenuBar* bar) {
    // The File menu is built directly rather than through addMenu, so its items never follow a
    // kind and are always enabled.
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("sequenceFileMenu"));
    QAction* saveItem = file->addAction(QStringLiteral("&Save"));
    saveItem->setObjectName(QStringLiteral("sequenceSave"));
    connect(saveItem, &QAction::triggered, this, [this] { save(false); });
    QAction* saveAsItem = file->addAction(QStringLiteral("Save &as..."));
    saveAsItem->setObjectName(QStringLiteral("sequenceSaveAs"));
    connect(saveAsItem, &QAction::triggered, this, [this] { saveAs(); });
    file->addSeparator();
    QAction* closeItem = file->addAction(QStringLiteral("&Close"));
    closeItem->setObjectName(QStringLiteral("sequenceClose"));
    connect(closeItem, &QAction::triggered, this, [this] { closeWindow(); });

    using K = WindowKind;
    using Q = QKeySequence;
    QMenu* info = addMenu(*this, bar, "&Info", "infoMenu",
                          {{"&Sequence info...", Q(Qt::Key_F9), {}, [](TSeqWindow& w) { openInformation(w, 0); }},
                           {"Cop&y sequence info", Q(Qt::SHIFT | Qt::Key_F12), {},
                            [](TSeqWindow& w) {
                                // The tree is made if absent while keeping its current visibility,
                                // so the panel exists before the copy call.
                                ShowInformationTree(w, w.sideWidgetVisible());
                                informationTree(w)->copyToClipboard(false);
                            },
                            true},
                           {"&Composition...", {}, {}, [](TSeqWindow& w) { openInformation(w, 1); }},
                           {"&Annotation...", Q(Qt::SHIFT | Qt::Key_F9), K::Annotation, {}}});
    // These two items have no kind, so they are enabled once, at build time, from the
    // SequenceInformation maker. Opening the menu does not refresh them.
    for (QAction* action : info->actions())
        if (action->text() == "&Sequence info..." || action->text() == "&Composition...")
            action->setEnabled(windowFactory().has(K::SequenceInformation));
    // The font commands go into a submenu through addEntry, so they are plain, always-enabled
    // commands.
    QMenu* font = info->addMenu(QStringLiteral("&Font"));
    addEntry(*this, font, {"&Increase font size", {}, {}, [](TSeqWindow& w) { w.changeFontSize(1); }});
    addEntry(*this, font, {"&Decrease font size", {}, {}, [](TSeqWindow& w) { w.changeFontSize(-1); }});
    addEntry(*this, font, {"Change sequence &font", {}, {}, [](TSeqWindow& w) { w.chooseFont(); }});

    // Kind-only items open their window directly. "Clustal&W" has neither a kind nor a run, so it
    // stays disabled.
    addMenu(*this, bar, "&Search", "searchMenu",
            {{"Mass &search...", Q(Qt::Key_F6), K::MassSearch, {}},
             {"&Composition search...", Q(Qt::SHIFT | Qt::Key_F6), K::CompositionSearch, {}},
             {"&Highlight residues (motifs)...", Q(Qt::Key_F4), {}, ShowHighlightDialog},
             {"&Mass difference...", {}, K::MassDifferences, {}},
             {"Protein MS &X-link", {}, K::CrossLinkSearch, {}},
             {"&Digest mass search...", Q(Qt::Key_F11), K::DigestSearchInput, {}},
             {"M&ultiple digest mass search", {}, K::MultipleDigestSearch, {}},
             {"&View digest mass search", {}, K::DigestSearchResults, {}},
             {"C&ombine digest search...", {}, K::CombineDigestSearch, {}},
             {"&Protein mass search", {}, K::ProteinMassSearch, {}},
             {"Local BLAST", {}, K::BlastResults, {}},
             {"Clustal&W", {}, {}, {}}});

    QMenu* colour = bar->addMenu(QStringLiteral("&Quickcolor"));
    colour->setObjectName(QStringLiteral("quickcolorMenu"));
    const char* const colourItems[] = {"C&lear coloring",     "&Basic (R,K)",       "&Acidic (D,E)",
                                       "Ar&omatic (W,F,Y)",   "&N-glycosylation",   "&Cysteine (C)",
                                       "&Methionine (M)",     "Arginine (&R)",      "Lysine (&K)",
                                       "Glutamic acid (&E)",  "Aspartic acid (&D)"};
    int command = kFirstQuickColour;
    for (const char* caption : colourItems) {
        // Each item captures its own tag by value. The counter advances once per item in list
        // order.
        const int tag = command++;
        addEntry(*this, colour, {caption, {}, {}, [tag](TSeqWindow& w) { w.quickHighlight(tag); }});
    }
    colour->addSeparator();
    addEntry(*this, colour, {"Marked resid&ues", {}, {}, StartMarkingResidues});
    addEntry(*this, colour, {"Cle&ar marked residues", {}, {}, ClearMarkedResidues});

    // The two digest items follow the Peptides maker for their enabled state, but their run sends
    // the digest notice instead of opening the kind.
    addMenu(*this, bar, "&Cleavage", "cleavageMenu",
            {{"&Automatic Digest...", Q(Qt::Key_F8), K::Peptides, [](TSeqWindow& w) { askForDigest(w, 1); }},
             {"&Other cleavage...", Q(Qt::SHIFT | Qt::Key_F8), K::Peptides, [](TSeqWindow& w) { askForDigest(w, 2); }},
             {"&Cleavage analysis", {}, K::CleavageAnalysis, {}},
             {"M&S/MS fragmentation", {}, K::Fragments, {}},
             {"&Ladder sequence", {}, K::Ladder, [](TSeqWindow& w) { OpenWithSelection(w, WindowKind::Ladder); }},
             {"Create &Fragment Window", Q(Qt::CTRL | Qt::Key_F8), {}, [](TSeqWindow& w) { CreateFragmentWindow(w); }}});

    // Every graph item is kind-only: it opens its result window and is live only while that kind
    // has a maker.
    addMenu(*this, bar, "&Graph", "graphMenu",
            {{"&Hydrophobicity...", Q(Qt::Key_F7), K::Hydrophobicity, {}},
             {"&Secondary Structure...", Q(Qt::SHIFT | Qt::Key_F7), K::SecondaryStructure, {}},
             {"Helical &wheel", {}, K::HelicalWheel, {}},
             {"&Primer Multiplicity", {}, K::PrimerMultiplicity, {}},
             {"&User Graph...", {}, K::UserGraph, {}},
             {"&Charge vs. pH", {}, K::ChargeVersusPh, {}},
             {"&Antigenic site prediction", {}, K::AntigenicSites, {}},
             {"&Dot-plot...", Q(Qt::CTRL | Qt::Key_F7), K::DotPlot, {}},
             {"Dot-Plot chart", {}, K::DotPlotChart, {}}});

    // The information tree is made at once when the settings ask for it, otherwise when first shown; the frame
    // button is live from the start either way.
    setSideWidget(new SequenceInfoPanel(*this));
    // Panel visibility depends only on the advanced bit; the panel itself was just created either
    // way.
    if (globalSettings().defaults.advanced & kAdvancedInformationTree) setSideWidgetVisible(true);
}

void TSeqWindow::showSequencePopup(const QPoint& globalPosition, int residue, bool modificationsOnly) {
    // The popup lives on the stack, so its actions and connections are destroyed when this method
    // returns. Their triggers run inside exec.
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("sequencePopup"));
    // Residues are numbered from 1 to the length. A click outside that range gets no modification
    // items.
    const bool inside = residue >= 1 && residue <= record_.length;
    const bool modified = inside && FindModification(record_, residue) != nullptr;
    int used = 0;
    // A slot whose position is 0 counts as free.
    for (const GroupSlot& slot : record_.modifications) used += slot.position != 0 ? 1 : 0;
    const bool slotsLeft = used < kMaxModifications;

    auto addModificationItems = [&](QMenu* into) {
        // With every slot taken, an unmodified residue gets no modification items, while a
        // modified one still offers removal.
        if (!inside || (!slotsLeft && !modified)) return;
        if (!modified) {
            const std::string label = ResidueCodeLabel(globalMassTable(), record_, residue);
            QMenu* add = into->addMenu(QStringLiteral("M&odify -") + qt::fromCp1252(label) + QStringLiteral("-"));
            add->setObjectName(QStringLiteral("addModificationMenu"));
            QAction* strict = add->addAction(QStringLiteral("Strict residue check"));
            strict->setCheckable(true);
            strict->setChecked(StrictResidueCheck());
            // Toggling changes the flag shared by all windows, not just this popup.
            connect(strict, &QAction::toggled, this, [](bool on) { StrictResidueCheck() = on; });
            // The menu stays open on the check, so the items below follow it at once.
            add->addSeparator();
            // One editor for the clicked residue is reused to test whether each table item is
            // enabled.
            ModificationEditor editor(&record_, residue);
            std::vector<std::pair<QAction*, const SimpleModification*>> items;
            for (const SimpleModification& item : SimpleModificationTable) {
                QAction* action = add->addAction(QString::fromLatin1(item.menuItem.data(), static_cast<int>(item.menuItem.size())));
                action->setVisible(!item.hidden);
                // The strict flag is read again for each item, so every item reflects the current
                // global value.
                editor.strictCheck = StrictResidueCheck();
                action->setEnabled(editor.quickEnabled(item));
                connect(action, &QAction::triggered, this, [this, residue, &item] { AddPopupModification(*this, residue, item); });
                items.emplace_back(action, &item);
            }
            // A second handler re-tests every item against the new check state. Its context is the
            // submenu, and the item list is copied into it.
            connect(strict, &QAction::toggled, add, [this, residue, items](bool on) {
                ModificationEditor check(&record_, residue);
                check.strictCheck = on;
                for (const auto& [action, item] : items) action->setEnabled(check.quickEnabled(*item));
            });
            QAction* glycosylation = add->addAction(QStringLiteral("Glycosylation"));
            // The Glycosylation item is always shown disabled.
            glycosylation->setEnabled(false);
        }
        QAction* remove = into->addAction(QStringLiteral("&Remove modification"));
        remove->setObjectName(QStringLiteral("removeModification"));
        // The remove item is always created but shown only when the residue already carries a
        // modification.
        remove->setVisible(modified);
        connect(remove, &QAction::triggered, this, [this, residue] { RemovePopupModification(*this, residue); });
    };

    // In the modifications-only mode, an empty menu is not shown at all.
    if (modificationsOnly) {
        addModificationItems(&popup);
        if (popup.actions().isEmpty()) return;
        popup.exec(globalPosition);
        return;
    }

    QMenu* edit = popup.addMenu(QStringLiteral("&Edit"));
    // EditSequence is given the window's top-level widget.
    addEntry(*this, edit, {"Edit &Sequence", {}, {}, [](TSeqWindow& w) { EditSequence(&w, w.window()); }});
    addEntry(*this, edit, {"Edit &Cross-links", {}, {}, [](TSeqWindow& w) { w.editCrossLinks(); }});
    addModificationItems(&popup);
    // Kind-only popup items open their window directly and follow the kind's maker like the menu
    // bar items do.
    addEntry(*this, &popup, {"Search for &mass", {}, WindowKind::MassSearch, {}});
    addEntry(*this, &popup, {"&Highlight motif", {}, {}, ShowHighlightDialog});
    QMenu* search = popup.addMenu(QStringLiteral("&Search"));
    addEntry(*this, search, {"Digest mass &search", {}, WindowKind::DigestSearchInput, {}});
    addEntry(*this, search, {"Mass &difference", {}, WindowKind::MassDifferences, {}});
    addEntry(*this, search, {"Mass &X-links", {}, WindowKind::CrossLinkSearch, {}});
    addEntry(*this, search, {"Local &BLAST", {}, WindowKind::BlastResults, {}});
    QMenu* underline = popup.addMenu(QStringLiteral("&Underline"));
    underline->setObjectName(QStringLiteral("underlinePopup"));
    addEntry(*this, underline, {"Underline &Range", {}, {}, [](TSeqWindow& w) { RunUnderlineCommand(w, UnderlineCommand::Range); }});
    addEntry(*this, underline, {"Underline &Highlighted residues", {}, {}, [](TSeqWindow& w) { RunUnderlineCommand(w, UnderlineCommand::Selection); }});
    addEntry(*this, underline, {"&Clear all underlines", {}, {}, [](TSeqWindow& w) { RunUnderlineCommand(w, UnderlineCommand::ClearAll); }});
    addEntry(*this, underline, {"C&lear highlighted underlines", {}, {}, [](TSeqWindow& w) { RunUnderlineCommand(w, UnderlineCommand::ClearSelection); }});
    // The popup digest uses dialog page 1, the same as "&Automatic Digest..." in the Cleavage
    // menu.
    addEntry(*this, &popup, {"Automatic &Digest", {}, WindowKind::Peptides, [](TSeqWindow& w) { askForDigest(w, 1); }});
    addEntry(*this, &popup, {"&MS/MS fragmentation", {}, WindowKind::Fragments, {}});
    addEntry(*this, &popup, {"Create &Fragment Window", {}, {}, [](TSeqWindow& w) { CreateFragmentWindow(w); }});
    addEntry(*this, &popup, {"Peptide &info", {}, WindowKind::PeptideInformation, OpenPeptideInformation});
    addEntry(*this, &popup, {"&Fit window", {}, {}, [](TSeqWindow& w) { w.fitWindow(); }});
    addEntry(*this, &popup, {"&Print", {}, {}, [](TSeqWindow& w) { PrintSequenceWindow(w, w.threeLetter()); }});
    addEntry(*this, &popup, {"&Help", {}, {}, [](TSeqWindow& w) {
                                 // Help is shown only when the top-level window is the main
                                 // window; otherwise the item does nothing.
                                 if (auto* main = qobject_cast<MainWindow*>(w.window())) main->showHelp(QStringLiteral("windows"));
                             }});
    // exec blocks until the popup closes, and any triggered command runs before it returns.
    popup.exec(globalPosition);
}

void TSeqWindow::buildInfoDropDown(QMenu* menu) {
    // Tags 0 to 3 follow the item order and become the page passed to openInformation. "Sequence"
    // opens page 0 and "Calculations" page 3.
    int tag = 0;
    for (const char* item : {"Sequence", "Composition", "Mass values", "Calculations"}) {
        QAction* action = menu->addAction(QString::fromLatin1(item));
        // Enabled once, when the drop-down is built, from the SequenceInformation maker; it is not
        // refreshed later.
        action->setEnabled(windowFactory().has(WindowKind::SequenceInformation));
        connect(action, &QAction::triggered, this, [this, tag] { openInformation(*this, tag); });
        ++tag;
    }
}

}  // namespace korva
