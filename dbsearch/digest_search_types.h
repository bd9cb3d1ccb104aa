#pragma once
// The records a digest mass search (peptide mass fingerprinting) passes around: the 20,000-byte search record
// with its mass rows, the result table of 400 protein score records with their match records, and the plain
// candidates and counters a search of one protein range hands back for merging.
//
// The search record on disk (little-endian; every byte not named here is reserved and written zero):
//
//      0 low mass kDa (i32)    4 high mass kDa (i32)     8 mono mass limit Da (i32)
//     12 min hits (i16)       14 overlaps (i16)         16 mass count (i16)   18 mode bits (u16)
//     20 option bits (u16)    24 optimize bits (i32)    28 bonus 2  32 bonus 4  36 sequence  40 composition (i32)
//     44 score mode (u8)      45 mass type (u8)         46 ladder tag count (u8)
//     48 overlap weights 6 x i32                        208 precision % (f64)  216 minimum Da (f64)
//    224 info text (len + 255)                          480 ladder tags 4 x (len + 12)
//    532 database path (len + 255)                      792 mass rows 300 x 64
//  19992 redo count (i32)                            19996 enzyme number, 1-based (i32)
//
//   mass row: 0 mass Da (f64) | 24 T mDa (i32) | 28 OK (u8) | 29 tag letter | 30 value kind (u8)
//             32 window low (i32) | 36 window high (i32) | 40 residues (len + 12) | 56 t mDa (i32)
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/tolerance.h"

// Qt defines "slots" as a macro; these records are read by windows too, so the name is shielded here. Code that
// includes Qt headers reaches the result slots through DigestResultTable::slot(n).
#pragma push_macro("slots")
#undef slots

