// The sequence window's menus, popups, information tree and the commands behind them, offscreen; the fragment
// window's masses against Biopython and `korva pi`.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/modification_editor.h"
#include "shell/sequence_info_tree.h"
#include "shell/ui/sequence_dialogs.h"
#include "shell/ui/sequence_info_panel.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"
#include "shell/ui/sequence_window_menus.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

constexpr const char* kLysozyme =
    "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKKIVSDGNGM"
    "NAWVAWRNRCKGTDVQAWIRGCRL";

// Looks up a quick modification by its exact name with a linear scan, and throws when the name is
// absent so that a mistyped name stops the test instead of matching nothing.
const SimpleModification& quick(std::string_view name) {
    for (const SimpleModification& item : SimpleModificationTable)
        if (item.name == name) return item;
    throw std::runtime_error("no quick modification");
}

class SequenceMenusTest : public ::testing::Test {
protected:
    // Each test gets a fresh main window whose MDI area the router places child windows into. The
    // global defaults are saved and zeroed, the quick-highlight table is emptied and the strict
    // residue check is turned on, so every test starts from the same display and option state.
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1000, 700);
        host->show();
        qt::router().attach(host.get(), area);
        savedSettings = globalSettings().defaults;
        globalSettings().defaults.displayFlags = 0;
        globalSettings().defaults.optionFlags = 0;
        globalSettings().defaults.advanced = 0;
        quickHighlightTable() = PatternTable{};
        StrictResidueCheck() = true;
        // Every modal dialog is recorded, then answered by `modal` when a test has set it,
        // otherwise rejected, so no dialog ever blocks the offscreen run.
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(&dialog);
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
    }
    // Unhooks both dialog hooks before restoring the settings; resetting `host` destroys the MDI
    // area and every sequence window in it.
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        globalSettings().defaults = savedSettings;
        host.reset();
    }

    // Fills the pending sequence before constructing the window, because the new TSeqWindow starts
    // from that pending record. Resizing and processing events gives the paint box a layout before
    // residuePoint is used.
    TSeqWindow* open(std::string_view residues, int offset = 0) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = "Lysozyme C";
        SetResidues(PendingSequence().record, residues);
        PendingSequence().record.numberingOffset = offset;
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        window->parentWidget()->resize(700, 300);
        QApplication::processEvents();
        return window;
    }
    // Runs `work` on the popup the window shows for `residue`, then closes it.
    void popup(TSeqWindow* window, int residue, const std::function<void(QMenu*)>& work) {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            work(menu);
            menu->close();
        });
        SequencePaintBox* box = window->paintBox();
        // Aims at the middle of the residue's cell, half a cell width and half a line height past
        // its corner, so the hit test lands on that residue.
        const QPoint at = box->residuePoint(residue) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        emit box->customContextMenuRequested(at);
    }
    // Depth-first search through a menu and all its submenus for an action whose full caption,
    // mnemonic ampersand included, equals `caption`; returns the first match or nullptr.
    static QAction* find(const QMenu* menu, const QString& caption) {
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) return action;
            if (action->menu())
                if (QAction* inner = find(action->menu(), caption)) return inner;
        }
        return nullptr;
    }
    // Press and release report `button` as the changed button, a move reports none; press and move
    // hold the button, the release holds nothing, as a real mouse would.
    static void mouse(SequencePaintBox* box, QEvent::Type type, int n, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at = box->residuePoint(n) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        const Qt::MouseButton pressed = type == QEvent::MouseMove ? Qt::NoButton : button;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, box->mapToGlobal(at), pressed, held, {});
        QApplication::sendEvent(box, &event);
    }
    static void drag(SequencePaintBox* box, int from, int to) {
        mouse(box, QEvent::MouseButtonPress, from);
        mouse(box, QEvent::MouseMove, to);
        mouse(box, QEvent::MouseButtonRelease, to);
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    GlobalDefRec savedSettings;
    std::vector<QDialog*> dialogs;
    std::function<int(QDialog&)> modal;
};

