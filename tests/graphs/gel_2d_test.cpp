/*
 * Tests the two-dimensional gel model. GelSequence derives a protein's spot and its trimmed,
 * phosphorylated and tail variants from a sequence record, and ListGelVariants gathers variants
 * across sequences under a cap. ReadGelDatabase turns a FASTA reader's entries into spots.
 * GelGeometry maps pI limits in thousandths and mass limits in daltons onto pixels, zooms by a
 * dragged rectangle and rounds to a whole-unit scale dialog, while FindGelSpot and the text
 * helpers give the hover, grid, caption and page read-outs. Records are built through one helper
 * that sets terminals, residues and chains in that order against one shared mass table.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/chains.h"
#include "core/isoelectric_point.h"
#include "core/mass_table.h"
#include "core/sequence_mass.h"
#include "core/sequence_record.h"
#include "graphs/gel_2d.h"
#include "seqio/fasta_reader.h"
#include "tests/test_support.h"

namespace korva {
namespace {

const MassTable& table() {
    // Built on first use, after which every call returns the same table.
    static const MassTable t = defaultMassTable();
    return t;
}

std::unique_ptr<SequenceRecord> record(std::string_view residues, std::string_view name = "test protein") {
    // The record is initialised with the table's terminals before the residues are set and chains
    // assigned, and the name is set last.
    auto r = std::make_unique<SequenceRecord>();
    InitRecord(*r, table().terminals);
    SetResidues(*r, residues);
    AssignChains(*r, false);
    r->name = std::string(name);
    return r;
}

GelSequence sequence(std::string_view residues, std::string_view name = "test protein") {
    // The record is a temporary destroyed when this statement ends, so the GelSequence is returned
    // without it.
    return GelSequence(table(), *record(residues, name), {});
}

GelDatabase readText(std::string_view text) {
    FastaReader reader;
    // Reads from the text in memory instead of a file, with default options.
    reader.openBuffer(text);
    return ReadGelDatabase(reader, table(), {});
}

TEST(GelVariants, TrimsStartAfterTheRemovedResiduesOnBothEnds) {
    const GelSequence s = sequence("MKWVTFISL", "A protein named at length");
    // Trim size 2 over 5 steps: step j removes 2j residues from one end. This gives an N-trim then
    // a C-trim for each of j = 1 to 4, with firsts 3, 5, 7, 9 and lasts 7, 5, 3, 1.
    const std::vector<GelVariant>& v = s.variants(2, 5, 0);
    // j = 5 would remove 10 of 9 residues.
    ASSERT_EQ(v.size(), 8u);
    const int nFirst[] = {3, 5, 7, 9};
    const int cLast[] = {7, 5, 3, 1};
    for (int j = 0; j < 4; ++j) {
        const GelVariant& n = v[2 * j];
        const GelVariant& c = v[2 * j + 1];
        EXPECT_EQ(n.kind, GelSpotKind::NTrim);
        EXPECT_EQ(n.first, nFirst[j]);
        EXPECT_EQ(n.last, 9);
        EXPECT_EQ(n.spot.label, std::to_string(nFirst[j]));
        EXPECT_EQ(c.kind, GelSpotKind::CTrim);
        EXPECT_EQ(c.first, 1);
        EXPECT_EQ(c.last, cLast[j]);
        EXPECT_EQ(c.spot.label, std::to_string(cLast[j]));
        // Each N-trim weighs what the record's own mass calculation gives for the same stretch.
        EXPECT_NEAR(n.mass, PeptideMass(table(), *record("MKWVTFISL"), nFirst[j], 9, kAverageMass), 1e-9);
    }
    // A name joins the kind, the range and the sequence name cut to 12 characters.
    EXPECT_EQ(v[0].name, "N-trim 3-9 A protein na");
    EXPECT_EQ(v[1].name, "C-trim 1-7 A protein na");
    // One residue per step: the first N-trim already lacks the first residue.
    EXPECT_EQ(s.variants(1, 1, 0).front().first, 2);
    // A trim size of 0 gives no variants, whatever the number of steps.
    EXPECT_TRUE(s.variants(0, 50, 0).empty());
}

TEST(GelVariants, PhosphateAddsItsMassAndMovesThePIDown) {
    const GelSequence s = sequence("MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGE", "serum albumin");
    // Four phosphates and no trims: the m-th variant carries m phosphates, each adding about 79.98
    // to the mass and each lowering the pI below the one before.
    const std::vector<GelVariant>& v = s.variants(0, 5, 4);
    ASSERT_EQ(v.size(), 4u);
    for (int m = 1; m <= 4; ++m) {
        const GelVariant& p = v[m - 1];
        EXPECT_EQ(p.kind, GelSpotKind::Phospho);
        EXPECT_EQ(p.spot.label, "P" + std::to_string(m));
        EXPECT_EQ(p.name, "Phosphoryl [" + std::to_string(m) + "] serum albumi");
        EXPECT_NEAR(p.mass - s.protein().mass, m * 79.98, 0.01);
        EXPECT_LT(p.pI, (m == 1 ? s.protein() : v[m - 2]).pI);
    }
}

TEST(GelVariants, TailsFromPrefixCountsMatchTheRecordComputation) {
    const std::string residues = "MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGEENFKALVLIAFAQYLQQCPFEDHVK";
    const auto r = record(residues);
    const GelSequence s = sequence(residues);
    // There is one tail per cut on each side, from residues 2..L first to 1..1 last, 2 x (L - 1)
    // in all. Each is checked against the record's own mass and pI calculations.
    const std::vector<GelVariant>& tails = s.tails();
    const int L = static_cast<int>(residues.size());
    ASSERT_EQ(tails.size(), static_cast<size_t>(2 * (L - 1)));
    for (const GelVariant& t : tails) {
        EXPECT_NEAR(t.mass, PeptideMass(table(), *r, t.first, t.last, kAverageMass), 1e-6) << t.first << ".." << t.last;
        EXPECT_NEAR(t.pI, IsoelectricPoint(table(), *r, t.first, t.last, kStandardPkSet, false, false, 0, 0, 1e-4),
                    0.002)
            << t.first << ".." << t.last;
    }
    EXPECT_EQ(tails.front().first, 2);
    EXPECT_EQ(tails.back().last, 1);
    // A second call returns the same stored vector rather than a new one.
    EXPECT_EQ(&s.tails(), &tails);   // cached
}

TEST(GelVariants, TheListStopsAtItsCapButEverySequenceKeepsItsVariants) {
    std::vector<GelSequence> sequences;
    for (int i = 0; i < 6; ++i) sequences.push_back(sequence(std::string(120, 'A') + "K", "s" + std::to_string(i)));
    // Each 121-residue sequence gets 50 N-trims, 50 C-trims and 4 phosphate variants, 104 in all.
    // All 624 are counted, but only kGelMaxVariants are listed.
    const GelVariantList list = ListGelVariants(sequences, 1, 50, 4);
    EXPECT_EQ(list.total, 6u * 104u);
    EXPECT_EQ(list.listed.size(), kGelMaxVariants);
    const std::string text = GelVariantTable(list);
    char line[128];
    // Each table line is the name, the mass as an integer and the pI with two decimals, separated
    // by tabs. The pI is held in thousandths.
    std::snprintf(line, sizeof line, "N-trim 2-121 s0\t%d\t%4.2f\n", list.listed[0]->spot.mass,
                  list.listed[0]->spot.pI / 1000.0);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), line);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(kGelMaxVariants));
}

// Long headers pass even beside a short one, and a file of only short headers fails. Headers in
// the /:number form pass when all but one take that form. Text before the first header, or no
// lines at all, fails.
TEST(GelDatabase, HeaderTest) {
    const std::string longHeader = ">sp|P02768|ALBU_HUMAN Serum albumin";
    struct Case {
        std::vector<std::string> lines;
        bool accepted;
    } cases[] = {
        {{longHeader, "MKW", ">sp|P01|X short", "MK"}, true},
        {{">a", "MKW", ">b", "MK"}, false},                      // short headers
        {{">/:1", "MKW", ">/:2", "MK", ">c"}, true},              // all but one in the old library style
        {{">/:1", "MKW", ">b", "MK", ">c"}, false},
        {{"MKW", longHeader, "MK"}, false},                      // text before the first header
        {{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GelHeaderTest(c.lines), c.accepted) << ::testing::PrintToString(c.lines);
}

TEST(GelDatabase, LfCrLfAndGzipFilesGiveTheSameSpots) {
    test::ScratchFolder folder;
    // The same two entries are written as LF text, as CRLF text and gzip-compressed through zlib,
    // and all three must pass the check and give identical spots.
    const std::string lf = ">sp|P69905|HBA_HUMAN Hemoglobin subunit alpha\nMVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSF\nPTTKTYFPHF\n"
                           ">sp|P68871|HBB_HUMAN Hemoglobin subunit beta\nMVHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRF\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string gz = folder.file("db.fasta.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    gzwrite(out, lf.data(), static_cast<unsigned>(lf.size()));
    gzclose(out);
    std::vector<GelSpot> first;
    for (const std::string& path : {folder.write("lf.fasta", lf), folder.write("crlf.fasta", crlf), gz}) {
        EXPECT_EQ(CheckGelDatabase(path), GelFileCheck::Accepted) << path;
        FastaReader reader;
        ASSERT_TRUE(reader.open(path));
        const GelDatabase db = ReadGelDatabase(reader, table(), {});
        ASSERT_EQ(db.spots.size(), 2u) << path;
        if (first.empty()) first = db.spots;
        EXPECT_EQ(db.spots, first) << path;
    }
    // The last entry gets its spot too, labelled with the start of its header line.
    EXPECT_EQ(first[1].label, ">sp|P68871|HBB_HUMAN Hemoglobi");
    // A file with only short headers is NotFasta, and a path with no file is Unreadable.
    EXPECT_EQ(CheckGelDatabase(folder.write("short.fasta", ">a\nMK\n>b\nMK\n")), GelFileCheck::NotFasta);
    EXPECT_EQ(CheckGelDatabase(folder.file("missing.fasta")), GelFileCheck::Unreadable);
}

TEST(GelDatabase, ResiduesAreRaisedAndCountedAtAnyLength) {
    const std::string upper = "MKWVTFISLLFLFSSAYS";
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    std::string titin = ">long\n";
    for (int i = 0; i < 3000; ++i) titin += "MKWVTFISLL";
    titin += "\n";
    // Of the four entries, the lower-case copy must give the same spot as the upper-case one. The
    // entry of digits and '*' counts as an entry without residues and gets no spot, and the last
    // entry holds 30,000 residues.
    const GelDatabase db = readText(">upper\n" + upper + "\n>lower\n" + lower + "\n>empty\n12345 **\n" + titin);
    EXPECT_EQ(db.entries, 4u);
    EXPECT_EQ(db.empty, 1u);
    ASSERT_EQ(db.spots.size(), 3u);
    EXPECT_EQ(db.spots[0].mass, db.spots[1].mass);
    EXPECT_EQ(db.spots[0].pI, db.spots[1].pI);
    // 30,000 residues weigh all of them, not the 10,000 a record holds.
    const double ten = PeptideMass(table(), *record("MKWVTFISLL"), 1, 10, kAverageMass) - 18.015;
    // 3000 repeats of the ten-residue mass without its water, plus one water, must land within 2
    // of the long entry's mass.
    EXPECT_NEAR(db.spots[2].mass, 3000 * ten + 18.015, 2.0);
    EXPECT_EQ(GelDatabaseStatus(db), "4 proteins read, 1 without residues");
}

TEST(GelDatabase, CapCountsWhatIsLeftAndProgressCancels) {
    std::string text;
    // Three entries more than the cap: spots stop at kGelMaxDatabaseEntries and the rest are
    // counted as left unread.
    for (size_t i = 0; i < kGelMaxDatabaseEntries + 3; ++i) text += ">entry\nMKWV\n";
    const GelDatabase db = readText(text);
    EXPECT_EQ(db.spots.size(), kGelMaxDatabaseEntries);
    EXPECT_EQ(db.leftUnread, 3u);
    EXPECT_EQ(GelDatabaseStatus(db), "100000 proteins read, 3 left unread (at most 100000)");

    FastaReader reader;
    reader.openBuffer(text);
    // The progress callback returns false once 2000 entries are read, which cancels the read with
    // the count at 2000.
    const GelDatabase cancelled = ReadGelDatabase(reader, table(), {}, [](uint64_t n) { return n < 2000; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.entries, 2000u);
}

TEST(GelGeometry, MappingHoldsAProteinOfMegadaltonsAtPrinterSize) {
    GelGeometry g;
    // Sets pI limits 3.0 to 10.0 in thousandths and masses 0 to 4,000,000 daltons.
    ASSERT_TRUE(g.setLimits({3000, 10000, 0, 4'000'000}));
    // 4,700 x 3,760 dots: 3,760 x 3.8e6 overflows 32 bits.
    const auto p = g.map(6500, 3'800'000, 4700, 3760);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 4700 * 3500 / 7000);
    EXPECT_EQ(p->y, 3760 - 3572);
    // A width of 0 gives no point, and the tolerances never drop below 1; at 700 the pI tolerance
    // is 20.
    EXPECT_FALSE(g.map(6500, 100, 0, 3760));
    EXPECT_EQ(g.pITolerance(0), 1);
    EXPECT_EQ(g.massTolerance(0), 1);
    EXPECT_EQ(g.pITolerance(700), 20);
}

TEST(GelGeometry, ZoomClickDoubleClickAndScaleDialog) {
    GelGeometry g;
    const int w = 700, h = 190;   // one pixel = 0.01 pH, 1 kDa
    // The default limits are pI 3.0 to 10.0 and mass 10 to 200 kDa, and a drag with no area leaves
    // them unchanged.
    EXPECT_FALSE(g.zoom(100, 50, 100, 50, w, h));   // a click
    EXPECT_EQ(g.limits(), GelLimits{});
    EXPECT_FALSE(g.zoom(100, 50, 100, 80, w, h));   // no width
    EXPECT_EQ(g.limits(), GelLimits{});
    // The corners are put in order first. x 153..321 at 10 thousandths of pH per pixel gives
    // 4530..6210, and y 20..100 from the top at 1000 daltons per pixel gives 180,000 down to
    // 100,000.
    ASSERT_TRUE(g.zoom(321, 100, 153, 20, w, h));   // reversed corners
    EXPECT_EQ(g.limits(), (GelLimits{4530, 6210, 100000, 180000}));
    // Cancelling the scale dialog applies its preset: whole units.
    EXPECT_EQ(g.scaleValues(), (GelScaleValues{4, 6, 100, 180}));
    // Applying the preset takes the pI limits to whole units, 4.0 and 6.0, while the masses stay
    // at 100 and 180 kDa.
    ASSERT_TRUE(g.setScaleValues(g.scaleValues()));
    EXPECT_EQ(g.limits(), (GelLimits{4000, 6000, 100000, 180000}));
    // Equal pH limits are refused and leave the limits alone, while reversed values are put in
    // order.
    EXPECT_FALSE(g.setScaleValues({5, 5, 10, 20}));
    EXPECT_EQ(g.limits(), (GelLimits{4000, 6000, 100000, 180000}));
    ASSERT_TRUE(g.setScaleValues({9, 3, 200, 10}));
    EXPECT_EQ(g.limits(), (GelLimits{3000, 9000, 10000, 200000}));
    // reset restores the defaults whatever limits were set before.
    g.setLimits({4000, 4001, 1, 2});
    g.reset();
    EXPECT_EQ(g.limits(), GelLimits{});
}

// Two identical proteins share a spot, and the search returns the later one. A pI offset of 20
// against a tolerance of 20 still hits, while 21 misses.
TEST(GelGeometry, HoverFindsTheLastImportedOrListedSpot) {
    std::vector<GelSequence> sequences;
    sequences.push_back(sequence("MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGE", "first"));
    sequences.push_back(sequence("MKWVTFISLLFLFSSAYSRGVFRRDTHKSEIAHRFKDLGE", "second"));
    const GelVariantList none = ListGelVariants(sequences, 0, 5, 0);
    const GelSpot& spot = sequences[0].spot();
    const std::string* hit = FindGelSpot(sequences, none, spot.pI + 20, spot.mass - 2, 20, 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, "second");
    EXPECT_FALSE(FindGelSpot(sequences, none, spot.pI + 21, spot.mass, 20, 2));
    // With one phosphate per sequence, listed[1] is the second protein's variant, so listed
    // variants are found under their own names.
    const GelVariantList phospho = ListGelVariants(sequences, 0, 5, 1);
    const GelSpot& p = phospho.listed[1]->spot;
    hit = FindGelSpot(sequences, phospho, p.pI, p.mass, 1, 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, "Phosphoryl [1] second");
    // The hover text shows the pI from thousandths with two decimals and the mass in kDa with one
    // decimal, then the name. With nothing under the mouse, it shows the labelled values instead.
    EXPECT_EQ(GelHoverText(5230, 45600, hit), "  5.23/ 45.6  Phosphoryl [1] second");
    EXPECT_EQ(GelHoverText(5230, 45600, nullptr), " pI= 5.23 Mr= 45.6 kDa");
}

TEST(GelTexts, CaptionsScaleGridAndPage) {
    EXPECT_EQ(GelTrimCaption(0), "No trims");
    EXPECT_EQ(GelTrimCaption(10), "Trim size 10");
    EXPECT_EQ(GelTrimStepsCaption(50), "Numbers 50");
    EXPECT_EQ(GelPhosphoCaption(3), "Phospho 3");
    EXPECT_EQ(GelScaleText({}), " pI:  3.0 - 10.0   /   Mr: 10.0 - 200.0 kDa.");
    // Mass lines fall every 25 kDa inside 10 to 200 kDa, from 25 to 175, with 100 kDa as a major
    // line.
    const std::vector<GelGridLine> mass = GelMassGrid({3000, 10000, 10000, 200000});
    ASSERT_EQ(mass.size(), 7u);
    EXPECT_EQ(mass.front().value, 25000);
    EXPECT_TRUE(mass[3].major);
    EXPECT_EQ(mass.back().value, 175000);
    // pH lines fall at each whole unit strictly inside 3.0 to 10.0, from 4 to 9, with 7 as a major
    // line. A range at or below 0 gets none.
    const std::vector<GelGridLine> pH = GelPHGrid({3000, 10000, 0, 1});
    ASSERT_EQ(pH.size(), 6u);
    EXPECT_EQ(pH.front().value, 4000);
    EXPECT_TRUE(pH[3].major);
    EXPECT_TRUE(GelPHGrid({-500, 0, 0, 1}).empty());
    // On a 4960-wide page the plot takes the width less 566, with four fifths of that as its
    // height. The fourth text line sits at y 300 and the plot starts at 400.
    const GelPageLayout page = GelPrintLayout(4960, 283, 50, "/data/db.fasta", "3 proteins read", {});
    EXPECT_EQ(page.lines[0].text, "Database: /data/db.fasta");
    EXPECT_EQ(page.lines[2].text, "pI range:  3.0 - 10.0");
    EXPECT_EQ(page.lines[3].text, "Mass range: 10.0 - 200.0 kDa");
    EXPECT_EQ(page.lines[3].y, 300);
    EXPECT_EQ(page.plotTop, 400);
    EXPECT_EQ(page.plotWidth, 4960 - 566);
    EXPECT_EQ(page.plotHeight, (4960 - 566) * 4 / 5);
    EXPECT_EQ(page.dotHalfSize, 5);
}

}  // namespace
}  // namespace korva
