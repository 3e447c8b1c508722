// Loading the standards module as the host does, and checking and fixing one drawing with it.
#include "BatchChecker.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <iostream>
#include <list>
#include <new>
#include <set>
#include <vector>

#include "db/DbIntegrityCheck.h"
#include "db/DbIntegrityGate.h"
#include "db/FileSave.h"
#include "db/OdDbDatabase.h"
#include "db/OdEdEditor.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "dwg/DwgReader.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtUtils.h"
#include "ReportPaths.h"
#include "ResultCache.h"

namespace kt::batch {

namespace {

// Checks drawings one at a time against standards files through a loaded module, and in fix mode
// prepares a corrected file. start() must succeed before process() is called, as it finds the
// module's pass function and enables the categories. process() reads a drawing, registers it as a
// document, runs the pass and turns its entries into violations. In fix mode it goes on to fix(),
// which applies the chosen fixes and runs the pass again, and to writeFixed(), which leaves a
// verified temporary file for the caller to move into place. Name lists and shown paths of
// standards files are cached across drawings.
QString qs(const OdString& s) { return CKtString(s).toQString(); }

// The report's word for what is wrong; the message is for people and may be translated.
QString problemOf(CKtStdsError::Kind kind) {
  // Unknown leaves the switch and shares "other" with any value not listed, so a report always has
  // a word.
  switch (kind) {
    case CKtStdsError::Kind::Name: return QStringLiteral("name");
    case CKtStdsError::Kind::Properties: return QStringLiteral("properties");
    case CKtStdsError::Kind::Unknown: break;
  }
  return QStringLiteral("other");
}

// The module collects what changes between commands for its live check and forgets it when
// the next command starts; ids of a drawing that is closed must not stay behind (the next
// drawing's changes would be compared with them). So the run announces its steps as the
// host's command processing does.
class HostStep : public OdEdCommand {
 public:
  explicit HostStep(const char* globalName) : m_name(globalName) {}
  const OdString globalName() const override { return m_name; }
  void execute(OdEdCommandContext*) override {}

 private:
  OdString m_name;
};

// Announces a command for as long as the object lives: the start in the constructor, the end in
// the destructor, also on an early return or an exception. Copying is ruled out because each copy
// would announce an end of its own.
class StepScope {
 public:
  explicit StepScope(const char* globalName) : m_step(globalName) {
    odedEditor()->fireCommandWillStart(&m_step, nullptr);
  }
  ~StepScope() { odedEditor()->fireCommandEnded(&m_step, nullptr); }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  OdStaticRxObject<HostStep> m_step;
};

// Matches violations of the same open drawing between the pass before and the pass after fixing.
// The handle is used because a fix may change the name. Two problems of one record in one category
// share a key, so both count as left while either remains.
QString keyOf(const Violation& v) { return v.category + QLatin1Char('\n') + v.handle; }

// What went wrong, for people: running out of memory is said so, not by the type's name.
QString reasonOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("not enough memory");
  return QString::fromLocal8Bit(e.what());
}

// The reader's message names the file it was given; otherwise say which file it was.
QString readProblem(const OdError& e, const QString& shown) {
  QString text = qs(e.description());
  return text.startsWith(shown) ? text : shown + QStringLiteral(": ") + text;
}

// An entry of a pass as the reports show it, without its candidates.
Violation violationOf(const CKtVerifyStandardsInfo& entry) {
  OdSmartPtr<CKtStdsError> e = entry.getError();
  Violation v;
  v.category = CKtString(entry.getCurrentPlugin()->Name()).toQString();
  v.categoryKey = CKtString(entry.getCurrentPlugin()->Key()).toQString();
  v.message = CKtString(e->errorMessage()).toQString();
  v.objectType = CKtString(e->objectType()).toQString();
  if (v.objectType.isEmpty()) v.objectType = v.message.section(QLatin1Char(' '), 0, 0);
  v.name = CKtString(e->objectName()).toQString();
  v.handle = qs(e->badObjectId().getHandle().ascii());
  v.problem = problemOf(e->kind());
  v.ignored = entry.getIsIgnored();
  v.ignoredBy = CKtString(entry.getIgnoredByUserName()).toQString();
  return v;
}

// violationOf and allowedByRule use the error without testing it, and violationOf the plug-in too,
// so entries must pass this test first.
bool isViolation(const CKtVerifyStandardsInfo& entry) {
  return !entry.getError().isNull() && !entry.getCurrentPlugin().isNull();
}

}  // namespace

