// ktstandards: checks and fixes drawings against their standards files from the command line.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "BatchBaseline.h"
#include "BatchChecker.h"
#include "BatchJsonReader.h"
#include "BatchMerge.h"
#include "CheckFile.h"
#include "BatchOptions.h"
#include "BatchReports.h"
#include "ReportPaths.h"
#include "ResultCache.h"
#include "ShownText.h"
#include "WorkerPool.h"
#include "db/FileSave.h"
#include "db/OdError.h"
#include "dwg/DwgReader.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtModuleLoader.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "kt_version.h"

namespace {

using namespace kt::batch;

void printError(const QString& text) {
  // A message names drawings and records: what they hold must not drive the terminal.
  std::cerr << "ktstandards: " << kt::batch::shownText(text).toLocal8Bit().constData()
            << std::endl;
}

void printErrors(const QStringList& errors) {
  for (const QString& e : errors) printError(e);
}

// Qt's notes about the platform (no runtime folder, no fonts) say nothing about drawings.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) printError(text);
}

/// The one widget application the module's manager needs; never shown anywhere.
struct Application {
  std::unique_ptr<QApplication> app;
  /// Reports are English in every language, in English's plural forms ("1 object still
  /// uses the old record."); removed before the application goes.
  CKtTranslations plurals;
};

std::unique_ptr<Application> makeApplication(const char* argv0) {
  qInstallMessageHandler(qtMessages);
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(argv0), nullptr};
  auto out = std::make_unique<Application>();
  out->app = std::make_unique<QApplication>(argc, argv);
  out->plurals.install(reportLanguage());
  return out;
}

/// The standards files given (--standards, --preferred) read, once for the run: every one
/// that cannot be used, not just the first.
Result<> checkStandardsFiles(const BatchOptions& o) {
  Faults errors;
  for (const QString& s : o.standards) {
    // A file the check file names is reported at its line there.
    auto where = o.standardsWhere.find(s);
    const QString at = where == o.standardsWhere.end() ? QString() : *where + QStringLiteral(": ");
    const Result<> read = standardsFileProblem(s, s);
    for (const QString& problem : read.errors()) {
      errors.add(at + QStringLiteral("standards file %1").arg(problem));
    }
  }
  if (!o.preferred.isEmpty()) {
    const Result<> read = standardsFileProblem(o.preferred, o.preferred);
    for (const QString& problem : read.errors()) {
      errors.add(QStringLiteral("preferred standards file %1").arg(problem));
    }
  }
  return errors.result();
}

/// Checks that can be made before any drawing is opened: every error, not just the first.
/// The standards files given are read here too unless `standardsLater`.
Result<> checkArguments(const BatchOptions& o, bool standardsLater) {
  Faults errors;
  if (!standardsLater) errors.take(checkStandardsFiles(o));
  if (o.mode != Mode::Fix) return errors.result();
  if (!o.outputDir.isEmpty() && !QFileInfo(o.outputDir).isDir()) {
    errors.add(QFileInfo::exists(o.outputDir)
                   ? QStringLiteral("--output-dir %1: is a file, not a folder").arg(o.outputDir)
                   : QStringLiteral("--output-dir %1: there is no such folder").arg(o.outputDir));
  }
  // One file under two names (a link, a path through another folder) is one target.
  std::map<std::string, QString> targets;
  for (const QString& d : o.drawings) {
    std::string target =
        kt::save::saveTarget(QFile::encodeName(fixedOutputPath(o, d)).toStdString());
    kt::save::FileIdentity id = kt::save::FileIdentity::of(target);
    std::string key = id.exists ? std::to_string(id.device) + ":" + std::to_string(id.inode)
                                : QFileInfo(QFile::decodeName(target.c_str()))
                                      .absoluteFilePath().toStdString();
    auto [it, added] = targets.emplace(key, d);
    if (!added) {
      errors.add(QStringLiteral("%1 and %2 would both be saved as %3")
                     .arg(it->second, d, fixedOutputPath(o, d)));
    }
  }
  return errors.result();
}

