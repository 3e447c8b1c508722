// Times ktstandards on a folder of generated drawings with one worker and with every core,
// and checks that both runs give the same report; with --big, one large drawing against a
// standards file that differs from it in one layer and in all but two, and against a full
// standards drawing; with --cache 1, runs with an empty cache, over unchanged drawings and
// after one drawing changed. --bin DIR takes the programs of another build beside these.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchChildProcess.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdDbSymbolTable.h"

namespace {

const int kStandardLayers = 120;

std::string layerName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "A-%03d", i);
  return buf;
}

OdDbObjectId addLayer(OdDbDatabase* db, const std::string& name, int aci, int weight) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
  l->setName(OdString(name));
  l->setColor(OdCmColor::fromIndex(static_cast<int16_t>(aci)));
  l->setLineWeight(static_cast<OdDb::LineWeight>(weight));
  return t->add(l);
}

void writeStandards(const std::string& path) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  for (int i = 0; i < kStandardLayers; ++i) addLayer(db.get(), layerName(i), 1 + i % 7, 25);
  db->writeDxfFile(OdString(path));
}

// Associated by a path of the office server; the file search finds it beside the drawing.
void associate(OdDbDatabase* db) {
  OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr assoc = OdDbDictionary::createObject();
  nod->setAt("AcStStandard", assoc);
  OdDbXrecordPtr x = OdDbXrecord::createObject();
  x->setFromRbChain(OdResBuf::newRb(1, OdString("S:\\Standards\\office-standards.dxf")));
  assoc->setAt("000", x);
}

// A drawing of an office project: most layers as the standards have them, some with other
// properties, some with names the standards lack; a few thousand lines on them.
void writeDrawing(const std::string& path, int seed, int lines) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  std::vector<OdDbObjectId> layers;
  for (int i = 0; i < 100; ++i) {
    int n = (i * 7 + seed) % kStandardLayers;
    bool other = (i + seed) % 8 == 0;
    OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
    if (t->has(OdString(layerName(n)))) continue;
    layers.push_back(addLayer(db.get(), layerName(n), other ? 8 : 1 + n % 7, 25));
  }
  for (int i = 0; i < 20; ++i) {
    layers.push_back(
        addLayer(db.get(), "X-" + std::to_string(seed) + "-" + std::to_string(i), 3, -3));
  }
  {
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
    for (int i = 0; i < lines; ++i) {
      OdDbEntityPtr line = OdDbEntity::createObject();
      std::string x = std::to_string(i % 100) + ".5", y = std::to_string(i / 100) + ".25";
      line->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"),
                      kt::dxf::Tag(330, "0"),  kt::dxf::Tag(100, "AcDbEntity"),
                      kt::dxf::Tag(8, "0"),    kt::dxf::Tag(100, "AcDbLine"),
                      kt::dxf::Tag(10, x),     kt::dxf::Tag(20, y),
                      kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, x),
                      kt::dxf::Tag(21, "0.0"), kt::dxf::Tag(31, "0.0")};
      space->appendOdDbEntity(line);
      line->setLayer(layers[static_cast<std::size_t>(i) % layers.size()]);
    }
  }
  associate(db.get());
  // Everything is closed by now: what is still open for write would be saved as it was.
  db->writeDxfFile(OdString(path));
}

int cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

// Runs the program in `dir`, standard output into `out`; the wall time, or -1 when it failed
// (exit status 2 or a signal: 1 only says that violations were found). `peakMb` receives
// the child's peak resident size.
double timed(const std::vector<std::string>& args, const std::string& dir, const std::string& out,
             double* peakMb = nullptr) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (peakMb) *peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  return s;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

long long fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The drawing itself as a standards file, the colour of `changed` of its layers (past "0"
// and "Defpoints") turned to another: that many property violations, each offered every
// other layer of the same table.
int writeChangedStandards(const std::string& drawing, const std::string& out, int changed) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawing));
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
  int n = 0, layers = 0;
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    ++layers;
    OdDbLayerTableRecordPtr l = it->getRecord(OdDb::kForWrite);
    std::string name = OdString(l->getName()).c_str();
    if (n >= changed || name == "0" || name == "Defpoints") continue;
    l->setColor(OdCmColor::fromIndex(static_cast<int16_t>(l->color().colorIndex() == 3 ? 4 : 3)));
    ++n;
  }
  t = OdSmartPtr<OdDbSymbolTable>();
  db->writeDxfFile(OdString(out));
  return layers;
}

