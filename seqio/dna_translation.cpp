#include "platform/text_case.h"
#include "seqio/dna_translation.h"

#include <algorithm>

namespace korva {

namespace {

// T = 0, C = 1, A = 2, G = 3 (the order of the codon table); -1 for an unknown base.
int baseIndex(char base) {
    switch (base) {
        case 'T': return 0;
        case 'C': return 1;
        case 'A': return 2;
        case 'G': return 3;
        default: return -1;
    }
}

char complementOf(char base) {
    switch (base) {
        case 'A': return 'T';
        case 'T': return 'A';
        case 'C': return 'G';
        case 'G': return 'C';
        default: return kUnknownBase;
    }
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string DnaBases(std::string_view text, size_t limit) {
    std::string bases;
    bases.reserve(std::min(text.size(), limit));
    for (char c : text) {
        if (bases.size() >= limit) break;
        if (!isAsciiLetter(c)) continue;
        const char upper = asciiUpper(c);
        switch (upper) {
            case 'A':
            case 'C':
            case 'G':
            case 'T': bases += upper; break;
            case 'U': bases += 'T'; break;
            default: bases += kUnknownBase;
        }
    }
    return bases;
}

std::string ReverseComplement(std::string_view bases) {
    std::string result(bases.size(), kUnknownBase);
    for (size_t i = 0; i < bases.size(); ++i) result[bases.size() - 1 - i] = complementOf(bases[i]);
    return result;
}

char TranslateCodon(char first, char second, char third) {
    const int a = baseIndex(first), b = baseIndex(second), c = baseIndex(third);
    if (a < 0 || b < 0 || c < 0) return kUnknownResidue;
    return kStandardCodonTable[static_cast<size_t>(a * 16 + b * 4 + c)];
}

namespace {

bool isStopCodon(char first, char second, char third) {
    return first == 'T' && ((second == 'A' && (third == 'A' || third == 'G')) || (second == 'G' && third == 'A'));
}

FrameTranslation translateFrom(std::string_view strand, size_t start) {
    FrameTranslation result;
    if (strand.size() < start + 3) return result;
    result.protein.reserve((strand.size() - start) / 3);
    for (size_t i = start; i + 3 <= strand.size(); i += 3) {
        const char a = strand[i], b = strand[i + 1], c = strand[i + 2];
        result.protein += TranslateCodon(a, b, c);
        if (isStopCodon(a, b, c)) result.stops.push_back(static_cast<int>(result.protein.size()));
    }
    return result;
}

}  // namespace

FrameTranslation TranslateFrame(std::string_view bases, int frame) {
    if (frame >= 1 && frame <= 3) return translateFrom(bases, static_cast<size_t>(frame - 1));
    if (frame >= 4 && frame <= 6) return translateFrom(ReverseComplement(bases), static_cast<size_t>(frame - 4));
    return {};
}

SixFrames TranslateSixFrames(std::string_view bases) {
    SixFrames frames;
    const std::string reverse = ReverseComplement(bases);
    for (int k = 1; k <= 3; ++k) frames[k] = translateFrom(bases, static_cast<size_t>(k - 1));
    for (int k = 4; k <= 6; ++k) frames[k] = translateFrom(reverse, static_cast<size_t>(k - 4));
    return frames;
}

OpenReadingFrames FindOpenReadingFrames(const FrameTranslation& frame) {
    OpenReadingFrames result;
    result.count = static_cast<int>(frame.stops.size()) + 1;
    int start = 1;   // first residue of the current stretch
    auto consider = [&](int end) {   // the stretch start..end-1
        const int length = end - start;
        if (length > result.longestLength) {
            result.longestLength = length;
            result.longestStart = start;
        }
    };
    for (int stop : frame.stops) {
        consider(stop);
        start = stop + 1;
    }
    consider(static_cast<int>(frame.protein.size()) + 1);
    return result;
}

std::string LongestOpenReadingFrame(const FrameTranslation& frame) {
    const OpenReadingFrames orfs = FindOpenReadingFrames(frame);
    if (orfs.longestLength == 0) return {};
    return frame.protein.substr(static_cast<size_t>(orfs.longestStart - 1), static_cast<size_t>(orfs.longestLength));
}

DnaConversion::DnaConversion(std::string_view dna, std::string name)
    : bases_(DnaBases(dna)), name_(std::move(name)), frames_(TranslateSixFrames(bases_)) {
    for (int k = 1; k <= kReadingFrames; ++k) orfs_[k] = FindOpenReadingFrames(frames_[k]);
}

std::string DnaConversion::frameLabel(int k) const {
    if (k < 1 || k > kReadingFrames) return {};
    return std::to_string(orfs_[k].count) + " ORFs/" + std::to_string(orfs_[k].longestLength) + " res";
}

std::vector<double> DnaConversion::stopMarks(int k) const {
    std::vector<double> marks;
    if (k < 1 || k > kReadingFrames) return marks;
    size_t longest = 0;
    for (int f = 1; f <= kReadingFrames; ++f) longest = std::max(longest, frames_[f].protein.size());
    if (longest == 0) return marks;
    for (int stop : frames_[k].stops) marks.push_back(static_cast<double>(stop) / static_cast<double>(longest));
    return marks;
}

std::string DnaConversion::frameButtonText(int k) {
    if (k < 1 || k > kReadingFrames) return {};
    return "&" + std::to_string(k) + (k <= 3 ? ">" : "<");
}

void DnaConversion::selectFrame(int k) {
    if (k >= 1 && k <= kReadingFrames) selected_ = k;
}

std::string DnaConversion::proteinCaption() const {
    return "Protein sequence (reading frame " + std::to_string(selected_) + "):";
}

std::string DnaConversion::proteinText() const {
    return longestOnly_ ? LongestOpenReadingFrame(frames_[selected_]) : frames_[selected_].protein;
}

}  // namespace korva
