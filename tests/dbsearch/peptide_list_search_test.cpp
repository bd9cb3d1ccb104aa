#include "dbsearch/peptide_list_search.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

namespace korva {
namespace {

const MassTable& Table() {
    static const MassTable table = defaultMassTable();
    return table;
}

std::vector<std::string> Sequences(const PeptideListReading& r) {
    std::vector<std::string> out;
    for (const ListPeptide& p : r.peptides) out.push_back(p.name + "=" + p.sequence);
    return out;
}

TEST(PeptideList, ReadsFastaEntriesWholeAndLinesByTheirResidues) {
    const PeptideListReading fasta =
        ParsePeptideList(">one first\nPEPT\r\nide\n\n>empty\n>two\nGGGGR\n", Table(), false);
    EXPECT_TRUE(fasta.fasta);
    EXPECT_EQ(Sequences(fasta), (std::vector<std::string>{"one first=PEPTIDE", "two=GGGGR"}));
    EXPECT_EQ(fasta.status, "FastA file. 2 peptides loaded");

    const PeptideListReading lines = ParsePeptideList("  1 pep tide 2\n\n12 34\nSAM*PLER\n", Table(), false);
    EXPECT_EQ(Sequences(lines), (std::vector<std::string>{"#1=PEPTIDE", "#2=SAMPLER"}));
    EXPECT_EQ(lines.status, "2 peptides loaded");

    // The clipboard is lines whatever it holds.
    EXPECT_EQ(Sequences(ParsePeptideList(">AK\nGR\n", Table(), true)), (std::vector<std::string>{"#1=AK", "#2=GR"}));
}

TEST(PeptideList, SaysWhatTheLimitsCut) {
    std::string text;
    for (int k = 0; k < 252; ++k) text += "PEPTIDE\n";
    const PeptideListReading many = ParsePeptideList(text, Table(), false);
    EXPECT_EQ(many.peptides.size(), 250u);
    ASSERT_EQ(many.notices.size(), 1u);
    EXPECT_EQ(many.notices[0], "252 peptides read: a list takes 250, the first 250 kept");

    const PeptideListReading longOne = ParsePeptideList(std::string(300, 'A') + "\n", Table(), false);
    ASSERT_EQ(longOne.peptides.size(), 1u);
    EXPECT_EQ(longOne.peptides[0].sequence.size(), 255u);
    EXPECT_EQ(longOne.notices, (std::vector<std::string>{"Peptide #1: 300 residues, cut to 255"}));
}

TEST(PeptideList, MassesCarryTheTerminalComposition) {
    PeptideListReading r = ParsePeptideList("PEPTIDE\n", Table(), false);
    ComputePeptideMasses(r.peptides, Table(), "H2O1");
    EXPECT_NEAR(r.peptides[0].mono, 799.35997, 1e-4);
    EXPECT_NEAR(r.peptides[0].average, 799.83, 0.01);
    const double mono = r.peptides[0].mono;
    ComputePeptideMasses(r.peptides, Table(), "H1");
    EXPECT_NEAR(mono - r.peptides[0].mono, 17.00274, 1e-4);
}

TEST(PeptideList, PeptideSearchWindowAndLines) {
    PeptideListReading r = ParsePeptideList(">pep\nPEPTIDE\n>other\nGGGGR\n", Table(), false);
    ComputePeptideMasses(r.peptides, Table(), "H2O1");
    PeptideListSettings s;
    s.mono = true;
    s.ppm = 50;
    const double m = r.peptides[0].mono;
    const double t = 50 * m / 1e6;
    PeptideListResult result = SearchPeptideList(r.peptides, {m + 0.01, m + t * 1.01, 100.0}, Table(), s);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.lines, (std::vector<std::string>{" 799.370  13 ppm pep", " 799.400 no hits", " 100.000 no hits"}));
    EXPECT_EQ(result.status, " 1 hits at 50 ppm precision");

    // M+H: the measured mass carries a proton.
    s.ion = IonForm::ProtonAdded;
    result = SearchPeptideList(r.peptides, {m + 1.00728}, Table(), s);
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].ppm, 0);
    // At or below the ion correction there is no neutral mass to divide by.
    result = SearchPeptideList(r.peptides, {m, 1.0}, Table(), s);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("1.000"), std::string::npos) << result.error;
}

