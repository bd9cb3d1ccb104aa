// The peptide window offscreen, opened from a sequence window of a main window: its columns and their popup,
// superscripts, letters, Y'' title and later commands; the parent's underlines and the fragment window that
// follow the selection; the modification pane, linked peptides and the recalculation after a Cys change; copy
// special, the printed cleavage report (read back from the PDF) and a peptide as a new protein.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ms/ui/ms_commands.h"
#include "digest/ui/digest_commands.h"
#include "core/mass_table.h"
#include "core/settings.h"
#include "digest/ui/peptide_table_window.h"
#include "ms/ui/fragment_form.h"
#include "platform/message_sink.h"
#include "platform/qt/notifications.h"
#include "platform/qt/print_dialogs.h"
#include "platform/qt/user_dialogs.h"
#include "shell/ui/main_window.h"
#include "tests/test_support.h"
#include "tests/ui/gui_test_support.h"

namespace korva {
namespace {

// MAK CGK LMK RPAK DDECFGK WK with Lys-C; Cys 4 and 17 bonded; K6 acetylated and M8 oxidised.
constexpr const char* kProtein = ">protein\nMAKCGKLMKRPAKDDECFGKWK\n";

// Fixture for the peptide-window tests. Each test gets a scratch copy of the data folder, a shown
// main window with kProtein open in a sequence window, and hooks that route dialogs to the test.
// The global settings and mass table are snapshotted here and put back in TearDown, because
// several tests change them.
class PeptideFormTest : public ::testing::Test {
protected:
    // The GUI application must exist before any widget is made. The dialog hooks are installed
    // before the main window is built, so every dialog the window raises already goes through
    // them.
    void SetUp() override {
        test::guiApplication();
        launchFolder_ = std::filesystem::current_path();
        // While a test has set `modal`, each modal dialog is handed to it and its return value
        // becomes the dialog's result. Otherwise the dialog counts as rejected, so no test ever
        // waits on a real dialog.
        qt::setModalRunnerForTesting([this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Rejected); });
        // A file dialog is answered with `answerPath` when a test has set it. With an empty path
        // the hook returns std::nullopt and gives no answer.
        qt::setDialogHookForTesting([this](const qt::DialogRequest&) -> std::optional<qt::DialogAnswer> {
            if (answerPath.isEmpty()) return std::nullopt;
            qt::DialogAnswer answer;
            answer.path = answerPath;
            return answer;
        });
        // Only regular files are copied, so subfolders of the data folder are skipped. The window
        // then reads and writes the scratch copies, not the shared test data.
        for (const auto& entry : std::filesystem::directory_iterator(test::dataFolder()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), folder.file(entry.path().filename().string()));
        // The main window is built on the scratch copy of korva3, with an empty list of
        // command-line files.
        window = std::make_unique<MainWindow>(folder.file("korva3"), std::vector<std::string>{});
        window->show();
        // The snapshot is taken after the window is built, so TearDown restores the state as the
        // window loaded it, not the state the test left behind.
        savedSettings = globalSettings();
        // The mass table is copied to the heap because TearDown restores it by assigning it back
        // into globalMassTable(). The Cys test edits that global table.
        savedTable = std::make_unique<MassTable>(globalMassTable());
        // Both command sets are registered before any peptide window exists. The form's commands,
        // such as MS/MS, must be present when the form looks them up.
        RegisterDigestCommands();
        RegisterMassSpectrometryCommands();
        // The sequence window of the opened FASTA becomes the active one; every helper below works
        // on it through `sequence`.
        window->openFile(folder.write("protein.fasta", kProtein), true);
        sequence = window->activeSequenceWindow();
        ASSERT_NE(sequence, nullptr);
        // The list as the settings of these tests show it: one-letter codes, average masses, the digest's order.
        globalSettings().peptide.options = 61823 & ~(1 << 8) & ~(1 << 14);
        globalSettings().peptide.columns = "EAFI";
    }
    // The window is destroyed first, so its child windows close while the factory entries and
    // global settings they use still exist. The hooks are cleared next, since their lambdas
    // capture this fixture. The working folder is restored last, in case the code under test
    // changed it.
    void TearDown() override {
        window.reset();
        windowFactory().remove(WindowKind::Peptides);
        windowFactory().remove(WindowKind::Fragments);
        windowFactory().remove(WindowKind::MassSearch);
        globalSettings() = savedSettings;
        globalMassTable() = *savedTable;
        qt::setModalRunnerForTesting({});
        qt::setDialogHookForTesting({});
        std::filesystem::current_path(launchFolder_);
    }

