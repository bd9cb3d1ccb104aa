#pragma once
// Long work of a window (a database search, an index, a digest database) on a thread of its own. The work never
// touches a control: what it has to show (progress, status lines, its result) it hands to the window's thread,
// where it arrives in the order sent, by queued calls. The window asks it to stop through a flag the work reads
// between steps.
//
//   window thread            work thread
//   start(work, done) ─────► work(control)
//                            control.post(progress) ──► progress runs on the window thread
//   cancel() ── flag ──────► control.cancelled()
//                            returns result ──────────► done(result) runs on the window thread; running() false
//
// A job belongs to its window (a member of it): when the window goes, the work is asked to stop and waited for,
// and nothing it sent arrives any more.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

namespace korva::qt {

// What the work sees of its job.
class JobControl {
public:
    // True once the window asked the work to stop.
    bool cancelled() const { return cancel_->load(); }
    // The same flag, for engine calls that read one themselves.
    const std::atomic<bool>& cancelFlag() const { return *cancel_; }
    // Runs `update` on the window's thread, after what was posted before; the work goes on meanwhile.
    void post(std::function<void()> update) const;

private:
    friend class BackgroundJob;
    JobControl(std::shared_ptr<std::atomic<bool>> cancel, std::shared_ptr<bool> live, QObject* receiver)
        : cancel_(std::move(cancel)), live_(std::move(live)), receiver_(receiver) {}
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<bool> live_;   // read on the window's thread only
    QObject* receiver_;
};

class BackgroundJob {
public:
    BackgroundJob() = default;
    // Stops a running job (stop()).
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs work(JobControl&) on a new thread, then done(its result) (done() for work without one) on the
    // calling thread, which must run an event loop (the window's). A job still running is stopped first, and
    // whatever it had not delivered is dropped.
    template <typename Work, typename Done>
    void start(Work work, Done done) {
        using Result = std::invoke_result_t<Work&, JobControl&>;
        if constexpr (std::is_void_v<Result>) {
            launch(std::move(work), std::move(done));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            launch([work = std::move(work), result](JobControl& control) mutable { result->emplace(work(control)); },
                   [done = std::move(done), result]() mutable { done(std::move(**result)); });
        }
    }

    // Asks the work to stop; it ends at its next look at the flag and its result still arrives.
    void cancel();
    // Asks the work to stop, waits for its thread and drops what it had not delivered; `done` is not called.
    void stop();
    // From start until `done` has run (or stop()).
    bool running() const { return running_; }
    // Waits until the work has returned; its deliveries then wait on the window's thread for its event loop.
    void waitForWork();

private:
    void launch(std::function<void(JobControl&)> work, std::function<void()> done);

    std::thread thread_;
    // Deliveries are queued calls on this object, on the window's thread.
    QObject* receiver_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    // False once the job was stopped: its deliveries still queued do nothing when they run.
    std::shared_ptr<bool> live_;
    bool running_ = false;
};

}  // namespace korva::qt
