// The sequence information dialog, offscreen: opened on its page from every command of the sequence window,
// "+"/"-", the copied texts and picture, printing to PDF, the 70 kDa refusal, and the user's pK set untouched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "core/sequence_record.h"
#include "core/settings.h"
#include "core/ui/window_factory.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/stick_chart.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/sequence_info_dialog.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

class SequenceInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea(host.get());
        host->setCentralWidget(area);
        host->resize(1000, 700);
        host->show();
        qt::router().attach(host.get(), area);
        savedSettings = globalSettings();
        globalSettings().defaults.advanced = 2;   // pK set 3 chosen by the user
        globalSettings().folders.systemFolder = test::dataFolder();
        RegisterSequenceInformation(windowFactory());
        qt::setModalRunnerForTesting([this](QDialog& dialog) {
            if (auto* info = qobject_cast<TSeqInfoDlg*>(&dialog)) {
                ++opened;
                page = info->currentPage();
                if (work) work(*info);
            }
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override {
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        windowFactory().remove(WindowKind::SequenceInformation);
        EXPECT_EQ(globalSettings().defaults.advanced, 2);
        globalSettings() = savedSettings;
        host.reset();
    }

    // Two chains, a phosphoserine, a disulfide across them and two underlined residues.
    TSeqWindow* openTwoChains() {
        ResetPendingSequence(globalMassTable().terminals, "New sequence");
        SequenceRecord& record = PendingSequence().record;
        record.name = "Two chains";
        SetResidues(record, "MKWVTFISLLCSAY-GDECKSAHRW");
        AssignChains(record, false);
        GroupSlot phospho;
        SetGroupFormula(phospho, globalMassTable().elements, "Phosphoryl", "P1O3H1");
        phospho.position = 12;
        AddModification(record, phospho);
        AddCrossLink(record, 11, 19);
        record.attributes[0] |= kUnderlineBit;
        record.attributes[1] |= kUnderlineBit;
        auto* window = new TSeqWindow;
        qt::ChildWindow::showInArea(window);
        QApplication::processEvents();
        return window;
    }

    static QAction* find(const QMenu* menu, const QString& caption) {
        for (QAction* action : menu->actions())
            if (action->text() == caption) return action;
        return nullptr;
    }

    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    Settings savedSettings;
    int opened = 0;
    SequenceInfoPage page = SequenceInfoPage::Isotope;
    std::function<void(TSeqInfoDlg&)> work;
};

TEST_F(SequenceInfoDialogTest, EveryCommandOpensItsPage) {
    TSeqWindow* window = openTwoChains();
    struct Opener {
        const char* menu;
        const char* caption;
        SequenceInfoPage page;
    };
    const Opener openers[] = {
        {"infoMenu", "&Sequence info...", SequenceInfoPage::Sequence},
        {"infoMenu", "&Composition...", SequenceInfoPage::Composition},
        {"infoDropDownMenu", "Sequence", SequenceInfoPage::Sequence},
        {"infoDropDownMenu", "Composition", SequenceInfoPage::Composition},
        {"infoDropDownMenu", "Mass values", SequenceInfoPage::MassValues},
        {"infoDropDownMenu", "Calculations", SequenceInfoPage::Calculations},
    };
    for (const Opener& opener : openers) {
        auto* menu = window->findChild<QMenu*>(QString::fromLatin1(opener.menu));
        ASSERT_NE(menu, nullptr) << opener.menu;
        QAction* action = find(menu, QString::fromLatin1(opener.caption));
        ASSERT_NE(action, nullptr) << opener.caption;
        emit menu->aboutToShow();
        EXPECT_TRUE(action->isEnabled()) << opener.caption;
        const int before = opened;
        action->trigger();
        EXPECT_EQ(opened, before + 1) << opener.caption;
        EXPECT_EQ(page, opener.page) << opener.caption;
        EXPECT_FALSE(window->property(kSequenceInfoPageProperty).isValid());
    }
    // The info button carries no page: the first.
    page = SequenceInfoPage::Isotope;
    window->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    EXPECT_EQ(page, SequenceInfoPage::Sequence);
}

TEST_F(SequenceInfoDialogTest, PagesShowTheRecord) {
    TSeqWindow* window = openTwoChains();
    work = [](TSeqInfoDlg& dialog) {
        const SequenceInfo& info = dialog.info();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sequence information  -  Two chains"));
        EXPECT_EQ(info.residues, 24);
        EXPECT_EQ(info.chains, 2);
        EXPECT_EQ(info.modifications, 1);
        EXPECT_EQ(info.crossLinks, 1);
        EXPECT_EQ(info.counts.underlined, 2);
        ASSERT_EQ(dialog.tabs()->count(), 5);
        EXPECT_EQ(dialog.tabs()->tabText(4), QStringLiteral("Isotope"));
        // The composition grid's three blocks of seven rows, and a slice per group present.
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("compositionGrid"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->rowCount(), 7);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Xxx"));
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("Pro"));
        auto* pie = static_cast<QPieSeries*>(dialog.pieChart()->chart()->series().first());
        EXPECT_EQ(pie->count(), 7);
        // "+"/"-": the sign of every ion.
        EXPECT_EQ(dialog.ionTable()->item(2, 0)->text(), QStringLiteral("MH3+"));
        dialog.findChild<QPushButton*>(QStringLiteral("ionSign"))->click();
        EXPECT_TRUE(dialog.negative());
        EXPECT_EQ(dialog.ionTable()->item(2, 0)->text(), QStringLiteral("MH3-"));
        EXPECT_EQ(dialog.ionTable()->item(2, 2)->text().trimmed().toDouble(),
                  std::round((info.monoMass - 3 * 1.00727647) / 3 * 1e4) / 1e4);
        // Calculations: no print or copy; 1 ng at the record's mass.
        dialog.showPage(SequenceInfoPage::Calculations);
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("sequenceInfoCopy"))->isVisible());
        dialog.conversionChoice()->setCurrentIndex(3);
        dialog.amountInput()->setText(QStringLiteral("1"));
        EXPECT_TRUE(dialog.conversionResult()->text().endsWith(QStringLiteral(" fmol")));
        // The isotope page lists round(M / 1000) + 12 peaks with a bar each, at the lightest mass upward.
        dialog.showPage(SequenceInfoPage::Isotope);
        const int rows = dialog.isotopeTable()->rowCount();
        EXPECT_EQ(rows, static_cast<int>(std::lround(info.monoMass / 1000)) + 12);
        EXPECT_EQ(dialog.isotopeChart()->seriesCount(), 1);
        EXPECT_NEAR(dialog.isotopeTable()->item(0, 0)->text().toDouble(), info.monoMass, 0.051);
    };
    window->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(SequenceInfoDialogTest, CopiesEachPageAndPrintsIt) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    TSeqWindow* window = openTwoChains();
    test::ScratchFolder folder;
    work = [&](TSeqInfoDlg& dialog) {
        QClipboard* clipboard = QApplication::clipboard();
        dialog.showPage(SequenceInfoPage::Composition);
        dialog.copyToClipboard();
        EXPECT_TRUE(clipboard->text().startsWith(QStringLiteral("Amino acid composition:\n\nRes   #   %\n")));
        dialog.showPage(SequenceInfoPage::MassValues);
        dialog.copyToClipboard();
        EXPECT_EQ(clipboard->text().count(QLatin1Char('\n')), 31);
        // The isotope page asks: No copies the list, Yes the picture.
        dialog.showPage(SequenceInfoPage::Isotope);
        sink.scriptAnswers({MessageAnswer::No, MessageAnswer::Yes});
        dialog.copyToClipboard();
        EXPECT_TRUE(clipboard->text().startsWith(QStringLiteral("Mass\tAbund.\tRelative(%)\n")));
        dialog.copyToClipboard();
        const QMimeData* data = clipboard->mimeData();
        EXPECT_TRUE(data->hasImage());
        EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));

        // Printing the sequence page into a PDF file.
        dialog.showPage(SequenceInfoPage::Sequence);
        qt::setModalRunnerForTesting([](QDialog& options) {
            if (auto* print = qobject_cast<qt::TPrintOptDlg*>(&options)) {
                QComboBox* list = print->printerList();
                const int index = list->findText(qt::kPdfFileEntry);
                list->setCurrentIndex(index);
                emit list->activated(index);
                print->done(QDialog::Accepted);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        qt::setDialogHookForTesting([&](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            qt::DialogAnswer answer;
            answer.path = QString::fromStdString(folder.file("info.pdf"));
            return answer;
        });
        dialog.print();
    };
    window->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    EXPECT_EQ(opened, 1);
    int copied = 0;
    for (const RecordingSink::Entry& entry : sink.entries) copied += entry.text == "Sequence info copied to clipboard";
    EXPECT_EQ(copied, 4);
    ASSERT_TRUE(std::filesystem::exists(folder.file("info.pdf")));
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        const std::string text = test::commandOutput("pdftotext -layout '" + folder.file("info.pdf") + "' -");
        EXPECT_NE(text.find("Number of residues: 24"), std::string::npos) << text;
        EXPECT_NE(text.find("Sequence information"), std::string::npos);
    }
}

TEST_F(SequenceInfoDialogTest, SeventyKilodaltonsAreRefusedOnTheIsotopePage) {
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    ResetPendingSequence(globalMassTable().terminals, "New sequence");
    SetResidues(PendingSequence().record, std::string(620, 'W'));   // 115 kDa
    auto* window = new TSeqWindow;
    qt::ChildWindow::showInArea(window);
    work = [](TSeqInfoDlg& dialog) {
        dialog.showPage(SequenceInfoPage::Isotope);
        EXPECT_EQ(dialog.isotopeTable()->rowCount(), 0);
    };
    window->findChild<QToolButton*>(QStringLiteral("infoButton"))->click();
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries.front().text, "Sorry\rProtein is too big (> 70 kDa)");
    EXPECT_EQ(sink.entries.front().kind, MessageKind::Information);
}

}  // namespace
}  // namespace korva
