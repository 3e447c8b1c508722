// Seconds since a moment and the process's peak memory, for the benchmarks that time steps
// inside their own process.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace kt::bench {

using Clock = std::chrono::steady_clock;

/// Seconds from `t` to now.
inline double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

/// The highest resident memory of this process so far, in MB.
inline long peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace kt::bench
