// Times ktstandards on a batch of DWG drawings against the same batch of their DXF twins
// (default --jobs, and one worker), and on one small DWG, whole-process as a user runs it;
// with --compare, another build's ktstandards in the same rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchChildProcess.h"

namespace fs = std::filesystem;

namespace {

// The drawings of the batch: DWG files with their DXF twins, as the tests keep them.
const char* const kDrawings[] = {"2018_Leader", "office-drawing-marked", "sample_2000"};

// One command line and its results. The entries times[i] and cpu[i] come from the same successful
// run; a failed run adds to neither and leaves its message in error, replacing an earlier one.
struct Case {
  std::string name;
  std::vector<std::string> args;  // after the program
  std::vector<double> times, cpu;
  std::string error;
};

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values:
// 1, 2, 3, 4 gives 3. With no values the result is -1, which no real time can be.
double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double best(const std::vector<double>& v) {
  return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}

void usage() {
  std::fprintf(stderr,
               "usage: kt_bench_dwg BIN_DIR SOURCE_DIR [--copies N] [--reps N] "
               "[--compare OTHER_BIN_DIR]\n"
               "  BIN_DIR: where ktstandards is; SOURCE_DIR: the project (tests/data/dwg, "
               "data/samples)\n");
}

}  // namespace

// Bad arguments or a failed setup return 2. Once the rounds have run the result is 0, even when a
// target is not met, so the verdict has to be read from the output.
int main(int argc, char** argv) {
  if (argc < 3) {
    usage();
    return 2;
  }
  // The first entry is the build under test; each --compare appends another, and all of them run
  // the same cases.
  std::vector<std::string> bins{argv[1]};
  const std::string source = argv[2];
  int copies = 8, reps = 5;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last without its value fails the i + 1 test and ends in the usage text.
    // Counts are raised to at least 1, so "--reps abc", which atoi reads as 0, runs one round.
    if (a == "--copies" && i + 1 < argc) copies = std::max(1, std::atoi(argv[++i]));
    else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
    else if (a == "--compare" && i + 1 < argc) bins.push_back(argv[++i]);
    else {
      usage();
      return 2;
    }
  }
  const fs::path samples = fs::path(source) / "tests/data/dwg";
  const std::string standards = (fs::path(source) / "data/samples/office-standards.dxf").string();
  // A writable array, since mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/kt_bench_dwg_XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = tmpl;
  fs::create_directories(dir / "dwg");
  fs::create_directories(dir / "dxf");
  std::error_code ec;
  for (int k = 1; k <= copies && !ec; ++k) {
    for (const char* name : kDrawings) {
      // The number keeps repeated copies of a drawing apart in one directory. It starts at 1, and
      // the single-file case below relies on that by naming office-drawing-marked-1.dwg.
      std::string copy = std::string(name) + "-" + std::to_string(k);
      fs::copy_file(samples / (std::string(name) + ".dwg"), dir / "dwg" / (copy + ".dwg"), ec);
      if (!ec) {
        fs::copy_file(samples / (std::string(name) + ".dxf"), dir / "dxf" / (copy + ".dxf"), ec);
      }
    }
  }
  if (ec) {
    std::fprintf(stderr, "cannot copy the drawings from %s: %s\n", samples.c_str(),
                 ec.message().c_str());
    return 2;
  }
  // Files of each kind: the default 8 copies of 3 drawings make 24 DWG and 24 DXF.
  const int batch = copies * static_cast<int>(std::size(kDrawings));
  const std::string one = (dir / "dwg" / "office-drawing-marked-1.dwg").string();

  std::vector<std::vector<Case>> cases(bins.size());
  for (std::size_t b = 0; b < bins.size(); ++b) {
    const std::string check[] = {"check", "--standards", standards};
    auto make = [&](const std::string& name, std::vector<std::string> tail) {
      std::vector<std::string> args(std::begin(check), std::end(check));
      args.insert(args.end(), tail.begin(), tail.end());
      cases[b].push_back(Case{name, args, {}, {}, {}});
    };
    // The order of these calls is fixed by the report, which reads the DXF batch at index 0, the
    // DWG batch at 1 and the small drawing at 3.
    make(std::to_string(batch) + " DXF twins, default --jobs", {(dir / "dxf").string()});
    make(std::to_string(batch) + " DWG, default --jobs", {(dir / "dwg").string()});
    make(std::to_string(batch) + " DWG, --jobs 1", {"--jobs", "1", (dir / "dwg").string()});
    make("one small DWG (10 KB)", {one});
  }
  // Rounds interleaved, so that a noisy stretch of the shared machine hits every case.
  for (int r = 0; r < reps; ++r) {
    for (std::size_t b = 0; b < bins.size(); ++b) {
      for (Case& c : cases[b]) {
        std::vector<std::string> argv{(fs::path(bins[b]) / "ktstandards").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Status 1 is a run that found violations, as these drawings have.
        BenchRun run = runCommand(argv, 1);
        // A failure costs the case this round alone; its other rounds still count.
        if (!run.ok) {
          c.error = run.error;
          continue;
        }
        c.times.push_back(run.seconds);
        c.cpu.push_back(run.cpuSeconds);
      }
    }
  }
  // The overload with an error code does not throw for a file it cannot remove, so the results are
  // still printed.
  fs::remove_all(dir, ec);

  std::printf("ktstandards check, whole process (best and median of %d rounds; CPU: user and "
              "system time of the best run, its workers and reader included)\n\n",
              reps);
  for (std::size_t b = 0; b < bins.size(); ++b) {
    std::printf("%s\n", bins[b].c_str());
    std::printf("  %-34s %9s %9s %9s\n", "case", "best s", "median s", "CPU s");
    for (const Case& c : cases[b]) {
      // A case is reported as failed when no round succeeded. If some did, their times are shown
      // and the message is not.
      if (!c.error.empty() && c.times.empty()) {
        std::printf("  %-34s failed: %s\n", c.name.c_str(), c.error.c_str());
        continue;
      }
      // Position of the fastest run, so that the CPU time printed belongs to the same run as the
      // best time.
      std::size_t at = static_cast<std::size_t>(
          std::min_element(c.times.begin(), c.times.end()) - c.times.begin());
      std::printf("  %-34s %9.3f %9.3f %9.3f\n", c.name.c_str(), best(c.times),
                  median(c.times), c.cpu[at]);
    }
    const std::vector<Case>& k = cases[b];
    // The targets need a time from the two default batches and the small drawing. The --jobs 1
    // case takes no part in them.
    if (k[0].times.empty() || k[1].times.empty() || k[3].times.empty()) continue;
    // Medians of 1.8 s for DWG and 0.3 s for DXF give 6.0x, which meets the target.
    double ratio = median(k[1].times) / median(k[0].times);
    std::printf("  DWG batch / DXF batch (medians): %.1fx (target at most 10x: %s)\n", ratio,
                ratio <= 10 ? "met" : "NOT met");
    std::printf("  one small DWG: %.3f s (target under 1 s: %s)\n\n", median(k[3].times),
                median(k[3].times) < 1 ? "met" : "NOT met");
  }
  return 0;
}
