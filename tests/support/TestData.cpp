// Test data paths and scratch files.
#include "support/TestData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kt::test {

// Joins names onto KT_SOURCE_DIR or KT_BINARY_DIR and moves whole files as unconverted bytes,
// throwing std::runtime_error when a stream fails.
std::string sourcePath(const std::string& relative) {
  return std::string(KT_SOURCE_DIR) + "/" + relative;
}

std::string scratchDir(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(KT_BINARY_DIR) / "test-scratch" / name;
  // A second call with the same name deletes what the first caller wrote.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Also catches a failed open, since the stream then stays in its failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace kt::test
