// The sequence window offscreen: panels and toggles, selections reaching a child, highlights and underlines from
// commands and children, copying, the modification dialog, and a save that reads back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "platform/message_sink.h"
#include "platform/qt/colour_scheme.h"
#include "platform/qt/contrast.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "seqio/library_browser.h"
#include "shell/modification_editor.h"
#include "shell/ui/sequence_paint_box.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Lysozyme C (hen egg white), mature chain.
constexpr const char* kLysozyme =
    "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKKIVSDGNGMNAWVAWRNRCKGTDVQAWIRGCRL";

// A result window that remembers what its parent tells it.
class ChildProbe : public tBaseSeq {
public:
    // Built as a window fed by its parent; every notice is recorded, then passed on so the base
    // class still handles it.
    ChildProbe() : tBaseSeq(Source::Parent) {}
    bool handleNotice(const qt::Notice& notice) override {
        notices.push_back(notice);
        return tBaseSeq::handleNotice(notice);
    }
    std::vector<qt::Notice> notices;
};

class SequenceWindowTest : public ::testing::Test {
protected:
    // The display and option words are zeroed so every window opens in one-letter mode with
    // average masses, and no quick-highlight patterns carry over from an earlier test.
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1000, 700);
        host->show();
        qt::router().attach(host.get(), area);
        savedSettings = globalSettings().defaults;
        globalSettings().defaults.displayFlags = 0;   // one-letter, average masses
        globalSettings().defaults.optionFlags = 0;
        quickHighlightTable() = PatternTable{};
        // Answers file and message dialogs from the `answers` queue in first-in, first-out order,
        // and gives no answer once the queue is empty; a test that expects no dialog can check
        // that the queue was left untouched.
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Modal dialogs are recorded by title, then answered by `modal` if a test set it,
        // otherwise rejected.
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        globalSettings().defaults = savedSettings;
        host.reset();
    }

    // Fills the pending record with name, id and residues before constructing the window that
    // opens from it, then sizes it and runs events so the paint box has a layout.
    TSeqWindow* open(const std::string& residues, const std::string& name = "Lysozyme C", const std::string& id = "") {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = name;
        PendingSequence().record.id = id;
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        window->parentWidget()->resize(700, 300);
        QApplication::processEvents();
        return window;
    }
    // Casts the top widget to a label unchecked, so it is used only for the text panels, never for
    // the tool-button toggles.
    static QString panel(const TSeqWindow* window, TSeqWindow::TopWidget which) {
        return static_cast<QLabel*>(window->topWidget(which))->text();
    }
    // The modifiers go on every event of a drag, so a shift-drag adds a second selection instead
    // of replacing the first.
    static void mouse(SequencePaintBox* box, QEvent::Type type, int n, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at = box->residuePoint(n) + QPoint(box->layout().cellWidth / 2, box->metrics().lineHeight / 2);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, box->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(box, &event);
    }
    static void drag(SequencePaintBox* box, int from, int to, Qt::KeyboardModifiers modifiers = {}) {
        mouse(box, QEvent::MouseButtonPress, from, modifiers);
        mouse(box, QEvent::MouseMove, to, modifiers);
        mouse(box, QEvent::MouseButtonRelease, to, modifiers);
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    GlobalDefRec savedSettings;
    std::deque<qt::DialogAnswer> answers;
    std::vector<QString> dialogs;   // titles, in the order they were run
    std::function<int(QDialog&)> modal;
};

// Without an annotation window the "a" button is off and looks it, whatever annotation the sequence carries; its
// tooltip says why. A Swiss-Prot entry's green shows only on a button that opens it.
TEST_F(SequenceWindowTest, TheAnnotationButtonIsOffAndSaysWhyWithoutAnAnnotationWindow) {
    // The test depends on no annotation window kind being registered; if another test registered
    // one, the assertion stops here.
    ASSERT_FALSE(windowFactory().has(WindowKind::Annotation));
    TSeqWindow* window = open(kLysozyme);
    const QString entry = QStringLiteral("ID   LYSC_HUMAN\nAC   P61626;\nDE   Lysozyme C\nOS   Homo sapiens\nSQ   SEQUENCE\n");
    qt::sendNotice(window, {qt::Notification::AnnotationChanged, 0, 0, entry});
    ASSERT_EQ(window->annotations().kind, kAnnotationSwissProt);
    auto* button = qobject_cast<QToolButton*>(window->topWidget(TSeqWindow::TopWidget::Annotation));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Sequence annotation: "))) << button->toolTip().toStdString();
    EXPECT_GT(button->toolTip().size(), QStringLiteral("Sequence annotation: ").size());
    // The disabled text uses the application's own disabled colour, while the active colour keeps
    // the entry's green for when the button can open it.
    EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
    EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 128, 0));
}

