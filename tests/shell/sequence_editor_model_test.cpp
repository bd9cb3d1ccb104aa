#include "shell/sequence_editor_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/message_sink.h"
#include "platform/text_case.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string fixture(std::string_view name) {
    return test::readFile(std::string(KORVA_SOURCE_DIR "/tests/seqio/fixtures/") + std::string(name));
}

struct Editing {
    MassTable table = defaultMassTable();
    SequenceRecord record;
    explicit Editing(std::string_view residues) {
        InitRecord(record, table.terminals);
        SetResidues(record, residues);
        AssignChains(record, false);
        record.name = "Original";
    }
};

GroupSlot slotAt(const MassTable& table, std::string_view name, std::string_view formula, int position) {
    GroupSlot slot;
    SetGroupFormula(slot, table.elements, name, formula);
    slot.position = position;
    return slot;
}

TEST(SequenceEditorModel, KeysAreUpperCasedAndOnlyCodesOfTheMassTablePass) {
    Editing e("");
    SequenceEditorModel model(e.table, e.record);
    EXPECT_EQ(model.allowedCharacters().front(), '-');
    const struct {
        char32_t typed;
        char32_t entered;
    } cases[] = {
        {U'a', U'A'}, {U'K', U'K'}, {U'3', 0}, {U'1', U'1'}, {U'2', U'2'}, {U'\u2013', U'-'}, {U'-', U'-'},
        {U'#', 0},    {U'\r', U'\r'}, {U'\u00e9', 0},
    };
    for (const auto& c : cases) EXPECT_EQ(model.filterKey(c.typed), c.entered) << static_cast<uint32_t>(c.typed);
}

TEST(SequenceEditorModel, RebuildKeepsCodesCutsAt10000AndKeepsModificationsInside) {
    Editing e("MKSAG");
    AddModification(e.record, slotAt(e.table, "Phosphoryl", "P1O3H1", 3));
    SequenceEditorModel model(e.table, e.record);
    const double before = model.statusMass(kMonoMass);

    EXPECT_TRUE(model.setText("mk3SAG#K"));   // lower case and stray characters never reach the record
    EXPECT_EQ(e.record.sequence(), "SAGK");
    EXPECT_TRUE(model.textModified());

    model.setText("MKSAG");
    EXPECT_FALSE(model.textModified());
    EXPECT_TRUE(e.record.attributes[2] & kModifiedBit) << "the phosphate must still weigh";
    EXPECT_DOUBLE_EQ(model.statusMass(kMonoMass), before);

    EXPECT_FALSE(model.setText(std::string(kMaxResidues + 5, 'G')));
    EXPECT_TRUE(model.textCut());
    EXPECT_EQ(e.record.length, kMaxResidues);
}

TEST(SequenceEditorModel, MassModesAddOrTakeOneHydrogenAndAgreeWithTheMassCommand) {
    for (std::string_view protein :
         {"KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKK",
          "GIVEQCCTSICSLYQLENYCN-FVNQHLCGSHLVEALYLVCGERGFFYTPKT", "PEPTIDE"}) {
        Editing e("");
        SequenceEditorModel model(e.table, e.record);
        model.setText(protein);
        // What `korva mass` prints is the tally's PeptideMasses of the whole record.
        const MassTriple command = PeptideMasses(e.table, e.record, 1, e.record.length, TallyResidues(e.record, 1, e.record.length));
        EXPECT_NEAR(model.statusMass(kMonoMass), command[kMonoMass], 1e-6);
        EXPECT_NEAR(model.statusMass(kAverageMass), command[kAverageMass], 1e-6);
        model.cycleMassMode();
        EXPECT_EQ(model.massMode(), EditorMassMode::PlusH);
        EXPECT_NEAR(model.statusMass(kMonoMass), command[kMonoMass] + 1.007825, 1e-6);
        EXPECT_NEAR(model.statusMass(kAverageMass), command[kAverageMass] + 1.00794, 1e-6);
        model.cycleMassMode();
        EXPECT_EQ(SequenceEditorModel::massModeCaption(model.massMode()), "M-H");
        EXPECT_NEAR(model.statusMass(kMonoMass), command[kMonoMass] - 1.007825, 1e-6);
    }
}

