// Command-line front end that writes the large benchmark drawing: kt_gen_big_dxf OUT.dxf.
#include "BigDxfGenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Turns the command line into generator options, has the generator write the drawing to the opened
// file, and prints its tallies. Bad arguments end through usage with status 2 before any file is
// touched, and a request for help returns 0. Once the file is open, a failure to generate or close
// removes it and returns 1, so no partial drawing is left to be benchmarked.
int usage(const char* why) {
  std::FILE* to = why ? stderr : stdout;
  if (why) std::fprintf(to, "kt_gen_big_dxf: %s\n", why);
  std::fprintf(to,
               "usage: kt_gen_big_dxf OUT.dxf [--size-mb N] [--seed S]\n"
               "  Writes a deterministic R2000 ASCII drawing of about N * 10^6 bytes\n"
               "  (default 100) for the DXF throughput benchmark. Same N and S, same bytes.\n");
  return why ? 2 : 0;
}

// Accepts the text only if all of it is a number: "12x" stops at the x, and an empty string leaves
// end at text. errno is cleared first because strtod sets it on a range error but does not reset
// it.
bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  BigDxfOptions opt;
  const char* outPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--help" || arg == "-h") return usage(nullptr);
    if (arg == "--size-mb" || arg == "--seed") {
      if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
      // The ++i consumes the value, so the loop does not take it for the output name. Sizes run
      // from 0.01 to 100000; seeds from 0 to 1e18, which fits the 64-bit cast below.
      if (!parseNumber(argv[++i], value) || value < (arg == "--seed" ? 0 : 0.01) ||
          value > (arg == "--seed" ? 1e18 : 100000)) {
        return usage((arg + ": not a valid number: " + argv[i]).c_str());
      }
      if (arg == "--size-mb") {
        opt.sizeMb = value;
      } else {
        opt.seed = static_cast<std::uint64_t>(value);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else if (outPath) {
      return usage("only one output file");
    } else {
      outPath = argv[i];
    }
  }
  if (!outPath) return usage("no output file given");

  // Binary mode keeps line ends untranslated on every platform, which same options, same bytes
  // relies on.
  std::FILE* out = std::fopen(outPath, "wb");
  if (!out) {
    std::fprintf(stderr, "kt_gen_big_dxf: cannot create %s: %s\n", outPath,
                 std::strerror(errno));
    return 1;
  }
  BigDxfCounts c;
  try {
    c = BigDxfGenerator(opt).generate(out);
  } catch (const std::exception& e) {
    // Closed before removal, since Windows does not delete a file that is open this way.
    std::fclose(out);
    std::remove(outPath);
    std::fprintf(stderr, "kt_gen_big_dxf: %s: %s\n", outPath, e.what());
    return 1;
  }
  // fclose flushes the last buffered bytes, so a full disk may show only here.
  if (std::fclose(out) != 0) {
    std::remove(outPath);
    std::fprintf(stderr, "kt_gen_big_dxf: %s: %s\n", outPath, std::strerror(errno));
    return 1;
  }

  std::printf("%s: %.1f MB (%llu bytes), $HANDSEED %llX\n", outPath, c.bytes / 1e6,
              static_cast<unsigned long long>(c.bytes),
              static_cast<unsigned long long>(c.handSeed));
  std::printf("tables: %d layers, %d linetypes, %d text styles, %d dimension styles, "
              "%d block records + 2 layout blocks, %d application ids\n",
              c.layers, c.linetypes, c.textStyles, c.dimStyles, c.blocks, c.appIds);
  std::printf("%-12s %10s %10s %10s\n", "entity", "model", "blocks", "paper");
  for (int k = 0; k < BigDxfCounts::kKinds; ++k) {
    std::printf("%-12s %10ld %10ld %10ld\n", BigDxfCounts::kindName(k),
                c.entities[BigDxfCounts::kModel][k], c.entities[BigDxfCounts::kBlocks][k],
                c.entities[BigDxfCounts::kPaper][k]);
  }
  std::printf("%-12s %10ld %10ld %10ld   (all: %ld; %ld with XDATA)\n", "total",
              c.total(BigDxfCounts::kModel), c.total(BigDxfCounts::kBlocks),
              c.total(BigDxfCounts::kPaper),
              c.total(BigDxfCounts::kModel) + c.total(BigDxfCounts::kBlocks) +
                  c.total(BigDxfCounts::kPaper),
              c.withXdata);
  return 0;
}
