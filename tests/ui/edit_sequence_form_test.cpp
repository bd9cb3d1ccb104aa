#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdio>
#include <filesystem>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/ui/base_seq_window.h"
#include "platform/message_sink.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/cross_link_dialog.h"
#include "shell/ui/edit_sequence_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/modification_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

void type(QWidget* target, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// The example library's first record is lysozyme: 129 residues, four disulfide bridges.
class EditSequenceFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            shown.push_back(dialog.metaObject()->className());
            return modal ? modal(dialog) : int(QDialog::Rejected);
        });
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answerPath.isEmpty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answerPath;
            return answer;
        });
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        window->openFile(folder.file("EXAMPLES.SEQ"), true, 1);
        ASSERT_NE(window->activeSequenceWindow(), nullptr);
    }
    void TearDown() override {
        window.reset();
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        std::filesystem::current_path(launchFolder_);
    }
    tBaseSeq& sequence() { return *window->activeSequenceWindow(); }
    // Runs the editor through `work`, which returns the dialog's result.
    void onEditor(std::function<int(TEditSeqForm&)> work) {
        modal = [work](QDialog& dialog) {
            auto* form = qobject_cast<TEditSeqForm*>(&dialog);
            return form ? work(*form) : int(QDialog::Rejected);
        };
    }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::function<int(QDialog&)> modal;
    std::vector<std::string> shown;
    QString answerPath;
    std::unique_ptr<MainWindow> window;
    std::filesystem::path launchFolder_;
};

TEST_F(EditSequenceFormTest, TypedResiduesReachTheWindowWhichIsThenUnsaved) {
    ASSERT_FALSE(sequence().isChanged());
    const std::string before(sequence().record().sequence());
    onEditor([](TEditSeqForm& form) {
        EXPECT_EQ(form.textEdit()->toPlainText().size(), 129);
        form.textEdit()->moveCursor(QTextCursor::End);
        type(form.textEdit(), "g3k-w");
        EXPECT_TRUE(form.textEdit()->toPlainText().endsWith(QStringLiteral("GK\u2013W")));
        EXPECT_EQ(form.statusLabel(2)->text(), "Length: 132");
        EXPECT_TRUE(form.statusLabel(3)->text().startsWith("Mo. "));
        form.accept();
        return int(QDialog::Accepted);
    });
    window->action("actionEditSequence")->trigger();
    EXPECT_EQ(sequence().record().sequence(), before + "GK-W");
    EXPECT_EQ(sequence().record().chainCount, 2);
    EXPECT_TRUE(sequence().isChanged());
    // The bridges still lie inside: the warning to check them, nothing dropped.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kSequenceChangedMessage);
    EXPECT_EQ(CrossLinkCount(sequence().record()), 4);
}

TEST_F(EditSequenceFormTest, ShorteningDropsTheBridgesPastTheEndAndCancelChangesNothing) {
    const SequenceRecord before = sequence().record();
    onEditor([](TEditSeqForm& form) {
        form.textEdit()->setPlainText(form.textEdit()->toPlainText().left(100));
        form.nameEdit()->setText("Renamed");
        form.reject();
        return int(QDialog::Rejected);
    });
    window->action("actionEditSequence")->trigger();
    EXPECT_FALSE(SequenceEditorModel::recordsDiffer(before, sequence().record()));
    EXPECT_FALSE(sequence().isChanged());

    onEditor([](TEditSeqForm& form) {
        form.textEdit()->setPlainText(form.textEdit()->toPlainText().left(100));
        form.accept();
        return int(QDialog::Accepted);
    });
    window->action("actionEditSequence")->trigger();
    const SequenceRecord& record = sequence().record();
    EXPECT_EQ(record.length, 100);
    // (6,127) and (30,115) end past residue 100; (64,80) and (76,94) stay.
    EXPECT_EQ(CrossLinkCount(record), 2);
    for (int i = 0; i < CrossLinkCount(record); ++i) EXPECT_LE(record.linkSecond[i], 100);
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_NE(sink.entries[0].text.find("cross-link 6 - 127"), std::string::npos) << sink.entries[0].text;
    EXPECT_TRUE(sequence().isChanged());
}

