#include "shell/modification_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/message_sink.h"

namespace korva {
namespace {

SequenceRecord makeRecord(const MassTable& table, std::string_view residues) {
    SequenceRecord record;
    InitRecord(record, table.terminals);
    SetResidues(record, residues);
    return record;
}

const SimpleModification& quick(std::string_view name) {
    for (const SimpleModification& item : SimpleModificationTable)
        if (item.name == name) return item;
    throw std::runtime_error("no quick modification " + std::string(name));
}

TEST(ModificationEditor, PhosphoserineFillsTheFirstSlotAndAnEmptyCompositionRemovesIt) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "MKVLSAG");
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    ModificationEditor editor(&record, 5);
    EXPECT_EQ(editor.residueLabel(table), table.entryFor('S').name);
    editor.chooseQuick(quick("Phosphoryl"));
    EXPECT_EQ(editor.apply(table.elements), ModificationApplyResult::Applied);
    const GroupSlot& slot = record.modifications[0];
    EXPECT_EQ(slot.name, "Phosphoryl");
    EXPECT_EQ(slot.formula, "P1O3H1");
    EXPECT_EQ(slot.position, 5);
    EXPECT_EQ(slot.mass, FormulaMasses(table.elements, "H1P1O3"));
    EXPECT_EQ(slot.chargeSign, 0);
    EXPECT_TRUE(record.attributes[4] & kModifiedBit);
    EXPECT_TRUE(record.contentFlags & kHasModifications);

    // Opening the residue again shows its modification; an empty composition takes it away.
    ModificationEditor again(&record, 5);
    EXPECT_EQ(again.name, "Phosphoryl");
    EXPECT_EQ(again.composition, "P1O3H1");
    again.composition.clear();
    EXPECT_EQ(again.apply(table.elements), ModificationApplyResult::Removed);
    EXPECT_EQ(record.modifications[0].position, 0);
    EXPECT_FALSE(record.attributes[4] & kModifiedBit);
    EXPECT_FALSE(record.contentFlags & kHasModifications);
    EXPECT_TRUE(sink.entries.empty());
}

TEST(ModificationEditor, SlotsStayInPositionOrderAndAResidueKeepsOneSlot) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "MKVLSAGKKT");
    for (int position : {10, 2, 8}) {
        ModificationEditor editor(&record, position);
        editor.name = "Mark" + std::to_string(position);
        editor.composition = "O1";
        ASSERT_EQ(editor.apply(table.elements), ModificationApplyResult::Applied);
    }
    ModificationEditor editor(&record, 8);
    editor.chooseQuick(quick("Acetyl"));
    editor.apply(table.elements);
    EXPECT_EQ(record.modifications[0].position, 2);
    EXPECT_EQ(record.modifications[1].position, 8);
    EXPECT_EQ(record.modifications[1].name, "Acetyl");
    EXPECT_EQ(record.modifications[2].position, 10);
    EXPECT_EQ(record.modifications[3].position, 0);
}

TEST(ModificationEditor, OpeningAResidueReadsItsSlotOrDropsAStaleMark) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "MKVLSAG");
    GroupSlot charged;
    charged.name = "Amine";
    charged.formula = "N1H1";
    charged.position = 3;
    charged.chargeSign = 1;
    charged.chargePK = 9.5;
    AddModification(record, charged);
    ModificationEditor editor(&record, 3);
    EXPECT_EQ(editor.name, "Amine");
    EXPECT_EQ(editor.chargeCode, kChargeBasic);
    EXPECT_EQ(editor.pkText, "9.50");

    record.attributes[5] |= kModifiedBit;   // marked, but no slot holds position 6
    EXPECT_TRUE(editor.setPosition(6));
    EXPECT_EQ(editor.name, "");
    EXPECT_EQ(editor.chargeCode, kChargeNone);
    EXPECT_FALSE(record.attributes[5] & kModifiedBit);

    EXPECT_FALSE(editor.setPosition(8));
    EXPECT_EQ(editor.residueLabel(table), "Error!");
    editor.composition = "O1";
    EXPECT_EQ(editor.apply(table.elements), ModificationApplyResult::NoPosition);
    EXPECT_EQ(record.modifications[1].position, 0);
}

