// One reader for every sequence file the command line takes: format told by content, every entry of a file,
// residue letters only, and what a Swiss-Prot/EMBL entry brings into its record.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "core/annotation_list.h"
#include "core/mass_table.h"
#include "seqio/library_record.h"
#include "seqio/sequence_source.h"
#include "tests/test_support.h"

namespace korva {
namespace {

std::string fixture(std::string_view name) { return std::string(KORVA_SOURCE_DIR "/tests/seqio/fixtures/") + std::string(name); }

struct Read {
    std::string name, residues, recordName, id;
    uint64_t length;
};

std::vector<Read> readAll(SequenceSource& source) {
    std::vector<Read> entries;
    SequenceEntry entry;
    while (source.next(entry))
        entries.push_back({entry.name, entry.residues, entry.record->name, entry.record->id, entry.length});
    EXPECT_FALSE(source.failed()) << source.error();
    return entries;
}

TEST(SequenceSource, DetectsFormatsFromContent) {
    struct Case {
        std::string_view head;
        SequenceFileFormat format;
    };
    for (const Case& c : {Case{"\n\n>x\nMK\n", SequenceFileFormat::Fasta},
                          Case{"ID   X_HUMAN  Reviewed;", SequenceFileFormat::SwissProt},
                          Case{"LOCUS       NP_1  5 aa", SequenceFileFormat::GenBank},
                          Case{"Insulin$\n\\MR\nMALW*\n", SequenceFileFormat::Library},
                          // Records named after the entries they were imported from.
                          Case{">sp|P01308|INS_HUMAN$\r\n\\HU !!\r\nMK*\r\n", SequenceFileFormat::Library},
                          Case{"ID   INS_HUMAN$\r\nMK*\r\n", SequenceFileFormat::Library},
                          Case{"LOCUS       NP_1$\r\nMK*\r\n", SequenceFileFormat::Library},
                          Case{">price $5\nMK\n", SequenceFileFormat::Fasta},
                          Case{"GBPRI1.SEQ          Genetic Sequence Data Bank\n\n    Release 250.0\n\nLOCUS  x",
                               SequenceFileFormat::GenBank},
                          Case{"just some text\nwith a $ later on\n", SequenceFileFormat::Unknown},
                          Case{"\x1f\x8b\x08", SequenceFileFormat::Fasta}}) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(DetectSequenceFormat(c.head), c.format);
    }
}

TEST(SequenceSource, EveryEntryOfEachFormat) {
    const MassTable table = defaultMassTable();
    SequenceSource source;
    source.setMassTable(&table);

    ASSERT_TRUE(source.open(fixture("uniprot_current.txt")));
    EXPECT_EQ(source.format(), SequenceFileFormat::SwissProt);
    std::vector<Read> entries = readAll(source);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "INS_HUMAN");
    EXPECT_EQ(entries[0].recordName, "Insulin - Homo sapiens (Human).");
    EXPECT_EQ(entries[0].id, "P01308");
    EXPECT_EQ(entries[0].length, 110u);
    EXPECT_EQ(entries[1].name, "H4_HUMAN");
    EXPECT_EQ(entries[1].length, 103u);

    ASSERT_TRUE(source.open(fixture("genpept.gp")));
    entries = readAll(source);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "NP_000198");
    EXPECT_EQ(entries[0].length, 110u);
    EXPECT_EQ(entries[0].residues.substr(0, 10), "MALWMRLLPL");

    ASSERT_TRUE(source.open(fixture("mixed_headers.fasta")));
    entries = readAll(source);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "sp|P01308|INS_HUMAN");
    EXPECT_EQ(entries[0].length, 110u);   // "*" is no residue, lower case is
    EXPECT_EQ(entries[0].id, "P01308");
    EXPECT_EQ(entries[1].residues, "MALWMRLLPLLALLALWGPDPAAAFVNQHL");

    // A library written by korva, read through the same source; gzip-compressed flat files too.
    SequenceRecord record;
    InitRecord(record, table.terminals);
    record.name = "two chains";
    SetResidues(record, "ACDE-FGHK");
    tAnnotList none;
    std::string library;
    for (int k = 0; k < 2; ++k)
        for (const std::string& line : WriteRecordLines(record, none, false, table)) library += line + "\r\n";
    test::ScratchFolder folder;
    ASSERT_TRUE(source.open(folder.write("lib.seq", library)));
    EXPECT_EQ(source.format(), SequenceFileFormat::Library);
    entries = readAll(source);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "two chains");
    EXPECT_EQ(entries[1].residues, "ACDE-FGHK");

    const std::string gz = folder.file("entry.txt.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    const std::string text = test::readFile(fixture("swissprot_old.txt"));
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    ASSERT_TRUE(source.open(gz));
    entries = readAll(source);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].recordName, "INSULIN PRECURSOR. - HOMO SAPIENS (HUMAN).");

    EXPECT_FALSE(source.open(folder.write("notes.txt", "nothing here\n")));
    EXPECT_FALSE(source.open(folder.file("missing.fasta")));
}

