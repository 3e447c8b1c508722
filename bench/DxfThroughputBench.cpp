// Benchmark program kt_bench_dxf: DXF read and write throughput of ours against other readers.
#include "DxfBenchReaders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Targets the drawing database has to meet on the generated 100 MB drawing.
constexpr double kReadTargetMbs = 200;
constexpr double kWriteTargetMbs = 300;
// Least acceptable quotient of our read rate and that of the fastest comparison reader.
constexpr double kRatioTarget = 6;
// An upper limit, unlike the three targets above, which are minimums.
constexpr double kPeakTarget = 2.5;  // peak resident size / file size

struct Options {
  std::string path;
  int reps = 3;
  // Matched against DxfBenchReader::key, not against the label in the table.
  std::set<std::string> skip;
};

// A row is run only while status is empty, and printTable() shows either its figures or its
// status. As reps is at least 1, each row has one of the two once the rounds are over.
struct Row {
  DxfBenchReader reader;
  std::string status;  // why there are no figures: unavailable, skipped or failed
  bool measured = false;
  // The fastest run. peakMb is tracked separately, so the time and the peak in one table line can
  // come from different runs.
  BenchRun best;
  double peakMb = 0;  // highest over all runs
};

// Returns the exit code for main(): 2 when a reason is given, 0 for plain help.
int usage(std::FILE* to, const char* why) {
  if (why) std::fprintf(to, "kt_bench_dxf: %s\n", why);
  std::fprintf(to,
               "usage: kt_bench_dxf FILE.dxf [--reps N] [--skip NAME[,NAME...]]\n"
               "  Times each DXF reader on FILE in a process of its own (best of N runs,\n"
               "  default 3) and prints one table. NAME: tokenizer, libdime, dxflib, ezdxf,\n"
               "  ours. Generate a test drawing with kt_gen_big_dxf.\n");
  return why ? 2 : 0;
}

// Returns false when the program should end at once, with exitCode set: 0 after --help, 2 after a
// bad command line. opt may then be half filled.
bool parseArgs(int argc, char** argv, Options& opt, int& exitCode) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      exitCode = usage(stdout, nullptr);
      return false;
    }
    if (arg == "--reps" || arg == "--skip") {
      if (i + 1 >= argc) {
        exitCode = usage(stderr, (arg + " needs a value").c_str());
        return false;
      }
      const std::string value = argv[++i];
      if (arg == "--reps") {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        // strtol() stops at the first character it cannot use, so "5x" fails on *end and an empty
        // value fails as 0. A number too big for long saturates and fails the upper bound.
        if (*end != '\0' || n < 1 || n > 100) {
          exitCode = usage(stderr, ("--reps: not a count from 1 to 100: " + value).c_str());
          return false;
        }
        opt.reps = static_cast<int>(n);
      } else {
        std::stringstream names(value);
        // "ezdxf,dxflib" adds two names, and a repeated --skip adds to the set instead of
        // replacing it.
        for (std::string name; std::getline(names, name, ',');) opt.skip.insert(name);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      exitCode = usage(stderr, ("unknown option " + arg).c_str());
      return false;
    } else if (!opt.path.empty()) {
      exitCode = usage(stderr, "only one input file");
      return false;
    } else {
      opt.path = arg;
    }
  }
  if (opt.path.empty()) {
    exitCode = usage(stderr, "no input file given");
    return false;
  }
  return true;
}

// Buffers of the parent live on the heap only while used: every child starts as a copy of
// the parent, and what the parent keeps resident would show in each child's baseline.
constexpr std::size_t kChunk = 1 << 20;

// Reads the file once so that every reader finds it in the page cache.
bool warmCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  std::vector<char> buf(kChunk);
  ssize_t r;
  // The data is thrown away; only the reading matters. An interrupted read is retried.
  while ((r = ::read(fd, buf.data(), buf.size())) > 0 || (r < 0 && errno == EINTR)) {
  }
  ::close(fd);
  // 0 means the end of the file was reached, a negative value that a read failed.
  return r == 0;
}