TEST(ModificationEditor, ChargeNeedsAPkStrictlyBetweenZeroAndTwelve) {
    const MassTable table = defaultMassTable();
    struct Case { const char* pK; int32_t code; int sign; double stored; };
    for (const Case& c : {Case{"0", kChargeBasic, 0, 0}, Case{"12", kChargeBasic, 0, 0}, Case{"12.5", kChargeAcidic, 0, 0},
                          Case{"abc", kChargeBasic, 0, 0}, Case{"4.25", kChargeAcidic, -1, 4.25},
                          Case{"11.99", kChargeBasic, 1, 11.99}, Case{"7", kChargeNone, 0, 0}}) {
        ModificationEditor editor(nullptr, 1, 'K', 5);
        editor.name = "X";
        editor.composition = "C1H2";
        editor.pkText = c.pK;
        editor.chargeCode = c.code;
        const GroupSlot slot = editor.buildSlot(table.elements);
        EXPECT_EQ(slot.chargeSign, c.sign) << c.pK;
        EXPECT_DOUBLE_EQ(slot.chargePK, c.stored) << c.pK;
    }
}

TEST(ModificationEditor, TypedMassSetsAllThreeMassesAndAnEmptyNameTakesTheComposition) {
    const MassTable table = defaultMassTable();
    ModificationEditor editor(nullptr, 4, 'S', 9);
    editor.composition = "79.9663";
    const GroupSlot slot = editor.buildSlot(table.elements);
    EXPECT_EQ(slot.name, "79.9663");
    EXPECT_EQ(slot.formula, "79.9663");
    EXPECT_DOUBLE_EQ(slot.mass[kMonoMass], 79.9663);
    EXPECT_DOUBLE_EQ(slot.mass[kAverageMass], 79.9663);
    EXPECT_DOUBLE_EQ(slot.mass[kIntegerMass], 80);
    EXPECT_EQ(slot.position, 4);
    // The MS/MS caller has no record: the slot is built, nothing is applied.
    EXPECT_EQ(editor.apply(table.elements), ModificationApplyResult::NoPosition);
    EXPECT_EQ(editor.slot().formula, "79.9663");
}

TEST(ModificationEditor, CompositionsReadOtherwiseThanWrittenAreRefused) {
    const MassTable table = defaultMassTable();
    for (const char* text : {"CH3", "C2H5N1O1S1P1K1Na1C1", "C1Xyz2", "C1234"}) {
        SequenceRecord record = makeRecord(table, "MKVLSAG");
        RecordingSink sink;
        ScopedMessageSink scoped(sink);
        ModificationEditor editor(&record, 2);
        editor.name = "Odd";
        editor.composition = text;
        EXPECT_EQ(editor.apply(table.elements), ModificationApplyResult::FormulaProblem) << text;
        ASSERT_EQ(sink.entries.size(), 1u) << text;
        EXPECT_EQ(sink.entries[0].text, FormulaTextProblem(table.elements, text));
        EXPECT_EQ(record.modifications[0].position, 0);
    }
}

TEST(ModificationEditor, AFullRecordRefusesANewResidueButEditsAModifiedOne) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, std::string(30, 'S'));
    for (int p = 1; p <= kMaxModifications; ++p) {
        ModificationEditor editor(&record, p);
        editor.chooseQuick(quick("Phosphoryl"));
        ASSERT_EQ(editor.apply(table.elements), ModificationApplyResult::Applied);
    }
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    const SequenceRecord before = record;
    ModificationEditor editor(&record, 25);
    editor.chooseQuick(quick("Phosphoryl"));
    EXPECT_EQ(editor.apply(table.elements), ModificationApplyResult::AllOccupied);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "All available modified positions are occupied!\r\nYou can only edit already modified residues");
    EXPECT_EQ(record.modifications[19].position, before.modifications[19].position);
    EXPECT_TRUE(record.attributes[19] & kModifiedBit);
    EXPECT_FALSE(record.attributes[24] & kModifiedBit);

    ModificationEditor existing(&record, 20);
    existing.chooseQuick(quick("Sulfonyl"));
    EXPECT_EQ(existing.apply(table.elements), ModificationApplyResult::Applied);
    EXPECT_EQ(record.modifications[19].name, "Sulfonyl");
}