// In place wins over an output folder. With an output folder the name is kept: "plans/a.b.dxf" and
// "out" give "out/a.b.dxf". Otherwise only the last suffix is replaced, giving
// "plans/a.b.fixed.dxf", and a drawing named without a folder gets a result without one, not
// "./a.fixed.dxf".
QString fixedOutputPath(const BatchOptions& options, const QString& drawing) {
  if (options.inPlace) return drawing;
  QFileInfo info(drawing);
  QString name = info.completeBaseName() + QStringLiteral(".fixed.dxf");
  if (!options.outputDir.isEmpty()) {
    return QDir::cleanPath(options.outputDir + QLatin1Char('/') + info.fileName());
  }
  QString dir = info.path();
  return dir == QLatin1String(".") ? name : QDir::cleanPath(dir + QLatin1Char('/') + name);
}

Result<> standardsFileProblem(const QString& path, const QString& shown) {
  QFileInfo info(path);
  if (!info.exists()) return Failure(QStringLiteral("%1: there is no such file").arg(shown));
  if (info.isDir()) return Failure(QStringLiteral("%1: is a folder, not a drawing").arg(shown));
  try {
    // Read once for the run: the checks of every drawing use this copy.
    OdDbDatabasePtr db = kt::dwg::readDrawingFile(CKtString(shown).toOdString());
    GetKtSystemServices()->shareStandards(CKtString(path), db);
  } catch (const OdError& e) {
    return Failure(readProblem(e, shown));
  }
  return {};
}

// The caller's message already names the output, so a leading target is cut off together with its
// colon and space: for target "a.dxf" the text "a.dxf: disk full" becomes "disk full".
QString saveFailureReason(const OdError& e, const std::string& target) {
  std::string text = e.description().utf8();
  if (text.rfind(target + ": ", 0) == 0) text.erase(0, target.size() + 2);
  return QString::fromStdString(text);
}

// Paths are shown the way the user named the drawing. From folder /work, "/work/std/a.dws" appears
// as "std/a.dws" for the argument "plans/x.dxf", but stays whole when the drawing was given by an
// absolute path.
QString shownPath(const QString& path, const QString& drawingArgument) {
  if (QFileInfo(path).isAbsolute() && QFileInfo(drawingArgument).isRelative()) {
    // The run never changes its folder; asking the system for it per path is costly.
    static const QDir current = QDir::current();
    return current.relativeFilePath(path);
  }
  return path;
}

BatchChecker::BatchChecker(const BatchOptions& options)
    : m_options(options), m_loader([this](const QString& text) {
        // Until the module is loaded, a message is the reason loading failed and is kept for
        // start() to return. Later ones go out through the message sink.
        if (m_started) GetKtSystemServices()->message(CKtString(text));
        else m_loadFailure = text;
      }) {}

BatchChecker::~BatchChecker() {
  CKtSystemServices* services = GetKtSystemServices();
  if (CKtDocumentManager* docs = services->documentManager()) docs->closeAllDocuments();
  // The drawings go first: closing one still calls into the module.
  m_loader.unload();
  services->setMessageSink(nullptr);
  services->setStandardsFaultSink(nullptr);
  // The library stays mapped, as in the host: objects it made may outlive this.
}

