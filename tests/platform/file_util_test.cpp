#include "platform/file_util.h"
#include "platform/file_head.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/test_support.h"

namespace korva {
namespace {

using test::ScratchFolder;
using ::testing::ElementsAre;

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PathHelpers, SplitJoinAndExtensions) {
    EXPECT_EQ(joinPath("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(joinPath("/a/b/", "/c"), "/a/b/c");
    EXPECT_EQ(joinPath("/", "c"), "/c");
    EXPECT_EQ(joinPath("", "c"), "c");
    EXPECT_EQ(folderOf("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(folderOf("c.txt"), "");
    EXPECT_EQ(folderOf("/c"), "/");
    EXPECT_EQ(fileNameOf("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(fileNameOf("c.txt"), "c.txt");
    EXPECT_EQ(changeExtension("/x/LIB.SEQ", ".BAK"), "/x/LIB.BAK");
    EXPECT_EQ(changeExtension("/x/a.b.c", ".BAK"), "/x/a.b.BAK");
    EXPECT_EQ(changeExtension("~/.config/x", ".BAK"), "~/.config/x.BAK");   // the folder's dot is not an extension
    EXPECT_EQ(changeExtension("/x/PROFILE", ".ini"), "/x/PROFILE.ini");
    EXPECT_EQ(changeExtension("/x/LIB.SEQ", ""), "/x/LIB");
    EXPECT_TRUE(fileNameHasExtension("/a.b/KORVA.INI"));
    EXPECT_FALSE(fileNameHasExtension("/a.b/KORVA"));
}

TEST(FindFileNoCase, MatchesWithoutRegardToCaseExactFirst) {
    ScratchFolder dir;
    dir.write("aa_mass.mss", "1");
    EXPECT_EQ(findFileNoCase(dir.path(), "AA_MASS.MSS"), dir.path() + "aa_mass.mss");
    dir.write("Korva.ini", "1");
    dir.write("KORVA.INI", "2");
    EXPECT_EQ(findFileNoCase(dir.path(), "KORVA.INI"), dir.path() + "KORVA.INI");
    EXPECT_EQ(findFileNoCase(dir.path(), "korva.INI"), dir.path() + "KORVA.INI");  // first in byte order
    EXPECT_EQ(findFileNoCase(dir.path(), "TERMINALS.TMS"), std::nullopt);
    EXPECT_EQ(findFileNoCase(dir.path() + "missing/", "aa_mass.mss"), std::nullopt);
}

TEST(ListFilesNoCase, FiltersAndSortsWithoutRegardToCase) {
    ScratchFolder dir;
    for (const char* name : {"b.MSS", "A.mss", "c.txt", "README", "x.mssx"}) dir.write(name, "");
    std::filesystem::create_directory(dir.file("d.mss"));
    EXPECT_THAT(listFilesNoCase(dir.path(), "*.MSS"), ElementsAre("A.mss", "b.MSS"));
    EXPECT_THAT(listFilesNoCase(dir.path(), "?.TXT"), ElementsAre("c.txt"));
    EXPECT_THAT(listFilesNoCase(dir.path(), "*.*"), ElementsAre("A.mss", "b.MSS", "c.txt", "README", "x.mssx"));
    EXPECT_THAT(listFilesNoCase(dir.path(), "*m*s"), ElementsAre("A.mss", "b.MSS"));
    EXPECT_TRUE(listFilesNoCase(dir.path() + "missing", "*").empty());
}

TEST(FileKinds, RegularFoldersAndExecutables) {
    ScratchFolder dir;
    std::string file = dir.write("tool", "#!/bin/sh\n");
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(folderExists(file));
    EXPECT_FALSE(isExecutableFile(file));
    chmod(file.c_str(), 0755);
    EXPECT_TRUE(isExecutableFile(file));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_TRUE(folderExists(dir.path()));
    EXPECT_FALSE(isExecutableFile(dir.path()));
    EXPECT_FALSE(fileExists(dir.file("none")));
}

struct ReadLine {
    std::string text;
    uint64_t offset;   // of the line's first byte
    bool operator==(const ReadLine&) const = default;
};

std::vector<ReadLine> readAll(LineReader& reader) {
    std::vector<ReadLine> lines;
    std::string line;
    uint64_t offset = reader.offset();
    while (reader.next(line)) {
        lines.push_back({line, offset});
        offset = reader.offset();
    }
    return lines;
}

TEST(LineReader, AnyLineEndAndTrueOffsetsFromFileAndBuffer) {
    struct Case { std::string text; std::vector<ReadLine> lines; };
    const Case cases[] = {
        {"a\r\nbb\ncc\rd", {{"a", 0}, {"bb", 3}, {"cc", 6}, {"d", 9}}},
        {"a\n", {{"a", 0}}},
        {"", {}},
        {"\n\r\n\r", {{"", 0}, {"", 1}, {"", 3}}},
        {"x\r\r\ny", {{"x", 0}, {"", 2}, {"y", 4}}},
        {std::string("n\0ul\n", 5), {{std::string("n\0ul", 4), 0}}},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        LineReader fromBuffer;
        fromBuffer.openBuffer(c.text);
        EXPECT_EQ(readAll(fromBuffer), c.lines);
        LineReader fromFile;
        ASSERT_TRUE(fromFile.open(dir.write("lines.txt", c.text)));
        EXPECT_EQ(readAll(fromFile), c.lines);
        EXPECT_EQ(fromFile.offset(), c.text.size());
        EXPECT_FALSE(fromFile.failed());
    }
}

TEST(LineReader, CrLfSplitAcrossReadsAndSeekBack) {
    ScratchFolder dir;
    // Long lines so that line ends fall on every position of the reader's chunks, CR and LF apart included.
    std::string text;
    std::vector<ReadLine> expected;
    for (int i = 0; i < 40; ++i) {
        std::string line(4093 + i * 997, static_cast<char>('a' + i % 26));
        expected.push_back({line, text.size()});
        text += line + "\r\n";
    }
    std::string path = dir.write("long.txt", text);
    LineReader reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_EQ(readAll(reader), expected);
    std::string line;
    EXPECT_FALSE(reader.next(line));
    for (int i : {17, 0, 39}) {
        ASSERT_TRUE(reader.seek(expected[i].offset));
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(line, expected[i].text);
        EXPECT_EQ(reader.offset(), i + 1 < 40 ? expected[i + 1].offset : text.size());
    }
    EXPECT_FALSE(reader.seek(text.size() + 1));
}

TEST(LineReader, MissingFileAndFolder) {
    ScratchFolder dir;
    LineReader reader;
    EXPECT_FALSE(reader.open(dir.file("none.txt")));
    EXPECT_FALSE(reader.isOpen());
    std::string line;
    EXPECT_FALSE(reader.next(line));
    // A folder opens but cannot be read: that is a failure, not an empty file.
    if (reader.open(dir.path())) {
        EXPECT_FALSE(reader.next(line));
        EXPECT_TRUE(reader.failed());
    }
}

TEST(ReadWholeFile, BytesAsTheyAre) {
    ScratchFolder dir;
    std::string bytes("a\r\n\0\xFF", 5);
    EXPECT_EQ(readWholeFile(dir.write("b.bin", bytes)), bytes);
    EXPECT_EQ(readWholeFile(dir.file("none")), std::nullopt);
    EXPECT_EQ(readWholeFile(dir.path()), std::nullopt);
    EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(ReadFileHead, TheFirstBytesOrTheWholeShorterFile) {
    ScratchFolder dir;
    const std::string path = dir.write("h.bin", std::string("ab\0cdef", 7));
    EXPECT_EQ(readFileHead(path, 4), std::string("ab\0c", 4));
    EXPECT_EQ(readFileHead(path, 100), std::string("ab\0cdef", 7));
    EXPECT_EQ(readFileHead(path, 0), "");
    EXPECT_EQ(readFileHead(dir.file("none"), 4), std::nullopt);
    EXPECT_EQ(readFileHead(dir.path(), 4), std::nullopt);
}

TEST(WriteFileAtomically, ReplacesTheFileAndKeepsItsMode) {
    ScratchFolder dir;
    std::string path = dir.write("KORVA.INI", "old");
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomically(path, "new content"));
    EXPECT_EQ(test::readFile(path), "new content");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_THAT(folderEntries(dir.path()), ElementsAre("KORVA.INI"));

    ASSERT_TRUE(writeFileAtomically(dir.file("fresh.txt"), ""));
    EXPECT_EQ(test::readFile(dir.file("fresh.txt")), "");
}

TEST(WriteFileAtomically, FollowsALinkInsteadOfReplacingIt) {
    ScratchFolder dir;
    std::string real = dir.write("real.txt", "old");
    std::filesystem::create_symlink(real, dir.file("link.txt"));
    ASSERT_TRUE(writeFileAtomically(dir.file("link.txt"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(test::readFile(real), "new");
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileWhole) {
    ScratchFolder dir;
    std::string path = dir.write("LIB.SEQ", "old content");
    for (int step : {1, 2, 3}) {
        injectWriteFailureForTesting(step);
        WriteResult result = writeFileAtomically(path, std::string(100000, 'x'));
        EXPECT_FALSE(result) << "step " << step;
        EXPECT_THAT(result.error, ::testing::StartsWith("Cannot write " + path + ": ")) << "step " << step;
        EXPECT_EQ(test::readFile(path), "old content") << "step " << step;
        EXPECT_THAT(folderEntries(dir.path()), ElementsAre("LIB.SEQ")) << "step " << step;
    }
    // The hook fires once.
    EXPECT_TRUE(writeFileAtomically(path, "next"));
    EXPECT_EQ(test::readFile(path), "next");

    WriteResult missing = writeFileAtomically(dir.file("no/such/folder.txt"), "x");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "Cannot write " + dir.file("no/such/folder.txt") + ": No such file or directory");
}

TEST(BackupFile, CopiesToTheBakTwin) {
    ScratchFolder dir;
    EXPECT_TRUE(backupFile(dir.file("none.seq")));   // nothing to back up
    EXPECT_TRUE(folderEntries(dir.path()).empty());

    std::string bytes("lib\r\n\xE9\0", 7);
    std::string path = dir.write("LIB.SEQ", bytes);
    ASSERT_TRUE(backupFile(path));
    EXPECT_EQ(test::readFile(dir.file("LIB.BAK")), bytes);

    // An older backup spelt in another case is replaced rather than joined by a second one.
    std::string other = dir.write("other.seq", "new");
    dir.write("OTHER.bak", "stale");
    ASSERT_TRUE(backupFile(other));
    EXPECT_EQ(test::readFile(dir.file("OTHER.bak")), "new");
    EXPECT_THAT(folderEntries(dir.path()), ElementsAre("LIB.BAK", "LIB.SEQ", "OTHER.bak", "other.seq"));

    dir.write("LIB.SEQ", "changed");
    injectWriteFailureForTesting(2);
    EXPECT_FALSE(backupFile(path));
    EXPECT_EQ(test::readFile(dir.file("LIB.BAK")), bytes);
}

TEST(BackupFile, AFileNamedLikeABackupIsNotItsOwnTwin) {
    for (const char* name : {"x.BAK", "y.bak"}) {
        ScratchFolder dir;
        const std::string path = dir.write(name, "precious");
        ASSERT_TRUE(backupFile(path)) << name;
        ASSERT_TRUE(writeFileAtomically(path, "new")) << name;
        EXPECT_EQ(test::readFile(path), "new");
        EXPECT_EQ(test::readFile(path + ".BAK"), "precious") << name;
    }
}

// Only a regular file is replaced by a rename: a FIFO or a character device is written into and stays what it
// is, other kinds are refused, and a file reached through /proc (as /dev/stdout is) keeps its inode.
TEST(WriteFileAtomically, SpecialFilesAreNeverReplaced) {
    ScratchFolder dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = test::readFile(fifo); });
    EXPECT_TRUE(writeFileAtomically(fifo, "through the pipe"));
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A character device of our own, where mknod is allowed (root outside a restricted container).
    const std::string device = dir.file("null");
    const bool madeDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (madeDevice) {
        EXPECT_TRUE(writeFileAtomically(device, "gone"));
        ASSERT_EQ(::lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }

    // A regular file reached through /proc/self/fd: written in place, the open descriptor still sees it.
    const std::string held = dir.write("held.txt", "old contents");
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeFileAtomically("/proc/self/fd/" + std::to_string(fd), "new"));
    char buffer[16] = {};
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(std::string(buffer), "new");
    // Nothing to back up there: the twin would land in /proc.
    EXPECT_TRUE(backupFile("/proc/self/fd/" + std::to_string(fd)));
    ::close(fd);
    std::vector<std::string> expected{"held.txt", "pipe"};
    if (madeDevice) expected.insert(expected.begin() + 1, "null");
    EXPECT_EQ(folderEntries(dir.path()), expected);
}

// A write killed before its rename leaves ".NAME.tmp-PID-XXXXXXXX"; the next write to NAME removes it once that
// process is gone, or once its id belongs to a process started after the file was written. A live writer's
// temporary, and temporaries of other names, stay.
TEST(WriteFileAtomically, StaleTemporariesOfKilledWritesAreRemoved) {
    ScratchFolder dir;
    const std::string target = dir.write("result.txt", "old");
    long pidMax = 4194304;
    if (std::optional<std::string> text = readWholeFile("/proc/sys/kernel/pid_max")) pidMax = std::stol(*text);
    const std::string self = std::to_string(::getpid());
    const std::string gone = dir.write(".result.txt.tmp-" + std::to_string(pidMax) + "-AbCdEf12", "cut");
    const std::string reused = dir.write(".result.txt.tmp-" + self + "-ReUsed00", "cut");
    const struct timespec longAgo[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, reused.c_str(), longAgo, 0), 0);
    const std::string live = dir.write(".result.txt.tmp-" + self + "-StillOn1", "being written");
    const std::string otherTarget = dir.write(".other.txt.tmp-" + std::to_string(pidMax) + "-AbCdEf12", "x");
    const std::string notOurs = dir.write(".result.txt.tmp-" + std::to_string(pidMax) + "-short", "x");

    ASSERT_TRUE(writeFileAtomically(target, "new"));
    EXPECT_EQ(test::readFile(target), "new");
    std::vector<std::string> kept{fileNameOf(otherTarget), fileNameOf(notOurs), fileNameOf(live), "result.txt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folderEntries(dir.path()), kept);
}

TEST(WriteFileAtomically, AWriteKilledMidwayIsCleanedUpByTheNext) {
    ScratchFolder dir;
    const std::string target = dir.write("big.dat", "old");
    const std::string content(256u << 20, 'x');   // made before the fork: the child only writes
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeFileAtomically(target, content);
        ::_exit(0);
    }
    const std::string prefix = ".big.dat.tmp-" + std::to_string(child) + "-";
    bool seen = false;
    for (int wait = 0; wait < 5000 && !seen; ++wait) {
        for (const std::string& name : folderEntries(dir.path())) seen = seen || name.starts_with(prefix);
        if (!seen) ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) GTEST_SKIP() << "the write ended before it could be killed";
    ASSERT_EQ(folderEntries(dir.path()).size(), 2u);   // the old file and what the killed write left

    ASSERT_TRUE(writeFileAtomically(target, "new"));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"big.dat"});
    EXPECT_EQ(test::readFile(target), "new");
}

// What a message says of a file that cannot serve as input.
TEST(InputFileProblem, SaysWhatTheFileIs) {
    ScratchFolder dir;
    EXPECT_EQ(inputFileProblem(dir.write("full.txt", "x")), "");
    EXPECT_EQ(inputFileProblem(dir.file("missing.txt")), "no such file");
    EXPECT_EQ(inputFileProblem(dir.file("full.txt/below")), "no such file");
    EXPECT_EQ(inputFileProblem(dir.path()), "a folder, not a file");
    EXPECT_EQ(inputFileProblem(dir.write("empty.txt", "")), "the file is empty");
    EXPECT_EQ(inputFileProblem(dir.file("empty.txt"), false), "");
    EXPECT_EQ(inputFileProblem("/dev/null"), "");   // a device is read as a stream
    const std::string locked = dir.write("locked.txt", "secret");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    EXPECT_EQ(inputFileProblem(locked), "cannot be read (Permission denied)");
}

// A file written piece by piece appears whole at commit() and not before; a writer dropped without commit(), or
// after a failed piece, leaves the old file and no temporary. The replaced file keeps its mode.
TEST(AtomicFileWriter, TheFileAppearsWholeOrNotAtAll) {
    test::ScratchFolder dir;
    const std::string target = dir.write("map.cov", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.ok()) << writer.result().error;
        EXPECT_TRUE(writer.append("first "));
        EXPECT_EQ(test::readFile(target), "old");
    }
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "map.cov");
    {
        AtomicFileWriter writer(target);
        EXPECT_TRUE(writer.append("first "));
        injectWriteFailureForTesting(2);
        EXPECT_FALSE(writer.append("second"));
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(test::readFile(target), "old");
    {
        AtomicFileWriter writer(target);
        writer.append("first ");
        writer.append("second");
        ASSERT_TRUE(writer.commit());
    }
    EXPECT_EQ(test::readFile(target), "first second");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(AtomicFileWriter(dir.path()).ok());   // a folder
}

}  // namespace
}  // namespace korva
