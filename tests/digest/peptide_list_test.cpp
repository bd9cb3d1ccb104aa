// Peptides of a digest: blocks of missed cleavages and their numbers, chains, the mass window, masses against
// the record's own mass calculation, CNBr and exchange corrections, the peptide limit, Remove partials,
// manual cleavage and the cleavage dialog's request.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/digest_request.h"
#include "digest/peptide_list.h"
#include "digest/retention_model.h"
#include "platform/message_sink.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

DigestEnvironment environment() {
    DigestEnvironment e;
    e.table = &table();
    static const RetentionModel model = DefaultRetentionModel();
    e.retention = &model;
    return e;
}

// A record of `residues` with chains assigned and free termini.
std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

// The peptides of a plain sequence as "sequence/missed/number" texts.
std::vector<std::string> digest(std::string_view rule, std::string_view residues, int partials,
                                DigestParameters parameters = {}) {
    std::vector<int32_t> sites;
    CleavageSpecificity(rule, AllResidues(table())).findSites(residues, sites);
    DigestSequence sequence;
    sequence.residues = residues;
    sequence.nTerminus = table().terminals.nTerminal[0].mass;
    sequence.cTerminus = table().terminals.cTerminal[0].mass;
    parameters.partials = partials;
    PeptideList list;
    buildPeptideList(sequence, sites, parameters, environment(), list);
    std::vector<std::string> texts;
    for (const PeptideRecord& p : list.peptides)
        texts.push_back(std::string(residues.substr(p.start - 1, p.end - p.start + 1)) + "/" +
                        std::to_string(p.missedCleavages) + "/" + std::to_string(p.number));
    return texts;
}

TEST(PeptideList, BlocksOfMissedCleavagesAndTheirNumbers) {
    EXPECT_EQ(digest("/K/R-\\P", "AKGKLK", 2),
              (std::vector<std::string>{"AK/0/1", "GK/0/2", "LK/0/3", "AKGK/1/4", "GKLK/1/5", "AKGKLK/2/6"}));
    // Ten fragments, two missed cleavages: 10 + 9 + 8 peptides numbered 1..27.
    const std::vector<std::string> peptides = digest("/K", "AKAKAKAKAKAKAKAKAKAK", 2);
    ASSERT_EQ(peptides.size(), 27u);
    for (size_t i = 0; i < peptides.size(); ++i)
        EXPECT_TRUE(peptides[i].ends_with("/" + std::to_string(i + 1))) << peptides[i];
    // More missed cleavages than there are fragments to join.
    EXPECT_EQ(digest("/K", "AKA", 5), (std::vector<std::string>{"AK/0/1", "A/0/2", "AKA/1/3"}));
}

TEST(PeptideList, NoPeptideSpansTwoChains) {
    // Fragments AK GK | LK AK: the joined one across the separator is not made and leaves its number unused,
    // and no fragment is made twice.
    EXPECT_EQ(digest("/K/R-\\P", "AKGK-LKAK", 1),
              (std::vector<std::string>{"AK/0/1", "GK/0/2", "LK/0/3", "AK/0/4", "AKGK/1/5", "LKAK/1/7"}));
    // A separator at the very start or twice in a row makes no empty peptide.
    EXPECT_EQ(digest("/W", "-AA--GG", 0), (std::vector<std::string>{"AA/0/2", "GG/0/4"}));
}

TEST(PeptideList, MassWindowCountsWhatItRejects) {
    auto record = recordOf("GGGGGGKCAAK");
    findCleavageSites(*record, "/K", false, table());
    const std::vector<int32_t> sites = CleavageSites(*record);
    const double first = PeptideMass(table(), *record, 1, 7, kAverageMass);   // GGGGGGK
    DigestParameters parameters;
    parameters.options = kLimitMassRange;
    parameters.lowMass = first + 0.1;   // just below: rejected
    parameters.highMass = 2000;
    PeptideList list;
    buildPeptideList(RecordDigestSequence(*record, table()).sequence(), sites, parameters, environment(), list);
    ASSERT_EQ(list.peptides.size(), 0u);   // CAAK weighs less still
    EXPECT_EQ(list.below, 2);
    EXPECT_EQ(list.above, 0);
    // With a cross-link every peptide with a C passes whatever it weighs.
    record->linkFirst[0] = 8;
    record->linkSecond[0] = 8;
    record->contentFlags |= kHasCrossLinks;
    list.clear();
    buildPeptideList(RecordDigestSequence(*record, table()).sequence(), sites, parameters, environment(), list);
    ASSERT_EQ(list.peptides.size(), 1u);
    EXPECT_EQ(list.peptides[0].start, 8);
    EXPECT_EQ(list.below, 1);
}