Result<> BatchChecker::start() {
  CKtSystemServices* services = GetKtSystemServices();
  services->setMessageSink([this](const QString& line) {
    if (m_log) {
      m_log->append(line);
    } else {
      std::cerr << "ktstandards: " << line.toStdString() << std::endl;
    }
  });
  // A check reads its standards files once per process and tells their faults then, in
  // whichever drawing's log: kept apart, the run tells each once for all its processes.
  services->setStandardsFaultSink([this](const CKtSystemServices::StandardsFault& f) {
    QVector<StandardsFault>& known = m_standardsFaults[absolutePath(f.file)];
    const StandardsFault fault{f.file, f.category, f.names, f.text};
    if (std::none_of(known.begin(), known.end(),
                     [&](const StandardsFault& k) { return k.sameAs(fault); })) {
      known.append(fault);
    }
  });
  QString path = CKtModuleLoader::defaultPath();
  if (!m_loader.load(path)) {
    return Failure(m_loadFailure.isEmpty() ? QStringLiteral("%1: the module did not load").arg(path)
                                           : m_loadFailure);
  }
  m_started = true;
  m_runPass = reinterpret_cast<KtStandardsRunPassFn>(m_loader.symbol("KtStandardsRunPass"));
  m_runPassOn =
      reinterpret_cast<KtStandardsRunPassOnFn>(m_loader.symbol("KtStandardsRunPassOn"));
  if (!m_runPass) {
    return Failure(QStringLiteral("%1 is not a standards module of this version: it lacks the "
                                  "entry point KtStandardsRunPass")
                       .arg(path));
  }

  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) {
    return Failure(QStringLiteral("the standards module registered no standards manager"));
  }
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager->getPluginList(plugins);
  plugins.remove(OdSmartPtr<CKtStdsPlugins>());
  QStringList shown, keys;
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    shown << p->Name().toQString();
    keys << p->Key().toQString();
  }
  auto pluginNamed = [&](const QString& text) -> CKtStdsPlugins* {
    for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
      if (p->names().contains(text, Qt::CaseInsensitive)) return p.get();
    }
    return nullptr;
  };
  const QString categories = QStringLiteral("the categories are %1 (keys: %2)")
                                 .arg(shown.join(QStringLiteral(", ")),
                                      keys.join(QStringLiteral(", ")));
  QSet<CKtStdsPlugins*> wanted;
  for (const QString& text : m_options.categories) {
    CKtStdsPlugins* p = pluginNamed(text);
    if (!p) return Failure(QStringLiteral("unknown category \"%1\": %2").arg(text, categories));
    wanted.insert(p);
  }
  const QStringList unknown = m_options.rules.unknownCategories(plugins);
  if (!unknown.isEmpty()) return Failure(unknown);
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    p->setEnabled(wanted.isEmpty() || wanted.contains(p.get()));
  }
  m_rulesToFind = enabledSections(m_options.rules);
  if (!m_cache) {
    Result<std::unique_ptr<ResultCache>> opened = openCache(m_options);
    if (!opened) return Failure(opened.errors());
    m_cache = std::move(*opened);
  }
  return {};
}

void BatchChecker::useCache(std::unique_ptr<ResultCache> cache) { m_cache = std::move(cache); }

Result<std::unique_ptr<ResultCache>> openCache(const BatchOptions& options) {
  if (options.cache.isEmpty() || options.mode != Mode::Check) {
    return std::unique_ptr<ResultCache>();
  }
  Result<ResultCache> opened =
      ResultCache::open(options.cache, options, CKtModuleLoader::defaultPath());
  if (!opened) return Failure(opened.errors());
  return std::make_unique<ResultCache>(std::move(*opened));
}

QVector<const CKtCategoryRules*> BatchChecker::enabledSections(
    const CKtOfficeRules& rules) const {
  QVector<const CKtCategoryRules*> sections;
  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) return sections;
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager->getPluginList(plugins);
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    if (p.isNull() || !p->Enabled()) continue;
    if (const CKtCategoryRules* section = rules.rulesFor(*p)) sections.append(section);
  }
  return sections;
}

