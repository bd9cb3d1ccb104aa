// Six-frame translation: the genetic code, frames that never shift on unknown bases or lower case, open reading
// frames along the whole sequence, and agreement with EMBOSS transeq on real and generated DNA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "seqio/dna_translation.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Human insulin, coding sequence of NM_000207 (stop codon included).
constexpr std::string_view kInsulinCds =
    "ATGGCCCTGTGGATGCGCCTCCTGCCCCTGCTGGCGCTGCTGGCCCTCTGGGGACCTGACCCAGCCGCAGCCTTTGTGAACCAACACCTGTGCGGCTCACACCTG"
    "GTGGAAGCTCTCTACCTAGTGTGCGGGGAACGAGGCTTCTTCTACACACCCAAGACCCGCCGGGAGGCAGAGGACCTGCAGGTGGGGCAGGTGGAGCTGGGCGGG"
    "GGCCCTGGTGCAGGCAGCCTGCAGCCCTTGGCCCTGGAGGGGTCCCTGCAGAAGCGTGGCATTGTGGAACAATGCTGTACCAGCATCTGCTCCCTCTACCAGCTG"
    "GAGAACTACTGCAACTAG";
constexpr std::string_view kInsulin =
    "MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKTRREAEDLQVGQVELGGGPGAGSLQPLALEGSLQKRGIVEQCCTSICSLYQLENY"
    "CN";

TEST(DnaTranslation, FramesOfAShortText) {
    const SixFrames frames = TranslateSixFrames(DnaBases("ATGGCCTAA"));
    EXPECT_EQ(frames[1].protein, "MAX");
    EXPECT_EQ(frames[1].stops, std::vector<int>{3});
    EXPECT_EQ(frames[4].protein, "LGH");   // reverse complement TTAGGCCAT
    EXPECT_EQ(frames[2].protein, "WP");    // only whole codons
    const OpenReadingFrames orfs = FindOpenReadingFrames(frames[1]);
    EXPECT_EQ(orfs.count, 2);
    EXPECT_EQ(orfs.longestLength, 2);
    EXPECT_EQ(LongestOpenReadingFrame(frames[1]), "MA");

    const FrameTranslation insulin = TranslateFrame(DnaBases(kInsulinCds), 1);
    EXPECT_EQ(insulin.protein, std::string(kInsulin) + "X");
    EXPECT_EQ(LongestOpenReadingFrame(insulin), kInsulin);
}

