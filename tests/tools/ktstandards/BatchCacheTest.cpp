// ktstandards --cache: unchanged drawings are not read again and give the same reports byte
// for byte; every input a check depends on, changed in turn, is checked again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

// The files of `paths` that a run opened (inotify), to see that the cache spares reading.
class Opened {
 public:
  Opened(const std::string& dir, const std::vector<std::string>& paths)
      : m_fd(inotify_init1(IN_NONBLOCK)) {
    for (const std::string& p : paths) {
      m_names[inotify_add_watch(m_fd, (dir + "/" + p).c_str(), IN_OPEN)] = p;
    }
  }
  ~Opened() { close(m_fd); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(m_fd, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        out.push_back(m_names[e->wd]);
        p += sizeof(inotify_event) + e->len;
      }
    }
    return out;
  }

 private:
  int m_fd;
  std::map<int, std::string> m_names;
};

const Args kRun{"check", "--keep-going", "plan.dxf", "site.dxf"};

// The program the runs start: the build's, or another build of it.
std::string g_program = "ktstandards";

// A check of the two drawings, as json unless `extra` names another format.
ToolRun run(const std::string& dir, bool cached, Args extra = {}) {
  Args args = kRun;
  if (std::find(extra.begin(), extra.end(), "--format") == extra.end()) {
    extra.insert(extra.end(), {"--format", "json"});
  }
  args.insert(args.begin() + 1, extra.begin(), extra.end());
  if (cached) args.insert(args.begin() + 1, {"--cache", "cache"});
  return runProgram(g_program, dir, args);
}

// The cache's folders of entries (relative to `dir`): watched, they tell whether a run
// opened an entry.
std::vector<std::string> entryFolders(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/cache/results")) {
    out.push_back("cache/results/" + e.path().filename().string());
  }
  return out;
}

const std::vector<std::string> kInputs{"plan.dxf", "site.dxf", "office.dxf",
                                       "standards/site-standards.dxf"};

// The same text at the same length, its time set back: only the change time tells.
void sameSizeEdit(const std::string& path, const std::string& from, const std::string& to) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::string text = readFile(path);
  ASSERT_EQ(from.size(), to.size());
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  writeFile(path, text);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The cache gives each format's report as a run without it does, byte for byte; a run over
// unchanged drawings opens neither them nor their entries (the run's index has them).
TEST(BatchCacheTest, UnchangedDrawingsAreNotReadAndGiveTheSameReports) {
  std::string dir = freshInputs("cache-unchanged");
  const ToolRun plain = run(dir, false);
  const ToolRun first = run(dir, true);
  EXPECT_EQ(first.status, plain.status);
  EXPECT_EQ(first.out, plain.out);
  // The drawings' states are kept once the files settled: wait until they are old enough.
  sleep(3);
  for (const char* format : {"json", "text", "sarif", "junit", "html"}) {
    SCOPED_TRACE(format);
    run(dir, true, {"--format", format});
    std::vector<std::string> watched = kInputs;
    for (const std::string& f : entryFolders(dir)) watched.push_back(f);
    Opened opened(dir, watched);
    const ToolRun again = run(dir, true, {"--format", format});
    EXPECT_EQ(opened.take(), std::vector<std::string>{}) << "nothing read again";
    EXPECT_NE(again.err.find("2 of 2 drawings from the cache"), std::string::npos) << again.err;
    const ToolRun fresh = run(dir, false, {"--format", format});
    EXPECT_EQ(again.status, fresh.status);
    EXPECT_EQ(again.out, fresh.out) << "byte for byte";
  }
  // A run over one of the drawings (a check by hand between two nightly runs) leaves the
  // index's record of the other: the next run over both still opens nothing.
  ktstandards(dir, {"check", "--cache", "cache", "--format", "json", "--keep-going", "plan.dxf"});
  std::vector<std::string> watched = kInputs;
  for (const std::string& f : entryFolders(dir)) watched.push_back(f);
  Opened opened(dir, watched);
  const ToolRun both = run(dir, true);
  EXPECT_EQ(opened.take(), std::vector<std::string>{}) << "nothing read after a run over one";
  EXPECT_NE(both.err.find("2 of 2 drawings from the cache"), std::string::npos) << both.err;
}

