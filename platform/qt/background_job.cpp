#include "platform/qt/background_job.h"

#include <QMetaObject>

namespace korva::qt {

void JobControl::post(std::function<void()> update) const {
    QMetaObject::invokeMethod(
        receiver_,
        [live = live_, update = std::move(update)] {
            if (*live) update();
        },
        Qt::QueuedConnection);
}

BackgroundJob::~BackgroundJob() {
    stop();
    // Not deleted at once: the job may end from inside one of its own deliveries.
    if (receiver_) receiver_->deleteLater();
}

void BackgroundJob::launch(std::function<void(JobControl&)> work, std::function<void()> done) {
    stop();
    if (!receiver_) receiver_ = new QObject;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    live_ = std::make_shared<bool>(true);
    running_ = true;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done),
                           control = JobControl(cancel_, live_, receiver_)]() mutable {
        work(control);
        // Runs only while the job is live, so `this` is still there.
        control.post([this, done = std::move(done)]() mutable {
            // The work has returned; its thread has nothing left but to end.
            if (thread_.joinable()) thread_.join();
            running_ = false;
            live_.reset();
            done();
        });
    });
}

void BackgroundJob::cancel() {
    if (cancel_) *cancel_ = true;
}

void BackgroundJob::stop() {
    cancel();
    if (thread_.joinable()) thread_.join();
    if (live_) *live_ = false;
    live_.reset();
    running_ = false;
}

void BackgroundJob::waitForWork() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace korva::qt