TEST(SequenceEditorModel, StatusTexts) {
    Editing e("");
    SequenceEditorModel model(e.table, e.record);
    model.setText("GIVEQ-FVNQH");
    EXPECT_EQ(model.lengthText(), "Length: 10");
    EXPECT_EQ(model.cursorText(0), "Cursor = 0");
    EXPECT_EQ(model.cursorText(4), "Cursor = 4");
    EXPECT_EQ(model.cursorText(400), "Cursor = 11");
    EXPECT_EQ(SequenceEditorModel::mouseText(7), "Mouse: 7");
    EXPECT_EQ(SequenceEditorModel::mouseText(0), "");
    EXPECT_EQ(SequenceEditorModel::selectionText(3, 9), "Sel.: 3 -> 9");
    EXPECT_EQ(model.monoText().substr(0, 4), "Mo. ");
    char average[32];
    std::snprintf(average, sizeof average, "Av. %6.4f", model.statusMass(kAverageMass));
    EXPECT_EQ(model.averageText(), average);
    // A memo's lines of 60 residues each end in CR LF: position 62 is residue 61.
    EXPECT_EQ(SequenceEditorModel::residueAt(62, 60, 2), 60);
    EXPECT_EQ(SequenceEditorModel::residueAt(63, 60, 2), 61);
    EXPECT_EQ(SequenceEditorModel::residueAt(61, 60, 0), 61);
}

TEST(SequenceEditorModel, CleanUpKeepsTheTwentyXAndTheSeparatorCapsUpperCases) {
    Editing e("");
    SequenceEditorModel model(e.table, e.record);
    EXPECT_EQ(model.cleanedUp("ACDEFGHIKLMNPQRSTVWYX-12bz 9\r\n"), "ACDEFGHIKLMNPQRSTVWYX-");
    EXPECT_EQ(SequenceEditorModel::capitalised("acd-x1"), "ACD-X1");
}

TEST(SequenceEditorModel, ChainLabelsAreFilledWithLowerCaseLetters) {
    const struct {
        std::string_view typed, stored;
    } cases[] = {{"AB", "ABcdefgh"}, {"", "abcdefgh"}, {"A C", "AbCdefgh"}, {"HLKMNOPQRS", "HLKMNOPQ"}};
    for (const auto& c : cases) EXPECT_EQ(SequenceEditorModel::filledChainLabels(c.typed), c.stored) << c.typed;
}

TEST(SequenceEditorModel, ListLinesAreCutTo20) {
    Editing e("MKSAGCCK");
    AddModification(e.record, slotAt(e.table, "Phosphoryl", "P1O3H1", 3));
    AddCrossLink(e.record, 6, 7);
    SequenceEditorModel model(e.table, e.record);
    const auto mods = model.modificationLines();
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0], "3 Phosphoryl P1O3H1 ");   // the mass fell beyond the 20 characters
    ASSERT_EQ(model.crossLinkLines().size(), 1u);
    EXPECT_EQ(model.crossLinkLines()[0], "6 - 7");
}

