#pragma once
// The options that choose a digest's cleavage, read alike by every command that digests: --enzyme NAME|N (the
// settings' enzyme list), --rule TEXT or --cnbr homoserine|lactone, and --missed N.
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "digest/cleavage_rules.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"

namespace korva::cli {

struct EnzymeChoice {
    std::string name;          // empty for a typed --rule
    std::string specificity;
    CnbrProduct cnbr = CnbrProduct::None;
};

constexpr int kMaxMissedCleavages = 100;

// Exactly one of --enzyme, --rule and --cnbr (UsageError otherwise); an enzyme the settings do not know, or one
// without a specificity, is an InputError naming the enzymes there are.
EnzymeChoice readEnzymeOption(const Invocation& call);
// Every --enzyme (in order), then every --rule, then --cnbr: at least one (UsageError otherwise); errors as above.
std::vector<EnzymeChoice> readEnzymeOptions(const Invocation& call);
// --missed N, 0..100; 0 when not given.
int readMissedOption(const Invocation& call);

// The cleavage rule of `enzyme` over the residues of `table`; a rule that does not parse is an InputError
// "Error in cleavage definition! RULE".
CleavageSpecificity cleavageOf(const EnzymeChoice& enzyme, const MassTable& table);
// The settings' digest environment over `table`, cysteine titrated when the table has it reduced.
DigestEnvironment digestEnvironmentOver(const MassTable& table);

}  // namespace korva::cli
