// Library files as a whole: the file-kind test, append with unique names, replace in place, delete and export,
// with their backups, and what a failure at each step of a save leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "seqio/library_file.h"
#include "seqio/library_record.h"
#include "tests/seqio/library_test_support.h"
#include "tests/test_support.h"

namespace korva {
namespace {

// Each test gets a fresh mass table and scratch folder, plus a sink that captures every message.
// The members are initialized in declaration order, so sink exists before scoped installs it and
// outlives it on destruction.
class LibraryFileTest : public ::testing::Test {
protected:
    // Disarms both testing switches whichever way the test ended, including an early return from a
    // failed ASSERT, so no injected failure carries into the next test.
    void TearDown() override {
        setLibraryWriteHookForTesting(nullptr);
        injectWriteFailureForTesting(0);
    }

    // Builds a record from the table's terminals with the given name and residues; it has no
    // attributes and no annotations.
    test::LibraryEntry entry(std::string_view name, std::string_view residues) const {
        test::LibraryEntry e;
        InitRecord(*e.record, table.terminals);
        e.record->name = std::string(name);
        SetResidues(*e.record, residues);
        return e;
    }
    // Returns the exact bytes a library file holds for one record: the writer's lines joined with
    // CR LF. highlights is passed straight to the writer.
    std::string text(const test::LibraryEntry& e, bool highlights = false) const {
        return joinLinesCrLf(WriteRecordLines(*e.record, e.annotations, highlights, table));
    }
    // Dereferences the loaded optional unchecked, so path must be a file that loads.
    std::vector<std::string> names(const std::string& path) const {
        std::vector<std::string> result;
        std::optional<LibraryText> library = LoadLibraryText(path);
        for (size_t start : library->starts) result.push_back(NameFromNameLine(library->lines[start]));
        return result;
    }
    // Record numbers count from 1: originOf(path, 2) names the second record.
    SequenceOrigin originOf(const std::string& path, int number) const {
        SequenceOrigin origin;
        SetOrigin(origin, path, number);
        return origin;
    }