// The drawings a fix saves over (in place) stay locked from before they are read until the
// fixed ones are in place, so that another fix or save of them cannot be lost or lose
// ours. A drawing with more names than one is not fixed in place: the rename would give
// the fixed drawing to this name only and leave the other names the old one.
Result<> lockInPlaceDrawings(const BatchOptions& o, std::vector<kt::save::FileLock>& locks) {
  Faults errors;
  std::vector<std::string> inPlace;
  for (const QString& d : o.drawings) {
    const std::string drawing = QFile::encodeName(d).toStdString();
    const std::string target =
        kt::save::saveTarget(QFile::encodeName(fixedOutputPath(o, d)).toStdString());
    if (!kt::save::FileIdentity::of(target).sameFile(kt::save::FileIdentity::of(drawing))) {
      continue;
    }
    if (unsigned links = kt::save::linkCount(target); links > 1) {
      errors.add(QStringLiteral("%1: the drawing has %2 names (hard links); fixing it in place "
                                "would leave the others with the drawing as it was, so it is "
                                "not fixed in place (fix a copy with --output-dir)")
                     .arg(d)
                     .arg(links));
      continue;
    }
    inPlace.push_back(target);
  }
  // One descriptor per drawing locked: a big run may need more than the usual 1,024.
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < inPlace.size() + 256) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, inPlace.size() + 256);
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  for (const std::string& target : inPlace) {
    try {
      locks.push_back(kt::save::FileLock::take(target));
    } catch (const OdError& e) {
      errors.add(QString::fromStdString(e.description().utf8()));
    }
  }
  return errors.result();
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

struct ReportFile {
  QString path;  // empty or "-": standard output
  QByteArray bytes;
  bool toStandardOutput() const { return path.isEmpty() || path == QLatin1String("-"); }
};

// The reports are written as temporary files, the fixed drawings renamed into place, and
// only then the reports renamed over their names: a failure leaves nothing half written.
Result<> writeOutputs(const QVector<ReportFile>& files, const QVector<DrawingResult>& results) {
  // Reports are written beside their files first and put in place after the drawings.
  struct Pending {
    std::string temp, target;
  };
  std::vector<Pending> reports;
  // A report may go into a folder that does not exist yet; the folders made for it go
  // again when nothing is written.
  std::vector<std::string> madeFolders;
  // Standard output, devices, pipes: written last, as they are (nothing to rename over).
  std::vector<std::pair<const ReportFile*, kt::save::OutputPlace>> streams;
  auto dropReports = [&] {
    for (const Pending& p : reports) ::unlink(p.temp.c_str());
    for (auto f = madeFolders.rbegin(); f != madeFolders.rend(); ++f) ::rmdir(f->c_str());
  };
  for (const ReportFile& f : files) {
    if (f.toStandardOutput()) {
      streams.push_back({&f, kt::save::outputPlace("/dev/stdout")});
      continue;
    }
    kt::save::OutputPlace place = kt::save::outputPlace(QFile::encodeName(f.path).toStdString());
    if (place.inPlace) {
      streams.push_back({&f, place});
      continue;
    }
    const std::string& target = place.path;
    std::vector<std::string> missing;
    for (QFileInfo dir(QFileInfo(f.path).absolutePath()); !dir.exists() && !dir.isRoot();
         dir = QFileInfo(dir.absolutePath())) {
      missing.push_back(QFile::encodeName(dir.absoluteFilePath()).toStdString());
    }
    for (auto dir = missing.rbegin(); dir != missing.rend(); ++dir) {
      if (::mkdir(dir->c_str(), 0777) != 0 && errno != EEXIST) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        dropReports();
        removeTemporaries(results);
        return Failure(QStringLiteral("%1: the report cannot be written: its folder %2 cannot "
                                      "be made: %3")
                           .arg(f.path, QFile::decodeName(dir->c_str()), why));
      }
      madeFolders.push_back(*dir);
    }
    try {
      kt::save::checkReplaceable(target);
      std::string temp = kt::save::writeTempBeside(
          target, std::string_view(f.bytes.constData(), static_cast<std::size_t>(f.bytes.size())));
      reports.push_back({temp, target});
    } catch (const OdError& e) {
      dropReports();
      removeTemporaries(results);
      return Failure(QStringLiteral("%1: the report cannot be written: %2")
                         .arg(f.path, saveFailureReason(e, target)));
    }
  }
  // A drawing fixed in place must still be the file that was read: another program (or a
  // second run) that saved it meanwhile would lose its work. All are checked before any is
  // replaced, and each again just before.
  for (const DrawingResult& r : results) {
    if (r.tempOutput.isEmpty() || r.readIdentity.isEmpty()) continue;
    kt::save::FileIdentity now =
        kt::save::FileIdentity::of(QFile::encodeName(r.saveTarget).toStdString());
    if (!now.unchangedSince(kt::save::FileIdentity::parse(r.readIdentity.toStdString()))) {
      dropReports();
      removeTemporaries(results);
      return Failure(QStringLiteral("%1: the drawing changed since it was read (another program "
                                    "saved it?); nothing was written")
                         .arg(r.drawing));
    }
  }
  int saved = 0;
  for (const DrawingResult& r : results) {
    if (r.tempOutput.isEmpty()) continue;
    try {
      kt::save::replaceWith(QFile::encodeName(r.tempOutput).toStdString(),
                            QFile::encodeName(r.saveTarget).toStdString(),
                            kt::save::FileIdentity::parse(r.readIdentity.toStdString()));
      ++saved;
    } catch (const OdError& e) {
      dropReports();
      removeTemporaries(results);
      QStringList why{QStringLiteral("%1: not saved: %2")
                          .arg(r.drawing, QString::fromStdString(e.description().utf8()))};
      if (saved) {
        why << QStringLiteral("%1 before it %2 saved")
                   .arg(counted(saved, "drawing", "drawings"),
                        saved == 1 ? QStringLiteral("was") : QStringLiteral("were"));
      }
      return Failure(why);
    }
  }
  for (const Pending& p : reports) {
    try {
      kt::save::replaceWith(p.temp, p.target, kt::save::FileIdentity());
    } catch (const OdError& e) {
      return Failure(QStringLiteral("%1: the report cannot be written: %2")
                         .arg(QString::fromStdString(p.target), saveFailureReason(e, p.target)));
    }
  }
  std::fflush(stdout);
  for (const auto& [f, place] : streams) {
    const QString shown =
        f->toStandardOutput() ? QStringLiteral("standard output") : f->path;
    try {
      int fd = kt::save::openInPlace(place);
      struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
      } closer{fd};
      kt::save::writeAll(fd, std::string_view(f->bytes.constData(),
                                              static_cast<std::size_t>(f->bytes.size())),
                         shown.toStdString());
    } catch (const OdError& e) {
      return Failure(QStringLiteral("the report cannot be written to %1: %2")
                         .arg(shown, saveFailureReason(e, shown.toStdString())));
    }
  }
  return {};
}

