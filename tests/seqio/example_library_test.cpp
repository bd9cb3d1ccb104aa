// The example library shipped as data/EXAMPLES.SEQ is made here, by the library writer, from the records below;
// the test holds the shipped file to them and the records to their published masses.
// To write the file again after changing a record: KORVA_WRITE_EXAMPLES=1 seqio_tests --gtest_filter='ExampleLibrary.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/sequence_mass.h"
#include "platform/file_util.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "tests/seqio/library_test_support.h"
#include "tests/test_support.h"

namespace korva {
namespace {

struct Example {
    const char* name;
    const char* residues;
    const char* id;
    std::vector<std::pair<int, int>> disulfides;
    std::vector<int> phosphoserines;
    bool amidated = false;
    const char* chainLetters = nullptr;
    std::vector<std::string> notes;
    MassType type;
    double mass;   // published mass of the whole molecule for `type` (monoisotopic: of the singly protonated ion)
};

const std::vector<Example>& examples() {
    static const std::vector<Example> all = {
        {"Lysozyme C (hen egg white)",
         "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTPGSRNLCNIPCSALLSSDITASVNCAKKIVSDGNGMN"
         "AWVAWRNRCKGTDVQAWIRGCRL",
         "P00698", {{6, 127}, {30, 115}, {64, 80}, {76, 94}}, {}, false, nullptr,
         {"Mature chain, 129 residues, four disulfide bridges.", "A common test protein for digests and masses."},
         kAverageMass, 14305.1},
        {"Insulin (human)", "GIVEQCCTSICSLYQLENYCN-FVNQHLCGSHLVEALYLVCGERGFFYTPKT", "P01308",
         {{6, 11}, {7, 29}, {20, 41}}, {}, false, "ABcdefgh",
         {"A chain (21 residues) and B chain (30 residues) after the separator.",
          "Disulfides A6-A11, A7-B7 and A20-B19."},
         kAverageMass, 5807.6},
        {"Ubiquitin (human)", "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG", "", {}, {},
         false, nullptr, {"76 residues, no cysteine."}, kAverageMass, 8564.8},
        {"beta-Casein 1-25 (bovine), 4 phosphoserines", "RELEELNVPGEIVESLSSSEESITR", "P02666", {}, {15, 17, 18, 19},
         false, nullptr, {"N-terminal tryptic peptide of the mature protein, phosphorylated on S15, S17, S18 and S19."},
         kMonoMass, 3122.27},
        {"Substance P", "RPKPQQFFGLM", "", {}, {}, true, nullptr, {"Neuropeptide with an amidated C-terminus."},
         kMonoMass, 1347.735},
        {"Bradykinin", "RPPGFSPFR", "", {}, {}, false, nullptr, {"Mass calibration standard."}, kMonoMass, 1060.569},
        {"Angiotensin II (human)", "DRVYIHPF", "", {}, {}, false, nullptr, {"Mass calibration standard."}, kMonoMass,
         1046.542},
        {"Glu-fibrinopeptide B (human)", "EGVNDNEEGFFSAR", "", {}, {}, false, nullptr, {"Mass calibration standard."},
         kMonoMass, 1570.677},
    };
    return all;
}

test::LibraryEntry build(const Example& example, const MassTable& table) {
    test::LibraryEntry entry;
    SequenceRecord& r = *entry.record;
    InitRecord(r, table.terminals);
    r.name = example.name;
    r.id = example.id;
    SetResidues(r, example.residues);
    for (size_t k = 0; k < example.disulfides.size(); ++k) {
        r.linkFirst[k] = static_cast<uint16_t>(example.disulfides[k].first);
        r.linkSecond[k] = static_cast<uint16_t>(example.disulfides[k].second);
        r.contentFlags |= kHasCrossLinks;
    }
    for (int position : example.phosphoserines) {
        // As the shipped modification file has it: acidic, pK 1.20.
        GroupSlot slot;
        SetGroupFormula(slot, table.elements, "Phospho", "+H1O3P1");
        slot.position = position;
        slot.chargeSign = -1;
        slot.chargePK = 1.2;
        AddModification(r, slot);
    }
    if (example.amidated) SetTerminalGroup(r.cTerminus, table.terminals.cTerminal[1]);
    if (example.chainLetters) r.chainLetters = example.chainLetters;
    entry.annotations.lines = example.notes;
    return entry;
}

TEST(ExampleLibrary, ShippedFileIsWhatTheWriterMakesOfTheExamples) {
    const MassTable table = defaultMassTable();
    std::string content;
    for (const Example& example : examples()) {
        test::LibraryEntry entry = build(example, table);
        content += joinLinesCrLf(WriteRecordLines(*entry.record, entry.annotations, false, table));
    }
    const std::string path = test::dataFolder() + "EXAMPLES.SEQ";
    if (std::getenv("KORVA_WRITE_EXAMPLES")) {
        ASSERT_TRUE(writeFileAtomically(path, content));
    }
    EXPECT_EQ(test::readFile(path), content) << "run with KORVA_WRITE_EXAMPLES=1 to write the file again";
    EXPECT_EQ(FileKind(path), LibraryFileKind::MultiRecordLibrary);
}

TEST(ExampleLibrary, RecordsWeighWhatIsPublished) {
    const MassTable table = defaultMassTable();
    std::optional<LibraryText> library = LoadLibraryText(test::dataFolder() + "EXAMPLES.SEQ");
    ASSERT_TRUE(library);
    ASSERT_EQ(library->starts.size(), examples().size());
    for (size_t k = 0; k < examples().size(); ++k) {
        const Example& example = examples()[k];
        test::LibraryEntry back;
        ReadRecord(library->lines, library->starts[k], table, *back.record, back.annotations);
        test::expectSameEntry(build(example, table), back, false);
        AssignChains(*back.record, false);
        double mass = ProteinMass(table, *back.record, example.type);
        if (example.type == kMonoMass) mass += table.elements.protonMass;
        // Every bridge takes two hydrogens, which the built-in half-cystine already leaves out.
        EXPECT_NEAR(mass, example.mass, example.type == kMonoMass ? 0.005 : 0.2) << example.name;
    }
}

}  // namespace
}  // namespace korva
