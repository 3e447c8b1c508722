// Worker processes: each loads the module once and checks the drawings it is handed.
#include "WorkerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "BatchChecker.h"
#include "db/FileSave.h"
#include "db/OdDbDatabase.h"

namespace kt::batch {

namespace {

int serve(BatchChecker& checker, const QString& startError);

// A message from a worker: four bytes of length (most significant first), one byte of kind,
// then the data.
constexpr std::size_t kHeader = 5;
constexpr char kReady = 'R', kFatal = 'F', kResult = 'D';
// Drawings handed to a worker ahead of its results: it starts the next one while the parent
// reads the previous result, instead of waiting for its next number.
constexpr std::size_t kInFlight = 3;

struct Worker {
  pid_t pid = -1;
  int toChild = -1;
  int fromChild = -1;
  std::string buffer;
  std::deque<int> current;  // the drawings handed to it, oldest (the one it works on) first
  bool ready = false;
};

QString exitText(int status) {
  if (WIFSIGNALED(status)) {
    return QStringLiteral("killed by signal %1 (%2)")
        .arg(QString::number(WTERMSIG(status)),
             QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
  }
  return QStringLiteral("exit status %1").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Starts a worker: a copy of this process that serves `started` (its module already
// running) when given, else this program run again as a worker.
bool spawn(const std::vector<std::string>& argv, BatchChecker* started, unsigned coresEach,
           const std::vector<Worker>& pool, Worker& w, QString& error) {
  auto failed = [&error] {
    error =
        QStringLiteral("cannot start a worker: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return false;
  };
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return failed();
  if (pipe2(out, O_CLOEXEC) != 0) {
    failed();
    close(in[0]);
    close(in[1]);
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    failed();
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (started) {
      // Nothing is executed, so close-on-exec closes nothing: the pipes of the other
      // workers would keep them from ever seeing the end of their input.
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      for (const Worker& other : pool) {
        for (int fd : {other.toChild, other.fromChild}) {
          if (fd >= 0) close(fd);
        }
      }
      OdDbDatabase::setCoresPerDrawing(coresEach);
      int status = serve(*started, QString());
      std::fflush(nullptr);
      // The parent's objects are the parent's to end: this copy leaves without them.
      _exit(status);
    }
    execv("/proc/self/exe", args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  w.pid = pid;
  w.toChild = in[1];
  w.fromChild = out[0];
  return true;
}

// One line per drawing: its number and its path, percent-encoded (a file name may hold any
// byte but the line's end).
bool sendDrawing(Worker& w, int index, const QString& path) {
  std::string line = std::to_string(index) + " " +
                     QFile::encodeName(path).toPercentEncoding().toStdString() + "\n";
  ssize_t n;
  do {
    n = write(w.toChild, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(line.size());
}

void closeInput(Worker& w) {
  if (w.toChild >= 0) close(w.toChild);
  w.toChild = -1;
}

}  // namespace

Result<> runInWorkers(const std::vector<std::string>& arguments, const QStringList& drawingNames,
                      int workers, BatchChecker* started,
                      const std::function<void(int done)>& progress,
                      QVector<DrawingResult>& results) {
  QString fatal;
  signal(SIGPIPE, SIG_IGN);
  const int drawings = drawingNames.size();
  results = QVector<DrawingResult>(drawings);
  std::vector<std::string> argv{"ktstandards", kWorkerArgument};
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  std::vector<Worker> pool(static_cast<std::size_t>(workers));
  // Each worker's drawing gets its share of the cores: a worker reading on as many threads
  // as the machine has cores would crowd out the others.
  const unsigned coresEach = static_cast<unsigned>(std::max(1, availableCores() / workers));
  for (Worker& w : pool) {
    if (!spawn(argv, started, coresEach, pool, w, fatal)) break;
  }
  int next = 0, done = 0;
  // Drawings a stopped worker had been handed but not started: another one takes them.
  std::deque<int> returned;
  bool stop = !fatal.isEmpty();
  // Workers that still can take drawings and have none: every one of them gets one before
  // any is handed more (with as many drawings as workers, all work at once).
  auto idleOthers = [&](const Worker& w) {
    std::size_t n = 0;
    for (const Worker& other : pool) {
      if (&other != &w && other.toChild >= 0 && other.current.empty()) ++n;
    }
    return n;
  };
  auto dispatch = [&](Worker& w) {
    while (!stop && w.toChild >= 0 && w.current.size() < kInFlight &&
           (!returned.empty() || next < drawings)) {
      const std::size_t left = returned.size() + static_cast<std::size_t>(drawings - next);
      if (!w.current.empty() && left <= idleOthers(w)) break;
      int index;
      if (!returned.empty()) {
        index = returned.front();
        returned.pop_front();
      } else {
        index = next++;
      }
      w.current.push_back(index);
      // When its end of the pipe is gone, it stopped.
      if (!sendDrawing(w, index, drawingNames[index])) closeInput(w);
    }
    // A worker with nothing more to do is told so and ends; one still working keeps its
    // input open to take over what a worker that stops leaves.
    if (stop || (returned.empty() && next >= drawings && w.current.empty())) closeInput(w);
  };
  auto dispatchAll = [&] {
    for (Worker& other : pool) {
      if (other.ready && other.fromChild >= 0) dispatch(other);
    }
  };
  auto finish = [&](Worker& w) {
    close(w.fromChild);
    w.fromChild = -1;
    closeInput(w);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w.pid = -1;
    if (!w.ready && fatal.isEmpty()) {
      fatal =
          QStringLiteral("a worker process stopped before it was ready (%1)").arg(exitText(status));
      stop = true;
    } else if (!w.current.empty()) {
      DrawingResult& r = results[w.current.front()];
      r.drawing = drawingNames[w.current.front()];
      r.errors << QStringLiteral("%1: the worker process checking it stopped (%2)")
                      .arg(r.drawing, exitText(status));
      ++done;
      if (progress) progress(done);
      w.current.pop_front();
      returned.insert(returned.end(), w.current.begin(), w.current.end());
      w.current.clear();
      dispatchAll();
    }
  };
  auto handleMessage = [&](Worker& w, char kind, const QByteArray& data) {
    if (!w.ready) {
      if (kind != kReady) {
        if (fatal.isEmpty()) {
          fatal = kind == kFatal ? QString::fromUtf8(data)
                                 : QStringLiteral("a worker process did not start as expected");
        }
        stop = true;
        closeInput(w);
        return;
      }
      w.ready = true;
      dispatch(w);
      dispatchAll();
      return;
    }
    if (w.current.empty()) return;
    const int index = w.current.front();
    w.current.pop_front();
    Result<DrawingResult> got =
        kind == kResult ? deserialize(data) : Failure(QStringLiteral("not a result"));
    if (got) {
      results[index] = std::move(*got);
    } else {
      results[index] = DrawingResult();
      results[index].drawing = drawingNames[index];
      results[index].errors << QStringLiteral("%1: a worker process gave an unreadable result")
                                   .arg(drawingNames[index]);
    }
    ++done;
    if (progress) progress(done);
    // The others may now be topped up too: the drawings left are no longer all spoken for.
    dispatch(w);
    dispatchAll();
  };

  for (;;) {
    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    for (Worker& w : pool) {
      if (w.fromChild < 0) continue;
      fds.push_back(pollfd{w.fromChild, POLLIN, 0});
      owners.push_back(&w);
    }
    if (fds.empty()) break;
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fatal = QStringLiteral("waiting for the workers failed: %1")
                  .arg(QString::fromLocal8Bit(strerror(errno)));
      stop = true;
      for (Worker* w : owners) closeInput(*w);
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Worker& w = *owners[i];
      char chunk[65536];
      ssize_t n = read(w.fromChild, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        finish(w);
        continue;
      }
      w.buffer.append(chunk, static_cast<std::size_t>(n));
      std::size_t at = 0;
      while (w.buffer.size() - at >= kHeader) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(w.buffer.data() + at);
        std::size_t length = (std::size_t(h[0]) << 24) | (std::size_t(h[1]) << 16) |
                             (std::size_t(h[2]) << 8) | std::size_t(h[3]);
        if (w.buffer.size() - at < kHeader + length) break;
        QByteArray data(w.buffer.data() + at + kHeader, static_cast<int>(length));
        handleMessage(w, static_cast<char>(h[4]), data);
        at += kHeader + length;
      }
      w.buffer.erase(0, at);
    }
  }
  for (Worker& w : pool) {
    if (w.pid > 0) finish(w);
  }
  if (fatal.isEmpty()) {
    std::vector<int> unchecked(returned.begin(), returned.end());
    for (int i = next; i < drawings; ++i) unchecked.push_back(i);
    for (int i : unchecked) {
      results[i].drawing = drawingNames[i];
      results[i].errors
          << QStringLiteral("%1: not checked, every worker process stopped").arg(drawingNames[i]);
    }
  }
  if (!fatal.isEmpty()) return Failure(fatal);
  return {};
}

namespace {

// The worker's side once its module runs (or cannot): the ready (or fatal) message, then a
// result for every drawing read from standard input, until it ends.
int serve(BatchChecker& checker, const QString& startError) {
  // The fixed drawings written here are put in place by the parent, and stay its own.
  kt::save::handTemporariesTo(static_cast<long>(getppid()));
  // The protocol keeps the real standard output; anything else printed there goes to
  // standard error instead of into the results.
  int protocol = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::FILE* out = fdopen(protocol, "w");
  if (!out) return 2;
  auto send = [out](char kind, const QByteArray& data) {
    unsigned char header[kHeader] = {
        static_cast<unsigned char>(data.size() >> 24),
        static_cast<unsigned char>(data.size() >> 16), static_cast<unsigned char>(data.size() >> 8),
        static_cast<unsigned char>(data.size()), static_cast<unsigned char>(kind)};
    std::fwrite(header, 1, sizeof header, out);
    std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()), out);
    std::fflush(out);
  };
  if (!startError.isEmpty()) {
    send(kFatal, startError.toUtf8());
    return 2;
  }
  send(kReady, QByteArray());
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    QByteArray text = QByteArray(line, static_cast<int>(length)).trimmed();
    const int space = text.indexOf(' ');
    bool ok = false;
    int index = text.left(space).toInt(&ok);
    if (!ok || space < 0 || index < 0) continue;
    const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(text.mid(space + 1)));
    send(kResult, serialize(checker.process(path, index)));
  }
  std::free(line);
  std::fclose(out);
  return 0;
}

}  // namespace

int workerMain(const BatchOptions& options) {
  // One of as many workers as the run has jobs (one per core by default).
  const int jobs = options.jobs > 0 ? options.jobs : availableCores();
  OdDbDatabase::setCoresPerDrawing(static_cast<unsigned>(std::max(1, availableCores() / jobs)));
  BatchChecker checker(options);
  Result<> started = checker.start();
  return serve(checker, started ? QString() : started.errors().join(QLatin1Char('\n')));
}

bool canForkWorkers() {
  // Only the calling thread survives a fork: a process with others could leave a lock
  // held forever in the copy.
  QDir tasks(QStringLiteral("/proc/self/task"));
  return tasks.exists() && tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
}

}  // namespace kt::batch
