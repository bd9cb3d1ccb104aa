/*
 * Exercises the protein mass search against digest databases built by hand. HandDatabase writes
 * the FastA text, the .NAM name records, the .DA2 protein records and the .INF description into a
 * scratch folder, and Search points RunProteinMassSearch at that base path. The tests cover the
 * input checks, the open search window, ordering by deviation, the Met check, the cap on hits,
 * damaged files and WalkDigestProteins.
 */
#include "dbsearch/protein_mass_search.h"

#include <gtest/gtest.h>

#include "dbsearch/digest_search_scan.h"
#include "tests/test_support.h"

namespace korva {
namespace {

struct Protein {
    // Tests place proteins in thousandths of a dalton, so 50'000'000 is the 50 000 Da that the
    // searches ask for.
    int32_t mass = 0;   // mDa
    std::string sequence = "AKWVTFISLLR";
};

// Writes v as four bytes, lowest byte first, so 1 becomes 01 00 00 00. The cast to uint32_t makes
// the shifts work on the bit pattern rather than a signed value.
void putInt(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
}

// A digest database written by hand so that protein masses sit exactly where a test wants them; each protein has
// one peptide and an entry P<n> in one data file.
struct HandDatabase {
    explicit HandDatabase(const std::vector<Protein>& proteins) {
        base = folder.file("PM");
        std::string fasta, nam, da2;
        for (size_t p = 0; p < proteins.size(); ++p) {
            // Byte offset of this entry's ">" in the FastA text, stored in its .NAM record.
            const uint64_t offset = fasta.size();
            fasta += ">P" + std::to_string(p + 1) + " protein\n" + proteins[p].sequence + "\n";
            const std::vector<uint8_t> rec =
                EncodeNamRecord({"P" + std::to_string(p + 1), "protein " + std::to_string(p + 1), 1, offset}, false);
            nam.append(rec.begin(), rec.end());
            // Each .DA2 protein record is a peptide count, the protein mass, then two ints per
            // peptide. This makes every record four ints (16 bytes), so protein n starts at int
            // (n-1)*4.
            putInt(da2, 1);
            putInt(da2, proteins[p].mass);
            putInt(da2, 1000), putInt(da2, 999);
        }
        DigestInfo info;
        info.databaseType = "KORVA 3.0";
        info.databaseKind = "FastA";
        info.entries = static_cast<int32_t>(proteins.size());
        info.dataFiles = {folder.write("pm.fasta", fasta)};
        info.enzyme = "Trypsin";
        info.condition = "/K/R-\\P";
        info.massKind = "ave/mono";
        folder.write("PM.INF", WriteDigestInfoText(info));
        folder.write("PM.NAM", nam);
        folder.write("PM.DA2", da2);
    }
    test::ScratchFolder folder;
    std::string base;
};

// Mass and precision are whole daltons; Met removal stays off unless asked for.
ProteinMassResult Search(const HandDatabase& db, int64_t mass, int64_t precision, bool met = false) {
    ProteinMassRequest r;
    r.base = db.base;
    r.massDa = mass;
    r.precisionDa = precision;
    r.metCheck = met;
    return RunProteinMassSearch(r);
}

std::vector<std::string> Accessions(const ProteinMassResult& r) {
    std::vector<std::string> out;
    for (const ProteinMassHit& h : r.hits) out.push_back(h.name.accession + (h.metRemoved ? "-M" : ""));
    return out;
}

TEST(ProteinMassSearch, RefusesZeroAndTooWidePrecision) {
    struct Case {
        int64_t mass, precision;
        const char* message;
    };
    // The shown cases put the limit at 1 % of the mass: 10 Da on 1000 Da is refused, while 10 on
    // 1001 and 499 on 50 000 pass. Zero or negative values fail first.
    for (const Case& c : {Case{0, 5, "Both mass values have to be larger than zero!"},
                          Case{5000, 0, "Both mass values have to be larger than zero!"},
                          Case{-1000, 5, "Both mass values have to be larger than zero!"},
                          Case{1000, 10, "Deviation too high"}, Case{1001, 10, ""}, Case{50000, 499, ""}})
        EXPECT_EQ(CheckProteinMassInput(c.mass, c.precision), c.message) << c.mass << " +/- " << c.precision;
    // The search makes the same check itself and fails with the same message before it reads the
    // database.
    const HandDatabase db(std::vector<Protein>{Protein{50'000'000}});
    const ProteinMassResult r = Search(db, 1000, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Deviation too high");
}

TEST(ProteinMassSearch, WindowIsOpenAtBothEndsAndSortedByDeviation) {
    // With 50 000 +/- 10 Da the window runs from 49 990 000 to 50 010 000 mDa, both ends excluded.
    // P1 and P4 sit exactly on the ends and drop out, while P2 (-9999) and P5 (+9999) stay in.
    const HandDatabase db({{49'990'000}, {49'990'001}, {50'002'000}, {50'010'000}, {50'009'999}, {50'000'000}, {49'999'000}});
    const ProteinMassResult r = Search(db, 50'000, 10);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Accessions(r), (std::vector<std::string>{"P6", "P7", "P3", "P2", "P5"}));
    EXPECT_EQ(r.hits[1].deviation, -1000);
    // Position counts 4-byte ints into .DA2: P7 is the seventh record, which starts at int 6*4 =
    // 24.
    EXPECT_EQ(r.hits[1].position, 6 * 4);
    EXPECT_EQ(r.proteins, 7);
    EXPECT_EQ(r.status, "7 proteins searched - 5 hits");
    EXPECT_EQ(ProteinMassLine(2, r.hits[1]), "  2  49999 Da   -1  protein 7");
    // The mass 49 990.001 shows as 49990 and 50 009.999 as 50010, but the deviations -9.999 and
    // 9.999 show as -9 and 9.
    EXPECT_EQ(ProteinMassLine(4, r.hits[3]), "  4  49990 Da   -9  protein 2");
    EXPECT_EQ(ProteinMassLine(5, r.hits[4]), "  5  50010 Da    9  protein 5");
}

TEST(ProteinMassSearch, EqualDeviationsKeepDatabaseOrder) {
    // Sorting is by absolute deviation: P1 (+3000) and P2 (-3000) tie and keep database order
    // behind P3 (+1000), and P4 follows. The reversed database checks that the sign does not break
    // ties.
    const HandDatabase db({{50'003'000}, {49'997'000}, {50'001'000}, {50'003'000}});
    EXPECT_EQ(Accessions(Search(db, 50'000, 10)), (std::vector<std::string>{"P3", "P1", "P2", "P4"}));
    const HandDatabase reversed({{49'997'000}, {50'003'000}});
    EXPECT_EQ(Accessions(Search(reversed, 50'000, 10)), (std::vector<std::string>{"P1", "P2"}));
}

TEST(ProteinMassSearch, MetCheckJudgesEachHitByItsSequence) {
    const int32_t met = kDefaultMetMilli;
    const HandDatabase db({
        {50'000'000 + met + 2000, "MKWVTFISLLR"},   // only without Met: a hit without it
        {50'000'000 + met + 2000, "AKWVTFISLLR"},   // only without Met, but no Met to lose: dropped
        {50'000'000 - 1000, "AKWVTFISLLR"},         // full mass, no Met: kept as it is
        {50'000'000 - 1000, "MKWVTFISLLR"},         // full mass, but starts with Met: dropped
        {50'000'000 + 80'000, "MKWVTFISLLR"},       // both forms in a 100 Da window: judged without Met
    });
    const ProteinMassResult off = Search(db, 50'000, 100);
    ASSERT_TRUE(off.ok) << off.error;
    // Without the check the Met-shifted P1 and P2 fall outside the 100 Da window. P3 and P4 tie at
    // -1000 and keep database order.
    EXPECT_EQ(Accessions(off), (std::vector<std::string>{"P3", "P4", "P5"}));

    const ProteinMassResult on = Search(db, 50'000, 100, true);
    ASSERT_TRUE(on.ok) << on.error;
    // A hit judged without its Met carries the -M mark. P2 has no Met to lose and P4 starts with
    // Met, so both are dropped.
    EXPECT_EQ(Accessions(on), (std::vector<std::string>{"P3", "P1-M", "P5-M"}));
    EXPECT_EQ(on.hits[1].deviation, 2000);
    EXPECT_EQ(on.hits[2].deviation, 80'000 - met);
    EXPECT_EQ(on.droppedByMet, 2);
    // The parenthesised 5 equals the 3 hits plus the 2 dropped by the check.
    EXPECT_EQ(on.status, "5 proteins searched - 3 hits (5 without Met check)");
}

TEST(ProteinMassSearch, MetCheckUsesTheGivenMethionineMass) {
    const HandDatabase db({{50'000'000 + 131'100, "MAAAK"}});
    ProteinMassRequest r;
    r.base = db.base;
    r.massDa = 50'000;
    r.precisionDa = 1;
    r.metCheck = true;
    // A mass of 131 100 mDa given here replaces kDefaultMetMilli. With it, MAAAK less its Met
    // lands exactly on 50 000 Da, inside the 1 Da window.
    r.metMilli = 131'100;
    const ProteinMassResult result = RunProteinMassSearch(r);
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].deviation, 0);
}

TEST(ProteinMassSearch, KeepsTheClosest400) {
    // The far hits come first in the database: keeping the first 400 scanned would lose the closest.
    std::vector<Protein> proteins;
    proteins.push_back({50'000'000 + 9000});
    for (int k = 0; k < 399; ++k) proteins.push_back({50'000'000 + 5000});
    proteins.push_back({50'000'000 - 5000});   // ties the 399 above: scan order decides
    proteins.push_back({50'000'000});
    const HandDatabase db(proteins);
    // All 402 proteins fall inside +/-10 Da. P402 (0) comes first, then 399 ties at 5000 in
    // database order, while P1 (+9000) and the later tie P401 are cut.
    const ProteinMassResult r = Search(db, 50'000, 10);
    ASSERT_TRUE(r.ok) << r.error;
    // Too many hits still gives an ok result, with the closest 400 kept.
    EXPECT_TRUE(r.tooMany);
    EXPECT_EQ(r.found, 402);
    EXPECT_EQ(r.status, "Error, too many hits!");
    ASSERT_EQ(r.hits.size(), 400u);
    EXPECT_EQ(r.hits[0].name.accession, "P402");
    EXPECT_EQ(r.hits[1].name.accession, "P2");
    EXPECT_EQ(r.hits.back().name.accession, "P400");   // P401 ties with it and comes later: left out
}

TEST(ProteinMassSearch, DamagedDatabaseIsRefused) {
    const HandDatabase db({{50'000'000}, {50'000'000}});
    std::string da2 = test::readFile(db.base + ".DA2");
    da2[4 * 4] = 9;   // protein 2 claims 9 peptides
    db.folder.write("PM.DA2", da2);
    const ProteinMassResult r = Search(db, 50'000, 10);
    EXPECT_FALSE(r.ok);
    // The error names the damaged .DA2 file.
    EXPECT_NE(r.error.find("PM.DA2"), std::string::npos) << r.error;
}

TEST(WalkDigestProteins, HandsEveryProteinOverAndNamesADamagedOne) {
    const test::ScratchFolder folder;
    std::string da2;
    // Protein 1 has no peptides, so its record is two ints and protein 2 starts at int 2.
    putInt(da2, 0), putInt(da2, 11'000);
    putInt(da2, 1), putInt(da2, 22'000), putInt(da2, 1), putInt(da2, 2);
    std::vector<std::array<int64_t, 3>> seen;   // protein, position, mass
    const auto walk = [&](const std::string& bytes) {
        seen.clear();
        return WalkDigestProteins(folder.write("W.DA2", bytes), nullptr, [&](const DigestProteinView& p) {
            // record[1] is the protein mass, the second int of each record.
            seen.push_back({p.protein, p.position, p.record[1]});
        });
    };
    EXPECT_TRUE(walk(da2).ok);
    EXPECT_EQ(seen, (std::vector<std::array<int64_t, 3>>{{1, 0, 11'000}, {2, 2, 22'000}}));
    std::string cut = da2;
    // Protein 3 claims three peptides, but only one int follows.
    putInt(cut, 3), putInt(cut, 33'000), putInt(cut, 1);
    const DigestScanStatus damaged = walk(cut);
    EXPECT_FALSE(damaged.ok);
    EXPECT_NE(damaged.error.find("protein 3"), std::string::npos) << damaged.error;
    // Two trailing bytes that do not make a whole int also fail the walk.
    EXPECT_FALSE(walk(da2 + "xy").ok);
}

}  // namespace
}  // namespace korva
