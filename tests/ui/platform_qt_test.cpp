#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "platform/qt/gui_message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/contrast.h"
#include "platform/qt/screen_fit.h"
#include "platform/qt/stick_chart.h"
#include "platform/qt/user_dialogs.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva::qt {
namespace {

TEST(QtText, Cp1252CrossesTheWindowEdgeBothWays) {
    test::guiApplication();
    // 0x80 is the euro sign in CP1252 (a C1 control in Latin-1); 0xC6 is AE in both.
    const std::string bytes = "\x80 \xC6 \x9C";
    const QString text = fromCp1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20ac \u00c6 \u0153"));
    EXPECT_EQ(toCp1252(text), bytes);
    EXPECT_EQ(toCp1252(QString::fromUtf8("\u4e2d")), "?");
}

TEST(QtText, CarriageReturnsBecomeLineBreaks) {
    EXPECT_EQ(messageText("File\r/x/y.seq\rhas been deleted"), QString("File\n/x/y.seq\nhas been deleted"));
    EXPECT_EQ(messageText("Unable to delete\r\n/x"), QString("Unable to delete\n/x"));
}

// Answers the next modal box by pressing one of its buttons, and remembers what the box showed.
struct BoxSeen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QMessageBox::StandardButtons buttons;
};

void answerNextBox(QMessageBox::StandardButton press, BoxSeen& seen) {
    QTimer::singleShot(0, [press, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->icon(), box->text(), box->standardButtons()};
        if (press == QMessageBox::Escape)
            box->reject();
        else
            box->button(press)->click();
    });
}

TEST(GuiMessageSink, ShowsTheKindAndButtonsAndReturnsTheAnswer) {
    test::guiApplication();
    GuiMessageSink sink;
    struct Case {
        MessageKind kind;
        MessageButtons buttons;
        QMessageBox::StandardButton press;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons shown;
        MessageAnswer answer;
    };
    const Case cases[] = {
        {MessageKind::Error, MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageKind::Warning, MessageButtons::YesNoCancel, QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, MessageAnswer::Cancel},
        {MessageKind::Information, MessageButtons::OkCancel, QMessageBox::Ok, QMessageBox::Information,
         QMessageBox::Ok | QMessageBox::Cancel, MessageAnswer::Ok},
        {MessageKind::Confirmation, MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, MessageAnswer::Yes},
        // Escape on a Yes/No question must mean No, never a silent Yes.
        {MessageKind::Confirmation, MessageButtons::YesNo, QMessageBox::Escape, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, MessageAnswer::No},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        answerNextBox(c.press, seen);
        EXPECT_EQ(sink.show(c.kind, "first\rsecond", c.buttons), c.answer);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.shown);
        EXPECT_EQ(seen.text, "first\nsecond");
    }
}

TEST(GuiMessageSink, TransientNoticeClosesItselfAndPauseKeepsEventsFlowing) {
    test::guiApplication();
    GuiMessageSink sink;
    sink.showTransient("Masses adjusted in sequence \rand peptide windows", 2);
    auto visibleBoxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(visibleBoxes(), 1);   // returned at once, box still up
    QElapsedTimer clock;
    clock.start();
    sink.pauseTicks(5);             // 280 ms: the 112 ms notice closes meanwhile
    EXPECT_GE(clock.elapsed(), 5 * kTickMilliseconds - 5);
    EXPECT_EQ(visibleBoxes(), 0);
}