// shownPath depends on the argument only through its being relative or absolute, so one cache for
// each of the two is enough and a path is worked out once per kind.
QString BatchChecker::shownOnce(const QString& path, const QString& argument) {
  const bool relative = QFileInfo(argument).isRelative();
  QHash<QString, QString>& cache = m_shownPaths[relative ? 1 : 0];
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.insert(path, shownPath(path, argument));
  return *it;
}

Candidate BatchChecker::candidateOf(const OdSmartPtr<CKtStdsFix>& fix, const QString& argument) {
  return Candidate{CKtString(fix->fixObjectName()).toQString(),
                   shownOnce(CKtString(fix->standardsFile()).toQString(), argument)};
}

const BatchChecker::NamesByType& BatchChecker::standardsNames(const QString& path) {
  auto it = m_standardsNames.find(path);
  if (it != m_standardsNames.end()) return *it;
  NamesByType names;
  try {
    // The run's copy, which the checks read too.
    OdDbDatabasePtr db = GetKtSystemServices()->readStandards(CKtString(path));
    if (db.isNull()) return *m_standardsNames.insert(path, names);
    // Every symbol table, by the type of its records: a category is known by the records
    // its plug-in checks (its object filter), not by code of ours.
    for (int kind = 0; kind < kTableKindCount; ++kind) {
      OdSmartPtr<OdDbSymbolTable> t =
          db->getTableId(static_cast<OdDbTableKind>(kind)).openObject();
      if (t.isNull()) continue;
      for (OdDbSymbolTableIteratorPtr r = t->newIterator(); !r->done(); r->step()) {
        OdDbSymbolTableRecordPtr record = r->getRecord();
        if (record.isNull()) continue;
        names[qs(record->isA()->dxfName())].insert(odNameKey(record->getName().c_str()));
      }
    }
  } catch (const OdError&) {
    // The pass read it; a file that no longer reads offers no names.
  }
  return *m_standardsNames.insert(path, names);
}

const CKtOfficeRules* BatchChecker::rulesOfDrawing(DrawingResult& result) {
  if (!m_options.configFile.isEmpty()) return &m_options.rules;
  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) return nullptr;
  QStringList standards;
  for (const CKtString& p : manager->getDwsPathArray()) standards << p.toQString();
  const QString found = CKtCheckFile::find(QString(), standards);
  if (found.isEmpty()) return nullptr;
  result.checkFile = found;
  auto known = m_foundRules.find(found);
  if (known == m_foundRules.end()) {
    CKtOfficeRules rules;
    QStringList faults;
    CKtCheckFile::read(found, rules, faults);
    std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
    manager->getPluginList(plugins);
    faults << rules.unknownCategories(plugins);
    known = m_foundRules
                .emplace(found, faults.isEmpty() ? Result<CKtOfficeRules>(std::move(rules))
                                                 : Result<CKtOfficeRules>(Failure(faults)))
                .first;
  }
  if (known->second) return &known->second.value();
  // As ktstandards refuses a wrong --config, it checks no drawing by a wrong check file; the
  // module's own notes on the file are these faults again.
  result.log.erase(std::remove_if(result.log.begin(), result.log.end(),
                                  [&](const QString& line) { return line.contains(found); }),
                   result.log.end());
  for (const QString& fault : known->second.errors()) {
    result.errors << QStringLiteral("%1: the check file beside its standards files is wrong: %2")
                         .arg(result.drawing, fault);
  }
  return nullptr;
}

void BatchChecker::checkRules(const CKtOfficeRules& officeRules, DrawingResult& result) {
  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) return;
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager->getPluginList(plugins);
  const std::vector<CKtString> paths = manager->getDwsPathArray();
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    if (p.isNull() || !p->Enabled()) continue;
    const CKtCategoryRules* rules = officeRules.rulesFor(*p);
    if (!rules) continue;
    const std::vector<CKtString> types = p->GetObjectFilter();
    for (const CKtNameRule& rule : rules->translations) {
      const std::string key = odNameKey(rule.standardName.toStdString());
      // The first standards file that has the record settles it; the others stay unread.
      auto has = [&](const CKtString& path) {
        const NamesByType& names = standardsNames(path.toQString());
        return std::any_of(types.begin(), types.end(), [&](const CKtString& type) {
          auto t = names.find(type.toQString());
          return t != names.end() && t->count(key) > 0;
        });
      };
      if (std::any_of(paths.begin(), paths.end(), has)) result.rulesFound << rule.where;
    }
  }
}