    // Builds a named group from its formula, sets it at a 1-based residue of the parent record,
    // and requires AddModification to return a positive result. A failed ASSERT here ends only
    // this helper, not the calling test.
    void modifyParent(int position, const char* name, const char* formula) {
        GroupSlot slot;
        SetGroupFormula(slot, globalMassTable().elements, name, formula);
        slot.position = position;
        ASSERT_GT(AddModification(sequence->record(), slot), 0);
    }
    // A Lys-C digest of the sequence window in slot 1, made the way the digest maker makes it.
    TPeptideForm* digest(DigestRequest request) {
        // The enzyme and specificity overwrite whatever the caller set, so every test digests with
        // Lys-C "/K". Any other field, such as partials or options, passes through unchanged.
        request.enzymeName = "Lys-C";
        request.specificity = "/K";
        // The factory lambda runs the digest on the parent's current record, so modifications and
        // cross-links added before this call are part of the result.
        qt::ChildWindow* made = sequence->openChild(1, [&]() -> qt::ChildWindow* {
            RecordDigest result = DigestForWindow(sequence->record(), request, GlobalDigestEnvironment());
            // The peptide list is moved out of the digest result first, and the rest of the result
            // is then moved into the form. The form receives both parts once each.
            PeptideList peptides = std::move(result.peptides);
            return new TPeptideForm(std::move(peptides), request, std::move(result), 1);
        });
        // If the child made in slot 1 is not a TPeptideForm, the cast gives nullptr, which each
        // test checks with ASSERT_NE.
        return qobject_cast<TPeptideForm*>(made);
    }
    // Scans only the peptide rows, not the extra linked-peptide rows, for a matching 1-based start
    // and end. It returns -1 if there is no match. Tests ASSERT_GE on the result before relying on
    // it, except where they pass it straight to selectRow.
    int rowOf(TPeptideForm* form, int start, int end) const {
        for (int row = 0; row < form->model()->peptideRows(); ++row)
            if (form->model()->peptideAt(row).start == start && form->model()->peptideAt(row).end == end) return row;
        return -1;
    }
    // Returns one character per residue: 'u' where kUnderlineBit is set in the 0-based attributes,
    // '.' elsewhere. For the 22-residue protein, CGK (4-6) gives "...uuu" followed by sixteen
    // dots.
    std::string underlinedInParent() const {
        std::string marks;
        const SequenceRecord& record = sequence->record();
        for (int p = 1; p <= record.length; ++p) marks += (record.attributes[static_cast<size_t>(p - 1)] & kUnderlineBit) ? 'u' : '.';
        return marks;
    }

