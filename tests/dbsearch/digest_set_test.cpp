// The three files of a digest database as one set: the identity ".INF" carries, the readers that refuse a set
// mixed or copied together, and what runs at once or killed mid-way leave behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/mass_table.h"
#include "dbsearch/digest_database.h"
#include "platform/file_util.h"
#include "tests/test_support.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOneFasta = ">sp|P1|ONE first\nMKWVTFISLLRGAKPEKAAAAK\n>sp|P2|TWO second\nACDEKRRGGGK\n"
                                       ">sp|P3|THREE third\nWWWWKMMMMRPPPPK\n";
// The same number of entries, other proteins.
constexpr std::string_view kOtherFasta = ">sp|Q1|UNO x\nGGGGKHHHHR\n>sp|Q2|DOS y\nLLLLKEEEER\n>sp|Q3|TRES z\nNNNNK\n";

class DigestSet : public ::testing::Test {
protected:
    DigestBuildResult build(std::string_view fasta, const std::string& name, DigestBuildRequest request = {}) {
        request.databasePath = folder.write(name + ".fasta", fasta);
        request.base = folder.file(name);
        if (request.condition.empty()) request.condition = "/K/R-\\P";
        request.enzyme = "Trypsin";
        return BuildDigestDatabase(request, table);
    }
    std::string base(const std::string& name) const { return folder.file(name); }
    // What a search says of the set: empty when it takes it.
    std::string check(const std::string& name) const {
        const auto info = ReadDigestInfo(base(name) + ".INF");
        return info ? CheckDigestSet(base(name), *info) : std::string("no description");
    }
    // The bytes of a set, to compare before and after.
    std::vector<std::string> bytesOf(const std::string& name) const {
        std::vector<std::string> bytes;
        for (const char* ext : {".DA2", ".NAM", ".INF"}) bytes.push_back(test::readFile(base(name) + ext));
        return bytes;
    }
    // Names in the folder that start with a dot: temporaries left behind.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
        return names;
    }
    // Runs `work` in a child process and returns its exit status as waitpid gives it.
    static int inChild(const std::function<int()>& work) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(work());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    test::ScratchFolder folder;
    MassTable table = defaultMassTable();
};

TEST_F(DigestSet, InfCarriesTheIdentityOfItsFiles) {
    ASSERT_EQ(build(kOneFasta, "one").status, DigestBuildStatus::Done);
    const auto info = ReadDigestInfo(base("one") + ".INF");
    ASSERT_TRUE(info);
    EXPECT_TRUE(HasDigestSetIdentity(*info));
    EXPECT_EQ(info->spare2.size(), 19u);
    EXPECT_EQ(check("one"), "");
    // The same input gives the same identity: it names the contents, not the run.
    ASSERT_EQ(build(kOneFasta, "again").status, DigestBuildStatus::Done);
    EXPECT_EQ(ReadDigestInfo(base("again") + ".INF")->spare2, info->spare2);
}

TEST_F(DigestSet, ReadersRefuseMixedOrForeignSets) {
    ASSERT_EQ(build(kOneFasta, "one").status, DigestBuildStatus::Done);
    ASSERT_EQ(build(kOtherFasta, "other").status, DigestBuildStatus::Done);
    DigestBuildRequest lysC;
    lysC.condition = "/K";
    ASSERT_EQ(build(kOneFasta, "lysc", lysC).status, DigestBuildStatus::Done);
    const std::string one = base("one");
    const std::vector<std::string> good = bytesOf("one");
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* error;
    } cases[] = {
        {"names of another database, same count", [&] { fs::copy_file(base("other") + ".NAM", one + ".NAM", fs::copy_options::overwrite_existing); },
         "are not the files"},
        {"masses of another enzyme, same count", [&] { fs::copy_file(base("lysc") + ".DA2", one + ".DA2", fs::copy_options::overwrite_existing); },
         "are not the files"},
        {"description of another database", [&] { fs::copy_file(base("other") + ".INF", one + ".INF", fs::copy_options::overwrite_existing); },
         "are not the files"},
        {"names missing", [&] { fs::remove(one + ".NAM"); }, "missing"},
        {"masses empty", [&] { std::ofstream(one + ".DA2", std::ios::binary | std::ios::trunc); }, "does not match"},
        {"masses doubled", [&] { std::ofstream(one + ".DA2", std::ios::app | std::ios::binary) << good[0]; }, "does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const std::string error = check("one");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        for (const char* ext : {".DA2", ".NAM", ".INF"}) fs::remove(one + ext);
        std::ofstream(one + ".DA2", std::ios::binary) << good[0];
        std::ofstream(one + ".NAM", std::ios::binary) << good[1];
        std::ofstream(one + ".INF", std::ios::binary) << good[2];
        ASSERT_EQ(check("one"), "");
    }
}

// An ".INF" an older version wrote has no identity: the set is taken on its sizes, as that version took it.
TEST_F(DigestSet, OlderSetWithoutIdentityStillOpens) {
    ASSERT_EQ(build(kOneFasta, "old").status, DigestBuildStatus::Done);
    DigestInfo info = *ReadDigestInfo(base("old") + ".INF");
    info.spare2.clear();
    std::ofstream(base("old") + ".INF", std::ios::binary | std::ios::trunc) << WriteDigestInfoText(info);
    EXPECT_EQ(check("old"), "");
    // Sizes are still checked.
    std::ofstream(base("old") + ".NAM", std::ios::binary | std::ios::app) << std::string(kNamRecordSize, ' ');
    EXPECT_NE(check("old").find("does not match"), std::string::npos);
}