// What the run's index does not keep comes from the entries, still without reading the
// drawings: the violations themselves (a baseline), a report of a format no run asked for
// yet; the reports are as without the cache.
TEST(BatchCacheTest, ViolationsAndNewFormatsComeFromTheEntries) {
  std::string dir = freshInputs("cache-entries");
  writeFile(dir + "/baseline.json", run(dir, false).out);
  // A baseline that accepts the violations of one drawing only.
  writeFile(dir + "/one.json", ktstandards(dir, {"check", "--format", "json", "plan.dxf"}).out);
  // Text reports give no lines, json ones do: each is a check of its own, kept apart.
  run(dir, true, {"--format", "text"});
  run(dir, true, {"--format", "json"});
  sleep(3);
  run(dir, true, {"--format", "text"});
  run(dir, true, {"--format", "json"});
  struct Case {
    const char* id;
    Args extra;
  };
  const Case cases[] = {
      {"baseline", {"--format", "text", "--baseline", "baseline.json"}},
      {"html-after-text", {"--format", "html"}},
      {"text-again", {"--format", "text"}},
      // A baseline gives lines: the json runs' checks, in a text report.
      {"write-baseline", {"--format", "text", "--write-baseline", "written.json"}},
      {"one-drawing-baselined", {"--format", "sarif", "--baseline", "one.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Opened opened(dir, kInputs);
    const ToolRun cached = run(dir, true, c.extra);
    EXPECT_EQ(opened.take(), std::vector<std::string>{}) << "no drawing read";
    EXPECT_NE(cached.err.find("2 of 2 drawings from the cache"), std::string::npos)
        << cached.err;
    auto baselineWritten = [&] {
      const std::string path = dir + "/written.json";
      return std::filesystem::exists(path) ? readFile(path) : std::string();
    };
    const std::string written = baselineWritten();
    const ToolRun fresh = run(dir, false, c.extra);
    EXPECT_EQ(cached.status, fresh.status);
    EXPECT_EQ(cached.out, fresh.out);
    EXPECT_EQ(written, baselineWritten());
  }
}

// Every file of the cache whose name ends with `extension`, cut to half its length.
void cutCacheFiles(const std::string& dir, const std::string& extension) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/cache")) {
    if (e.path().extension() != extension) continue;
    std::filesystem::resize_file(e.path(), std::filesystem::file_size(e.path()) / 2);
  }
}

struct Change {
  const char* id;
  std::function<void(const std::string& dir)> make;
  Args extra;        // options of the run after the change (and of those before, with make)
  int keptAfter;     // of the two drawings, how many the cache still gives
};

