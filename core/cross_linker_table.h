#pragma once
// Cross-linking reagents for the cross-link search: up to 20, kept in "XLINKER.REA" in the system folder, with
// five built-in reagents for an installation that has lost the file. The search loads the table each time it
// opens.
//
// Invariants after a read: residueA and residueB are reactive groups 0..4, linkerType is 1..3 (an entry of a file
// whose numbers lie outside is dropped: its chemistry is unknown); count <= 20 and entries 0..count-1 are used.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

constexpr int kMaxCrossLinkers = 20;
constexpr size_t kCrossLinkerTextLength = 20;
constexpr std::string_view kCrossLinkerFileName = "XLINKER.REA";
constexpr std::string_view kCrossLinkerFileHeader = "XLINK1";

enum ReactiveGroup : int32_t {
    kCarboxylicAcid = 0,
    kAmine = 1,
    kSulfhydryl = 2,
    kTyrosineGroup = 3,
    kAmide = 4,
};
constexpr int32_t kReactiveGroupCount = 5;

enum LinkerType : int32_t { kZeroLengthLinker = 1, kHomobifunctionalLinker = 2, kHeterobifunctionalLinker = 3 };

struct CrossLinkerEntry {
    std::string name;                // at most 20 characters
    int32_t residueA = kCarboxylicAcid;   // reactive group of the initiating residue
    int32_t residueB = kCarboxylicAcid;   // reactive group of the acceptor residue
    int32_t linkerType = kZeroLengthLinker;
    std::string linkedFormula;       // the reagent inside a cross-link, after reaction
    std::string deadEndFormula;      // bound at one end only, the other end hydrolysed
    std::string reducedFormula;      // the half left after reduction of a cleavable linker
    bool operator==(const CrossLinkerEntry&) const = default;
};

struct CrossLinkerTable {
    std::array<CrossLinkerEntry, kMaxCrossLinkers> entries;
    int count = 0;
};

// "Carb. acid", "Amine", "Sulfhydryl", "Tyrosine", "Amide"; "" for a number outside 0..4.
std::string_view ReactiveGroupName(int32_t group);
// "Zero length linker", "Homobifunctional linker", "Heterobifunctional linker"; "" outside 1..3.
std::string_view LinkerTypeName(int32_t type);

// Clears the table and sets the five built-in reagents (EDC/EDAC, DSP/DSSP, DSS/BS3, DST, DSP/DTSSP).
void SetBuiltInCrossLinkers(CrossLinkerTable& table);

// Reads file content: false, table empty, when the first line is not "XLINK1"; otherwise seven lines per entry
// (name, residueA, residueB, linkerType, three formulas), at most 20 entries. Entries without a name or with
// numbers that are not reactive groups 0..4 and linker types 1..3 are dropped.
bool ReadCrossLinkersText(CrossLinkerTable& table, std::string_view text);
// "XLINK1" and seven CR LF lines per entry.
std::string CrossLinkersText(const CrossLinkerTable& table);

// Loads "XLINKER.REA" of the system folder (name matched without regard to case). When it does not exist:
// "Cannot find cross-linking agents, resetting to defaults" (information), the built-in reagents, and the file is
// written at once. Returns false when an existing file cannot be read or has the wrong first line (the table is
// then empty).
bool LoadCrossLinkers(CrossLinkerTable& table, const std::string& systemFolder);
// Writes "XLINKER.REA" into the system folder; false (after telling the user) when the write fails.
bool SaveCrossLinkers(const CrossLinkerTable& table, const std::string& systemFolder);

}  // namespace korva
