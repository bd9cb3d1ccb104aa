#include "ms/exclusion_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "digest/peptide_report.h"

namespace korva {
namespace {

constexpr double p = kDefaultProtonMass;

ExclusionPeptide peptide(std::string residues, double mono, std::vector<double> mods = {}, double retention = NAN) {
    ExclusionPeptide e;
    e.residues = std::move(residues);
    e.peptide.mass = {0, mono + 0.5, mono + 0.5, mono};   // average set apart so the mass type shows
    e.peptide.retention = retention;
    for (double m : mods) e.modifications.push_back({0, m, m, m});
    return e;
}

ExclusionOptions monoOptions(std::initializer_list<int> charges, double difference = kDefaultMinDifference) {
    ExclusionOptions o;
    o.charges = {};
    for (int z : charges) o.charges[static_cast<size_t>(z)] = true;
    o.minDifference = difference;
    return o;
}

std::multiset<double> monoOf(const std::vector<ExclusionEntry>& entries) {
    std::multiset<double> masses;
    for (const ExclusionEntry& e : entries) masses.insert(std::round(e.mass[kMonoMass] * 1e4) / 1e4);
    return masses;
}

const ExclusionEnvironment environment = MakeExclusionEnvironment(defaultMassTable().elements);

TEST(ExclusionList, PartialFormsOfAPeptideWithTwoModifications) {
    const std::vector<ExclusionPeptide> input = {peptide("MSK", 1000, {16, 80})};
    ExclusionOptions o = monoOptions({1});
    o.partial = true;
    const auto entries = ComputeExclusionList(input, o, environment);
    // Full, bare, and each single modification: sorted by mass.
    EXPECT_EQ(monoOf(entries), (std::multiset<double>{std::round((904 + p) * 1e4) / 1e4, std::round((920 + p) * 1e4) / 1e4,
                                                      std::round((984 + p) * 1e4) / 1e4, std::round((1000 + p) * 1e4) / 1e4}));
    EXPECT_EQ(ExclusionFormText(entries[0], o.variable), "bare");
    EXPECT_EQ(ExclusionFormText(entries[1], o.variable), "partial 1");
    EXPECT_EQ(ExclusionFormText(entries[2], o.variable), "partial 2");
    EXPECT_EQ(ExclusionFormText(entries[3], o.variable), "full");
}

TEST(ExclusionList, PartialSubsetsStopAtFiveModifications) {
    const std::vector<ExclusionPeptide> input = {peptide("STSTSTS", 2000, {1, 2, 4, 8, 16, 32})};
    ExclusionOptions o = monoOptions({1}, 0.001);
    o.partial = true;
    // full, bare and the proper subsets 1..30 of the first five.
    EXPECT_EQ(ComputeExclusionList(input, o, environment).size(), 32u);
}

TEST(ExclusionList, VariableModificationsAddOneCopy) {
    const std::vector<ExclusionPeptide> input = {peptide("MAMK", 500), peptide("QMK", 600), peptide("AQK", 700)};
    ExclusionOptions o = monoOptions({1}, 0.001);
    o.variable = VariableModification::Oxidation;
    auto entries = ComputeExclusionList(input, o, environment);
    ASSERT_EQ(entries.size(), 5u);   // two M in MAMK still give one oxidised copy
    EXPECT_NEAR(entries[1].mass[kMonoMass], 500 + 15.994915 + p, 1e-5);
    EXPECT_EQ(ExclusionFormText(entries[1], o.variable), "ox");

    o.variable = VariableModification::PyroGlu;
    entries = ComputeExclusionList(input, o, environment);
    ASSERT_EQ(entries.size(), 4u);   // only the peptide that starts with Q
    // Pyroglutamate from glutamine loses ammonia, not NH2.
    EXPECT_NEAR(entries[1].mass[kMonoMass], 600 - 17.026549 + p, 1e-5);
    EXPECT_EQ(ExclusionFormText(entries[1], o.variable), "pyro");
}

TEST(ExclusionList, EachChargeIsMadeOnceFromTheNeutralMass) {
    const std::vector<ExclusionPeptide> input = {peptide("PEPTIDEK", 1000), peptide("AK", 2100)};
    auto entries = ComputeExclusionList(input, monoOptions({1, 2, 3, 4}, 0.001), environment);
    ASSERT_EQ(entries.size(), 8u);
    for (const ExclusionEntry& e : entries) {
        const double m = e.peptide->peptide.mass[kMonoMass];
        EXPECT_NEAR(e.mass[kMonoMass], (m + e.charge * p) / e.charge, 1e-9) << e.charge;
    }
    entries = ComputeExclusionList(input, monoOptions({2}, 0.001), environment);
    ASSERT_EQ(entries.size(), 2u);
    for (const ExclusionEntry& e : entries) EXPECT_EQ(e.charge, 2);
}

TEST(ExclusionList, ThinsByTheMassWrittenInStableOrder) {
    // 0.005 apart in the written (monoisotopic) mass, but in the other order by average mass.
    std::vector<ExclusionPeptide> input = {peptide("AK", 1000.005), peptide("GK", 1000)};
    input[0].peptide.mass[kAverageMass] = 999;
    auto entries = ComputeExclusionList(input, monoOptions({1}), environment);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].peptide->residues, "GK");
    entries = ComputeExclusionList(input, monoOptions({1}, 0.004), environment);
    EXPECT_EQ(entries.size(), 2u);
    // Equal masses keep the first of the input.
    input = {peptide("AK", 1000), peptide("KA", 1000)};
    entries = ComputeExclusionList(input, monoOptions({1}), environment);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].peptide->residues, "AK");
    EXPECT_EQ(EffectiveMinDifference(0.0005), 0.01);
    EXPECT_EQ(EffectiveMinDifference(NAN), 0.01);
    EXPECT_EQ(EffectiveMinDifference(0.001), 0.001);
}

