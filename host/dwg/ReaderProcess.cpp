// The DWG reader process and the requests to it: one node process per process of ours (or
// one for a process and the workers it forks), its start-up paid once.
#include "dwg/ReaderProcess.h"

#include "db/OdDbDimStyleTableRecord.h"
#include "dwg/DwgReader.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kt::dwg {

namespace {

// The program that runs the reader: $KT_NODE, else node on the PATH (Debian's nodejs).
std::string nodeProgram() {
  const char* env = std::getenv("KT_NODE");
  if (env && *env) return env;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/node";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

const char* kindName(kt::dimvars::Kind kind) {
  using K = kt::dimvars::Kind;
  switch (kind) {
    case K::I16: return "I16";
    case K::U16: return "U16";
    case K::U8: return "U8";
    case K::Bool: return "Bool";
    case K::Real: return "Real";
    case K::Angle: return "Angle";
    case K::Text: return "Text";
    case K::Block: return "Block";
    case K::TextStyle: return "TextStyle";
    case K::Linetype: return "Linetype";
    case K::Color: return "Color";
    case K::LineWeight: return "LineWeight";
    case K::Ours: return "Ours";
  }
  return "Ours";
}

// The dimension variables the database keeps, for the reader to bring each one from the
// DWG field of its name into its DXF group: the table stays the one place they are named.
const std::string& dimensionVariables() {
  static const std::string json = [] {
    std::size_t count = 0;
    const kt::dimvars::Def* defs = kt::dimvars::table(count);
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += ',';
      out += std::string("{\"name\":\"") + defs[i].name + "\",\"code\":" +
             std::to_string(defs[i].code) + ",\"kind\":\"" + kindName(defs[i].kind) +
             "\",\"headerCode\":" + std::to_string(defs[i].headerCode) + ",\"since\":" +
             std::to_string(static_cast<int>(kt::dimvars::firstVersion(defs[i]))) + "}";
    }
    return out + "]";
  }();
  return json;
}

// A listening socket in a folder only this user may enter, for the forked processes to
// reach the reader by; -1 when none could be made.
int listeningSocket(std::string& path, std::string& error) {
  std::string base;
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::strlen(v) < 80 && ::access(v, W_OK) == 0) {
      base = v;
      break;
    }
  }
  if (base.empty()) base = "/tmp";
  std::string dir = base + "/ktdwg-XXXXXX";
  if (!::mkdtemp(&dir[0])) {
    error = std::string("cannot make the reader's folder (") + std::strerror(errno) + ")";
    return -1;
  }
  path = dir + "/reader";
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 128) != 0) {
    error = std::string("cannot make the reader's socket (") + std::strerror(errno) + ")";
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
    path.clear();
    return -1;
  }
  return fd;
}

}  // namespace

void ReaderProcess::start(bool share) {
  if (share && !m_share) {
    // A reader that serves this process only is replaced by one that serves its children.
    if (m_pid > 0 && !m_ownsSocket) stop();
    m_share = true;
  }
  std::string error;
  if (m_fd < 0) connect(error);
}

bool ReaderProcess::ask(const std::string& word, const std::string& body, bool& ok,
                        std::string& answer, std::string& error) {
  if (m_fd < 0 && !connect(error)) return false;
  if (!m_greeted && !greet(error)) {
    stop();
    return false;
  }
  if (!send(word, body) || !receive(ok, answer)) {
    error = "the DWG reader stopped" + exitText();
    stop();
    return false;
  }
  return true;
}

void ReaderProcess::afterFork() {
  // Closing this process's copy leaves the parent's connection as it is.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pid = -1;
  m_greeted = false;
  m_ownsSocket = false;
  m_share = false;
}

void ReaderProcess::stop() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_greeted = false;
  if (m_pid > 0) {
    // Nothing is left for it to finish; waiting for it to end by itself costs seconds.
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  m_pid = -1;
  removeSocket();
}

void ReaderProcess::removeSocket() {
  if (m_ownsSocket && !m_socketPath.empty()) {
    ::unlink(m_socketPath.c_str());
    ::rmdir(m_socketPath.substr(0, m_socketPath.rfind('/')).c_str());
  }
  if (m_ownsSocket) m_socketPath.clear();
  m_ownsSocket = false;
}

bool ReaderProcess::connect(std::string& error) {
  // A forked process reads through its parent's reader while that one serves.
  if (!m_ownsSocket && !m_socketPath.empty()) {
    if (connectShared()) return true;
    m_socketPath.clear();
  }
  return spawn(error);
}

