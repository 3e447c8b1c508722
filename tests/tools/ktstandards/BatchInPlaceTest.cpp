// ktstandards fix --in-place and the file system: modes, owners, links, read-only drawings,
// one file under two names, unchanged drawings and temporaries left by killed runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

struct stat statOf(const std::string& path, bool follow = true) {
  // Starting from zeros gives a path that does not exist the mode 0, which none of the expected
  // modes below equals.
  struct stat st {};
  if (follow) ::stat(path.c_str(), &st);
  else ::lstat(path.c_str(), &st);
  return st;
}

// Gives the host part of the temporary file name that the stale-temporary case plants. It has to
// be spelled as the program spells it, or the file would not count as one of this host.
std::string hostName() {
  char buf[256] = {};
  ::gethostname(buf, sizeof buf - 1);
  // The call above is given one byte less than the buffer holds, so the last byte stays zero and
  // the string ends even when a long name is cut.
  std::string h(buf);
  for (char& c : h) {
    // A slash cannot stand in a file name, and the dash separates the fields of the temporary
    // name. A host build-01 becomes build_01, as in .site.dxf.ktsave-build_01-4194305-AbCdEf.tmp.
    if (c == '/' || c == '-') c = '_';
  }
  return h;
}

// One run in a fresh folder. The test reads site.dxf, calls setup unless it is null, runs the
// program with args, compares status and err, and then calls expect.
struct InPlaceCase {
  const char* id;
  std::function<void(const std::string& dir)> setup;
  Args args;
  int status;
  const char* err;  // a part of standard error; "" when it must be empty
  // What must hold afterwards; `fixed` is site.dxf as a fix writes it, `original` as it was.
  std::function<void(const std::string& dir, const std::string& original,
                     const std::string& fixed)> expect;
};

const InPlaceCase kCases[] = {
    {"private-drawing-stays-private",
     [](const std::string& dir) { ::chmod((dir + "/site.dxf").c_str(), 0600); },
     {"fix", "--in-place", "site.dxf"}, 1, "",
     [](const std::string& dir, const std::string&, const std::string& fixed) {
       EXPECT_EQ(readFile(dir + "/site.dxf"), fixed);
       // The mask drops the file type and keeps the permission bits with setuid, setgid and
       // sticky. A replacement file created with wider default permissions would open a private
       // drawing to others and fail here.
       EXPECT_EQ(statOf(dir + "/site.dxf").st_mode & 07777, 0600u);
     }},
    {"read-only-drawing-is-refused",
     [](const std::string& dir) { ::chmod((dir + "/site.dxf").c_str(), 0444); },
     {"fix", "--in-place", "site.dxf"}, 2, "site.dxf: is read-only",
     [](const std::string& dir, const std::string& original, const std::string&) {
       // Root may write to a file of mode 0444, so when the tests run as root the refusal has to
       // come from the program and not from a failed open.
       EXPECT_EQ(readFile(dir + "/site.dxf"), original);
       EXPECT_EQ(statOf(dir + "/site.dxf").st_mode & 07777, 0444u);
     }},
    {"link-is-written-through",
     [](const std::string& dir) {
       ASSERT_EQ(::symlink("site.dxf", (dir + "/link.dxf").c_str()), 0);
     },
     {"fix", "--in-place", "link.dxf"}, 1, "",
     [](const std::string& dir, const std::string&, const std::string& fixed) {
       // Following the link would show the mode of site.dxf, hence follow = false. A save that
       // renamed a new file over link.dxf would have replaced the link with a regular file.
       EXPECT_TRUE(S_ISLNK(statOf(dir + "/link.dxf", false).st_mode)) << "still a link";
       EXPECT_EQ(readFile(dir + "/site.dxf"), fixed) << "its file is fixed";
     }},
    // One file under two names is one drawing: fixed once, through its first name.
    {"one-file-under-two-names",
     [](const std::string& dir) {
       ASSERT_EQ(::symlink("site.dxf", (dir + "/link.dxf").c_str()), 0);
     },
     {"fix", "--in-place", "site.dxf", "link.dxf"}, 1,
     "note: site.dxf and link.dxf are one drawing; it is checked once",
     [](const std::string& dir, const std::string&, const std::string& fixed) {
       EXPECT_EQ(readFile(dir + "/site.dxf"), fixed);
       EXPECT_TRUE(S_ISLNK(statOf(dir + "/link.dxf", false).st_mode)) << "still a link";
     }},
    {"nothing-to-fix-is-not-rewritten", nullptr,
     {"fix", "--in-place", "ignored-only.dxf"}, 0, "",
     [](const std::string& dir, const std::string&, const std::string&) {
       (void)dir;  // the inode and time are compared by the loop below
     }},
    {"stale-temporary-is-removed",
     [](const std::string& dir) {
       // Left by a killed run of this host: pid 2^22 + 1 is above any pid Linux hands out.
       writeFile(dir + "/.site.dxf.ktsave-" + hostName() + "-4194305-AbCdEf.tmp", "partial");
     },
     {"fix", "--in-place", "site.dxf"}, 1, "",
     [](const std::string& dir, const std::string&, const std::string& fixed) {
       // That the planted file is gone is checked by the search for .tmp in the loop below.
       EXPECT_EQ(readFile(dir + "/site.dxf"), fixed);
     }},
    {"stale-temporary-of-another-drawing-is-removed",
     [](const std::string& dir) {
       writeFile(dir + "/.plan.dxf.ktsave-" + hostName() + "-4194305-AbCdEg.tmp", "partial");
     },
     {"check", "site.dxf"}, 1, "",
     [](const std::string& dir, const std::string& original, const std::string&) {
       EXPECT_EQ(readFile(dir + "/site.dxf"), original);
     }},
    {"hard-linked-drawing-is-not-fixed-in-place",
     [](const std::string& dir) {
       ASSERT_EQ(::link((dir + "/site.dxf").c_str(), (dir + "/site-copy.dxf").c_str()), 0);
     },
     {"fix", "--in-place", "plan.dxf", "site.dxf"}, 2,
     "site.dxf: the drawing has 2 names (hard links); fixing it in place would leave the "
     "others with the drawing as it was",
     [](const std::string& dir, const std::string& original, const std::string&) {
       EXPECT_EQ(readFile(dir + "/site.dxf"), original);
       EXPECT_EQ(statOf(dir + "/site.dxf").st_nlink, 2u) << "still one file with two names";
     }},
    {"output-dir-that-is-a-file",
     nullptr, {"fix", "--output-dir", "plan.dxf", "site.dxf"}, 2,
     "--output-dir plan.dxf: is a file, not a folder",
     [](const std::string& dir, const std::string& original, const std::string&) {
       EXPECT_EQ(readFile(dir + "/site.dxf"), original);
     }},
};

