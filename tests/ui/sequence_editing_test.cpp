#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdio>
#include <filesystem>

#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/ui/base_seq_window.h"
#include "platform/message_sink.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/composition_dialog.h"
#include "shell/ui/cross_link_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_dialogs.h"
#include "shell/ui/modification_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

QPushButton* button(QWidget& parent, const QString& text) {
    for (auto* b : parent.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A program folder of the test's own with the shipped files; the example library's first record is lysozyme,
// with four disulfide bridges.
class SequenceEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        qt::setModalRunnerForTesting([this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Rejected); });
        qt::setDialogHookForTesting([this](const qt::DialogRequest& request) -> std::optional<qt::DialogAnswer> {
            requests.push_back(request);
            if (answerPath.isEmpty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answerPath;
            return answer;
        });
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        library = folder.file("EXAMPLES.SEQ");
        window->openFile(library, true, 1);
        ASSERT_NE(window->activeSequenceWindow(), nullptr);
    }
    void TearDown() override {
        window.reset();
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        std::filesystem::current_path(launchFolder_);
    }
    tBaseSeq& sequence() { return *window->activeSequenceWindow(); }

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    std::function<int(QDialog&)> modal;
    std::vector<qt::DialogRequest> requests;
    QString answerPath;
    std::unique_ptr<MainWindow> window;
    std::string library;
    std::filesystem::path launchFolder_;
};

TEST_F(SequenceEditingTest, ModifiedResidueSurvivesSaveAndReload) {
    const MassTable& table = globalMassTable();
    const double before = ProteinMass(table, sequence().record(), kMonoMass);
    struct Edit { int position; const char* name; const char* composition; };
    for (const Edit& edit : {Edit{5, "Phosphoryl", "P1O3H1"}, Edit{9, "Heavy tag", "100.25"}}) {
        modal = [&](QDialog& dialog) {
            auto* modify = qobject_cast<TInsModif*>(&dialog);
            if (!modify) return int(QDialog::Rejected);
            dialog.findChild<QSpinBox*>("residueNumber")->setValue(edit.position);
            dialog.findChild<QLineEdit*>("name")->setText(edit.name);
            dialog.findChild<QLineEdit*>("composition")->setText(edit.composition);
            modify->accept();
            return modify->result();
        };
        window->action("actionModifyResidue")->trigger();
    }
    const SequenceRecord& record = sequence().record();
    EXPECT_TRUE(sequence().isChanged());
    ASSERT_EQ(record.modifications[0].position, 5);
    EXPECT_EQ(record.modifications[0].name, "Phosphoryl");
    EXPECT_EQ(record.modifications[1].position, 9);
    EXPECT_DOUBLE_EQ(record.modifications[1].mass[kAverageMass], 100.25);
    const double phospho = FormulaMasses(table.elements, "H1P1O3")[kMonoMass];
    EXPECT_NEAR(ProteinMass(table, record, kMonoMass), before + phospho + 100.25, 1e-6);
    const double average = ProteinMass(table, record, kAverageMass);

    window->action("actionSave")->trigger();
    EXPECT_FALSE(sequence().isChanged());
    const GroupSlot saved5 = record.modifications[0], saved9 = record.modifications[1];
    window->openFile(library, true, 1);
    const SequenceRecord& reloaded = sequence().record();
    ASSERT_NE(&reloaded, &record);
    for (int k : {0, 1}) {
        const GroupSlot& slot = reloaded.modifications[k];
        const GroupSlot& savedSlot = k == 0 ? saved5 : saved9;
        EXPECT_EQ(slot.position, savedSlot.position);
        EXPECT_EQ(slot.name, savedSlot.name);
        EXPECT_EQ(slot.formula, savedSlot.formula);
        for (int type : {kAverageMass, kMonoMass}) EXPECT_NEAR(slot.mass[type], savedSlot.mass[type], 1e-4) << k;
    }
    EXPECT_NEAR(ProteinMass(table, reloaded, kAverageMass), average, 1e-3);
    EXPECT_TRUE(reloaded.attributes[4] & kModifiedBit);
}

