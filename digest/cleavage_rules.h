#pragma once
// Cleavage specificities: the small language in which an enzyme definition says where a chain is cut, its
// compiled form, and the search for the cut sites of a sequence.
//
// The language describes a window of up to 16 residues and the place of the cut inside it:
//
//     /K/R-\P       position 1 must be K or R, the cut follows position 1, position 2 must not be P
//     -/D           the cut follows position 1 (any residue), position 2 must be D: a cut before D
//     /D;-/D        two definitions joined: every cut of either, each site once
//
//   "/c" allows c at the current position, "\c" forbids it, "/?" allows anything; "-" marks the cut after the
//   current position and moves on; "," moves on without a cut. A leading label ("Asp-N  -/D") is passed over.
//
// A site is the residue number after which a cut lies. Site lists are ascending, hold each site once and end
// with the sequence length, so that peptide k runs from site k-1 + 1 (residue 1 for k = 1) to site k.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cleavage_list.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"

namespace korva {

constexpr int kRuleWindow = 16;              // residue positions a definition can look at
constexpr size_t kSpecificityLength = 32;    // a definition longer than this is cut
// A record's cleavage list keeps two slots in hand beyond what one search fills: the closing length and the
// end mark of a full list.
constexpr int kMaxRecordCuts = kMaxCleavagePositions - 2;

// A set of residue letters (any byte).
class ResidueSet {
public:
    constexpr bool contains(char c) const {
        const auto b = static_cast<uint8_t>(c);
        return (bits_[b >> 6] >> (b & 63)) & 1u;
    }
    constexpr void add(char c) {
        const auto b = static_cast<uint8_t>(c);
        bits_[b >> 6] |= uint64_t{1} << (b & 63);
    }
    constexpr void remove(char c) {
        const auto b = static_cast<uint8_t>(c);
        bits_[b >> 6] &= ~(uint64_t{1} << (b & 63));
    }
    constexpr bool empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
    bool operator==(const ResidueSet&) const = default;

private:
    std::array<uint64_t, 4> bits_{};
};

// The one-letter codes of mass-table entries 1..33: every residue a definition may name, the unknown residue X
// and the chain separator "-" among them.
ResidueSet AllResidues(const MassTable& table);

// One compiled definition. Invariant: cutOffset == 0 means the text was no valid definition; otherwise
// 1 <= cutOffset <= kRuleWindow, no allowed set is empty, and positions past `used` allow every residue.
struct CleavagePattern {
    std::array<ResidueSet, kRuleWindow> allowed{};   // allowed[p - 1] for window position p
    int cutOffset = 0;
    int used = 0;   // the last position that constrains anything (1..16)
};

// Compiles one definition (cut to 32 characters). Never fails: a definition that leaves the first two
// positions unconstrained (a lone "-" or ",", an empty text) comes back with cutOffset 0.
CleavagePattern parseCleavageRule(std::string_view text, const ResidueSet& allResidues);

// What a site search gave.
enum class CleavageStatus {
    Ok,
    InvalidRule,    // no sites: "Error in cleavage definition!"
    TooManySites,   // the sites found before the limit are kept: "Maximum number of peptides exceeded!"
};

// A whole specificity text compiled once and applied to any number of sequences. A text with ";" holds
// several definitions; their sites are merged.
class CleavageSpecificity {
public:
    CleavageSpecificity() = default;
    CleavageSpecificity(std::string_view text, const ResidueSet& allResidues);

    bool valid() const { return !patterns_.empty(); }
    const std::string& text() const { return text_; }
    const std::vector<CleavagePattern>& patterns() const { return patterns_; }

    // The sites of residues[0..n) in ascending order, each once, closed with n; with `modified` (one byte per
    // residue, nonzero = carries a modification) and noCleaveIfModified a modified residue starts no cut.
    // At most maxCuts sites are found before the closing length (TooManySites past that). An invalid
    // specificity clears `sites` and says so; an empty sequence has no sites.
    CleavageStatus findSites(std::string_view residues, std::vector<int32_t>& sites,
                             std::span<const uint8_t> modified = {}, bool noCleaveIfModified = false,
                             size_t maxCuts = SIZE_MAX) const;

private:
    struct Matcher {
        // bit j of position[c] is set when residue c may stand at window position j + 1
        std::array<uint16_t, 256> position{};
        uint16_t required = 0;   // bits of positions 1..used
        bool xBeyondEnd[kRuleWindow]{};
        int used = 0;
        int cutOffset = 0;
    };
    void scan(const Matcher& matcher, std::string_view residues, std::vector<int32_t>& sites,
              std::span<const uint8_t> modified, bool noCleaveIfModified, size_t maxCuts, bool& full) const;

    std::string text_;
    std::vector<CleavagePattern> patterns_;
    std::vector<Matcher> matchers_;
};

// The definitions of a specificity text: split at ";" and blanks, empty words dropped; a word of one character
// after the first is dropped too, and so is a word without any of "," "-" "/" "\" (a label) when another
// word is left.
std::vector<std::string> SpecificityWords(std::string_view text);

// Fills record.cleavageList with the sites of `specificity` (free slots 0) and returns how many slots are used,
// the number of peptides without missed cleavages; 0 after an invalid definition. A record holds at most
// kMaxRecordCuts cuts before the closing length.
struct SiteSearchResult {
    int count = 0;
    CleavageStatus status = CleavageStatus::Ok;
};
SiteSearchResult findCleavageSites(SequenceRecord& record, const CleavageSpecificity& specificity,
                                   bool noCleaveIfModified);
SiteSearchResult findCleavageSites(SequenceRecord& record, std::string_view specificity, bool noCleaveIfModified,
                                   const MassTable& table);


// The messages a window shows for a status ("" for Ok): "Error in cleavage definition!\r" and the definition,
// cut to 62 characters, or "Maximum number of peptides exceeded!".
std::string CleavageStatusMessage(CleavageStatus status, std::string_view specificity);

}  // namespace korva
