#pragma once
// One isotope-pattern request as rows: the nominal, aggregated or fine pattern of a composition, the peaks at or
// above a share of the highest, each with its mass, its m/z at a charge, its abundance and its share. What
// "korva isotopes" prints and what a window lists come from here.
#include <string>
#include <vector>

#include "core/isotope_distribution.h"

namespace korva {

enum class IsotopePatternKind { Nominal, Aggregated, Fine };

struct IsotopeRequest {
    IsotopePatternKind kind = IsotopePatternKind::Nominal;
    double threshold = 1e-6;          // peaks below threshold × the highest are left out
    int charge = 0;                   // m/z at this charge; 0: the neutral mass
    double protonMass = 1.00727647;
};

struct IsotopeRow {
    long long peak = 0;      // daltons above the lightest molecule (rounded for the fine structure)
    double mass = 0;         // nominal: lightest + peak; aggregated: the peak's mean mass; fine: exact
    double mz = 0;
    double abundance = 0;    // fraction of all molecules
    double relative = 0;     // percent of the highest peak
};

struct IsotopeRows {
    std::vector<IsotopeRow> rows;   // ascending mass
    std::string problem;            // no pattern, and why (the rows are then empty)
};

IsotopeRows CalculateIsotopeRows(const AtomCounts& atoms, const IsotopeTables& tables, const IsotopeRequest& request);

// A formula in the usual chemical notation: element symbols (a capital and an optional small letter), each
// followed by an optional count of any size ("C2988H4674N766O828S29", "CH2Br2"). Empty with `problem` set for
// text that is no such formula.
AtomCounts ParseChemicalFormula(std::string_view text, std::string& problem);

}  // namespace korva
