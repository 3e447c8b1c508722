// The standards module loaded into this process, and the check (and fix) of one drawing.
#pragma once

#include <QHash>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BatchOptions.h"
#include "BatchResult.h"
#include "Result.h"
#include "KtStandards/KtBatchEntry.h"
#include "kernel/CKtModuleLoader.h"

class CKtDocument;
class OdError;

namespace kt::batch {

class ResultCache;

/// Where `fix` writes the fixed version of a drawing.
QString fixedOutputPath(const BatchOptions& options, const QString& drawing);

/// Fails saying why a standards file cannot be used (the file, the line and what was
/// expected) unless it reads as a drawing. `shown` is the name used in the message.
Result<> standardsFileProblem(const QString& path, const QString& shown);

/// What an error of saving `target` says, without the file's name in front (the caller's
/// message names it once); the whole description when it does not start with the name.
QString saveFailureReason(const OdError& e, const std::string& target);

/// How a path the module gave is shown in reports: a path found by the file search is
/// absolute, and is shown relative to the current folder when the drawing was given
/// relative, so that reports do not depend on where the files lie.
QString shownPath(const QString& path, const QString& drawingArgument);

/// The cache of a check with --cache (null without one, and for a fix); fails when its
/// folder cannot be made. Needs no module: a run whose drawings it all keeps starts none.
Result<std::unique_ptr<ResultCache>> openCache(const BatchOptions& options);

/// Loads libKtStandards through its entry points as the host does, and runs the
/// verification pass over drawings one after another. Needs a QApplication.
class BatchChecker {
 public:
  explicit BatchChecker(const BatchOptions& options);
  ~BatchChecker();
  BatchChecker(const BatchChecker&) = delete;
  BatchChecker& operator=(const BatchChecker&) = delete;

  /// Loads and starts the module and enables the categories asked for, and opens the cache
  /// of a check with --cache; fails when the module cannot be used, a category is unknown
  /// or the cache's folder cannot be made.
  Result<> start();
  /// The cache that process() takes results from; null without --cache.
  ResultCache* cache() { return m_cache.get(); }
  /// Takes the cache the run opened already (start() opens none then).
  void useCache(std::unique_ptr<ResultCache> cache);
  /// The rules of the enabled categories: each of their translation rules must name a
  /// record that some drawing's standards files have.
  const QVector<const CKtCategoryRules*>& rulesToFind() const { return m_rulesToFind; }
  /// The sections of `rules` that name a category enabled by start().
  QVector<const CKtCategoryRules*> enabledSections(const CKtOfficeRules& rules) const;
  /// Checks a drawing, the index-th of the run (fix: fixes it and writes the result to a
  /// temporary file beside its output, for the caller to rename once every drawing
  /// succeeded). A name violation that a naming rule allows is counted, not reported; one
  /// that a translation rule matches gets the rule's standards record as its candidate.
  /// A drawing the cache has is not read.
  DrawingResult process(const QString& drawing, int index);

 private:
  DrawingResult check(const QString& drawing, int index);
  using Entries = OdArray<CKtVerifyStandardsInfo>;
  /// The pass over the drawing, or over the records `ids` only (none: nothing to check).
  Result<> runPass(CKtDocument* doc, const QStringList& paths, Entries& entries,
                   const std::vector<OdDbObjectId>* ids = nullptr);
  /// Every associated standards file must be found and read: a check against part of the
  /// standards could pass a drawing that breaks the missing part.
  /// The associations and where each was found go into `result` (for the cache).
  Result<> checkAssociations(CKtDocument* doc, const QString& argument, DrawingResult& result);
  /// A reported violation's entry of the pass and the candidate a fix applies (null: none).
  struct Choice {
    const CKtVerifyStandardsInfo* entry;
    OdSmartPtr<CKtStdsFix> fix;
  };
  /// Applies `chosen`, one per violation of `result`, in order.
  void fix(CKtDocument* doc, const QStringList& paths, DrawingResult& result,
           const std::vector<Choice>& chosen, int index);
  /// Lists in `result.rulesFound` the translation rules of `rules` (of the enabled
  /// categories) whose record one of the standards files of the pass has.
  void checkRules(const CKtOfficeRules& rules, DrawingResult& result);
  /// The rules the pass applied to the drawing of `result`: the check file's of the run, or
  /// (without one) those of the check file beside its standards files, as ktcad finds it
  /// (`result.checkFile` names it). Null, with `result.errors` set, when that file is
  /// wrong; then the drawing counts as not checked.
  const CKtOfficeRules* rulesOfDrawing(DrawingResult& result);
  /// The names (odNameKey) of a standards file's records by their type ("LAYER").
  using NamesByType = QHash<QString, std::unordered_set<std::string>>;
  const NamesByType& standardsNames(const QString& path);
  /// Writes the fixed drawing to a temporary file beside `result.output` (a link followed)
  /// and checks it as it reads back; `result.tempOutput` is left empty when nothing needs
  /// writing (an unchanged drawing fixed in place) and on every error.
  void writeFixed(OdDbDatabase* db, bool changed, DrawingResult& result);
  /// shownPath, worked out once per standards file (a report names each file many times).
  QString shownOnce(const QString& path, const QString& argument);
  Candidate candidateOf(const OdSmartPtr<CKtStdsFix>& fix, const QString& argument);

  const BatchOptions& m_options;
  CKtModuleLoader m_loader;
  /// Until the module runs, the loader's complaint is the reason start() gives; later
  /// ones (a module that fails to stop) go to the log.
  bool m_started = false;
  QString m_loadFailure;
  KtStandardsRunPassFn m_runPass = nullptr;
  KtStandardsRunPassOnFn m_runPassOn = nullptr;
  QStringList* m_log = nullptr;
  /// Standards files already tried, and what was found.
  QHash<QString, Result<>> m_standardsProblems;
  /// Paths as reports show them: [0] for drawings given absolute, [1] relative.
  QHash<QString, QString> m_shownPaths[2];
  QHash<QString, NamesByType> m_standardsNames;
  /// The faults the checks found in standards files in this process, by absolute path:
  /// every drawing checked with a file carries them, whichever drawing found them.
  QHash<QString, QVector<StandardsFault>> m_standardsFaults;
  /// The check file's sections of the enabled categories (start()).
  QVector<const CKtCategoryRules*> m_rulesToFind;
  /// Check files found beside standards files: their rules, or their faults.
  std::map<QString, Result<CKtOfficeRules>> m_foundRules;
  std::unique_ptr<ResultCache> m_cache;
};

}  // namespace kt::batch
