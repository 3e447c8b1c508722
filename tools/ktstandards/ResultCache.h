// The results of checks kept between runs (--cache): a drawing that did not change, checked
// against standards files and a check file that did not either, by the same program, is
// not read again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "BatchOptions.h"
#include "BatchResult.h"
#include "Result.h"
#include "db/OdDbDatabase.h"

namespace kt::batch {

/// A folder of results, each kept under the digest of what it was made from: the drawing's
/// content, the program and module, the options that change a check and the paths they
/// were given by. Each also lists what it depended on that the key cannot name: the
/// standards files the check used and their content, where each association of the
/// drawing was found, and the check file found beside the standards. A result is used only
/// when all of these are still so; a file's content is known from its digest, which is
/// kept with the file's size, times and inode so that an unchanged file is not read again.
/// Several runs, on several machines, may share one folder: entries are written whole
/// (written aside and renamed) and one that does not read is a miss.
class ResultCache {
 public:
  /// The cache of a run in `folder` (made when need be), for `module` (the module file).
  static Result<ResultCache> open(const QString& folder, const BatchOptions& options,
                                  const QString& module);

  /// The result of checking `drawing` (as the run names it), when the cache has it and
  /// nothing it was made from changed.
  std::optional<DrawingResult> lookup(const QString& drawing);
  /// Keeps the result of checking `drawing`; a result with errors is not kept, nor one made
  /// from a file changed since the run started.
  void store(const QString& drawing, const DrawingResult& result);

  int hits() const { return m_hits; }

 private:
  struct FileState;
  ResultCache() = default;
  /// The digest of a file's content, from the file states kept when the file is unchanged;
  /// empty when it cannot be read.
  QByteArray digestOf(const QString& absolute);
  QString entryPath(const QByteArray& key) const;
  QByteArray keyOf(const QString& absolute, const QByteArray& drawingDigest) const;

  QString m_folder;
  QString m_fileStates;
  QByteArray m_fingerprint;  // the program, the module and the options, as text
  qint64 m_startedNs = 0;     // files changed after this are not trusted for new entries
  QHash<QString, QByteArray> m_digests;  // this run's, by absolute path
  QHash<QString, QString> m_checkFileOf;  // the check file beside standards, by their list
  OdDbDatabasePtr m_context;              // a drawing to search associated files from
  bool m_configGiven = false;             // --config: the check file is in the key
  bool m_standardsGiven = false;          // --standards: no association is read
  int m_hits = 0;
};

}  // namespace kt::batch