TEST_F(SequenceEditingTest, CrossLinksAreAddedReplacedAndDeleted) {
    ASSERT_EQ(sequence().record().linkFirst[3], 76);
    auto edit = [&](std::function<void(TEditLinksDlg&)> work) {
        modal = [&](QDialog& dialog) {
            auto* links = qobject_cast<TEditLinksDlg*>(&dialog);
            if (!links) return int(QDialog::Rejected);
            work(*links);
            links->accept();
            return int(QDialog::Accepted);
        };
        window->action("actionEditCrossLinks")->trigger();
    };
    edit([](TEditLinksDlg& dialog) {
        EXPECT_EQ(dialog.linkList()->count(), 4);
        EXPECT_EQ(dialog.linkList()->item(0)->text(), "Cys6-Cys127");
        EXPECT_EQ(dialog.residueChoice()->currentIndex(), globalMassTable().lookup[static_cast<uint8_t>('C')]);
        EXPECT_EQ(dialog.positionList()->count(), 8);
        dialog.positionList()->setCurrentRow(0);
        button(dialog, "&First <")->click();
        dialog.secondField()->setText("7");   // Glu7
        button(dialog, "&Add new")->click();
        EXPECT_EQ(dialog.linkList()->count(), 5);
        EXPECT_EQ(dialog.linkList()->item(4)->text(), "Cys6-Glu7");
    });
    const SequenceRecord& record = sequence().record();
    EXPECT_TRUE(sequence().isChanged());
    EXPECT_EQ(record.linkFirst[4], 6);
    EXPECT_EQ(record.linkSecond[4], 7);
    EXPECT_TRUE(sink.entries.size() == 1 && sink.entries[0].text == "Multiple occurrence of sequence position");

    edit([](TEditLinksDlg& dialog) {
        dialog.linkList()->setCurrentRow(4);
        EXPECT_EQ(dialog.firstField()->text(), "6");
        dialog.secondField()->setText("127");
        button(dialog, "&Replace")->click();
        dialog.linkList()->setCurrentRow(0);
        button(dialog, "&Delete")->click();
    });
    EXPECT_EQ(record.linkFirst[0], 30);
    EXPECT_EQ(record.linkSecond[3], 127);
    EXPECT_EQ(record.linkFirst[4], 0);
    EXPECT_TRUE(record.contentFlags & kHasCrossLinks);
}

