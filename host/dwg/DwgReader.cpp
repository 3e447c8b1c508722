// The DWG reader process and the requests to it: one process per process of ours, started
// on the first DWG read and kept, so that its start-up is paid once.
#include "dwg/DwgReader.h"

#include "db/DxfFormat.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdError.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kt::dwg {

namespace {

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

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
std::string dimensionVariables() {
  std::size_t count = 0;
  const kt::dimvars::Def* defs = kt::dimvars::table(count);
  std::string json = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) json += ',';
    json += std::string("{\"name\":\"") + defs[i].name + "\",\"code\":" +
            std::to_string(defs[i].code) + ",\"kind\":\"" + kindName(defs[i].kind) +
            "\",\"headerCode\":" + std::to_string(defs[i].headerCode) +
            ",\"since\":" + std::to_string(static_cast<int>(kt::dimvars::firstVersion(defs[i]))) +
            "}";
  }
  return json + "]";
}

class ReaderProcess {
 public:
  ~ReaderProcess() { stop(); }

  // One request and its answer; false with `error` when the process could not be started
  // or stopped answering (it is started afresh next time).
  bool ask(const std::string& word, const std::string& body, bool& ok, std::string& answer,
           std::string& error) {
    if (m_owner != ::getpid()) forget();
    if (m_fd < 0 && !start(error)) return false;
    bool failed = false;
    if (!send(word, body) || !receive(ok, answer, &failed)) {
      error = "the DWG reader stopped" + exitText();
      return false;
    }
    // It answered and ends: the next request starts another.
    if (failed) stop();
    return true;
  }

  void stop() {
    if (m_owner != ::getpid()) {
      forget();
      return;
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_pid > 0) {
      // Nothing is left for it to finish; waiting for it to end by itself costs seconds.
      ::kill(m_pid, SIGKILL);
      int status = 0;
      while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    m_pid = -1;
  }

 private:
  // A copy of this process (fork) shares the parent's reader: it must start its own and
  // leave the parent's alone.
  void forget() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_pid = -1;
    m_owner = ::getpid();
  }

  bool start(std::string& error) {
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
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      error = std::string("the DWG reader could not be started (") + std::strerror(errno) + ")";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string stack = "--stack-size=4000";
    std::vector<char*> argv = {const_cast<char*>(node.c_str()), const_cast<char*>(stack.c_str()),
                               const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, node.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      error = "the DWG reader could not be started (" + node + ": " + std::strerror(rc) + ")";
      return false;
    }
    m_fd = fds[0];
    m_pid = pid;
    m_owner = ::getpid();
    bool ok = false;
    std::string answer;
    if (!receive(ok, answer) || !send("VARS", dimensionVariables()) || !receive(ok, answer) ||
        !ok) {
      error = "the DWG reader did not start" + exitText();
      stop();
      return false;
    }
    return true;
  }

  bool send(const std::string& word, const std::string& body) {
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

  bool readSome(char* p, std::size_t n) {
    while (n) {
      ssize_t got = ::read(m_fd, p, n);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      n -= static_cast<std::size_t>(got);
    }
    return true;
  }

  // "WORD <n>\n" and n bytes; ok is true for READY and OK, `failed` tells FAIL.
  bool receive(bool& ok, std::string& answer, bool* failed = nullptr) {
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
    if (failed) *failed = word == "FAIL";
    return ok || word == "ERR" || word == "FAIL";
  }

  std::string exitText() {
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

  int m_fd = -1;
  pid_t m_pid = -1;
  pid_t m_owner = ::getpid();
};

std::mutex g_mutex;
ReaderProcess& reader() {
  // Ended at exit, so that no reader outlives its caller.
  static ReaderProcess process;
  return process;
}

}  // namespace

bool isDwgFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16];
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n > 0 && odDbIsDwg(std::string_view(head, static_cast<std::size_t>(n)));
}

std::string readerScript() {
  const char* env = std::getenv("KT_DWG_READER");
  if (env && *env) return isFile(env) ? std::string(env) : std::string();
  Dl_info info;
  if (!::dladdr(reinterpret_cast<void*>(&readerScript), &info) || !info.dli_fname) {
    return std::string();
  }
  std::string here = folderOf(info.dli_fname);
  for (const std::string& candidate :
       {here + "/dwgread/src/main.mjs", here + "/" KT_LIB_TO_SHARE "/dwgread/src/main.mjs"}) {
    if (isFile(candidate)) return candidate;
  }
  return std::string();
}

void stopReader() {
  std::lock_guard<std::mutex> lock(g_mutex);
  reader().stop();
}

OdString readOnlyText() {
  return OdString("it was read from a DWG file, and DWG files are only read here: save the "
                  "drawing as DXF in a CAD program and fix that file");
}

OdDbDatabasePtr readDwgFile(const OdString& path) {
  std::string file = path.utf8();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    throw OdError(errno == ENOENT ? eFileNotFound : eFileAccessErr,
                  path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw OdError(eFileAccessErr, path + ": is a folder, not a file");
  if (::access(file.c_str(), R_OK) != 0) {
    throw OdError(eFileAccessErr, path + ": " + std::strerror(errno));
  }
  // The reader is given the full path: it runs in a folder of its own.
  char* real = ::realpath(file.c_str(), nullptr);
  std::string absolute = real ? real : file;
  std::free(real);
  bool ok = false;
  std::string answer, error;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!reader().ask("READ", absolute, ok, answer, error)) {
      reader().stop();
      throw OdError(eUnsupportedFileFormat, path + ": " + OdString(error));
    }
  }
  if (!ok) throw OdError(eUnsupportedFileFormat, path + ": " + OdString(answer));
  OdDbDatabasePtr db = OdDbDatabase::readDxf(std::move(answer), path);
  db->setReadOnlyReason(readOnlyText());
  return db;
}

OdDbDatabasePtr readDrawingFile(const OdString& path) {
  if (isDwgFile(path.utf8())) return readDwgFile(path);
  return OdDbDatabase::readDxfFile(path);
}

}  // namespace kt::dwg