// Writes the outputs; false (the reasons on standard error) when they cannot be.
bool written(const QVector<ReportFile>& files, const QVector<DrawingResult>& results) {
  Result<> r = writeOutputs(files, results);
  printErrors(r.errors());
  return r.ok();
}

// ktstandards merge: the json reports of the parts of a sharded run as one run's report.
int runMerge(const BatchOptions& o) {
  Result<MergedRun> merged = mergeReports(o.inputs);
  if (!merged) {
    printErrors(merged.errors());
    return 2;
  }
  BatchOptions asRun = o;
  asRun.root = merged->root;
  if (merged->fix) asRun.mode = Mode::Fix;
  asRun.allCandidates = merged->allCandidates;
  asRun.shard = merged->shard.part;
  asRun.shards = merged->shard.parts;
  asRun.runDrawings = merged->shard.inputs;
  QVector<DrawingResult>& results = merged->drawings;
  dropStandardsFiles(results);
  printErrors(merged->missing);
  QVector<DrawingResult> shown = results;
  ReportPaths(asRun.root).show(shown);
  if (!written({ReportFile{o.output, renderReport(shown, asRun)}}, {})) return 2;
  // The status of the one run the parts make up.
  for (const DrawingResult& r : results) {
    if (!r.errors.isEmpty()) return 2;
  }
  return Totals(results).left > 0 ? 1 : 0;
}

// ktstandards init-config [FILE]: an example check file, never over an existing file.
int runInitConfig(const BatchOptions& o) {
  const QByteArray text = exampleCheckFile().toUtf8();
  if (o.inputs.isEmpty()) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
  }
  const QString path = o.inputs.first();
  if (QFileInfo::exists(path)) {
    printError(QStringLiteral("%1: the file exists; init-config does not overwrite it").arg(path));
    return 2;
  }
  return written({ReportFile{path, text}}, {}) ? 0 : 2;
}

