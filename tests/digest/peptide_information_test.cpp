// The information of one peptide: range labels across chains and an offset, masses the formula weighs, pI with
// either cysteine state, the sequence lines, the isotope list against the distribution it comes from, the notice
// without a table, the copied text, and stepping at the ends of a list.
#include "digest/peptide_information.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/isoelectric_point.h"
#include "core/isotope_table.h"
#include "core/mass_table.h"
#include "core/sequence_record.h"
#include "core/sequence_mass.h"
#include "digest/retention_model.h"
#include "platform/number_format.h"
#include "tests/recording_print_device.h"
#include "tests/test_support.h"

namespace korva {
namespace {

const MassTable& table() {
    static const MassTable t = defaultMassTable();
    return t;
}

const IsotopeTables& isotopeTables() {
    static const IsotopeTables tables = [] {
        IsotopeTables t;
        t.nominal = LoadIsotopeTable(test::dataFolder())->table;
        t.isotopes = LoadStableIsotopes(test::dataFolder())->table;
        return t;
    }();
    return tables;
}

const RetentionModel& model() {
    static const RetentionModel m = DefaultRetentionModel();
    return m;
}

std::unique_ptr<SequenceRecord> recordOf(std::string_view residues) {
    auto record = std::make_unique<SequenceRecord>();
    InitRecord(*record, table().terminals);
    SetResidues(*record, residues);
    AssignChains(*record, false);
    return record;
}

PeptideInfoEnvironment environment(bool withIsotopes = true) {
    PeptideInfoEnvironment e;
    e.table = &table();
    e.retention = &model();
    e.isotopes = withIsotopes ? &isotopeTables() : nullptr;
    e.pkSet = 1;
    e.chargeAtPH = 7;
    return e;
}

PeptideInformation infoOf(const SequenceRecord& record, int first, int last, bool withIsotopes = true) {
    return BuildPeptideInformation(record, RangePeptide(record, first, last, environment(withIsotopes)),
                                   environment(withIsotopes));
}

TEST(PeptideInformation, RangeLabelsFollowChainsAndTheOffset) {
    const auto chains = recordOf("ACDEFGHIK-LMNPQRSTVW");
    struct Case { int first, last; const char* range; int length; };
    for (const Case& c : {Case{2, 4, "Residues: 2a-4a", 3}, Case{12, 14, "Residues: 2b-4b", 3},
                          Case{8, 12, "Residues: 8a-2b", 5}}) {
        SCOPED_TRACE(c.range);
        const PeptideInformation info = infoOf(*chains, c.first, c.last);
        EXPECT_EQ(info.rangeText, c.range);
        EXPECT_EQ(info.length, c.length);
    }
    auto offset = recordOf("ACDEFGHIKLMNPQRSTVWY");
    offset->numberingOffset = -5;
    // Numbers skip 0: position 5 is -1, position 6 is 1.
    EXPECT_EQ(infoOf(*offset, 5, 7).rangeText, "Residues: -1-2");
    EXPECT_EQ(infoOf(*offset, 5, 7).lengthText, "Length: 3 ( 15.0%)");
}

TEST(PeptideInformation, FormulaWeighsTheMonoisotopicMassShown) {
    const auto record = recordOf("MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFKGLVLIAFSQYLQQCPFDEHVK");
    for (const auto& [first, last] : {std::pair{1, 1}, std::pair{3, 19}, std::pair{1, 65}, std::pair{50, 65}}) {
        SCOPED_TRACE(first);
        const PeptideInformation info = infoOf(*record, first, last);
        const MassTriple weighed = FormulaMasses(table().elements, info.formula);
        EXPECT_NEAR(weighed[kMonoMass], info.mono, 1e-6);
        EXPECT_NEAR(weighed[kAverageMass], info.average, 1e-6);
        EXPECT_EQ(info.compositionText, "Elemental composition: " + info.formula);
    }
    // PEPTIDE, free termini: C34H53N7O15.
    const auto peptide = recordOf("PEPTIDE");
    const PeptideInformation info = infoOf(*peptide, 1, 7);
    EXPECT_EQ(info.formula, "C34H53N7O15");
    EXPECT_EQ(info.monoText, "  799.359964");
    EXPECT_EQ(info.lengthText, "Length: 7 (100.0%)");
}

TEST(PeptideInformation, PIWithCysteinesAsCystinesAndAsThiols) {
    const auto record = recordOf("ACCKCDEC");
    const PeptideInformation info = infoOf(*record, 1, 8);
    EXPECT_NEAR(info.piCystine, IsoelectricPoint(table(), *record, 1, 8, 1, false, false, 0, 0, kSummaryPITolerance), 1e-12);
    EXPECT_NEAR(info.piThiol, IsoelectricPoint(table(), *record, 1, 8, 1, true, false, 0, 0, kSummaryPITolerance), 1e-12);
    EXPECT_LT(info.piThiol, info.piCystine);   // free thiols are acids
    EXPECT_EQ(info.piText, pascalFormat("pI: %5.2f(SS) /%5.2f(SH)", {info.piCystine, info.piThiol}));
    EXPECT_EQ(info.piHint, "Theoretical pI - method: Standard (Skoog &  Wichman)");
    EXPECT_EQ(info.chargeHint, "Net charge at pH:  7");
}

TEST(PeptideInformation, SequenceInLinesOfTen) {
    const auto record = recordOf("ACDEFGHIKLMNPQRSTVWYACDEF");
    const PeptideInformation info = infoOf(*record, 1, 25);
    EXPECT_EQ(info.sequenceLines, (std::vector<std::string>{"   1 ACDEFGHIKL", "  11 MNPQRSTVWY", "  21 ACDEF"}));
    const std::vector<std::string> three = PeptideSequenceLines(table(), *record, 3, 14, true);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], "   3 Asp-Glu-Phe-Gly-His-Ile-Lys-Leu-Met-Asn-");
    EXPECT_EQ(three[1], "  13 Pro-Gln-");
    // One residue: one line.
    const PeptideInformation single = infoOf(*record, 7, 7);
    EXPECT_EQ(single.sequenceLines, (std::vector<std::string>{"   7 H"}));
    EXPECT_EQ(single.length, 1);
}