TEST(ModificationEditor, StrictCheckOffersQuickModificationsByResidueAndPosition) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "KSTYMKC");
    auto enabled = [&](int position, std::string_view name, bool strict = true) {
        ModificationEditor editor(&record, position);
        editor.strictCheck = strict;
        return editor.quickEnabled(quick(name));
    };
    EXPECT_FALSE(enabled(6, "Phosphoryl"));
    for (int p : {2, 3, 4}) EXPECT_TRUE(enabled(p, "Phosphoryl")) << p;
    EXPECT_TRUE(enabled(6, "Phosphoryl", false));
    // position 1 takes the N-terminal ones whatever the residue
    for (const char* name : {"Acetyl", "Biotinyl", "Myristoyl", "Formyl"}) EXPECT_TRUE(enabled(1, name)) << name;
    EXPECT_FALSE(enabled(6, "Myristoyl"));
    EXPECT_TRUE(enabled(6, "Myristoyl", false));
    EXPECT_TRUE(enabled(7, "Palmitoyl"));
    EXPECT_FALSE(enabled(7, "Stearoyl"));
    EXPECT_TRUE(enabled(5, "Oxide"));
    // residues typed in lower case are the same residues
    SequenceRecord lower = makeRecord(table, "gsn");
    ModificationEditor serine(&lower, 2);
    EXPECT_TRUE(serine.quickEnabled(quick("Phosphoryl")));
    ModificationEditor asparagine(&lower, 3);
    EXPECT_TRUE(asparagine.quickEnabled(quick("Hydroxide")));
    EXPECT_FALSE(asparagine.quickEnabled(quick("Acetyl")));
    // without a record everything is offered
    ModificationEditor free(nullptr, 3, 'G', 5);
    for (const SimpleModification& item : SimpleModificationTable) EXPECT_TRUE(free.quickEnabled(item)) << item.name;
}

TEST(ModificationEditor, ListOffersActiveEntriesThatFitResidueAndEnd) {
    const MassTable table = defaultMassTable();
    ModificationTable mods;
    auto entry = [&](const char* name, const char* residues, int32_t kind, bool massOnly = false, bool active = true) {
        ModificationEntry& e = mods.entries[mods.count++];
        e.name = name;
        e.formula = massOnly ? "mass only" : "O1";
        e.massOnly = massOnly;
        e.monoMass = massOnly ? 123.4567 : 15.9949;
        e.averageMass = e.monoMass;
        e.residueMask = ResidueMaskFromText(residues);
        e.terminalKind = kind;
        e.active = active;
        e.chargeCode = kChargeNone;
    };
    entry("Anywhere", "KS", kAnyResidue);
    entry("NTerm", "KS", kFirstResidueOnly);
    entry("CTerm", "KS", kLastResidueOnly);
    entry("Heavy", "K", kAnyResidue, true);
    entry("Off", "K", kAnyResidue, false, false);
    entry("OnlyS", "S", kAnyResidue);
    mods.entries[mods.count - 1].chargeCode = kChargeAcidic;
    mods.entries[mods.count - 1].pK = 3.5;

    SequenceRecord record = makeRecord(table, "KAKAK");
    auto texts = [&](int position) {
        ModificationEditor editor(&record, position);
        std::vector<std::string> out;
        for (const auto& item : editor.modificationList(mods)) out.push_back(item.text);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(texts(1), (V{"None", "Anywhere", "NTerm", "Heavy # 123.457"}));
    EXPECT_EQ(texts(3), (V{"None", "Anywhere", "Heavy # 123.457"}));
    EXPECT_EQ(texts(5), (V{"None", "Anywhere", "CTerm", "Heavy # 123.457"}));
    EXPECT_EQ(texts(2), (V{"None"}));

    ModificationEditor editor(&record, 1);
    editor.chooseEntry(mods, 3);
    EXPECT_EQ(editor.name, "Heavy");
    EXPECT_EQ(editor.composition, "123.457");
    editor.chooseEntry(mods, 5);
    EXPECT_EQ(editor.chargeCode, kChargeAcidic);
    EXPECT_EQ(editor.pkText, "3.50");
    editor.chooseEntry(mods, 0);
    EXPECT_EQ(editor.chargeCode, kChargeNone);
    editor.chooseEntry(mods, -1);
    EXPECT_EQ(editor.name, "");
    EXPECT_EQ(editor.composition, "");
}

TEST(ModificationEditor, ReplacingAResidueActsAtOnceAndIsReported) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "MK-VL");
    ModificationEditor editor(&record, 3);
    EXPECT_FALSE(editor.replaceResidue('-'));
    EXPECT_FALSE(editor.residueReplaced());
    EXPECT_TRUE(editor.replaceResidue('G'));
    EXPECT_TRUE(editor.residueReplaced());
    EXPECT_EQ(record.sequence(), "MKGVL");
    EXPECT_EQ(record.changed, 1);
    EXPECT_EQ(editor.letter(), 'G');
}

