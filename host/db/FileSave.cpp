// Saving over a file: a temporary beside it with its mode and owner, checked, then renamed.
#include "db/FileSave.h"

#include "db/OdError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kt::save {
namespace {

// Replaces a file by writing the new bytes to a temporary in the same folder and renaming it over
// the target, so a reader of that name finds either the old contents or the new. A save first
// resolves links with saveTarget, tests the result with checkReplaceable, then passes the path
// from writeTempBeside to replaceWith. FileIdentity values taken when the file was read let
// replaceWith notice a change made meanwhile. Temporaries are also kept in a process-wide list,
// which the signal handler walks to delete them. Refusals and system errors leave through this
// function as OdError(eFileWriteError).
[[noreturn]] void fail(const std::string& file, const std::string& what, int error = 0) {
  std::string text = file + ": " + what;
  if (error) text += " (" + std::string(std::strerror(error)) + ")";
  throw OdError(eFileWriteError, OdString(text));
}

// "plan.dwg" gives ".", "/plan.dwg" gives "/" and "/a/plan.dwg" gives "/a", so the result can
// always be opened as a folder.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hostName() {
  char buf[256] = {};
  // The length passed is one less than the buffer, so the last byte stays zero even if a long name
  // is cut without a terminator.
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "host";
  std::string h(buf);
  for (char& c : h) {
    // A slash cannot stand in a file name, and '-' separates the host, process id and random part
    // of a temporary's name.
    if (c == '/' || c == '-') c = '_';
  }
  return h;
}

// What new files get: read from the kernel rather than set and reset (umask() is
// process-wide and other threads may be making files).
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // The mask is octal text after the six characters of "Umask:". A mask of 022 gives 0666 &
      // ~022 = 0644.
      return static_cast<mode_t>(0666 & ~std::strtol(line.c_str() + 6, nullptr, 8));
    }
  }
  return 0644;
}

// The process whose temporaries these are, by the number in their names: this one, or the
// one this process hands them to.
std::atomic<long> g_owner{0};
long temporaryOwner() {
  long owner = g_owner.load();
  return owner > 0 ? owner : static_cast<long>(::getpid());
}

// ".NAME.ktsave-HOST-": every temporary of one target on one host begins so.
std::string tempPrefix(const std::string& target) {
  return "." + baseName(target) + ".ktsave-" + hostName() + "-";
}

// Removes the temporaries in `folder`, of any file of it, whose process (of this host) is
// gone: a run killed while saving leaves one, and only a later run can tell that it is stale.
void removeStaleIn(const std::string& folder) {
  const std::string mark = ".ktsave-" + hostName() + "-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] != '.') continue;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    std::size_t at = name.rfind(mark);
    if (at == std::string::npos || at == 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + at + mark.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    if (pid == ::getpid() || pid == temporaryOwner()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlink((folder + "/" + name).c_str());
}

// The temporaries made by this process, for the signal handler: a list only ever pushed
// to at its head, whose nodes are never freed, so the handler may walk it at any time.
struct TempNode {
  char* path;
  TempNode* next;
};
std::atomic<TempNode*> g_temps{nullptr};

void remember(const std::string& path) {
  auto* node = new TempNode{::strdup(path.c_str()), nullptr};
  node->next = g_temps.load();
  // A failed exchange loads the current head into node->next, so the empty loop simply retries
  // until the node is linked in front of it.
  while (!g_temps.compare_exchange_weak(node->next, node)) {
  }
}

// Only calls a signal handler may make.
void unlinkAll() {
  for (TempNode* n = g_temps.load(); n; n = n->next) {
    if (n->path) ::unlink(n->path);
  }
}

extern "C" void removeTempsAndDie(int sig) {
  unlinkAll();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Flushes the folder entry, so that the rename itself survives a power loss. Errors are ignored
// because the new file is already in place by then.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace {
FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  // Seconds are widened to 64 bits before multiplying: 2 s and 5 ns become 2000000005.
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}
}  // namespace

FileIdentity FileIdentity::of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileIdentity();
  return identityOf(st);
}

