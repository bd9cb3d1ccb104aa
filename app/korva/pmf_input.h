#pragma once
// The masses of korva pmf, taken as the digest search input dialog takes them: MASS arguments with their residue
// and ladder tags, a peak-list file of any format (--masses), or the blocks of a mass list file (--pml, one search
// each); the dialog's rules apply (300 masses, none below 200 Da), its notices go to standard error.
#include <string>
#include <vector>

#include "app/korva/cli.h"
#include "dbsearch/digest_search_types.h"

namespace korva::cli {

struct PmfSearch {
    std::string block;           // the mass list block's name; "" for arguments and --masses
    DigestSearchRecord record;
};

// One search for arguments or --masses, one per block with masses of --pml (only the --block NAMEs when given).
// Throws UsageError for a wrong combination, InputError for a file or tag that cannot be used.
std::vector<PmfSearch> readPmfSearches(Invocation& call, const DigestSearchRecord& base);

}  // namespace korva::cli
