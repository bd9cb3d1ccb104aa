#include "ms/ion_definitions.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"

namespace korva {
namespace {

TEST(IonDefinitions, DefaultsAndTheirLabels) {
    const MassTable table = defaultMassTable();
    const IonTable ions = DefaultIonTable(table.elements);
    std::string labels;
    for (const IonDefinition& ion : ions) labels += IonLabel(ion) + (ion.shown ? "+ " : "- ");
    EXPECT_EQ(labels, "a+ b+ c- d'- - - x\"+ y\"+ z\"+ v\"+ w\"+ - ");
    EXPECT_NEAR(ions[1].deltaMass[kMonoMass], -17.00274, 1e-5);   // b: less OH
    EXPECT_EQ(IonKindCaption(ions[3].kind), "d,w type chain loss");
    EXPECT_EQ(IonDefinitionValue(ions[7]), "y,18,H1,0");
}

TEST(IonDefinitions, UnusableSettingsValuesGiveTheSlotDefault) {
    const ElementTable elements = defaultMassTable().elements;
    const IonDefinition defaultY = DefaultIonDefinition(elements, 8);
    struct Case { const char* value; bool keeps; };
    for (const Case& c : {Case{"y,17,H1,0", true}, Case{" y ,1, H1 ,0", true}, Case{"q,16,,0", true},
                          Case{"y,19,H1,0", false},        // three protons
                          Case{"y,34,H1,0", false},        // shown flag of 2
                          Case{"y,-1,H1,0", false}, Case{"y,18,H1,3", false}, Case{"y,18,H1,-1", false},
                          Case{"y,18,H2O,0", false},       // an element without its count
                          Case{"y,18,Xx1,0", false},       // no element of the table
                          Case{"y,18,C1H1C1H1C1H1C1,0", false},   // longer than 12
                          Case{"y,18,H1", false}, Case{"y,18,H1,0,5", false}, Case{"y,a,H1,0", false}}) {
        SCOPED_TRACE(c.value);
        const IonDefinition ion = IonDefinitionFromValue(elements, 8, c.value);
        if (c.keeps) EXPECT_NE(ion, defaultY);
        else EXPECT_EQ(ion, defaultY);
    }
    const IonDefinition kept = IonDefinitionFromValue(elements, 8, "y,17,H1,0");
    EXPECT_EQ(kept.protons, 1);
    EXPECT_TRUE(kept.shown);
}

TEST(IonDefinitions, SectionRoundTripsAndKeepsStoredSlots) {
    const ElementTable elements = defaultMassTable().elements;
    IniFile file;
    file.parse("[MSMS]\r\nMSDSPMODE=511\r\n3=c,18,-O1+N1H2,0\r\n5=\r\nNEUTRAL=97.977 18.0106 bad 0\r\n");
    IonTable ions = ReadIonTable(file, elements);
    EXPECT_EQ(ions[2].protons, 2);   // a stored slot keeps its value, even the old c
    EXPECT_TRUE(ions[2].shown);
    EXPECT_EQ(ions[4], DefaultIonDefinition(elements, 5));
    ions[0].protons = 1;
    WriteIonTable(file, ions);
    EXPECT_EQ(ReadIonTable(file, elements), ions);
    EXPECT_EQ(file.readString("MSMS", "MSDSPMODE", ""), "511");

    std::vector<double> losses = ReadRecentLosses(file);
    EXPECT_EQ(losses, (std::vector<double>{97.977, 18.0106}));
    RememberLoss(losses, -97.98);   // within 0.01 Da of a listed one
    EXPECT_EQ(losses.size(), 2u);
    for (int k = 1; k <= 10; ++k) RememberLoss(losses, k * 10.0);
    EXPECT_EQ(losses.size(), 8u);
    EXPECT_EQ(losses.front(), 100.0);
    WriteRecentLosses(file, losses);
    EXPECT_EQ(ReadRecentLosses(file), losses);
}

}  // namespace
}  // namespace korva
