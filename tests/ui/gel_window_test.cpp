// The simulated 2D gel opened from the main window with no sequence window: imports, the drop-down buttons and their
// captions, hover, zoom and scale, the table export, pictures and the printed page, and a database read off the
// window's thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "core/pending_sequence.h"
#include "core/settings.h"
#include "graphs/ui/gel_form.h"
#include "graphs/ui/profile_graph_windows.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// The 76-residue sequence imported first, so its spot and its trims head the gel's lists and the
// exported table.
constexpr const char* kUbiquitin = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";
// A longer sequence used whole as the second import, cut to 120 residues from offset 40 for the
// third, and repeated as the body of every entry in the generated database.
constexpr const char* kAlbuminStart =
    "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEENFKALVLIAFAQYLQQCPFEDHVKLVNEVTEFAKTCVADESAENCDKSLHTLFGDKLCTVATLRE"
    "TYGEMADCCAKQEPERNECFLQHKDDNPNLPRLVRPEVDVMCTAFHDNEETFLKKYLYEIARRHPYFYAPELLFFAKRYKAAFTECCQAADKAACLLPKLDELRD";

// Each test gets a scratch folder holding copies of the data files and a shown main window built
// on that folder. File dialogs are answered in turn from a queue, and every modal dialog is logged
// by title and rejected.
class GelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        // TearDown goes back to this folder, so a working-directory change made during a test does
        // not reach the next one.
        launchFolder_ = std::filesystem::current_path();
        // Only regular files are copied, and they go in flat under their own names, so the window
        // finds them in the scratch folder.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        RegisterGraphCommands();
        // Every file-dialog request is logged in requests. Answers are used front first, one per
        // request, and once the queue is empty the hook returns nullopt.
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            qt::DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Every modal dialog is rejected after its title is logged, so askForScale in
        // ZoomsScalesAndResets runs as a cancelled dialog.
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle());
            return int(QDialog::Rejected);
        });
        // Built only after the hooks are in place, so any dialog raised while it starts up goes to
        // them too.
        main = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        main->show();
    }
    void TearDown() override {
        // The window is destroyed while the hooks are still set, because their lambdas capture
        // this and anything shown during the close must still reach them.
        main.reset();
        qt::setDialogHookForTesting({});
        qt::setModalRunnerForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    // TSeqWindow takes no arguments and reads the pending sequence, so that sequence is reset
    // first and then given its name and residues. The reset keeps one sequence's data out of the
    // next.
    TSeqWindow* openSequence(const std::string& name, const std::string& residues) {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        PendingSequence().record.name = name;
        SetResidues(PendingSequence().record, residues);
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        return window;
    }
    // Called afresh each time, because gels are created by actions rather than returned. Every
    // TGel2DForm among the router's children is collected.
    std::vector<TGel2DForm*> gels() const {
        std::vector<TGel2DForm*> found;
        for (QWidget* child : qt::router().children())
            if (auto* gel = qobject_cast<TGel2DForm*>(child)) found.push_back(gel);
        return found;
    }
    // The caption must match exactly, & mnemonic included, and only the first matching action
    // fires. A missing item is a non-fatal failure, so the test carries on.
    static void pick(QToolButton* button, const QString& item) {
        for (QAction* action : button->menu()->actions())
            if (action->text() == item) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    // The button that causes the event is always LeftButton. The buttons argument gives the held
    // state, so a MouseMove with NoButton is a hover and with LeftButton is a drag.
    static void mouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // The path may lack an extension; the code under test adds one from the filter index. For
    // example, "trims" comes back as trims.txt, and "gel" with filter 0 comes back as gel.bmp.
    static qt::DialogAnswer path(const std::string& file, int filter = 0) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(file);
        answer.filterIndex = filter;
        return answer;
    }
    // A plain substring search over every message the sink has recorded.
    bool told(const std::string& part) const {
        for (const auto& entry : sink.entries)
            if (entry.text.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared first, so it is destroyed last, after everything that may still write into it.
    test::ScratchFolder folder;
    RecordingSink sink;
    // Declared after sink so the sink exists when this is constructed and outlives it. The sink
    // stays installed for the whole test.
    ScopedMessageSink scoped{sink};
    std::unique_ptr<MainWindow> main;
    std::deque<qt::DialogAnswer> answers;
    std::vector<qt::DialogRequest> requests;
    std::vector<QString> dialogs;
    std::filesystem::path launchFolder_;
};

// A main window smaller than the gel asks for: the gel's frame, status panels and all, stays inside the area.
TEST_F(GelWindowTest, OpensWithinASmallMainWindow) {
    main->resize(500, 400);
    // Lets the resize take effect before the gel picks its own size.
    QApplication::processEvents();
    main->action("actionSimulatedGel")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(gels().size(), 1u);
    // The gel's parent widget is its MDI frame, and the frame's geometry is in the viewport's
    // coordinates, so the two rectangles can be compared directly.
    auto* frame = qobject_cast<QMdiSubWindow*>(gels().front()->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->mdiArea()->viewport()->rect().contains(frame->geometry()))
        << frame->geometry().width() << "x" << frame->geometry().height() << " in "
        << frame->mdiArea()->viewport()->width() << "x" << frame->mdiArea()->viewport()->height();
}

TEST_F(GelWindowTest, OpensWithoutSequenceWindowsAndShowsImportsWithTheirForms) {
    QAction* command = main->action("actionSimulatedGel");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    // Two triggers, checked below to give two windows.
    command->trigger();
    QApplication::processEvents();
    ASSERT_EQ(gels().size(), 2u);   // a new window each use
    TGel2DForm* gel = gels().front();
    EXPECT_EQ(gel->windowTitle(), QStringLiteral("Simulated 2D gel"));
    // These are the button captions before anything is imported. Trimming has nothing to act on,
    // so its button is disabled.
    EXPECT_EQ(gel->trimButton()->text(), QStringLiteral("No trimming"));
    EXPECT_EQ(gel->stepsButton()->text(), QStringLiteral("Length 5"));
    EXPECT_EQ(gel->phosphoButton()->text(), QStringLiteral("Phospho 0"));
    EXPECT_FALSE(gel->trimButton()->isEnabled());
    EXPECT_EQ(gel->panelText(1), QStringLiteral(" pI:  3.0 - 10.0   /   Mr: 10.0 - 200.0 kDa."));

    TSeqWindow* first = openSequence("ubiquitin", kUbiquitin);
    openSequence("albumin start", kAlbuminStart);
    openSequence("third", std::string(kAlbuminStart).substr(40, 120));
    // Takes all three open sequence windows.
    gel->importSequences();
    ASSERT_EQ(gel->imported().size(), 3u);
    EXPECT_TRUE(gel->trimButton()->isEnabled());
    EXPECT_TRUE(gel->phosphoButton()->isEnabled());
    // Steps only mean something once trimming is on, and the next pick turns it on.
    EXPECT_FALSE(gel->stepsButton()->isEnabled());

    pick(gel->trimButton(), QStringLiteral("&2aa N-/C-term. tails"));
    EXPECT_EQ(gel->trimButton()->text(), QStringLiteral("Trim size 2"));
    EXPECT_TRUE(gel->stepsButton()->isEnabled());
    EXPECT_EQ(gel->stepsButton()->text(), QStringLiteral("Numbers 5"));
    pick(gel->stepsButton(), QStringLiteral("Tail numbers 1&0"));
    EXPECT_EQ(gel->stepsButton()->text(), QStringLiteral("Numbers 10"));
    pick(gel->phosphoButton(), QStringLiteral("&2 phospho"));
    EXPECT_EQ(gel->phosphoButton()->text(), QStringLiteral("Phospho 2"));
    pick(gel->trimButton(), QStringLiteral("&Labels"));
    EXPECT_TRUE(gel->labels());
    // Ten N- and ten C-trims and two phospho forms each.
    EXPECT_EQ(gel->variants().listed.size(), 3u * 22u);

    // A sequence window closed after the import: the gel keeps its copy.
    first->closeWithoutAsking();
    // processEvents below lets the close finish before the gel draws again.
    first->close();
    QApplication::processEvents();
    gel->setTails(true);
    // Grabbing forces a paint after the source window is gone, which shows the gel no longer needs
    // it.
    const QImage shown = gel->canvas()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(gel->imported().front().name(), "ubiquitin");

    // Hover over the ubiquitin spot.
    const QSize size = gel->canvas()->size();
    const GelSpot& spot = gel->imported().front().spot();
    // The spot's pI and mass are mapped to a pixel for the canvas's current size. The map can give
    // an empty result, hence the ASSERT.
    const auto at = gel->geometry().map(spot.pI, spot.mass, size.width(), size.height());
    ASSERT_TRUE(at);
    mouse(gel->canvas(), QEvent::MouseMove, QPoint(at->x, at->y), Qt::NoButton);
    EXPECT_TRUE(gel->panelText(0).endsWith(QStringLiteral("ubiquitin"))) << gel->panelText(0).toStdString();
    // The last match wins: the C-trim two residues short lies within two pixels of the intact protein.
    EXPECT_EQ(gel->canvas()->toolTip(), QStringLiteral("C-trim 1-74 ubiquitin"));
    // The corner is far from every spot, so panel 0 goes back to the plain coordinate readout and
    // the tool tip clears.
    mouse(gel->canvas(), QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
    EXPECT_TRUE(gel->panelText(0).startsWith(QStringLiteral(" pI="))) << gel->panelText(0).toStdString();
    EXPECT_TRUE(gel->canvas()->toolTip().isEmpty());

    // The table export: one line per listed variant.
    answers = {path(folder.file("trims"))};
    EXPECT_EQ(gel->saveTable(), QString::fromStdString(folder.file("trims.txt")));
    const std::string table = test::readFile(folder.file("trims.txt"));
    // One newline per line, so 66 lines, the same count as the listed variants.
    EXPECT_EQ(static_cast<size_t>(std::count(table.begin(), table.end(), '\n')), 3u * 22u);
    // rfind with position 0 is a starts-with test: with trim size 2 the first row is ubiquitin
    // without its first two residues, 3-76.
    EXPECT_EQ(table.rfind("N-trim 3-76 ubiquitin\t", 0), 0u) << table.substr(0, 80);

    // Grid off, and the switches stay in step.
    gel->setGrid(false);
    EXPECT_FALSE(gel->grid());
    // The popup menu's checkable item must show the same state as the grid flag set directly.
    for (QAction* action : gel->popupMenu()->actions())
        if (action->text() == QStringLiteral("&Grid on/off")) EXPECT_FALSE(action->isChecked());

    // Pictures: the clipboard and a bitmap file.
    gel->copyPicture();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_TRUE(told("Graph copied to clipboard"));
    // Filter 0 picks the bitmap format, and .bmp is added to the bare name.
    answers = {path(folder.file("gel"), 0)};
    EXPECT_EQ(gel->saveGraph(), QString::fromStdString(folder.file("gel.bmp")));
    EXPECT_FALSE(QImage(QString::fromStdString(folder.file("gel.bmp"))).isNull());

    // The printed page, read back where poppler is installed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.file("gel.pdf")));
    ASSERT_TRUE(gel->printTo(printer, graphs::PrintOptions{QPageLayout::Portrait, true}));
    EXPECT_EQ(test::readFile(folder.file("gel.pdf")).substr(0, 4), "%PDF");
    // The shell command exits with 0 only when pdftotext is on the path; otherwise the text checks
    // are skipped and only the %PDF header above is checked.
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        // -layout keeps the columns on their lines, and "-" sends the text to standard output.
        const std::string text = test::commandOutput("pdftotext -layout '" + folder.file("gel.pdf") + "' -");
        EXPECT_NE(text.find("Simulated 2-D gel"), std::string::npos) << text;
        EXPECT_NE(text.find("Database:"), std::string::npos) << text;
        EXPECT_NE(text.find("pI range: 3.0 - 10.0"), std::string::npos) << text;
        EXPECT_NE(text.find("Mass range: 10.0 - 200.0 kDa"), std::string::npos) << text;
        EXPECT_NE(text.find("N-terminal tails"), std::string::npos) << text;
    }
}

TEST_F(GelWindowTest, ZoomsScalesAndResets) {
    main->action("actionSimulatedGel")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(gels().size(), 1u);
    TGel2DForm* gel = gels().front();
    QWidget* canvas = gel->canvas();
    // The default-constructed limits are the full gel range, used to tell a zoom from no zoom and
    // to check the double-click reset.
    const GelLimits reset;
    // A click is no zoom.
    mouse(canvas, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);
    EXPECT_EQ(gel->geometry().limits(), reset);
    // The release point differs from the last move point. The zoom is only expected to move pIMin
    // up, because the left edge starts a quarter of the way in.
    mouse(canvas, QEvent::MouseButtonPress, QPoint(canvas->width() / 4, 20), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, QPoint(canvas->width() / 2, 60), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, QPoint(canvas->width() / 2, canvas->height() / 2), Qt::NoButton);
    const GelLimits zoomed = gel->geometry().limits();
    EXPECT_NE(zoomed, reset);
    EXPECT_GT(zoomed.pIMin, reset.pIMin);
    // The scale dialog, cancelled, leaves its preset: the limits cut to whole units.
    gel->askForScale();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front(), QStringLiteral("Set graph scale"));
    // Limits are held in thousandths. The cancelled dialog leaves the zoomed limits cut down to
    // whole units, for example a pIMin of 4370 becomes 4000.
    EXPECT_EQ(gel->geometry().limits().pIMin % 1000, 0);
    EXPECT_EQ(gel->geometry().limits().massMax % 1000, 0);
    EXPECT_EQ(gel->geometry().limits().pIMin, zoomed.pIMin / 1000 * 1000);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPoint(5, 5), canvas->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A double-click anywhere on the canvas goes back to the default limits.
    QApplication::sendEvent(canvas, &twice);
    EXPECT_EQ(gel->geometry().limits(), reset);
}

TEST_F(GelWindowTest, LoadsADatabaseOffTheWindowThreadAndRefusesOthers) {
    main->action("actionSimulatedGel")->trigger();
    QApplication::processEvents();
    TGel2DForm* gel = gels().front();
    std::string text;
    // 2500 entries with distinct accession headers, all with the same body, give the loader enough
    // work to run while the window thread continues.
    for (int i = 0; i < 2500; ++i) text += ">sp|P" + std::to_string(10000 + i) + "|PROT_HUMAN A protein\n" + kAlbuminStart + "\n";
    answers = {path(folder.write("db.fasta", text))};
    // Returning true means the load has started. waitForLoading blocks until the reading thread is
    // done, and only then are the counts checked.
    ASSERT_TRUE(gel->loadDatabase());
    EXPECT_EQ(requests.back().title, QStringLiteral("Open FastA database"));
    gel->waitForLoading();
    EXPECT_EQ(gel->databaseSpots().size(), 2500u);
    EXPECT_EQ(gel->panelText(2), QStringLiteral("2500 proteins read"));

    // This file is refused with a message, and the 2500 spots already loaded stay in place.
    answers = {path(folder.write("short.fasta", ">a\nMK\n>b\nMK\n"))};
    EXPECT_FALSE(gel->loadDatabase());
    EXPECT_TRUE(told("Database not in correct FastA format."));
    EXPECT_EQ(gel->databaseSpots().size(), 2500u);
}

}  // namespace
}  // namespace korva
