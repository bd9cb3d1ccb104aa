#pragma once
// One mass search as the mass search window and `korva match` both run it, without either of them: the sequence
// (a record with its modifications, termini and disulfide bonds, or plain residues), the enzyme whose sites the
// hits are fitted to, the request, and the environment (mass table, enzyme list, modification table) handed in
// rather than read from globals. Its results are the hits of every measured mass, the disulfide-linked pairs and
// what the report paints.
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mass_table.h"
#include "core/modification_table.h"
#include "core/sequence_record.h"
#include "digest/enzyme_list.h"
#include "digest/peptide_list.h"
#include "ms/mass_search.h"
#include "ms/mass_search_texts.h"

namespace korva {

// What a mass search reads besides its sequence and request. The table must outlive every session made with it.
struct MassSearchEnvironment {
    const MassTable* table = nullptr;
    EnzymeList enzymes;                                       // request.enzyme is a slot of this list
    std::shared_ptr<const ModificationTable> modifications;   // the request's file, loaded; null without one
};

// The disulfide bonds of a record a search can use: its cross-links whose two ends are cysteines inside the
// sequence.
std::vector<std::pair<int, int>> DisulfideBonds(const SequenceRecord& record);

// One pair (or single peptide) of the disulfide search with the measured mass it fits.
struct LinkedSearchHit {
    int entry = 0;         // index into the request's entries
    double measured = 0;   // as entered
    LinkedHit hit;
};

class MassSearchSession {
public:
    // `specificity` is the rule whose sites the hits fit (empty for none); the sequence is copied.
    MassSearchSession(const DigestSequence& sequence, const MassTable& table, std::string_view specificity,
                      std::vector<std::pair<int, int>> bonds = {});
    // A record with the enzyme of the request's slot in the environment's list, and the record's bonds.
    static MassSearchSession ForRecord(const SequenceRecord& record, const MassSearchEnvironment& environment,
                                       int enzymeSlot);

    // Shared so that a search running on another thread keeps the engine it started with.
    const std::shared_ptr<const MassSearchEngine>& engine() const { return engine_; }
    const std::vector<std::pair<int, int>>& bonds() const { return bonds_; }

    // Every measured mass of the request against the sequence; see MassSearchEngine::run.
    std::vector<MassSearchResult> run(const MassSearchRequest& request, const ModificationTable* modifications,
                                      const SearchProgress& progress = {}) const {
        return engine_->run(request, modifications, progress);
    }
    // The disulfide search of every entry that is on, over the session's bonds and `moreBonds`, in entry order.
    std::vector<LinkedSearchHit> searchLinked(const MassSearchRequest& request,
                                              std::span<const std::pair<int, int>> moreBonds = {}) const;

private:
    std::shared_ptr<const MassSearchEngine> engine_;
    std::vector<std::pair<int, int>> bonds_;
};

// Whether the report of a search with enzyme slot `slot` carries the tryptic notes at first: when that enzyme
// is trypsin.
inline bool TrypticNotesByDefault(const MassSearchEnvironment& environment, int slot) {
    return environment.enzymes.isTrypsin(slot);
}

// The colour layer each residue of the report is painted in: index r (1..length) holds the highest layer of a
// reported peptide covering residue r, -1 where none does; index 0 is unused.
std::vector<int> ReportResidueLayers(const MassSearchReport& report, size_t length);
// Index r (1..length) is set where the report marks a cut site after residue r.
std::vector<char> ReportSiteMarks(const MassSearchReport& report, size_t length);

}  // namespace korva
