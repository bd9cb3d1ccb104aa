// The feature table of Swiss-Prot/EMBL entries in both layouts, the modification dictionary, inserting a
// feature line, and features put into the sequence record.
#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "seqio/feature_import.h"
#include "seqio/feature_table.h"

namespace korva {
namespace {

tAnnotList entryWith(std::vector<std::string> featureLines) {
    tAnnotList list;
    list.lines = {"ID   TEST_HUMAN   Reviewed;   100 AA.", "AC   Q99999;", "DE   RecName: Full=Test;",
                  "OS   Homo sapiens (Human)."};
    for (std::string& line : featureLines) list.lines.push_back(std::move(line));
    list.lines.push_back("SQ   SEQUENCE   100 AA;");
    list.lines.push_back("     " + std::string(100, 'C'));
    list.lines.push_back("//");
    return list;
}

TEST(FeatureTable, ReadsBothLayouts) {
    struct Case {
        std::vector<std::string> lines;
        std::string key;
        int keyIndex, from, to;
        std::string description;
        int modification;
    };
    const std::vector<Case> cases = {
        // Today's layout: the location in one word, the description in the /note qualifier.
        {{"FT   MOD_RES         12", "FT                   /note=\"Phosphoserine\""}, "MOD_RES ", 4, 12, 12,
         "PHOSPHORYLATION", 5},
        {{"FT   MOD_RES         12", "FT                   /note=\"Phosphothreonine; by PKC; alternate\"",
          "FT                   /evidence=\"ECO:0000269\""},
         "MOD_RES ", 4, 12, 12, "PHOSPHORYLATION", 5},
        {{"FT   DISULFID        30..115", "FT                   /note=\"Interchain\""}, "DISULFID", 1, 30, 115,
         "Interchain", 0},
        {{"FT   SIGNAL          <1..22"}, "SIGNAL  ", 2, 1, 22, "", 0},
        {{"FT   PROPEP          ?..40"}, "PROPEP  ", 3, 0, 40, "", 0},
        {{"FT   MOD_RES         4", "FT                   /note=\"Omega-N-methylarginine; by PRMT1\""}, "MOD_RES ",
         4, 4, 4, "METHYLATION", 8},
        {{"FT   CARBOHYD        104", "FT                   /note=\"N-linked (GlcNAc...) asparagine\""}, "CARBOHYD",
         7, 104, 104, "N-linked (GlcNAc...) asparagine", 0},
        {{"FT   CROSSLNK        92", "FT                   /note=\"Glycyl lysine isopeptide (Lys-Gly)",
          "FT                   (interchain with G-Cter in ubiquitin)\""},
         "CROSSLNK", -1, 92, 92, "Glycyl lysine isopeptide (Lys-Gly) (interchain with G-Cter in ubiquitin)", 0},
        // The older fixed-column layout.
        {{"FT   MOD_RES      12     12       PHOSPHORYLATION (BY PKC)."}, "MOD_RES ", 4, 12, 12, "PHOSPHORYLATION",
         5},
        {{"FT   MOD_RES      30     30       Phosphoserine (by CK2)."}, "MOD_RES ", 4, 30, 30, "PHOSPHORYLATION", 5},
        {{"FT   MOD_RES       1      1       N-acetylmethionine."}, "MOD_RES ", 4, 1, 1, "ACETYLATION", 1},
        {{"FT   MOD_RES      65     65       Citrulline."}, "MOD_RES ", 4, 65, 65, "CITRULLINE", 10},
        {{"FT   LIPID         2      2       Myristate."}, "LIPID   ", 8, 2, 2, "Myristate.", 0},
        {{"FT   DISULFID     <1     >96"}, "DISULFID", 1, 1, 96, "", 0},
        {{"FT   CHAIN        25     54       INSULIN B CHAIN."}, "CHAIN   ", -1, 25, 54, "INSULIN B CHAIN.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        tAnnotList list = entryWith(c.lines);
        ASSERT_EQ(ClassifyAnnotation(list), kAnnotationSwissProt);
        ASSERT_EQ(list.featureCount, 1);
        const FeatureRecord& f = list.features[0];
        EXPECT_EQ(f.key, c.key);
        EXPECT_EQ(f.keyIndex, c.keyIndex);
        EXPECT_EQ(f.from, c.from);
        EXPECT_EQ(f.to, c.to);
        EXPECT_EQ(f.description, c.description);
        EXPECT_EQ(f.modificationIndex, c.modification);
    }
}

TEST(FeatureTable, GenPeptSitesAndBonds) {
    tAnnotList list;
    list.lines = {"LOCUS       TEST   120 aa   linear   PRI 01-JAN-2024", "DEFINITION  Test.", "ACCESSION   Q99999",
                  "FEATURES             Location/Qualifiers",
                  "     Site            12",
                  "                     /site_type=\"phosphorylation\"",
                  "                     /note=\"Phosphothreonine; by",
                  "                     PKC.\"",
                  "     Site            order(20,33)",
                  "                     /site_type=\"other\"",
                  "     Site            40",
                  "                     /site_type=\"other\"",
                  "                     /note=\"Interaction with DNA\"",
                  "     Bond            bond(30,115)",
                  "                     /bond_type=\"disulfide\"",
                  "     Bond            bond(7)",
                  "                     /bond_type=\"disulfide\"",
                  "     Bond            bond(50,60)",
                  "                     /bond_type=\"thioether\"",
                  "     Region          1..20",
                  "                     /note=\"Phosphoserine\"",
                  "ORIGIN",
                  "        1 cccc",
                  "//"};
    ASSERT_EQ(ClassifyAnnotation(list), kAnnotationGenBank);
    ASSERT_EQ(list.featureCount, 3);
    const FeatureRecord& site = list.features[0];
    EXPECT_EQ(site.keyIndex, kFeatureModifiedResidue);
    EXPECT_EQ(site.from, 12);
    EXPECT_EQ(site.to, 12);
    EXPECT_EQ(site.description, "PHOSPHORYLATION");
    EXPECT_EQ(list.features[1].keyIndex, kFeatureDisulfide);
    EXPECT_EQ(list.features[1].from, 30);
    EXPECT_EQ(list.features[1].to, 115);
    EXPECT_EQ(list.features[2].from, 7);   // interchain: one residue, which no cross-link can take
    EXPECT_EQ(list.features[2].to, 7);
}

TEST(FeatureTable, KindsAndSkippedKeys) {
    tAnnotList list;
    EXPECT_EQ(ClassifyAnnotation(list), kAnnotationEmpty);
    list.lines = {"ID   TEST", "a", "b"};
    EXPECT_EQ(ClassifyAnnotation(list), kAnnotationFreeText);
    list.lines = {"LOCUS       NP_000198   110 aa", "DEFINITION  x", "ACCESSION   NP_000198", "SOURCE      y", "//"};
    EXPECT_EQ(ClassifyAnnotation(list), kAnnotationGenBank);

    list = entryWith({"FT   HELIX           33..43", "FT   HELIX        44     50", "FT   TURN            51..52",
                      "FT   STRAND          53..55", "FT   DISULFID        31..96"});
    ClassifyAnnotation(list);
    ASSERT_EQ(list.featureCount, 1);
    EXPECT_EQ(list.features[0].key, "DISULFID");

    std::vector<std::string> many;
    for (int k = 1; k <= 60; ++k) many.push_back("FT   MOD_RES         " + std::to_string(k));
    list = entryWith(many);
    ClassifyAnnotation(list);
    EXPECT_EQ(list.featureCount, kMaxFeatures);
}

TEST(FeatureTable, InsertedLineGoesAfterTheFirstModifiedResidueAndItsQualifiers) {
    tAnnotList list = entryWith({"FT   MOD_RES         12", "FT                   /note=\"Phosphoserine\"",
                                 "FT   DISULFID        30..35"});
    ClassifyAnnotation(list);
    const std::string line = ModifiedResidueFeatureLine(40, "METHYLATION");
    EXPECT_EQ(line, "FT   MOD_RES      40     40       METHYLATION");
    ASSERT_TRUE(InsertFeatureLine(list, line));
    EXPECT_EQ(list.lines[6], line);
    ASSERT_EQ(list.featureCount, 3);
    EXPECT_EQ(list.features[0].description, "PHOSPHORYLATION");   // its note still belongs to it
    EXPECT_EQ(list.features[1].from, 40);
    EXPECT_EQ(list.features[1].modificationIndex, 8);

    tAnnotList plain = entryWith({});
    ASSERT_TRUE(InsertFeatureLine(plain, line));
    EXPECT_EQ(plain.lines[4], line);   // before the SQ line
    tAnnotList none;
    none.lines = {"no", "entry"};
    EXPECT_FALSE(InsertFeatureLine(none, line));
}

TEST(FeatureImport, PlacesModificationsBondsAndRemovesSignals) {
    const MassTable table = defaultMassTable();
    tAnnotList list = entryWith({"FT   SIGNAL          1..22", "FT   MOD_RES         30",
                                 "FT                   /note=\"Phosphoserine\"", "FT   DISULFID        40..50",
                                 "FT   DISULFID        50..60", "FT   DISULFID        70", "FT   MOD_RES         31",
                                 "FT                   /note=\"Unknown thing\"", "FT   CHAIN           23..100"});
    ClassifyAnnotation(list);
    ASSERT_EQ(list.featureCount, 7);
    SequenceRecord record;
    InitRecord(record, table.terminals);
    SetResidues(record, std::string(100, 'C'));
    const std::vector<FeatureImportFailure> failures = ImportFeatures(record, list, {1, 2, 3, 4, 5, 6, 7}, table.elements);
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(FeatureImportErrorCode(failures[0].error), "RO");   // 50 is linked already
    EXPECT_EQ(failures[0].feature, 4);
    EXPECT_EQ(FeatureImportErrorCode(failures[1].error), "RO");   // one end only
    EXPECT_EQ(FeatureImportErrorCode(failures[2].error), "NI");   // no dictionary entry
    EXPECT_EQ(FeatureImportErrorCode(failures[3].error), "NI");   // CHAIN
    EXPECT_EQ(record.length, 78);
    EXPECT_EQ(record.modifications[0].position, 8);   // residue 30 after 22 were removed
    EXPECT_EQ(record.modifications[0].name, "Phosphorylation");
    EXPECT_NEAR(record.modifications[0].mass[kMonoMass], 79.96633, 1e-4);
    EXPECT_EQ(record.linkFirst[0], 18);
    EXPECT_EQ(record.linkSecond[0], 28);
    EXPECT_TRUE(record.contentFlags & kHasCrossLinks);
    EXPECT_TRUE(record.attributes[7] & kModifiedBit);

    // Amidation removes an OH and adds an NH2.
    tAnnotList amide = entryWith({"FT   MOD_RES         100", "FT                   /note=\"Glycine amide\""});
    ClassifyAnnotation(amide);
    SetResidues(record, std::string(100, 'G'));
    ImportModificationsAndBonds(record, amide, table.elements);
    const GroupSlot* slot = FindModification(record, 100);
    ASSERT_NE(slot, nullptr);
    EXPECT_NEAR(slot->mass[kMonoMass], -0.98402, 1e-4);
}

}  // namespace
}  // namespace korva
