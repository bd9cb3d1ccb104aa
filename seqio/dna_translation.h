#pragma once
// DNA to protein in the six reading frames of the standard genetic code, the stops and open reading frames of
// each frame, and what the dialog "Convert DNA sequence to protein" shows of them.
//
// Bases are kept as the letters T, C, A, G and N (any base that is not certain). Frames 1..3 read the forward
// strand from its first, second and third base; frames 4..6 read the reverse complement from its first, second
// and third base (the numbering in which frame 4 starts with the complement of the last base).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr int kReadingFrames = 6;
// Bases the import dialog hands over; the rest of a longer selection is dropped.
constexpr size_t kMaxDnaBases = 20000;
// Codons in the order first base T, C, A, G, then the second, then the third; a stop reads "X".
constexpr std::string_view kStandardCodonTable = "FFLLSSSSYYXXCCXWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char kStopResidue = 'X';
constexpr char kUnknownResidue = 'X';
constexpr char kUnknownBase = 'N';

// The bases of a text: A, C, G, T and U in either case (U read as T); every other letter (N, the ambiguity
// codes, X) is an unknown base, so it keeps its place in the reading frame; blanks, digits, line ends and
// punctuation are dropped. At most `limit` bases.
std::string DnaBases(std::string_view text, size_t limit = kMaxDnaBases);

// The reverse complement of bases made by DnaBases (N stays N).
std::string ReverseComplement(std::string_view bases);

// One amino acid of a codon of three bases from DnaBases; a codon with an unknown base gives kUnknownResidue.
char TranslateCodon(char first, char second, char third);

// One reading frame. Stops translate to "X" like codons of unknown bases; `stops` tells them apart.
// Invariant: stops are ascending 1-based positions into protein, each holding kStopResidue.
struct FrameTranslation {
    std::string protein;
    std::vector<int> stops;
};

// Frame 1..6 of the bases (empty for another frame number).
FrameTranslation TranslateFrame(std::string_view bases, int frame);
// Index 1..6; index 0 is unused.
using SixFrames = std::array<FrameTranslation, kReadingFrames + 1>;
SixFrames TranslateSixFrames(std::string_view bases);

// The stretches of a frame between its stops: before the first, between two stops and after the last (so there
// is one more than there are stops); the longest is the first of greatest length.
struct OpenReadingFrames {
    int count = 1;
    int longestStart = 1;    // 1-based position in the protein of the longest stretch's first residue
    int longestLength = 0;
};
OpenReadingFrames FindOpenReadingFrames(const FrameTranslation& frame);
// The residues of the longest open reading frame.
std::string LongestOpenReadingFrame(const FrameTranslation& frame);

// What "Convert DNA sequence to protein" computes and shows, without the window.
class DnaConversion {
public:
    // `dna` is any text; its bases are taken by DnaBases.
    explicit DnaConversion(std::string_view dna, std::string name = {});

    const std::string& bases() const { return bases_; }
    const std::string& name() const { return name_; }
    const FrameTranslation& frame(int k) const { return frames_[k]; }
    const OpenReadingFrames& orfs(int k) const { return orfs_[k]; }

    // "n ORFs/m res" for frame 1..6.
    std::string frameLabel(int k) const;
    // The stop marks of the diagram of frame k as fractions 0..1 of the longest frame's protein.
    std::vector<double> stopMarks(int k) const;
    // "&1>", "&2>", "&3>", "&4<", "&5<", "&6<".
    static std::string frameButtonText(int k);

    int selectedFrame() const { return selected_; }
    void selectFrame(int k);   // ignored outside 1..6
    bool longestOnly() const { return longestOnly_; }
    void setLongestOnly(bool on) { longestOnly_ = on; }
    // "Protein sequence (reading frame k):"
    std::string proteinCaption() const;
    // The selected frame's protein, or its longest open reading frame.
    std::string proteinText() const;

private:
    std::string bases_;
    std::string name_;
    SixFrames frames_;
    std::array<OpenReadingFrames, kReadingFrames + 1> orfs_{};
    int selected_ = 1;
    bool longestOnly_ = false;
};

}  // namespace korva