// Each input of a check changed in turn: the cached run checks again what depends on it
// and gives what a run without the cache gives.
const Change kChanges[] = {
    {"nothing", [](const std::string&) {}, {}, 2},
    {"drawing-same-size-and-time",
     [](const std::string& d) { sameSizeEdit(d + "/plan.dxf", "\nWALLS\n", "\nWALLZ\n"); }, {},
     1},
    {"standards-file-of-both",
     [](const std::string& d) { sameSizeEdit(d + "/office.dxf", "\nA-DOOR\n", "\nA-DOOS\n"); },
     {}, 0},
    {"associated-file-gone",
     [](const std::string& d) { std::filesystem::remove(d + "/standards/site-standards.dxf"); },
     {}, 1},
    {"check-file-beside-the-standards",
     [](const std::string& d) { writeFile(d + "/office.ini", "[layers]\nallow = WALL*\n"); }, {},
     0},
    {"check-file-given",
     [](const std::string& d) { writeFile(d + "/run.ini", "[layers]\nallow = TEMP\n"); },
     {"--config", "run.ini"}, 0},
    {"categories", nullptr, {"--category", "dimension-styles"}, 0},
    {"program-version",
     [](const std::string& d) {
       for (const auto& e : std::filesystem::recursive_directory_iterator(d + "/cache")) {
         if (e.path().extension() != ".ktr" && e.path().extension() != ".kti") continue;
         std::string text = readFile(e.path().string());
         // "ktstandards-cache 2 VERSION", "ktstandards-index 1 VERSION": another version's.
         text.replace(text.find(' ', text.find(' ') + 1) + 1, 1, "9");
         writeFile(e.path().string(), text);
       }
     },
     {}, 0},
    {"module",
     [](const std::string& d) {
       const std::string copy = d + "/libKtStandards.so";
       writeFile(copy, readFile(std::string(KT_BINARY_DIR) + "/bin/libKtStandards.so") + '\0');
       setenv("KTCAD_MODULE", copy.c_str(), 1);
     },
     {}, 0},
    // Another build of the same version: the build's folder, its program one byte longer.
    {"program",
     [](const std::string& d) {
       const std::string bin = std::string(KT_BINARY_DIR) + "/bin";
       std::filesystem::create_directory(d + "/bin");
       for (const auto& e : std::filesystem::directory_iterator(bin)) {
         std::filesystem::create_symlink(e.path(), d + "/bin/" + e.path().filename().string());
       }
       g_program = d + "/bin/ktstandards";
       std::filesystem::remove(g_program);
       writeFile(g_program, readFile(bin + "/ktstandards") + '\0');
       std::filesystem::permissions(g_program, std::filesystem::perms::owner_all);
       // The module as before, by the same name: only the program differs.
       setenv("KTCAD_MODULE", (bin + "/libKtStandards.so").c_str(), 1);
     },
     {}, 0},
    // What the cache itself holds, damaged: a miss, never another result.
    {"index-cut-short", [](const std::string& d) { cutCacheFiles(d, ".kti"); }, {}, 2},
    {"entries-cut-short",
     [](const std::string& d) {
       cutCacheFiles(d, ".kti");
       cutCacheFiles(d, ".ktr");
     },
     {}, 0},
};

std::string keptNote(int kept) {
  return "ktstandards: note: " + std::to_string(kept) + " of 2 drawings from the cache\n";
}

TEST(BatchCacheTest, EveryInputChangedInTurnIsCheckedAgain) {
  std::map<std::string, std::string> dirs;
  for (const Change& c : kChanges) {
    dirs[c.id] = freshInputs(std::string("cache-") + c.id);
    writeFile(dirs[c.id] + "/run.ini", "[layers]\nallow = WALLS\n");
  }
  // Settled inputs: the run's index keeps the drawings, and is what a change must get past.
  sleep(3);
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.id);
    const std::string& dir = dirs[c.id];
    const Args before = c.make ? c.extra : Args{};
    const ToolRun first = run(dir, true, before);
    EXPECT_NE(first.err.find(keptNote(0)), std::string::npos) << first.err;
    Opened opened(dir, kInputs);
    const ToolRun second = run(dir, true, before);
    EXPECT_NE(second.err.find(keptNote(2)), std::string::npos) << second.err;
    EXPECT_EQ(opened.take(), std::vector<std::string>{}) << "kept by the index";
    if (c.make) c.make(dir);
    const ToolRun cached = run(dir, true, c.extra);
    const ToolRun fresh = run(dir, false, c.extra);
    unsetenv("KTCAD_MODULE");
    g_program = "ktstandards";
    EXPECT_NE(cached.err.find(keptNote(c.keptAfter)), std::string::npos) << cached.err;
    EXPECT_EQ(cached.status, fresh.status) << cached.err;
    EXPECT_EQ(cached.out, fresh.out);
  }
}

