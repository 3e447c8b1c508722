// Running ktstandards (and ktdxf, python's ezdxf) on copies of the test inputs; golden files.
#pragma once

#include <string>
#include <vector>

namespace kt::test::batch {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

/// A run of ktstandards whose report must equal a golden file, with its exit status.
struct GoldenCase {
  const char* golden;
  std::vector<std::string> args;
  int status;
};

/// Runs a program of the build (bin/NAME; NAME itself when it is absolute) in `dir`,
/// standard error not a terminal.
ToolRun runProgram(const std::string& name, const std::string& dir,
                   const std::vector<std::string>& args);
inline ToolRun ktstandards(const std::string& dir, const std::vector<std::string>& args) {
  return runProgram("ktstandards", dir, args);
}
/// Runs ktstandards with its standard error (and output) on a terminal; returns what the
/// terminal showed.
ToolRun ktstandardsOnTerminal(const std::string& dir, const std::vector<std::string>& args);

/// A new scratch folder holding a copy of the test inputs. With KT_UPDATE_GOLDEN=1 the
/// committed inputs are first written again by the generator.
std::string freshInputs(const std::string& name);
/// The files under a folder, relative and sorted (to see that nothing was written).
std::vector<std::string> filesUnder(const std::string& dir);

/// Expects `actual` to equal the golden file data/expected/NAME; with KT_UPDATE_GOLDEN=1
/// writes it instead (the diff is then reviewed like code).
void expectGolden(const std::string& name, const std::string& actual);

/// Runs a python script with /usr/bin/python3 on a file: its output, or "ERROR: ...".
std::string python(const std::string& script, const std::string& file);

}  // namespace kt::test::batch
