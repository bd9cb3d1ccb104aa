// Cleavage specificities: which texts are rules, where they cut, labels, chains, joined rules, modified
// residues, and the bounds of a record's site list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/cleavage_rules.h"
#include "digest/enzyme_list.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

std::vector<int32_t> sitesOf(std::string_view rule, std::string_view sequence) {
    const CleavageSpecificity specificity(rule, AllResidues(table()));
    std::vector<int32_t> sites;
    specificity.findSites(sequence, sites);
    return sites;
}

TEST(CleavageRules, SitesOfRulesAndSequences) {
    struct Case {
        const char* rule;
        const char* sequence;
        std::vector<int32_t> sites;
    };
    const Case cases[] = {
        // Trypsin: never before P; a C-terminal K gives no empty peptide.
        {"/K/R-\\P", "AKPAKRA", {5, 6, 7}},
        {"/K/R-\\P", "AAK", {3}},
        {"/K/R-\\P", "K", {1}},
        {"/K/R-\\P", "PPP", {3}},
        // Before every D but one at residue 1, never at the C-terminus.
        {"-/D", "DAADAD", {3, 5, 6}},
        {"-/K", "KAKK", {2, 3, 4}},
        {"/K", "AKAK", {2, 4}},
        {"\\P-", "PAP", {2, 3}},
        // Labels carrying the marks of the language themselves.
        {"Asp-N  -/D", "AADA", {2, 4}},
        {"Post-Pro  /P", "APAP", {2, 4}},
        {"Asn-C  /N", "ANAN", {2, 4}},
        {"Trypsin  /K/R-\\P", "AKPAKRA", {5, 6, 7}},
        // Without a blank before a mark the old rule stands: everything up to the first mark is the label.
        {"Trypsin/K", "AKA", {2, 3}},
        // A cut two residues on; past the end it lands on the end, once.
        {"/K,,-", "KAAAKA", {3, 6}},
        {"/K,,-", "AAAKK", {5}},
        // Thermolysin: not after D or E, before A F I L M V, not before P two on.
        {"\\D\\E-/A/F/I/L/M/V,\\P", "GAGLPDLG", {1, 8}},
        {"\\D\\E-/A/F/I/L/M/V,\\P", "EAGA", {3, 4}},
        // Two rules joined: one ascending list, a shared site once.
        {"/D;-/D", "ADADA", {1, 2, 3, 4, 5}},
        {"/K;/K/R", "AKARA", {2, 4, 5}},
        // "?" allows any residue.
        {"/K-/?", "AKA", {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " on " + c.sequence);
        EXPECT_EQ(sitesOf(c.rule, c.sequence), c.sites);
    }
}

TEST(CleavageRules, InvalidDefinitions) {
    const ResidueSet all = AllResidues(table());
    for (const char* text : {"", "-", ",", "/k-", "Trypsin", "/?/?", "/K,,,,,,,,,,,,,,,,,,-"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseCleavageRule(text, all).cutOffset, 0);
        std::vector<int32_t> sites{99};
        EXPECT_EQ(CleavageSpecificity(text, all).findSites("AKAK", sites), CleavageStatus::InvalidRule);
        EXPECT_TRUE(sites.empty());
    }
    // One bad definition spoils a joined text.
    EXPECT_FALSE(CleavageSpecificity("/K;,,", all).valid());
    EXPECT_EQ(CleavageStatusMessage(CleavageStatus::InvalidRule, "-"), "Error in cleavage definition!\r-");
    EXPECT_EQ(CleavageStatusMessage(CleavageStatus::InvalidRule, std::string(40, '/')).size(), 62u);
}

TEST(CleavageRules, ParsedPatternOfTrypsin) {
    const CleavagePattern p = parseCleavageRule("/K/R-\\P", AllResidues(table()));
    EXPECT_EQ(p.cutOffset, 1);
    EXPECT_EQ(p.used, 2);
    EXPECT_TRUE(p.allowed[0].contains('K') && p.allowed[0].contains('R') && !p.allowed[0].contains('A'));
    EXPECT_TRUE(p.allowed[1].contains('A') && !p.allowed[1].contains('P'));
}

TEST(CleavageRules, ChainSeparatorsAlwaysEndTheirChain) {
    struct Case {
        const char* rule;
        const char* sequence;
        std::vector<int32_t> sites;
    };
    const Case cases[] = {
        {"/K/R-\\P", "AKGK-LKAK", {2, 5, 7, 9}},   // the K before the separator cuts at the separator
        {"/W", "AAA-GGG", {4, 7}},                  // a rule that never matches still parts the chains
        {"/K,,-", "AKA-GGG", {4, 7}},               // a cut two on would land in the next chain
        {"/K,,-", "AKAA-GGG", {5, 8}},
        {"-/D", "AA-DA", {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " on " + c.sequence);
        EXPECT_EQ(sitesOf(c.rule, c.sequence), c.sites);
    }
}

TEST(CleavageRules, ModifiedResiduesBlockOnlyTheirOwnCut) {
    const CleavageSpecificity trypsin("/K/R-\\P", AllResidues(table()));
    const std::string sequence = "AKAKAK";
    std::vector<uint8_t> attributes(sequence.size(), 0);
    attributes[1] = kModifiedBit;   // K2 modified
    attributes[4] = kModifiedBit;   // A5, after the cut at K4
    std::vector<int32_t> sites;
    trypsin.findSites(sequence, sites, attributes, true);
    EXPECT_EQ(sites, (std::vector<int32_t>{4, 6}));
    trypsin.findSites(sequence, sites, attributes, false);
    EXPECT_EQ(sites, (std::vector<int32_t>{2, 4, 6}));
}

TEST(CleavageRules, RecordListStaysWithinItsSlots) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, std::string(kMaxResidues, 'K'));
    AssignChains(*record, false);
    // One pass stops at 3998 sites and closes with the length; a second ";" pass must not write past the list.
    for (const char* rule : {"/K", "/K;-/K"}) {
        SCOPED_TRACE(rule);
        const SiteSearchResult result = findCleavageSites(*record, rule, false, table());
        EXPECT_EQ(result.status, CleavageStatus::TooManySites);
        EXPECT_EQ(result.count, kMaxRecordCuts + 1);
        EXPECT_EQ(record->cleavageList[kMaxRecordCuts - 1], kMaxRecordCuts);
        EXPECT_EQ(record->cleavageList[kMaxRecordCuts], kMaxResidues);
        EXPECT_EQ(record->cleavageList[kMaxRecordCuts + 1], 0);
    }
    // The plain path has no such limit.
    EXPECT_EQ(sitesOf("/K", std::string(20000, 'K')).size(), 20000u);
}