// On a dark desktop the panels and toggles read as they do on a light one: no light patches, no dark ink.
TEST_F(SequenceWindowTest, PanelsAndTogglesReadOnADarkPalette) {
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(qt::DarkPalette());
    TSeqWindow* window = open(kLysozyme);
    window->setMonoisotopic(true);
    for (const char* name : {"nTerminusPanel", "cTerminusPanel"}) {
        auto* panel = window->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        // Each terminus panel must keep a dark background, below half lightness, and text contrast
        // of at least 4.5:1 against it.
        EXPECT_LT(panel->palette().color(QPalette::Window).lightness(), 128) << name;
        EXPECT_GE(qt::ContrastRatio(panel->palette().color(QPalette::WindowText), panel->palette().color(QPalette::Window)), 4.5)
            << name;
    }
    auto* mass = window->findChild<QToolButton*>(QStringLiteral("massButton"));
    ASSERT_NE(mass, nullptr);
    EXPECT_GE(qt::ContrastRatio(mass->palette().color(QPalette::ButtonText), mass->palette().color(QPalette::Button)), 4.5);
    // Restores the light palette so later tests draw with their usual colours.
    QApplication::setPalette(saved);
}

TEST_F(SequenceWindowTest, CaptionPanelsAndToggles) {
    TSeqWindow* window = open(kLysozyme, "Lysozyme C", "P00698");
    EXPECT_EQ(window->windowTitle(), "[P00698] Lysozyme C[*]");
    // Hen lysozyme with its four disulfides: 14305.1 Da average, 14295.8 Da monoisotopic.
    EXPECT_NEAR(panel(window, TSeqWindow::TopWidget::ProteinMass).chopped(3).toDouble(), 14305.1, 0.3);
    EXPECT_TRUE(panel(window, TSeqWindow::TopWidget::ProteinMass).endsWith(" Da"));
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::NTerminus), "Hydrogen");
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::Selected), "");

    // Hovering shows the residue; a drag shows the range and the peptide mass.
    SequencePaintBox* box = window->paintBox();
    mouse(box, QEvent::MouseMove, 6);
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::Selected), "[Cys6]");
    drag(box, 1, 5);
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::Selected), "[Lys1-Arg5]");
    EXPECT_TRUE(panel(window, TSeqWindow::TopWidget::PeptideMass).endsWith(" Da"));

    auto* mass = static_cast<QToolButton*>(window->topWidget(TSeqWindow::TopWidget::MassToggle));
    // The toggle starts at "Av." because SetUp zeroed the display flags.
    EXPECT_EQ(mass->text(), "Av.");
    mass->click();
    EXPECT_TRUE(window->monoisotopic());
    EXPECT_EQ(mass->text(), "Mo.");
    EXPECT_NEAR(panel(window, TSeqWindow::TopWidget::ProteinMass).chopped(3).toDouble(), 14295.8, 0.1);

    // Three-letter mode fits a quarter of the residues a line, and the toggle goes back.
    const int oneLetter = box->layout().residuesPerLine;
    auto* letters = static_cast<QToolButton*>(window->topWidget(TSeqWindow::TopWidget::LetterToggle));
    letters->click();
    EXPECT_TRUE(window->threeLetter());
    // The check requires fewer than a third of the one-letter count per line, a looser bound than
    // a quarter; switching back must give exactly the original count.
    EXPECT_LT(box->layout().residuesPerLine, oneLetter / 3);
    letters->click();
    EXPECT_EQ(box->layout().residuesPerLine, oneLetter);

    // A modified residue under the mouse shows its modification where the termini were.
    GroupSlot phospho;
    phospho.name = "Phosphoryl";
    phospho.formula = "P1O3H1";
    phospho.position = 24;
    // AddModification returns the new modification count, 1 on a record that had none.
    ASSERT_EQ(AddModification(window->record(), phospho), 1);
    mouse(box, QEvent::MouseMove, 24);
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::NTerminus), "Phosphoryl");
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::CTerminus), "P1O3H1");
    // Moving to an unmodified residue brings back the terminus text.
    mouse(box, QEvent::MouseMove, 25);
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::CTerminus), "Free acid");

    // A shifted numbering shows in the labels, in red.
    window->record().numberingOffset = -5;
    // A press and release on the same residue is a click that clears the selection, so the
    // Selected panel goes back to the hovered residue. With offset -5, residue 5 shows as -1.
    drag(box, 5, 5);   // a click: no selection left
    mouse(box, QEvent::MouseMove, 5);
    const QWidget* selected = window->topWidget(TSeqWindow::TopWidget::Selected);
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::Selected), "[Arg-1]");
    EXPECT_EQ(selected->palette().color(QPalette::WindowText), QColor(Qt::red));

    // A double click on a terminus panel asks for other terminal groups.
    QWidget* nTerminus = window->topWidget(TSeqWindow::TopWidget::NTerminus);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(3, 3), nTerminus->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(nTerminus, &twice);
    // The double click must run exactly one modal dialog, identified by its title.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Select N- and C-terminus");
}

