/*
 * Drives the database search form against a word-indexed scratch database: searching, retrieving
 * hits, remembering the database across forms, reading a large result list only as far as shown,
 * and offering to index a FASTA file that has none. The fixture writes the database and builds its
 * index for each test. form() makes a form whose retrieve callback copies the pending sequence's
 * name and annotation count into opened, so each retrieval can be checked in order. Tests fill
 * fields by object name and read results through the form's result model.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "dbsearch/ui/db_search_form.h"
#include "indexer/index_builder.h"
#include "platform/message_sink.h"
#include "platform/qt/user_dialogs.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// What the retrieve callback found in the pending sequence at one retrieval.
struct Opened {
    std::string name;
    size_t annotationLines;
};

class DbSearchForm : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        std::string text;
        text += ">sp|P69905|HBA_HUMAN Hemoglobin subunit alpha\nMVLSPADKTNV\n";
        text += ">sp|P68871|HBB_HUMAN Hemoglobin subunit beta\nMVHLTPEEK\n";
        text += ">sp|P02768|ALBU_HUMAN Serum albumin\nMKWVTF\n";
        // Enough entries of one word that a list model reading every row would show.
        for (int i = 0; i < 100000; ++i) text += ">sp|Q" + std::to_string(100000 + i) + "|X_Y Common kinase\nMK\n";
        // The 100,000 entries all match KINASE, so a model that read every row would break the
        // small rowsRead limits in the large-result test.
        db = folder.write("SPROT.SEQ", text);
        IndexOptions options;
        options.databaseType = 6;
        // The index must exist before any form opens the database; setup stops here if the build
        // fails.
        ASSERT_EQ(buildWordIndex(db, options).status, IndexStatus::Done);
    }
    std::unique_ptr<TdbSearchForm> form() {
        // The settings file lives in the scratch folder, so a second form made by this fixture
        // reads what the first one wrote.
        return std::make_unique<TdbSearchForm>(
            [this] {
                // Runs on each retrieval and reads the pending sequence the form has just filled.
                opened.push_back({PendingSequence().record.name, PendingSequence().annotations.lines.size()});
            },
            folder.file("DBSEARCH.INI"), DatabasePairs{}, folder.path());
    }
    void type(TdbSearchForm& f, const char* field, const QString& text) {
        // The field is found by object name; a name that is not there gives a null pointer.
        f.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
    }
    test::ScratchFolder folder;
    std::string db;
    std::vector<Opened> opened;
};

TEST_F(DbSearchForm, SearchesRetrievesAndRemembers) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    auto f = form();
    EXPECT_FALSE(f->findChild<QPushButton*>("searchBtn")->isEnabled());
    f->openDatabase(databaseBase(db));
    EXPECT_TRUE(f->findChild<QPushButton*>("searchBtn")->isEnabled());
    EXPECT_EQ(f->windowTitle(), "Search database - SPROT");

    type(*f, "Edit1", "HEMOGLOBIN");
    type(*f, "Edit2", "ALBUMIN");
    // With OR, HEMOGLOBIN and ALBUMIN find both hemoglobins and albumin, three hits. Report lines
    // come first in the list, so the first hit sits at row 4 and is numbered from 1.
    f->findChild<QRadioButton*>("RadioGrp1_or")->setChecked(true);
    f->search();
    SearchResultModel& model = f->results();
    ASSERT_EQ(model.hits().size(), 3u);
    EXPECT_EQ(model.firstHitRow(), 4);
    EXPECT_EQ(model.index(4).data().toString(), "1 Hemoglobin subunit alpha");

    // "All" over a selection with report lines in it retrieves the hit lines only, in list order.
    QListView* list = f->resultList();
    // Selecting every row takes in the report lines too; retrieving all skips them and opens the
    // three hits in list order.
    list->selectAll();
    EXPECT_TRUE(f->findChild<QPushButton*>("allBtn")->isEnabled());
    f->retrieveAll();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].name, "Hemoglobin subunit alpha");
    EXPECT_EQ(opened[2].name, "Serum albumin");
    list->clearSelection();
    list->setCurrentIndex(model.index(0));
    // Row 0 is a report line, so nothing is retrieved and opened stays at three.
    f->retrieveSelected();   // a report line
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_FALSE(f->findChild<QPushButton*>("allBtn")->isEnabled());

    // The accession is typed in lower case and still finds its one hit.
    type(*f, "Edit4", "p68871");
    f->search();
    ASSERT_EQ(model.hits().size(), 1u);
    f->retrieveSelected();
    EXPECT_EQ(opened.back().name, "Hemoglobin subunit beta");

    f->clearFields();
    type(*f, "Edit1", "NOTHERE");
    f->search();
    EXPECT_TRUE(model.hits().empty());
    // With no hits, the message sits at row 1.
    EXPECT_EQ(model.index(1).data().toString(), "No matches!");

    f->showInfo();
    EXPECT_EQ(model.index(0).data().toString(), "Database information:");
    f.reset();
    // The window remembered the database, and a new one opens it at once.
    auto again = form();
    // A new form over the same settings file opens the remembered database at once.
    EXPECT_EQ(again->database().base, databaseBase(db));
}

TEST_F(DbSearchForm, AHundredThousandHitsReadOnlyTheRowsShown) {
    auto f = form();
    f->openDatabase(databaseBase(db));
    type(*f, "Edit1", "KINASE");
    f->resize(600, 400);
    f->show();
    // The form is sized and shown before the search so the list asks only for the rows it can
    // show.
    f->search();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->results().hits().size(), 100000u);
    // Fewer than 200 rows are read after the first paint and fewer than 400 after jumping to the
    // end, yet the last row still shows hit 100000.
    EXPECT_LT(f->results().rowsRead(), 200u);
    f->resultList()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_LT(f->results().rowsRead(), 400u);
    EXPECT_EQ(f->results().index(f->results().rowCount() - 1).data().toString(), "100000 Common kinase");
    // For looking at the window by eye.
    if (const char* shot = std::getenv("KORVA_SCREENSHOT")) f->grab().save(QString::fromLocal8Bit(shot));
}

TEST_F(DbSearchForm, AFastaFileWithoutIndexIsOfferedToBeIndexed) {
    const std::string fasta = folder.write("proteins.fasta", ">sp|P69905|HBA_HUMAN Hemoglobin subunit alpha\nMVLSPADKTNV\n"
                                                             ">sp|P02768|ALBU_HUMAN Serum albumin\nMKWVTF\n");
    // Every file dialog answers with the FASTA path. The two scripted answers first decline and
    // then accept the offer to index.
    qt::setDialogHookForTesting([&](const qt::DialogRequest&) {
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(fasta);
        return std::optional<qt::DialogAnswer>(answer);
    });
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    sink.scriptAnswers({MessageAnswer::No, MessageAnswer::Yes});
    auto f = form();
    QPushButton* open = f->findChild<QPushButton*>("openBtn");
    // Declined: nothing is written beside the file and the form stays without a database.
    open->click();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(sink.entries[0].text, "The database proteins.fasta has no index yet: a search needs one.\rIndex it now?");
    EXPECT_FALSE(f->database().opened);
    // Both cases of the index extension are checked, so no index file is found under either
    // spelling.
    EXPECT_FALSE(std::filesystem::exists(folder.file("proteins.TRG")) || std::filesystem::exists(folder.file("proteins.trg")));
    // Accepted: indexed, opened and searchable.
    open->click();
    EXPECT_TRUE(f->database().opened);
    type(*f, "Edit1", "ALBUMIN");
    f->search();
    EXPECT_EQ(f->results().hits().size(), 1u);
    qt::setDialogHookForTesting({});
}

}  // namespace
}  // namespace korva