    MassTable table = defaultMassTable();
    test::ScratchFolder folder;
    RecordingSink sink;
    ScopedMessageSink scoped{sink};
};

TEST_F(LibraryFileTest, FileKinds) {
    const std::string one = text(entry("One", "ACDE"));
    // A highlighted record with an annotation holds several "$": still one record.
    test::LibraryEntry marked = entry("Marked", std::string(40, 'K'));
    // Gives every position the same attribute value, so the highlighted text carries attribute
    // lines alongside the "$$$" annotation.
    marked.record->attributes.fill(0x04);
    marked.annotations.lines = {"$$$"};
    // A highlighted record of kMaxResidues residues comes first, so the second record's name line
    // lies far into the file.
    const std::string longFirst = text(entry("Long", std::string(kMaxResidues, 'W')), true);
    struct Case {
        std::string name;
        std::string bytes;
        LibraryFileKind kind;
    };
    const std::vector<Case> cases = {
        {"empty", "", LibraryFileKind::Missing},
        {"single", one, LibraryFileKind::SingleRecordLibrary},
        {"marked", text(marked, true), LibraryFileKind::SingleRecordLibrary},
        {"multi", one + one, LibraryFileKind::MultiRecordLibrary},
        {"long first record", longFirst + one, LibraryFileKind::MultiRecordLibrary},
        {"plain", "ACDEFGHIK\r\nLMN\r\n", LibraryFileKind::PlainText},
        {"late dollar", std::string(300, 'A') + "$\r\n", LibraryFileKind::PlainText},
        {"binary", "Name$\r\nAC\x01" "DE*\r\n", LibraryFileKind::Binary},
        {"tab", "Name$\r\nAC\tDE*\r\n", LibraryFileKind::SingleRecordLibrary},
        {"swiss", "\r\n  ID   INS_HUMAN   Reviewed; 110 AA.\r\nCC   costs $1\r\n", LibraryFileKind::SwissProtText},
        {"fasta", ">sp|P01308 $5 insulin\r\nMALW\r\n", LibraryFileKind::FastaText},
        {"record named like a header", text(entry(">sp|P01308", "MALW")) + one, LibraryFileKind::MultiRecordLibrary},
    };
    // Each case is written to a file named after it, and the case name goes into any failure
    // message. The empty file is reported as Missing, the same as the absent one below.
    for (const Case& c : cases) EXPECT_EQ(FileKind(folder.write(c.name, c.bytes)), c.kind) << c.name;
    EXPECT_EQ(FileKind(folder.file("absent")), LibraryFileKind::Missing);

    // Sizes: the limit itself is read (the sparse padding is NUL bytes, so binary), one byte more is too large.
    const std::string big = folder.file("big");
    for (int64_t extra : {0, 1}) {
        folder.write("big", one);
        // truncate returns 0 on success; it grows the file to the limit plus extra bytes.
        ASSERT_EQ(::truncate(big.c_str(), kMaxLibraryFileSize + extra), 0);
        EXPECT_EQ(FileKind(big), extra ? LibraryFileKind::TooLarge : LibraryFileKind::Binary);
    }
    // BackupFile refuses both the oversized file and the absent one, and each refusal sends one
    // message.
    EXPECT_FALSE(BackupFile(big));
    EXPECT_FALSE(BackupFile(folder.file("absent")));
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "Unable to create back-up file\rFile is too large");
    // Message parts are separated by "\r".
    EXPECT_EQ(sink.entries[1].text, "File\r" + folder.file("absent") + "\rdoes not exist\rNo backup performed");
}

TEST_F(LibraryFileTest, AppendMakesNamesUniqueAndNeverGluesLines) {
    const std::string path = folder.file("LIB.SEQ");
    std::vector<std::string> stored;
    // Three equal names and two equal names, each appended to a file that does not exist at first.
    for (const char* name : {"Lysozyme", "Lysozyme", "Lysozyme", "Insulin ver.1", "Insulin ver.1"}) {
        LibrarySaveResult result = AppendRecord(path, *entry(name, "KVFGR").record, {}, table);
        ASSERT_TRUE(result.ok) << name;
        // fileSize reports the size on disk after each append, and record numbers go 1 to 5.
        EXPECT_EQ(result.fileSize, static_cast<int64_t>(std::filesystem::file_size(path)));
        EXPECT_EQ(result.recordNumber, static_cast<int>(stored.size()) + 1);
        stored.push_back(result.name);
    }
    // A second "Lysozyme" becomes "Lysozyme ver.1" and a third "ver.2". "Insulin ver.1" already
    // carries a suffix, so its duplicate becomes "Insulin ver.2" and not "Insulin ver.1 ver.1".
    EXPECT_EQ(stored, (std::vector<std::string>{"Lysozyme", "Lysozyme ver.1", "Lysozyme ver.2", "Insulin ver.1",
                                                "Insulin ver.2"}));
    EXPECT_EQ(names(path), stored);
    // Successful appends, the one that creates the file included, send no message.
    EXPECT_TRUE(sink.entries.empty());

    // A file without a last line end, and an older record that never got its "*".
    const std::string ragged = folder.write("RAGGED.SEQ", "Old$\r\nACDE*");
    const std::string open = folder.write("OPEN.SEQ", "Open$\r\nACDE\r\n");
    for (const std::string& file : {ragged, open}) {
        const std::string before = test::readFile(file);
        ASSERT_TRUE(AppendRecord(file, *entry("New", "KL").record, {}, table).ok);
        // The backup takes the library's name with ".BAK" and holds the file as it was before the
        // append.
        EXPECT_EQ(test::readFile(changeExtension(file, ".BAK")), before);
        EXPECT_EQ(names(file).size(), 2u) << file;
        std::optional<LibraryText> library = LoadLibraryText(file);
        test::LibraryEntry first, second;
        ReadRecord(library->lines, library->starts[0], table, *first.record, first.annotations);
        ReadRecord(library->lines, library->starts[1], table, *second.record, second.annotations);
        EXPECT_EQ(first.record->sequence(), "ACDE");
        EXPECT_EQ(second.record->sequence(), "KL");
    }
    // The open record gets its "*" on a line of its own before the new record, so the residues of
    // both stay apart.
    EXPECT_EQ(test::readFile(open), "Open$\r\nACDE\r\n*\r\nNew$\r\nKL*\r\n");
}

TEST_F(LibraryFileTest, AppendThatWouldOutgrowTheLimitIsRefused) {
    const std::string path = folder.write("FULL.SEQ", text(entry("First", "ACDE")));
    // The file is grown with padding to 10 bytes under the limit, so appending any record would
    // pass it.
    ASSERT_EQ(::truncate(path.c_str(), kMaxLibraryFileSize - 10), 0);
    // The refused append leaves the size unchanged and creates no backup.
    EXPECT_FALSE(AppendRecord(path, *entry("Second", "KLMN").record, {}, table).ok);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(kMaxLibraryFileSize - 10));
    EXPECT_FALSE(std::filesystem::exists(folder.file("FULL.BAK")));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("could not be opened again"), std::string::npos);
}

