// The DXF readers the throughput benchmark compares, each as a job for a child process.
#pragma once

#include "BenchChildProcess.h"

#include <string>
#include <vector>

/// One row of the benchmark table.
struct DxfBenchReader {
  std::string key;    ///< short name for --skip
  std::string label;  ///< as shown in the table
  bool comparison = false;  ///< one of the other readers ours is measured against
  bool ours = false;
  bool writes = false;  ///< times a write to the path given to dxfBenchReaders()
  std::string unavailable;  ///< why the row was not built; empty when it can run
  /// Runs the reader in a child process (in-process readers) ...
  BenchJob job;
  /// ... or as an external command timed by the parent.
  std::vector<std::string> command;
};

/// All rows in table order. `writePath` is where the write row puts its output.
std::vector<DxfBenchReader> dxfBenchReaders(const std::string& path,
                                            const std::string& writePath);
