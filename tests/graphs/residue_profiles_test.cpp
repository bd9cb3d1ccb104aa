#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "graphs/residue_profiles.h"
#include "seqio/dna_translation.h"

namespace korva {
namespace {

// The window sums the slow way, for comparison.
std::vector<int64_t> bruteForce(std::string_view residues, int window, int (*scale)(char)) {
    const int length = static_cast<int>(residues.size());
    const int half = window / 2;
    std::vector<int64_t> sums(residues.size() + 1, 0);
    for (int p = half + 1; p <= length - half; ++p)
        for (int q = p - half; q <= p + half; ++q) sums[p] += scale(residues[q - 1]);
    return sums;
}

TEST(Profiles, KyteDoolittleTimesTenWithBAsAnAcid) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ*-a";
    const std::vector<int> expected = {18, -35, 25, -35, -35, 28, -4, -32, 45, 0, -39, 38, 19, -35, 0,
                                       -16, -35, -45, -8, -7, 0, 42, -9, 0, -13, 0, 0, 0, 0};
    for (size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(HydrophobicityValue(letters[i]), expected[i]) << letters[i];
}

TEST(Profiles, CodonCountsAreThoseOfTheStandardCode) {
    std::map<char, int> counted;
    const char bases[] = "TCAG";
    for (char a : std::string_view(bases, 4))
        for (char b : std::string_view(bases, 4))
            for (char c : std::string_view(bases, 4)) ++counted[TranslateCodon(a, b, c)];
    for (char residue : std::string_view("ACDEFGHIKLMNPQRSTVWY")) EXPECT_EQ(CodonCount(residue), counted[residue]) << residue;
    for (char other : std::string_view("BXZJOU*-")) EXPECT_EQ(CodonCount(other), 4) << other;
}

TEST(Profiles, WindowSumsSlideAsTheyWouldBeSummedAnew) {
    std::mt19937 random(7);
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWYBXZ";
    for (int trial = 0; trial < 50; ++trial) {
        std::string residues(std::uniform_int_distribution<int>(0, 60)(random), 'A');
        for (char& c : residues) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        for (int window = 1; window <= 23; window += 2)
            ASSERT_EQ(HydrophobicityProfile(residues, window), bruteForce(residues, window, HydrophobicityValue))
                << residues << " window " << window;
    }
}

TEST(Profiles, WindowEdgeCases) {
    // Window 1 gives the scale itself, with B as -35.
    EXPECT_EQ(HydrophobicityProfile("IBR", 1), (std::vector<int64_t>{0, 45, -35, -45}));
    // A sequence shorter than the window gives zeros; one exactly as long gives its one sum in the middle.
    EXPECT_EQ(HydrophobicityProfile("IIIIII", 7), std::vector<int64_t>(7, 0));
    EXPECT_EQ(HydrophobicityProfile("IIIIIII", 7), (std::vector<int64_t>{0, 0, 0, 0, 315, 0, 0, 0}));
    EXPECT_EQ(HydrophobicityProfile("", 7), std::vector<int64_t>{0});
    // An even window is lowered to the odd one below it, a window below 1 is 1.
    EXPECT_EQ(HydrophobicityProfile("AIRKL", 4), HydrophobicityProfile("AIRKL", 3));
    EXPECT_EQ(HydrophobicityProfile("AIRKL", 0), HydrophobicityProfile("AIRKL", 1));
}

TEST(Profiles, HydrophobicityAxisIsAtLeast250) {
    EXPECT_EQ(HydrophobicityAxisLimit(HydrophobicityProfile("DEKRDE", 3)), 250);   // sums near -120
    EXPECT_EQ(HydrophobicityAxisLimit(HydrophobicityProfile("RRRRRRRRR", 7)), 315);
    EXPECT_EQ(HydrophobicityAxisLimit(HydrophobicityProfile("IIIIIIIII", 7)), 315);
}

TEST(Profiles, PrimerMultiplicityCountsCodonChoicesPerWindow) {
    const auto curves = PrimerMultiplicity("MWBLLSRX");
    for (size_t c = 0; c < curves.size(); ++c)
        EXPECT_EQ(curves[c], bruteForce("MWBLLSRX", kPrimerWindows[c], CodonCount)) << kPrimerLegends[c];
    EXPECT_EQ(curves[0][2], 1 + 1 + 4);   // M W B
    EXPECT_EQ(curves[3], std::vector<int64_t>(9, 0));   // no window of 9 in 8 residues
}

}  // namespace
}  // namespace korva