// The check files found beside standards files (runs without --config) that some drawing was
// checked by: each translation rule of their enabled categories must find its record too.
void addRulesFoundBeside(const BatchChecker& checker, const QVector<DrawingResult>& results,
                         std::list<CKtOfficeRules>& storage,
                         QVector<const CKtCategoryRules*>& rulesToFind) {
  QSet<QString> checkedBy;
  for (const DrawingResult& r : results) {
    if (!r.checkFile.isEmpty() && r.errors.isEmpty()) checkedBy.insert(r.checkFile);
  }
  QStringList files(checkedBy.begin(), checkedBy.end());
  files.sort();
  for (const QString& file : files) {
    QStringList faults;  // told with the drawings it was found for
    storage.emplace_back();
    if (CKtCheckFile::read(file, storage.back(), faults)) {
      rulesToFind += checker.enabledSections(storage.back());
    }
  }
}

// True when the run cannot do without the module: there is no cache, a drawing is to be
// checked, or a translation rule (of the run's check file, or of one found beside standards
// files) was found by no drawing: whether that is a fault of the check file depends on the
// categories the module enables.
bool needsModule(const BatchOptions& o, const ResultCache* cache,
                 const QVector<DrawingResult>& results, int toCheck) {
  if (!cache || toCheck > 0) return true;
  QSet<QString> found, checkFiles;
  for (const DrawingResult& r : results) {
    for (const QString& w : r.rulesFound) found.insert(w);
    if (!r.checkFile.isEmpty()) checkFiles.insert(r.checkFile);
  }
  auto allFound = [&](const CKtOfficeRules& rules) {
    for (const CKtCategoryRules& c : rules.categories) {
      for (const CKtNameRule& rule : c.translations) {
        if (!found.contains(rule.where)) return false;
      }
    }
    return true;
  };
  if (!allFound(o.rules)) return true;
  for (const QString& file : checkFiles) {
    CKtOfficeRules rules;
    QStringList faults;
    if (!CKtCheckFile::read(file, rules, faults) || !allFound(rules)) return true;
  }
  return false;
}

// True when the run names a DWG drawing or standards file: its reader is started early.
bool namesDwg(const BatchOptions& o) {
  auto dwg = [](const QString& name) {
    return name.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".dws"), Qt::CaseInsensitive);
  };
  return std::any_of(o.drawings.begin(), o.drawings.end(), dwg) ||
         std::any_of(o.standards.begin(), o.standards.end(), dwg);
}

