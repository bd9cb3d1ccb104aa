#pragma once
// Sorting more fixed-size records than memory holds: records collect in a buffer of bounded size, each full
// buffer is sorted and written out as a run, and the runs are merged k ways (in several passes when there are
// more runs than files worth keeping open). Records compare as unsigned bytes over their first K bytes, which
// is memcmp's order; the bytes after K only travel along.
//
//   add() ... add()             finish(visit)
//   [buffer] --sort--> run 1 --+
//   [buffer] --sort--> run 2 --+-- k-way merge (heap of run heads) --> visit(record) in order
//   [buffer] --sort--> run 3 --+
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "indexer/temporary_files.h"

namespace korva {

template <size_t N, size_t K>
class ExternalSorter {
    static_assert(K <= N);

public:
    struct Record {
        std::array<unsigned char, N> bytes;
        bool operator<(const Record& other) const { return std::memcmp(bytes.data(), other.bytes.data(), K) < 0; }
    };
    // Called after each spilled run and merge pass; false stops the sort (a cancel).
    using Checkpoint = std::function<bool()>;

    ExternalSorter(TemporaryFiles& temporaries, std::string tag, size_t memoryBytes, size_t maxFanIn = 64)
        : temporaries_(temporaries), tag_(std::move(tag)),
          capacity_(std::max<size_t>(memoryBytes / sizeof(Record), 2)), maxFanIn_(std::max<size_t>(maxFanIn, 2)) {}

    // False when a run could not be written (error() says why).
    bool add(const Record& record) {
        if (buffer_.size() == capacity_ && !spill()) return false;
        // The whole buffer at once: growing by doubling would briefly hold one and a half of it. Pages not yet
        // written cost no memory.
        if (buffer_.capacity() == 0) buffer_.reserve(capacity_);
        buffer_.push_back(record);
        return true;
    }

    uint64_t size() const { return total_ + buffer_.size(); }
    size_t runs() const { return runs_.size(); }
    const std::string& error() const { return error_; }
    void setCheckpoint(Checkpoint checkpoint) { checkpoint_ = std::move(checkpoint); }

    // Visits every record in order; `visit` returns false to stop. False on an error, a stop or a cancel.
    template <class Visit>
    bool finish(Visit&& visit) {
        if (runs_.empty()) {
            std::sort(buffer_.begin(), buffer_.end());
            for (const Record& record : buffer_)
                if (!visit(record)) return false;
            std::vector<Record>().swap(buffer_);
            return true;
        }
        if (!buffer_.empty() && !spill()) return false;
        std::vector<Record>().swap(buffer_);
        while (runs_.size() > maxFanIn_) {
            // Merge the oldest runs into one until the rest can be open at once.
            std::vector<Run> group(runs_.begin(), runs_.begin() + static_cast<long>(maxFanIn_));
            runs_.erase(runs_.begin(), runs_.begin() + static_cast<long>(maxFanIn_));
            Run merged;
            std::FILE* out = temporaries_.create(tag_, merged.path);
            if (!out) return fail("cannot make a temporary file");
            std::vector<Record> block;
            bool written = merge(group, [&](const Record& record) {
                block.push_back(record);
                if (block.size() == kWriteBlock) {
                    if (std::fwrite(block.data(), sizeof(Record), block.size(), out) != block.size()) return false;
                    block.clear();
                }
                return true;
            });
            if (written && !block.empty())
                written = std::fwrite(block.data(), sizeof(Record), block.size(), out) == block.size();
            written = std::fclose(out) == 0 && written;
            for (const Run& run : group) temporaries_.remove(run.path);
            if (!written) return fail(error_.empty() ? "cannot write a temporary file" : error_);
            runs_.push_back(merged);
            if (checkpoint_ && !checkpoint_()) return false;
        }
        const bool done = merge(runs_, visit);
        for (const Run& run : runs_) temporaries_.remove(run.path);
        runs_.clear();
        return done;
    }

private:
    static constexpr size_t kWriteBlock = 4096;
    struct Run {
        std::string path;
    };

    bool fail(const std::string& what) {
        if (error_.empty()) error_ = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }

    bool spill() {
        std::sort(buffer_.begin(), buffer_.end());
        Run run;
        std::FILE* out = temporaries_.create(tag_, run.path);
        if (!out) return fail("cannot make a temporary file");
        bool written = std::fwrite(buffer_.data(), sizeof(Record), buffer_.size(), out) == buffer_.size();
        written = std::fclose(out) == 0 && written;
        if (!written) {
            temporaries_.remove(run.path);
            return fail("cannot write a temporary file");
        }
        total_ += buffer_.size();
        buffer_.clear();
        runs_.push_back(run);
        return !checkpoint_ || checkpoint_();
    }

    // One run being read back, a block at a time.
    struct Reader {
        std::FILE* file = nullptr;
        std::vector<Record> block;
        size_t next = 0;
        bool failed = false;
        ~Reader() {
            if (file) std::fclose(file);
        }
        bool refill() {
            block.resize(block.capacity());
            const size_t got = std::fread(block.data(), sizeof(Record), block.size(), file);
            if (got < block.size() && std::ferror(file)) failed = true;
            block.resize(got);
            next = 0;
            return got > 0;
        }
        bool advance() { return ++next < block.size() || refill(); }
        const Record& head() const { return block[next]; }
    };

    template <class Visit>
    bool merge(const std::vector<Run>& runs, Visit&& visit) {
        // Each open run gets an equal share of about 8 MiB of read buffer.
        const size_t perRun = std::max<size_t>((size_t{8} << 20) / sizeof(Record) / runs.size(), 256);
        std::vector<std::unique_ptr<Reader>> readers;
        for (const Run& run : runs) {
            auto reader = std::make_unique<Reader>();
            reader->file = std::fopen(run.path.c_str(), "rb");
            if (!reader->file) return fail("cannot read a temporary file");
            reader->block.reserve(perRun);
            readers.push_back(std::move(reader));
        }
        // Ties between runs go to the earlier run, so equal records keep the order they were added in.
        const auto later = [&](size_t a, size_t b) {
            const int c = std::memcmp(readers[a]->head().bytes.data(), readers[b]->head().bytes.data(), K);
            return c > 0 || (c == 0 && a > b);
        };
        std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heap(later);
        for (size_t i = 0; i < readers.size(); ++i) {
            if (readers[i]->refill()) heap.push(i);
            else if (readers[i]->failed) return fail("cannot read a temporary file");
        }
        while (!heap.empty()) {
            const size_t top = heap.top();
            heap.pop();
            if (!visit(readers[top]->head())) return false;
            if (readers[top]->advance()) heap.push(top);
            else if (readers[top]->failed) return fail("cannot read a temporary file");
        }
        return true;
    }

    TemporaryFiles& temporaries_;
    std::string tag_;
    size_t capacity_;
    size_t maxFanIn_;
    std::vector<Record> buffer_;
    std::vector<Run> runs_;
    uint64_t total_ = 0;
    std::string error_;
    Checkpoint checkpoint_;
};

}  // namespace korva