FileIdentity FileIdentity::of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FileIdentity();
  return identityOf(st);
}

std::string FileIdentity::text() const {
  if (!exists) return std::string();
  return std::to_string(device) + ":" + std::to_string(inode) + ":" + std::to_string(size) +
         ":" + std::to_string(mtimeNs);
}

FileIdentity FileIdentity::parse(const std::string& text) {
  FileIdentity id;
  unsigned long long d = 0, i = 0;
  long long s = 0, m = 0;
  char rest = 0;
  // The extra %c catches trailing text: "1:2:3:4" converts four values and is accepted, "1:2:3:4x"
  // converts five and "1:2:3" three, and both are refused.
  if (std::sscanf(text.c_str(), "%llu:%llu:%lld:%lld%c", &d, &i, &s, &m, &rest) != 4) return id;
  id.exists = true;
  id.device = d;
  id.inode = i;
  id.size = s;
  id.mtimeNs = m;
  return id;
}

// Needed because rename replaces a link itself, not the file it points to.
std::string saveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) {
    // A link to a file not made yet: the save makes the file it names.
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink(path.c_str(), buf.data(), PATH_MAX);
    if (n <= 0) return path;
    // readlink adds no terminator, so the length comes from n. A relative link counts from its own
    // folder: "/a/cur.dwg" pointing to "v2.dwg" gives "/a/v2.dwg".
    std::string to(buf.data(), static_cast<std::size_t>(n));
    return to[0] == '/' ? to : folderOf(path) + "/" + to;
  }
  std::string out(resolved);
  std::free(resolved);
  return out;
}

void checkReplaceable(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) fail(target, "cannot be saved", errno);
    std::string folder = folderOf(target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      fail(target, "cannot be saved: its folder " + folder + " cannot be written", errno);
    }
    return;
  }
  if (S_ISDIR(st.st_mode)) fail(target, "is a folder, not a drawing");
  // A file nobody may write is read-only to us too, whoever runs this.
  if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
    fail(target, "is read-only; it is not written");
  }
  // Write permission on the file is not enough, since the save creates a temporary in the folder
  // and renames it there.
  std::string folder = folderOf(target);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    fail(target, "cannot be saved: its folder " + folder + " cannot be written", errno);
  }
}

TempFile createTempBeside(const std::string& target) {
  removeStaleIn(folderOf(target));
  TempFile t;
  std::string folder = folderOf(target);
  std::string name = folder + "/" + tempPrefix(target) + std::to_string(temporaryOwner()) +
                     "-XXXXXX.tmp";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkstemps(buf.data(), 4);
  if (fd < 0) fail(target, "cannot make a temporary file in " + folder, errno);
  t.fd = fd;
  t.path = buf.data();
  remember(t.path);
  auto undo = [&](const std::string& what, int error) {
    ::close(fd);
    ::unlink(t.path.c_str());
    fail(target, what, error);
  };
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // Owner and group first: changing them clears the set-id bits the mode then restores.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      undo("cannot keep its owner and group; it is not written", errno);
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) undo("cannot keep its permissions", errno);
  } else if (::fchmod(fd, newFileMode()) != 0) {
    undo("cannot set the permissions of a new file", errno);
  }
  return t;
}

void removeTemporaries() { unlinkAll(); }

void removeStaleTemporaries(const std::string& folder) { removeStaleIn(folder); }

void handTemporariesTo(long owner) { g_owner = owner; }

void removeTemporariesOnSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, &removeTempsAndDie);
}