int runBatch(const char* argv0, const std::vector<std::string>& arguments, BatchOptions& o) {
  const int drawings = o.drawings.size();
  int workers = std::min(o.jobs > 0 ? o.jobs : availableCores(), drawings);
  // The DWG reader starts while the module does, and serves the workers this process
  // forks: its start-up is paid once for the run.
  if (namesDwg(o)) kt::dwg::startReader(workers > 1);
  // The host's settings of the user stay untouched: the run has a settings file of its own.
  QTemporaryDir settingsDir;
  if (!settingsDir.isValid()) {
    printError(QStringLiteral("cannot make a temporary folder: %1").arg(settingsDir.errorString()));
    return 2;
  }
  qputenv("KTCAD_SETTINGS", QFile::encodeName(settingsDir.filePath(QStringLiteral("ktcad.ini"))));
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  if (!o.preferred.isEmpty()) settings->setPreferredStandardsFile(CKtString(o.preferred));
  // The module applies the check file's rules, as it does in ktcad (where the setting
  // names the file); the run reads the file itself only to refuse a wrong one early.
  // (without --config, the one found beside the standards files, as in ktcad).
  settings->setCheckFile(CKtString(o.configFile));
  // The whole run is one for the standards files: each is read once, by the argument
  // check, and shared by every check of every drawing (workers forked later inherit it).
  struct StandardsRun {
    StandardsRun() { GetKtSystemServices()->beginStandardsRun(); }
    ~StandardsRun() { GetKtSystemServices()->endStandardsRun(); }
  } standardsRun;
  // A check whose drawings the cache all keeps reads no standards file: the cache holds
  // results only of runs whose standards files, the same bytes as now, read.
  const bool standardsLater = !o.cache.isEmpty() && o.mode == Mode::Check;
  if (Result<> r = checkArguments(o, standardsLater); !r) {
    printErrors(r.errors());
    return 2;
  }
  // Temporaries left by runs killed while saving (their process gone) go before this one
  // adds its own.
  QSet<QString> folders;
  for (const QString& d : o.drawings) folders.insert(QFileInfo(d).path());
  for (const QString& f : folders) {
    kt::save::removeStaleTemporaries(QFile::encodeName(f).toStdString());
  }
  std::vector<kt::save::FileLock> locks;
  if (o.mode == Mode::Fix) {
    if (Result<> r = lockInPlaceDrawings(o, locks); !r) {
      printErrors(r.errors());
      printError(QStringLiteral("nothing was written"));
      return 2;
    }
  }

  Baseline baseline;
  if (!o.baseline.isEmpty()) {
    if (Result<> r = baseline.read(o.baseline); !r) {
      printErrors(r.errors());
      return 2;
    }
  }

  QVector<DrawingResult> results(drawings);
  QVector<const CKtCategoryRules*> rulesToFind;
  std::list<CKtOfficeRules> foundRules;  // where the sections of rulesToFind are kept
  {
    Progress progress(drawings);
    Result<std::unique_ptr<ResultCache>> opened = openCache(o);
    if (!opened) {
      printErrors(opened.errors());
      return 2;
    }
    std::unique_ptr<ResultCache> ownCache = std::move(*opened);
    // What the cache's index of the run keeps of unchanged drawings is taken as it is: they
    // are not read, nor handed to a worker.
    ResultCache* cache = ownCache.get();
    QVector<int> todo;
    QStringList todoNames;
    for (int i = 0; i < drawings; ++i) {
      if (cache) {
        if (std::optional<DrawingResult> kept = cache->lookupIndexed(o.drawings[i])) {
          results[i] = std::move(*kept);
          continue;
        }
      }
      todo << i;
      todoNames << o.drawings[i];
    }
    const int kept = drawings - todo.size();
    if (kept > 0) progress(kept);
    // The module (and the application it needs) start only when there is work for them:
    // a night's run over unchanged drawings is over in the time the module takes to start.
    std::unique_ptr<Application> app;
    std::unique_ptr<BatchChecker> checker;
    if (needsModule(o, cache, results, todo.size())) {
      if (standardsLater) {
        if (Result<> r = checkStandardsFiles(o); !r) {
          printErrors(r.errors());
          return 2;
        }
      }
      app = makeApplication(argv0);
      checker = std::make_unique<BatchChecker>(o);
      checker->useCache(std::move(ownCache));
      if (Result<> r = checker->start(); !r) {
        printErrors(r.errors());
        return 2;
      }
      rulesToFind = checker->rulesToFind();
      QVector<DrawingResult> checked;
      workers = std::min(workers, static_cast<int>(todo.size()));
      if (workers <= 1) {
        for (int k = 0; k < todo.size(); ++k) {
          checked.append(checker->process(todoNames[k], todo[k]));
          progress(kept + k + 1);
        }
      } else {
        // Workers copied from this process once its module runs start at no cost; a module
        // that started threads rules that out, and each worker then starts its own.
        BatchChecker* started = canForkWorkers() ? checker.get() : nullptr;
        Result<> ran = runInWorkers(arguments, todoNames, workers, started,
                                    [&](int done) { progress(kept + done); }, checked);
        if (!ran) {
          removeTemporaries(checked);
          printErrors(ran.errors());
          return 2;
        }
      }
      for (int k = 0; k < todo.size(); ++k) results[todo[k]] = std::move(checked[k]);
    }
    if (cache) {
      int fromCache = 0;
      for (const DrawingResult& r : results) {
        cache->keep(r);
        fromCache += r.fromCache ? 1 : 0;
      }
      cache->writeIndex();
      printError(
          QStringLiteral("note: %1 of %2 drawings from the cache").arg(fromCache).arg(drawings));
    }
    if (checker) addRulesFoundBeside(*checker, results, foundRules, rulesToFind);
  }
  for (int i = 0; i < results.size(); ++i) results[i].broughtIn = o.broughtIn.contains(i);
  dropStandardsFiles(results);

  // A fault of a standards file is the file's, not a drawing's: told once for the run,
  // however many processes found it and whether the cache kept the drawings.
  for (const StandardsFault& f : standardsFaultsOf(results)) printError(f.message);
  for (const DrawingResult& r : results) {
    for (const QString& line : r.log) printError(r.drawing + QStringLiteral(": ") + line);
  }
  // A translation rule must name a record of the standards files of the run: a rule that
  // no drawing's standards files know is a mistake of the check file, whatever it matched.
  // (The check file of the run's, and those found beside the standards files.)
  QStringList checkFileErrors;
  QSet<QString> found;
  bool anyChecked = false;
  for (const DrawingResult& r : results) {
    for (const QString& w : r.rulesFound) found.insert(w);
    anyChecked = anyChecked || r.errors.isEmpty();
  }
  for (const CKtCategoryRules* c : rulesToFind) {
    if (!anyChecked) break;
    for (const CKtNameRule& rule : c->translations) {
      if (found.contains(rule.where)) continue;
      checkFileErrors << QStringLiteral(
                             "%1: the rule \"%2\" names \"%3\", which none of the standards "
                             "files of the run has among its %4")
                             .arg(rule.where, rule.text, rule.standardName, c->category);
    }
  }
  bool failed = false;
  for (const DrawingResult& r : results) {
    for (const QString& e : r.errors) {
      printError(e);
      failed = true;
    }
  }
  for (const QString& e : checkFileErrors) printError(e);
  if (!checkFileErrors.isEmpty() || (failed && !o.keepGoing)) {
    removeTemporaries(results);
    if (o.mode == Mode::Fix) printError(QStringLiteral("nothing was written"));
    return 2;
  }

  // Reports give paths from the root; messages and the files to put in place keep the run's.
  const ReportPaths paths(o.root);
  QVector<ReportFile> files;
  if (!o.writeBaseline.isEmpty()) {
    // Everything found now, the violations of the old baseline included.
    BatchOptions asJson = o;
    asJson.format = Format::Json;
    asJson.output = o.writeBaseline;
    QVector<DrawingResult> shown = results;
    paths.show(shown);
    files.append(ReportFile{o.writeBaseline, renderReport(shown, asJson)});
  }
  printErrors(baseline.apply(results));
  QVector<DrawingResult> shown = results;
  paths.show(shown);
  files.prepend(ReportFile{o.output, renderReport(shown, o)});
  if (!written(files, results)) return 2;
  if (failed) return 2;
  return Totals(results).left > 0 ? 1 : 0;
}

