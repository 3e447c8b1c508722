// Fork-and-measure helpers shared by the benchmark programs.
#include "BenchChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The steady clock's epoch is arbitrary, so only the difference of two readings means anything;
// clock changes do not disturb it.
double wallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double toSeconds(const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; }

double cpuNow() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return toSeconds(ru.ru_utime) + toSeconds(ru.ru_stime);
}

long maxRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;  // KiB on Linux
}

// Decimal megabytes: 100000 KiB becomes 102.4 MB.
double kbToMb(long kb) { return kb * 1024.0 / 1e6; }

// The fixed-size record the child writes into the pipe.
struct Wire {
  // Plain arrays rather than std::string, because the record crosses the pipe as raw bytes and a
  // pointer into the child's heap would mean nothing in the parent.
  int ok;
  double seconds, cpu;
  long baselineKb, peakKb;
  long long items, bytes;
  char note[400];
  char error[600];
};

// Text too long for the field is cut and still terminated: a note keeps at most 399 characters.
void copyText(char* dst, std::size_t size, const std::string& src) {
  std::snprintf(dst, size, "%s", src.c_str());
}

// A pipe may accept only part of the data, so this goes on from where the last write stopped.
bool writeAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Returns less than n only at end of file or on an error; the caller compares the count to detect
// a child that died early.
std::size_t readAll(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

std::string describeStatus(int status) {
  if (WIFSIGNALED(status)) {
    return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "stopped";
}

pid_t waitFor(pid_t pid, int& status, rusage* ru) {
  pid_t r;
  do {
    r = ::wait4(pid, &status, 0, ru);
  } while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

void BenchStopwatch::start() {
  // The wall clock is read last here and first in stop(), which keeps the other readings out of
  // the measured wall time.
  m_baselineKb = maxRssKb();
  m_startCpu = cpuNow();
  m_startWall = wallNow();
}

void BenchStopwatch::stop() {
  m_seconds = wallNow() - m_startWall;
  m_cpu = cpuNow() - m_startCpu;
}

BenchRun runJobInChild(const BenchJob& job) {
  BenchRun run;
  int fds[2];
  if (::pipe(fds) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);  // or the child would flush the parent's buffered output again
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.error = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    Wire w{};
    try {
      BenchStopwatch sw;
      BenchJobOutput out = job(sw);
      // The stopwatch holds -1 until stop() is called, so a negative time means nothing was
      // measured.
      if (sw.seconds() < 0) throw std::logic_error("the job did not time a step");
      w.ok = 1;
      w.seconds = sw.seconds();
      w.cpu = sw.cpuSeconds();
      w.baselineKb = sw.baselineKb();
      w.items = out.items;
      w.bytes = out.bytes;
      copyText(w.note, sizeof w.note, out.note);
    } catch (const std::exception& e) {
      copyText(w.error, sizeof w.error, e.what());
    } catch (...) {
      copyText(w.error, sizeof w.error, "unknown exception");
    }
    // Read after the job has ended or thrown. The kernel's figure is a high-water mark, so memory
    // already freed still counts.
    w.peakKb = maxRssKb();
    const bool sent = writeAll(fds[1], &w, sizeof w);
    // No exit handlers or static destructors: they belong to the parent.
    ::_exit(sent ? 0 : 3);
  }

  ::close(fds[1]);
  // The parent's write end is closed by now, so a child that dies gives end of file here instead
  // of blocking the read forever.
  Wire w{};
  const std::size_t got = readAll(fds[0], &w, sizeof w);
  ::close(fds[0]);
  int status = 0;
  waitFor(pid, status, nullptr);
  if (got != sizeof w) {
    run.error = "child ended without a result: " + describeStatus(status);
    return run;
  }
  // A job that threw also sends a full record, with ok still 0 and the exception text in error.
  run.ok = w.ok != 0;
  run.error = w.error;
  run.seconds = w.seconds;
  run.cpuSeconds = w.cpu;
  run.baselineMb = kbToMb(w.baselineKb);
  run.peakMb = kbToMb(w.peakKb);
  run.out.items = w.items;
  run.out.bytes = w.bytes;
  run.out.note = w.note;
  return run;
}

BenchRun runCommand(const std::vector<std::string>& argv, int okStatus) {
  BenchRun run;
  if (argv.empty()) {
    run.error = "no command";
    return run;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int errPipe[2];
  if (::pipe(errPipe) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);
  const double t0 = wallNow();
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.error = std::string("fork: ") + std::strerror(errno);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    return run;
  }
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    ::execv(args[0], args.data());
    // Reached only when execv fails. The message goes into the stderr pipe and so ends up in the
    // parent's error text.
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    ::_exit(127);
  }
  ::close(errPipe[1]);
  // Keep only the tail of stderr: a traceback's last line says what went wrong.
  std::string err;
  char buf[4096];
  // Drained to end of file before waiting: a child blocked on a full pipe would never exit.
  for (;;) {
    const ssize_t r = ::read(errPipe[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    err.append(buf, static_cast<std::size_t>(r));
    // Trimming waits until 64 KiB is exceeded, so most reads move no data: at 66000 bytes the
    // first 61904 go and 4096 stay.
    if (err.size() > 65536) err.erase(0, err.size() - 4096);
  }
  ::close(errPipe[0]);
  int status = 0;
  rusage ru{};
  waitFor(pid, status, &ru);
  run.seconds = wallNow() - t0;
  run.cpuSeconds = toSeconds(ru.ru_utime) + toSeconds(ru.ru_stime);
  run.peakMb = kbToMb(ru.ru_maxrss);
  // No baseline can be taken inside an external program; -1 marks it as absent.
  run.baselineMb = -1;
  // With okStatus 1, exits 0 and 1 both pass; death by a signal fails whatever okStatus is.
  if (WIFEXITED(status) && WEXITSTATUS(status) <= okStatus) {
    run.ok = true;
    return run;
  }
  while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
  // Without a newline rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken.
  const std::size_t nl = err.rfind('\n');
  run.error = describeStatus(status) + (err.empty() ? "" : ": " + err.substr(nl + 1));
  return run;
}

std::string benchProgramDir() {
  char buf[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  return p.substr(0, p.rfind('/'));
}