TEST(PeptideList, RecordPeptidesWeighAsTheRecordDoes) {
    // Random records with modified residues, their own termini and chains: every peptide's masses, charge and
    // pI are those of the record's own functions for its range.
    std::mt19937 random(17);
    const std::string letters = "ACDEFGHIKLMNPQRSTVWY";
    GroupSlot phospho;
    SetGroupFormula(phospho, table().elements, "Phospho", "H1O3P1");
    phospho.chargeSign = -1;
    phospho.chargePK = 2.0;
    for (int round = 0; round < 20; ++round) {
        std::string residues;
        const int length = 20 + static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            residues += (i > 3 && i < length - 3 && random() % 60 == 0) ? '-' : letters[random() % letters.size()];
        auto record = recordOf(residues);
        SetGroupFormula(record->nTerminus, table().elements, "Acetyl", "C2H3O1");
        for (int m = 0; m < 5; ++m) {
            phospho.position = 1 + static_cast<int>(random() % record->length);
            if (record->residueAt(phospho.position) != '-' && !FindModification(*record, phospho.position))
                AddModification(*record, phospho);
        }
        const RecordDigest result = [&] {
            DigestRequest request;
            request.enzymeName = "Trypsin";
            request.specificity = "/K/R-\\P";
            request.partials = 2;
            return DigestRecord(*record, request, environment());
        }();
        ASSERT_FALSE(result.peptides.peptides.empty());
        for (const PeptideRecord& p : result.peptides.peptides) {
            SCOPED_TRACE(std::to_string(p.start) + ".." + std::to_string(p.end));
            // Equal up to the order of the additions.
            for (int t = kIntegerMass; t <= kMonoMass; ++t)
                EXPECT_NEAR(p.mass[t], PeptideMass(table(), *record, p.start, p.end, static_cast<MassType>(t)), 1e-9);
            EXPECT_EQ(p.charge, ChargeAtSettingsPH(table(), *record, p.start, p.end, false, 1, 5));
            EXPECT_NEAR(p.pI, IsoelectricPoint(table(), *record, p.start, p.end, 1, true, false), 1e-12);
            const ResidueCountArray counts = ResidueCounts(*record, p.start, p.end);
            for (int i = 0; i <= 20; ++i) EXPECT_EQ(p.composition[i], counts[i]);
        }
    }
}

TEST(PeptideList, CyanogenBromideLeavesHomoserineOrItsLactone) {
    // AM|GM: the first peptide ends in homoserine (residue C4H7NO2) or its lactone (C4H5NO), the last keeps
    // its methionine because nothing cut it.
    struct Case { const char* name; const char* peptideFormula; };
    for (const Case& c : {Case{kHomoserineEnzymeName.data(), "C7H14N2O4"}, Case{kLactoneEnzymeName.data(), "C7H12N2O3"}}) {
        SCOPED_TRACE(c.name);
        auto record = recordOf("AMGM");
        DigestRequest request;
        request.enzymeName = c.name;
        request.specificity = "/M";
        const RecordDigest result = DigestRecord(*record, request, environment());
        ASSERT_EQ(result.peptides.peptides.size(), 2u);
        const MassTriple expected = FormulaMasses(table().elements, c.peptideFormula);
        const PeptideRecord& first = result.peptides.peptides[0];
        EXPECT_EQ(first.mass[kIntegerMass], expected[kIntegerMass]);
        EXPECT_NEAR(first.mass[kAverageMass], expected[kAverageMass], 1e-9);
        EXPECT_NEAR(first.mass[kMonoMass], expected[kMonoMass], 1e-9);
        EXPECT_NEAR(result.peptides.peptides[1].mass[kMonoMass], PeptideMass(table(), *record, 3, 4, kMonoMass), 1e-9);
    }
    EXPECT_EQ(CnbrProductOf("CNBr"), CnbrProduct::None);
}