TEST_F(SequenceMenusTest, MenuCaptionsAndShortcuts) {
    TSeqWindow* window = open(kLysozyme);
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("sequenceMenus"));
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions()) titles << action->text();
    // Top-level menus must appear in exactly this order, with these mnemonics.
    EXPECT_EQ(titles, (QStringList{"&File", "&Info", "&Search", "&Quickcolor", "&Cleavage", "&Graph"}));
    struct Item {
        const char* menu;
        const char* caption;
        QKeySequence shortcut;
        bool enabled;   // items whose windows come later are present and disabled
    };
    // Entries whose windows come from a registered factory are expected enabled only when that
    // kind is registered, so the test holds whether or not another test has registered them first.
    const Item items[] = {
        {"infoMenu", "&Annotation...", QKeySequence(Qt::SHIFT | Qt::Key_F9), false},
        {"infoMenu", "&Increase font size", {}, true},
        {"searchMenu", "Mass &search...", QKeySequence(Qt::Key_F6), false},
        {"searchMenu", "&Highlight residues (motifs)...", QKeySequence(Qt::Key_F4), true},
        {"searchMenu", "&Digest mass search...", QKeySequence(Qt::Key_F11), windowFactory().has(WindowKind::DigestSearchInput)},
        {"searchMenu", "Clustal&W", {}, false},
        {"quickcolorMenu", "&N-glycosylation", {}, true},
        {"quickcolorMenu", "Marked resid&ues", {}, true},
        {"quickcolorMenu", "Cle&ar marked residues", {}, true},
        {"cleavageMenu", "&Automatic Digest...", QKeySequence(Qt::Key_F8), false},
        {"cleavageMenu", "&Other cleavage...", QKeySequence(Qt::SHIFT | Qt::Key_F8), false},
        {"cleavageMenu", "Create &Fragment Window", QKeySequence(Qt::CTRL | Qt::Key_F8), true},
        // The dot plot's windows are there once the graph library has registered them (another test may have).
        {"graphMenu", "&Dot-plot...", QKeySequence(Qt::CTRL | Qt::Key_F7), windowFactory().has(WindowKind::DotPlot)},
        {"graphMenu", "Dot-Plot chart", {}, windowFactory().has(WindowKind::DotPlotChart)},
    };
    for (const Item& item : items) {
        auto* menu = window->findChild<QMenu*>(QString::fromLatin1(item.menu));
        ASSERT_NE(menu, nullptr) << item.menu;
        QAction* action = find(menu, QString::fromLatin1(item.caption));
        ASSERT_NE(action, nullptr) << item.caption;
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.caption;
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.caption;
    }
    // Hidden from the menu, yet its key works.
    EXPECT_EQ(find(window->findChild<QMenu*>("infoMenu"), "Cop&y sequence info"), nullptr);
    bool copyKey = false;
    for (QAction* action : window->actions())
        if (action->text() == "Cop&y sequence info")
            copyKey = action->isEnabled() && action->shortcut() == QKeySequence(Qt::SHIFT | Qt::Key_F12);
    EXPECT_TRUE(copyKey);
}