TEST(SequenceEditorModel, OkWarnsStoresFieldsAndDropsWhatLiesBeyondTheEnd) {
    Editing e("MKSAGCCKLLS");
    AddModification(e.record, slotAt(e.table, "Phosphoryl", "P1O3H1", 3));
    AddModification(e.record, slotAt(e.table, "Phosphoryl", "P1O3H1", 11));
    AddCrossLink(e.record, 6, 7);
    AddCrossLink(e.record, 2, 10);
    e.record.marks[0] = 9;
    e.record.markCount = 1;
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceEditorModel model(e.table, e.record);
    const EditorAcceptResult result = model.accept("MKSAGCCK", {"", "  P12345678901234 ", 5, "AB"});

    EXPECT_TRUE(result.textModified);
    EXPECT_TRUE(result.differs);
    EXPECT_EQ(result.dropped, (std::vector<std::string>{"Phosphoryl at 11", "cross-link 2 - 10", "mark at 9"}));
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text.rfind(std::string(kSequenceChangedMessage), 0), 0u);
    EXPECT_NE(sink.entries[0].text.find("Phosphoryl at 11"), std::string::npos);
    EXPECT_EQ(sink.entries[1].text, kSequenceNotNamedMessage);

    EXPECT_EQ(e.record.name, "");
    EXPECT_EQ(e.record.id, "P12345678901");
    EXPECT_EQ(e.record.numberingOffset, 5);
    EXPECT_EQ(e.record.chainLetters, "ABcdefgh");
    EXPECT_EQ(e.record.changed, 1);
    // The record's invariant holds again: nothing past the end, modified bits only where a slot is.
    EXPECT_EQ(e.record.modifications[0].position, 3);
    EXPECT_EQ(e.record.modifications[1].position, 0);
    EXPECT_EQ(CrossLinkCount(e.record), 1);
    EXPECT_EQ(e.record.markCount, 0);
    for (int p = 1; p <= e.record.length; ++p) EXPECT_EQ((e.record.attributes[p - 1] & kModifiedBit) != 0, p == 3) << p;
}

TEST(SequenceEditorModel, AnyChangedFieldMarksTheRecordChangedAndNoneDoesNot) {
    const struct {
        const char* what;
        EditorFields fields;
        int nTerminal;
        bool differs;
    } cases[] = {
        {"nothing", {"Original", "", 0, ""}, 0, false},
        {"name", {"Renamed", "", 0, ""}, 0, true},
        {"accession", {"Original", "P1", 0, ""}, 0, true},
        {"offset", {"Original", "", -3, ""}, 0, true},
        {"chain labels", {"Original", "", 0, "XY"}, 0, true},
        {"terminus", {"Original", "", 0, ""}, 1, true},
    };
    for (const auto& c : cases) {
        Editing e("MKSAG");
        RecordingSink sink;
        ScopedMessageSink scoped(sink);
        SequenceEditorModel model(e.table, e.record);
        model.setTerminals(c.nTerminal, 0);
        const EditorAcceptResult result = model.accept("MKSAG", c.fields);
        EXPECT_EQ(result.differs, c.differs) << c.what;
        EXPECT_FALSE(result.textModified) << c.what;
        EXPECT_EQ(e.record.changed, c.differs ? 1 : 0) << c.what;
        EXPECT_TRUE(sink.entries.empty()) << c.what;
    }
}

TEST(SequenceEditorModel, CancelRestoresTheRecord) {
    Editing e("MKSAG");
    SequenceEditorModel model(e.table, e.record);
    model.setText("WWW");
    model.setTerminals(2, 3);
    model.cancel();
    EXPECT_EQ(e.record.sequence(), "MKSAG");
    EXPECT_FALSE(SequenceEditorModel::recordsDiffer(e.record, model.original()));
}

TEST(SequenceEditorModel, FullSlotsSendTheDialogToTheFirstModifiedResidue) {
    Editing e(std::string(40, 'S'));
    for (int p = 30; p > 30 - kMaxModifications; --p) AddModification(e.record, slotAt(e.table, "Phosphoryl", "P1O3H1", p));
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceEditorModel model(e.table, e.record);
    EXPECT_EQ(model.modificationTarget(25), 25);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(model.modificationTarget(2), 11);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kAllSlotsUsedMessage);
}

