// The background job every long-running window uses: progress and results arrive on the window's thread in the
// order sent, cancel reaches the work, and a job stopped or replaced delivers nothing more.
#include "platform/qt/background_job.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/gui_test_support.h"

namespace korva::qt {
namespace {

// Runs the event loop until `done` or five seconds have passed.
template <typename Done>
bool pumpUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A gate the work waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool reached = false;
    void arriveAndWait() {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitUntilReached() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(BackgroundJob, ProgressAndResultArriveOnTheWindowThreadInOrder) {
    test::guiApplication();
    QThread* windowThread = QThread::currentThread();
    std::vector<std::string> seen;
    bool allOnWindowThread = true;
    bool workOnOtherThread = false;
    BackgroundJob job;
    EXPECT_FALSE(job.running());
    job.start(
        [&](const JobControl& control) {
            workOnOtherThread = QThread::currentThread() != windowThread;
            for (int k = 1; k <= 3; ++k)
                control.post([&, k] {
                    allOnWindowThread = allOnWindowThread && QThread::currentThread() == windowThread;
                    seen.push_back("progress " + std::to_string(k));
                });
            return std::string("result");
        },
        [&](std::string result) {
            allOnWindowThread = allOnWindowThread && QThread::currentThread() == windowThread;
            EXPECT_FALSE(job.running());   // a done handler may start the next job
            seen.push_back(result);
        });
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(pumpUntil([&] { return !job.running(); }));
    EXPECT_TRUE(workOnOtherThread);
    EXPECT_TRUE(allOnWindowThread);
    EXPECT_EQ(seen, (std::vector<std::string>{"progress 1", "progress 2", "progress 3", "result"}));

    // Work without a result.
    bool finished = false;
    job.start([](const JobControl&) {}, [&] { finished = true; });
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
}

TEST(BackgroundJob, CancelReachesTheWorkAndItsResultStillArrives) {
    test::guiApplication();
    Gate gate;
    int steps = -1;
    BackgroundJob job;
    job.start(
        [&gate](const JobControl& control) {
            gate.arriveAndWait();
            int n = 0;
            while (!control.cancelled() && n < 1000000) ++n;
            return n;
        },
        [&](int n) { steps = n; });
    gate.waitUntilReached();
    job.cancel();
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return steps >= 0; }));
    EXPECT_EQ(steps, 0);
}

// A job started again, or stopped, drops what its old work sent and was not yet delivered; the window never sees
// a stale result.
TEST(BackgroundJob, AStoppedOrReplacedJobDeliversNothingMore) {
    test::guiApplication();
    std::vector<int> results;
    int progress = 0;
    BackgroundJob job;
    job.start(
        [](const JobControl& control) {
            control.post([] { ADD_FAILURE() << "progress of a replaced job"; });
            return 1;
        },
        [&](int r) { results.push_back(r); });
    job.waitForWork();   // its progress and result now wait in the queue
    job.start(
        [&progress](const JobControl& control) {
            control.post([&progress] { ++progress; });
            return 2;
        },
        [&](int r) { results.push_back(r); });
    ASSERT_TRUE(pumpUntil([&] { return !job.running(); }));
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_EQ(progress, 1);

    job.start([](const JobControl&) { return 3; }, [&](int r) { results.push_back(r); });
    job.stop();
    EXPECT_FALSE(job.running());
    QCoreApplication::processEvents();
    EXPECT_EQ(results, std::vector<int>{2});

    // A job that goes while its work runs asks it to stop and waits for it; nothing arrives afterwards.
    Gate started;
    bool ended = false;
    {
        BackgroundJob owned;
        owned.start(
            [&](const JobControl& control) {
                started.arriveAndWait();
                while (!control.cancelled()) QThread::msleep(1);
                control.post([] { ADD_FAILURE() << "progress of a job that is gone"; });
                ended = true;
                return 4;
            },
            [&](int r) { results.push_back(r); });
        started.waitUntilReached();
        started.release();
    }
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(results, std::vector<int>{2});
}

}  // namespace
}  // namespace korva::qt