// Ser24 is the 24th residue and Lys13 the 13th of the lysozyme string.
TEST_F(SequenceMenusTest, PopupModificationsFollowTheStrictCheckAndMarkTheWindowChanged) {
    TSeqWindow* window = open(kLysozyme);
    // Ser24: phosphoryl fits, acetyl does not; Lys13 the other way round.
    popup(window, 24, [](QMenu* menu) {
        QAction* add = find(menu, "M&odify -Ser24-");
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(find(add->menu(), "&Phosphoryl")->isEnabled());
        EXPECT_FALSE(find(add->menu(), "&Acetyl")->isEnabled());
        EXPECT_FALSE(find(menu, "&Remove modification")->isVisible());
        // Each toggle flips the strict check; toggling twice leaves it on, which the check after
        // the popup confirms.
        find(menu, "Strict residue check")->toggle();   // off: every item
        EXPECT_TRUE(find(add->menu(), "&Acetyl")->isEnabled());
        find(menu, "Strict residue check")->toggle();
    });
    EXPECT_TRUE(StrictResidueCheck());
    // With the strict check on, phosphoryl is refused on Lys13 and returns false, while acetyl is
    // accepted there.
    EXPECT_FALSE(AddPopupModification(*window, 13, quick("Phosphoryl")));
    EXPECT_TRUE(AddPopupModification(*window, 13, quick("Acetyl")));
    EXPECT_TRUE(AddPopupModification(*window, 24, quick("Phosphoryl")));
    EXPECT_TRUE(window->isChanged());
    const GroupSlot* slot = FindModification(window->record(), 24);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name, "Phosphoryl");
    EXPECT_EQ(slot->formula, "P1O3H1");

    // Clears the changed flag so that the removal below is what sets it again.
    window->setChanged(false);
    // On a modified residue only the removal shows.
    popup(window, 24, [](QMenu* menu) {
        EXPECT_EQ(find(menu, "M&odify -Ser24-"), nullptr);
        ASSERT_NE(find(menu, "&Remove modification"), nullptr);
        EXPECT_TRUE(find(menu, "&Remove modification")->isVisible());
        find(menu, "&Remove modification")->trigger();
    });
    EXPECT_EQ(FindModification(window->record(), 24), nullptr);
    // Index 23 is residue 24; removing the modification must also clear its modified bit.
    EXPECT_FALSE(window->record().attributes[23] & kModifiedBit);
    EXPECT_TRUE(window->isChanged());
}

// Marking mode: left clicks toggle marks and right click ends the mode. Residue 3 is clicked twice
// and so unmarks, leaving 5 and 9, which the record stores in ascending order.
TEST_F(SequenceMenusTest, MarkedResidueModeTogglesUntilTheRightButton) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    TSeqWindow* window = open(kLysozyme);
    StartMarkingResidues(*window);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Left-click on each residues to color.\r\rEnd by right-clicking the mouse.");
    SequencePaintBox* box = window->paintBox();
    for (int n : {9, 3, 5, 3}) {
        mouse(box, QEvent::MouseButtonPress, n);
        mouse(box, QEvent::MouseButtonRelease, n);
    }
    EXPECT_FALSE(window->selections().any());   // clicks mark, they do not select
    // Marks are not yet in the record while the mode runs; only the closing right click commits
    // them and marks the window changed.
    EXPECT_FALSE(window->isChanged());
    mouse(box, QEvent::MouseButtonPress, 20, Qt::RightButton);
    mouse(box, QEvent::MouseButtonRelease, 20, Qt::RightButton);
    const SequenceRecord& record = window->record();
    ASSERT_EQ(record.markCount, 2);
    EXPECT_EQ(record.marks[0], 5);
    EXPECT_EQ(record.marks[1], 9);
    EXPECT_TRUE(window->isChanged());
    // The mode is over: a click selects again.
    drag(box, 1, 4);
    EXPECT_TRUE(window->selections().any());

    window->setChanged(false);
    ClearMarkedResidues(*window);
    EXPECT_EQ(record.markCount, 0);
    EXPECT_TRUE(window->isChanged());
}