TEST(SequenceSource, SwissProtEntriesBringTheirModificationsAndDisulfides) {
    const MassTable table = defaultMassTable();
    SequenceSource source;
    source.setMassTable(&table);
    ASSERT_TRUE(source.open(fixture("uniprot_current.txt")));
    SequenceEntry entry;
    ASSERT_TRUE(source.next(entry));
    const SequenceRecord& insulin = *entry.record;
    EXPECT_EQ(insulin.length, 110);   // signal and propeptide stay: reading changes no residues
    EXPECT_EQ(std::vector<int>(insulin.linkFirst.begin(), insulin.linkFirst.begin() + 4), (std::vector<int>{31, 43, 95, 0}));
    EXPECT_EQ(std::vector<int>(insulin.linkSecond.begin(), insulin.linkSecond.begin() + 3), (std::vector<int>{96, 109, 100}));
    EXPECT_EQ(entry.annotations.kind, kAnnotationSwissProt);

    ASSERT_TRUE(source.next(entry));
    const SequenceRecord& histone = *entry.record;
    std::vector<std::pair<int, std::string>> mods;
    for (const GroupSlot& slot : histone.modifications)
        if (slot.position) mods.emplace_back(slot.position, slot.name);
    EXPECT_EQ(mods, (std::vector<std::pair<int, std::string>>{
                        {2, "Acetylation"}, {4, "Methylation"}, {6, "Acetylation"}, {21, "Dimethylation"},
                        {52, "Phosphorylation"}}));
    EXPECT_EQ(histone.linkFirst[0], 0);
    EXPECT_FALSE(source.next(entry));
}

TEST(SequenceSource, GenPeptEntriesBringTheirModifiedSitesAndDisulfideBonds) {
    const MassTable table = defaultMassTable();
    SequenceSource source;
    source.setMassTable(&table);
    ASSERT_TRUE(source.open(fixture("genpept_uniprot.gp")));
    SequenceEntry entry;
    ASSERT_TRUE(source.next(entry));
    const SequenceRecord& record = *entry.record;
    EXPECT_EQ(record.name, "Hemoglobin subunit alpha - Homo sapiens (human)");
    EXPECT_EQ(record.id, "P69905");
    EXPECT_EQ(record.length, 142);
    EXPECT_EQ(entry.annotations.kind, kAnnotationGenBank);
    // The phosphoserine by its note, the acetyl site by its type (the note names no known modification);
    // the binding site of two residues and the region are no modifications.
    std::vector<std::pair<int, std::string>> mods;
    for (const GroupSlot& slot : record.modifications)
        if (slot.position) mods.emplace_back(slot.position, slot.name);
    EXPECT_EQ(mods, (std::vector<std::pair<int, std::string>>{{4, "Phosphorylation"}, {8, "Acetylation"}}));
    EXPECT_EQ(record.linkFirst[0], 105);
    EXPECT_EQ(record.linkSecond[0], 139);
    EXPECT_EQ(record.linkFirst[1], 0);
    EXPECT_FALSE(source.next(entry));

    // A nucleotide entry's feature positions count bases: nothing is placed.
    ASSERT_TRUE(source.open(fixture("insulin_cds.gb")));
    ASSERT_TRUE(source.next(entry));
    EXPECT_EQ(entry.record->linkFirst[0], 0);
    EXPECT_EQ(entry.record->modifications[0].position, 0);
}

TEST(SequenceSource, StandardInputAndLongEntries) {
    std::istringstream in("  \n>a one\nmk-lv*\n>b\n" + std::string(12000, 'W') + "\n");
    SequenceSource source;
    source.setResidueLimit(5);
    ASSERT_TRUE(source.openStream(in));
    SequenceEntry entry;
    ASSERT_TRUE(source.next(entry));
    EXPECT_EQ(entry.name, "a");
    EXPECT_EQ(entry.residues, "MK-LV");
    EXPECT_FALSE(entry.truncated());
    ASSERT_TRUE(source.next(entry));
    EXPECT_EQ(entry.length, 12000u);
    EXPECT_EQ(entry.residues, "WWWWW");
    EXPECT_TRUE(entry.truncated());
    EXPECT_EQ(entry.record->length, kMaxResidues);

    std::istringstream flat("ID   A   Reviewed;\nSQ   SEQUENCE\n     MK\nID   B   Reviewed;\nSQ   SEQUENCE\n     LV\n//\n");
    ASSERT_TRUE(source.openStream(flat));
    std::vector<std::string> names;
    while (source.next(entry)) names.push_back(entry.name + ":" + entry.residues);
    EXPECT_EQ(names, (std::vector<std::string>{"A:MK", "B:LV"}));   // an entry without "//" ends at the next
}

}  // namespace
}  // namespace korva
