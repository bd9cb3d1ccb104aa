// The HPLC trace opened from a peptide window (its command and its button, the window reused), the typed
// peptide, a changed model with "&Recalc", and the offset of the scales across redraws.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "core/mass_table.h"
#include "core/ui/window_factory.h"
#include "digest/hplc_trace.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/hplc_trace_window.h"
#include "digest/ui/peptide_table_window.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "shell/ui/sequence_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

class HplcTraceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
    }
    void TearDown() override {
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::HplcTrace);
        std::filesystem::current_path(launchFolder_);
    }
    TPeptideForm* digest(tBaseSeq* sequence) {
        DigestRequest request;
        request.enzymeName = "Lys-C";
        request.specificity = "/K";
        qt::ChildWindow* made = sequence->openChild(1, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), 1);
        });
        return qobject_cast<TPeptideForm*>(made);
    }
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(HplcTraceWindow, OpensFromThePeptideWindowAndRedrawsOnItsTriggers) {
    window->openFile(folder.write("trace.fasta", ">trace\nWVTFISLLFLFSSAYSKDLGEEHFKGGK\n"), true);
    QApplication::processEvents();
    tBaseSeq* protein = window->activeSequenceWindow();
    ASSERT_NE(protein, nullptr);
    TPeptideForm* peptides = digest(protein);
    ASSERT_NE(peptides, nullptr);
    QAction* command = peptides->command(QStringLiteral("HPLC chromatogram"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    auto* trace = qobject_cast<THPLCchart*>(peptides->child(kPeptideHplcSlot));
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->windowTitle(), "HPLC trace [Lys-C] trace");
    ASSERT_EQ(trace->chart()->series().size(), 3);
    EXPECT_EQ(trace->chart()->series()[0]->name(), "A214");
    // The button shows the same window again.
    auto* button = peptides->findChild<QPushButton*>(QStringLiteral("HPLCbtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(peptides->child(kPeptideHplcSlot), trace);

    // The drawn series are the engine's, point t at t / 60 minutes.
    const TraceSeries& a280 = trace->series()[2];
    int top = 0;
    for (int t = 1; t <= kTracePoints; ++t)
        if (a280.signal[t] > a280.signal[top]) top = t;
    ASSERT_GT(top, 0);
    EXPECT_EQ(a280.signal[top], 30);   // WVTFISLLFLFSSAYSK: 24 W + 6 Y
    EXPECT_EQ(trace->drawnValue(2, top), 30);

    // Offset: on, redrawn by a typed peptide, off again; never below the signal.
    trace->offsetAction()->trigger();
    EXPECT_TRUE(trace->offset());
    EXPECT_EQ(trace->drawnValue(2, top), 45);
    EXPECT_EQ(trace->drawnValue(0, 1), 30);
    trace->setPeptideText(QStringLiteral("ylyeiar"));
    EXPECT_EQ(trace->peptideEdit()->text(), "YLYEIAR");
    ASSERT_TRUE(trace->typed().drawn());
    EXPECT_EQ(trace->drawnValue(2, top), 45);
    const int typedSecond = *TraceSecond(*trace->typed().retention);
    EXPECT_EQ(trace->series()[2].hit[typedSecond], 0);
    EXPECT_GE(trace->drawnValue(2, typedSecond), 12 + 15);
    trace->offsetAction()->trigger();
    EXPECT_FALSE(trace->offset());
    EXPECT_EQ(trace->drawnValue(2, top), 30);
    EXPECT_EQ(trace->drawnValue(0, 1), 0);
    trace->setPeptideText(QString());
    EXPECT_FALSE(trace->typed().drawn());

    // A changed model ticks "&Recalc" and moves the peaks to the model's seconds.
    RetentionModel slower = DefaultRetentionModel();
    slower.constant[kRetentionT0] = 5.0;
    EXPECT_FALSE(trace->recalcBox()->isChecked());
    trace->setModel(slower);
    EXPECT_TRUE(trace->recalcBox()->isChecked());
    const double minutes = *PredictRetention(slower, "WVTFISLLFLFSSAYSK",
                                             peptides->peptides().peptides.front().mass[kAverageMass]);
    EXPECT_EQ(trace->series()[2].hit[*TraceSecond(minutes)], peptides->peptides().peptides.front().number);

    // Imported lists: one A214 series per open peptide window, in window order, titled with 12 characters.
    window->openFile(folder.write("second.fasta", ">a_long_second_name\nGGWWKAAYK\n"), true);
    QApplication::processEvents();
    tBaseSeq* other = window->activeSequenceWindow();
    ASSERT_NE(other, protein);
    ASSERT_NE(digest(other), nullptr);
    trace->importButton()->click();
    ASSERT_EQ(trace->series().size(), 2u);
    EXPECT_EQ(trace->series()[0].title, "trace");
    EXPECT_EQ(trace->series()[1].title, "a_long_secon");
    EXPECT_EQ(trace->chart()->series().size(), 2);
    EXPECT_EQ(trace->chart()->series()[1]->name(), "a_long_secon");
    trace->importButton()->click();
    EXPECT_EQ(trace->series().size(), 3u);

    // Hover, table and picture show what is drawn (the peaks have moved with the model).
    top = 0;
    for (int t = 1; t <= kTracePoints; ++t)
        if (trace->series()[2].signal[t] > trace->series()[2].signal[top]) top = t;
    ASSERT_GT(top, 0);
    EXPECT_EQ(trace->hoverText(2, top / 60.0), QStringLiteral("Peptide %1").arg(trace->series()[2].hit[top]));
    EXPECT_EQ(trace->hoverText(2, 0.5), QString());
    const std::string table = trace->tableText();
    EXPECT_EQ(table.rfind("series\tsecond\tminutes\tsignal\tpeptide\n", 0), 0u);
    EXPECT_NE(table.find("A280\t" + std::to_string(top) + "\t"), std::string::npos);
    trace->copyTable();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), table);
    ASSERT_TRUE(trace->writeTable(folder.file("trace.tsv")));
    ASSERT_TRUE(trace->writePicture(QString::fromStdString(folder.file("trace.svg"))));
    ASSERT_TRUE(trace->writePicture(QString::fromStdString(folder.file("trace.png"))));
    EXPECT_GT(std::filesystem::file_size(folder.file("trace.svg")), 1000u);
    EXPECT_FALSE(QImage(QString::fromStdString(folder.file("trace.png"))).isNull());

    // Every peptide's place carries its number; the print holds the chart.
    std::set<std::pair<int, int>> hits;   // one mark per peptide and second, however many series place it there
    for (size_t k = 0; k < trace->series().size(); ++k)
        for (int t = 1; t <= kTracePoints; ++t)
            if (trace->series()[k].hit[t] != 0) hits.insert({trace->series()[k].hit[t], t});
    ASSERT_EQ(trace->hitMarks().size(), static_cast<qsizetype>(hits.size()));
    EXPECT_TRUE(trace->hitMarks().contains(QString::number(trace->series()[2].hit[top])));
    ASSERT_TRUE(trace->printToPdf(QString::fromStdString(folder.file("trace.pdf"))));
    EXPECT_EQ(test::readFile(folder.file("trace.pdf")).substr(0, 5), "%PDF-");

    // New masses: the peptide window recomputes and the trace follows with its list (Recalc predicts by mass).
    const MassTable saved = globalMassTable();
    ASSERT_TRUE(AdjustElementCount(globalMassTable(), 'W', "C", 8));
    qt::router().sendToAllChildren({qt::Notification::MassesChanged, 0, 0, {}});
    QApplication::processEvents();
    const PeptideRecord& first = peptides->peptides().peptides.front();
    const double moved = *PredictRetention(slower, "WVTFISLLFLFSSAYSK", first.mass[kAverageMass]);
    EXPECT_EQ(trace->series()[2].hit[*TraceSecond(moved)], first.number);
    globalMassTable() = saved;

    if (const char* shots = std::getenv("KORVA_SCREENSHOTS")) {
        // Inside the document area the frame sets the size.
        (trace->parentWidget() ? trace->parentWidget() : trace)->resize(820, 540);
        trace->show();
        QApplication::processEvents();
        trace->grab().save(QString::fromLocal8Bit(shots) + "/hplc_trace.png");
    }
}

}  // namespace
}  // namespace korva