int runMain(int argc, char** argv) {
  // The module's manager is a widget; nothing is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // A run interrupted while saving leaves no temporary file (workers do the same for theirs).
  kt::save::removeTemporariesOnSignals();
  const bool worker = !args.isEmpty() && args.first() == QLatin1String(kWorkerArgument);
  if (worker) args.removeFirst();

  if (args == QStringList{QStringLiteral("--version")}) {
    std::cout << "ktstandards " KT_VERSION << std::endl;
    return 0;
  }
  Result<BatchOptions> parsed = parseOptions(args);
  if (!parsed) {
    printErrors(parsed.errors());
    return 2;
  }
  BatchOptions& options = *parsed;
  if (options.help) {
    const QString usage = options.generalHelp ? usageText() : usageText(options.mode);
    std::cout << usage.toLocal8Bit().constData();
    return 0;
  }
  if (worker) {
    auto app = makeApplication(argv[0]);
    return workerMain(options);
  }
  if (options.mode == Mode::InitConfig) return runInitConfig(options);
  if (options.mode == Mode::Merge) return runMerge(options);
  if (Result<> r = expandInputs(options); !r) {
    printErrors(r.errors());
    return 2;
  }
  if (!options.shardSource.isEmpty()) printError(QStringLiteral("note: ") + options.shardSource);
  // Many drawings named twice (overlapping folders) are told in a few lines.
  const int shownNotes = std::min<int>(options.notes.size(), 10);
  for (int i = 0; i < shownNotes; ++i) printError(QStringLiteral("note: ") + options.notes[i]);
  if (options.notes.size() > shownNotes) {
    printError(QStringLiteral("note: and %1 more").arg(options.notes.size() - shownNotes));
  }
  return runBatch(argv[0], std::vector<std::string>(argv + 1, argv + argc), options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // What the drawings need is more than the memory this run may have: nothing is saved.
    kt::save::removeTemporaries();
    printError(QStringLiteral("not enough memory; nothing was written"));
    return 2;
  }
}