// An empty record must still show a protein mass, select nothing on a click, and survive fitting,
// three-letter mode, copying (which leaves the clipboard empty) and painting.
TEST_F(SequenceWindowTest, EmptiedRecordKeepsWorking) {
    TSeqWindow* window = open("");
    EXPECT_EQ(panel(window, TSeqWindow::TopWidget::ProteinMass).isEmpty(), false);
    SequencePaintBox* box = window->paintBox();
    drag(box, 1, 1);
    EXPECT_FALSE(window->selections().any());
    window->fitWindow();
    window->setThreeLetter(true);
    window->copySelections();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    EXPECT_FALSE(box->grab().isNull());
}

TEST_F(SequenceWindowTest, ChildrenGetSelectionsAndUnderline) {
    TSeqWindow* window = open(kLysozyme);
    // Opens a probe as the window's child; the probe only hears notices its parent sends it.
    auto* probe = static_cast<ChildProbe*>(window->openChild(17, [] { return new ChildProbe; }));
    ASSERT_NE(probe, nullptr);
    drag(window->paintBox(), 10, 20);
    ASSERT_FALSE(probe->notices.empty());
    EXPECT_EQ(probe->notices.back().id, qt::Notification::SelectionChanged);
    // The selection change carries the first residue in wParam and the last in lParam.
    EXPECT_EQ(probe->notices.back().wParam, 10);
    EXPECT_EQ(probe->notices.back().lParam, 20);
    // A second selection is not the one children follow: they hear that there is none.
    drag(window->paintBox(), 40, 45, Qt::ShiftModifier);
    EXPECT_EQ(probe->notices.back().wParam, 0);

    // A result window underlines a range of its parent, then clears it.
    qt::sendNotice(probe->parentWindow(), {qt::Notification::UnderlineRange, 2, (30 << 16) | 33, {}});
    const SequenceRecord& record = window->record();
    for (int p = 29; p <= 34; ++p)
        EXPECT_EQ((record.attributes[p - 1] & kUnderlineBit) != 0, p >= 30 && p <= 33) << p;
    // The clear notice removes the underlines the child set.
    qt::sendNotice(window, {qt::Notification::ClearUnderlines, 0, 1, {}});
    for (int p = 30; p <= 33; ++p) EXPECT_EQ(record.attributes[p - 1] & kUnderlineBit, 0);
}

TEST_F(SequenceWindowTest, QuickHighlightsMarkAndClear) {
    TSeqWindow* window = open(kLysozyme);
    const SequenceRecord& record = window->record();
    // Collects the highlighted residues' letters in sequence order, so the expected strings below
    // list matches from left to right.
    auto highlighted = [&record] {
        std::string residues;
        for (int p = 1; p <= record.length; ++p)
            if (record.attributes[p - 1] & kHighlightBits) residues += record.residueAt(p);
        return residues;
    };
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickNGlycosylation, {}});
    // N-x-C twice (NLC 74, NRC 113), no N-x-S/T.
    EXPECT_EQ(highlighted(), "NLCNRC");
    EXPECT_NE(window->displayFlags() & 0x38, 0) << "a colour in use is recorded in the display word";
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickClear, {}});
    EXPECT_EQ(highlighted(), "");
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickCysteine, {}});
    // Lysozyme has eight cysteines, so eight letters.
    EXPECT_EQ(highlighted(), "CCCCCCCC");
    // Mark takes the typed text, trimmed and in capitals, as one more pattern.
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickMark, QStringLiteral(" wwc ")});
    // The marked pattern adds to the cysteine highlight instead of replacing it: eight C plus W62
    // and W63 give ten letters.
    EXPECT_EQ(highlighted(), "CCWWCCCCCC");   // C6, C30, W62 W63 C64, ...
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickClear, {}});
    EXPECT_EQ(highlighted(), "");
    // Clearing every highlight also clears the colour bits in the display word.
    EXPECT_EQ(window->displayFlags() & 0x38, 0);
}

