#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <optional>
#include <string>

#include "indexer/database_format.h"
#include "indexer/index_files.h"
#include "indexer/ui/indexer_window.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

QStringList listed(const QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

// Catches the end of a run; wait() keeps the event loop turning until it came (or 20 s passed).
class FinishWatch {
public:
    explicit FinishWatch(TindexerFrm& window) {
        connection_ = QObject::connect(&window, &TindexerFrm::indexingFinished, [this](bool done) { done_ = done; });
    }
    ~FinishWatch() { QObject::disconnect(connection_); }
    std::optional<bool> wait() {
        QElapsedTimer clock;
        clock.start();
        while (!done_ && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done_;
    }

private:
    QMetaObject::Connection connection_;
    std::optional<bool> done_;
};

TEST(IndexerWindow, MakeIndexRunsOnAWorkerAndListsItsProgress) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    const std::string db = folder.write(
        "SWISS.SEQ", ">sp|P02768|ALBU_HUMAN Serum albumin\nMKWVT\n>sp|P01308|INS_HUMAN Insulin\nMAL\n");
    TindexerFrm window;
    EXPECT_FALSE(window.makeIndexButton()->isEnabled());
    ASSERT_TRUE(window.loadDatabase(QString::fromStdString(db)));
    EXPECT_EQ(window.databaseTypeBox()->currentText(), QStringLiteral("Swiss-Prot (FastA)"));
    EXPECT_TRUE(listed(*window.progressList()).contains(QStringLiteral("FastA, VMS format.")));
    ASSERT_TRUE(window.makeIndexButton()->isEnabled());

    FinishWatch finished(window);
    window.makeIndexButton()->click();
    EXPECT_TRUE(window.indexing());
    EXPECT_EQ(finished.wait(), std::optional<bool>(true));
    EXPECT_FALSE(window.indexing());
    const QStringList lines = listed(*window.progressList());
    EXPECT_TRUE(lines.contains(QStringLiteral("DB type = 10"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Word entries: 3")));
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.back().kind, MessageKind::Information);
    EXPECT_EQ(sink.entries.back().text, "Database\r" + folder.file("SWISS") + "\rhas been indexed");
    std::string error;
    const std::optional<WordIndex> index = WordIndex::open(folder.file("SWISS"), error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->findAccession("P01308"), 42);
}

TEST(IndexerWindow, RefusesWhatIsNoFastaAndAStoppedRunKeepsTheOldIndex) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    TindexerFrm window;
    EXPECT_FALSE(window.loadDatabase(QString::fromStdString(folder.write("notes.txt", "plain words\n"))));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "File is not in FastA format!");
    EXPECT_FALSE(window.makeIndexButton()->isEnabled());

    std::string db;
    for (int i = 0; i < 20000; ++i) db += ">sp|P" + std::to_string(i) + "|X_Y alpha beta n" + std::to_string(i) + "\nMKV\n";
    const std::string path = folder.write("big.fasta", db);
    ASSERT_TRUE(window.loadDatabase(QString::fromStdString(path)));
    window.cancelIndexing();   // before the start: the run must still start afresh
    FinishWatch finished(window);
    window.makeIndex();
    window.cancelIndexing();
    EXPECT_EQ(finished.wait(), std::optional<bool>(false));
    EXPECT_TRUE(listed(*window.progressList()).contains(QStringLiteral("Indexing stopped: the old index files are unchanged")));
    for (const char* name : {"big.NDX", "big.TRG", "big.ACC", "big.FAC"})
        EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

}  // namespace
}  // namespace korva
