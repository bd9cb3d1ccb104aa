#pragma once
// Reading a large sequence file takes about a quarter of the time of weighing its entries: a second thread reads
// the entries ahead while the caller works on those before them, handing them over in batches and in file order.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "seqio/sequence_source.h"

namespace korva {

class ReadAhead {
public:
    // `source` is open and set up; nothing else may use it until this object is gone or next() returned null.
    explicit ReadAhead(SequenceSource& source, size_t batchSize = 64);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next entry, or null at the end of the file or on its first error (source.failed() then tells which).
    // The entry is the caller's to change until the next call.
    SequenceEntry* next();

private:
    struct Batch {
        std::vector<SequenceEntry> entries;
        size_t count = 0;
        bool last = false;   // the source had no more after these
    };
    void read();

    SequenceSource& source_;
    std::vector<std::unique_ptr<Batch>> batches_;
    std::vector<Batch*> empty_;   // for the reader to fill
    std::vector<Batch*> full_;    // for the caller, oldest first
    Batch* current_ = nullptr;
    size_t position_ = 0;
    bool stop_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace korva
