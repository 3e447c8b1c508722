// Reading DWG drawings through the reader process: the requests, the read-only database
// made from the DXF it hands over, and where the reader program is found.
#include "dwg/DwgReader.h"

#include "db/DxfFormat.h"
#include "db/OdError.h"
#include "dwg/ReaderProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::mutex g_mutex;

ReaderProcess& reader() {
  // Ended at exit, so that no reader outlives its caller.
  static ReaderProcess process;
  static std::once_flag forks;
  // A forked copy of this process must not talk over its parent's connection.
  std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, [] { process.afterFork(); }); });
  return process;
}

}  // namespace

bool isDwgFile(const std::string& path) {
  // Not blocking: a pipe nobody writes to would keep the open waiting for ever. What is no
  // regular file is no DWG file either (the DXF reader says what it is).
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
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

void startReader(bool shareWithChildren) {
  std::lock_guard<std::mutex> lock(g_mutex);
  reader().start(shareWithChildren);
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
