// Times what a user runs on one big drawing, whole process: ktdxf info, check and round trip
// beside their floors (reading the file, copying it), and ktstandards check and fix of three
// kinds of fix, with their peak memory; optionally the same programs of another build, in
// the same rounds, for figures before and after.
//
//   kt_bench_pipeline DIR DRAWING STANDARDS [--reps N] [--before BIN_DIR] [--only ROWS]
//
// DIR gets the benchmark's files (standards with changed layers, check files, outputs) and
// must be writable; STANDARDS is the office standards drawing (layers A-WALL, styles
// Standard). The rounds are interleaved and each row shows its best run.
#include "BenchChildProcess.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

long long fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The drawing as a standards file with the colour of all its layers but "0" and
// "Defpoints" changed: a property violation for each, fixed with its standards namesake.
void writeChangedStandards(const std::string& drawing, const std::string& out) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawing));
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    OdDbLayerTableRecordPtr l = it->getRecord(OdDb::kForWrite);
    std::string name = OdString(l->getName()).c_str();
    if (name == "0" || name == "Defpoints") continue;
    l->setColor(OdCmColor::fromIndex(static_cast<int16_t>(l->color().colorIndex() == 3 ? 4 : 3)));
  }
  t = OdSmartPtr<OdDbSymbolTable>();
  db->writeDxfFile(OdString(out));
}

// The floor of any line-based reader: the file read into one buffer, its lines counted.
BenchJobOutput tokenize(BenchStopwatch& w, const std::string& path) {
  w.start();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buf(static_cast<std::size_t>(fileSize(path)));
  std::size_t got = 0;
  while (got < buf.size()) {
    ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  long long lines = 0;
  for (const char* p = buf.data(); (p = static_cast<const char*>(
           std::memchr(p, '\n', static_cast<std::size_t>(buf.data() + got - p))));
       ++p) {
    ++lines;
  }
  w.stop();
  BenchJobOutput out;
  out.items = lines;
  return out;
}

// The floor of writing it: the bytes copied to a new file and put on disk.
BenchJobOutput copyAndSync(BenchStopwatch& w, const std::string& from, const std::string& to) {
  w.start();
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + from);
  std::vector<char> buf(std::size_t(1) << 20);
  for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) {
    if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) {
      throw std::runtime_error("cannot write " + to);
    }
  }
  ::fsync(out);
  ::close(out);
  ::close(in);
  w.stop();
  ::unlink(to.c_str());
  return BenchJobOutput();
}