// A standards drawing as an office keeps one: 2,000 layers, 100 linetypes, 50 text styles
// and 30 dimension styles, none of them named as in the drawing checked.
void writeFullStandards(const std::string& path) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  char name[32];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(name, sizeof name, "S-LAYER-%04d", i);
    addLayer(db.get(), name, 1 + i % 250, 25);
  }
  OdSmartPtr<OdDbSymbolTable> lts = db->getLinetypeTableId().openObject(OdDb::kForWrite);
  for (int i = 0; i < 100; ++i) {
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    std::snprintf(name, sizeof name, "S-LINE-%03d", i);
    lt->setName(OdString(name));
    OdDbLinetypeDash dash, gap;
    dash.length = 0.5 + 0.01 * i;
    gap.length = -0.25;
    lt->setDashes({dash, gap});
    lts->add(lt);
  }
  OdSmartPtr<OdDbSymbolTable> styles = db->getTextStyleTableId().openObject(OdDb::kForWrite);
  for (int i = 0; i < 50; ++i) {
    OdDbTextStyleTableRecordPtr st = OdDbTextStyleTableRecord::createObject();
    std::snprintf(name, sizeof name, "S-TEXT-%02d", i);
    st->setName(OdString(name));
    st->setFileName(OdString(i % 2 ? "romans.shx" : "simplex.shx"));
    st->setTextSize(0.1 * (i % 5));
    styles->add(st);
  }
  OdSmartPtr<OdDbSymbolTable> dims = db->getDimStyleTableId().openObject(OdDb::kForWrite);
  for (int i = 0; i < 30; ++i) {
    OdDbDimStyleTableRecordPtr ds = OdDbDimStyleTableRecord::createObject();
    std::snprintf(name, sizeof name, "S-DIM-%02d", i);
    ds->setName(OdString(name));
    ds->setDimasz(0.1 + 0.01 * i);
    dims->add(ds);
  }
  lts = OdSmartPtr<OdDbSymbolTable>();
  styles = OdSmartPtr<OdDbSymbolTable>();
  dims = OdSmartPtr<OdDbSymbolTable>();
  db->writeDxfFile(OdString(path));
}

// One large drawing, whole-process as a user runs it: a check with one violation against
// one with thousands, each offered thousands of candidates, in text and in json; a check of
// every category against a full standards drawing beside the read of the drawing alone
// (ktdxf info). `bin` is the folder of the programs (another build's, to compare).
int benchBig(const std::string& dir, const std::string& drawing, int reps, std::string bin) {
  std::filesystem::create_directories(dir);
  if (bin.empty()) bin = benchProgramDir();
  const std::string tool = bin + "/ktstandards";
  const std::string one = dir + "/standards-1.dxf", many = dir + "/standards-3000.dxf";
  const std::string full = dir + "/standards-full.dxf";
  int layers = writeChangedStandards(drawing, one, 1);
  writeChangedStandards(drawing, many, 3000);
  writeFullStandards(full);
  std::printf("%s: %.1f MB, %d layers; programs of %s\n", drawing.c_str(),
              static_cast<double>(fileSize(drawing)) / 1e6, layers, bin.c_str());
  std::printf("%-34s %10s %10s %12s\n", "run", "best s", "peak MB", "report MB");
  // The best of `reps` runs, with the peak resident size of that run.
  auto best = [&](const std::vector<std::string>& args, const std::string& out, double& peak) {
    double b = -1;
    for (int r = 0; r < reps; ++r) {
      double mb = 0;
      double s = timed(args, dir, out, &mb);
      if (s < 0) return -1.0;
      if (b < 0 || s < b) {
        b = s;
        peak = mb;
      }
    }
    return b;
  };
  for (const char* format : {"text", "json"}) {
    double seconds[2] = {-1, -1};
    int k = 0;
    for (const std::string& standards : {one, many}) {
      std::string out = dir + "/big-report." + format;
      double peak = 0;
      seconds[k] = best({tool, "check", "--format", format, "--jobs", "1", "--standards",
                         standards, drawing},
                        out, peak);
      if (seconds[k] < 0) {
        std::printf("check --format %s failed\n", format);
        return 1;
      }
      std::printf("%-34s %10.3f %10.1f %12.2f\n",
                  (std::string("check ") + format + (k ? ", 3000 violations" : ", 1 violation"))
                      .c_str(),
                  seconds[k], peak, static_cast<double>(fileSize(out)) / 1e6);
      ++k;
    }
    std::printf("%-34s %10.2fx\n", (std::string(format) + ": 3000 against 1").c_str(),
                seconds[1] / seconds[0]);
  }
  double infoPeak = 0, fullPeak = 0;
  double info = best({bin + "/ktdxf", "info", drawing}, dir + "/info.txt", infoPeak);
  double checked = best({tool, "check", "--jobs", "1", "--standards", full, drawing},
                        dir + "/full-report.txt", fullPeak);
  if (info < 0 || checked < 0) {
    std::printf("ktdxf info or the check against the full standards failed\n");
    return 1;
  }
  std::printf("%-34s %10.3f %10.1f\n", "ktdxf info (the read)", info, infoPeak);
  std::printf("%-34s %10.3f %10.1f\n", "check against full standards", checked, fullPeak);
  std::printf("%-34s %10.2fx\n", "full standards against the read", checked / info);
  return 0;
}

}  // namespace