Result<> BatchChecker::checkAssociations(CKtDocument* doc, const QString& argument,
                                         DrawingResult& result) {
  QStringList associated = CKtStandardsAssociations::read(doc->database());
  if (associated.isEmpty()) {
    return Failure(QStringLiteral("%1: no standards file is associated with the drawing "
                                  "(give one with --standards)")
                       .arg(argument));
  }
  Faults faults;
  for (const QString& stored : associated) {
    QString found = CKtStandardsAssociations::resolve(doc->database(), stored);
    result.associations << stored;
    result.associationsFound << QDir::cleanPath(QFileInfo(found).absoluteFilePath());
    if (found.isEmpty()) {
      faults.add(QStringLiteral(
                     "%1: the associated standards file \"%2\" was not found (neither "
                     "there nor as %3 in the drawing's folder, the support folders or the "
                     "data folders)")
                     .arg(argument, stored,
                          QFileInfo(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')))
                              .fileName()));
      continue;
    }
    auto known = m_standardsProblems.find(found);
    if (known == m_standardsProblems.end()) {
      known = m_standardsProblems.insert(found,
                                         standardsFileProblem(found, shownPath(found, argument)));
    }
    for (const QString& e : known->errors()) {
      faults.add(QStringLiteral("%1: the associated standards file cannot be read: %2")
                     .arg(argument, e));
    }
  }
  return faults.result();
}

Result<> BatchChecker::runPass(CKtDocument* doc, const QStringList& paths, Entries& entries,
                               const std::vector<OdDbObjectId>* ids) {
  std::vector<QByteArray> utf8;
  std::vector<const char*> pointers;
  for (const QString& p : paths) utf8.push_back(p.toUtf8());
  for (const QByteArray& b : utf8) pointers.push_back(b.constData());
  entries.clear();
  const char* const* files = pointers.empty() ? nullptr : pointers.data();
  const int count = static_cast<int>(pointers.size());
  if (ids && ids->empty()) return {};
  // A module without the entry point for some records checks everything again.
  int status = ids && m_runPassOn
                   ? m_runPassOn(doc, files, count, ids->data(), static_cast<int>(ids->size()),
                                 &entries)
                   : m_runPass(doc, files, count, &entries);
  if (status == kKtPassRan) return {};
  return Failure(status == kKtPassStopped
                     ? QStringLiteral("the verification pass was stopped by the drawing")
                     : QStringLiteral("the verification pass did not run (no standards file "
                                      "could be used, or no category is enabled)"));
}

DrawingResult BatchChecker::process(const QString& argument, int index) {
  if (m_cache) return m_cache->checked(argument, [&] { return check(argument, index); });
  return check(argument, index);
}

DrawingResult BatchChecker::check(const QString& argument, int index) {
  DrawingResult result;
  result.drawing = argument;
  m_log = &result.log;
  struct LogScope {
    QStringList*& log;
    ~LogScope() { log = nullptr; }
  } scope{m_log};

  QFileInfo info(argument);
  if (!info.exists()) {
    result.errors << QStringLiteral("%1: there is no such file").arg(argument);
    return result;
  }
  const bool dwg = kt::dwg::isDwgFile(CKtString(argument).toUtf8());
  if (m_options.mode == Mode::Fix && dwg) {
    // What the DWG reader brings is what checking needs, not the whole drawing.
    result.errors << QStringLiteral("%1: a DWG drawing is not fixed here (DWG files are only "
                                    "read): save it as DXF in a CAD program and fix that file")
                         .arg(argument);
    return result;
  }
  OdDbDatabasePtr db;
  try {
    db = kt::dwg::readDrawingFile(CKtString(argument).toOdString());
  } catch (const OdError& e) {
    result.errors << readProblem(e, argument);
    return result;
  }
  // What was read otherwise than the file says (a version newer than any known one).
  for (const OdString& note : db->readNotes()) result.log << qs(note);
  // The file search looks in the drawing's folder: keep the whole path.
  db->setFilename(CKtString(info.absoluteFilePath()).toOdString());
  CKtDocumentManager* docs = GetKtSystemServices()->documentManager();
  CKtDocument* doc = docs->addDocument(db);
  struct DocScope {
    CKtDocumentManager* docs;
    CKtDocument* doc;
    ~DocScope() {
      StepScope close("_CLOSE");
      docs->closeDocument(doc);
    }
  } docScope{docs, doc};
  StepScope verify("_VERIFYSTANDARDS");

  if (m_options.standards.isEmpty()) {
    if (Result<> r = checkAssociations(doc, argument, result); !r) {
      result.errors = r.errors();
      return result;
    }
  }
  // With associations the module resolves them itself (and puts the preferred file first).
  const QStringList passPaths = m_options.standards;
  Entries pass;
  try {
    if (Result<> r = runPass(doc, passPaths, pass); !r) {
      for (const QString& e : r.errors()) result.errors << argument + QStringLiteral(": ") + e;
      return result;
    }
  } catch (const std::exception& e) {
    result.errors << QStringLiteral("%1: the check failed: %2").arg(argument, reasonOf(e));
    return result;
  }
  if (CKtStdsManager* manager = GetKtStandardManager()) {
    for (const CKtString& p : manager->getDwsPathArray()) {
      result.standards << shownOnce(p.toQString(), argument);
      result.passStandards << p.toQString();
      for (StandardsFault f : m_standardsFaults.value(absolutePath(p.toQString()))) {
        // The module's words start with the file as it had it; the run names it as its
        // reports do.
        const QString named = f.file + QStringLiteral(": ");
        if (f.message.startsWith(named)) {
          f.message.replace(0, named.size(), result.standards.last() + QStringLiteral(": "));
        }
        f.file = result.standards.last();
        result.standardsFaults.append(f);
      }
    }
  }
  const CKtOfficeRules* officeRules = rulesOfDrawing(result);
  if (!result.errors.isEmpty()) return result;
  // A rule is shown where it is written, its file as the report shows standards files.
  auto ruleAt = [&](const QString& where) {
    const QString& file = result.checkFile;
    if (file.isEmpty() || !where.startsWith(file + QLatin1Char(':'))) return where;
    return shownOnce(file, argument) + where.mid(file.size());
  };
  // One per reported violation: its entry and the fix to apply (null: none).
  std::vector<Choice> chosen;
  for (const CKtVerifyStandardsInfo& entry : pass) {
    if (!isViolation(entry)) continue;
    if (entry.getIsAllowed()) {
      ++result.allowed;
      continue;
    }
    Violation v = violationOf(entry);
    v.candidateCount = entry.getFixCount();
    OdSmartPtr<CKtStdsFix> recommended = entry.getRecommendedFix();
    if (!recommended.isNull()) v.recommended = candidateOf(recommended, argument);
    if (m_options.allCandidates && v.candidateCount > 0) {
      OdArray<OdSmartPtr<CKtStdsFix>> fixes = entry.getFixArray();
      v.candidates.reserve(static_cast<int>(fixes.size()));
      for (const OdSmartPtr<CKtStdsFix>& f : fixes) {
        if (!f.isNull()) v.candidates.append(candidateOf(f, argument));
      }
      v.recommendedIndex = entry.getRecommendedFixIdx();
      if (v.recommendedIndex >= v.candidates.size()) v.recommendedIndex = -1;
    }
    // The module applied the office's rules: a translation rule's candidate is the one a fix
    // takes, as in the dialog.
    OdSmartPtr<CKtStdsFix> choice = entry.getChosenFix();
    if (entry.hasRule()) {
      v.rule.rule = entry.getRuleText().toQString();
      v.rule.at = ruleAt(entry.getRuleWhere().toQString());
      if (!choice.isNull()) v.rule.candidate = candidateOf(choice, argument);
    }
    if (!choice.isNull()) {
      std::vector<CKtString> names, extra;
      OdArray<OdSmartPtr<OdResBuf>> current, standard;
      entry.getCurrentPlugin()->GetPropertyDiffs(entry.getError(), choice, names, current,
                                                 standard, extra);
      for (std::size_t i = 0; i < names.size(); ++i) {
        auto at = [&](const OdArray<OdSmartPtr<OdResBuf>>& a) {
          if (i >= a.size()) return QString();
          return CKtUtils::PropertyText(a[static_cast<unsigned>(i)].get()).toQString();
        };
        v.differences.append(Difference{names[i].toQString(), at(current), at(standard)});
      }
    }
    v.setReason(v.notAppliedKind());
    chosen.push_back(Choice{&entry, choice});
    result.violations.append(v);
  }
  // A DWG is read through the text its reader makes, whose lines are none of the file's: its
  // records get no line (SARIF then places them on the first).
  if (m_options.wantsLines() && !dwg) {
    // The records' lines in the file as it was read, before a fix rewrites any of them.
    std::vector<OdDbObjectId> records;
    records.reserve(chosen.size());
    for (const Choice& c : chosen) records.push_back(c.entry->getError()->badObjectId());
    const std::vector<long> lines = db->sourceLines(records);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      result.violations[static_cast<int>(i)].line = static_cast<int>(lines[i]);
    }
  }
  if (officeRules && !officeRules->isEmpty()) checkRules(*officeRules, result);
  if (m_options.mode == Mode::Fix) fix(doc, passPaths, result, chosen, index);
  return result;
}