namespace korva {

constexpr size_t kSearchRecordSize = 20000;
constexpr size_t kMassRowSize = 64;
constexpr int kMaxSearchMasses = 300;
constexpr int kMaxLadderTags = 4;
constexpr size_t kInfoTextLength = 255;
constexpr size_t kLadderTagLength = 12;
constexpr size_t kRowResiduesLength = 12;
constexpr size_t kSearchDatabasePathLength = 255;
constexpr int kResultSlots = 400;
constexpr int kMaxMatchRecords = 150;
// Peptides and runs of peptides formed per protein; a protein's later runs are not formed.
constexpr int kMaxCandidateSlots = 4000;

// Mode bits ("MODE" of the settings and bytes 18..19 of the record).
enum DigestSearchMode : uint16_t {
    kSearchModeResidueTags = 1,   // set by the engine when some searched mass carries a residue tag
    kSearchModeShowPi = 2,
    kSearchModeLoadMassFile = 4,
    kSearchModeKeepDigestDatabase = 16,   // a raw FastA search uses the digest database at its base path unchanged
};

// Search option bits (bytes 20..21).
enum DigestSearchOption : uint16_t {
    kSearchOptionPagesMask = 3,
    kSearchOptionOnLine = 4,
    kSearchOptionSaveReport = 8,
    kSearchOptionMultiple = 16,
    kSearchOptionMassFileSwitched = 32,
};

enum DigestMassType : uint8_t { kMassTypeMinusH = 0, kMassTypeNeutral = 1, kMassTypePlusH = 2 };
enum DigestValueKind : uint8_t { kValueKindNone = 0, kValueKindAverage = 1, kValueKindMono = 2 };

// One row of the mass list. A row with mass 0 is empty. The fields after `mass` are filled by the search's
// preparation (target, window and tolerance in mDa, value kind).
struct MassRow {
    double mass = 0;           // measured mass, Da
    int32_t target = 0;        // T, mDa
    uint8_t ok = 0;            // 1 = searched
    char tagLetter = 0;        // 'C' composition, 'S' sequence, 'N' N-terminus, 0 none
    uint8_t valueKind = kValueKindNone;
    int32_t windowLow = 0;     // mDa
    int32_t windowHigh = 0;    // mDa
    std::string residues;      // at most 12 characters
    int32_t tolerance = 0;     // t, mDa
    bool operator==(const MassRow&) const = default;
};

// The search record: parameters, mass list and per-search state, copied whole between the input dialog, the
// status window, the result window and result files.
struct DigestSearchRecord {
    int32_t lowMass = 30;            // kDa
    int32_t highMass = 80;           // kDa
    int32_t monoMassLimit = 0;       // Da
    int16_t minHits = 2;
    int16_t overlaps = 0;
    int16_t massCount = 0;           // rows in use
    uint16_t mode = 0;               // DigestSearchMode bits
    uint16_t options = 0;            // DigestSearchOption bits
    int32_t optimize = 10;
    int32_t precisionBonus2 = 3;
    int32_t precisionBonus4 = 6;
    int32_t sequenceBonus = 6;
    int32_t compositionBonus = 6;
    uint8_t scoreMode = 0;           // 0 raw, 1 x 16 / n, 2 x 8 / sqrt(n)
    uint8_t ionType = kMassTypeNeutral;
    uint8_t ladderCount = 0;         // 0..4
    std::array<int32_t, kOverlapWeights> overlapWeights{10, 8, 6, 4, 2, 2};   // runs of 1..6 peptides
    // Percent with its floor in dalton; the record's bytes hold the two numbers at 208 and 216.
    Tolerance tolerance{Tolerance::Unit::Percent, 0.1, 0.5};
    std::string info;                // at most 255 characters
    std::array<std::string, kMaxLadderTags> ladderTags{};   // at most 12 characters each
    std::string database;            // at most 255 characters
    std::array<MassRow, kMaxSearchMasses> rows{};
    int32_t redoCount = 0;
    int32_t enzymeNumber = 0;        // 1-based index into the settings' enzyme list, raw FastA searches
    bool operator==(const DigestSearchRecord&) const = default;
};

using SearchRecordBytes = std::array<uint8_t, kSearchRecordSize>;

// Field by field; texts are cut to their widths. Decoding clamps every length byte to its field, so any 20,000
// bytes decode; encode(decode(b)) == b for bytes whose reserved parts are zero and whose texts are in bounds.
SearchRecordBytes EncodeSearchRecord(const DigestSearchRecord& record);
DigestSearchRecord DecodeSearchRecord(const SearchRecordBytes& bytes);
// Nothing unless `bytes` holds exactly 20,000 bytes.
std::optional<DigestSearchRecord> DecodeSearchRecord(std::string_view bytes);

// The parameters of the settings into a record (mass list and per-search state untouched), and back.
void ApplySearchParams(const DigestSearchParams& params, DigestSearchRecord& record);
void StoreSearchParams(const DigestSearchRecord& record, DigestSearchParams& params);

// Rows with a mass of at least 0.1 Da first, ascending by mass, the count set to their number; the other rows
// (empty, below 0.1 Da, not a number) after them, where ladder tags keep their residues text.
void SortMassRows(DigestSearchRecord& record);

// One measured mass explained by a run of a protein's peptides. 16-bit and wider fields in memory: a mass number
// may pass 255.
struct DigestMatch {
    int16_t startPeptide = 0;   // 1-based peptide index in the protein
    int16_t runLength = 0;      // 1 = no missed cleavage
    int16_t massNumber = 0;     // 1-based index into the prepared mass rows
    int16_t ppm = 0;            // ((peptide mass - T) * 10^6 + 500,000) div peptide mass, clamped to 16 bits
    int32_t peptideMass = 0;    // mDa, the value of the mass's kind
    bool operator==(const DigestMatch&) const = default;
};

// One protein of the result table.
struct ProteinScore {
    int32_t matchCount = 0;        // matched masses (== matches.size())
    int32_t fitCount = 0;          // matches after the linear fit (the result window's optimization)
    std::string accession;         // at most 10 characters
    std::string description;       // at most 30 characters
    int32_t score = 0;             // normalised by the score mode, plus tag and ladder points
    int32_t optimizedScore = 0;
    int32_t coverage = 0;          // percent
    int32_t proteinMass = 0;       // mDa
    int64_t proteinNumber = 0;     // 1-based, in database order; 0 for an empty slot
    int64_t position = 0;          // integer index of the protein's n in the ".DA2"
    uint64_t entryOffset = 0;      // byte offset of the entry's ">" in its data file
    uint8_t dataFile = 0;          // 1..4
    double pI = 0;
    int32_t meanPpm = 0;           // mean absolute ppm error of the matches (integer division)
    int32_t meanFitDifference = 0; // mDa, after the linear fit
    int32_t peptides = 0;          // n of the protein in the ".DA2"
    std::vector<DigestMatch> matches;   // at most 150
    bool operator==(const ProteinScore&) const = default;
};

// The result table. slots[0] is slot 1: slots 1..399 in descending score order (equal scores in database order),
// slot 400 the record last pushed out of slot 399.
struct DigestResultTable {
    int32_t filled = 0;              // slots counted from slot 1 while the score is at least 1
    int64_t proteinsInDatabase = 0;
    int64_t proteinsSearched = 0;    // proteins within the mass limits
    std::array<ProteinScore, kResultSlots> slots{};
    // Slot `number` (1..400), for code where "slots" is Qt's macro.
    const ProteinScore& slot(int number) const { return slots.at(static_cast<size_t>(number - 1)); }
    ProteinScore& slot(int number) { return slots.at(static_cast<size_t>(number - 1)); }
    bool operator==(const DigestResultTable&) const = default;
};

// What a search of a protein range hands to the ranking: one protein that explained at least the min. hits.
// Fixed width, so ranges searched apart (other threads, other processes) can be sent and merged as they are.
struct DigestCandidate {
    int64_t protein = 0;     // global 1-based protein number
    int64_t position = 0;    // integer index of its n in the ".DA2"
    int32_t peptides = 0;    // n
    int32_t matches = 0;     // matched masses
    int32_t score = 0;       // normalised by the score mode
    int32_t reserved = 0;
    bool operator==(const DigestCandidate&) const = default;
};

// Counts of a scan; the counts of ranges add up to the count of their union.
struct DigestSearchCounters {
    int64_t proteins = 0;           // proteins read ("Total in database" as the scan goes)
    int64_t proteinsSearched = 0;   // within the mass limits
    int64_t peptides = 0;           // peptides of the searched proteins
    int64_t candidates = 0;         // proteins handed to the ranking
    int64_t matches = 0;            // masses matched, summed over proteins
    int64_t bytes = 0;              // bytes of the ".DA2" scanned
    DigestSearchCounters& operator+=(const DigestSearchCounters& o) {
        proteins += o.proteins;
        proteinsSearched += o.proteinsSearched;
        peptides += o.peptides;
        candidates += o.candidates;
        matches += o.matches;
        bytes += o.bytes;
        return *this;
    }
    bool operator==(const DigestSearchCounters&) const = default;
};

// Everything a finished (or cancelled) search leaves for the result window.
struct DigestSearchResult {
    bool ok = false;                  // false: nothing was searched, `error` says why
    std::string error;                // the message text ("\r" breaks lines)
    std::vector<std::string> warnings;   // things the user should know about a search that ran
    DigestSearchRecord record;        // the prepared record (windows, counts, ladder tags, mode bit 1)
    DigestResultTable table;
    DigestSearchCounters counters;
    int64_t found = 0;                // proteins that passed the min. hits and the slot-400 test
    bool cancelled = false;
    int64_t elapsedMs = 0;
    std::string base;                 // base path of the digest database searched
};

}  // namespace korva

#pragma pop_macro("slots")
