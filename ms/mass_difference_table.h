#pragma once
// The table of every pairwise difference within a peak list, with the cells marked whose difference is the mass
// of a residue, a sugar, a modification or the one difference the user asks for, and the links that chain
// residue cells into ladders. Plain engine data: the window draws it, `korva massdiff` prints it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/modification_table.h"

namespace korva {

// Mark bits of a cell; a cell may carry several.
enum DifferenceMark : uint8_t { kMarkAminoAcid = 1, kMarkSugar = 2, kMarkModification = 4, kMarkSingle = 8 };

// Masses below this are no peaks of the table (a list padded with small values).
constexpr double kMinDifferenceTableMass = 20;
constexpr double kMinDifferencePrecision = 0.01;
constexpr double kDefaultDifferencePrecision = 0.5;
// A single difference at or below this is no request.
constexpr double kMinSingleDifference = 0.5;

// One mass a difference is compared with.
struct DifferenceReference {
    std::string name;    // the residue's or modification's name, at most 20 characters
    double mass = 0;     // daltons, of the table's mass type
    char code = 0;       // the residue's one-letter code; 0 for sugars and modifications
};

// What the differences are compared with, of one mass type.
struct DifferenceReferences {
    std::vector<DifferenceReference> residues;
    std::vector<DifferenceReference> sugars;
    std::vector<DifferenceReference> modifications;
};

// The residues of mass-table entries 2..21 (the twenty amino acids; entry 1, the unknown residue, would mark
// every difference of its nominal mass) and the active entries of the sugar and modification tables (either may
// be null), in `type`.
DifferenceReferences MakeDifferenceReferences(const MassTable& table, MassType type, const ModificationTable* sugars,
                                              const ModificationTable* modifications);

struct DifferenceOptions {
    double precision = kDefaultDifferencePrecision;   // a value matches when |d - value| < precision
    bool aminoAcids = true;
    bool sugars = false;
    bool modifications = false;
    double single = 0;   // used when above kMinSingleDifference
};

// Invariant: masses ascending, each at least kMinDifferenceTableMass; marks holds masses.size() squared bytes,
// of which only the cells row > column are used. Rows 1..n-1 and columns 0..n-1 are shown.
class DifferenceTable {
public:
    // The masses are copied and sorted: a list straight from a search need not be in order, and a negative
    // difference matches nothing.
    DifferenceTable(std::span<const double> masses, DifferenceReferences references, const DifferenceOptions& options);

    const std::vector<double>& masses() const { return masses_; }
    int size() const { return static_cast<int>(masses_.size()); }
    const DifferenceOptions& options() const { return options_; }
    // mass(row) - mass(column), row > column.
    double difference(int row, int column) const { return masses_[row] - masses_[column]; }
    uint8_t marks(int row, int column) const { return marks_[static_cast<size_t>(row) * masses_.size() + column]; }
    // The one-letter codes of every residue within the precision, each followed by a blank; empty for none.
    std::string residueText(int row, int column) const;
    // The names of every residue, modification and sugar within the precision, one per line.
    std::string hint(int row, int column) const;
    // The residue cell a ladder continues to from the residue cell (row, column): the first residue cell of the
    // column of this row's mass, below it, as (row', row); -1 when the ladder ends here.
    int nextLink(int row, int column) const;
    // Every residue cell with its continuation: (row, column, nextRow).
    struct Link { int row, column, nextRow; };
    std::vector<Link> links() const;
    // The cell's text: "%8.2f" of the difference, or with `asText` its residues when it has any.
    std::string cellText(int row, int column, bool asText) const;

private:
    std::vector<double> masses_;
    DifferenceReferences references_;
    DifferenceOptions options_;
    std::vector<uint8_t> marks_;
};

// The header text of a mass: "%8.2f".
std::string DifferenceHeaderText(double mass);

// The sugar file of the system folder ("sugars.mod", found without regard to case); empty when it is missing or
// cannot be read, which turns the sugar marks off.
constexpr std::string_view kSugarFileName = "sugars.mod";
std::optional<ModificationTable> LoadSugarTable(const std::string& systemFolder);

// The settings word COMPMSMODE: bits 1..15 the precision in thousandths of a dalton, bit 16 monoisotopic.
struct DifferenceTableMode {
    double precision = kDefaultDifferencePrecision;
    MassType type = kAverageMass;
};
DifferenceTableMode DecodeDifferenceTableMode(int32_t word);
int32_t EncodeDifferenceTableMode(const DifferenceTableMode& mode);

}  // namespace korva