    // The sink and its scope are declared before `window`. Members are destroyed in reverse order,
    // so the window goes first and any message it sends while closing still has a sink.
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
    // The per-test dialog handler. When it is empty, every modal dialog is rejected.
    std::function<int(QDialog&)> modal;
    // The path that file dialogs return. An empty value means the hook gives no answer.
    QString answerPath;
    test::ScratchFolder folder;
    std::unique_ptr<MainWindow> window;
    tBaseSeq* sequence = nullptr;
    Settings savedSettings;
    std::unique_ptr<MassTable> savedTable;

private:
    std::filesystem::path launchFolder_;
};

TEST_F(PeptideFormTest, ColumnsLettersSuperscriptsAndTheCommandsOfLaterWindows) {
    DigestRequest request;
    // One partial allows peptides that span a missed cleavage, such as CGKLMK (4-9), next to the
    // fully cleaved ones.
    request.partials = 1;
    TPeptideForm* form = digest(request);
    ASSERT_NE(form, nullptr);
    PeptideTableModel* model = form->model();
    // The info line joins the enzyme, its specificity in brackets and the partials count as "p1".
    EXPECT_EQ(form->infoLines(), QStringList{QStringLiteral("Lys-C  [/K] - p1")});
    const int joined = rowOf(form, 4, 9);   // CGKLMK, one missed cleavage
    ASSERT_GE(joined, 0);
    EXPECT_EQ(model->index(joined, 0).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(model->index(joined, 0).data(PeptideTableModel::MissedRole).toInt(), 1);
    // The sequence column is looked up through sequenceSection() because its section index moves
    // as column slots are added.
    EXPECT_EQ(model->index(joined, model->sequenceSection()).data().toString(), QStringLiteral("CGKLMK"));

    // 1/3: button and command move together.
    form->findChild<QPushButton*>(QStringLiteral("btn1_3"))->click();
    EXPECT_TRUE(form->command(QStringLiteral("1/3 letter residue"))->isChecked());
    // In three-letter mode the residues are joined with hyphens, for example C G K becomes
    // Cys-Gly-Lys.
    EXPECT_EQ(model->index(joined, model->sequenceSection()).data().toString(), QStringLiteral("Cys-Gly-Lys-Leu-Met-Lys"));
    // Triggering the checked command turns three-letter mode off again, and the button follows it
    // back to unchecked.
    form->command(QStringLiteral("1/3 letter residue"))->trigger();
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("btn1_3"))->isChecked());

    // The header popup's choice replaces the slot and is saved as the active column string.
    form->setColumnOfSection(2, kColPI);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("pI"));
    // Section 2 maps to character 1 of the column string. Replacing 'A' there with the pI code
    // turns "EAFI" into "EIFI".
    EXPECT_EQ(globalSettings().peptide.columns, "EIFI");
    // The new column string is also written to the settings file at once, as the PEPCOLDISP entry.
    EXPECT_NE(test::readFile(globalSettings().settingsFile).find("PEPCOLDISP=EIFI"), std::string::npos);
    form->setColumnOfSection(model->sequenceSection(), kColM2minusH);   // a fifth slot, minus sign on screen
    EXPECT_EQ(model->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("M2H\u2212"));
    // The alternate mode changes only header text: section 1 reads "From-To" while the column
    // string keeps the appended slot, "EIFIL".
    form->setAlternate(true);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("From-To"));
    EXPECT_EQ(globalSettings().peptide.columns, "EIFIL");
    form->setAlternate(false);

    // The Y'' mode renames the sequence column's header and leaves its cells empty. A second
    // trigger switches the mode back off.
    form->command(QStringLiteral("Sequence as Y'' ions"))->trigger();
    EXPECT_EQ(model->headerData(model->sequenceSection(), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Y'' ions"));
    EXPECT_TRUE(model->index(0, model->sequenceSection()).data().toString().isEmpty());
    form->command(QStringLiteral("Sequence as Y'' ions"))->trigger();

    // Commands that exist on the form but stay disabled.
    for (const char* later : {"Setup"}) {
        ASSERT_NE(form->command(QString::fromUtf8(later)), nullptr) << later;
        EXPECT_FALSE(form->command(QString::fromUtf8(later))->isEnabled()) << later;
    }
    // Each of these commands must be enabled on a fresh digest window.
    for (const char* now : {"Peptide info", "MS/MS", "Charge vs pH", "HPLC chromatogram", "Mass spectrum", "N-glycosylation", "Remove partials", "Copy special", "Print", "Selected peptide as new protein", "What if?", "DigestAlyzer", "Create in-/exclusion list", "Export list to GRAMS", "Predict SS cross-links"})
        EXPECT_TRUE(form->command(QString::fromUtf8(now))->isEnabled()) << now;

}

TEST_F(PeptideFormTest, ParentUnderlinesAndTheFragmentWindowFollowTheSelection) {
    // The acetyl group is set on the parent's N-terminus before the digest. Only the peptide that
    // starts at residue 1 (MAK) should carry it into the fragment window.
    SetGroupFormula(sequence->record().nTerminus, globalMassTable().elements, "Acetyl", "C2H2O1");
    TPeptideForm* form = digest({});
    ASSERT_NE(form, nullptr);
    // With the default request there are no partials, so only fully cleaved peptides exist: CGK is
    // 4-6 and RPAK is 10-13.
    const int cgk = rowOf(form, 4, 6), rpak = rowOf(form, 10, 13);
    ASSERT_GE(cgk, 0);
    ASSERT_GE(rpak, 0);
    // Highlight toggles the peptide's underline in the parent.
    form->selectRow(cgk);
    // Selecting a row by itself leaves the parent's underlines untouched.
    EXPECT_EQ(underlinedInParent(), "......................");
    form->command(QStringLiteral("Highlight parent sequence"))->trigger();
    EXPECT_EQ(underlinedInParent(), "...uuu................");
    // Calling highlightParent directly toggles the same underline off again, as the command would.
    form->highlightParent();
    EXPECT_EQ(underlinedInParent(), "......................");

    // Sync: each selection replaces the parent's underlines with its own.
    form->syncBox()->setChecked(true);
    form->selectRow(rpak);
    EXPECT_EQ(underlinedInParent(), ".........uuuu.........");
    form->selectRow(cgk);
    EXPECT_EQ(underlinedInParent(), "...uuu................");

    // MS/MS opens one fragment window on the selected peptide; later selections follow while synced.
    auto* fragments = qobject_cast<Tms_fragmentForm*>(form->openFragments());
    ASSERT_NE(fragments, nullptr);
    EXPECT_EQ(fragments->parentWindow(), form);
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("CGK"));
    // CGK does not start at residue 1, so the N-terminal acetyl must not appear in its termini.
    EXPECT_FALSE(fragments->terminiLabel()->text().contains(QStringLiteral("Acetyl")));
    form->selectRow(rowOf(form, 1, 3));
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("MAK"));
    EXPECT_TRUE(fragments->terminiLabel()->text().contains(QStringLiteral("Acetyl"))) << fragments->terminiLabel()->text().toStdString();
    form->selectRow(rpak);
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("RPAK"));
    // With sync off, a new selection no longer reaches the fragment window. Calling openFragments
    // again returns the same window and loads the current selection into it, which is now CGK.
    form->syncBox()->setChecked(false);
    form->selectRow(cgk);
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("RPAK"));
    EXPECT_EQ(form->openFragments(), fragments);
    EXPECT_EQ(fragments->peptideField()->text(), QStringLiteral("CGK"));
}