TEST(PeptideList, HydrogenExchangeAddsPerExchangeableHydrogen) {
    DigestEnvironment e = environment();
    DigestParameters parameters;
    parameters.options = kExchangeHydrogens;
    DigestSequence sequence;
    sequence.residues = "KRPG";
    sequence.nTerminus = table().terminals.nTerminal[0].mass;
    sequence.cTerminus = table().terminals.cTerminal[0].mass;
    const std::vector<int32_t> sites{4};
    const double plain = StringMass(table(), kMonoMass, "KRPG") + sequence.nTerminus[kMonoMass] + sequence.cTerminus[kMonoMass];
    struct Case { const char* exchangeTable; int hydrogens; };
    // K 3 + R 5 + P 0 + G 1 + the termini's 2 with the shipped table; a stored table is used as stored.
    for (const Case& c : {Case{kDefaultExchangeTable.data(), 11}, Case{"1232223011111112152222", 10}}) {
        SCOPED_TRACE(c.exchangeTable);
        e.exchange.table = c.exchangeTable;
        PeptideList list;
        buildPeptideList(sequence, sites, parameters, e, list);
        ASSERT_EQ(list.peptides.size(), 1u);
        EXPECT_NEAR(list.peptides[0].mass[kMonoMass] - plain, c.hydrogens * (2.014 - 1.007825), 1e-9);
        EXPECT_EQ(list.peptides[0].mass[kIntegerMass], std::round(plain));
    }
}

TEST(PeptideList, PeptideCountAndItsLimit) {
    struct Case { int fragments; int partials; int64_t peptides; };
    for (const Case& c : {Case{10, 0, 10}, Case{10, 2, 27}, Case{1, 3, 1}, Case{2, 5, 3}, Case{0, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.fragments) + " fragments, " + std::to_string(c.partials) + " partials");
        EXPECT_EQ(countDigestPeptides(c.fragments, c.partials), c.peptides);
    }
    EXPECT_EQ(LimitPartials(2000, 3), 1);   // 2000 + 1999 = 3999, one more block would pass 4000
    EXPECT_EQ(LimitPartials(3999, 1), 0);
    EXPECT_EQ(LimitPartials(100, 5), 5);
    EXPECT_EQ(PartialsReducedMessage(1), "Partials set too high\r\nreduced to 1");
}

TEST(PeptideList, RemovePartialsDropsPeptidesAcrossTheSitesOfOneDefinition) {
    // K|R joined by a missed cleavage; the K site is removed, the R site alone is not.
    auto record = recordOf("KAARAAKAA");
    DigestRequest request;
    request.specificity = "/K;/R";
    request.partials = 1;
    RecordDigest result = DigestRecord(*record, request, environment());
    const std::vector<int32_t> before = CleavageSites(*record);
    ASSERT_EQ(before, (std::vector<int32_t>{1, 4, 7, 9}));
    // K..AAR crosses the K site after residue 1, right at its start.
    EXPECT_EQ(RemovePartials(*record, result.peptides, "/K", table()), 2);
    EXPECT_EQ(CleavageSites(*record), before);
    std::vector<std::pair<int, int>> left;
    for (const PeptideRecord& p : result.peptides.peptides) left.emplace_back(p.start, p.end);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{1, 1}, {2, 4}, {5, 7}, {8, 9}, {2, 7}}));
    EXPECT_EQ(RemovePartials(*record, result.peptides, ",", table()), -1);
    EXPECT_EQ(OverlapDefinitions("/K; /R"), (std::vector<std::string>{"/K", "/R"}));
}