TEST_F(LibraryFileTest, ReplaceInPlaceChangesOnlyItsRecord) {
    // Highlights and annotations full of "$" and "*": an older replace found record starts inside them and
    // wrote part of a record twice.
    test::RandomRecords random(table, 5);
    // Seed 5 gives the same three records on every run of one build. Each record holds up to 200
    // residues and is written with highlights.
    std::vector<test::LibraryEntry> entries;
    std::string content;
    for (int k = 0; k < 3; ++k) {
        entries.push_back(random.make(200, true));
        content += text(entries.back(), true);
    }
    const std::string path = folder.write("THREE.SEQ", content);
    const SequenceOrigin origin = originOf(path, 2);

    // Up to 500 residues, so the file may grow or shrink around the middle record.
    test::LibraryEntry changed = random.make(500, true);
    const int64_t size = ReplaceRecord(origin, *changed.record, changed.annotations, true, table);
    ASSERT_GT(size, 0);
    EXPECT_EQ(test::readFile(folder.file("THREE.BAK")), content);
    EXPECT_EQ(test::readFile(path), text(entries[0], true) + text(changed, true) + text(entries[2], true));
    EXPECT_EQ(size, static_cast<int64_t>(std::filesystem::file_size(path)));
    // Success sends exactly one message: a transient "Sequence saved".
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_TRUE(sink.entries[0].transient);
    EXPECT_EQ(sink.entries[0].text, "Sequence saved");

    // The old origin no longer matches the file: nothing is written, not even a new backup.
    sink.entries.clear();
    const std::string after = test::readFile(path);
    // The file changed with the first replace, so the old origin is refused. Record 4 of three and
    // a missing file are refused as well.
    EXPECT_EQ(ReplaceRecord(origin, *changed.record, {}, false, table), -1);
    EXPECT_EQ(ReplaceRecord(originOf(path, 4), *changed.record, {}, false, table), -1);
    EXPECT_EQ(ReplaceRecord(originOf(folder.file("GONE.SEQ"), 1), *changed.record, {}, false, table), -1);
    EXPECT_EQ(test::readFile(path), after);
    EXPECT_EQ(test::readFile(folder.file("THREE.BAK")), content);
    EXPECT_TRUE(sink.entries.empty());

    // A single-record file keeps its text around the record too.
    const std::string single = folder.write("ONE.SEQ", "note\r\n" + text(entries[0]));
    // Replacing without highlights, so the expected text is written without them as well.
    ASSERT_GT(ReplaceRecord(originOf(single, 1), *changed.record, changed.annotations, false, table), 0);
    EXPECT_EQ(test::readFile(single), "note\r\n" + text(changed));
}