TEST_F(PeptideFormTest, PaneLinkedPeptidesAndRecalculationKeepTheDigestsCorrections) {
    // Acetyl on K6, oxidation on M8 and a bond between Cys 4 and Cys 17 are set on the parent, so
    // the digest sees all three.
    modifyParent(6, "Acetyl", "C2H2O1");
    modifyParent(8, "Oxidation", "O1");
    ASSERT_GT(AddCrossLink(sequence->record(), 4, 17), 0);
    DigestRequest request;
    request.partials = 1;
    request.enzymeName = "Lys-C";
    request.specificity = "/K";
    // Hydrogen exchange and modified terminals are requested. The N-terminal group is the table's
    // first entry plus an acetyl mass, added to both the average and the monoisotopic value.
    request.options = kExchangeHydrogens | kTerminalsModified;
    request.nTerminal = globalMassTable().terminals.nTerminal[0];
    request.cTerminal = globalMassTable().terminals.cTerminal[0];
    request.nTerminal.mass[kAverageMass] += 42.0367;
    request.nTerminal.mass[kMonoMass] += 42.010565;
    // Linked peptides are computed only with Cys in the SS state. The test requires that state
    // from the shipped mass file before digesting.
    ASSERT_EQ(CysState(globalMassTable()), 0) << "the shipped mass file has Cys in the SS state";
    TPeptideForm* form = digest(request);
    ASSERT_NE(form, nullptr);
    // The second info line lists the two chosen options.
    EXPECT_EQ(form->infoLines(), (QStringList{QStringLiteral("Lys-C  [/K] - p1"),
                                              QStringLiteral("Hydrogen exchange + Terminals modified")}));
    PeptideTableModel* model = form->model();
    const int peptides = model->peptideRows();
    // CGK and DDECFGK linked by the bond; the joined peptides do not count.
    ASSERT_EQ(model->rowCount(), peptides + 4);
    EXPECT_EQ(model->index(peptides + 2, 0).data().toString(), QStringLiteral("  #  Linked peptides   Mass (MH+)"));
    EXPECT_TRUE(model->index(peptides + 3, 0).data().toString().startsWith(QStringLiteral("  1   2 -  5")))
        << model->index(peptides + 3, 0).data().toString().toStdString();

    // The pane of CGKLMK: both modifications, the unmodified row, three partial forms.
    form->showModificationPane(true);
    form->selectRow(rowOf(form, 4, 9));
    QListWidget* pane = form->modificationPane();
    ASSERT_EQ(pane->count(), 7);
    EXPECT_TRUE(pane->item(0)->text().startsWith(QStringLiteral("[Lys6] Acetyl  42.04 Da - [Met8] Oxidation  16.00 Da - ")))
        << pane->item(0)->text().toStdString();
    EXPECT_EQ(pane->item(3)->text(), QStringLiteral("Partially modified peptide:"));
    EXPECT_EQ(pane->item(3)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(pane->item(2)->text().endsWith(QStringLiteral("CGKLMK")));
    // Screenshot mode is optional. It sets bits on the form's record to show highlighted residues,
    // enlarges the subwindow and saves a picture to the given path.
    if (const char* shot = std::getenv("KORVA_SCREENSHOT")) {
        form->record().attributes[4] |= 1;   // highlighted residues in the list
        form->record().attributes[19] |= 2;
        form->parentWidget()->resize(820, 560);
        QApplication::processEvents();
        form->grab().save(QString::fromLocal8Bit(shot));
    }

    // The Cys button to the reduced state: the window recomputes through the digest's own path, exchange and
    // acetyl included, and can no longer link.
    ASSERT_TRUE(AdjustElementCount(globalMassTable(), 'C', "H", 1));
    qt::router().sendToAllChildren({qt::Notification::MassesChanged, 0, 0, {}});
    // The reference is a fresh digest of a copy of the parent record with the same request. Rows
    // are paired by start and end, and each monoisotopic mass must agree to 1e-9.
    SequenceRecord copy = sequence->record();
    const RecordDigest fresh = DigestForWindow(copy, request, GlobalDigestEnvironment());
    ASSERT_EQ(fresh.peptides.peptides.size(), static_cast<size_t>(peptides));
    for (int row = 0; row < peptides; ++row) {
        const PeptideRecord& shown = model->peptideAt(row);
        const auto same = std::find_if(fresh.peptides.peptides.begin(), fresh.peptides.peptides.end(), [&](const PeptideRecord& p) {
            return p.start == shown.start && p.end == shown.end;
        });
        ASSERT_NE(same, fresh.peptides.peptides.end());
        EXPECT_NEAR(shown.mass[kMonoMass], same->mass[kMonoMass], 1e-9) << shown.start;
    }
    // After the change the linked section shrinks to two rows, and the last one holds the message
    // about the SS state.
    ASSERT_EQ(model->rowCount(), peptides + 2);
    EXPECT_EQ(model->index(peptides + 1, 0).data().toString(),
              QStringLiteral("Linked peptides can only be calculated when in the \"SS\" state"));
}

TEST_F(PeptideFormTest, CopySpecialAndTheCleavageReportPrintedToPdf) {
    DigestRequest request;
    request.partials = 1;
    TPeptideForm* form = digest(request);
    ASSERT_NE(form, nullptr);
    const int rows = form->model()->peptideRows();
    // Answers the Copy Special dialog: a mass list with three charges. The title check keeps the
    // dialog's own spelling.
    modal = [](QDialog& dialog) {
        auto& box = dynamic_cast<TCopySelBox&>(dialog);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Copy funktion"));
        box.setItem(CopySpecialChoice::MassList);
        box.setCharges(3);
        return int(QDialog::Accepted);
    };
    const QString masses = form->copySpecial();
    // Three charges give three lines for each peptide row, each ending in CR LF. The clipboard
    // holds the same number of line feeds.
    EXPECT_EQ(masses.count(QStringLiteral("\r\n")), 3 * rows);
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 3 * rows);
    ASSERT_FALSE(sink.entries.empty());
    // The last message confirms the copy.
    EXPECT_EQ(sink.entries.back().text, "Mass list copied to clipboard");
    form->selectRow(rowOf(form, 10, 13));
    // A choice built in code is passed straight to copySpecial, with no dialog. Selected-only with
    // sequences gives just RPAK and its line end.
    CopySpecialChoice only;
    only.item = CopySpecialChoice::Sequences;
    only.selectedOnly = true;
    EXPECT_EQ(form->copySpecial(only), QStringLiteral("RPAK\r\n"));

    // Without pdftotext, the rest of the test is skipped, and the copy checks above still count.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    // "Print": the report's options, then the printing options with the PDF file.
    const std::string pdf = folder.file("report.pdf");
    // The file dialog for the PDF is answered with this path.
    answerPath = QString::fromStdString(pdf);
    QStringList asked;
    modal = [&asked](QDialog& dialog) {
        asked << dialog.windowTitle();
        // In the printing options, the last entry of the printer list is chosen. activated is
        // emitted by hand because setCurrentIndex alone does not emit it.
        if (auto* options = qobject_cast<qt::TPrintOptDlg*>(&dialog)) {
            QComboBox* list = options->printerList();
            list->setCurrentIndex(list->count() - 1);
            emit list->activated(list->count() - 1);
            options->accept();
            return int(QDialog::Accepted);
        }
        // In the report options, every checkbox is cleared except the composition one, and the
        // first line edit gets the comment that is read back from the PDF.
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            box->setChecked(box->text() == QStringLiteral("&Include composition"));
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("first run"));
        return int(QDialog::Accepted);
    };
    form->command(QStringLiteral("Print"))->trigger();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The report's own options dialog must come first.
    EXPECT_EQ(asked.value(0), QStringLiteral("Print peptide parameters"));
    std::string text;
    // pdftotext output is read in 4096-byte chunks. If popen fails, the text stays empty and every
    // expectation below fails.
    if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    // pdftotext spaces the columns its own way: compare with single blanks.
    auto single = [](std::string t) {
        std::string out;
        for (char c : t)
            if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
    };
    text = single(text);
    for (const char* expected : {"Cleavage report", "Sequence: [protein] protein", "Enzyme: Lys-C", "Parameters: /K", "Partials: 1",
                                 "Peptide mass values are: average", "Comment: first run", "M2H+", "RPAK", "CGKLMK",
                                 "#  X  D  N  T  S", "pI is calculated by mode: Standard (Skoog & Wichman)",
                                 "Superscript shows number of partial (missed) cleavages", "page 1"})
        EXPECT_NE(text.find(single(expected)), std::string::npos) << expected << "\n" << text;
    // Optionally keeps a copy of the PDF at a path given in the environment.
    if (const char* shot = std::getenv("KORVA_PDF_COPY")) std::filesystem::copy_file(pdf, shot, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PeptideFormTest, SelectedPeptideOpensAsANewProtein) {
    TPeptideForm* form = digest({});
    ASSERT_NE(form, nullptr);
    // DDECFGK is residues 14-20 of the unpartialled Lys-C digest.
    form->selectRow(rowOf(form, 14, 20));
    form->command(QStringLiteral("Selected peptide as new protein"))->trigger();
    // The new protein's window becomes the active one. It must differ from the parent, carry the
    // range and parent name in its title, and be a document.
    tBaseSeq* fragment = window->activeSequenceWindow();
    ASSERT_NE(fragment, nullptr);
    ASSERT_NE(fragment, sequence);
    EXPECT_EQ(fragment->record().name, "Fragment 14-20 of protein");
    EXPECT_EQ(fragment->record().sequence(), "DDECFGK");
    EXPECT_TRUE(fragment->isDocument());
}

}  // namespace
}  // namespace korva
