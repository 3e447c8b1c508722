// Child processes, input copies and golden files for the batch checker's tests.
#include "BatchTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "BatchCases.h"
#include "support/TestData.h"

namespace kt::test::batch {

namespace fs = std::filesystem;

namespace {

const std::string kInputs = "tests/tools/ktstandards/data";
// Used twice: as the children's SOURCE_DATE_EPOCH and as the modification time of the copied
// inputs.
const time_t kFixedTime = 1767225600;  // 2026-01-01 00:00 UTC

// The value must be exactly "1"; with any other, golden files are compared and not written.
bool updating() {
  const char* v = std::getenv("KT_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

// The pointers lead into storage, which must outlive the exec call and stay unchanged until then.
// They are taken after the last insertion, because a growing vector moves its strings. The closing
// nullptr is the end mark execv needs.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args,
                          std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// A child ended by a signal has no exit status and gives -1, which no normal exit can give.
int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// In a sanitizer build the leak checker lists the suppressions it used on standard error,
// which is not the program's output; a leak still shows (as its report and exit status).
// The time reports show is fixed, as reproducible builds fix it, so that golden files hold.
void childEnvironment() {
  // Called in the child after the fork, so the test process keeps its own environment.
  setenv("SOURCE_DATE_EPOCH", std::to_string(kFixedTime).c_str(), 1);
  if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
    setenv("LSAN_OPTIONS", (std::string(lsan) + ":print_suppressions=0").c_str(), 1);
  }
}

// Reads both pipes until the child closes them (neither may fill up and stall it).
void drain(int outFd, int errFd, ToolRun& run) {
  std::vector<pollfd> fds{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A drained pipe stays in the array as -1, which poll skips, so that index i still matches
      // its sink. Any event leads to a read, not just POLLIN: a hang-up with no data left must be
      // read as end of file to close the pipe.
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[8192];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ToolRun runPath(const std::string& program, const std::string& dir,
                const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  std::vector<char*> argv = argvOf(program, args, storage);
  ToolRun run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    run.err = "cannot make pipes";
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // As in a shell, 126 and 127 mark a program that could not be started: here, no such folder
    // and a failed exec. _exit leaves the exit handlers and buffered output copied from the test
    // process alone.
    if (chdir(dir.c_str()) != 0) _exit(126);
    childEnvironment();
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must let go of its write ends before draining; otherwise the pipes never reach end
  // of file and drain waits forever.
  close(out[1]);
  close(err[1]);
  drain(out[0], err[0], run);
  int raw = 0;
  // Waiting comes after draining, since a child blocked on a full pipe would never exit.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = statusOf(raw);
  return run;
}

}  // namespace

// A name starting with a slash is taken as a path, any other as a program in the build's bin
// folder. The name must not be empty.
ToolRun runProgram(const std::string& name, const std::string& dir,
                   const std::vector<std::string>& args) {
  return runPath(name.front() == '/' ? name : std::string(KT_BINARY_DIR) + "/bin/" + name, dir,
                 args);
}

// The child's standard output and standard error are both the terminal, so they arrive mixed in
// run.out; run.err is set just when no terminal can be made.
ToolRun ktstandardsOnTerminal(const std::string& dir, const std::vector<std::string>& args) {
  std::string program = std::string(KT_BINARY_DIR) + "/bin/ktstandards";
  std::vector<std::string> storage;
  std::vector<char*> argv = argvOf(program, args, storage);
  ToolRun run;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) {
    run.err = "cannot make a terminal";
    return run;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    childEnvironment();
    execv(argv[0], argv.data());
    _exit(127);
  }
  char buf[8192];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      run.out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has gone
    }
  }
  close(master);
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = statusOf(raw);
  return run;
}

std::string freshInputs(const std::string& name) {
  static bool written = false;
  std::string source = sourcePath(kInputs);
  // In an update the inputs are rewritten in the source tree once per process, before the first
  // copy, so that later tests copy the new ones.
  if (updating() && !written) {
    writeInputs(source);
    written = true;
  }
  std::string dir = scratchDir("ktstandards/" + name);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(source)) {
    fs::path rel = fs::relative(e.path(), source);
    // The first component of the relative path decides, which drops the golden files' folder and
    // all that lies in it.
    if (*rel.begin() == "expected") continue;
    if (e.is_directory()) {
      fs::create_directories(fs::path(dir) / rel);
    } else {
      fs::copy_file(e.path(), fs::path(dir) / rel);
      // Reports name the modification times of standards files: the same for every copy.
      const timespec fixed[2] = {{kFixedTime, 0}, {kFixedTime, 0}};
      utimensat(AT_FDCWD, (fs::path(dir) / rel).c_str(), fixed, 0);
    }
  }
  return dir;
}

// Sorted, because directory iteration has no fixed order and callers compare two listings. Paths
// are relative to dir; folders themselves are not listed.
std::vector<std::string> filesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void expectGolden(const std::string& name, const std::string& actual) {
  std::string path = sourcePath(kInputs + "/expected/" + name);
  if (updating()) {
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, actual);
    return;
  }
  if (!fs::exists(path)) {
    ADD_FAILURE() << "no golden file " << path << " (run with KT_UPDATE_GOLDEN=1)";
    return;
  }
  std::string expected = readFile(path);
  if (expected == actual) return;
  // The first line that differs says more than two whole reports.
  std::size_t at = 0, line = 1;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  // The search for the line's start begins one before pos, so that a newline at pos ends the line
  // shown. With "ab\ncd" against "abx" the texts part at 2, and the lines shown are "ab" and
  // "abx". A last line without a newline is taken to the end of the text.
  auto lineAt = [](const std::string& s, std::size_t pos) {
    std::size_t begin = s.rfind('\n', pos == 0 ? 0 : pos - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return s.substr(begin, s.find('\n', begin) - begin);
  };
  ADD_FAILURE() << name << " differs from its golden file at line " << line
                << ":\n  expected: " << lineAt(expected, at)
                << "\n  actual:   " << lineAt(actual, at)
                << "\n(KT_UPDATE_GOLDEN=1 rewrites the golden files; review the diff)";
}

// The script gets the file as its first argument and runs in the file's folder, so file should be
// an absolute path. A failure comes back as text starting with "ERROR: ", so a caller comparing
// the result sees Python's own message. The script is removed in either case.
std::string python(const std::string& script, const std::string& file) {
  std::string path = file + ".check.py";
  writeFile(path, script);
  fs::path folder = fs::path(file).parent_path();
  ToolRun r = runPath("/usr/bin/python3", folder.string(), {path, file});
  fs::remove(path);
  if (r.status != 0) return "ERROR: " + r.out + r.err;
  return r.out;
}

}  // namespace kt::test::batch