struct Row {
  std::string name;
  std::vector<std::string> argv;  // a program of the build; empty for an in-process job
  BenchJob job;
  bool before = false;  // a program of the other build
  BenchRun best;
  bool have = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kt_bench_pipeline DIR DRAWING STANDARDS [--reps N] "
                         "[--before BIN_DIR]\n");
    return 2;
  }
  const std::string dir = argv[1], drawing = std::filesystem::absolute(argv[2]).string();
  const std::string standards = std::filesystem::absolute(argv[3]).string();
  int reps = 3;
  std::string beforeBin;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--reps")) reps = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--before")) beforeBin = argv[i + 1];
  }
  std::filesystem::create_directories(dir);
  const std::string props = dir + "/props-standards.dxf";
  if (fileSize(props) < 0) writeChangedStandards(drawing, props);
  writeText(dir + "/layers.ini", "[check]\nstandards = " + standards +
                                     "\ncategories = Layers\n[Layers]\n\"*\" = A-WALL\n");
  writeText(dir + "/styles.ini",
            "[check]\nstandards = " + standards +
                "\ncategories = Text Styles, Dimension Styles\n[Text Styles]\n\"*\" = "
                "Standard\n[Dimension Styles]\n\"*\" = Standard\n");
  const std::string out = dir + "/out.dxf";

  std::vector<Row> rows;
  auto add = [&](const std::string& name, std::vector<std::string> args, BenchJob job,
                 bool before) {
    Row row;
    row.name = name;
    row.argv = std::move(args);
    row.job = std::move(job);
    row.before = before;
    rows.push_back(std::move(row));
  };
  add("bare tokenizer (read + lines)", {},
      [&](BenchStopwatch& w) { return tokenize(w, drawing); }, false);
  add("cp + fsync", {},
      [&](BenchStopwatch& w) { return copyAndSync(w, drawing, dir + "/copy.dxf"); }, false);
  auto programs = [&](const std::string& bin, bool before) {
    const std::string tag = before ? " [before]" : "";
    const std::string ktdxf = bin + "/ktdxf", kts = bin + "/ktstandards";
    const std::string layers = dir + "/layers.ini", styles = dir + "/styles.ini";
    add("ktdxf info" + tag, {ktdxf, "info", drawing}, nullptr, before);
    add("ktdxf check" + tag, {ktdxf, "check", drawing}, nullptr, before);
    add("ktdxf roundtrip" + tag, {ktdxf, "roundtrip", drawing, out}, nullptr, before);
    add("check, layers" + tag, {kts, "check", "--config", layers, drawing}, nullptr, before);
    add("fix, 3,000 layer merges" + tag,
        {kts, "fix", "--config", layers, "--output-dir", dir, drawing}, nullptr, before);
    add("check, layer properties" + tag,
        {kts, "check", "--category", "Layers", "--standards", props, drawing}, nullptr, before);
    add("fix, 3,000 property fixes" + tag,
        {kts, "fix", "--category", "Layers", "--standards", props, "--output-dir", dir, drawing},
        nullptr, before);
    add("check, styles" + tag, {kts, "check", "--config", styles, drawing}, nullptr, before);
    add("fix, style merges" + tag,
        {kts, "fix", "--config", styles, "--output-dir", dir, drawing}, nullptr, before);
  };
  programs(benchProgramDir(), false);
  if (!beforeBin.empty()) programs(beforeBin, true);

  // The file is read once first, so that every row finds it in the page cache.
  runJobInChild([&](BenchStopwatch& w) { return tokenize(w, drawing); });
  for (int r = 0; r < reps; ++r) {
    for (Row& row : rows) {
      BenchRun run = row.argv.empty() ? runJobInChild(row.job) : runCommand(row.argv);
      // ktstandards check and fix exit 1 when violations are left: that is no failure.
      const std::string one = "exit status 1";
      if (!run.ok && run.error.rfind(one, 0) == 0 &&
          (run.error.size() == one.size() || run.error[one.size()] == ':')) {
        run.ok = true;
      }
      if (!run.ok) {
        std::printf("%s failed: %s\n", row.name.c_str(), run.error.c_str());
        continue;
      }
      if (!row.have || run.seconds < row.best.seconds) row.best = run;
      row.have = true;
    }
  }
  const double mb = static_cast<double>(fileSize(drawing)) / 1e6;
  std::printf("%s: %.1f MB, best of %d\n", drawing.c_str(), mb, reps);
  std::printf("%-36s %9s %10s %9s\n", "step", "seconds", "peak MB", "peak/file");
  std::map<std::string, double> s;
  for (const Row& row : rows) {
    if (!row.have) continue;
    s[row.name] = row.best.seconds;
    std::printf("%-36s %9.3f %10.1f %9.2f\n", row.name.c_str(), row.best.seconds,
                row.best.peakMb, row.best.peakMb / mb);
  }
  auto ratio = [&](const char* what, const std::string& a, const std::string& b, double limit) {
    if (!s.count(a) || !s.count(b) || s[b] <= 0) return;
    double x = s[a] / s[b];
    std::printf("%-56s %6.2fx (target %.1fx: %s)\n", what, x, limit,
                x <= limit ? "met" : "NOT met");
  };
  for (const std::string& tag : {std::string(), std::string(" [before]")}) {
    if (!s.count("ktdxf info" + tag)) continue;
    std::printf("%s\n", tag.empty() ? "ratios:" : "ratios before:");
    s["check + roundtrip, layers" + tag] = s["check, layers" + tag] + s["ktdxf roundtrip" + tag];
    s["check + roundtrip, props" + tag] =
        s["check, layer properties" + tag] + s["ktdxf roundtrip" + tag];
    s["check + roundtrip, styles" + tag] = s["check, styles" + tag] + s["ktdxf roundtrip" + tag];
    s["write" + tag] = s["ktdxf roundtrip" + tag] - s["ktdxf info" + tag];
    ratio("  fix layer merges / (check + roundtrip)", "fix, 3,000 layer merges" + tag,
          "check + roundtrip, layers" + tag, 2.0);
    ratio("  fix properties / (check + roundtrip)", "fix, 3,000 property fixes" + tag,
          "check + roundtrip, props" + tag, 2.0);
    ratio("  fix style merges / (check + roundtrip)", "fix, style merges" + tag,
          "check + roundtrip, styles" + tag, 2.0);
    ratio("  ktdxf info / bare tokenizer", "ktdxf info" + tag, "bare tokenizer (read + lines)",
          1.1);
    ratio("  write (roundtrip - info) / cp + fsync", "write" + tag, "cp + fsync", 1.3);
    ratio("  ktdxf check / ktdxf info", "ktdxf check" + tag, "ktdxf info" + tag, 3.4);
  }
  ::unlink(out.c_str());
  std::filesystem::remove(dir + "/" + std::filesystem::path(drawing).filename().string());
  return 0;
}
