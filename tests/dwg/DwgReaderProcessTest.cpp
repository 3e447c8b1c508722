// The reader process shared with forked children: they read what the parent reads without
// starting readers of their own, fall back to one when it is gone, and its socket goes with
// it.
#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "dwg/DwgReader.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kFiles[] = {"office-drawing-marked.dwg", "2018_Leader.dwg", "sample_2000.dwg"};

std::string dwgPath(const std::string& name) {
  return kt::test::sourcePath("tests/data/dwg/" + name);
}

// What the checks see of a drawing's layers and line styles, as one line.
std::string digest(const OdDbDatabasePtr& db) {
  std::string out;
  for (OdDbObjectId id : {db->getLayerTableId(), db->getLinetypeTableId(),
                          db->getTextStyleTableId(), db->getDimStyleTableId()}) {
    OdSmartPtr<OdDbSymbolTable> table = id.openObject();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      OdDbSymbolTableRecordPtr r = it->getRecord();
      out += r->getName().utf8();
      if (auto layer = OdDbLayerTableRecord::cast(r.get())) {
        out += "=" + std::to_string(layer->color().colorIndex()) + "/" +
               std::to_string(static_cast<int>(layer->lineWeight()));
      }
      out += ";";
    }
  }
  return out;
}

// The processes this one started and that still run.
int childProcesses() {
  std::ifstream in("/proc/self/task/" + std::to_string(::getpid()) + "/children");
  int n = 0;
  for (std::string pid; in >> pid;) ++n;
  return n;
}

int foldersStartingWith(const std::string& dir, const std::string& prefix) {
  int n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) n += std::string(e->d_name).rfind(prefix, 0) == 0;
    ::closedir(d);
  }
  return n;
}

// Runs `job` in a forked child; its text comes back ("" for success).
// With `go`, the child first waits for a byte on it.
std::string inChild(const std::function<std::string()>& job, int go = -1,
                    const std::function<void()>& whileItWaits = nullptr) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    char c;
    if (go >= 0) (void)!::read(go, &c, 1);
    std::string text;
    try {
      text = job();
    } catch (const OdError& e) {
      text = "OdError: " + e.description().utf8();
    }
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  if (whileItWaits) whileItWaits();
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) text += " (the child did not end by itself)";
  return text;
}

// Sets XDG_RUNTIME_DIR (where the reader's socket goes) for one test.
class RuntimeDir {
 public:
  explicit RuntimeDir(const std::string& dir) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_had = old != nullptr;
    if (old) m_old = old;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  ~RuntimeDir() {
    if (m_had) ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST(DwgReaderProcess, ForkedChildrenReadThroughTheParentsReader) {
  const std::string runtime = kt::test::scratchDir("dwg-shared");
  RuntimeDir env(runtime);
  kt::dwg::stopReader();
  kt::dwg::startReader(true);
  std::map<std::string, std::string> want;
  for (const char* f : kFiles) want[f] = digest(kt::dwg::readDwgFile(dwgPath(f)));
  EXPECT_EQ(1, foldersStartingWith(runtime, "ktdwg-"));
  EXPECT_EQ(1, childProcesses());

  std::vector<std::string> results;
  for (int child = 0; child < 3; ++child) {
    results.push_back(inChild([&] {
      std::string faults;
      // Each child in its own order, so that their reads overlap in the reader.
      for (int k = 0; k < 3; ++k) {
        const char* f = kFiles[(k + child) % 3];
        if (digest(kt::dwg::readDwgFile(dwgPath(f))) != want[f]) faults += f + std::string(" ");
      }
      if (childProcesses() != 0) faults += "a reader of its own was started";
      return faults;
    }));
  }
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ("", results[i]) << "child " << i;

  kt::dwg::stopReader();
  EXPECT_EQ(0, foldersStartingWith(runtime, "ktdwg-"));
  EXPECT_EQ(0, childProcesses());
}

TEST(DwgReaderProcess, ChildStartsItsOwnReaderWhenTheSharedOneIsGone) {
  const std::string runtime = kt::test::scratchDir("dwg-shared-gone");
  RuntimeDir env(runtime);
  kt::dwg::stopReader();
  kt::dwg::startReader(true);
  const std::string want = digest(kt::dwg::readDwgFile(dwgPath(kFiles[0])));
  int go[2];
  ASSERT_EQ(0, ::pipe(go));
  const std::string result = inChild(
      [&] {
        std::string text;
        if (digest(kt::dwg::readDwgFile(dwgPath(kFiles[0]))) != want) text = "read otherwise";
        if (childProcesses() != 1) text += " no reader of its own";
        kt::dwg::stopReader();
        return text;
      },
      go[0],
      [&] {
        // The child reads once the parent has ended the reader.
        kt::dwg::stopReader();
        (void)!::write(go[1], "x", 1);
      });
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_EQ("", result);
  EXPECT_EQ(0, foldersStartingWith(runtime, "ktdwg-"));
}

}  // namespace
