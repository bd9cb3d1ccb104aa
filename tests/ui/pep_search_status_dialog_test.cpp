/*
 * Tests the peptide search status dialog against a generated digest database: a DA2 file of 32-bit
 * words per protein, a NAM file of name records and an INF text that points at them. Each test
 * builds a TPepSearchDlg with two threads and 256 KB blocks, shows it, and pumps the Qt event loop
 * until searchFinished reports whether the search was cancelled. The first test holds the worker
 * after its first block with a progress gate, reads the counters, then presses Cancel. The second
 * runs a search to the end and then opens a missing database to check the single error sent to the
 * message sink.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>

#include "dbsearch/ui/pep_search_status_dialog.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// 40,000 proteins of ten peptides (3.5 MB), every 100th explaining both searched masses.
std::string WriteDatabase(const test::ScratchFolder& folder) {
    std::string da2, nam;
    auto put = [&](int32_t v) {
        // Writes v low byte first; the unsigned cast keeps the bit pattern of negative values.
        for (int k = 0; k < 4; ++k) da2 += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
    };
    constexpr int kProteins = 40000;
    // Each protein takes two header words and ten pairs of words, 88 bytes, so the file is 40,000
    // × 88 = 3,520,000 bytes.
    for (int p = 0; p < kProteins; ++p) {
        put(10);
        put(50'000'000);
        for (int i = 0; i < 10; ++i) {
            // Only every 100th protein gets 1,000,000 and 2,000,000 in its first two pairs; the
            // rest start at 3,000,000, e.g. p=5, i=3 gives 3,003,005, so 400 proteins match.
            const int32_t avg = (p % 100 == 0 && i < 2) ? 1'000'000 * (i + 1) : 3'000'000 + 1000 * i + p % 97;
            put(avg);
            put(avg - 600);
        }
        // Accessions run P1 to P40000, so protein 0, which matches both masses, is P1.
        const std::vector<uint8_t> rec = EncodeNamRecord({"P" + std::to_string(p + 1), "protein", 1, 0}, false);
        nam.append(rec.begin(), rec.end());
    }
    DigestInfo info;
    info.databaseType = "KORVA 3.0";
    info.databaseKind = "FastA";
    info.entries = kProteins;
    info.dataFiles = {folder.write("db.fasta", ">P1\nAAAK\n")};
    info.condition = "/K/R-\\P";
    folder.write("BIG.INF", WriteDigestInfoText(info));
    folder.write("BIG.NAM", nam);
    return folder.write("BIG.DA2", da2);
}

DigestSearchRecord Record(const std::string& database) {
    DigestSearchRecord r;
    r.database = database;
    r.info = "sample 7";
    r.tolerance.value = 0.01;
    r.tolerance.floor = 0.005;
    // Both searched rows are switched on; they line up with the two values written into every
    // 100th protein.
    r.rows[0] = {.mass = 1000.0, .ok = 1};
    r.rows[1] = {.mass = 2000.0, .ok = 1};
    return r;
}

DigestSearchContext Context() {
    DigestSearchContext c;
    c.table = defaultMassTable();
    c.threads = 2;
    // At 88 bytes a protein, one 256 KB block covers about 2,978 proteins, well under the 40,000
    // in the file.
    c.blockBytes = 256 * 1024;
    return c;
}

std::optional<bool> WaitForFinish(TPepSearchDlg& dialog) {
    std::optional<bool> cancelled;
    // The flag stays empty if searchFinished never arrives, so a nullopt return means no finish
    // within 20 seconds.
    QObject::connect(&dialog, &TPepSearchDlg::searchFinished, [&](bool c) { cancelled = c; });
    QElapsedTimer clock;
    clock.start();
    while (!cancelled && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cancelled;
}

// Under Xvfb (or offscreen) with KORVA_SCREENSHOTS=FOLDER the window is saved as a picture there.
void Screenshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("KORVA_SCREENSHOTS"))
        widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

TEST(PepSearchStatus, CountersMoveAndCancelStopsAfterTheBlock) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    const std::string da2 = WriteDatabase(folder);
    TPepSearchDlg dialog(Record(da2), Context());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Peptide search - sample 7"));
    EXPECT_FALSE(dialog.massFileNote()->isVisibleTo(&dialog));
    // The worker waits after its first block until Cancel was pressed.
    std::atomic<bool> pressed{false};
    // The worker calls this gate after a block and sleeps until Cancel has been pressed, giving up
    // after 10 seconds.
    dialog.setProgressGate([&] {
        QElapsedTimer clock;
        clock.start();
        while (!pressed && clock.elapsed() < 10000) QThread::msleep(5);
    });
    dialog.show();
    QElapsedTimer clock;
    clock.start();
    while (dialog.proteinsLabel()->text() == QStringLiteral("Proteins searched: 0") && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The third space-separated word is the count, e.g. "Proteins searched: 2978" gives 2978.
    const int seen = dialog.proteinsLabel()->text().section(QLatin1Char(' '), 2).toInt();
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 40000);
    EXPECT_EQ(dialog.totalLabel()->text(), QStringLiteral("Total in database: 40000"));
    EXPECT_GT(dialog.progressBar()->value(), 0);
    EXPECT_LT(dialog.progressBar()->value(), 100);
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Searching"));
    Screenshot(dialog, "pep_search_status_running.png");

    // Cancel is clicked before the gate opens, so the worker sees it once it leaves the block it
    // has finished.
    dialog.cancelButton()->click();
    pressed = true;
    EXPECT_EQ(WaitForFinish(dialog), std::optional<bool>(true));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.terminatedLabel()->isVisible());
    EXPECT_TRUE(dialog.doneButton()->isVisible());
    EXPECT_FALSE(dialog.cancelButton()->isVisible());
    const DigestSearchResult& r = dialog.result();
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(r.counters.proteins, 40000);
    EXPECT_GT(r.table.filled, 0);   // the proteins scanned before the cancel are ranked
    // P1 explains both masses, so it ranks first.
    EXPECT_EQ(r.table.slot(1).accession, "P1");
    Screenshot(dialog, "pep_search_status_cancelled.png");
    // Done keeps the cancelled result and closes the dialog as accepted.
    dialog.doneButton()->click();
    EXPECT_EQ(dialog.result().cancelled, true);
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(sink.entries.empty());
}

TEST(PepSearchStatus, AFinishedSearchClosesItselfAndErrorsAreShown) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    DigestSearchRecord record = Record(WriteDatabase(folder));
    // This option makes the mass-file note visible before the search starts.
    record.options = kSearchOptionMassFileSwitched;
    TPepSearchDlg dialog(record, Context());
    EXPECT_TRUE(dialog.massFileNote()->isVisibleTo(&dialog));
    dialog.show();
    EXPECT_EQ(WaitForFinish(dialog), std::optional<bool>(false));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    // 400 is one protein in every 100 of the 40,000.
    EXPECT_EQ(dialog.result().table.filled, 400);
    EXPECT_EQ(dialog.result().found, 400);
    EXPECT_EQ(dialog.foundLabel()->text(), QStringLiteral("Found: >400"));
    EXPECT_EQ(dialog.maxScoreLabel()->text(), QStringLiteral("Maximum score:32"));

    TPepSearchDlg missing(Record(folder.file("NONE.DA2")), Context());
    missing.show();
    EXPECT_EQ(WaitForFinish(missing), std::optional<bool>(false));
    EXPECT_EQ(missing.QDialog::result(), QDialog::Rejected);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the missing INF path.
    EXPECT_EQ(sink.entries[0].text.rfind("File " + folder.file("NONE") + ".INF is missing", 0), 0u);
}

}  // namespace
}  // namespace korva