TEST_F(SequenceWindowTest, CopiesTextAndHtml) {
    TSeqWindow* window = open(kLysozyme);
    qt::sendNotice(window, {qt::Notification::QuickHighlightCommand, 0, kQuickCysteine, {}});
    // Residues 4 to 7 are G, R, C and E. Only C6 was highlighted, so only it is wrapped in a
    // coloured span in the HTML copy.
    drag(window->paintBox(), 4, 7);
    qt::sendNotice(window, {qt::Notification::CopyToClipboard, 0, 0, {}});
    const QMimeData* pasted = QApplication::clipboard()->mimeData();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->text(), "GRCE");
    EXPECT_TRUE(pasted->hasHtml());
    EXPECT_TRUE(pasted->html().contains(QStringLiteral("GR<span style=\"background-color:")));
    EXPECT_TRUE(pasted->html().contains(QStringLiteral("\">C</span>E")));

    // Three-letter copy of the whole sequence keeps every residue, far past one line's worth.
    window->paintBox()->setFocus();
    // A click on residue 9 clears the selection, so the copy that follows takes the whole
    // sequence.
    drag(window->paintBox(), 9, 9);   // a click clears the selection
    window->setThreeLetter(true);
    window->copySelections();
    // Three-letter codes are joined by hyphens, so 129 residues split into 129 codes.
    const QStringList codes = QApplication::clipboard()->text().split(QLatin1Char('-'));
    ASSERT_EQ(codes.size(), 129);
    EXPECT_EQ(codes.front(), "Lys");
    EXPECT_EQ(codes.back(), "Leu");
}

TEST_F(SequenceWindowTest, DoubleClickOpensTheModificationDialogAndMarksTheChange) {
    TSeqWindow* window = open(kLysozyme);
    EXPECT_FALSE(window->isChanged());
    // The dialog's result is taken as the chosen action; kInsModifColour2 stands for its second
    // colour choice.
    modal = [](QDialog&) { return int(kInsModifColour2); };
    SequencePaintBox* box = window->paintBox();
    const QPointF at = box->residuePoint(12) + QPoint(2, 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(box, &event);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(window->isChanged());
    EXPECT_NE(window->displayFlags() & 0x10, 0) << "the second colour result sets display bit 4";
    // The double click opens the dialog without leaving a selection behind.
    EXPECT_FALSE(window->selections().any());
}

TEST_F(SequenceWindowTest, SavesAsThenInPlaceAndReadsBack) {
    test::ScratchFolder folder;
    TSeqWindow* window = open(kLysozyme, "Lysozyme C");
    qt::DialogAnswer answer;
    answer.path = QString::fromStdString(folder.file("saved.seq"));
    // One queued answer supplies the path for the first save; the in-place save must not use any,
    // which the empty queue afterwards confirms.
    answers.push_back(answer);
    // A new sequence has no place in a file: Save asks for one.
    ASSERT_TRUE(window->save(false));
    // After Save-as, the window's origin is the new file and the changed flag is cleared.
    EXPECT_EQ(window->origin().text, folder.file("saved.seq"));
    EXPECT_FALSE(window->isChanged());

    GroupSlot oxide;
    oxide.name = "Oxide";
    oxide.formula = "O1";
    oxide.position = 12;
    AddModification(window->record(), oxide);
    window->setChanged(true);
    ASSERT_TRUE(window->save(false));
    EXPECT_TRUE(answers.empty());

    // Reads the file back through the library browser, independently of the window, and opens
    // record 1 to check that the residues and the Oxide modification on residue 12 were written.
    LibraryBrowser browser;
    ASSERT_TRUE(browser.load(folder.file("saved.seq"), globalMassTable()));
    ASSERT_EQ(browser.count(), 1);
    const std::vector<OpenedRecord> read = browser.open({1}, globalMassTable());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].record->sequence(), kLysozyme);
    ASSERT_NE(FindModification(*read[0].record, 12), nullptr);
    EXPECT_EQ(FindModification(*read[0].record, 12)->name, "Oxide");
}