// Each notice's pair reads back what it wrote, in the numbers windows have always exchanged.
TEST(TypedNotices, PairsKeepTheirParametersAndTheRangePacking) {
    struct Case {
        Notice notice;
        Notification id;
        int64_t wParam, lParam;
    };
    const Case cases[] = {
        {UnderlineRangeNotice{10, 20, UnderlineMode::Set}.encode(), Notification::UnderlineRange, 2, 10 * 65536 + 20},
        {UnderlineRangeNotice{65535, 1, UnderlineMode::Toggle}.encode(), Notification::UnderlineRange, 1, 65535LL * 65536 + 1},
        // An end that does not fit must not spill into the other end.
        {UnderlineRangeNotice{70000, 5, UnderlineMode::Clear}.encode(), Notification::UnderlineRange, 0, 0},
        {UnderlineRangeNotice{-1, 5, UnderlineMode::Set}.encode(), Notification::UnderlineRange, 2, 0},
        {SelectionNotice{30, 20}.encode(), Notification::SelectionChanged, 30, 20},
        {DigestNotice{42, 1}.encode(), Notification::DigestWithPreset, 1, 42},
        {SaveSequenceNotice{true}.encode(), Notification::SaveSequence, 0, 1},
        {ChildClosedNotice{7}.encode(), Notification::ChildClosed, 7, 0},
        {LastFileNotice{3}.encode(), Notification::OpenLastFile, 3, 0},
        {CommandLineFileNotice{2}.encode(), Notification::OpenCommandLineFile, 0, 2},
        {QuickHighlightNotice{22, QStringLiteral("WWC")}.encode(), Notification::QuickHighlightCommand, 0, 22},
        {ApplyHighlightsNotice{0x81}.encode(), Notification::ApplyHighlights, 0, 0x81},
        {SeriesWidthNotice{true}.encode(), Notification::SetSeriesWidth, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.notice.id, c.id) << notificationName(c.id);
        EXPECT_EQ(c.notice.wParam, c.wParam) << notificationName(c.id);
        EXPECT_EQ(c.notice.lParam, c.lParam) << notificationName(c.id);
    }

    const UnderlineRangeNotice range = UnderlineRangeNotice::decode(cases[1].notice);
    EXPECT_EQ(range.first, 65535);
    EXPECT_EQ(range.last, 1);
    EXPECT_EQ(range.mode, UnderlineMode::Toggle);
    // What a window may have sent by hand: a negative or oversized range underlines nothing, an unknown mode sets.
    const UnderlineRangeNotice odd = UnderlineRangeNotice::decode({Notification::UnderlineRange, 9, -5, {}});
    EXPECT_EQ(odd.first, 0);
    EXPECT_EQ(odd.last, 0);
    EXPECT_EQ(odd.mode, UnderlineMode::Set);
    EXPECT_EQ(UnderlineRangeNotice::decode({Notification::UnderlineRange, 2, int64_t{1} << 40, {}}).last, 0);

    const DigestNotice digest = DigestNotice::decode(cases[5].notice);
    EXPECT_EQ(digest.command, 42);
    EXPECT_EQ(digest.missedCleavages, 1);
    EXPECT_EQ(QuickHighlightNotice::decode(cases[10].notice).text, QStringLiteral("WWC"));
    EXPECT_EQ(SelectionNotice::decode(cases[4].notice).first, 30);
    EXPECT_TRUE(SaveSequenceNotice::decode(cases[6].notice).withHighlights);
    EXPECT_EQ(ApplyHighlightsNotice::decode(cases[11].notice).optionBits, 0x81u);
    // Parameters past an int are held to it rather than wrapped.
    EXPECT_EQ(SelectionNotice::decode({Notification::SelectionChanged, int64_t{1} << 40, 3, {}}).first, INT32_MAX);
}

}  // namespace
}  // namespace korva::qt

