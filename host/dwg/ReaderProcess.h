// The DWG reader process as this process sees it: started on the first request (or ahead
// of it) and kept; shared, when asked, with the processes forked from this one.
#pragma once

#include "dwg/DwgExport.h"

#include <string>
#include <sys/types.h>

namespace kt::dwg {

class KT_DWG_EXPORT ReaderProcess {
 public:
  ~ReaderProcess() { stop(); }

  /// One request and its answer (ok false: the reader's reason in `answer`); false with
  /// `error` when the reader could not be started or stopped answering (it is started
  /// afresh next time).
  bool ask(const std::string& word, const std::string& body, bool& ok, std::string& answer,
           std::string& error);

  /// Starts the reader now and goes on without waiting for it. With `share`, processes
  /// forked from this one later connect to it instead of starting readers of their own.
  void start(bool share);

  /// Ends the connection, and the reader when this process started it.
  void stop();

  /// In a process just forked from this one: the parent's connection is the parent's.
  void afterFork();

 private:
  bool connect(std::string& error);
  bool spawn(std::string& error);
  bool connectShared();
  bool greet(std::string& error);
  bool send(const std::string& word, const std::string& body);
  bool readSome(char* p, std::size_t n);
  bool receive(bool& ok, std::string& answer);
  std::string exitText();
  void removeSocket();

  int m_fd = -1;
  pid_t m_pid = -1;          // the reader, when this process started it
  bool m_greeted = false;    // READY read and the answer to VARS taken
  bool m_share = false;      // the reader is to serve forked processes too
  std::string m_socketPath;  // where it serves them; the parent's, in a forked process
  bool m_ownsSocket = false;
};

}  // namespace kt::dwg