TEST_F(LibraryFileTest, DeleteRemovesOneRecordAndChecksTheFileFirst) {
    const std::string a = text(entry("A", "AAAA")), b = text(entry("B", "CCCC")), c = text(entry("C", "DDDD"));
    const std::string path = folder.write("ABC.SEQ", a + b + c);
    EXPECT_FALSE(DeleteRecord(path, 2, 5));   // the size it was loaded with differs
    // Record 4 of three is refused, and the file stays as it was.
    EXPECT_FALSE(DeleteRecord(path, 4));
    EXPECT_EQ(test::readFile(path), a + b + c);
    // With the size the file really has, record 2 is removed and the old content goes to ABC.BAK.
    EXPECT_TRUE(DeleteRecord(path, 2, static_cast<int64_t>((a + b + c).size())));
    EXPECT_EQ(test::readFile(path), a + c);
    EXPECT_EQ(test::readFile(folder.file("ABC.BAK")), a + b + c);
}

TEST_F(LibraryFileTest, ExportLayouts) {
    test::LibraryEntry e = entry("Ubiquitin", std::string(61, 'G'));
    const std::string path = folder.file("OUT.TXT");
    // 61 residues give one full 60-residue line and a last line "G*". With false the file is
    // written fresh.
    ASSERT_TRUE(ExportRecord(path, *e.record, ExportLayout::BasicLibrary, false));
    EXPECT_EQ(test::readFile(path), "Ubiquitin$\r\n" + std::string(60, 'G') + "\r\nG*\r\n");
    // With true the FastA text is added after what the file already holds.
    ASSERT_TRUE(ExportRecord(path, *e.record, ExportLayout::FastA, true));
    EXPECT_EQ(test::readFile(path), "Ubiquitin$\r\n" + std::string(60, 'G') + "\r\nG*\r\n>00;KORVAUbiquitin\r\n" +
                                        std::string(60, 'G') + "\r\nG*\r\n");
    ASSERT_TRUE(ExportRecord(path, *e.record, ExportLayout::FastA, false));
    EXPECT_EQ(test::readFile(path), ">00;KORVAUbiquitin\r\n" + std::string(60, 'G') + "\r\nG*\r\n");
}

// Every change, made with a failure at each step of its save: before the backup is written (the backup's own
// steps), after it (creating the new file), in the middle of the new content, and before the rename.
TEST_F(LibraryFileTest, AFailedSaveLeavesTheOldFileOrTheNewOneNeverAMix) {
    const std::string original = text(entry("A", "AAAA")) + text(entry("B", "CCCC"));
    // This differs from original, so a backup step that failed can be told apart from one that
    // succeeded.
    const std::string olderBackup = "older backup\r\n";
    // 500 residues span several lines, so a failure in the middle of the new content is possible.
    test::LibraryEntry change = entry("Changed", std::string(500, 'M'));
    using Operation = std::function<bool(const std::string&)>;
    // Replace targets record 2, delete targets record 1, and export appends in the FastA layout.
    const std::vector<std::pair<std::string, Operation>> operations = {
        {"append", [&](const std::string& p) { return AppendRecord(p, *change.record, {}, table).ok; }},
        {"overwrite", [&](const std::string& p) { return OverwriteWithRecord(p, *change.record, {}, table).ok; }},
        {"replace", [&](const std::string& p) { return ReplaceRecord(originOf(p, 2), *change.record, {}, true, table) > 0; }},
        {"delete", [&](const std::string& p) { return DeleteRecord(p, 1); }},
        {"export", [&](const std::string& p) { return ExportRecord(p, *change.record, ExportLayout::FastA, true); }},
    };
    for (const auto& [name, operation] : operations) {
        // The content a successful save gives, to tell the new file from a mix.
        test::ScratchFolder reference;
        // A separate folder without the hook gives the content a clean save produces.
        const std::string referencePath = reference.write("LIB.SEQ", original);
        ASSERT_TRUE(operation(referencePath)) << name;
        const std::string saved = test::readFile(referencePath);

        // Each operation runs eight times: two stages, each with steps 0 to 3.
        for (LibraryWriteStage stage : {LibraryWriteStage::BeforeBackup, LibraryWriteStage::AfterBackup}) {
            // Step 0 injects nothing, the same value used to disarm, so that save must succeed.
            // Steps 1 to 3 fail it at the numbered step.
            for (int step = 0; step <= 3; ++step) {
                const std::string what = name + (stage == LibraryWriteStage::BeforeBackup ? " backup" : " write") +
                                         " step " + std::to_string(step);
                test::ScratchFolder scratch;
                const std::string path = scratch.write("LIB.SEQ", original);
                scratch.write("LIB.BAK", olderBackup);
                // The hook is called at each stage of a save and arms the failure only when the
                // chosen stage is reached. It captures stage and step by reference; both live
                // through the call.
                setLibraryWriteHookForTesting([&](LibraryWriteStage now) {
                    if (now == stage) injectWriteFailureForTesting(step);
                });
                sink.entries.clear();
                const bool ok = operation(path);
                // Disarms at once, so reading the files and the next operation run without an
                // injected failure.
                setLibraryWriteHookForTesting(nullptr);
                injectWriteFailureForTesting(0);

                const std::string now = test::readFile(path);
                const std::string backup = test::readFile(scratch.file("LIB.BAK"));
                // A clean save replaces the older backup with the original content.
                if (step == 0) {
                    EXPECT_TRUE(ok) << what;
                    EXPECT_EQ(now, saved) << what;
                    EXPECT_EQ(backup, original) << what;
                    continue;
                }
                EXPECT_FALSE(ok) << what;
                EXPECT_EQ(now, original) << what;
                // A failed backup leaves the older one; a failed write keeps the fresh one.
                EXPECT_EQ(backup, stage == LibraryWriteStage::BeforeBackup ? olderBackup : original) << what;
                ASSERT_FALSE(sink.entries.empty()) << what;
                EXPECT_EQ(sink.entries.back().kind, MessageKind::Error) << what;
                // No "Sequence saved" may appear among the messages once a save has failed.
                for (const RecordingSink::Entry& message : sink.entries) EXPECT_NE(message.text, "Sequence saved") << what;
                // No temporary file is left behind.
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                                        std::filesystem::directory_iterator()),
                          2)
                    << what;
            }
        }
    }
}

