/*
 * Runs the indexer window's convert, filter, add and peek commands against small files in a
 * scratch folder and checks the files they write, with CRLF line ends, and the messages caught by
 * the recording sink. Each command reports its end through the commandFinished signal, so finish()
 * connects to that signal, starts the command, turns the event loop until a status arrives or 20
 * seconds pass, and then disconnects. The last test makes a large flat file so that the Stop
 * button can be clicked while a conversion is still running, and checks that it leaves no output
 * behind.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <optional>
#include <string>

#include "indexer/database_conversion.h"
#include "indexer/ui/indexer_window.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

QString q(const std::string& path) { return QString::fromStdString(path); }

// Runs one command and turns the event loop until it has finished (or 20 s passed).
template <typename Start>
std::optional<ConversionStatus> finish(TindexerFrm& window, Start start) {
    // Stays empty if the command has not finished in time, so a test comparing it with Done or
    // Failed then fails instead of hanging.
    std::optional<ConversionStatus> status;
    // Connecting before start() runs catches the signal even if the command emits it during
    // start() itself.
    const auto connection = QObject::connect(&window, &TindexerFrm::commandFinished,
                                             [&](int s) { status = static_cast<ConversionStatus>(s); });
    start();
    QElapsedTimer clock;
    clock.start();
    while (!status && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The lambda holds a reference to the local status, so it must not fire after this function
    // returns.
    QObject::disconnect(connection);
    return status;
}

TEST(IndexerCommands, ConvertPageCommandsRunOnTheWorkerWithThePageSettings) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    TindexerFrm window;

    // The record has no description line, so the written header ends with "Unnamed sequence";
    // SWISS.SEQ and SWISS.IDX appear beside the input.
    const std::string flat = folder.write("uniprot.dat", "ID   ALBU_HUMAN Reviewed; 5 AA.\nAC   P02768;\n"
                                                         "SQ   SEQUENCE 5 AA;\n     MKWVT\n//\n");
    EXPECT_EQ(finish(window, [&] { window.convertFlatFile(q(flat), QStringLiteral("SWISS")); }),
              ConversionStatus::Done);
    EXPECT_EQ(test::readFile(folder.file("SWISS.SEQ")), ">sp|P02768|ALBU_HUMAN Unnamed sequence\r\nMKWVT\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("SWISS.IDX")));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().kind, MessageKind::Information);

    // With kind 1, a name limit of 30 and upper case, the bracketed species moves behind '#', part
    // of the description is dropped and "mkv" becomes "MKV".
    const std::string nr = folder.write("nr.fa", ">SW:P1 a long description of it [Homo sapiens]\nmkv\n");
    window.nonStandardKind(1)->setChecked(true);
    window.maxNameBox()->setValue(30);
    window.upperCaseBox()->setChecked(true);
    EXPECT_EQ(finish(window, [&] { window.convertNonStandard(q(nr), q(folder.file("EMBLnr.SEQ"))); }),
              ConversionStatus::Done);
    EXPECT_EQ(test::readFile(folder.file("EMBLnr.SEQ")), ">SW:P1 a long #Homo sapiens\r\nMKV\r\n");
    // Using the input as its own output is refused with a message rather than overwriting it.
    EXPECT_EQ(finish(window, [&] { window.convertNonStandard(q(nr), q(nr)); }), ConversionStatus::Failed);
    EXPECT_EQ(sink.entries.back().text, "Output file name has to be different from input name");

    const std::string lf = folder.write("lf.fa", ">P1\nMK\n");
    window.accessionOnlyBox()->setChecked(true);
    // The file is rewritten in place with CRLF ends; accession-only repeats the accession after it
    // as ">P1 P1".
    EXPECT_EQ(finish(window, [&] { window.convertToDos(q(lf)); }), ConversionStatus::Done);
    EXPECT_EQ(test::readFile(lf), ">P1 P1\r\nMK\r\n");

    // The trailing '*' is not counted, so the header reports 8 residues, and the record is
    // numbered 000001.
    const std::string text = folder.write("aussie.txt", "MKVLAAGG*");
    EXPECT_EQ(finish(window, [&] { window.convertText(q(text), q(folder.file("aussie.seq"))); }),
              ConversionStatus::Done);
    EXPECT_EQ(test::readFile(folder.file("aussie.seq")), ">000001; Seq. 8 res\r\nMKVLAAGG\r\n");
}

TEST(IndexerCommands, FilterPageLimitsAddAndPeek) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    TindexerFrm window;
    // Loading a database records its folder in this ini file as DBDEFAULT, which the check below
    // reads back.
    window.setSettingsFile(folder.file("sorvik.ini"), folder.path());
    EXPECT_EQ(window.settings().databaseFolder, folder.path());
    // The first record is all Trp, eleven residues; the second holds each of the twenty residues
    // once.
    const std::string db = folder.write("db.fa", ">w\n" + std::string(11, 'W') + "\n>mix\nACDEFGHIKLMNPQRSTVWY\n");
    ASSERT_TRUE(window.loadDatabase(q(db)));
    EXPECT_NE(test::readFile(folder.file("sorvik.ini")).find("DBDEFAULT=" + folder.path()), std::string::npos);

    // Choosing a residue shows its limits; editing them stores them for that residue alone.
    window.residueList()->setCurrentRow(18);   // Trp
    // Trp starts with a high limit of 20 percent, which the all-Trp record exceeds until it is
    // raised to 100.
    EXPECT_EQ(window.highPercentBox()->value(), 20.0);
    window.highPercentBox()->setValue(100);
    // The list item shows low limit, residue and high limit, so the edit appears on Trp's row
    // only, while row 0 keeps 20.
    EXPECT_EQ(window.residueList()->item(18)->text(), QStringLiteral(" 0.0  Trp  100.0"));
    window.residueList()->setCurrentRow(0);
    EXPECT_EQ(window.highPercentBox()->value(), 20.0);
    window.ignoreMassBox()->setChecked(true);
    window.filterOutputBox()->setText(QStringLiteral("kept.fa"));
    EXPECT_EQ(finish(window, [&] { window.createFilteredDatabase(); }), ConversionStatus::Done);
    EXPECT_EQ(test::readFile(folder.file("kept.fa")), ">w\r\nWWWWWWWWWWW\r\n>mix\r\nACDEFGHIKLMNPQRSTVWY\r\n");
    // Only the start is compared, because the rest of the message follows a CR.
    EXPECT_EQ(sink.entries.back().text.substr(0, 18), "Filtered database\r");

    window.ignoreCompositionBox()->setChecked(true);
    // No finish() is used: the refusal is already in the sink when the call returns.
    window.createFilteredDatabase();
    EXPECT_EQ(sink.entries.back().text, "Cannot ignore both composition and mass!");

    // The added file has no final newline, so the database ends exactly with "\n>x\nMK".
    const std::string add = folder.write("add.fa", ">x\nMK");
    EXPECT_EQ(finish(window, [&] { window.addDatabase(q(add)); }), ConversionStatus::Done);
    EXPECT_TRUE(test::readFile(db).ends_with("\n>x\nMK"));
    // Adding the database to itself fails.
    EXPECT_EQ(finish(window, [&] { window.addDatabase(q(db)); }), ConversionStatus::Failed);
    EXPECT_TRUE(window.peekText().startsWith(QStringLiteral("Database: ") + q(db) +
                                             QStringLiteral("\r\nFastA format: Yes\r\nFormat: ASCII - VMS")));
}

TEST(IndexerCommands, StopMidwayLeavesNoOutput) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    std::string flat;
    // 40000 records of 300 residues each make the conversion long enough to still be running when
    // Stop is clicked inside the start lambda.
    for (int i = 0; i < 40000; ++i)
        flat += "ID   P" + std::to_string(i) + "_HUMAN\nAC   P" + std::to_string(i) + ";\nSQ   SEQUENCE\n     " +
                std::string(300, 'M') + "\n//\n";
    const std::string path = folder.write("big.dat", flat);
    TindexerFrm window;
    EXPECT_EQ(finish(window,
                     [&] {
                         window.convertFlatFile(q(path), QStringLiteral("BIG"));
                         EXPECT_TRUE(window.stopButton()->isEnabled());
                         window.stopButton()->click();
                     }),
              ConversionStatus::Cancelled);
    EXPECT_FALSE(window.stopButton()->isEnabled());
    // Only big.dat remains, so no partial BIG output files are left after cancelling.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace korva