void BatchChecker::fix(CKtDocument* doc, const QStringList& passPaths, DrawingResult& result,
                       const std::vector<Choice>& chosen, int /*index*/) {
  const QString& argument = result.drawing;
  OdDbDatabase* db = doc->database();
  // What the fixes change is checked before and after: a fault the drawing had is no
  // reason to refuse, and the cost follows what the fixes touch, not the drawing.
  OdDbIntegrityGate gate(db);
  std::vector<OdDbObjectId> fixedRecords;
  bool applied = false;
  try {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      Violation& v = result.violations[static_cast<int>(i)];
      const Choice& c = chosen[i];
      if (v.ignored || c.fix.isNull()) continue;
      CKtString message;
      c.entry->getCurrentPlugin()->FixError(c.entry->getError(), c.fix, message);
      fixedRecords.push_back(c.entry->getError()->badObjectId());
      if (!message.isEmpty()) result.log << message.toQString();
      v.applied = v.chosen();
      v.reason = message.toQString();
      applied = true;
    }
    // Why a fix did not take, asked before the check after fixing starts the plug-ins anew.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      Violation& v = result.violations[static_cast<int>(i)];
      if (v.applied.none()) continue;
      const CKtFixResult outcome =
          chosen[i].entry->getCurrentPlugin()->FixResult(chosen[i].entry->getError());
      if (outcome.took()) continue;
      // The module's words, else the fix's own note, else the kind's.
      v.setReason(reasonKindOf(QLatin1String(CKtFixResult::keyOf(outcome.kind))),
                  outcome.text.isEmpty() ? v.reason : outcome.text.toQString());
    }
  } catch (const std::exception& e) {
    result.errors << QStringLiteral("%1: fixing failed, the drawing is not written: %2")
                         .arg(argument, reasonOf(e));
    return;
  }
  if (applied) {
    // What is fixed is what the check of the changed records no longer finds: the records
    // fixed and every record the fixes changed (a merge target, a layer whose linetype was
    // renamed, a record added); the others are as the first pass found them.
    std::vector<OdDbObjectId> recheck = gate.changedRecords();
    recheck.insert(recheck.end(), fixedRecords.begin(), fixedRecords.end());
    Entries after;
    if (Result<> r = runPass(doc, passPaths, after, &recheck); !r) {
      for (const QString& e : r.errors()) {
        result.errors << argument + QStringLiteral(": after fixing, ") + e;
      }
      return;
    }
    std::set<QString> firstPass;
    for (const Violation& v : result.violations) firstPass.insert(keyOf(v));
    std::set<QString> left;
    QVector<Violation> appeared;
    for (const CKtVerifyStandardsInfo& entry : after) {
      if (!isViolation(entry)) continue;
      if (entry.getIsAllowed()) continue;
      Violation v = violationOf(entry);
      left.insert(keyOf(v));
      if (firstPass.count(keyOf(v))) continue;
      v.appearedAfterFix = true;
      v.setReason(ReasonKind::FoundAfterFix);
      appeared.append(v);
    }
    for (Violation& v : result.violations) {
      if (v.applied.none()) continue;
      v.fixed = left.count(keyOf(v)) == 0;
      if (v.fixed) {
        v.setReason(ReasonKind::None);
      } else if (v.reasonKind == ReasonKind::None) {
        // The fix said it took (its note, if any, stays the reason), the check says not.
        v.setReason(ReasonKind::StillFound, v.reason);
      }
    }
    result.violations += appeared;
  }
  // A fault the drawing had is not new under another name: faults compare by kind and
  // object, so renaming a record that had one does not refuse the fix.
  QStringList introduced;
  for (const OdDbIntegrityFault& f : gate.newFaults()) introduced << qs(f.text);
  if (!introduced.isEmpty()) {
    result.errors << QStringLiteral("%1: fixing left the drawing unsound, it is not written: %2")
                         .arg(argument, introduced.join(QStringLiteral("; ")));
    return;
  }
  result.output = fixedOutputPath(m_options, argument);
  writeFixed(db, applied, result);
}