TEST_F(SequenceWindowTest, FontSizeAndFontDialogRelayout) {
    TSeqWindow* window = open(kLysozyme);
    SequencePaintBox* box = window->paintBox();
    const int before = box->layout().residuesPerLine;
    // A larger font fits fewer residues per line; the opposite step must restore the exact count,
    // so font-size changes are reversible.
    window->changeFontSize(+4);
    EXPECT_LT(box->layout().residuesPerLine, before);
    window->changeFontSize(-4);
    EXPECT_EQ(box->layout().residuesPerLine, before);

    modal = [](QDialog& dialog) {
        auto& fonts = static_cast<QFontDialog&>(dialog);
        // The font dialog must offer monospaced fonts only.
        EXPECT_TRUE(fonts.testOption(QFontDialog::MonospacedFonts));
        QFont font = fonts.currentFont();
        // Doubling the point size in the dialog must shrink the line, and resetting the font must
        // bring back the original count.
        font.setPointSize(font.pointSize() * 2);
        fonts.setCurrentFont(font);
        return int(QDialog::Accepted);
    };
    window->chooseFont();
    EXPECT_LT(box->layout().residuesPerLine, before);
    window->resetFont();
    EXPECT_EQ(box->layout().residuesPerLine, before);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(SequenceWindowTest, FitShowsEveryLineWithoutAScrollBar) {
    TSeqWindow* window = open(kLysozyme);
    window->setThreeLetter(true);
    // Three-letter mode in a 500 by 150 window guarantees more lines than fit, so a scroll bar is
    // present before the fit.
    window->parentWidget()->resize(500, 150);
    QApplication::processEvents();
    SequencePaintBox* box = window->paintBox();
    ASSERT_TRUE(box->layout().scrollBar);
    window->fitWindow();
    QApplication::processEvents();
    EXPECT_FALSE(box->layout().scrollBar);
    // After fitting, the bottom of residue 129's line must lie inside the paint box.
    EXPECT_LE(box->residuePoint(129).y() + box->metrics().lineHeight, box->height());
    EXPECT_EQ(window->parentWidget()->width(), 500) << "fitting keeps the width";
}

TEST_F(SequenceWindowTest, SideWidgetFollowsTheInformationFrameButton) {
    TSeqWindow* window = open(kLysozyme);
    auto* frame = static_cast<QToolButton*>(window->topWidget(TSeqWindow::TopWidget::InformationFrame));
    // The frame button is usable before any side widget is set.
    EXPECT_TRUE(frame->isEnabled()) << "the information tree waits beside the residues";
    EXPECT_FALSE(window->sideWidgetVisible());
    auto* side = new QLabel(QStringLiteral("facts"));
    window->setSideWidget(side);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_FALSE(window->sideWidgetVisible());
    // Setting a side widget does not show it; the button click does, with the side widget left of
    // the residues in the splitter.
    frame->click();
    EXPECT_TRUE(window->sideWidgetVisible());
    EXPECT_EQ(window->splitter()->widget(0), side);
    EXPECT_EQ(window->splitter()->widget(1), window->paintBox());
    frame->click();
    EXPECT_FALSE(window->sideWidgetVisible());
    // A change of the record reaches whatever the side shows.
    int rebuilt = 0;
    // rebuild must emit sequenceChanged exactly once, the signal a side widget would listen to.
    QObject::connect(window, &TSeqWindow::sequenceChanged, [&rebuilt] { ++rebuilt; });
    window->rebuild();
    EXPECT_EQ(rebuilt, 1);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(SequenceWindowTest, PickingTakesClicksUntilTheRightButton) {
    TSeqWindow* window = open(kLysozyme);
    SequencePaintBox* box = window->paintBox();
    std::vector<int> picked;
    bool done = false;
    // Picks come from presses only: the drag from 10 to 12 yields 10, the press at 40 yields 40,
    // and moves and releases add nothing.
    window->startPicking([&picked](int n) { picked.push_back(n); }, [&done] { done = true; }, {3});
    drag(box, 10, 12);
    mouse(box, QEvent::MouseButtonPress, 40);
    EXPECT_EQ(picked, (std::vector<int>{10, 40}));
    EXPECT_FALSE(window->selections().any()) << "picking selects nothing";
    // The inverted residue shows as the negative of its colours.
    const QImage before = box->grab().toImage();
    window->setPickedResidues({3, 40});
    const QImage after = box->grab().toImage();
    const QPoint cell = box->residuePoint(40) + QPoint(1, 1);
    EXPECT_NE(before.pixelColor(cell * box->devicePixelRatio()), after.pixelColor(cell * box->devicePixelRatio()));

    const QPointF at = box->residuePoint(5) + QPoint(2, 2);
    // A right-button release ends picking, runs the done callback and gives the left button back
    // to selection.
    QMouseEvent right(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
    QApplication::sendEvent(box, &right);
    EXPECT_TRUE(done);
    EXPECT_FALSE(window->picking());
    drag(box, 10, 12);
    EXPECT_TRUE(window->selections().any()) << "selecting works again";
    // The right click added no pick, so only the two presses are recorded.
    EXPECT_EQ(picked.size(), 2u);
}

}  // namespace
}  // namespace korva