// A few drawings checked again add their records at the end of the run's index, where they
// stand for the drawings' earlier ones; past a quarter of records superseded the index is
// written anew. Either way the next run takes them from the index.
TEST(BatchCacheTest, AFewNewRecordsAreAddedToTheIndex) {
  const std::string dir = freshInputs("cache-append");
  std::vector<std::string> drawings;
  for (int i = 1; i <= 8; ++i) {
    drawings.push_back("p" + std::to_string(i) + ".dxf");
    writeFile(dir + "/" + drawings.back(), readFile(dir + "/plan.dxf"));
  }
  auto check = [&](const std::vector<std::string>& some) {
    Args args{"check", "--cache", "cache", "--format", "json"};
    args.insert(args.end(), some.begin(), some.end());
    return ktstandards(dir, args);
  };
  sleep(3);
  check(drawings);
  std::string index;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/cache")) {
    if (e.path().extension() == ".kti") index = e.path().string();
  }
  ASSERT_FALSE(index.empty());
  auto inode = [&] {
    struct stat st {};
    ::stat(index.c_str(), &st);
    return st.st_ino;
  };
  for (const char* d : {"p1.dxf", "p2.dxf", "p3.dxf"}) {
    sameSizeEdit(dir + "/" + d, "\nWALLS\n", "\nWALLZ\n");
  }
  sleep(3);  // a record is kept for a drawing that has settled
  struct Step {
    const char* drawing;
    bool added;  // false: the index written anew
  };
  for (const Step& step : {Step{"p1.dxf", true}, Step{"p2.dxf", true}, Step{"p3.dxf", false}}) {
    SCOPED_TRACE(step.drawing);
    const auto before = inode();
    const std::uintmax_t size = std::filesystem::file_size(index);
    EXPECT_NE(check({step.drawing}).err.find("0 of 1 drawings"), std::string::npos);
    EXPECT_EQ(inode() == before, step.added);
    if (step.added) {
      EXPECT_GT(std::filesystem::file_size(index), size);
    }
    Opened opened(dir, {step.drawing});
    EXPECT_NE(check({step.drawing}).err.find("1 of 1 drawings"), std::string::npos);
    EXPECT_EQ(opened.take(), std::vector<std::string>{});
  }
  Opened opened(dir, drawings);
  const ToolRun cached = check(drawings);
  EXPECT_EQ(opened.take(), std::vector<std::string>{});
  EXPECT_NE(cached.err.find("8 of 8 drawings from the cache"), std::string::npos) << cached.err;
  Args fresh{"check", "--format", "json"};
  fresh.insert(fresh.end(), drawings.begin(), drawings.end());
  EXPECT_EQ(cached.out, ktstandards(dir, fresh).out);
}

// A run whose drawings the cache keeps starts no module: what the check file's rules need is
// settled by what the drawings found. A translation rule that no drawing found is a fault
// only in a category the module enables: that run starts it, and tells the fault as a run
// without the cache does.
TEST(BatchCacheTest, TheModuleStartsOnlyWhenTheRunNeedsIt) {
  struct ModuleCase {
    const char* id;
    const char* checkFile;  // empty: none
    bool starts;
  };
  const ModuleCase cases[] = {
      {"no-check-file", "", false},
      {"every-rule-found", "[layers]\nWALL* = A-WALL\n", false},
      {"a-rule-found-by-none", "[layers]\nWALL* = A-WALLS\n", true},
  };
  std::map<std::string, std::string> dirs;
  for (const ModuleCase& c : cases) {
    dirs[c.id] = freshInputs(std::string("cache-start-") + c.id);
    std::filesystem::copy_file(std::string(KT_BINARY_DIR) + "/bin/libKtStandards.so",
                               dirs[c.id] + "/libKtStandards.so");
    if (*c.checkFile) writeFile(dirs[c.id] + "/run.ini", c.checkFile);
  }
  sleep(3);
  for (const ModuleCase& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string& dir = dirs[c.id];
    setenv("KTCAD_MODULE", (dir + "/libKtStandards.so").c_str(), 1);
    const Args extra = *c.checkFile ? Args{"--config", "run.ini"} : Args{};
    run(dir, true, extra);
    Opened opened(dir, {"libKtStandards.so"});
    const ToolRun cached = run(dir, true, extra);
    const std::vector<std::string> opens = opened.take();
    const ToolRun fresh = run(dir, false, extra);
    unsetenv("KTCAD_MODULE");
    EXPECT_NE(cached.err.find(keptNote(2)), std::string::npos) << cached.err;
    EXPECT_EQ(!opens.empty(), c.starts);
    EXPECT_EQ(cached.status, fresh.status);
    EXPECT_EQ(cached.out, fresh.out);
    EXPECT_EQ(cached.err.substr(cached.err.find(keptNote(2)) + keptNote(2).size()),
              fresh.err);
  }
}