TEST(SequenceEditorModel, PasteTakesEntriesWholeAndUpperCasesPlainText) {
    Editing e("");
    SequenceEditorModel model(e.table, e.record);
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    EXPECT_EQ(model.classifyPaste("").kind, PastedText::Kind::Nothing);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kNoClipboardTextMessage);

    const PastedText plain = model.classifyPaste("mkv lsag");
    EXPECT_EQ(plain.kind, PastedText::Kind::Plain);
    EXPECT_EQ(plain.residues, "MKV LSAG");

    const PastedText fasta = model.classifyPaste(">sp|P01308|INS_HUMAN Insulin\nmalwmrllpl\nLALLALWGPD\n");
    EXPECT_EQ(fasta.kind, PastedText::Kind::Entry);
    EXPECT_EQ(fasta.name, "sp|P01308|INS_HUMAN Insulin");
    EXPECT_EQ(fasta.residues, "MALWMRLLPLLALLALWGPD");

    for (const char* file : {"uniprot_current.txt", "swissprot_old.txt", "genpept.gp", "mixed_headers.fasta"}) {
        const std::string text = fixture(file);
        ASSERT_FALSE(text.empty()) << file;
        const PastedText entry = model.classifyPaste(text);
        EXPECT_EQ(entry.kind, PastedText::Kind::Entry) << file;
        EXPECT_FALSE(entry.name.empty()) << file;
        EXPECT_GT(entry.residues.size(), 10u) << file;
        EXPECT_EQ(model.cleanedUp(entry.residues), entry.residues) << file;
        if (std::string_view(file) != "mixed_headers.fasta") {
            EXPECT_FALSE(entry.accession.empty()) << file;
        }
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// The example library's proteins typed into the editor: its "M" status mass against Biopython's monoisotopic
// ProteinAnalysis weight (which counts free cysteines, so the table is put in the reduced state first).
TEST(SequenceEditorModel, MonoisotopicMassOfTheExampleProteinsMatchesBiopython) {
    if (std::system("/usr/bin/python3 -c 'import Bio.SeqUtils.ProtParam' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Biopython is not installed for /usr/bin/python3";
    MassTable table = defaultMassTable();
    if (CysState(table) == 0) AdjustElementCount(table, 'C', "H", +1);
    const std::optional<LibraryText> library = LoadLibraryText(test::dataFolder() + "EXAMPLES.SEQ");
    ASSERT_TRUE(library.has_value());
    std::vector<std::string> proteins;
    for (size_t start : library->starts) {
        SequenceRecord record;
        tAnnotList annotations;
        ReadRecord(library->lines, start, table, record, annotations);
        const std::string residues(record.sequence());
        // Biopython weighs one chain of the twenty.
        if (residues.find_first_not_of("ACDEFGHIKLMNPQRSTVWY") == std::string::npos) proteins.push_back(residues);
    }
    ASSERT_GE(proteins.size(), 2u);
    test::ScratchFolder folder;
    std::string script = "from Bio.SeqUtils.ProtParam import ProteinAnalysis\nfor s in [";
    for (const std::string& protein : proteins) script += "'" + protein + "',";
    script += "]:\n    print('%.6f' % ProteinAnalysis(s, monoisotopic=True).molecular_weight())\n";
    const std::string path = folder.write("weigh.py", script);
    std::vector<double> expected;
    if (FILE* pipe = popen(("/usr/bin/python3 '" + path + "'").c_str(), "r")) {
        double mass = 0;
        while (std::fscanf(pipe, "%lf", &mass) == 1) expected.push_back(mass);
        pclose(pipe);
    }
    ASSERT_EQ(expected.size(), proteins.size());
    for (size_t i = 0; i < proteins.size(); ++i) {
        SequenceRecord record;
        InitRecord(record, table.terminals);
        SequenceEditorModel model(table, record);
        std::string typed;
        for (char c : proteins[i]) typed += static_cast<char>(model.filterKey(static_cast<char32_t>(asciiLower(c))));
        model.setText(typed);
        EXPECT_NEAR(model.statusMass(kMonoMass), expected[i], 0.001) << proteins[i].substr(0, 20);
    }
}

}  // namespace
}  // namespace korva