TEST(DnaTranslation, UnknownBasesAndLowerCaseKeepTheFrame) {
    struct Case {
        std::string_view text;
        std::string_view bases;
        std::string_view frame1;
    };
    for (const Case& c : {Case{"atggcctaa", "ATGGCCTAA", "MAX"},
                          Case{"ATG NNN GCC", "ATGNNNGCC", "MXA"},      // N used to be dropped: "MA" then a shift
                          Case{"ATGRGCC", "ATGNGCC", "MX"},             // ambiguity codes are unknown bases
                          Case{"1 augGCCuaa 10", "ATGGCCTAA", "MAX"},   // RNA, position numbers
                          Case{"AT-G.GC\tC", "ATGGCC", "MA"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DnaBases(c.text), c.bases);
        EXPECT_EQ(TranslateFrame(DnaBases(c.text), 1).protein, c.frame1);
    }
    // A stop codon is told from an unknown codon, though both read "X".
    EXPECT_EQ(TranslateFrame("TAANNN", 1).stops, std::vector<int>{1});
    EXPECT_EQ(DnaBases(std::string(30000, 'A')).size(), kMaxDnaBases);
}

TEST(DnaTranslation, OpenReadingFramesAlongTheWholeSequence) {
    // 60 stops, then the longest stretch: it lies beyond the 50 stops a frame once recorded.
    std::string dna;
    for (int k = 0; k < 60; ++k) dna += "GCCTAA";
    dna += std::string(3 * 40, 'G');   // 40 glycines
    const FrameTranslation frame = TranslateFrame(dna, 1);
    EXPECT_EQ(frame.stops.size(), 60u);
    const OpenReadingFrames orfs = FindOpenReadingFrames(frame);
    EXPECT_EQ(orfs.count, 61);
    EXPECT_EQ(orfs.longestLength, 40);
    EXPECT_EQ(orfs.longestStart, 121);

    const FrameTranslation none = TranslateFrame("GCCGCCGCCGC", 2);
    EXPECT_EQ(FindOpenReadingFrames(none).count, 1);
    EXPECT_EQ(FindOpenReadingFrames(none).longestLength, 3);
}

TEST(DnaTranslation, ConversionShowsWhatTheDialogShows) {
    DnaConversion conversion("atggcctaa", "gene");
    EXPECT_EQ(conversion.frameLabel(1), "2 ORFs/2 res");
    EXPECT_EQ(conversion.frameLabel(4), "1 ORFs/3 res");
    EXPECT_EQ(DnaConversion::frameButtonText(1), "&1>");
    EXPECT_EQ(DnaConversion::frameButtonText(6), "&6<");
    EXPECT_EQ(conversion.stopMarks(1), std::vector<double>{1.0});
    EXPECT_EQ(conversion.proteinCaption(), "Protein sequence (reading frame 1):");
    EXPECT_EQ(conversion.proteinText(), "MAX");
    conversion.setLongestOnly(true);
    EXPECT_EQ(conversion.proteinText(), "MA");
    conversion.selectFrame(4);
    conversion.selectFrame(9);   // no such frame: the choice stays
    EXPECT_EQ(conversion.proteinCaption(), "Protein sequence (reading frame 4):");
    EXPECT_EQ(conversion.proteinText(), "LGH");
}

// --- Against EMBOSS transeq ---------------------------------------------------------------------------------

std::string transeqPath() {
    for (const char* path : {"/usr/bin/transeq", "/usr/local/bin/transeq"})
        if (std::ifstream(path).good()) return path;
    return {};
}

// transeq's six frames (-frame=6 -alternative: frames -1..-3 start at the last base, as frames 4..6 here),
// stops "*" read as "X", and the "X" it adds for a partial last codon dropped.
std::vector<std::string> transeqFrames(const std::string& transeq, const std::string& dna) {
    test::ScratchFolder folder;
    const std::string in = folder.write("dna.fasta", ">dna\n" + dna + "\n");
    const std::string out = folder.file("protein.fasta");
    const std::string command = transeq + " -sequence " + in + " -outseq " + out +
                                " -frame=6 -alternative -auto >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<std::string> frames;
    std::istringstream text(test::readFile(out));
    for (std::string line; std::getline(text, line);) {
        if (line.empty()) continue;
        if (line[0] == '>') frames.emplace_back();
        else if (!frames.empty()) frames.back() += line;
    }
    for (size_t k = 0; k < frames.size(); ++k) {
        for (char& c : frames[k])
            if (c == '*') c = 'X';
        const size_t offset = k % 3;
        if (dna.size() > offset && (dna.size() - offset) % 3 != 0 && !frames[k].empty()) frames[k].pop_back();
    }
    return frames;
}

TEST(DnaTranslation, AgreesWithTranseq) {
    const std::string transeq = transeqPath();
    if (transeq.empty()) GTEST_SKIP() << "EMBOSS transeq is not installed";
    // A real gene, and a long generated DNA (fixed seed) in mixed case, of a length that leaves every frame a
    // different remainder.
    std::mt19937 random(20240607);
    std::string generated;
    for (int k = 0; k < 6001; ++k) generated += "ACGTacgt"[random() % 8];
    for (const std::string& dna : {std::string(kInsulinCds), generated}) {
        const std::vector<std::string> expected = transeqFrames(transeq, dna);
        ASSERT_EQ(expected.size(), 6u) << "transeq gave no six frames";
        const SixFrames frames = TranslateSixFrames(DnaBases(dna));
        for (int k = 1; k <= kReadingFrames; ++k) EXPECT_EQ(frames[k].protein, expected[k - 1]) << "frame " << k;
    }
}

}  // namespace
}  // namespace korva