// The standards files given are read once a drawing is to be checked: a run the cache gives
// whole opens none of them; one that cannot be used is refused with the cache as without it.
TEST(BatchCacheTest, GivenStandardsFilesAreReadOnlyWhenADrawingIsChecked) {
  const std::string dir = freshInputs("cache-given-standards");
  sleep(3);
  const Args given{"--standards", "office.dxf"};
  run(dir, true, given);
  Opened opened(dir, {"office.dxf"});
  const ToolRun cached = run(dir, true, given);
  EXPECT_EQ(opened.take(), std::vector<std::string>{});
  EXPECT_EQ(cached.err, keptNote(2)) << "nothing else on standard error";
  EXPECT_EQ(cached.out, run(dir, false, given).out);
  const Args broken{"--standards", "broken.dxf"};
  const ToolRun refused = run(dir, true, broken);
  const ToolRun plain = run(dir, false, broken);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, plain.err);
  EXPECT_NE(refused.err.find("broken.dxf"), std::string::npos) << refused.err;
}

// The words of reports come from the translations too (English's plural forms): a program
// of its own folder, whose translation file alone changes, checks every drawing again.
TEST(BatchCacheTest, AChangedTranslationIsCheckedAgain) {
  const std::string dir = freshInputs("cache-translation");
  const std::string bin = std::string(KT_BINARY_DIR) + "/bin";
  std::filesystem::create_directories(dir + "/bin/translations");
  for (const auto& e : std::filesystem::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name == "ktstandards" || name == "translations") continue;
    std::filesystem::create_symlink(e.path(), dir + "/bin/" + name);
  }
  std::filesystem::copy_file(bin + "/ktstandards", dir + "/bin/ktstandards");
  for (const auto& e : std::filesystem::directory_iterator(bin + "/translations")) {
    std::filesystem::copy_file(e.path(), dir + "/bin/translations/" +
                                             e.path().filename().string());
  }
  g_program = dir + "/bin/ktstandards";
  sleep(3);
  run(dir, true);
  EXPECT_NE(run(dir, true).err.find(keptNote(2)), std::string::npos);
  // One letter of English's plural of "object", in the file's UTF-16: another wording.
  const std::string qm = dir + "/bin/translations/ktstandards_en.qm";
  std::string text = readFile(qm);
  const std::string objects("\0o\0b\0j\0e\0c\0t\0s", 14);
  const std::size_t at = text.find(objects);
  ASSERT_NE(at, std::string::npos);
  text[at + 13] = 'z';
  writeFile(qm, text);
  const ToolRun cached = run(dir, true);
  const ToolRun fresh = run(dir, false);
  g_program = "ktstandards";
  EXPECT_NE(cached.err.find(keptNote(0)), std::string::npos) << cached.err;
  EXPECT_EQ(cached.status, fresh.status);
  EXPECT_EQ(cached.out, fresh.out);
}

}  // namespace
}  // namespace kt::test::batch