// Every stretch of every peptide, weighed from scratch.
std::set<std::tuple<size_t, size_t, int, int>> BruteForce(const std::vector<ListPeptide>& peptides,
                                                          const std::vector<double>& masses, const PeptideListSettings& s) {
    const MassType kind = s.mono ? kMonoMass : kAverageMass;
    const double water = s.mono ? 18.0105646863 : 18.01528;
    std::set<std::tuple<size_t, size_t, int, int>> hits;
    const double c = IonCorrection(Table(), s);
    for (size_t k = 0; k < masses.size(); ++k) {
        const double t = s.ppm * masses[k] / 1e6;
        for (size_t p = 0; p < peptides.size(); ++p) {
            const std::string& seq = peptides[p].sequence;
            for (size_t a = 0; a < seq.size(); ++a) {
                double mass = water;
                for (size_t b = a; b < seq.size(); ++b) {
                    mass += ResidueMass(Table(), kind, seq[b]);
                    if (mass > masses[k] - t - c && mass < masses[k] + t - c)
                        hits.insert({k, p, static_cast<int>(a + 1), static_cast<int>(b + 1)});
                }
            }
        }
    }
    return hits;
}

TEST(PeptideList, FragmentWalkFindsWhatEveryStretchGives) {
    std::mt19937 random(11);
    const std::string letters = "ACDEFGHIKLMNPQRSTVWY";
    for (int round = 0; round < 30; ++round) {
        std::string text;
        for (int p = 0; p < 8; ++p) {
            const int length = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
            text += "\n";
        }
        PeptideListReading r = ParsePeptideList(text, Table(), false);
        PeptideListSettings s;
        s.mono = round % 2 == 0;
        s.ppm = round % 3 == 0 ? 200 : 10 + static_cast<int>(random() % 190);
        s.ion = static_cast<IonForm>(round % 3);
        std::vector<double> masses;
        // Masses of real stretches, a little off, and noise.
        for (int k = 0; k < 20; ++k) {
            const ListPeptide& p = r.peptides[random() % r.peptides.size()];
            const size_t a = random() % p.sequence.size();
            const size_t b = a + random() % (p.sequence.size() - a);
            double mass = s.mono ? 18.0105646863 : 18.01528;
            for (size_t i = a; i <= b; ++i) mass += ResidueMass(Table(), s.mono ? kMonoMass : kAverageMass, p.sequence[i]);
            masses.push_back(mass + IonCorrection(Table(), s) + (static_cast<double>(random() % 200) - 100) * 1e-4);
        }
        for (int k = 0; k < 10; ++k) masses.push_back(100 + static_cast<double>(random() % 400000) / 100);
        const PeptideListResult result = SearchPeptideFragments(r.peptides, masses, Table(), s);
        ASSERT_TRUE(result.ok) << result.error;
        std::set<std::tuple<size_t, size_t, int, int>> walked;
        for (const PeptideListHit& h : result.hits) walked.insert({h.massIndex, h.peptide, h.start, h.end});
        EXPECT_EQ(walked.size(), result.hits.size());
        EXPECT_EQ(walked, BruteForce(r.peptides, masses, s)) << "round " << round;
    }
}

TEST(PeptideList, FragmentLinesNameThePeptideOnce) {
    PeptideListReading r = ParsePeptideList(">pep\nGGGG\n", Table(), false);
    PeptideListSettings s;
    s.mono = true;
    const double gg = 2 * ResidueMass(Table(), kMonoMass, 'G') + 18.0105646863;
    const PeptideListResult result = SearchPeptideFragments(r.peptides, {gg}, Table(), s);
    ASSERT_EQ(result.hits.size(), 3u);
    EXPECT_EQ(result.lines.size(), 4u);
    EXPECT_EQ(result.lines[0], ">pep");
    EXPECT_EQ(result.lines[1], " 132.053   132.053   0.000   0 ppm  GG");
    EXPECT_EQ(result.status, " 3 hits at 50 ppm precision");
}

}  // namespace
}  // namespace korva