TEST(BatchInPlaceTest, InPlaceFixesKeepWhatTheFileSystemKnows) {
  // site.dxf as a fix writes it, from a copy that no case touches.
  std::string reference = freshInputs("inplace-reference");
  // Every case that expects a fix compares with this file, so there is no point in going on
  // without it.
  ASSERT_EQ(ktstandards(reference, {"fix", "site.dxf"}).status, 1);
  const std::string fixed = readFile(reference + "/site.fixed.dxf");
  for (const InPlaceCase& c : kCases) {
    SCOPED_TRACE(c.id);
    std::string dir = freshInputs(std::string("inplace-") + c.id);
    const std::string original = readFile(dir + "/site.dxf");
    if (c.setup) c.setup(dir);
    // Taken after setup, so only the run itself can cause a difference. A save by rename would
    // give the file a new inode; a write into the same file would change its time.
    struct stat before = statOf(dir + "/ignored-only.dxf");
    ToolRun run = ktstandards(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // An empty string has the terminating zero as its first character. Such a case demands an
    // empty standard error, not just one that contains "".
    if (*c.err) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    c.expect(dir, original, fixed);
    struct stat after = statOf(dir + "/ignored-only.dxf");
    EXPECT_EQ(after.st_ino, before.st_ino) << "ignored-only.dxf was rewritten";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // This holds for refused runs as well, and in the stale-temporary case it proves that the file
    // planted by setup was removed.
    for (const std::string& f : filesUnder(dir)) {
      EXPECT_EQ(f.find(".tmp"), std::string::npos) << "a temporary file stayed: " << f;
    }
  }
}

// Another program holds the drawing's lock (a fix of it, a save of it by ktcad): the run
// leaves it alone and says so, and fixes it once the lock is let go.
TEST(BatchInPlaceTest, ADrawingLockedByAnotherProgramIsLeftAlone) {
  std::string dir = freshInputs("inplace-locked");
  const std::string path = dir + "/site.dxf";
  const std::string original = readFile(path);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    ::close(go[1]);
    int fd = ::open(path.c_str(), O_RDONLY);
    if (::flock(fd, LOCK_EX) != 0) ::_exit(1);
    char c;
    (void)::read(go[0], &c, 1);  // until the test lets go
    ::_exit(0);
  }
  ::close(go[0]);
  // The holder has the lock once this process cannot take it.
  for (int i = 0; i < 500; ++i) {
    int fd = ::open(path.c_str(), O_RDONLY);
    bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (taken) break;
    ::usleep(10000);
  }
  ToolRun refused = ktstandards(dir, {"fix", "--in-place", "plan.dxf", "site.dxf"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("site.dxf: is being changed by another program (it holds the "
                             "file's lock)"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("nothing was written"), std::string::npos) << refused.err;
  EXPECT_EQ(readFile(path), original);
  ::close(go[1]);
  ::waitpid(holder, nullptr, 0);
  ToolRun fixed = ktstandards(dir, {"fix", "--in-place", "site.dxf"});
  EXPECT_EQ(fixed.status, 1) << fixed.err;
  EXPECT_NE(readFile(path), original);
}

TEST(BatchInPlaceTest, OwnerAndGroupAreKept) {
  // The skip also returns from the test, so the chown below is reached by root alone.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::string dir = freshInputs("inplace-owner");
  ASSERT_EQ(::chown((dir + "/site.dxf").c_str(), 65534, 65534), 0);
  ASSERT_EQ(ktstandards(dir, {"fix", "--in-place", "site.dxf"}).status, 1);
  struct stat st = statOf(dir + "/site.dxf");
  // A new file made by root would belong to user 0. Finding 65534 here shows that the save carried
  // the owner over to the fixed drawing.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

}  // namespace
}  // namespace kt::test::batch