void BatchChecker::writeFixed(OdDbDatabase* db, bool changed, DrawingResult& result) {
  const QString& argument = result.drawing;
  // A link is written through to its file, whose folder gets the temporary file.
  const std::string target = kt::save::saveTarget(QFile::encodeName(result.output).toStdString());
  const kt::save::FileIdentity read = db->readIdentity();
  const bool inPlace = read.sameFile(kt::save::FileIdentity::of(target));
  if (inPlace && !changed) {
    result.output.clear();  // nothing was fixed: the drawing is left as it is
    return;
  }
  std::string temp;
  try {
    kt::save::checkReplaceable(target);
    temp = db->writeDxfTemporary(OdString(target)).utf8();
  } catch (const OdError& e) {
    result.errors << QStringLiteral("%1: the fixed drawing could not be written to %2: %3")
                         .arg(argument, result.output, saveFailureReason(e, target));
    result.output.clear();
    return;
  }
  // The file written is the drawing the gate checked: it holds byte for byte what the
  // drawing writes (read back, not parsed), and no group written from memory would read
  // back as other groups.
  QString unsound;
  try {
    unsound = qs(db->verifyWritten(OdString(temp)));
  } catch (const OdError& e) {
    unsound = qs(e.description());
  }
  if (!unsound.isEmpty()) {
    ::unlink(temp.c_str());
    result.errors << QStringLiteral("%1: the fixed drawing is unsound as written, it is not "
                                    "saved: %2").arg(argument, unsound);
    result.output.clear();
    return;
  }
  if (inPlace && kt::save::sameContent(temp, target)) {
    ::unlink(temp.c_str());
    result.output.clear();
    return;
  }
  result.tempOutput = QString::fromStdString(temp);
  result.saveTarget = QString::fromStdString(target);
  if (inPlace) result.readIdentity = QString::fromStdString(read.text());
}

}  // namespace kt::batch
