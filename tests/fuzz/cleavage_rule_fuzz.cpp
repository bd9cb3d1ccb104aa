// Cleavage specificities are typed by users and stored in settings files: any rule text over any record (chains,
// modified residues, letters no table knows) must give an ascending site list inside the sequence, a record list
// that stays within its slots, and peptides that never hold a chain separator.
//
// Input: the rule up to the first line break; one byte of options (missed cleavages 0..3, no-cleave flag); then
// the residues, a lower-case letter standing for a modified residue.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/peptide_list.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korva;
    static const MassTable table = defaultMassTable();
    static const ResidueSet all = AllResidues(table);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline == std::string_view::npos || newline + 1 >= input.size()) return 0;
    const std::string_view rule = input.substr(0, newline);
    const auto options = static_cast<uint8_t>(input[newline + 1]);
    std::string residues(input.substr(newline + 2));
    std::vector<uint8_t> attributes(residues.size(), 0);
    for (size_t i = 0; i < residues.size(); ++i) {
        if (residues[i] >= 'a' && residues[i] <= 'z') {
            residues[i] = static_cast<char>(residues[i] - 'a' + 'A');
            attributes[i] = kModifiedBit;
        }
    }
    const bool noCleave = options & 4;
    const int partials = options & 3;

    const CleavageSpecificity specificity(rule, all);
    std::vector<int32_t> sites;
    const CleavageStatus status = specificity.findSites(residues, sites, attributes, noCleave);
    if (!specificity.valid()) {
        check(status == CleavageStatus::InvalidRule && sites.empty());
        return 0;
    }
    check(status == CleavageStatus::Ok);
    check(residues.empty() == sites.empty());
    for (size_t k = 0; k < sites.size(); ++k) {
        check(sites[k] >= 1 && sites[k] <= static_cast<int32_t>(residues.size()));
        if (k > 0) check(sites[k] > sites[k - 1]);
    }
    if (!sites.empty()) check(sites.back() == static_cast<int32_t>(residues.size()));

    // The record's list: the same sites as far as its slots reach.
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, residues);
    for (int i = 0; i < record->length; ++i) record->attributes[i] = attributes[i];
    const SiteSearchResult stored = findCleavageSites(*record, specificity, noCleave);
    check(stored.count <= kMaxRecordCuts + 1);
    for (int k = stored.count; k < kMaxCleavagePositions; ++k) check(record->cleavageList[k] == 0);
    if (residues.size() <= static_cast<size_t>(kMaxResidues) && stored.status == CleavageStatus::Ok) {
        check(stored.count == static_cast<int>(sites.size()));
        for (int k = 0; k < stored.count; ++k) check(record->cleavageList[k] == sites[k]);
    }

    DigestEnvironment environment;
    environment.table = &table;
    DigestParameters parameters;
    parameters.partials = partials;
    parameters.options = static_cast<uint16_t>((options & 8) ? kExchangeHydrogens : 0);
    DigestSequence sequence;
    sequence.residues = residues;
    sequence.nTerminus = table.terminals.nTerminal[0].mass;
    sequence.cTerminus = table.terminals.cTerminal[0].mass;
    PeptideList list;
    const int fragments = buildPeptideList(sequence, sites, parameters, environment, list);
    check(fragments == static_cast<int>(sites.size()));
    check(static_cast<int64_t>(list.peptides.size()) <= countDigestPeptides(fragments, partials));
    for (const PeptideRecord& p : list.peptides) {
        check(p.start >= 1 && p.start <= p.end && p.end <= static_cast<int32_t>(residues.size()));
        check(residues.substr(p.start - 1, p.end - p.start + 1).find(kChainSeparator) == std::string::npos);
        check(p.number >= 1 && p.missedCleavages <= partials);
        check(std::isfinite(p.mass[kAverageMass]) && std::isfinite(p.pI) && std::isfinite(p.charge));
    }
    RemovePartials(list, sites);
    for (const PeptideRecord& p : list.peptides) check(p.missedCleavages == 0);
    return 0;
}
