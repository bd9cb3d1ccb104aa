#pragma once
// What residue masses alone say about a mass: the matrix of differences between residues, the residue exchanges
// that explain a mass difference, and the residue compositions that add up to a mass (in integer milli-daltons,
// so that a fit never depends on how sums of doubles round). The mass differences window and `korva massdiff`
// share it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "platform/progress.h"

namespace korva {

// --- Residue difference matrix ------------------------------------------------------------------------------
constexpr int kMatrixEntries = 30;   // mass-table entries 1..30
// mass(row entry) - mass(column entry) of entries 1..30, in `type`; [r-1][c-1].
std::vector<std::vector<double>> ResidueDifferenceMatrix(const MassTable& table, MassType type);
// The copy text of the exchange page: the twenty amino acids (entries 2..21; entry 1 is the unknown residue),
// three-letter codes as "%7s" headers, rows "%4s" and "%7.2f" values, row minus column.
std::string ResidueMatrixText(const MassTable& table, MassType type);

// --- Exchange search ----------------------------------------------------------------------------------------
constexpr double kMinExchangeDifference = 0.1;
constexpr double kExchangeWindow = 20;
constexpr int kMaxExchanges = 50;
struct ResidueExchange {
    int from = 0, to = 0;   // mass-table entries
    double difference = 0;  // mass(to) - mass(from)
};
// Every ordered pair of residues (entries 2..32 with a positive mass; the unknown residue and the chain
// separator are no residues to exchange) whose difference lies within 20 Da of `d`, closest first (ties in
// entry order), at most 50; empty when |d| <= 0.1.
std::vector<ResidueExchange> FindResidueExchanges(const MassTable& table, MassType type, double d);
// "Gly -> Ala".
std::string ExchangeText(const MassTable& table, const ResidueExchange& exchange);

// --- Composition fit ------------------------------------------------------------------------------------------
constexpr std::string_view kDefaultCompositionResidues = "DNTSEQPGAVCMLYFKHWR";
constexpr int kMaxFitResidues = 10;
constexpr int kDefaultFitResidues = 7;
constexpr double kDefaultFitPrecision = 0.2;
constexpr double kMinFitPrecision = 0.01;
constexpr double kMinFitMass = 100;
constexpr int kMaxFitHits = 200;
// Above this many multisets the user is asked first.
constexpr int64_t kFitQuestionCount = 200000000;
// The progress callback is called after this many combinations.
constexpr int64_t kFitProgressStep = 20000;
constexpr size_t kMaxFitText = 10;
constexpr std::string_view kFitInputError = "Mass or precision input error or values too small!";

// The compositional residues field as it is kept when left: the letters of the twenty amino acids only (upper
// case), each once, and no I beside L (they weigh the same).
std::string NormalizeCompositionResidues(std::string_view text);

struct CompositionFitRequest {
    std::string residues{kDefaultCompositionResidues};   // normalized
    std::string known;                                   // residues known to be in the peptide
    int maxResidues = kDefaultFitResidues;               // 1..10, known ones included
    MassType type = kMonoMass;
    bool fragment = false;                               // true: no water is taken off ("Fragment [-18 Da]")
    double precision = kDefaultFitPrecision;
    double mass = 0;
};

struct CompositionHit {
    std::string residues;   // the composition's letters then the known ones, at most 10 characters
    double difference = 0;  // mass minus the composition, Da
};

struct CompositionFit {
    bool ok = false;                   // false: kFitInputError (or no residues to fit)
    bool cancelled = false;
    std::vector<CompositionHit> hits;  // the 200 closest, by |difference| (ties in finding order)
    int64_t found = 0;                 // every hit, kept or not
    std::string counterText() const;   // "%d hits" or "Overload! >200 hits"
};

// The number of multisets of 2..m of the n compositional residues the fit sums (m = maximum - known letters).
int64_t CompositionCount(const CompositionFitRequest& request);
// Every multiset of 2..m residues whose sum lies strictly within the precision of the target is a hit; a hit's
// letters are in the order of the residues field. Ties in |difference| keep the finding order of the plain
// enumeration (lengths m down to 2, then the letters' field positions as a word). The progress callback sees the
// combinations done of CompositionCount (skipped branches counted whole) and may cancel.
CompositionFit FitComposition(const CompositionFitRequest& request, const MassTable& table,
                              const ProgressFn& progress = {});
// The plain enumeration of the same multisets without pruning: the yardstick of tests and benchmark.
CompositionFit FitCompositionPlainly(const CompositionFitRequest& request, const MassTable& table);

// Texts of the third page: for copying ("%2d%6.3f %s" results) and printing ("%2d%8.3f %s" in three columns,
// and the residue masses of the mass file "%s:%9.4f  " eight per line).
std::vector<std::string> CompositionCopyText(const CompositionFitRequest& request, const CompositionFit& fit);
std::vector<std::string> CompositionPrintText(const CompositionFitRequest& request, const CompositionFit& fit,
                                              const MassTable& table, std::string_view massFile);

}  // namespace korva
