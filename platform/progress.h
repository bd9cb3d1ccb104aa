#pragma once
// Long engine loops report progress through a callback that may cancel them; windows run them with a
// progress dialog, the command line without one.
#include <cstdint>
#include <functional>

namespace korva {

// Called with the work done so far and the total (0 when unknown); returns false to cancel.
using ProgressFn = std::function<bool(int64_t done, int64_t total)>;

inline bool reportProgress(const ProgressFn& progress, int64_t done, int64_t total) {
    return !progress || progress(done, total);
}

}  // namespace korva
