// ktstandards: checks and fixes drawings against their standards files from the command line.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchChecker.h"
#include "BatchOptions.h"
#include "BatchReports.h"
#include "WorkerPool.h"
#include "kernel/CKtSystemServices.h"
#include "kt_version.h"

namespace {

using namespace kt::batch;

void printError(const QString& text) {
  std::cerr << "ktstandards: " << text.toLocal8Bit().constData() << std::endl;
}

// Qt's notes about the platform (no runtime folder, no fonts) say nothing about drawings.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) printError(text);
}

/// The one widget application the module's manager needs; never shown anywhere.
std::unique_ptr<QApplication> makeApplication(const char* argv0) {
  qInstallMessageHandler(qtMessages);
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(argv0), nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

/// Checks that can be made before any drawing is opened: every error, not just the first.
QStringList checkArguments(const BatchOptions& o) {
  QStringList errors;
  for (const QString& s : o.standards) {
    QString problem = standardsFileProblem(s, s);
    if (!problem.isEmpty()) errors << QStringLiteral("standards file %1").arg(problem);
  }
  if (!o.preferred.isEmpty()) {
    QString problem = standardsFileProblem(o.preferred, o.preferred);
    if (!problem.isEmpty()) errors << QStringLiteral("preferred standards file %1").arg(problem);
  }
  if (o.mode != Mode::Fix) return errors;
  if (!o.outputDir.isEmpty() && !QFileInfo(o.outputDir).isDir()) {
    errors << QStringLiteral("--output-dir %1: there is no such folder").arg(o.outputDir);
  }
  std::map<QString, QString> targets;
  for (const QString& d : o.drawings) {
    QString out = QFileInfo(fixedOutputPath(o, d)).absoluteFilePath();
    auto [it, added] = targets.emplace(out, d);
    if (!added) {
      errors << QStringLiteral("%1 and %2 would both be saved as %3")
                    .arg(it->second, d, fixedOutputPath(o, d));
    }
  }
  return errors;
}

class Progress {
 public:
  explicit Progress(int total) : m_total(total), m_on(total > 1 && isatty(STDERR_FILENO)) {}
  ~Progress() {
    if (m_on && m_shown) std::fputs("\n", stderr);
  }
  void operator()(int done) {
    if (!m_on) return;
    std::fprintf(stderr, "\rktstandards: %d of %d drawings done", done, m_total);
    std::fflush(stderr);
    m_shown = true;
  }

 private:
  int m_total;
  bool m_on;
  bool m_shown = false;
};

void removeTemporaries(const QVector<DrawingResult>& results) {
  for (const DrawingResult& r : results) {
    if (!r.tempOutput.isEmpty()) QFile::remove(r.tempOutput);
  }
}

int runBatch(const char* argv0, const std::vector<std::string>& arguments, const BatchOptions& o) {
  // The host's settings of the user stay untouched: the run has a settings file of its own.
  QTemporaryDir settingsDir;
  if (!settingsDir.isValid()) {
    printError(QStringLiteral("cannot make a temporary folder: %1").arg(settingsDir.errorString()));
    return 2;
  }
  qputenv("KTCAD_SETTINGS", QFile::encodeName(settingsDir.filePath(QStringLiteral("ktcad.ini"))));
  if (!o.preferred.isEmpty()) {
    GetKtSystemServices()->standardsSettings()->setPreferredStandardsFile(CKtString(o.preferred));
  }
  QStringList errors = checkArguments(o);
  if (!errors.isEmpty()) {
    for (const QString& e : errors) printError(e);
    return 2;
  }

  const int drawings = o.drawings.size();
  int workers = std::min(o.jobs > 0 ? o.jobs : availableCores(), drawings);
  QVector<DrawingResult> results;
  {
    Progress progress(drawings);
    QString fatal;
    if (workers <= 1) {
      auto app = makeApplication(argv0);
      BatchChecker checker(o);
      if (!checker.start(fatal)) {
        printError(fatal);
        return 2;
      }
      for (int i = 0; i < drawings; ++i) {
        results.append(checker.process(i));
        progress(i + 1);
      }
    } else if (!runInWorkers(arguments, o.drawings, workers, std::ref(progress), results, fatal)) {
      removeTemporaries(results);
      printError(fatal);
      return 2;
    }
  }

  for (const DrawingResult& r : results) {
    for (const QString& line : r.log) printError(r.drawing + QStringLiteral(": ") + line);
  }
  bool failed = false;
  for (const DrawingResult& r : results) {
    for (const QString& e : r.errors) {
      printError(e);
      failed = true;
    }
  }
  if (failed) {
    removeTemporaries(results);
    if (o.mode == Mode::Fix) printError(QStringLiteral("nothing was written"));
    return 2;
  }

  QByteArray report = renderReport(results, o);
  std::unique_ptr<QSaveFile> reportFile;
  if (!o.output.isEmpty()) {
    reportFile = std::make_unique<QSaveFile>(o.output);
    if (!reportFile->open(QIODevice::WriteOnly) || reportFile->write(report) != report.size()) {
      printError(QStringLiteral("%1: the report cannot be written: %2")
                     .arg(o.output, reportFile->errorString()));
      removeTemporaries(results);
      return 2;
    }
  }
  for (const DrawingResult& r : results) {
    if (r.tempOutput.isEmpty()) continue;
    if (std::rename(QFile::encodeName(r.tempOutput).constData(),
                    QFile::encodeName(r.output).constData()) != 0) {
      printError(QStringLiteral("%1: cannot save as %2: %3")
                     .arg(r.drawing, r.output, QString::fromLocal8Bit(std::strerror(errno))));
      removeTemporaries(results);
      return 2;
    }
  }
  if (reportFile) {
    if (!reportFile->commit()) {
      printError(QStringLiteral("%1: the report cannot be written: %2")
                     .arg(o.output, reportFile->errorString()));
      return 2;
    }
  } else {
    std::fwrite(report.constData(), 1, static_cast<std::size_t>(report.size()), stdout);
    std::fflush(stdout);
  }
  return Totals(results).left > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The module's manager is a widget; nothing is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const bool worker = !args.isEmpty() && args.first() == QLatin1String(kWorkerArgument);
  if (worker) args.removeFirst();

  if (args == QStringList{QStringLiteral("--version")}) {
    std::cout << "ktstandards " KT_VERSION << std::endl;
    return 0;
  }
  BatchOptions options;
  bool help = false;
  QString error;
  if (!parseOptions(args, options, help, error)) {
    printError(error);
    std::cerr << usageText().toLocal8Bit().constData();
    return 2;
  }
  if (help) {
    std::cout << usageText().toLocal8Bit().constData();
    return 0;
  }
  if (worker) {
    auto app = makeApplication(argv[0]);
    return workerMain(options);
  }
  return runBatch(argv[0], std::vector<std::string>(argv + 1, argv + argc), options);
}
