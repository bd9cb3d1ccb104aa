// N-glycoforms: block masses, every table value against the sum of its bricks' reference masses, the lines and
// their styles, the copy runs, and the sequon marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mass_table.h"
#include "digest/glycoforms.h"

namespace korva {
namespace {

// Built once from the default table's elements and shared by every test in this file.
const GlycanBlockTable& blocks() {
    static const GlycanBlockTable b = GlycanBlocks(defaultMassTable().elements);
    return b;
}

// Monoisotopic masses of the glycan bricks as the public modification database lists them.
double referenceMass(const GlycanComposition& c) {
    // For example, Hex5HexNAc4 gives 5 × 162.052824 + 4 × 203.079373 = 1622.581612, which the
    // composite check below expects to within 1e-4.
    return c.hex * 162.052824 + c.hexNAc * 203.079373 + c.dHex * 146.057909 + c.neuAc * 291.095417;
}

TEST(Glycoforms, BlocksWeighTheirFormulas) {
    // Three hexoses and two HexNAc give 486.158472 + 406.158746 = 892.317218, within the 1e-4
    // tolerance.
    EXPECT_NEAR(blocks()[kGlycanCore].mass[kMonoMass], 892.317224, 1e-4);   // Hex(3)HexNAc(2)
    EXPECT_NEAR(blocks()[kHexose].mass[kMonoMass], 162.052824, 1e-5);
    EXPECT_NEAR(blocks()[kNeuAc].mass[kMonoMass], 291.095417, 1e-5);
    EXPECT_NEAR(blocks()[11].mass[kMonoMass], 307.090331, 1e-5);   // NeuGc
    EXPECT_GT(blocks()[kHexose].mass[kAverageMass], 162.1);
    EXPECT_EQ(blocks()[12].mass[kMonoMass], 0);
    EXPECT_EQ(blocks()[8].name, "N-acetylhexosamine");
}

// All four combinations of fucose and bisecting must give the same count of forms, and each form's
// mass must equal its brick sum. A wrong block mass or composition is reported with its
// composition text.
TEST(Glycoforms, EveryValueIsTheSumOfItsBricks) {
    for (bool fucose : {false, true})
        for (bool bisecting : {false, true}) {
            const GlycoformSettings settings{kMonoMass, fucose, bisecting};
            std::vector<Glycoform> forms = ComplexGlycoforms(blocks(), 0, settings).forms;
            const std::vector<Glycoform> other = HighMannoseHybridGlycoforms(blocks(), 0, settings).forms;
            forms.insert(forms.end(), other.begin(), other.end());
            // That is 2 × 21 complex forms plus 7 + 2 × 10 high-mannose and hybrid forms, 69 in
            // all.
            ASSERT_EQ(forms.size(), 2u * 21 + 7 + 2 * 10);
            for (const Glycoform& f : forms)
                EXPECT_NEAR(f.mass, referenceMass(f.composition), 1e-4) << CompositionText(f.composition);
        }
    // Composite records of the database.
    const std::vector<Glycoform> plain = ComplexGlycoforms(blocks(), 0, {kMonoMass, false, false}).forms;
    const auto find = [&](std::string_view text) {
        for (const Glycoform& f : plain)
            if (CompositionText(f.composition) == text) return f.mass;
        return -1.0;
    };
    EXPECT_NEAR(find("Hex5HexNAc4"), 1622.5816, 1e-4);
    // Adding 146.057909 for one dHex and 2 × 291.095417 for two NeuAc to 1622.581612 gives
    // 2350.830355.
    EXPECT_NEAR(find("Hex5HexNAc4dHex1NeuAc2"), 2350.8304, 1e-4);
}

TEST(Glycoforms, LinesOfBothFamilies) {
    const std::vector<std::string> complex =
        GlycoformLines(blocks(), 1000, {kAverageMass, false, false}, GlycanFamily::Complex);
    // Rows have a five-character label followed by nine-character columns, so a row's length shows
    // how many columns it holds.
    ASSERT_EQ(complex.size(), 1u + 3 + 7 + 2 + 7);
    EXPECT_EQ(complex[0], "Peptide mass:  1000.00 Da (Average)");
    EXPECT_EQ(complex[2], "Complex type glycosylation");
    EXPECT_EQ(complex[4], "Chains   Bare    +1Sia    +2Sia    +3Sia    +4Sia    +5Sia");
    EXPECT_EQ(complex[5].substr(0, 5), "None ");
    EXPECT_EQ(complex[5].size(), 5u + 9);
    EXPECT_EQ(complex[10].size(), 5u + 9 * 6);   // Penta: bare and five sialic acids
    // The fucose note is expected at offset 14 of that line.
    EXPECT_EQ(complex[12].find(" + fucose "), 14u);

    // Fucose and bisecting together: both on the core line, and the second table carries two fucoses.
    const GlycoformSettings both{kMonoMass, true, true};
    // With both options set, the first form carries one dHex and three HexNAc, and the last form,
    // from the second table, carries two dHex.
    const GlycoformPage page = ComplexGlycoforms(blocks(), 0, both);
    EXPECT_EQ(page.lines[2].find("Core ") , 0u);
    EXPECT_NE(page.lines[2].find(" + fucose "), std::string::npos);
    EXPECT_NE(page.lines[2].find(" + bisecting "), std::string::npos);
    EXPECT_EQ(page.forms.front().composition.dHex, 1);
    EXPECT_EQ(page.forms.front().composition.hexNAc, 3);
    EXPECT_EQ(page.forms.back().composition.dHex, 2);
    EXPECT_EQ(CompositionText(page.forms.back().composition), "Hex8HexNAc8dHex2NeuAc5");

    const std::vector<std::string> other =
        GlycoformLines(blocks(), 0, {kMonoMass, false, false}, GlycanFamily::HighMannoseHybrid);
    EXPECT_EQ(other[0], "Peptide mass:     0.00 Da (Monoiso.)");
    EXPECT_EQ(other[2], "High mannose type glycosylation");
    // High-mannose rows have an eight-character label and six columns. Hybrid rows use a
    // seven-character label, with four and then six columns on the next two lines.
    EXPECT_EQ(other[5].size(), 8u + 6 * 9);
    EXPECT_EQ(other[7], "Hybrid type glycosylation");
    EXPECT_EQ(other[10].substr(0, 7), "Mono   ");
    EXPECT_EQ(other[10].size(), 7u + 4 * 9);
    EXPECT_EQ(other[11].size(), 7u + 6 * 9);
    EXPECT_EQ(other[13].find(" + fucose "), 14u);
    EXPECT_EQ(other.size(), 16u);

    // Style depends on both the line's index and its leading text: the header at index 0 is red,
    // section words at index 3 are blue, and a row label such as "Mono   " stays plain.
    EXPECT_EQ(GlycoformLineStyle(0, "Peptide"), GlycoLineStyle::Red);
    for (const char* blue : {"Bare", "Chains", "Core", "High", "Hybrid", "Complex"})
        EXPECT_EQ(GlycoformLineStyle(3, blue), GlycoLineStyle::Blue) << blue;
    EXPECT_EQ(GlycoformLineStyle(3, "Mono   "), GlycoLineStyle::Plain);
}

TEST(Glycoforms, CopyRunsEveryPeptideAndVariant) {
    // Two peptides, with 400 and 600 as the peptide mass of their runs.
    const std::vector<GlycoPeptide> peptides{{"NGSK", 400}, {"LNVTR", 600}};
    const GlycoformSettings settings{kAverageMass, true, false};
    // The last argument selects which runs are made. With only the first on, NGSK gets a single
    // run, and since fucose is set its text contains the fucose note.
    const std::string one = GlycoformCopyText(blocks(), {peptides[0]}, settings, {true, false, false});
    EXPECT_EQ(one.substr(0, 50), "\r\n  Peptide: NGSK    Mass:   400.00 Da (Average)\r\n");
    EXPECT_NE(one.find("+ fucose"), std::string::npos);

    const std::string all = GlycoformCopyText(blocks(), peptides, settings, {true, true, true});
    size_t runs = 0;
    // Searches again from one past each hit, so every occurrence is counted once.
    for (size_t at = all.find("Complex type"); at != std::string::npos; at = all.find("Complex type", at + 1)) ++runs;
    EXPECT_EQ(runs, 8u);   // four runs for each of two peptides
    EXPECT_NE(all.find("Peptide: LNVTR"), std::string::npos);
    EXPECT_NE(all.find("Hybrid type"), std::string::npos);
    // Every line end must be CRLF. The text starts with "\r\n", so the first '\n' always has a
    // character before it.
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k] == '\n') ASSERT_EQ(all[k - 1], '\r');
    EXPECT_EQ(GlycoformRuns(settings, true).size(), 4u);
}

TEST(Glycoforms, Sequons) {
    // Positions are 1-based, and the N residues at 1, 5 and 9 are reported. The N residues at 12
    // and 13 have fewer than two residues after them and are not reported.
    EXPECT_EQ(FindSequons("NGSKNPTANXCNN"), (std::vector<int>{1, 5, 9}));
    // A two-residue sequence yields no marks.
    EXPECT_TRUE(FindSequons("NS").empty());
}

}  // namespace
}  // namespace korva