// --cache: the whole run over every drawing without the cache and with an empty one, then
// again over the same unchanged drawings, then after one drawing changed (each the best of
// the repetitions, the programs taking turns so that the machine's load falls on each
// alike), and the changed drawing checked alone; the reports of the runs over the same
// drawings must be the same bytes. `tools` are this build's program and, with --bin,
// another build's, each with its own cache.
int benchCache(const std::string& dir, const std::vector<std::string>& tools,
               const std::vector<std::string>& names, int lines, int reps) {
  struct Timing {
    std::string tool, cache;
    double none = -1, first = -1, again = -1, changed = -1, alone = -1;
    bool same = true;
  };
  std::vector<Timing> t;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    t.push_back({tools[i], "cache-" + std::to_string(i)});
    std::filesystem::remove_all(dir + "/" + t.back().cache);
  }
  auto cached = [&](const Timing& x) {
    std::vector<std::string> args{x.tool, "check", "--cache", x.cache};
    args.insert(args.end(), names.begin(), names.end());
    return args;
  };
  auto best = [](double& b, double s) {
    if (s >= 0 && (b < 0 || s < b)) b = s;
  };
  auto out = [&](const Timing& x, const char* what) {
    return dir + "/" + x.cache + "-" + what + ".txt";
  };
  // A night's drawings were saved long before: what is younger than 2 s is read again.
  sleep(3);
  for (int r = 0; r < reps; ++r) {
    for (Timing& x : t) {
      std::vector<std::string> plain{x.tool, "check"};
      plain.insert(plain.end(), names.begin(), names.end());
      best(x.none, timed(plain, dir, out(x, "none")));
      std::filesystem::remove_all(dir + "/" + x.cache);
      best(x.first, timed(cached(x), dir, out(x, "first")));
    }
  }
  for (int r = 0; r < reps; ++r) {
    for (Timing& x : t) best(x.again, timed(cached(x), dir, out(x, "again")));
  }
  for (Timing& x : t) {
    x.same = slurp(out(x, "none")) == slurp(out(x, "first")) &&
             slurp(out(x, "first")) == slurp(out(x, "again"));
  }
  for (int r = 0; r < reps; ++r) {
    // One drawing saved anew (another drawing's content each time), settled as the others.
    writeDrawing(dir + "/" + names.front(), 7919 + r, lines);
    sleep(3);
    for (Timing& x : t) {
      best(x.changed, timed(cached(x), dir, out(x, "changed")));
      timed(cached(x), dir, out(x, "changed-again"));
      x.same = x.same && slurp(out(x, "changed")) == slurp(out(x, "changed-again"));
      best(x.alone, timed({x.tool, "check", names.front()}, dir, out(x, "alone")));
    }
  }
  bool ok = true;
  for (const Timing& x : t) {
    if (x.none < 0 || x.first < 0 || x.again < 0 || x.changed < 0 || x.alone < 0) {
      std::printf("a run of %s failed\n", x.tool.c_str());
      return 1;
    }
    const double one = x.first / static_cast<double>(names.size());
    std::printf("\n%s\n", x.tool.c_str());
    std::printf("%-34s %10s %10s\n", "check of every drawing", "s", "of first");
    std::printf("%-34s %10.3f %9.1f%%\n", "without --cache", x.none, 100 * x.none / x.first);
    std::printf("%-34s %10.3f %9.1f%%\n", "--cache, empty (first)", x.first, 100.0);
    std::printf("%-34s %10.3f %9.1f%%\n", "--cache, nothing changed", x.again,
                100 * x.again / x.first);
    std::printf("%-34s %10.3f %9.1f%%  (5 %% + its share of the first: %.1f%%)\n",
                "--cache, one drawing changed", x.changed, 100 * x.changed / x.first,
                100 * (0.05 * x.first + one) / x.first);
    std::printf("%-34s %10.3f %9.1f%%\n", "that drawing checked alone", x.alone,
                100 * x.alone / x.first);
    std::printf("reports: %s\n", x.same ? "identical" : "DIFFERENT");
    ok = ok && x.same;
  }
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  std::string dir = (argc > 1 ? argv[1] : std::string("/tmp")) + "/batch-bench";
  int drawings = 200, lines = 3000, reps = 3;
  std::string big, bin;
  bool cache = false;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--big")) big = argv[i + 1];
    if (!std::strcmp(argv[i], "--bin")) bin = argv[i + 1];
    if (!std::strcmp(argv[i], "--cache")) cache = std::atoi(argv[i + 1]) != 0;
    if (!std::strcmp(argv[i], "--drawings")) drawings = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--lines")) lines = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--reps")) reps = std::atoi(argv[i + 1]);
  }
  if (!big.empty()) return benchBig(dir + "-big", big, reps, bin);
  std::filesystem::create_directories(dir);
  auto g0 = std::chrono::steady_clock::now();
  writeStandards(dir + "/office-standards.dxf");
  std::vector<std::string> names;
  long long bytes = 0;
  for (int i = 0; i < drawings; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%03d.dxf", i);
    writeDrawing(dir + "/" + name, i, lines);
    names.push_back(name);
    struct stat st {};
    if (stat((dir + "/" + name).c_str(), &st) == 0) bytes += st.st_size;
  }
  double gen = std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count();
  std::printf("%d drawings of %d lines and 120 layers (%.1f MB), written in %.2f s, in %s\n",
              drawings, lines, static_cast<double>(bytes) / 1e6, gen, dir.c_str());

  const std::string tool = benchProgramDir() + "/ktstandards";
  if (cache) {
    std::vector<std::string> tools{tool};
    if (!bin.empty()) tools.push_back(bin + "/ktstandards");
    return benchCache(dir, tools, names, lines, reps);
  }
  const int all = cores();
  std::printf("%-20s %6s %10s %14s\n", "run", "jobs", "best s", "drawings/s");
  std::string reference;
  bool same = true;
  struct Case {
    const char* label;
    std::vector<std::string> options;
    bool folder = false;  // the folder instead of the drawings' names
  };
  // The text report is what people and CI read; the json one lists every candidate of
  // every violation and is much larger (its writing is not shared among the workers).
  const Case cases[] = {
      {"check text", {"check"}},
      {"check json", {"check", "--format", "json"}},
      {"fix text", {"fix", "--output-dir", "fixed"}},
      // A project checked as an office would: one check file, the folder.
      {"check file, folder", {"check", "--config", "check.ini", "."}, true},
  };
  {
    std::ofstream ini(dir + "/check.ini");
    ini << "[check]\nstandards = office-standards.dxf\nexclude = fixed/*\n"
           "[Layers]\nX-* = A-000\n";
  }
  std::filesystem::create_directories(dir + "/fixed");
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    for (int jobs : {1, all}) {
      std::vector<std::string> args{tool, "--jobs", std::to_string(jobs)};
      args.insert(args.begin() + 1, c.options.begin(), c.options.end());
      if (!c.folder) args.insert(args.end(), names.begin(), names.end());
      double best = -1;
      std::string out = dir + "/report-" + std::to_string(n) + "-" + std::to_string(jobs);
      for (int r = 0; r < reps; ++r) {
        double s = timed(args, dir, out);
        if (s < 0) {
          std::printf("%s --jobs %d failed\n", c.label, jobs);
          return 1;
        }
        if (best < 0 || s < best) best = s;
      }
      std::printf("%-20s %6d %10.3f %14.1f\n", c.label, jobs, best, drawings / best);
      std::string report = slurp(out);
      if (jobs == 1) {
        reference = report;
      } else {
        same = same && report == reference;
      }
    }
  }
  std::printf("reports with 1 and %d jobs: %s\n", all, same ? "identical" : "DIFFERENT");
  return same ? 0 : 1;
}
