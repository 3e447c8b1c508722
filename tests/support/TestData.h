// Paths of the test data and small helpers to read and write scratch files.
#pragma once

#include <string>

namespace kt::test {

/// A path under the source tree ("tests/data/...", "data/linetypes/...").
std::string sourcePath(const std::string& relative);
/// A fresh, empty folder for one test, under the build tree.
std::string scratchDir(const std::string& name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace kt::test
