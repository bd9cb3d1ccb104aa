#include "seqio/read_ahead.h"

#include <algorithm>

namespace korva {

namespace {
// Four batches: one with the caller, one being filled, two waiting, so neither side waits on a short entry.
constexpr size_t kBatches = 4;
}  // namespace

ReadAhead::ReadAhead(SequenceSource& source, size_t batchSize) : source_(source) {
    batchSize = std::max<size_t>(batchSize, 1);
    for (size_t i = 0; i < kBatches; ++i) {
        auto batch = std::make_unique<Batch>();
        batch->entries.resize(batchSize);
        empty_.push_back(batch.get());
        batches_.push_back(std::move(batch));
    }
    thread_ = std::thread([this] { read(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::read() {
    try {
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || !empty_.empty(); });
                if (stop_) return;
                batch = empty_.back();
                empty_.pop_back();
            }
            batch->count = 0;
            batch->last = false;
            while (batch->count < batch->entries.size() && source_.next(batch->entries[batch->count])) ++batch->count;
            batch->last = batch->count < batch->entries.size();
            {
                std::lock_guard lock(mutex_);
                full_.push_back(batch);
            }
            changed_.notify_all();
            if (batch->last) return;
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        changed_.notify_all();
    }
}

SequenceEntry* ReadAhead::next() {
    for (;;) {
        if (current_ && position_ < current_->count) return &current_->entries[position_++];
        if (finished_) return nullptr;
        std::unique_lock lock(mutex_);
        if (current_) {
            const bool last = current_->last;
            empty_.push_back(current_);
            current_ = nullptr;
            changed_.notify_all();
            if (last) {
                finished_ = true;
                return nullptr;
            }
        }
        changed_.wait(lock, [this] { return failure_ || !full_.empty(); });
        if (full_.empty()) std::rethrow_exception(failure_);
        current_ = full_.front();
        full_.erase(full_.begin());
        position_ = 0;
    }
}

}  // namespace korva