TEST(PeptideInformation, LocationSpanOnTheBar) {
    const auto record = recordOf(std::string(200, 'A'));
    const PeptideInformation info = infoOf(*record, 51, 100);
    const LocationSpan span = PeptideLocationSpan(info, 400);
    EXPECT_EQ(span.from, 100);
    EXPECT_EQ(span.to, 200);
}

TEST(PeptideInformation, IsotopeListIsTheDistributionsFirstTwentyPeaks) {
    const auto record = recordOf("SAMPLERSEQWENCEK");
    const PeptideInformation info = infoOf(*record, 1, 16);
    ASSERT_EQ(info.isotopeState, PeptideIsotopeState::Listed);
    const IsotopeDistribution d = CalculateIsotopeDistribution(
        AtomCountsOf(table().elements, ElementComposition(table(), *record, 1, 16)), isotopeTables());
    ASSERT_EQ(info.isotopeLines.size(), 21u);
    EXPECT_EQ(info.isotopeLines[0], "  Mass\tAbundance\t Relative(%)");
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(info.isotopeLines[k + 1],
                  pascalFormat("%8.2f\t%8.4f\t%8.4f", {d.lightestMass + k, d.peak(k), d.relative(k)}));
    EXPECT_NEAR(d.lightestMass, info.mono, 1e-6);
    ASSERT_EQ(info.sticks.size(), 15u);
    double highest = 0;
    for (const PeptideIsotopeStick& s : info.sticks) highest = std::max(highest, s.height);
    EXPECT_DOUBLE_EQ(highest, 1.0);
    EXPECT_TRUE(info.isotopeNotice.empty());
}

