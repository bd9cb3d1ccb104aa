// Database entries read from the bytes at their header, and the identifiers and accessions of header lines.
#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "seqio/database_entry.h"
#include "seqio/fasta_header.h"

namespace korva {
namespace {

TEST(DatabaseEntry, HeaderIdentifiers) {
    struct Case {
        std::string_view word;
        std::string_view id;
    };
    for (const Case& c : {Case{">sp|P02768|ALBU_HUMAN", "P02768     "}, Case{">P1;CCHU", "CCHU       "},
                          Case{">gi|4502027|ref|NP_000468.1|", "4502027    "}, Case{">NP_000468.1", "           "},
                          Case{">x|A_VERY_LONG_IDENTIFIER", "A_VERY_LON "}, Case{">||", "           "}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(SplitHeaderId(c.word), c.id);
    }
    const HeaderParts parts = SplitHeaderLine(">sp|P02768|ALBU_HUMAN\tSerum albumin");
    EXPECT_EQ(parts.identifier, "P02768     ");
    EXPECT_EQ(parts.description, "Serum albumin");
    EXPECT_EQ(SplitHeaderLine(">NOBLANK").identifier, "");
}

TEST(DatabaseEntry, ReadsOneEntryUpToTheNext) {
    const MassTable table = defaultMassTable();
    struct Case {
        std::string_view data;
        int format;
        std::string_view id, name, residues;
    };
    for (const Case& c :
         {Case{">sp|P02768|ALBU_HUMAN Serum albumin\r\nMKWV\r\nTFIS\r\n>sp|P1|NEXT x\r\nAAAA", 2, "P02768",
               "Serum albumin", "MKWVTFIS"},
          Case{">P1;CCHU\nCytochrome c - human\nGDVEK GKKIF*\n", 1, "CCHU", "Cytochrome c - human", "GDVEKGKKIF"},
          Case{">sp|P1|X TAX_ID=9606 Albumin\nMKwv12\n", 3, "P1", "Albumin", "MK"},
          // A tab after the identifier separates words; it does not end the header line.
          Case{">sp|P1|X\tTwo words\nMK", 2, "P1", "Two words", "MK"},
          Case{">sp|P1|X Name\nMK", 7, "", "", ""}}) {
        SCOPED_TRACE(c.data);
        SequenceRecord record;
        const int length = ReadDatabaseEntry(c.data, c.format, table.terminals, record);
        EXPECT_EQ(record.id, c.id);
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.sequence(), c.residues);
        EXPECT_EQ(length, static_cast<int>(c.residues.size()));
    }
    SequenceRecord record;
    const std::string huge = ">sp|P1|X big\n" + std::string(kMaxResidues + 500, 'A');
    EXPECT_EQ(ReadDatabaseEntry(huge, 2, table.terminals, record), kMaxResidues);
}

TEST(FastaHeaders, AccessionAndNameOfTodaysHeaders) {
    struct Case {
        std::string_view header, accession, entryName, description, listed;
    };
    for (const Case& c :
         {Case{">sp|P02768|ALBU_HUMAN Albumin OS=Homo sapiens OX=9606 GN=ALB PE=1 SV=2", "P02768", "ALBU_HUMAN",
               "Albumin", "ALBU_HUMAN Albumin OS=Homo sapiens OX=9606 GN=ALB PE=1 SV=2"},
          Case{">tr|A0A024R7T2|A0A024R7T2_HUMAN Uncharacterized protein OS=Homo sapiens", "A0A024R7T2",
               "A0A024R7T2_HUMAN", "Uncharacterized protein", "A0A024R7T2_HUMAN Uncharacterized protein OS=Homo sapiens"},
          Case{">NP_000468.1 albumin preproprotein [Homo sapiens]", "NP_000468.1", "",
               "albumin preproprotein [Homo sapiens]", "NP_000468.1 albumin preproprotein [Homo sapiens]"},
          Case{">gi|4502027|ref|NP_000468.1| albumin", "NP_000468.1", "", "albumin", "albumin"},
          Case{">gi|4502027|ref|NP_000468.1|", "NP_000468.1", "", "", "gi|4502027|ref|NP_000468.1|"},
          Case{">P1;CCHU", "CCHU", "", "", "P1;CCHU"}}) {
        SCOPED_TRACE(c.header);
        const FastaHeaderParts parts = ParseFastaHeader(c.header);
        EXPECT_EQ(parts.accession, c.accession);
        EXPECT_EQ(parts.entryName, c.entryName);
        EXPECT_EQ(parts.description, c.description);
        EXPECT_EQ(FastaListText(c.header), c.listed);
    }
    // One accession rule, on a whole first word and on the 10 characters a digest database keeps of it alike.
    struct Word { const char* word; const char* accession; };
    for (const Word& w : {Word{">sp|P29972|AQP1_HUMAN", "P29972"}, Word{"sp|P29972|", "P29972"},
                          Word{"sp|P29972", "P29972"}, Word{"P29972", "P29972"}, Word{">NP_000468.1", "NP_000468.1"},
                          Word{"gi|4502027|ref|NP_000468.1|", "4502027"}, Word{">P1;CCHU", "CCHU"},
                          Word{"tr|A0A024R161|X", "A0A024R161"}, Word{"  ", ""}}) {
        EXPECT_EQ(HeaderAccession(w.word), w.accession) << w.word;
        EXPECT_EQ(HeaderAccession(HeaderAccession(w.word)), w.accession) << w.word;
    }
    EXPECT_EQ(RecordIdFromAccession("NP_000468.1"), "NP_000468");
    EXPECT_EQ(RecordIdFromAccession("P02768"), "P02768");
    EXPECT_EQ(RecordIdFromAccession("XP_0123456789.2"), "XP_0123456");
}

}  // namespace
}  // namespace korva