TEST(DigestRecord, InvalidRuleAndTooManyPartials) {
    auto record = recordOf("AKAK");
    DigestRequest request;
    request.specificity = ",";
    RecordDigest result = DigestRecord(*record, request, environment());
    EXPECT_EQ(result.status, CleavageStatus::InvalidRule);
    EXPECT_TRUE(result.peptides.peptides.empty());
    EXPECT_EQ(result.errors, (std::vector<std::string>{"Error in cleavage definition!\r,"}));

    record = recordOf(std::string(3000, 'K'));
    request.specificity = "/K";
    request.partials = 3;
    result = DigestRecord(*record, request, environment(), 0);
    EXPECT_EQ(result.partialsUsed, 0);
    EXPECT_EQ(result.errors, (std::vector<std::string>{PartialsReducedMessage(0)}));
    EXPECT_EQ(result.peptides.peptides.size(), 3000u);
}

TEST(DigestRecord, ManualCleavageTogglesSites) {
    auto record = recordOf("AAAAAA");
    StartManualCleavage(*record);
    EXPECT_EQ(CleavageSites(*record), (std::vector<int32_t>{6}));
    EXPECT_TRUE(ToggleCleavageSite(*record, 4));
    EXPECT_TRUE(ToggleCleavageSite(*record, 2));
    EXPECT_FALSE(ToggleCleavageSite(*record, 6));
    EXPECT_FALSE(ToggleCleavageSite(*record, 0));
    EXPECT_EQ(CleavageSites(*record), (std::vector<int32_t>{2, 4, 6}));
    EXPECT_TRUE(ToggleCleavageSite(*record, 4));
    EXPECT_EQ(CleavageSites(*record), (std::vector<int32_t>{2, 6}));
    DigestRequest request;
    request.enzymeName = kManualEnzymeName;
    request.specificity = "/A";
    const RecordDigest result = DigestRecord(*record, request, environment());
    ASSERT_EQ(result.peptides.peptides.size(), 2u);
    EXPECT_EQ(result.peptides.peptides[1].start, 3);
    EXPECT_EQ(CleavageSites(*record), (std::vector<int32_t>{2, 6}));   // no site search for a manual digest
}

TEST(CleaveDialogModel, RequestOfBothPagesAndTheTerminalsQuestion) {
    RecordingSink sink;
    sink.scriptAnswers({MessageAnswer::Yes});
    MessageSink* previous = setMessageSink(&sink);
    EnzymeList enzymes;
    enzymes.setSlot(2, "Lys-C", "/K-\\P");
    CleaveDialogModel model(table());
    model.row = 2;
    model.partials = 2;
    model.limitMassRange = true;
    model.exchangeHydrogens = true;
    DigestRequest request = model.request(enzymes);
    EXPECT_EQ(request.enzymeName, "Lys-C");
    EXPECT_EQ(request.specificity, "/K-\\P");
    EXPECT_EQ(request.partials, 2);
    EXPECT_EQ(request.options, kLimitMassRange | kExchangeHydrogens);
    EXPECT_TRUE(sink.entries.empty());

    model.page = CleaveDialogModel::kOtherPage;
    model.otherCleavage = CleaveDialogModel::kCnbrLactone;
    model.setTerminals({"Acetyl", "C2H3O1", {}}, {"Free acid", "H1O1", {}});
    request = model.request(enzymes);
    EXPECT_EQ(request.enzymeName, "CNBr lactone    -");
    EXPECT_EQ(request.specificity, "/M");
    EXPECT_EQ(request.partials, 0);
    EXPECT_EQ(request.options, kLimitMassRange | kExchangeHydrogens | kTerminalsModified | kModifyProteinTermini);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kTerminalsQuestion);

    model.activate();
    EXPECT_EQ(model.nTerminal.formula, "H1");
    EXPECT_EQ(model.otherCleavage, CleaveDialogModel::kNotSelected);
    model.manualName = "A long manual name";
    model.manualSpecificity = "/w";
    request = model.request(enzymes);
    EXPECT_EQ(request.enzymeName, "A long manual n");
    EXPECT_EQ(request.specificity, "/W");
    EXPECT_TRUE(model.limitMassRange);   // the options keep their values
    setMessageSink(previous);
}

}  // namespace
}  // namespace korva