TEST(PeptideInformation, WithoutTheTableTheNoticeSaysSoAndNothingIsListed) {
    const auto record = recordOf("PEPTIDEK");
    const PeptideInformation info = infoOf(*record, 1, 8, false);
    EXPECT_EQ(info.isotopeState, PeptideIsotopeState::NoTable);
    EXPECT_TRUE(info.isotopeLines.empty());
    EXPECT_TRUE(info.sticks.empty());
    ASSERT_FALSE(info.isotopeNotice.empty());
    EXPECT_NE(info.isotopeNotice[1].find("ATOMDIST.TXT"), std::string::npos);
    const std::string text = PeptideInformationText(info);
    EXPECT_EQ(text.substr(text.size() - std::string("Isotopic distribution\n").size()), "Isotopic distribution\n");
}

TEST(PeptideInformation, CopiedTextHasSingleLineEnds) {
    const auto record = recordOf("GGGGGGGGGGGGKR");
    const PeptideInformation info = infoOf(*record, 3, 14);
    const std::string text = PeptideInformationText(info);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::string head = "Peptide information\n"
                             "Sequence range: 3-14   Length: 12 ( 85.7%)\n"
                             "Elemental composition: " + info.formula + "\n"
                             "Peptide sequence:\n"
                             "   3 GGGGGGGGGG\n"
                             "  13 KR\n"
                             "\n"
                             "Monoisotopic mass: " + info.monoText + "\n"
                             "Average mass: " + info.averageText + "\n" +
                             info.chargeText + "       " + info.retentionText + "       " + info.bbText + "\n" +
                             info.piText + "  (" + info.piHint + ")\n"
                             "Isotopic distribution\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The header and the first fifteen peaks.
    std::string rest = text.substr(head.size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 16);
    EXPECT_EQ(rest.substr(0, info.isotopeLines[0].size()), info.isotopeLines[0]);
}

TEST(PeptideInformation, DigestPeptideKeepsItsOwnValues) {
    const auto record = recordOf("AAAKGGGR");
    PeptideRecord p = RangePeptide(*record, 5, 8, environment());
    p.number = 2;
    p.mass[kMonoMass] += 15.994915;   // a correction the digest made (an exchange, CNBr)
    p.retention = std::nan("");
    const PeptideInformation info = BuildPeptideInformation(*record, p, environment());
    EXPECT_EQ(info.monoText, pascalFormat("%12.6f", {p.mass[kMonoMass]}));
    EXPECT_EQ(info.retentionText, "HPLC:   n.d.");
    EXPECT_EQ(PeptideInformationCaption(info, 9), "Peptide info - #2/9");
    PeptideInformation highlighted = info;
    highlighted.number = 0;
    EXPECT_EQ(PeptideInformationCaption(highlighted, 9), "Peptide info on highlighted peptide");
}

TEST(PeptideInformation, RangePeptideMatchesTheDigestsOwn) {
    const auto record = recordOf("MKWVTFISLLFLFSSAYSRGVFRRDTHK");
    const PeptideRecord p = RangePeptide(*record, 3, 19, environment());
    EXPECT_NEAR(p.mass[kAverageMass], PeptideMass(table(), *record, 3, 19, kAverageMass), 1e-9);
    EXPECT_NEAR(p.mass[kMonoMass], PeptideMass(table(), *record, 3, 19, kMonoMass), 1e-9);
    const std::optional<double> retention = PredictRetention(model(), "WVTFISLLFLFSSAYSR", p.mass[kAverageMass]);
    ASSERT_TRUE(retention.has_value());
    EXPECT_DOUBLE_EQ(p.retention, *retention);
    int bb = 0;
    for (char c : std::string("WVTFISLLFLFSSAYSR")) bb += BullBreeseValue(c);
    EXPECT_EQ(p.hydrophobicity, bb);
}