// A build stopped at each moment of putting the set in place, as kill -9 would stop it: before the first rename
// the old set is whole; between renames the readers refuse the set; after the last it is the new one. The next
// build removes what the stopped one left.
TEST_F(DigestSet, StoppedWhileReplacingNeverLeavesASetThatReadsWrong) {
    ASSERT_EQ(build(kOneFasta, "db").status, DigestBuildStatus::Done);
    const std::vector<std::string> old = bytesOf("db");
    DigestBuildRequest plain;
    ASSERT_EQ(build(kOtherFasta, "fresh", plain).status, DigestBuildStatus::Done);
    const std::vector<std::string> fresh = bytesOf("fresh");
    const struct {
        const char* step;
        const char* outcome;   // "old", "refused" or "new"
    } cases[] = {{"locked", "old"}, {"DA2", "refused"}, {"NAM", "refused"}, {"INF", "new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const int status = inChild([&] {
            DigestBuildRequest request;
            request.replacing = [&](std::string_view step) {
                if (step == c.step) ::_exit(9);
            };
            build(kOtherFasta, "db", request);
            return 0;
        });
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 9);
        const std::string outcome = c.outcome;
        if (outcome == "old") {
            EXPECT_EQ(bytesOf("db"), old);
            EXPECT_EQ(check("db"), "");
        } else if (outcome == "new") {
            EXPECT_EQ(check("db"), "");
            EXPECT_EQ(test::readFile(base("db") + ".DA2"), fresh[0]);
        } else {
            EXPECT_NE(check("db").find("are not the files"), std::string::npos) << check("db");
        }
        EXPECT_FALSE(leftovers().empty());
        // Made again: whole, and nothing of the stopped run is left.
        ASSERT_EQ(build(kOneFasta, "db").status, DigestBuildStatus::Done);
        EXPECT_EQ(bytesOf("db"), old);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// Runs on the same base at once, each with other proteins: every run finishes, and the set left is whole and
// one run's, never a mixture. A fixed number of rounds; each round's winner may differ.
TEST_F(DigestSet, RunsAtOnceLeaveOneRunsSet) {
    std::string big, other;
    for (int k = 0; k < 400; ++k) {
        big += ">A" + std::to_string(k) + " a\n" + std::string(40 + k % 7, 'G') + "KAAAAKWWR\n";
        other += ">B" + std::to_string(k) + " b\n" + std::string(30 + k % 5, 'L') + "KMMMR\n";
    }
    ASSERT_EQ(build(big, "refA").status, DigestBuildStatus::Done);
    ASSERT_EQ(build(other, "refB").status, DigestBuildStatus::Done);
    const std::string da2A = test::readFile(base("refA") + ".DA2"), da2B = test::readFile(base("refB") + ".DA2");
    const std::string pathA = folder.write("a.fasta", big), pathB = folder.write("b.fasta", other);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> children;
        for (const std::string& fasta : {pathA, pathB}) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                DigestBuildRequest request;
                request.databasePath = fasta;
                request.base = base("shared");
                request.condition = "/K/R-\\P";
                ::_exit(BuildDigestDatabase(request, table).status == DigestBuildStatus::Done ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(check("shared"), "");
        const std::string da2 = test::readFile(base("shared") + ".DA2");
        EXPECT_TRUE(da2 == da2A || da2 == da2B);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// Killed at a fixed set of moments during a build of some size: whatever the moment, the set at the base is the
// old one or the new one, or one the readers refuse; never one they take that is neither.
TEST_F(DigestSet, KilledAnywhereLeavesNoSetThatReadsWrong) {
    std::string fasta;
    for (int k = 0; k < 20000; ++k) fasta += ">E" + std::to_string(k) + " entry\n" + std::string(60, 'A') + "KGGGGRWWK\n";
    ASSERT_EQ(build(kOneFasta, "db").status, DigestBuildStatus::Done);
    const std::vector<std::string> old = bytesOf("db");
    const std::string path = folder.write("big.fasta", fasta);
    for (int delayMs : {0, 2, 5, 10, 20, 40, 80, 160}) {
        SCOPED_TRACE(delayMs);
        const pid_t pid = ::fork();
        if (pid == 0) {
            DigestBuildRequest request;
            request.databasePath = path;
            request.base = base("db");
            request.condition = "/K/R-\\P";
            BuildDigestDatabase(request, table);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string error = check("db");
        if (error.empty()) {
            const std::vector<std::string> now = bytesOf("db");
            const auto info = ReadDigestInfo(base("db") + ".INF");
            ASSERT_TRUE(info);
            EXPECT_TRUE(now == old || info->entries == 20000) << info->entries;
        } else {
            // Only a kill between two renames leaves a set that is neither; its sizes or its identity tell.
            EXPECT_TRUE(error.find("are not the files") != std::string::npos ||
                        error.find("does not match") != std::string::npos)
                << error;
        }
        // Put the old set back for the next round; the next build also clears the killed run's temporaries.
        ASSERT_EQ(build(kOneFasta, "db").status, DigestBuildStatus::Done);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace korva
