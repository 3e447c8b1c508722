// Saving and reading where the file system holds more than regular files: devices, pipes,
// descriptors, locks held by other processes, temporaries of killed runs, too little memory.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/FileSave.h"
#include "db/OdDbDatabase.h"
#include "db/OdError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kt::test::raisedBy;
using kt::test::readFile;

const std::string kSample = kt::test::corpusPath("openscad/example009.dxf");

std::string hostName() {
  char buf[256] = {};
  ::gethostname(buf, sizeof buf - 1);
  std::string h(buf);
  for (char& c : h) c = (c == '-' || c == '/') ? '_' : c;
  return h;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// What a pipe's reading end receives until every writer has closed it.
std::string drain(int fd) {
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// A process that holds the lock of `path` until `release` is written to; its pid.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;
  explicit LockHolder(const std::string& path) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);  // the parent's closing it is what lets go
      ::close(ready[0]);
      int fd = ::open(path.c_str(), O_RDONLY);
      char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      (void)::read(go[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    if (::read(ready[0], &c, 1) != 1 || c != 'y') pid = -1;
    release = go[1];
    for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
  }
  ~LockHolder() {
    if (release >= 0) ::close(release);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

// Outputs that are no regular files are written as they are: a rename over /dev/null would
// put a regular file in its place (for root), over a pipe would cut off its reader.
TEST(FileSaveTest, OutputsThatAreNoFilesAreWrittenAsTheyAre) {
  const std::string dir = kt::test::scratchDir("FileSaveTest.streams");
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kSample);
  const std::string bytes = readFile(kSample);
  ASSERT_LT(bytes.size(), 60000u) << "the pipe must hold it whole";

  struct Case {
    const char* id;
    std::string (*name)(const std::string& dir, int pipeIn);  // the path written to
  };
  const Case cases[] = {
      {"OUT-fifo", [](const std::string& d, int) { return d + "/fifo"; }},
      {"OUT-link-to-fifo", [](const std::string& d, int) { return d + "/to-fifo"; }},
      {"OUT-descriptor",
       [](const std::string&, int in) { return "/dev/fd/" + std::to_string(in); }},
      {"OUT-proc-descriptor",
       [](const std::string&, int in) { return "/proc/self/fd/" + std::to_string(in); }},
      {"OUT-link-to-descriptor", [](const std::string& d, int) { return d + "/to-fd"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::remove((dir + "/fifo").c_str());
    std::remove((dir + "/to-fifo").c_str());
    std::remove((dir + "/to-fd").c_str());
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", (dir + "/to-fifo").c_str()), 0);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::symlink(("/dev/fd/" + std::to_string(p[1])).c_str(), (dir + "/to-fd").c_str()),
              0);
    const std::string path = c.name(dir, p[1]);
    // Open for reading and writing, the pipe's buffer takes the drawing without a reader
    // having to wait: a save that replaced the pipe instead leaves it empty.
    const bool fifo = path.find("fifo") != std::string::npos;
    if (fifo) {
      ::close(p[0]);
      ::close(p[1]);
      p[0] = ::open((dir + "/fifo").c_str(), O_RDWR | O_NONBLOCK);
      p[1] = -1;
    }
    kt::test::Raised r = raisedBy([&] { db->writeDxfFile(path); });
    EXPECT_EQ(r.code, eOk) << r.text;
    if (p[1] >= 0) ::close(p[1]);
    ::fcntl(p[0], F_SETFL, O_NONBLOCK);
    std::string received = drain(p[0]);
    ::close(p[0]);
    EXPECT_TRUE(received == bytes) << received.size() << " bytes received";
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
  }
  // A device (a null device of this folder's own: a save that went wrong here must not
  // replace the machine's /dev/null). Only root may make one.
  const std::string null = dir + "/null";
  std::remove(null.c_str());
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    kt::test::Raised r = raisedBy([&] { db->writeDxfFile(null); });
    EXPECT_EQ(r.code, eOk) << r.text;
    struct stat st {};
    ASSERT_EQ(::stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still a device";
    EXPECT_TRUE(kt::save::outputPlace(null).inPlace);
  }
  EXPECT_EQ(kt::save::outputPlace("/dev/stdout").fd, STDOUT_FILENO);
  EXPECT_FALSE(kt::save::outputPlace(dir + "/new.dxf").inPlace) << "a new file is made whole";
}

TEST(FileSaveTest, WhatIsNoFileIsNotReadAsADrawing) {
  const std::string dir = kt::test::scratchDir("FileSaveTest.nofile");
  ASSERT_EQ(::mkfifo((dir + "/fifo.dxf").c_str(), 0600), 0);
  struct Case {
    const char* id;
    std::string path;
    const char* says;
  };
  // A pipe nobody writes to would keep the open waiting forever.
  const Case cases[] = {
      {"READ-fifo", dir + "/fifo.dxf", "is not a file but a device, a pipe or a socket"},
      {"READ-device", "/dev/zero", "is not a file but a device, a pipe or a socket"},
      {"READ-folder", dir, "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    kt::test::Raised r = raisedBy([&] { OdDbDatabase::readDxfFile(c.path); });
    EXPECT_EQ(r.code, eFileAccessErr);
    EXPECT_NE(r.text.find(c.path + ": " + c.says), std::string::npos) << r.text;
  }
}

TEST(FileSaveTest, AFileAnotherProcessHoldsLockedIsLeftAlone) {
  const std::string dir = kt::test::scratchDir("FileSaveTest.locked");
  const std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, readFile(kSample));
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
  kt::test::addLayer(db, "NEW");
  {
    LockHolder other(path);
    ASSERT_GT(other.pid, 0);
    kt::test::Raised taken = raisedBy([&] { kt::save::FileLock::take(path); });
    EXPECT_EQ(taken.code, eFileLocked);
    EXPECT_NE(taken.text.find(path + ": is being changed by another program"),
              std::string::npos)
        << taken.text;
    kt::test::Raised saved = raisedBy([&] { db->writeDxfFile(path); });
    EXPECT_EQ(saved.code, eFileLocked) << saved.text;
    EXPECT_TRUE(readFile(path) == readFile(kSample)) << "nothing was saved over it";
  }
  // Let go: the save goes through, and holds the lock itself only while it saves.
  kt::test::Raised saved = raisedBy([&] { db->writeDxfFile(path); });
  EXPECT_EQ(saved.code, eOk) << saved.text;
  EXPECT_NE(readFile(path).find("\nNEW\n"), std::string::npos);
  EXPECT_TRUE(kt::save::FileLock::take(path).held());
}

// A holder renames the fixed file over the one it locked and lets go: who waited for the
// old file must lock the new one, else two fixes would both go ahead.
TEST(FileSaveTest, ALockIsTakenOnTheFileThatHasTheNameNow) {
  const std::string dir = kt::test::scratchDir("FileSaveTest.successor");
  const std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, "old");
  LockHolder onOld(path);
  ASSERT_GT(onOld.pid, 0);
  kt::test::writeFile(path + ".new", "new");
  ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
  kt::save::FileLock lock = kt::save::FileLock::take(path);
  ASSERT_TRUE(lock.held());
  // Another process now finds the new file locked.
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(path.c_str(), O_RDONLY);
    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the new file is not locked";
}

// A run killed while saving cannot remove its temporary; the next save into the folder, of
// any of its files, does, while those of processes still running stay.
TEST(FileSaveTest, TemporariesOfKilledRunsGoWithTheNextSaveIntoTheFolder) {
  const std::string dir = kt::test::scratchDir("FileSaveTest.stale");
  const std::string h = hostName();
  // pid 2^22 + 1 is above any pid Linux hands out; the parent of this test runs.
  const std::string dead = dir + "/.other.dxf.ktsave-" + h + "-4194305-AbC123.tmp";
  const std::string live =
      dir + "/.other.dxf.ktsave-" + h + "-" + std::to_string(::getppid()) + "-AbC124.tmp";
  const std::string otherHost = dir + "/.other.dxf.ktsave-elsewhere-4194305-AbC125.tmp";
  for (const std::string& f : {dead, live, otherHost}) kt::test::writeFile(f, "partial");
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kSample);
  db->writeDxfFile(dir + "/drawing.dxf");
  EXPECT_FALSE(exists(dead));
  EXPECT_TRUE(exists(live)) << "its process still runs";
  EXPECT_TRUE(exists(otherHost)) << "a process of another machine may still run";

  // A worker's temporaries are its parent's: they stay while the parent runs.
  kt::test::writeFile(dead, "partial");
  pid_t child = ::fork();
  if (child == 0) {
    kt::save::handTemporariesTo(static_cast<long>(::getppid()));
    kt::save::TempFile t = kt::save::createTempBeside(dir + "/fixed.dxf");
    ::_exit(t.path.find("-" + std::to_string(::getppid()) + "-") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "named after the parent";
  kt::save::removeStaleTemporaries(dir);
  EXPECT_FALSE(exists(dead));
  int handedOver = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    handedOver += e.path().filename().string().rfind(".fixed.dxf.ktsave-", 0) == 0;
  }
  EXPECT_EQ(handedOver, 1) << "the worker's temporary is this process's to put in place";
}

// Four million points: the text is scanned ahead on threads, and the objects need far more
// memory than the text.
std::string manyPoints() {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 4000000; ++i) text += "  0\nPOINT\n";
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

// How a read of `text` ends in a child with room for what runs now, the text and `extra`
// bytes more: its wait status, exit 0 when it said "not enough memory to read the file",
// 1 when it read, 2 on another error, 3 when no limit could be set.
int readWithRoomFor(std::string text, rlim_t extra) {
  pid_t child = ::fork();
  if (child == 0) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
        text.size() + extra;
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    try {
      OdDbDatabase::readDxf(std::move(text), "big.dxf");
      ::_exit(1);
    } catch (const OdError& e) {
      bool said = e.code() == eOutOfMemory &&
                  std::string(e.what()) == "big.dxf: not enough memory to read the file";
      ::_exit(said ? 0 : 2);
    }
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child ? status : -1;
}

// Out of memory while reading is a reason like a damaged file, not the end of the program.
TEST(FileSaveTest, ReadingWithTooLittleMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit leaves";
#endif
  int status = readWithRoomFor(manyPoints(), 16u << 20);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read all the same, 2: another error, 3: no limit";
}

// Wherever the memory runs out (the threads scanning ahead, their stacks, the reader, the
// objects), the read says so or succeeds: a thread's failure once ended the program.
TEST(FileSaveTest, MemoryRunningOutAnywhereInTheReadIsSaidNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit leaves";
#endif
  const std::string text = manyPoints();
  int said = 0;
  for (rlim_t extra = 24u << 20; extra <= (600u << 20); extra += 24u << 20) {
    SCOPED_TRACE(std::to_string(extra >> 20) + " MB beyond the text");
    int status = readWithRoomFor(text, extra);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_LE(WEXITSTATUS(status), 1) << "2: another error, 3: no limit";
    said += WEXITSTATUS(status) == 0;
  }
  EXPECT_GT(said, 0) << "no limit was tight enough to test anything";
}

}  // namespace