namespace korva::qt {
namespace {

TEST(FileDialogs, StartWhereAFileOfTheirKindWasLastChosen) {
    test::guiApplication();
    test::ScratchFolder folder;
    std::filesystem::create_directories(folder.file("sequences"));
    setDefaultDialogFolder(QString::fromStdString(folder.path()));
    DialogRequest library;
    library.filters = {QStringLiteral("Sequence library (*.seq *.SEQ)"), QStringLiteral("All files (*)")};
    DialogRequest pictures;
    pictures.filters = {QStringLiteral("PNG picture (*.png)")};
    pictures.folder = QStringLiteral("/tmp");
    EXPECT_EQ(startFolder(library), QString::fromStdString(folder.path()));   // where the program was started
    EXPECT_EQ(startFolder(pictures), QStringLiteral("/tmp"));                 // the window's own choice
    rememberFolder(library, QString::fromStdString(folder.file("sequences/a.seq")));
    EXPECT_EQ(startFolder(library), QString::fromStdString(folder.file("sequences")));
    EXPECT_EQ(startFolder(pictures), QStringLiteral("/tmp"));                 // another kind keeps its own
    // A folder removed since is no place to start.
    std::filesystem::remove_all(folder.file("sequences"));
    EXPECT_EQ(startFolder(library), QString::fromStdString(folder.path()));
}

TEST(Contrast, FixedInksStayAsTheyAreOnLightAndReadOnDark) {
    const QColor navy(0, 0, 128), blue(0, 0, 255);
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_EQ(ReadableOn(navy, Qt::white), navy);   // a light desktop sees the colours it always had
    EXPECT_EQ(ReadableOn(blue, Qt::white), blue);
    for (const QColor& background : {QColor(0x2b, 0x2b, 0x2b), QColor(0x1e, 0x1e, 0x1e), QColor(Qt::black)}) {
        for (const QColor& ink : {navy, blue}) {
            const QColor shown = ReadableOn(ink, background);
            EXPECT_GE(ContrastRatio(shown, background), 4.5) << background.name().toStdString();
            EXPECT_GT(shown.blueF(), shown.redF());   // still blue, lighter
        }
    }
    // A pale ink on a white card goes darker.
    EXPECT_GE(ContrastRatio(ReadableOn(QColor(200, 200, 255), Qt::white), Qt::white), 4.5);
}

TEST(StickLabels, NeighboursClimbAboveEachOtherAndNoneOverlap) {
    const QRectF area(0, 0, 400, 300);
    const QSizeF size(30, 12);
    struct Case {
        const char* what;
        std::vector<QPointF> anchors;
        std::vector<bool> placed;
    };
    const Case cases[] = {
        {"apart: each above its stick", {{50, 200}, {200, 200}}, {true, true}},
        {"two ions on one peak: the second climbs", {{100, 200}, {105, 200}}, {true, true}},
        {"three near the top: the third finds no row", {{100, 13}, {104, 26}, {108, 26}}, {true, true, false}},
        {"at the right edge: kept inside", {{399, 100}}, {true}},
    };
    for (const Case& c : cases) {
        std::vector<LabelRequest> requests;
        for (const QPointF& a : c.anchors) requests.push_back({a, size});
        const auto places = PlaceLabelBoxes(requests, area);
        std::vector<QRectF> boxes;
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].has_value(), c.placed[i]) << c.what << " label " << i;
            if (!places[i]) continue;
            const QRectF box(*places[i], size);
            EXPECT_TRUE(area.contains(box)) << c.what << " label " << i;
            EXPECT_LE(box.bottom(), c.anchors[i].y()) << c.what << ": a label never covers its own stick";
            for (const QRectF& other : boxes) EXPECT_FALSE(other.intersects(box)) << c.what << " label " << i;
            boxes.push_back(box);
        }
    }
    // The taller stick (smaller y on screen) keeps the place right above it.
    const auto places = PlaceLabelBoxes({{{100, 250}, size}, {{102, 150}, size}}, area);
    EXPECT_DOUBLE_EQ(places[1]->y(), 150 - 12 - 1);
}

TEST(ScreenFit, WindowsAreShrunkAndMovedOntoTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize decoration(8, 32);   // 4 px borders, a 28 px title bar
    const struct { QRect wanted, fitted; } cases[] = {
        {{300, 200, 600, 400}, {300, 200, 600, 400}},       // fits: stays where it is
        {{300, 200, 1604, 998}, {4, 28, 1592, 968}},        // larger than the screen: shrunk into it
        {{1400, 900, 600, 400}, {996, 596, 600, 400}},      // off the bottom right: moved back
        {{-200, -50, 600, 400}, {4, 28, 600, 400}},         // off the top left: the title bar stays reachable
    };
    for (const auto& c : cases) EXPECT_EQ(FitWindowToScreen(c.wanted, decoration, screen), c.fitted) << c.wanted.x();
    // A screen with a panel on top: the window starts below it.
    EXPECT_EQ(FitWindowToScreen({0, 0, 400, 300}, decoration, {0, 40, 1600, 960}).top(), 68);
}

TEST(ScreenFit, ADialogTallerThanTheScreenOpensWithinIt) {
    test::guiApplication();
    // Only for this test: the other window tests keep the sizes they set.
    std::unique_ptr<QObject> fit(installScreenFit(*qApp));
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QWidget;
    content->setMinimumSize(3000, 3000);
    layout->addWidget(content);
    dialog.show();
    const QRect available = dialog.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(dialog.geometry())) << dialog.geometry().width() << "x" << dialog.geometry().height();
    dialog.hide();
}

}  // namespace
}  // namespace korva::qt