std::string writeTempBeside(const std::string& target, std::string_view bytes) {
  TempFile t = createTempBeside(target);
  try {
    writeAll(t.fd, bytes, target);
  } catch (const OdError&) {
    ::close(t.fd);
    ::unlink(t.path.c_str());
    throw;
  }
  int error = ::fsync(t.fd) != 0 ? errno : 0;
  if (::close(t.fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(t.path.c_str());
    fail(target, "writing failed", error);
  }
  return t.path;
}

void replaceWith(const std::string& temp, const std::string& target,
                 const FileIdentity& expected) {
  // Without an expected identity, as for a new target, no comparison is made and the rename
  // replaces whatever is there.
  if (expected.exists) {
    FileIdentity now = FileIdentity::of(target);
    if (!now.unchangedSince(expected)) {
      ::unlink(temp.c_str());
      fail(target, now.exists ? "changed since it was read (another program saved it?); it "
                                "is not replaced"
                              : "was removed or renamed since it was read; it is not replaced");
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    // Kept before unlink, which may change errno.
    int e = errno;
    ::unlink(temp.c_str());
    fail(target, "the file could not be replaced", e);
  }
  syncFolder(folderOf(target));
}

namespace {
// The descriptor of this process a name stands for: /dev/stdout and the like, /dev/fd/N,
// /proc/self/fd/N; -1 for any other name.
int descriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    std::size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) != 0 || path.size() == n) continue;
    char* end = nullptr;
    long fd = std::strtol(path.c_str() + n, &end, 10);
    if (*end == '\0' && fd >= 0 && fd <= INT_MAX) return static_cast<int>(fd);
  }
  return -1;
}
}  // namespace

OutputPlace outputPlace(const std::string& path) {
  OutputPlace place;
  // A chain of links may end in a descriptor's name (a link to /dev/stdout).
  std::string name = path;
  for (int hop = 0; hop < 16; ++hop) {
    int fd = descriptorNamed(name);
    if (fd >= 0) {
      place.inPlace = true;
      place.fd = fd;
      place.path = path;
      return place;
    }
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink(name.c_str(), buf.data(), PATH_MAX);
    if (n <= 0) break;
    std::string to(buf.data(), static_cast<std::size_t>(n));
    name = to[0] == '/' ? to : folderOf(name) + "/" + to;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    place.inPlace = true;
    place.path = path;
    return place;
  }
  place.path = saveTarget(path);
  return place;
}

int openInPlace(const OutputPlace& place) {
  int fd = place.fd >= 0 ? ::fcntl(place.fd, F_DUPFD_CLOEXEC, 0)
                         : ::open(place.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(place.path, "cannot be written", errno);
  return fd;
}

void writeAll(int fd, std::string_view bytes, const std::string& shown) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(shown, "writing failed", n < 0 ? errno : EIO);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

unsigned linkCount(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_nlink) : 0u;
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the only descriptor lets the lock go
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

FileLock FileLock::take(const std::string& path) {
  // A holder replaces the file before it lets go of the lock: the lock taken then is on a
  // file that no longer has the name. A few rounds settle it; more mean a program that
  // keeps replacing the file without taking its lock.
  for (int round = 0; round < 8; ++round) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      throw OdError(eFileAccessErr, OdString(path + ": cannot be locked (" +
                                             std::strerror(e) + ")"));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) {
        throw OdError(eFileLocked,
                      OdString(path + ": is being changed by another program (it holds the "
                                      "file's lock); it is left alone, try again later"));
      }
      throw OdError(eFileAccessErr,
                    OdString(path + ": cannot be locked (" + std::strerror(e) + ")"));
    }
    if (FileIdentity::of(fd).sameFile(FileIdentity::of(path))) {
      FileLock lock;
      lock.m_fd = fd;
      return lock;
    }
    ::close(fd);
  }
  throw OdError(eFileLocked, OdString(path + ": is being replaced over and over by another "
                                             "program; it is left alone"));
}

bool sameContent(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  fa.seekg(0, std::ios::end);
  fb.seekg(0, std::ios::end);
  if (fa.tellg() != fb.tellg()) return false;
  fa.seekg(0);
  fb.seekg(0);
  std::vector<char> ba(1 << 16), bb(1 << 16);
  // Compares blocks of 65536 bytes: files of 100000 bytes take one full block and one of 34464.
  // The short read sets the end-of-file state that stops the loop, after its bytes have been
  // compared.
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace kt::save