// With offset -5 and no residue numbered zero, residues 1 to 5 show as -5 to -1, residue 6 as 1
// and residue 129 as 124. The dialog range -1..2 therefore underlines positions 5, 6 and 7.
TEST_F(SequenceMenusTest, UnderlineRangeTakesDisplayedNumbers) {
    TSeqWindow* window = open(kLysozyme, -5);
    modal = [](QDialog& dialog) {
        auto* range = qobject_cast<TFragWinDlg*>(&dialog);
        if (!range) return int(QDialog::Rejected);
        EXPECT_EQ(range->windowTitle(), "Select underline range");
        EXPECT_EQ(range->firstBox()->value(), -5);
        EXPECT_EQ(range->lastBox()->value(), 124);
        range->firstBox()->setValue(-1);
        range->lastBox()->setValue(2);
        return int(QDialog::Accepted);
    };
    RunUnderlineCommand(*window, UnderlineCommand::Range);
    std::vector<int> underlined;
    for (int p = 1; p <= window->record().length; ++p)
        if (window->record().attributes[p - 1] & kUnderlineBit) underlined.push_back(p);
    EXPECT_EQ(underlined, (std::vector<int>{5, 6, 7}));

    // The selection 6..10 overlaps the underline at 6 and 7. Clearing by selection keeps 5 and
    // removes 6, and underlining the selection then reaches residue 10 (index 9).
    drag(window->paintBox(), 6, 10);
    RunUnderlineCommand(*window, UnderlineCommand::ClearSelection);
    EXPECT_TRUE(window->record().attributes[4] & kUnderlineBit);
    EXPECT_FALSE(window->record().attributes[5] & kUnderlineBit);
    RunUnderlineCommand(*window, UnderlineCommand::Selection);
    EXPECT_TRUE(window->record().attributes[9] & kUnderlineBit);
    RunUnderlineCommand(*window, UnderlineCommand::ClearAll);
    for (int p = 1; p <= window->record().length; ++p) EXPECT_FALSE(window->record().attributes[p - 1] & kUnderlineBit);
}

// The fragment keeps the parent's numbering: residues 20..90 give length 71 and numbering offset
// 19. The phosphoryl at 24 moves to local 5, the link 64-80 becomes 45-61, and the link 6-127 is
// dropped because it reaches outside the range.
TEST_F(SequenceMenusTest, FragmentWindowCarriesShiftedModificationsAndLinks) {
    TSeqWindow* window = open(kLysozyme);
    ASSERT_TRUE(AddPopupModification(*window, 24, quick("Phosphoryl")));
    AddCrossLink(window->record(), 64, 80);
    AddCrossLink(window->record(), 6, 127);
    drag(window->paintBox(), 20, 90);
    modal = [](QDialog& dialog) {
        auto* range = qobject_cast<TFragWinDlg*>(&dialog);
        if (!range) return int(QDialog::Rejected);
        EXPECT_EQ(range->windowTitle(), "Create fragment");
        EXPECT_EQ(range->firstBox()->value(), 20);
        EXPECT_EQ(range->lastBox()->value(), 90);
        // The retain box is what carries modifications and links into the fragment; the
        // expectations below depend on it being checked.
        range->retainBox()->setChecked(true);
        return int(QDialog::Accepted);
    };
    TSeqWindow* fragment = CreateFragmentWindow(*window);
    ASSERT_NE(fragment, nullptr);
    const SequenceRecord& record = fragment->record();
    EXPECT_EQ(record.name, "Fragment 20-90 of Lysozyme C");
    EXPECT_EQ(record.length, 71);
    EXPECT_EQ(record.numberingOffset, 19);
    ASSERT_NE(FindModification(record, 5), nullptr);
    EXPECT_EQ(FindModification(record, 5)->name, "Phosphoryl");
    EXPECT_EQ(CrossLinkCount(record), 1);
    EXPECT_EQ(record.linkFirst[0], 45);
    EXPECT_EQ(record.linkSecond[0], 61);
    // The trailing "[*]" in the title shows the fragment starts out unsaved.
    EXPECT_EQ(fragment->windowTitle(), "Fragment 20-90 of Lysozyme C[*]");
}