TEST_F(EditSequenceFormTest, ARenamedSequenceIsUnsavedThoughItsTextStayed) {
    onEditor([](TEditSeqForm& form) {
        form.nameEdit()->setText("Hen lysozyme");
        form.nTerminalBox()->setCurrentIndex(1);
        form.accept();
        return int(QDialog::Accepted);
    });
    window->action("actionEditSequence")->trigger();
    EXPECT_EQ(sequence().record().name, "Hen lysozyme");
    EXPECT_TRUE(sequence().isChanged());
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(EditSequenceFormTest, PasteDoubleClickAndLinksOpenTheirDialogs) {
    onEditor([](TEditSeqForm& form) {
        form.pasteText(QString::fromStdString(test::readFile(KORVA_SOURCE_DIR "/tests/seqio/fixtures/uniprot_current.txt")));
        EXPECT_NE(form.nameEdit()->text(), QStringLiteral("Lysozyme C (hen egg white)"));
        EXPECT_FALSE(form.accessionEdit()->text().isEmpty());
        const int pasted = form.model().record().length;
        EXPECT_GT(pasted, 10);
        EXPECT_NE(pasted, 129);
        form.textEdit()->moveCursor(QTextCursor::Start);
        form.pasteText(QStringLiteral("mk"));
        EXPECT_TRUE(form.textEdit()->toPlainText().startsWith(QStringLiteral("MK")));
        EXPECT_EQ(form.model().record().length, pasted + 2);
        form.editModification(3);
        form.editCrossLinks();
        form.reject();
        return int(QDialog::Rejected);
    });
    window->action("actionEditSequence")->trigger();
    EXPECT_EQ(shown, (std::vector<std::string>{"korva::TEditSeqForm", "korva::TInsModif", "korva::TEditLinksDlg"}));
    EXPECT_EQ(sequence().record().length, 129);
}

TEST_F(EditSequenceFormTest, EditNewOpensAnUnsavedWindowOnlyForResidues) {
    const size_t windows = window->sequenceWindows().size();
    onEditor([](TEditSeqForm& form) {
        form.accept();
        return int(QDialog::Accepted);
    });
    window->action("actionEditNewSequence")->trigger();
    EXPECT_EQ(window->sequenceWindows().size(), windows);

    onEditor([](TEditSeqForm& form) {
        EXPECT_EQ(form.nameEdit()->text(), QStringLiteral("Unnamed sequence"));
        type(form.textEdit(), "peptide");
        form.accept();
        return int(QDialog::Accepted);
    });
    window->action("actionEditNewSequence")->trigger();
    ASSERT_EQ(window->sequenceWindows().size(), windows + 1);
    EXPECT_EQ(sequence().record().sequence(), "PEPTIDE");
    EXPECT_EQ(sequence().origin().text, "New sequence");
    EXPECT_TRUE(sequence().isChanged());
}

TEST_F(EditSequenceFormTest, SearchReplaceCleanUpCapsUndoAndMassMode) {
    SequenceRecord record;
    InitRecord(record, globalMassTable().terminals);
    TEditSeqForm form(globalMassTable(), record);
    QPlainTextEdit* text = form.textEdit();
    form.pasteText(QStringLiteral("kvfg-kvw"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("KVFG\u2013KVW"));
    text->moveCursor(QTextCursor::Start);
    EXPECT_EQ(form.search(QStringLiteral("kv")), 1);
    EXPECT_EQ(form.search(QStringLiteral("kv")), 1);
    EXPECT_EQ(text->textCursor().selectionStart(), 5);
    EXPECT_EQ(form.statusLabel(2)->text(), QStringLiteral("Sel.: 6 -> 7"));
    EXPECT_EQ(form.search(QStringLiteral("-k"), QStringLiteral("ww")), 1);
    EXPECT_EQ(record.sequence(), "KVFGWWVW");
    text->undo();
    EXPECT_EQ(record.sequence(), "KVFG-KVW");

    // Plain text as it was typed elsewhere: clean-up keeps codes of the twenty, X and "-"; caps upper-cases.
    text->setPlainText(QStringLiteral("kv 1B\u2013x"));
    EXPECT_EQ(record.sequence(), "1B-");
    form.capitalise(false);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("KV 1B\u2013X"));
    form.cleanUp(false);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("KV\u2013X"));
    EXPECT_EQ(record.sequence(), "KV-X");

    const double neutral = form.model().statusMass(kMonoMass);
    form.cycleMassMode();
    EXPECT_EQ(form.statusLabel(3)->text(), QString::asprintf("Mo. %6.4f", neutral + 1.007825));
    for (int i = 0; i < 20; ++i) form.changeFontSize(+1);
    EXPECT_EQ(text->font().pointSize(), 20);
    for (int i = 0; i < 20; ++i) form.changeFontSize(-1);
    EXPECT_EQ(text->font().pointSize(), 8);
}

TEST_F(EditSequenceFormTest, WithoutAWindowTheUserIsToldToChooseOne) {
    EXPECT_FALSE(EditSequence(nullptr, window.get()));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kNoEditorWindowMessage);
}

TEST_F(EditSequenceFormTest, PrintWritesOnePdfPage) {
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
    answerPath = QString::fromStdString(folder.file("editor.pdf"));
    modal = [](QDialog& dialog) {
        if (auto* form = qobject_cast<TEditSeqForm*>(&dialog)) {
            form->print();
            form->reject();
            return int(QDialog::Rejected);
        }
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        if (!options) return int(QDialog::Rejected);
        QComboBox* list = options->printerList();
        list->setCurrentIndex(list->count() - 1);
        emit list->activated(list->count() - 1);
        options->accept();
        return int(QDialog::Accepted);
    };
    window->action("actionEditSequence")->trigger();
    ASSERT_TRUE(std::filesystem::exists(answerPath.toStdString()));
    std::string info;
    if (FILE* pipe = popen(("pdfinfo '" + answerPath.toStdString() + "'").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) info.append(buffer, n);
        pclose(pipe);
    }
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
}

}  // namespace
}  // namespace korva
