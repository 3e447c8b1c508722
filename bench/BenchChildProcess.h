// Runs one benchmark step in a process of its own, so its time and peak memory stand alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Handed to a job running in the child: the job calls start() just before the step to be
/// timed and stop() just after it, so that setup (or reading before a write) is not timed.
class BenchStopwatch {
 public:
  /// Records the peak resident size so far (the baseline) and the start time.
  void start();
  void stop();

  double seconds() const { return m_seconds; }
  double cpuSeconds() const { return m_cpu; }
  long baselineKb() const { return m_baselineKb; }

 private:
  double m_startWall = 0, m_startCpu = 0;
  double m_seconds = -1, m_cpu = -1;
  long m_baselineKb = -1;
};

/// What a job reports besides its time.
struct BenchJobOutput {
  long long items = -1;  ///< what the reader counted (entities, lines); -1 when it cannot
  long long bytes = -1;  ///< bytes handled, when not the input file's size (written files)
  std::string note;      ///< one line shown under the table
};

/// Result of one run, measured in the child or, for external commands, from the parent.
struct BenchRun {
  bool ok = false;
  std::string error;  ///< why it failed: the exception text, exit status or signal
  double seconds = 0;
  double cpuSeconds = 0;
  double baselineMb = 0;  ///< peak resident size before the timed step
  double peakMb = 0;      ///< peak resident size of the whole child (ru_maxrss)
  BenchJobOutput out;
};

using BenchJob = std::function<BenchJobOutput(BenchStopwatch&)>;

/// Forks, runs `job` in the child and reports through a pipe. An exception thrown by the
/// job, a job that never calls start()/stop(), a crash or an early exit are reported as a
/// failed run; the parent never sees the job's memory.
BenchRun runJobInChild(const BenchJob& job);

/// The folder of the running benchmark program, where the build puts the other programs.
std::string benchProgramDir();

/// Runs an external program with stdout discarded, timed from fork to exit by the parent;
/// peak memory comes from wait4's resource usage. Fails when it exits with a status above
/// `okStatus` (the last line it wrote to stderr goes into the error text).
BenchRun runCommand(const std::vector<std::string>& argv, int okStatus = 0);