TEST_F(SequenceMenusTest, InformationTreeFollowsTheSelectionAndCopies) {
    TSeqWindow* window = open(kLysozyme);
    ShowInformationTree(*window, true);
    auto* tree = qobject_cast<SequenceInfoPanel*>(window->sideWidget());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(window->sideWidgetVisible());
    drag(window->paintBox(), 1, 5);
    // The expected MH1+ line is the neutral average mass of residues 1 to 5 plus one proton,
    // 1.00727647, in the tree's "%9.3f" width.
    const double sum = PeptideMass(globalMassTable(), window->record(), 1, 5, kAverageMass);
    char mh[64];
    std::snprintf(mh, sizeof mh, "  MH1+ : %9.3f\r\n", sum + 1.00727647);
    const std::string all = tree->copyText(false);
    EXPECT_NE(all.find(mh), std::string::npos) << all;
    // The five selected residues count as inverted: 5 of 129 is 3.88%, shown as "3.9%".
    EXPECT_NE(all.find("Highlights\r\n  Inverted: 5 [3.9%]\r\n"), std::string::npos) << all;
    // Copying only what is open: close everything but the termini.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // Expands only the first child, the termini, so copyText(true), which copies just the expanded
    // lines, yields the termini block alone.
    for (int k = 0; k < root->childCount(); ++k) root->child(k)->setExpanded(k == 0);
    EXPECT_EQ(tree->copyText(true), "Protein\r\nTermini:\r\n  [N] Hydrogen\r\n  [C] Free acid\r\n");
    // A deeper line is blue, and an edit reaches the tree at once.
    EXPECT_EQ(root->child(0)->child(0)->foreground(0).color(), QColor(0, 0, 255));
    // The tree must pick up a modification added after it was built without being reopened.
    ASSERT_TRUE(AddPopupModification(*window, 24, quick("Phosphoryl")));
    EXPECT_NE(tree->copyText(false).find(" Ser24 Phosphoryl [P1O3H1]"), std::string::npos);
}

TEST_F(SequenceMenusTest, EditedAnnotationMarksTheWindowChangedAndClosingAsks) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    TSeqWindow* window = open(kLysozyme);
    EXPECT_FALSE(window->isChanged());
    // The notice text splits into lines at each newline; a trailing newline adds no empty line.
    window->handleNotice({qt::Notification::AnnotationChanged, 0, 0, QStringLiteral("first line\nsecond line\n")});
    EXPECT_TRUE(window->isChanged());
    EXPECT_EQ(window->annotations().lines, (std::vector<std::string>{"first line", "second line"}));
    // The scripted Cancel answers the close prompt, so the window stays open and exactly one
    // message is logged.
    sink.scriptAnswers({MessageAnswer::Cancel});
    window->parentWidget()->close();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("Sequence  has changed!"), std::string::npos);
    EXPECT_TRUE(window->isVisible());
    // The same text again changes nothing.
    window->setChanged(false);
    // The same two lines without the final newline equal the stored annotation, so the window
    // stays unchanged.
    window->handleNotice({qt::Notification::AnnotationChanged, 0, 0, QStringLiteral("first line\nsecond line")});
    EXPECT_FALSE(window->isChanged());
}

// In "MKRLDE", K is residue 2 and R residue 3. Text typed into dialog cell (2,0) is stored in
// table row 1, and only the matching residues get highlight value 2; M1 keeps none.
TEST_F(SequenceMenusTest, HighlightDialogFromF4AppliesItsPatterns) {
    TSeqWindow* window = open("MKRLDE");
    modal = [](QDialog& dialog) {
        auto* highlight = qobject_cast<HighlightDialog*>(&dialog);
        if (!highlight) return int(QDialog::Rejected);
        highlight->cell(2, 0)->setText("KR");
        return int(QDialog::Accepted);
    };
    window->handleNotice({qt::Notification::QuickHighlightCommand, 0, 4, {}});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(quickHighlightTable()[1][0], "KR");
    const SequenceRecord& record = window->record();
    EXPECT_EQ(record.attributes[1] & kHighlightBits, 2);
    EXPECT_EQ(record.attributes[2] & kHighlightBits, 2);
    EXPECT_EQ(record.attributes[0] & kHighlightBits, 0);
}