TEST(CleavageRules, WordsOfAJoinedSpecificity) {
    EXPECT_EQ(SpecificityWords("/K/R-\\P; -/D"), (std::vector<std::string>{"/K/R-\\P", "-/D"}));
    EXPECT_EQ(SpecificityWords("Trypsin /K;/R"), (std::vector<std::string>{"/K", "/R"}));
    EXPECT_EQ(SpecificityWords("/K;;-;/R"), (std::vector<std::string>{"/K", "/R"}));
    EXPECT_TRUE(SpecificityWords("  ").empty());
}

TEST(EnzymeList, RowsSlotsAndLookup) {
    Settings settings;
    settings.enzymes[0] = {"Trypsin", "/K/R-\\P"};
    settings.enzymes[1] = {"A name longer than fourteen", "/F"};
    EnzymeList list = EnzymeList::fromSettings(settings);
    EXPECT_EQ(list.rowText(1), "Trypsin       /K/R-\\P");
    EXPECT_EQ(list.rowText(2), "A name longer /F");
    EXPECT_EQ(list.rowText(15), std::string(14, ' '));
    EXPECT_EQ(list.find("trypsin"), 1);
    EXPECT_EQ(list.find("2"), 2);
    EXPECT_EQ(list.find("16"), std::nullopt);
    EXPECT_EQ(list.find("Pepsin"), std::nullopt);
    EXPECT_TRUE(list.setSlot(3, "Lys-C", "/k-\\p"));
    EXPECT_EQ(list.slot(3).specificity, "/K-\\P");
    EXPECT_FALSE(list.setSlot(16, "x", "/K"));
    list.storeIn(settings);
    EXPECT_EQ(settings.enzymes[2].condition, "/K-\\P");
}

TEST(EnzymeList, KnowsTrypsinAndTheChemicalCleavages) {
    EnzymeList list;
    list.setSlot(1, " trypsin ", "/K/R-\\P");
    list.setSlot(2, "Trypsin/P", "/K/R");
    list.setSlot(3, "Lys-C", "/K");
    EXPECT_TRUE(list.isTrypsin(1));
    EXPECT_FALSE(list.isTrypsin(2));
    EXPECT_FALSE(list.isTrypsin(3));
    EXPECT_FALSE(list.isTrypsin(0));
    EXPECT_FALSE(list.isTrypsin(16));
    // A digest knows its chemical cleavage by the name it was given, padding and all.
    for (const ChemicalCleavage& c : {kCnbrHomoserineCleavage, kCnbrLactoneCleavage}) {
        EXPECT_EQ(CnbrProductOf(c.name), c.product);
        EXPECT_EQ(c.specificity, "/M");
    }
    EXPECT_EQ(CnbrProductOf("CNBr lactone -"), CnbrProduct::None);
    EXPECT_EQ(CnbrProductOf("Trypsin"), CnbrProduct::None);
}

}  // namespace
}  // namespace korva