bool ReaderProcess::connectShared() {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_greeted = false;
  // The dimension variables go ahead: the answers are read with the first request's.
  if (send("VARS", dimensionVariables())) return true;
  ::close(fd);
  m_fd = -1;
  return false;
}

bool ReaderProcess::spawn(std::string& error) {
  std::string script = readerScript();
  if (script.empty()) {
    error = "the DWG reader is not installed (dwgread was not found beside the program)";
    return false;
  }
  std::string node = nodeProgram();
  if (node.empty()) {
    error = "the DWG reader needs node (the Debian package nodejs), which was not found";
    return false;
  }
  int listener = -1;
  std::string path;
  if (m_share) {
    listener = listeningSocket(path, error);
    // Without the socket each forked process starts a reader of its own: slower, not wrong.
    if (listener < 0) m_share = false;
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    error = std::string("the DWG reader could not be started (") + std::strerror(errno) + ")";
    if (listener >= 0) ::close(listener);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (listener >= 0) posix_spawn_file_actions_adddup2(&actions, listener, 3);
  // The library's code is compiled by the quick compiler only: recompiling what runs often
  // for speed costs more than it brings on drawings of common sizes, and fights the
  // workers for the cores. Each function is compiled and checked when first called, as
  // node 20 does by itself: node 18 (Debian 12's) would compile the whole library before
  // the first drawing, 0.2 s of every run, for the few functions a drawing calls. (A reader
  // that serves forked processes has those few compiled ahead, by a list it keeps.)
  std::vector<std::string> args = {node,
                                   "--liftoff-only",
                                   "--wasm-lazy-compilation",
                                   "--wasm-lazy-validation",
                                   "--stack-size=4000",
                                   script};
  if (listener >= 0) args.push_back("--listen=" + path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, node.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (listener >= 0) ::close(listener);
  if (rc != 0) {
    ::close(fds[0]);
    if (!path.empty()) {
      ::unlink(path.c_str());
      ::rmdir(path.substr(0, path.rfind('/')).c_str());
    }
    error = "the DWG reader could not be started (" + node + ": " + std::strerror(rc) + ")";
    return false;
  }
  m_fd = fds[0];
  m_pid = pid;
  m_greeted = false;
  if (listener >= 0) {
    m_socketPath = path;
    m_ownsSocket = true;
  }
  // The dimension variables go ahead: the answers are read with the first request's.
  if (!send("VARS", dimensionVariables())) {
    error = "the DWG reader did not start" + exitText();
    stop();
    return false;
  }
  return true;
}

bool ReaderProcess::greet(std::string& error) {
  bool ok = false;
  std::string answer;
  if (!receive(ok, answer) || !ok || !receive(ok, answer) || !ok) {
    error = "the DWG reader did not start" + exitText();
    return false;
  }
  m_greeted = true;
  return true;
}

bool ReaderProcess::send(const std::string& word, const std::string& body) {
  std::string message = word + " " + std::to_string(body.size()) + "\n" + body;
  const char* p = message.data();
  std::size_t left = message.size();
  while (left) {
    ssize_t n = ::send(m_fd, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReaderProcess::readSome(char* p, std::size_t n) {
  while (n) {
    ssize_t got = ::read(m_fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// "WORD <n>\n" and n bytes; ok is true for READY and OK, false for ERR.
bool ReaderProcess::receive(bool& ok, std::string& answer) {
  std::string line;
  char c = 0;
  while (true) {
    if (!readSome(&c, 1)) return false;
    if (c == '\n') break;
    line += c;
    if (line.size() > 64) return false;
  }
  std::size_t space = line.find(' ');
  if (space == std::string::npos) return false;
  std::string word = line.substr(0, space);
  char* end = nullptr;
  unsigned long long size = std::strtoull(line.c_str() + space + 1, &end, 10);
  if (!end || *end) return false;
  answer.resize(size);
  if (size && !readSome(&answer[0], size)) return false;
  ok = word == "OK" || word == "READY";
  return ok || word == "ERR";
}

std::string ReaderProcess::exitText() {
  if (m_pid <= 0) return std::string();
  int status = 0;
  pid_t done = ::waitpid(m_pid, &status, WNOHANG);
  if (done != m_pid) return std::string();
  m_pid = -1;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (WIFSIGNALED(status)) return " (signal " + std::to_string(WTERMSIG(status)) + ")";
  return " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace kt::dwg