// The fragment window weighs what Biopython weighs for the same stretch (cysteines reduced, as Biopython
// counts them), and its tree's charge and extinction lines say what `korva pi` says.
TEST_F(SequenceMenusTest, FragmentMassesAgreeWithBiopythonAndKorvaPi) {
    // Skips unless Biopython can be imported by /usr/bin/python3, the interpreter the mass
    // comparison runs later.
    if (std::system("/usr/bin/python3 -c 'import Bio' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Biopython is not installed for /usr/bin/python3";
    TSeqWindow* window = open(kLysozyme);
    modal = [](QDialog& dialog) {
        auto* range = qobject_cast<TFragWinDlg*>(&dialog);
        if (!range) return int(QDialog::Rejected);
        range->firstBox()->setValue(58);
        range->lastBox()->setValue(101);   // three cysteines, a tryptophan pair, no termini of the protein
        return int(QDialog::Accepted);
    };
    TSeqWindow* fragment = CreateFragmentWindow(*window);
    ASSERT_NE(fragment, nullptr);
    const std::string stretch(fragment->record().sequence());
    // Residues 58 to 101 are 101 - 58 + 1 = 44 residues, starting at string index 57.
    ASSERT_EQ(stretch, std::string(kLysozyme).substr(57, 44));

    MassTable& table = globalMassTable();
    // When CysState reports 0, one hydrogen is added to cysteine for the mass calculation and
    // taken off again right after, so the shared global table is left as it was for the rest of
    // the test and for other tests.
    const bool oxidised = CysState(table) == 0;
    if (oxidised) ASSERT_TRUE(AdjustElementCount(table, 'C', "H", +1));
    const double mono = ProteinMass(table, fragment->record(), kMonoMass);
    if (oxidised) AdjustElementCount(table, 'C', "H", -1);
    const std::string biopython = test::commandOutput(
        "/usr/bin/python3 -c \"from Bio.SeqUtils.ProtParam import ProteinAnalysis; "
        "print(ProteinAnalysis('" + stretch + "', monoisotopic=True).molecular_weight())\"");
    ASSERT_FALSE(biopython.empty());
    // The two monoisotopic masses must agree within a thousandth of a dalton.
    EXPECT_NEAR(mono, std::stod(biopython), 0.001) << stretch;

    // The charge and extinction checks need the built korva binary; without it the test skips
    // after the Biopython check has already passed.
    const std::string korva = std::string(KORVA_BIN_DIR) + "/korva";
    if (std::system(("test -x '" + korva + "'").c_str()) != 0) GTEST_SKIP() << "korva is not built";
    ShowInformationTree(*fragment, true);
    const std::string tree = qobject_cast<SequenceInfoPanel*>(fragment->sideWidget())->copyText(false);
    const std::string pi = test::commandOutput("'" + korva + "' pi --pk-set 1 --ph 7 " + stretch);
    // name length pI charge extinction
    char name[64];
    int length = 0;
    double pI = 0, charge = 0;
    long extinction = 0;
    // Finds the output row by the stretch's first ten residues, then reads name, length, pI,
    // charge and extinction from it; fewer than five fields fails the test.
    const size_t row = pi.find(stretch.substr(0, 10));
    ASSERT_NE(row, std::string::npos) << pi;
    ASSERT_EQ(std::sscanf(pi.c_str() + row, "%63s %d %lf %lf %ld", name, &length, &pI, &charge, &extinction), 5) << pi;
    char chargeLine[32];
    // Formats korva's charge to one decimal in the tree's "%4.1f at pH 7.0" form, so both must
    // round to the same tenth.
    std::snprintf(chargeLine, sizeof chargeLine, "%4.1f at pH 7.0", charge);
    EXPECT_NE(tree.find(chargeLine), std::string::npos) << tree << pi;
    EXPECT_NE(tree.find("[Ext.]  " + std::to_string(extinction) + "\r\n"), std::string::npos) << tree << pi;
}

}  // namespace
}  // namespace korva
