// The mass search session: a record searched with an enzyme slot of the environment (the window's way) and the
// same residues with the rule's text (korva match's way) find the same hits and disulfide pairs; which bonds a
// record offers; the report's residue layers; tryptic notes by the enzyme list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/chains.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "ms/mass_search_session.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

MassSearchEnvironment environment() {
    MassSearchEnvironment e;
    e.table = &table();
    e.enzymes.setSlot(1, "Lys-C", "/K");
    e.enzymes.setSlot(2, "Trypsin", "/K/R-\\P");
    return e;
}

TEST(MassSearchSession, RecordWithASlotAndResiduesWithARuleFindTheSameHits) {
    // GKCAGR AACKR with Cys 3 and 9 bonded and an oxidised methionine in a second chain.
    auto record = recordOf("GKCAGRAACKR-MAKGMK");
    AddCrossLink(*record, 3, 9);
    GroupSlot oxidation;
    SetGroupFormula(oxidation, table().elements, "Oxidation", "O1");
    oxidation.position = 17;
    ASSERT_GT(AddModification(*record, oxidation), 0);

    const RecordDigestSequence sequence(*record, table());
    const MassSearchEngine& probe = *MassSearchSession(sequence.sequence(), table(), "").engine();
    MassSearchRequest request;
    request.tolerance = {Tolerance::Unit::Ppm, 5};
    request.options = kSearchMonoisotopic;
    for (auto [start, end] : {std::pair{1, 6}, std::pair{13, 18}, std::pair{7, 11}}) {
        Peak peak;
        peak.mass = probe.stretchMass(kMonoMass, start, end);
        peak.on = 1;
        peak.ionState = 0;
        peak.massType = kPeakMassMono;
        request.entries.push_back(peak);
    }
    Peak pair;
    pair.mass = probe.stretchMass(kMonoMass, 1, 6) + probe.stretchMass(kMonoMass, 7, 11);
    pair.on = 1;
    pair.massType = kPeakMassMono;
    request.entries.push_back(pair);

    for (int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        const MassSearchEnvironment e = environment();
        const MassSearchSession window = MassSearchSession::ForRecord(*record, e, slot);
        const MassSearchSession command(sequence.sequence(), table(), slot ? e.enzymes.slot(slot).specificity : "",
                                        DisulfideBonds(*record));
        const auto a = window.run(request, nullptr);
        const auto b = command.run(request, nullptr);
        ASSERT_EQ(a.size(), b.size());
        size_t hits = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].hits, b[k].hits) << k;
            hits += a[k].hits.size();
        }
        EXPECT_GT(hits, 0u);
        const auto linkedA = window.searchLinked(request);
        const auto linkedB = command.searchLinked(request);
        ASSERT_EQ(linkedA.size(), linkedB.size());
        ASSERT_FALSE(linkedA.empty());
        for (size_t k = 0; k < linkedA.size(); ++k) {
            EXPECT_EQ(linkedA[k].entry, linkedB[k].entry);
            EXPECT_EQ(linkedA[k].hit.first, linkedB[k].hit.first);
            EXPECT_EQ(linkedA[k].hit.second, linkedB[k].hit.second);
            EXPECT_EQ(linkedA[k].hit.computed, linkedB[k].hit.computed);
        }
        EXPECT_TRUE(std::any_of(linkedA.begin(), linkedA.end(), [](const LinkedSearchHit& h) {
            return h.entry == 3 && h.hit.first == std::pair<int32_t, int32_t>{1, 6};
        }));
    }

    // An entry that is off is not searched for pairs; bonds given beside the record's are searched too.
    request.entries[3].on = 0;
    const MassSearchSession session = MassSearchSession::ForRecord(*record, environment(), 0);
    EXPECT_TRUE(session.searchLinked(request).empty());
    const MassSearchSession unbonded(sequence.sequence(), table(), "");
    request.entries[3].on = 1;
    EXPECT_TRUE(unbonded.searchLinked(request).empty());
    const std::pair<int, int> bond{3, 9};
    EXPECT_EQ(unbonded.searchLinked(request, {&bond, 1}).size(), session.searchLinked(request).size());
}

TEST(MassSearchSession, OnlyBondsBetweenTwoCysteinesInsideTheSequence) {
    auto record = recordOf("ACKCAGC");
    AddCrossLink(*record, 2, 4);   // C-C
    AddCrossLink(*record, 1, 7);   // A-C
    AddCrossLink(*record, 4, 7);   // C-C
    record->linkFirst[3] = 7;      // a link past the end, as a damaged file may hold
    record->linkSecond[3] = 20;
    EXPECT_EQ(DisulfideBonds(*record), (std::vector<std::pair<int, int>>{{2, 4}, {4, 7}}));
}

TEST(MassSearchSession, ReportLayersTakeTheHighestCoveringPeptide) {
    MassSearchLine a, b;
    a.start = 2, a.end = 5;
    b.start = 4, b.end = 9;   // past the end of a 6-residue sequence
    MassSearchReport report;
    report.peptides = {{0, &a, "", {}}, {2, &b, "", {}}};
    report.sites = {3, 6, 99};
    EXPECT_EQ(ReportResidueLayers(report, 6), (std::vector<int>{-1, -1, 0, 0, 2, 2, 2}));
    EXPECT_EQ(ReportSiteMarks(report, 6), (std::vector<char>{0, 0, 0, 1, 0, 0, 1, 0}));
}

TEST(MassSearchSession, TrypticNotesFollowTheEnzymeList) {
    const MassSearchEnvironment e = environment();
    EXPECT_FALSE(TrypticNotesByDefault(e, 0));
    EXPECT_FALSE(TrypticNotesByDefault(e, 1));
    EXPECT_TRUE(TrypticNotesByDefault(e, 2));
}

}  // namespace
}  // namespace korva
