// The Cys cross-link prediction opened from a peptide window: the half-cystine check, every control recomputing
// the grid, and the copy.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <memory>

#include "core/mass_table.h"
#include "core/ui/window_factory.h"
#include "digest/ui/digest_commands.h"
#include "digest/ui/peptide_table_window.h"
#include "ms/ui/cys_link_form.h"
#include "ms/ui/ms_commands.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Runs a full main window over a scratch copy of the test data folder. The digest and mass
// spectrometry commands are registered after the window is shown.
class CysLinkForm : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApplication();
        // Saved so TearDown can restore the working directory and keep any change made during a
        // test out of later ones.
        launchFolder_ = std::filesystem::current_path();
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        // The main window is given the scratch copy's korva3, so the originals in the data folder
        // are never touched.
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        RegisterDigestCommands();
        RegisterMassSpectrometryCommands();
    }
    void TearDown() override {
        // The window is destroyed first, then the factory entries for the peptide and cross-link
        // kinds are removed.
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::CysCrossLinks);
        std::filesystem::current_path(launchFolder_);
    }
    TPeptideForm* digest() {
        // Trypsin with one missed cleavage splits ACKGCRFCKLLCEKWCR into ACK, GCR, FCK, LLCEK and
        // WCR, each with one Cys. It also gives the four joined neighbours, such as ACKGCR, each
        // with two.
        window->openFile(folder.write("ss.fasta", ">ss\nACKGCRFCKLLCEKWCR\n"), true);
        QApplication::processEvents();
        tBaseSeq* sequence = window->activeSequenceWindow();
        if (!sequence) return nullptr;
        DigestRequest request;
        request.enzymeName = "Trypsin";
        request.specificity = "/K/R-\\P";
        request.partials = 1;
        // openChild gets slot 1 and a factory. The factory digests the window's record and moves
        // the peptides and the result into the new peptide window.
        qt::ChildWindow* made = sequence->openChild(1, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), 1);
        });
        return qobject_cast<TPeptideForm*>(made);
    }
    // Declared before scoped, so the sink outlives the scope that points at it.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(CysLinkForm, OpensFromThePeptideWindowAndEveryControlRecomputes) {
    TPeptideForm* peptides = digest();
    ASSERT_NE(peptides, nullptr);
    QAction* command = peptides->command(QStringLiteral("Predict SS cross-links"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    // The cross-link form is looked up among the peptide window's children.
    auto* form = qobject_cast<TxLinkForm*>(peptides->child(9));
    ASSERT_NE(form, nullptr);
    // Five single-Cys peptides and four one-missed extensions, none combined with a part of itself.
    const size_t pairs = form->prediction().rows.size();
    EXPECT_EQ(form->grid()->rowCount(), static_cast<int>(pairs));
    EXPECT_EQ(form->entriesLabel()->text(), QStringLiteral("%1 entries").arg(pairs));
    // No row may combine overlapping peptides, such as ACK with ACKGCR. Each pair must end before
    // the other starts.
    for (const CysCombination& row : form->prediction().rows)
        for (int i = 0; i < row.peptides; ++i)
            for (int j = i + 1; j < row.peptides; ++j) {
                const CysPeptide& a = form->prediction().peptides[row.members[i]];
                const CysPeptide& b = form->prediction().peptides[row.members[j]];
                EXPECT_TRUE(a.end < b.start || b.end < a.start) << CysLabel(row);
            }
    // Allowing groups of four adds rows; requiring an even Cys count then removes the rows with an
    // odd count.
    form->maxGroup()->button(4)->click();
    EXPECT_GT(form->prediction().rows.size(), pairs);
    const size_t four = form->prediction().rows.size();
    form->evenBox()->setChecked(true);
    EXPECT_LT(form->prediction().rows.size(), four);
    for (const CysCombination& row : form->prediction().rows) EXPECT_EQ(row.cys % 2, 0);
    // Both bounds are exclusive in the checks: every remaining average mass lies strictly between
    // 800 and 1500.
    form->lowBox()->setValue(800);
    form->highBox()->setValue(1500);
    for (const CysCombination& row : form->prediction().rows) {
        EXPECT_GT(row.average, 800);
        EXPECT_LT(row.average, 1500);
    }
    EXPECT_EQ(form->grid()->rowCount(), static_cast<int>(form->prediction().rows.size()));
    const std::string text = form->copyText();
    // rfind at position 0 matches only a prefix, so this checks that the header line starts the
    // copy.
    EXPECT_EQ(text.rfind("#\tAv. mass\tMo. mass\tPep.\tCys\tPeptides\r\n", 0), 0u);
    // The command raises the window it made rather than making a second one.
    command->trigger();
    QApplication::processEvents();
    EXPECT_EQ(peptides->child(9), form);
}

TEST_F(CysLinkForm, RefusesWhenCysIsNotAHalfCystine) {
    TPeptideForm* peptides = digest();
    ASSERT_NE(peptides, nullptr);
    // The global mass table is changed in place through const_cast. The whole mass triple is saved
    // so it can be put back.
    MassEntry& cys = const_cast<MassEntry&>(globalMassTable().entryFor('C'));
    const MassTriple saved = cys.mass;
    cys.mass[kAverageMass] = 103.14;   // reduced: a free thiol
    peptides->command(QStringLiteral("Predict SS cross-links"))->trigger();
    QApplication::processEvents();
    // Restored before any assertion, so a failing check cannot leave the altered mass for later
    // tests.
    cys.mass = saved;
    // No form was made, and the refusal went to the sink.
    EXPECT_EQ(peptides->child(9), nullptr);
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_NE(sink.entries.back().text.find("Sorry can only calculate disulfide bridges"), std::string::npos);
}

}  // namespace
}  // namespace korva