// The masses end at 28 widths of "0", the isotope columns at 7, 21 and 35, the sticks lie between 49 and 84.
TEST(PeptideInformation, PrintedPageAlignsMassesAndIsotopeColumns) {
    const auto record = recordOf("SAMPLERSEQWENCEK");
    const PeptideInformation info = infoOf(*record, 1, 16);
    test::RecordingPrintDevice device(144, 1200, 1600);
    PrintPage page;
    StartPrintPage(device, page);
    PrintPeptideInformation(page, info, "sample");
    auto find = [&](const std::string& text) -> const test::RecordingPrintDevice::Text* {
        for (const auto& t : device.texts)
            if (t.text == text) return &t;
        return nullptr;
    };
    ASSERT_NE(find("Peptide information"), nullptr);
    ASSERT_NE(find("Sequence: sample"), nullptr);
    ASSERT_NE(find("   1 SAMPLERSEQ"), nullptr);
    // 11 points: a character is 11 dots wide at 144 dpi.
    const auto* mono = find(info.monoText);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->x + static_cast<int>(info.monoText.size()) * 11, page.left + 28 * 11);
    const auto* header = find("Relative(%)");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->x + 11 * 10, page.left + 35 * 10);   // 10 points: 10 dots a character
    int sticks = 0;
    for (const auto& line : device.lines)
        if (line.x1 == line.x2 && line.x1 > page.left + 49 * 10 && line.x1 < page.left + 84 * 10) ++sticks;
    EXPECT_GE(sticks, 3);
    EXPECT_LE(sticks, 15);
    // Sixteen lines of the list: the header and fifteen peaks.
    const auto massText = [&](int k) { return pascalFormat("%.2f", {info.isotopes.lightestMass + k}); };
    EXPECT_NE(find(massText(14)), nullptr);
    EXPECT_EQ(find(massText(15)), nullptr);
}

// The lean path of a run over many peptides gives what the record gives.
TEST(PeptideInformation, PlainPathMatchesTheRecord) {
    for (const char* residues : {"W", "C", "PEPTIDE", "CCKWCDEH", "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEEHFK"}) {
        SCOPED_TRACE(residues);
        const auto record = recordOf(residues);
        const PeptideRecord p = RangePeptide(*record, 1, record->length, environment());
        const PeptideInformation info = BuildPeptideInformation(*record, p, environment());
        ElementCounts termini = ParseFormula(table().elements, record->nTerminus.formula);
        termini += ParseFormula(table().elements, record->cTerminus.formula);
        const CompositionPlan plan(table(), termini);
        const PlainPeptideValues plain =
            PlainPeptideInformation(residues, record->nTerminus, record->cTerminus, plan, environment());
        // A pI from the cache is the pI solved afresh.
        PlainPICache cache;
        for (int pass = 0; pass < 2; ++pass) {
            const PlainPeptideValues cached =
                PlainPeptideInformation(residues, record->nTerminus, record->cTerminus, plan, environment(), &cache);
            EXPECT_EQ(cached.piCystine, plain.piCystine);
            EXPECT_EQ(cached.piThiol, plain.piThiol);
        }
        EXPECT_NEAR(plain.mass[kMonoMass], info.mono, 1e-9);
        EXPECT_NEAR(plain.mass[kAverageMass], info.average, 1e-9);
        EXPECT_EQ(FormulaFromCounts(table().elements, plain.composition), info.formula);
        EXPECT_DOUBLE_EQ(plain.charge, p.charge);
        EXPECT_NEAR(plain.piCystine, info.piCystine, 1e-9);
        EXPECT_NEAR(plain.piThiol, info.piThiol, 1e-9);
        EXPECT_EQ(plain.hydrophobicity, p.hydrophobicity);
        if (std::isfinite(p.retention)) EXPECT_NEAR(plain.retention, p.retention, 1e-9);
        else EXPECT_FALSE(std::isfinite(plain.retention));
    }
}

TEST(PeptideInformation, StepsStopAtTheEnds) {
    EXPECT_EQ(StepPeptide(0, 3, -1), std::nullopt);
    EXPECT_EQ(StepPeptide(2, 3, +1), std::nullopt);
    EXPECT_EQ(StepPeptide(1, 3, -1), 0);
    EXPECT_EQ(StepPeptide(1, 3, +1), 2);
}

}  // namespace
}  // namespace korva