TEST(ModificationEditor, ColourPanelsSetOneHighlightAndEndTheDialog) {
    const MassTable table = defaultMassTable();
    SequenceRecord record = makeRecord(table, "MKVL");
    record.attributes[1] = kUnderlineBit | 0x05;
    ModificationEditor editor(&record, 2);
    struct Case { int panel, result; uint8_t bits; };
    for (const Case& c : {Case{1, 32, 1}, Case{2, 64, 2}, Case{3, 128, 4}, Case{0, 256, 0}}) {
        EXPECT_EQ(editor.colour(c.panel), c.result);
        EXPECT_EQ(record.attributes[1] & kHighlightBits, c.bits) << c.panel;
        EXPECT_TRUE(record.attributes[1] & kUnderlineBit);
    }
}

// The monoisotopic delta of a Unimod entry, read from OpenMS's copy of the Unimod file.
std::optional<double> unimodMonoMass(const std::string& xml, const std::string& title) {
    const size_t mod = xml.find("<umod:mod title=\"" + title + "\"");
    if (mod == std::string::npos) return std::nullopt;
    const size_t delta = xml.find("<umod:delta mono_mass=\"", mod);
    if (delta == std::string::npos) return std::nullopt;
    return std::stod(xml.substr(delta + 23, 20));
}

TEST(ModificationEditor, QuickModificationsWeighWhatUnimodSays) {
    std::ifstream file("/usr/share/openms/CHEMISTRY/unimod.xml");
    if (!file) GTEST_SKIP() << "OpenMS's unimod.xml (openms-common) not installed";
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string xml = buffer.str();
    const MassTable table = defaultMassTable();
    const std::pair<const char*, const char*> names[] = {
        {"Phosphoryl", "Phospho"}, {"Sulfonyl", "Sulfo"}, {"Oxide", "Oxidation"}, {"Hydroxide", "Oxidation"},
        {"Formyl", "Formyl"}, {"Methyl", "Methyl"}, {"Carboxyl", "Carboxy"}, {"Acetyl", "Acetyl"},
        {"Biotinyl", "Biotin"}, {"Farnesyl", "Farnesyl"}, {"Geranylgeranyl", "GeranylGeranyl"},
        {"Myristoyl", "Myristoyl"}, {"Palmitoyl", "Palmitoyl"}};
    for (const auto& [ours, unimod] : names) {
        const auto expected = unimodMonoMass(xml, unimod);
        ASSERT_TRUE(expected) << unimod;
        ModificationEditor editor(nullptr, 1, 'K', 1);
        editor.chooseQuick(quick(ours));
        EXPECT_NEAR(editor.buildSlot(table.elements).mass[kMonoMass], *expected, 1e-5) << ours;
    }
}

}  // namespace
}  // namespace korva
