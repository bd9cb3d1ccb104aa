#pragma once
// What the peptides of a digest would weigh with a modification on one to four of their sites: the residue set
// and mass of the modification, a line per peptide with its protonated mass and the modified masses as far as
// it has sites, and the list of every value shown.
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "digest/peptide_list.h"

namespace korva {

constexpr int kMaxWhatIfModifications = 4;
constexpr size_t kMaxWhatIfResidues = 20;
constexpr size_t kWhatIfSequenceLength = 25;
constexpr std::string_view kWhatIfInputError = "Error in residue or composition input!";

struct WhatIfModification {
    std::string name;
    std::string residues = "ST";
    std::string formula = "P1O3";
};

// The settings the lines are made with.
struct WhatIfEnvironment {
    MassType massType = kMonoMass;
    int decimals = 2;
    double proton = kDefaultProtonMass;
};

// The residue codes of `text` (upper-cased first), each once, at most 20.
std::string WhatIfResidueSet(const MassTable& table, std::string_view text);

struct WhatIfMassEntry {
    int row = 0;   // from 0
    int modifications = 0;
    double mass = 0;
};

struct WhatIfResult {
    bool valid = false;      // false: kWhatIfInputError and no lines
    std::string residueSet;
    double modificationMass = 0;
    std::string status;
    std::string header;
    std::vector<std::string> lines;
    std::vector<WhatIfMassEntry> masses;
    // Per peptide: its protonated mass and the modified masses it has sites for.
    std::vector<std::vector<double>> values;
};

// The peptide ranges index `residues` from 1.
class WhatIfSession {
public:
    WhatIfSession(const MassTable& table, WhatIfEnvironment environment, std::string residues,
                  std::vector<PeptideRecord> peptides);
    // The list before any calculation: a heading and each peptide's protonated mass.
    std::vector<std::string> openingLines() const;
    // Refuses a set without residues and a formula that does not parse or weighs nothing; a modification of
    // 1 Da or less (a deamidation) is a modification like any other.
    WhatIfResult calculate(const WhatIfModification& modification) const;
    const std::vector<PeptideRecord>& peptides() const { return peptides_; }

private:
    double protonated(const PeptideRecord& peptide) const;
    std::string sequenceOf(const PeptideRecord& peptide) const;
    std::string number(double value, int width) const;

    const MassTable& table_;
    WhatIfEnvironment environment_;
    std::string residues_;
    std::vector<PeptideRecord> peptides_;
};

// All lines of the list with CR LF.
std::string WhatIfListText(const WhatIfResult& result);
// "   # mod  mass" and a line per entry, each with CR LF.
std::string WhatIfMassListText(const WhatIfResult& result, int decimals);

}  // namespace korva
