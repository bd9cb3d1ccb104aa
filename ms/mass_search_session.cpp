/*
 * Builds a mass search session from a sequence record or from plain digest residues. It keeps the
 * record's cysteine-to-cysteine cross-links and finds the cut sites of the chosen enzyme. It then
 * shares one read-only engine that holds the sequence, the mass table and those sites. The
 * disulfide search adds extra bonds on each call and runs every switched-on peak through
 * SearchDisulfideLinked. The two report helpers turn a finished report into per-residue arrays
 * indexed from 1.
 */
#include "ms/mass_search_session.h"

#include <algorithm>

#include "digest/cleavage_rules.h"

namespace korva {

std::vector<std::pair<int, int>> DisulfideBonds(const SequenceRecord& record) {
    std::vector<std::pair<int, int>> bonds;
    for (size_t k = 0; k < record.linkFirst.size(); ++k) {
        // The two link lists are read by the same position k. Residue numbers are 1-based, so a
        // link is kept only when both ends lie in 1..length and both residues are cysteines.
        const int a = record.linkFirst[k], b = record.linkSecond[k];
        if (a >= 1 && b >= 1 && a <= record.length && b <= record.length && record.residueAt(a) == 'C' &&
            record.residueAt(b) == 'C')
            bonds.push_back({a, b});
    }
    return bonds;
}

MassSearchSession::MassSearchSession(const DigestSequence& sequence, const MassTable& table, std::string_view specificity,
                                     std::vector<std::pair<int, int>> bonds)
    : bonds_(std::move(bonds)) {
    std::vector<int32_t> sites;
    // An empty specificity, or one the rule rejects, leaves `sites` empty, so the engine is built
    // without any cut sites.
    if (!specificity.empty()) {
        const CleavageSpecificity rule(specificity, AllResidues(table));
        if (rule.valid()) rule.findSites(sequence.residues, sites);
    }
    engine_ = std::make_shared<const MassSearchEngine>(sequence, table, std::move(sites));
}

MassSearchSession MassSearchSession::ForRecord(const SequenceRecord& record, const MassSearchEnvironment& environment,
                                               int enzymeSlot) {
    const RecordDigestSequence sequence(record, *environment.table);
    const std::string_view specificity = enzymeSlot > 0 ? std::string_view(environment.enzymes.slot(enzymeSlot).specificity)
                                                        : std::string_view();
    return MassSearchSession(sequence.sequence(), *environment.table, specificity, DisulfideBonds(record));
}

std::vector<LinkedSearchHit> MassSearchSession::searchLinked(const MassSearchRequest& request,
                                                             std::span<const std::pair<int, int>> moreBonds) const {
    // The bonds are copied so that the extra bonds of one call never change the session's own list
    // for later calls.
    std::vector<std::pair<int, int>> bonds = bonds_;
    bonds.insert(bonds.end(), moreBonds.begin(), moreBonds.end());
    // The ion correction is added to every measured mass before matching, so the engine compares
    // against neutral computed masses.
    const double correction = engine_->ionCorrection(request.ion());
    std::vector<LinkedSearchHit> found;
    for (size_t k = 0; k < request.entries.size(); ++k) {
        const Peak& entry = request.entries[k];
        if (!entry.on) continue;
        // Peaks marked as average mass are searched by average mass; every other peak is searched
        // by monoisotopic mass.
        const MassType type = entry.massType == kPeakMassAverage ? kAverageMass : kMonoMass;
        for (const LinkedHit& hit : SearchDisulfideLinked(*engine_, bonds, entry.mass + correction, type, request.tolerance))
            found.push_back({static_cast<int>(k), entry.mass, hit});
    }
    return found;
}

std::vector<int> ReportResidueLayers(const MassSearchReport& report, size_t length) {
    // The array has length+1 entries so that residue r indexes it directly. For example, peptides
    // 3-5 in layer 2 and 4-6 in layer 1 give indices 3..5 the value 2, index 6 the value 1, and -1
    // elsewhere.
    std::vector<int> layer(length + 1, -1);
    for (const MassSearchReportLine& p : report.peptides)
        for (int r = std::max(p.line->start, 1); r <= p.line->end && r <= static_cast<int>(length); ++r)
            layer[static_cast<size_t>(r)] = std::max(layer[static_cast<size_t>(r)], p.layer);
    return layer;
}

std::vector<char> ReportSiteMarks(const MassSearchReport& report, size_t length) {
    // The array has two spare slots, and site numbers outside it are dropped instead of written.
    std::vector<char> site(length + 2, 0);
    for (int s : report.sites)
        if (s >= 0 && static_cast<size_t>(s) < site.size()) site[static_cast<size_t>(s)] = 1;
    return site;
}

}  // namespace korva