TEST_F(SequenceEditingTest, PrintWritesTheSequenceReportToPdf) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    answerPath = QString::fromStdString(folder.file("lysozyme.pdf"));
    modal = [](QDialog& dialog) {
        if (qobject_cast<PrintSequenceDialog*>(&dialog)) {
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                if (box->text() == "&Mark 10") box->setChecked(true);
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                if (radio->text() == "&One-letter code") radio->setChecked(true);
            return int(QDialog::Accepted);
        }
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        if (!options) return int(QDialog::Rejected);
        QComboBox* list = options->printerList();
        list->setCurrentIndex(list->count() - 1);
        emit list->activated(list->count() - 1);
        options->accept();
        return int(QDialog::Accepted);
    };
    window->action("actionPrint")->trigger();
    ASSERT_TRUE(std::filesystem::exists(answerPath.toStdString()));
    std::string text;
    if (FILE* pipe = popen(("pdftotext -layout '" + answerPath.toStdString() + "' -").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    for (const char* expected : {"Sequence: [P00698] Lysozyme C (hen egg white)", "KORVA32 7.00.1",
                                 "KVFGRCELAA AMKRHGLDNY RGYSLGNWVC", "page 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(SequenceEditingTest, WindowClosedWhileItsReportPrintsLeavesTheJobWhole) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    const std::string pdf = folder.file("closed.pdf");
    modal = [](QDialog& dialog) {
        if (qobject_cast<PrintSequenceDialog*>(&dialog)) {
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                if (radio->text() == "&One-letter code") radio->setChecked(true);
            return int(QDialog::Accepted);
        }
        auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog);
        if (!options) return int(QDialog::Rejected);
        emit options->printerList()->activated(options->printerList()->count() - 1);
        options->accept();
        return int(QDialog::Accepted);
    };
    // The abort box lets events run once the job has begun: the user closes the window then.
    QPointer<QWidget> frame = sequence().parentWidget();
    qt::setDialogHookForTesting([&](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
        qt::DialogAnswer answer;
        answer.path = QString::fromStdString(pdf);
        return answer;
    });
    window->action("actionPrint")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string text;
    if (FILE* pipe = popen(("pdftotext '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    EXPECT_NE(text.find("QAWIRGCRL"), std::string::npos) << text;
}

TEST_F(SequenceEditingTest, CompositionCalculatorBuildsTheFormula) {
    QString caption, formula, masses;
    modal = [&](QDialog& dialog) {
        auto* compose = qobject_cast<TedComposDlg*>(&dialog);
        if (!compose) return int(QDialog::Rejected);
        const ElementTable& elements = globalMassTable().elements;
        compose->counter(elements.slotOf("H"))->setValue(-2);
        compose->counter(elements.slotOf("O"))->setValue(1);
        caption = dialog.windowTitle();
        masses = compose->massText();
        formula = QString::fromStdString(compose->formula());
        return int(QDialog::Accepted);
    };
    window->action("actionCompositionCalculator")->trigger();
    EXPECT_EQ(caption, "Elemental composition -H2+O1");
    EXPECT_EQ(formula, "-H2+O1");
    EXPECT_EQ(masses, QString::fromStdString(
        [] { const MassTriple m = FormulaMasses(globalMassTable().elements, "-H2+O1"); char t[40]; std::snprintf(t, sizeof t, "%9.4f /%9.4f", m[kAverageMass], m[kMonoMass]); return std::string(t); }()));
}

TEST_F(SequenceEditingTest, ModificationFileLoadsIntoTheListOfWhatFitsTheResidue) {
    // Lysozyme starts with K: the file's lysine and N-terminal entries are offered there.
    answerPath = QString::fromStdString(folder.file("COMMON.MOD"));
    TInsModif dialog(&sequence().record(), 1);
    button(dialog, "&Load modif. db")->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, qt::DialogRequest::Kind::OpenFile);
    bool named = false;
    for (auto* label : dialog.findChildren<QLabel*>()) named |= label->text() == "Current database: COMMON.MOD";
    EXPECT_TRUE(named);
    auto* list = dialog.findChild<QListWidget*>("modifications");
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
    EXPECT_EQ(shown.front(), "None");
    EXPECT_TRUE(shown.contains("Acetyl"));
    EXPECT_FALSE(shown.contains("Phospho"));
    list->setCurrentRow(shown.indexOf("Acetyl"));
    button(dialog, "&Select modif.")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("name")->text(), "Acetyl");
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("composition")->text().endsWith("C2H2O1"));
    dialog.reject();
    EXPECT_EQ(dialog.result(), kInsModifCancel);
}

TEST_F(SequenceEditingTest, ModificationDialogWithoutRecordHidesPanelsAndReplacing) {
    TInsModif dialog(nullptr, 3, 'S', 8);
    EXPECT_FALSE(dialog.findChild<QSpinBox*>("residueNumber")->isEnabled());
    EXPECT_FALSE(button(dialog, "&Replace residue")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("colourPanel1")->isVisibleTo(&dialog));
    dialog.updateQuickMenu();
    for (QAction* action : dialog.quickMenu()->actions())
        if (action->isVisible()) { EXPECT_TRUE(action->isEnabled()) << action->text().toStdString(); }
    // The MS/MS caller gets the slot; a composition read otherwise than written keeps the dialog open.
    dialog.findChild<QLineEdit*>("name")->setText("Methyl");
    dialog.findChild<QLineEdit*>("composition")->setText("CH3");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(sink.entries.size(), 1u);
    dialog.findChild<QLineEdit*>("composition")->setText("C1H2");
    dialog.accept();
    EXPECT_EQ(dialog.result(), kInsModifOk);
    EXPECT_EQ(dialog.slot().formula, "C1H2");
    EXPECT_EQ(dialog.slot().position, 3);
}

}  // namespace
}  // namespace korva