// Compares two files like cmp: "" when identical, else where they first differ.
std::string compareFiles(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  std::string result;
  if (!fa || !fb) {
    result = std::string("cannot open for comparison: ") + std::strerror(errno);
  } else {
    std::vector<char> bufA(kChunk), bufB(kChunk);
    char* const ba = bufA.data();
    char* const bb = bufB.data();
    long long offset = 0, line = 1;
    for (;;) {
      const std::size_t na = std::fread(ba, 1, kChunk, fa);
      const std::size_t nb = std::fread(bb, 1, kChunk, fb);
      // Only the part both chunks have can be compared; a difference in length is caught by na !=
      // nb below.
      const std::size_t n = std::min(na, nb);
      const auto diff = std::mismatch(ba, ba + n, bb);
      // Counts the newlines before the first difference, or in the whole chunk when there is none,
      // so line carries over from chunk to chunk.
      line += std::count(ba, diff.first, '\n');
      if (diff.first != ba + n || na != nb) {
        offset += diff.first - ba;
        result = "differs from the input at byte " + std::to_string(offset + 1) + ", line " +
                 std::to_string(line) + (diff.first == ba + n ? " (one file is shorter)" : "");
        break;
      }
      offset += static_cast<long long>(n);
      // Here na equals nb, so 0 means both files ended together and result stays empty.
      if (na == 0) break;
    }
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return result;
}

// Creates an empty, uniquely named file in the input's directory and returns its path; the write
// row later overwrites it and main() removes it. On failure it returns an empty path and fills
// error.
std::string writePathBeside(const std::string& input, std::string& error) {
  const std::size_t slash = input.rfind('/');
  // "a.dxf" gives ".", while "/a.dxf" gives an empty string that the next statement turns into
  // "/".
  const std::string dir = slash == std::string::npos ? "." : input.substr(0, slash);
  std::string templ = (dir.empty() ? std::string("/") : dir) + "/.kt_bench_write_XXXXXX.dxf";
  // The 4 is the length of ".dxf", which mkstemps() leaves in place while it replaces the X's
  // before it.
  const int fd = ::mkstemps(templ.data(), 4);
  if (fd < 0) {
    error = "cannot create a file beside the input: " + std::string(std::strerror(errno));
    return {};
  }
  ::close(fd);
  return templ;
}

std::string countText(const Row& row) {
  // A negative count means the reader reported none.
  if (row.best.out.items < 0) return "-";
  const char* unit = row.reader.key == "tokenizer" ? " lines" : " entities";
  return std::to_string(row.best.out.items) + unit;
}

double mbPerSecond(const Row& row, double fileMb) {
  // A row that reports bytes is rated by them, the others by the input size: 105 MB written in
  // 0.35 s is 300 MB/s even if the input had 100 MB.
  const double mb = row.best.out.bytes >= 0 ? row.best.out.bytes / 1e6 : fileMb;
  return row.best.seconds > 0 ? mb / row.best.seconds : 0;
}

void printTable(const std::vector<Row>& rows, double fileMb) {
  std::printf("%-32s %9s %9s %9s %9s %9s %9s  %s\n", "reader", "seconds", "cpu s", "MB/s",
              "base RSS", "peak RSS", "peak/file", "counted");
  std::printf("%-32s %9s %9s %9s %9s %9s %9s\n", "", "", "", "", "MB", "MB", "");
  for (const Row& row : rows) {
    if (!row.measured) {
      std::printf("%-32s %s\n", row.reader.label.c_str(), row.status.c_str());
      continue;
    }
    char base[32] = "-";
    // A negative baseline means it is not known and leaves the "-" in place.
    if (row.best.baselineMb >= 0) std::snprintf(base, sizeof base, "%.1f", row.best.baselineMb);
    std::printf("%-32s %9.3f %9.3f %9.1f %9s %9.1f %9.2f  %s\n", row.reader.label.c_str(),
                row.best.seconds, row.best.cpuSeconds, mbPerSecond(row, fileMb), base,
                row.peakMb, row.peakMb / fileMb, countText(row).c_str());
  }
}

// Our read or write row, when it has figures.
const Row* oursRow(const std::vector<Row>& rows, bool writes) {
  for (const Row& r : rows) {
    // The first row that fits decides: if it has no figures the result is null, and the callers
    // leave out or reword their line.
    if (r.reader.ours && r.reader.writes == writes) return r.measured ? &r : nullptr;
  }
  return nullptr;
}

void printVerdicts(const std::vector<Row>& rows, double fileMb) {
  const Row* bestOther = nullptr;
  for (const Row& r : rows) {
    // The tokenizer is not marked as a comparison reader, so it cannot become the reference. On a
    // tie the earlier row stays.
    if (r.measured && r.reader.comparison &&
        (!bestOther || mbPerSecond(r, fileMb) > mbPerSecond(*bestOther, fileMb))) {
      bestOther = &r;
    }
  }
  const Row* read = oursRow(rows, false);
  const Row* write = oursRow(rows, true);
  auto verdict = [](bool met) { return met ? "met" : "NOT met"; };

  std::printf("\n");
  if (read && bestOther) {
    // For example, 240 MB/s against 30 MB/s gives 8.00x, which meets the target of 6. The verdict
    // uses the unrounded ratio, so 5.996 prints as 6.00x and is still not met.
    const double ratio = mbPerSecond(*read, fileMb) / mbPerSecond(*bestOther, fileMb);
    std::printf("ratio ours read / best comparison reader (%s): %.2fx   [target >= %.0fx: %s]\n",
                bestOther->reader.key.c_str(), ratio, kRatioTarget,
                verdict(ratio >= kRatioTarget));
  } else {
    std::printf("ratio ours read / best comparison reader: not available (%s)\n",
                read ? "no comparison reader ran" : "ours: read did not run");
  }
  if (read) {
    const double mbs = mbPerSecond(*read, fileMb);
    // The peak is the highest over all runs, not that of the fastest: 240 MB for a 100 MB file is
    // 2.40x and within the limit.
    std::printf("ours read: %.1f MB/s [target >= %.0f: %s], peak RSS %.2fx file "
                "[target <= %.1fx: %s]\n",
                mbs, kReadTargetMbs, verdict(mbs >= kReadTargetMbs), read->peakMb / fileMb,
                kPeakTarget, verdict(read->peakMb / fileMb <= kPeakTarget));
  }
  if (write) {
    const double mbs = mbPerSecond(*write, fileMb);
    std::printf("ours write: %.1f MB/s [target >= %.0f: %s]\n", mbs, kWriteTargetMbs,
                verdict(mbs >= kWriteTargetMbs));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  int exitCode = 0;
  if (!parseArgs(argc, argv, opt, exitCode)) return exitCode;

  struct stat st {};
  const bool isFile = ::stat(opt.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!isFile || !warmCache(opt.path)) {
    std::fprintf(stderr, "kt_bench_dxf: cannot read %s: %s\n", opt.path.c_str(),
                 isFile || errno ? std::strerror(errno) : "not a regular file");
    return 1;
  }
  const double fileMb = st.st_size / 1e6;

  std::string writeError;
  const bool wantWrite = !opt.skip.count("ours");
  const std::string writePath = wantWrite ? writePathBeside(opt.path, writeError) : "";

  std::vector<Row> rows;
  // The loop keeps the returned vector alive until it ends, so each reader can be moved out of it.
  for (DxfBenchReader& r : dxfBenchReaders(opt.path, writePath)) {
    Row row;
    row.reader = std::move(r);
    // Any status set here keeps the row out of the rounds below. A reader that is not available
    // says so even when it is also skipped.
    if (!row.reader.unavailable.empty()) {
      row.status = row.reader.unavailable;
    } else if (opt.skip.count(row.reader.key)) {
      row.status = "skipped (--skip " + row.reader.key + ")";
    } else if (row.reader.writes && writePath.empty()) {
      // Without an output file only the write row is lost; the read row still runs.
      row.status = writeError;
    }
    rows.push_back(std::move(row));
  }

  // The zeros are what gets printed if getloadavg() cannot supply figures.
  double loads[3] = {0, 0, 0};
  getloadavg(loads, 3);
  std::printf("file: %s, %.1f MB (%lld bytes); MB = 10^6 bytes\n", opt.path.c_str(), fileMb,
              static_cast<long long>(st.st_size));
  std::printf("best of %d runs per reader, runs interleaved, each in its own process; "
              "%ld CPUs online, load average %.2f at start\n\n",
              opt.reps, sysconf(_SC_NPROCESSORS_ONLN), loads[0]);

  // Interpreter start-up and the import are part of the ezdxf row; shown apart as a note.
  BenchRun ezdxfStartup;
  if (!opt.skip.count("ezdxf") && ::access("/usr/bin/python3", X_OK) == 0) {
    ezdxfStartup = runCommand({"/usr/bin/python3", "-c", "import ezdxf"});
  }

  std::string writeComparison;
  // Rounds are the outer loop, so a passing load on the machine is spread over the readers instead
  // of hitting all runs of one.
  for (int rep = 0; rep < opt.reps; ++rep) {
    for (Row& row : rows) {
      if (!row.status.empty()) continue;
      BenchRun run = row.reader.command.empty() ? runJobInChild(row.reader.job)
                                                : runCommand(row.reader.command);
      if (!run.ok) {
        // One failed run discards the row's earlier figures, and the status set next keeps it out
        // of later rounds.
        row.measured = false;
        row.status = "failed: " + run.error;
        continue;
      }
      if (!row.reader.command.empty() && ezdxfStartup.ok) {
        // For an external command the baseline is the peak of the interpreter with just the import
        // done, measured once before the rounds.
        run.baselineMb = ezdxfStartup.peakMb;
      }
      row.peakMb = std::max(row.peakMb, run.peakMb);
      // The first good run is taken whatever its time, since best holds nothing to compare with
      // yet.
      if (!row.measured || run.seconds < row.best.seconds) row.best = run;
      row.measured = true;
      // Only the first successful write is compared; the text is never empty afterwards, which
      // stops later rounds from repeating it. The comparison runs in the parent after the timed
      // run is over.
      if (row.reader.writes && writeComparison.empty()) {
        writeComparison = compareFiles(opt.path, writePath);
        if (writeComparison.empty()) writeComparison = "byte-identical to the input";
      }
    }
  }
  // Has to wait until the last round, because each run of the write row uses the same path.
  if (!writePath.empty()) ::unlink(writePath.c_str());

  printTable(rows, fileMb);
  printVerdicts(rows, fileMb);
  if (!writeComparison.empty()) std::printf("written file: %s\n", writeComparison.c_str());

  std::printf("\nnotes:\n");
  for (const Row& row : rows) {
    if (row.measured && !row.best.out.note.empty()) {
      std::printf("  %s: %s\n", row.reader.key.c_str(), row.best.out.note.c_str());
    }
  }
  if (ezdxfStartup.ok) {
    std::printf("  ezdxf: timed from fork to exit; /usr/bin/python3 -c 'import ezdxf' alone "
                "takes %.3f s and %.1f MB (its base RSS)\n",
                ezdxfStartup.seconds, ezdxfStartup.peakMb);
  }
  std::printf("  base RSS: peak resident size of the child just before the timed step "
              "(for the write row: after reading)\n");
  getloadavg(loads, 3);
  std::printf("  load average %.2f at the end\n", loads[0]);
  return 0;
}