TEST_F(LibraryFileTest, LibraryOfRealSize) {
    // A few hundred records up to the full 10,000 residues: a few megabytes, far past the old 256,000-byte limit.
    test::RandomRecords random(table, 3);
    const std::string path = folder.file("BIG.SEQ");
    std::vector<test::LibraryEntry> entries;
    std::vector<bool> highlighted;
    std::string content;
    // 300 records: every 25th (12 of them) has up to kMaxResidues residues, the rest up to 3000,
    // and even-numbered ones are highlighted.
    for (int k = 0; k < 300; ++k) {
        highlighted.push_back(k % 2 == 0);
        entries.push_back(random.make(k % 25 == 0 ? kMaxResidues : 3000, highlighted.back()));
        content += text(entries.back(), highlighted.back());
    }
    ASSERT_TRUE(SaveLibraryText(path, content, "not saved"));
    ASSERT_GT(content.size(), 1'000'000u);
    EXPECT_EQ(FileKind(path), LibraryFileKind::MultiRecordLibrary);

    // Replace the last record and append one: every record still reads back whole.
    test::LibraryEntry last = random.make(kMaxResidues, true);
    // Record 300 is the last one and is replaced by a highlighted record of up to kMaxResidues
    // residues.
    ASSERT_GT(ReplaceRecord(originOf(path, 300), *last.record, last.annotations, true, table), 0);
    entries.back() = std::move(last);
    highlighted.back() = true;
    test::LibraryEntry added = random.make(2000, false);
    LibrarySaveResult appended = AppendRecord(path, *added.record, added.annotations, table);
    ASSERT_TRUE(appended.ok);
    // Append may rename the record to keep names unique, so the expected name comes from the
    // result.
    added.record->name = appended.name;
    entries.push_back(std::move(added));
    highlighted.push_back(false);

    std::optional<LibraryText> library = LoadLibraryText(path);
    // 301 records: the 300 written, with the last replaced, plus the appended one.
    ASSERT_EQ(library->starts.size(), entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        test::LibraryEntry back;
        ReadRecord(library->lines, library->starts[k], table, *back.record, back.annotations);
        test::expectSameEntry(entries[k], back, highlighted[k]);
    }
}

}  // namespace
}  // namespace korva
