#pragma once
// The modification table: up to 30 residue modifications (a name, a formula or explicit masses, the residues it
// may sit on, an optional charge) that the modification dialog offers and the mass searches look for, read from
// a modification file ("MODIFICATION V.3.01"). One global table serves the program; MODIFFILE of the settings
// names the file it is loaded from at start.
//
// Invariants: entries 1..count (entries[0..count-1]) are in use without gaps and each satisfies
// IsUsableModification; entries after count are free (empty name, chargeCode kChargeNone).
// A modification put on a residue is copied into the record (ApplyModification in modification_apply.h), so a
// record never points back into this table.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/mass_table.h"

namespace korva {

constexpr int kMaxModificationEntries = 30;
constexpr size_t kModificationNameLength = 20;
constexpr size_t kModificationFormulaLength = 20;
constexpr size_t kModificationResiduesLength = 20;
constexpr size_t kModificationFileNameLength = 40;
constexpr std::string_view kModificationFileHeader = "MODIFICATION V.3.01";
constexpr std::string_view kMassOnlyFormula = "mass only";
// The residues a modification may sit on when its residues text says nothing usable at write time.
constexpr std::string_view kStandardResidueLetters = "ACDEFGHIKLMNPQRSTVWY";
// An entry whose average mass is not above this is no modification at all (a blank or a typo).
constexpr double kMinModificationMass = 0.2;

// The charge as the index of the choice "-1", "0", "+1".
enum ChargeCode : int32_t { kChargeAcidic = 0, kChargeNone = 1, kChargeBasic = 2 };
// Where on a chain a modification may sit; the file marks 1 with a leading ">" and 2 with "<" on the name.
enum TerminalKind : int32_t { kAnyResidue = 0, kFirstResidueOnly = 1, kLastResidueOnly = 2 };

struct ModificationEntry {
    std::string name;       // at most 20 characters; empty = free entry
    std::string formula{};  // at most 20 characters, formula grammar of the mass tables, or "mass only"
    std::string residues;   // at most 20 one-letter codes
    uint8_t active = 0;     // 1: offered by the modification dialog and the mass searches
    uint8_t massOnly = 0;   // 1: the masses were given directly
    double averageMass = 0;
    double monoMass = 0;
    double pK = 0;                       // pK of the charged group (used when chargeCode is 0 or 2)
    int32_t chargeCode = kChargeNone;    // always 0..2
    uint32_t residueMask = 0;            // bit n: letter 64 + n, only the 20 standard letters
    int32_t terminalKind = kAnyResidue;  // always 0..2
};

struct ModificationTable {
    std::array<ModificationEntry, kMaxModificationEntries> entries;
    int count = 0;
    std::string fileName;   // without folder, at most 40 characters
    std::string path;       // kept whole
};

// The table the program works with; empty until start-up loads MODIFFILE.
ModificationTable& globalModificationTable();

// True when the name is not empty, |averageMass| > 0.2 and residues is not empty.
bool IsUsableModification(const ModificationEntry& entry);
// The mask of the 20 standard letters in text (case-insensitive, other characters ignored); the mask of all 20
// for an empty text.
uint32_t ResidueMaskFromText(std::string_view text);
// The letters "A".."Z" whose bit is set, in alphabetical order, at most 20.
std::string ResidueTextFromMask(uint32_t mask);
// -1, 0 or +1 for a charge code; 0 for a code outside 0..2.
int ChargeSignOf(int32_t chargeCode);
// "-1", "0" or "+1"; "0" for a code outside 0..2.
std::string_view ChargeText(int32_t chargeCode);

// Fills an entry from the four lines of the file (name, formula, residues, charge), as a load does; the masses
// of a formula come from `elements`. Whether the entry is usable is the caller's question.
ModificationEntry ModificationEntryFromLines(const ElementTable& elements, std::string_view nameLine,
                                             std::string_view formulaLine, std::string_view residuesLine,
                                             std::string_view chargeLine);
// The lines the file holds for an entry: the name with its ">"/"<" mark, the formula (or the two masses of a
// mass-only entry), the residues text, the charge line.
std::string ModificationNameLine(const ModificationEntry& entry);
std::string ModificationFormulaLine(const ModificationEntry& entry);
std::string ModificationResiduesLine(const ModificationEntry& entry);
std::string ModificationChargeLine(const ModificationEntry& entry);

enum class ModificationReadResult { Loaded, WrongHeader, ReadError };

// Reads a modification file into `table`. Missing file: "Cannot load modification file\rFile <path> does not
// exist!" and false. A first line other than "MODIFICATION V.3.01": an error message and false, the table as it
// was. A read error midway: false, the entries read so far stay. Unusable entries are dropped silently.
bool LoadModificationFile(ModificationTable& table, const ElementTable& elements, const std::string& path);
// The same with the element table of the global mass table: the call the settings reader makes.
bool LoadModificationFile(ModificationTable& table, const std::string& path);
// Reads file content already in memory. WrongHeader leaves the table untouched; Loaded replaces its entries
// (file name and path are the caller's).
ModificationReadResult ReadModificationFileText(ModificationTable& table, const ElementTable& elements,
                                                std::string_view text);
// The bytes of a modification file: the header and all 30 entries, four CR LF lines each.
std::string ModificationFileText(const ModificationTable& table);
// Writes the file atomically; false (after telling the user) when the write fails.
bool SaveModificationFile(const ModificationTable& table, const std::string& path);

// Makes ReadSettings load the file MODIFFILE names into globalModificationTable(); the program entries call
// this once before reading the settings.
void InstallModificationFileLoader();

}  // namespace korva
