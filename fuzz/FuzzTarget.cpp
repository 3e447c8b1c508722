// libFuzzer target: the check KT_FUZZ_CHECK names (of FuzzChecks.h) on every input; what
// breaks aborts with its reason.
#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem =
      kt::fuzz::KT_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "kt fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