TEST(ExclusionList, LineFormats) {
    const std::vector<ExclusionPeptide> input = {peptide("AK", 1233.456789 - p, {}, 12.5)};
    ExclusionOptions o = monoOptions({2});
    const auto entries = ComputeExclusionList(input, o, environment);
    ASSERT_EQ(entries.size(), 1u);   // (1233.456789 - p + 2p) / 2
    const struct {
        ExclusionFormat format;
        const char* line;
    } cases[] = {
        {ExclusionFormat::Mass, "617.23"},
        {ExclusionFormat::MassCharge, "617.23,2"},
        {ExclusionFormat::MassLong, "617.232033,-1.000000,-1.000000,2,0.000000,-1.000000,-1.000000,8"},
        {ExclusionFormat::MassMinusOneCharge, "617.232033,-1.000000,2"},
        {ExclusionFormat::MassChargeWindow, "617.232033,2,10.50,14.50"},
    };
    for (const auto& c : cases) {
        o.format = c.format;
        EXPECT_EQ(ExclusionLine(entries[0], o), c.line);
    }
    o.massType = kAverageMass;
    o.format = ExclusionFormat::Mass;
    EXPECT_EQ(ExclusionLine(entries[0], o), "617.48");
    // No retention, no window.
    const std::vector<ExclusionPeptide> bare = {peptide("AK", 500)};
    o.format = ExclusionFormat::MassChargeWindow;
    EXPECT_EQ(ExclusionLine(ComputeExclusionList(bare, o, environment)[0], o), "251.257276,2,,");
}

TEST(ExclusionList, PeptidesTakeTheirModificationMassesFromTheRecord) {
    const MassTable table = defaultMassTable();
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table.terminals);
    SetResidues(*record, "AMSKGG");
    GroupSlot phospho;
    SetGroupFormula(phospho, table.elements, "Phospho", "H1P1O3");
    phospho.position = 3;
    AddModification(*record, phospho);
    PeptideRecord p1{.start = 1, .end = 4};
    PeptideRecord p2{.start = 5, .end = 6};
    FillPeptideModifications(p1, *record);
    FillPeptideModifications(p2, *record);
    const auto input = ExclusionPeptides({p1, p2}, *record);
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].residues, "AMSK");
    ASSERT_EQ(input[0].modifications.size(), 1u);
    EXPECT_NEAR(input[0].modifications[0][kMonoMass], 79.966331, 1e-5);
    EXPECT_TRUE(input[1].modifications.empty());
}

TEST(ExclusionWizard, PagesRefuseWhatCannotBeListed) {
    ExclusionWizard wizard({peptide("AK", 500), peptide("MK", 700)}, environment);
    std::optional<Message> message;
    EXPECT_EQ(wizard.pageCaption(), "Page 1/4");
    EXPECT_FALSE(wizard.previousVisible());
    wizard.options().modifiedOnly = true;
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Stay);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, kModifiedOnlyRefusedMessage);
    EXPECT_EQ(message->kind, MessageKind::Error);
    wizard.options().modifiedOnly = false;
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Moved);
    EXPECT_EQ(wizard.page(), 2);
    EXPECT_EQ(wizard.nextCaption(), "&Next");
    wizard.options().charges = {};
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Stay);
    EXPECT_EQ(message->text, kNoChargeMessage);
    wizard.options().charges[1] = wizard.options().charges[2] = true;
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Moved);
    EXPECT_EQ(wizard.nextCaption(), "&Finish");
    wizard.options().minDifference = 0.0001;
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Moved);
    EXPECT_EQ(wizard.page(), 4);
    EXPECT_EQ(wizard.options().minDifference, 0.01);   // written back
    EXPECT_EQ(wizard.reviewCaption(), "Review (4):");
    EXPECT_EQ(wizard.clipboardText(), "251.01\r\n351.01\r\n501.01\r\n701.01\r\n");
    EXPECT_EQ(wizard.next(message), ExclusionWizard::Step::Save);
    EXPECT_EQ(wizard.page(), 4);
    wizard.previous();
    EXPECT_EQ(wizard.page(), 3);
}

}  // namespace
}  // namespace korva
