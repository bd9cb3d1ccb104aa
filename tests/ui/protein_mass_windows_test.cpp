// The protein mass search and the peptide list search windows driven as a user would: a database chosen, a search
// on the worker, a hit opened and printed; peptides and masses loaded, both searches, relisting, save and print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTabWidget>

#include <cstdlib>

#include "core/mass_table.h"
#include "core/pending_sequence.h"
#include "dbsearch/digest_database.h"
#include "dbsearch/ui/peptide_list_window.h"
#include "dbsearch/ui/protein_mass_dialog.h"
#include "platform/message_sink.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// Saves a grab only when KORVA_SCREENSHOT_DIR is set; otherwise it does nothing.
void shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("KORVA_SCREENSHOT_DIR"))
        widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

void putInt(std::string& out, int32_t v) {
    // Writes the four bytes low byte first; for example, 1000 becomes E8 03 00 00.
    for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// A digest database written by hand, so that protein masses sit where the test wants them: one peptide each.
std::string writeDatabase(test::ScratchFolder& folder, const std::vector<std::pair<int32_t, std::string>>& proteins) {
    std::string fasta, nam, da2;
    for (size_t p = 0; p < proteins.size(); ++p) {
        // The offset of the entry's '>' in the FastA text goes into its name record, which ties
        // the record to the sequence.
        const uint64_t offset = fasta.size();
        fasta += ">P" + std::to_string(p + 1) + " protein " + std::to_string(p + 1) + "\n" + proteins[p].second + "\n";
        const std::vector<uint8_t> rec =
            EncodeNamRecord({"P" + std::to_string(p + 1), "protein " + std::to_string(p + 1), 1, offset}, false);
        nam.append(rec.begin(), rec.end());
        // Each protein gets four little-endian int32 values in the DA2 file, with its mass as the
        // second.
        putInt(da2, 1);
        putInt(da2, proteins[p].first);
        putInt(da2, 1000), putInt(da2, 999);
    }
    DigestInfo info;
    info.databaseType = "KORVA 3.0";
    info.databaseKind = "FastA";
    info.entries = static_cast<int32_t>(proteins.size());
    info.dataFiles = {folder.write("pm.fasta", fasta)};
    info.enzyme = "Trypsin";
    info.condition = "/K/R-\\P";
    info.massKind = "ave/mono";
    // The .INF, .NAM and .DA2 files share the base name "PM", which is returned without an
    // extension.
    folder.write("PM.INF", WriteDigestInfoText(info));
    folder.write("PM.NAM", nam);
    folder.write("PM.DA2", da2);
    return folder.file("PM");
}

TEST(ProteinMassWindow, SearchesOnTheWorkerOpensAHitAndPrints) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    const std::string base = writeDatabase(folder, {{50'000'000, "AKWVTFISLLR"},
                                                    {50'002'500, "GKWVTFISLLR"},
                                                    {60'000'000, "MKWVTFISLLR"}});
    bool opened = false;
    TProtMsInpDlg::Hooks hooks;
    hooks.openPending = [&] { opened = true; };
    hooks.digestFolder = folder.path();
    TProtMsInpDlg dialog(defaultMassTable(), hooks);

    // Without a database nothing can be searched; a folder without the ".NAM" is no database.
    EXPECT_FALSE(dialog.findChild<QWidget*>("searchButton")->isEnabled());
    // "none" has no .NAM file, so the call is refused with one Error message.
    EXPECT_FALSE(dialog.setDatabase(folder.file("none.DA2")));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
    ASSERT_TRUE(dialog.setDatabase(base + ".DA2"));
    EXPECT_TRUE(dialog.findChild<QWidget*>("searchButton")->isEnabled());

    dialog.setMass(1000, 10);
    dialog.startSearch();
    // The oversized deviation is refused before any work starts, so no search is running.
    EXPECT_FALSE(dialog.searching());
    EXPECT_EQ(sink.entries.back().text, "Deviation too high");

    // Masses are stored in thousandths. P1 at 50,000 and P2 at 50,002.5 lie within 5 of 50,001,
    // while P3 at 60,000 does not, giving two hits.
    dialog.setMass(50'001, 5);
    dialog.startSearch();
    // Blocks until the worker is done, so the result and the hit list are filled before they are
    // checked.
    dialog.waitForSearch();
    ASSERT_TRUE(dialog.result().ok);
    ASSERT_EQ(dialog.hitList()->count(), 2);
    // Closest first: P1 lies 1 Da below, P2 1.5 Da above.
    EXPECT_EQ(dialog.result().hits[0].name.accession, "P1");
    EXPECT_EQ(dialog.hitList()->item(0)->text().toStdString(), ProteinMassLine(1, dialog.result().hits[0]));
    EXPECT_EQ(dialog.statusText().toStdString(), "3 proteins searched - 2 hits");

    dialog.show();
    shoot(dialog, "protein_mass_search.png");
    dialog.hitList()->setCurrentRow(1);
    // Row 1 is P2. Its sequence becomes the pending record and the openPending hook fires.
    dialog.retrieve();
    EXPECT_TRUE(opened);
    const SequenceRecord& pending = PendingSequence().record;
    EXPECT_EQ(pending.sequence(), "GKWVTFISLLR");

    const QString pdf = QString::fromStdString(folder.file("hits.pdf"));
    ASSERT_TRUE(dialog.printToPdf(pdf));
    // Only the PDF magic at the start of the file is checked.
    EXPECT_EQ(test::readFile(folder.file("hits.pdf")).substr(0, 5), "%PDF-");
}

TEST(PeptideListWindow, LoadsSearchesRelistsSavesAndPrints) {
    test::guiApplication();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    test::ScratchFolder folder;
    TSrcPepLstDlg window(defaultMassTable());
    EXPECT_FALSE(window.findChild<QWidget*>("searchPeptidesButton")->isEnabled());

    // A wrapped FastA entry is one peptide of all its lines.
    ASSERT_TRUE(window.loadPeptideFile(folder.write("peptides.fasta", ">first\nPEP\nTIDE\n>second\nAAAAK\n")));
    ASSERT_EQ(window.peptides().size(), 2u);
    EXPECT_EQ(window.peptides()[0].sequence, "PEPTIDE");
    EXPECT_EQ(window.statusText(), "FastA file. 2 peptides loaded");
    const QString averageList = window.pageText(TSrcPepLstDlg::PeptidePage);
    // Switching to monoisotopic masses relists the peptide page, so its text must differ from the
    // average list.
    window.setMono(true);
    EXPECT_NE(window.pageText(TSrcPepLstDlg::PeptidePage), averageList);
    EXPECT_TRUE(window.pageText(TSrcPepLstDlg::PeptidePage).contains(" 1  799.36 PEPTIDE"));

    EXPECT_FALSE(window.loadPeptideFile(folder.file("missing.txt")));
    EXPECT_EQ(sink.entries.back().text, "File not found or unknown file format");

    // PEPTIDE [M+H]+ 800.3672 and its stretch PEPT [M+H]+ 443.2136 (mono).
    ASSERT_TRUE(window.loadMassFile(folder.write("masses.txt", "800.3672\n443.2136\n")));
    EXPECT_EQ(window.masses().size(), 2u);
    EXPECT_TRUE(window.pageText(TSrcPepLstDlg::MassPage).startsWith(" Input mass list\n   800.367\n"));
    window.setIonForm(IonForm::ProtonAdded);
    window.setPrecision(20);
    // Without the flag only whole peptides match: 800.3672 finds PEPTIDE and 443.2136 finds
    // nothing.
    window.search(false);
    EXPECT_EQ(window.pages()->currentIndex(), TSrcPepLstDlg::ResultPage);
    EXPECT_EQ(window.result().hits.size(), 1u);
    EXPECT_TRUE(window.pageText(TSrcPepLstDlg::ResultPage).contains("443.214 no hits"));
    // With the flag set, PEPT is also found for the second mass, giving at least two hits.
    window.search(true);
    ASSERT_GE(window.result().hits.size(), 2u);
    EXPECT_TRUE(window.pageText(TSrcPepLstDlg::ResultPage).contains("PEPT\n"));

    window.show();
    shoot(window, "peptide_list_search.png");
    ASSERT_TRUE(window.saveTo(folder.file("results.txt")));
    std::string lines;
    for (const std::string& line : window.result().lines) lines += line + "\n";
    // The saved file must be exactly the result lines, each ended by "\n".
    EXPECT_EQ(test::readFile(folder.file("results.txt")), lines);
    // A missing folder makes saving fail with an Error message.
    EXPECT_FALSE(window.saveTo(folder.file("no/such/folder/results.txt")));
    EXPECT_EQ(sink.entries.back().kind, MessageKind::Error);
    window.copyResults();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("PEPT\n"));
    ASSERT_TRUE(window.printToPdf(QString::fromStdString(folder.file("list.pdf"))));
    EXPECT_EQ(test::readFile(folder.file("list.pdf")).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace korva
