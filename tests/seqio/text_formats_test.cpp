// Text import: the line buffer, format detection, FastA text, Swiss-Prot/EMBL and GenBank/GenPept entries in
// today's and the older layouts, the direct file readers and the "Import ASCII" model.
#include <gtest/gtest.h>

#include "core/mass_table.h"
#include "platform/message_sink.h"
#include "seqio/ascii_buffer.h"
#include "seqio/swissprot_fasta_file.h"
#include "seqio/text_entry.h"
#include "seqio/text_import.h"
#include "tests/test_support.h"

namespace korva {
namespace {

constexpr std::string_view kInsulin =
    "MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKTRREAEDLQVGQVELGGGPGAGSLQPLALEGSLQKRGIVEQCCTSICSLYQLENY"
    "CN";

std::string fixture(std::string_view name) { return std::string(KORVA_SOURCE_DIR "/tests/seqio/fixtures/") + std::string(name); }

tASCIIbuf bufferOf(std::string_view text) {
    tASCIIbuf buffer;
    buffer.assign(text);
    return buffer;
}

tASCIIbuf fixtureBuffer(std::string_view name) {
    tASCIIbuf buffer;
    EXPECT_TRUE(LoadTextFile(buffer, fixture(name)));
    return buffer;
}

TEST(TextBuffer, SplitsLinesAndDetectsFormats) {
    const tASCIIbuf buffer = bufferOf("\r\n  first\r\n\r\n\tindented by a tab\rlast\n \n");
    ASSERT_EQ(buffer.lineCount(), 3);
    EXPECT_EQ(buffer.line(1), "  first");
    EXPECT_EQ(buffer.line(2), "\tindented by a tab");
    EXPECT_EQ(buffer.line(3), "last");
    EXPECT_EQ(buffer.line(4), "");

    struct Case {
        std::string_view text;
        TextFormat format;
        int line;
    };
    for (const Case& c : {Case{"ID   X_Y  Reviewed;\nAC   P1;\n", TextFormat::SwissProt, 1},
                          Case{"note\n>sp|P1|X\nMK\n", TextFormat::Fasta, 2},
                          Case{"LOCUS       NP_1   5 aa\n", TextFormat::GenBank, 1},
                          Case{"a\nb\nc\nd\ne\nID   late\n", TextFormat::None, 0},
                          Case{"IDENTIFIER\nLOCUS x\n", TextFormat::None, 0}}) {
        SCOPED_TRACE(c.text);
        const DetectedFormat found = DetectTextFormat(bufferOf(c.text));
        EXPECT_EQ(found.format, c.format);
        EXPECT_EQ(found.line, c.line);
    }
}

TEST(TextBuffer, FastaEntriesOfText) {
    const tASCIIbuf buffer = bufferOf(">one\nacd efz\n>skipped header\n>two second\nKL[M]*\n");
    EXPECT_EQ(FastaEntries(buffer), (std::vector<int>{1, 4}));
    EXPECT_EQ(FastaEntryAt(buffer, 1).sequence, "ACDEF");   // up to the next header; Z is no residue here
    EXPECT_EQ(FastaEntryAt(buffer, 2).header, "two second");
    EXPECT_EQ(FastaEntryAt(buffer, 2).sequence, "KLM");
    EXPECT_EQ(FastaEntryAt(buffer, 3).header, "");

    std::string many;
    for (int k = 0; k < 60; ++k) many += ">e\nK\n";
    EXPECT_EQ(FastaEntries(bufferOf(many)).size(), static_cast<size_t>(kMaxFastaTextEntries));
}

TEST(FlatFileEntries, SwissProtInBothLayouts) {
    const MassTable table = defaultMassTable();
    const TextEntry current = ParseSwissProt(fixtureBuffer("uniprot_current.txt"), table);
    EXPECT_EQ(current.name, "Insulin - Homo sapiens (Human).");
    EXPECT_EQ(current.accession, "P01308");
    EXPECT_EQ(current.entryName, "INS_HUMAN");
    EXPECT_EQ(current.sequence, kInsulin);   // stops at the first "//": the second entry is not appended
    EXPECT_FALSE(current.nucleotide);

    const TextEntry old = ParseSwissProt(fixtureBuffer("swissprot_old.txt"), table);
    EXPECT_EQ(old.name, "INSULIN PRECURSOR. - HOMO SAPIENS (HUMAN).");
    EXPECT_EQ(old.accession, "P01308");
    EXPECT_EQ(old.sequence, kInsulin);

    // An EMBL nucleotide entry: the position numbers at the line ends are no residues.
    const TextEntry embl = ParseSwissProt(
        bufferOf("ID   X56734; SV 1; linear; mRNA; STD; PLN; 15 BP.\nAC   X56734; S46826;\nDE   T.repens mRNA\n"
                 "SQ   Sequence 15 BP; 5 A; 3 C; 4 G; 3 T; 0 other;\n     aaacaaacca aatat         15\n//\n"),
        table);
    EXPECT_TRUE(embl.nucleotide);
    EXPECT_EQ(embl.sequence, "AAACAAACCAAATAT");
    EXPECT_EQ(embl.name, "T.repens mRNA");
}

TEST(FlatFileEntries, GenPeptAndGenBank) {
    const MassTable table = defaultMassTable();
    const TextEntry genpept = ParseGenBank(fixtureBuffer("genpept.gp"), table);
    EXPECT_EQ(genpept.name, "insulin preproprotein [Homo sapiens]. - Homo sapiens (human)");
    EXPECT_EQ(genpept.accession, "NP_000198");
    EXPECT_EQ(genpept.sequence, kInsulin);   // lower case raised, position numbers skipped
    EXPECT_FALSE(genpept.nucleotide);

    const TextEntry genbank = ParseGenBank(fixtureBuffer("insulin_cds.gb"), table);
    EXPECT_TRUE(genbank.nucleotide);
    EXPECT_EQ(genbank.accession, "NM_000207");
    EXPECT_EQ(genbank.sequence.size(), 333u);
    // A definition that goes on in a second line is read whole before it is cut to 60 characters.
    EXPECT_EQ(genbank.name, "Homo sapiens insulin (INS), coding sequence of transcript va - Homo sapiens (human)");
}

std::string longSwissProtEntry(int residues) {
    std::string text = "ID   LONG_TEST   Reviewed;   1 AA.\nAC   Q00001;\nDE   RecName: Full=Long protein;\n"
                       "SQ   SEQUENCE   1 AA;\n";
    for (int k = 0; k < residues; k += 60) text += "     " + std::string(static_cast<size_t>(std::min(60, residues - k)), 'A') + "\n";
    return text + "//\n";
}

TEST(FlatFileEntries, ALongEntryIsCutAtTheRecordAndSaysSo) {
    const MassTable table = defaultMassTable();
    // The old reader stopped only after the line that passed 9,940 residues, so a record could overflow.
    const TextEntry entry = ParseSwissProt(bufferOf(longSwissProtEntry(10050)), table);
    EXPECT_EQ(entry.sequence.size(), static_cast<size_t>(kMaxResidues));
    EXPECT_EQ(entry.length, 10050u);
    EXPECT_TRUE(entry.sequenceCut());

    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
    EXPECT_TRUE(ReadSwissProtFile(folder.write("long.txt", longSwissProtEntry(10050)), table, record, origin, annotations));
    EXPECT_EQ(record.length, kMaxResidues);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kSequenceCutMessage);
}

TEST(DirectReaders, SwissProtFileGivesNameAccessionAndFeatures) {
    const MassTable table = defaultMassTable();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
    std::vector<std::string> listed;
    const SequenceChooser second = [&](const std::vector<std::string>& items) {
        listed = items;
        return 2;
    };
    ASSERT_TRUE(ReadSwissProtFile(fixture("uniprot_current.txt"), table, record, origin, annotations, second));
    EXPECT_EQ(listed, (std::vector<std::string>{"INS_HUMAN Insulin - Homo sapiens (Human).",
                                                "H4_HUMAN Histone H4 - Homo sapiens (Human)."}));
    EXPECT_EQ(record.name, "Histone H4");
    EXPECT_EQ(record.id, "P62805");
    EXPECT_EQ(record.length, 103);
    EXPECT_EQ(origin.recordNumber, 2);
    EXPECT_EQ(annotations.kind, kAnnotationSwissProt);
    EXPECT_EQ(annotations.lines.front().substr(0, 13), "ID   H4_HUMAN");   // this entry's lines only
    EXPECT_EQ(annotations.lines.back(), "//");
    EXPECT_EQ(annotations.featureCount, 7);

    ASSERT_TRUE(ReadSwissProtFile(fixture("swissprot_old.txt"), table, record, origin, annotations));
    EXPECT_EQ(record.name, "INSULIN PRECURSOR.");   // "GN   INS." below it is no part of the name
    EXPECT_EQ(record.sequence(), kInsulin);
    EXPECT_EQ(annotations.featureCount, 7);          // HELIX is not kept
    EXPECT_TRUE(sink.entries.empty());

    EXPECT_FALSE(ReadSwissProtFile("/no/such/file.txt", table, record, origin, annotations));
    EXPECT_EQ(sink.entries.back().text, "The file\r/no/such/file.txt\rwas not found!");
}

TEST(DirectReaders, FastaFileTakesResidueLettersOnly) {
    const MassTable table = defaultMassTable();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
    std::vector<std::string> listed;
    const auto choose = [&](int k) {
        return SequenceChooser([&listed, k](const std::vector<std::string>& items) {
            listed = items;
            return k;
        });
    };
    ASSERT_TRUE(ReadFastaFile(fixture("mixed_headers.fasta"), table, record, origin, annotations, choose(1)));
    EXPECT_EQ(listed, (std::vector<std::string>{"INS_HUMAN Insulin OS=Homo sapiens OX=9606 GN=INS PE=1 SV=1",
                                                "NP_000198.1 insulin preproprotein [Homo sapiens]"}));
    EXPECT_EQ(record.sequence(), kInsulin);   // lower case raised, "*" is no residue
    EXPECT_EQ(record.id, "P01308");
    EXPECT_EQ(record.name, listed[0]);
    EXPECT_EQ(origin.recordNumber, 1);

    ASSERT_TRUE(ReadFastaFile(fixture("mixed_headers.fasta"), table, record, origin, annotations, choose(2)));
    EXPECT_EQ(record.sequence(), kInsulin.substr(0, 30));   // blanks, a tab and "30" skipped
    EXPECT_EQ(record.id, "NP_000198");
    EXPECT_EQ(origin.recordNumber, 2);

    EXPECT_FALSE(ReadFastaFile(fixture("mixed_headers.fasta"), table, record, origin, annotations, choose(0)));
    EXPECT_TRUE(sink.entries.empty());
}

TEST(TextImportModel, OffersWhatTheFormatGivesAndTakesSelections) {
    const MassTable table = defaultMassTable();
    RecordingSink sink;
    ScopedMessageSink scoped(sink);
    TextImport import(table);
    import.loadClipboard(">sp|P01308|INS_HUMAN Insulin OS=Homo sapiens\nmalwmrllpl\n");
    EXPECT_EQ(import.format(), TextFormat::Fasta);
    EXPECT_EQ(import.name(), "sp|P01308|INS_HUMAN Insulin OS=Homo sapiens");
    EXPECT_EQ(import.sequence(), "MALWMRLLPL");
    EXPECT_EQ(import.accession(), "P01308");
    EXPECT_EQ(import.origin().text, "Import from clipboard");
    EXPECT_FALSE(import.saveAsAnnotation());

    ASSERT_TRUE(import.loadFile(fixture("genpept.gp")));
    EXPECT_EQ(import.accession(), "NP_000198");
    EXPECT_TRUE(import.saveAsAnnotation());
    EXPECT_EQ(import.origin().text, "Import " + fixture("genpept.gp"));
    EXPECT_GT(import.origin().fileSize, 0);

    import.loadClipboard("Some notes\nprotein: ACDE fghik 12 lm\naccession X12345 here\n");
    EXPECT_EQ(import.format(), TextFormat::None);
    EXPECT_EQ(import.name(), kUnnamedSequence);
    EXPECT_FALSE(import.takeName("S"));
    EXPECT_EQ(sink.entries.back().text, kNoTextSelectedMessage);
    EXPECT_TRUE(import.takeName("Some\tnotes\n"));
    EXPECT_EQ(import.name(), "Some notes");
    EXPECT_TRUE(import.takeSequence("ACDE fghik 12 lm"));
    EXPECT_EQ(import.sequence(), "ACDEFGHIKLM");
    EXPECT_EQ(import.lengthLabel(), "11");
    EXPECT_TRUE(import.takeAccession("X12345"));
    EXPECT_EQ(*import.capitalised("fghik"), "FGHIK");
    // The DNA of a selection keeps lower case and unknown bases in place.
    EXPECT_EQ(*import.dnaOf("atg nnn gcc"), "ATGNNNGCC");
    import.takeProtein("MXA");
    EXPECT_EQ(import.sequence(), "MXA");

    SequenceRecord record;
    SequenceOrigin origin;
    tAnnotList annotations;
    import.setSaveAsAnnotation(true);
    import.accept(import.memoLines(), record, origin, annotations);
    EXPECT_EQ(record.name, "Some notes");
    EXPECT_EQ(record.sequence(), "MXA");
    EXPECT_EQ(record.id, "X12345");
    EXPECT_EQ(annotations.lines.size(), 3u);
    EXPECT_EQ(annotations.kind, kAnnotationFreeText);   // fewer than five lines
    EXPECT_EQ(sink.entries.size(), 1u);

    // More residues than a record holds are cut on OK, and the user is told, whatever gave them.
    const std::string longSequence(kMaxResidues + 5, 'A');
    for (const std::string& text : {">long\n" + longSequence + "\n", "notes\n" + longSequence + "\n"}) {
        sink.entries.clear();
        import.loadClipboard(text);
        if (import.format() == TextFormat::None) {
            ASSERT_TRUE(import.takeSequence(longSequence));
        }
        import.accept(import.memoLines(), record, origin, annotations);
        EXPECT_EQ(record.length, kMaxResidues);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, kSequenceCutMessage);
    }
}

}  // namespace
}  // namespace korva
