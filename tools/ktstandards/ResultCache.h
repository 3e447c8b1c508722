// The results of checks kept between runs (--cache): a drawing that did not change, checked
// against standards files and a check file that did not either, by the same program, is
// not read again.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "BatchOptions.h"
#include "BatchResult.h"
#include "ReportPaths.h"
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
/// A result keeps the reports' parts of its drawing (for the formats runs asked for) and
/// what they count, so that a run takes them as they are.
///
/// Beside the results, each machine keeps an index per run (its options and shard): what
/// the run's previous time gave for each drawing with that drawing's file state, read in
/// one piece, so that a run over unchanged drawings opens one file instead of one per
/// drawing. Several runs, on several machines, may share one folder: files are written
/// whole (aside, then renamed) and one that does not read is a miss.
class ResultCache {
 public:
  /// The cache of a run in `folder` (made when need be), for `module` (the module file).
  static Result<ResultCache> open(const QString& folder, const BatchOptions& options,
                                  const QString& module);

  /// The result of `drawing` (as the run names it) from the run's index, when the index has
  /// it and nothing it was made from changed: decided from the drawing's file state alone,
  /// without reading it or its entry. None when that cannot tell (the drawing may still be
  /// in the cache: see checked()), and always when the run needs the violations themselves
  /// (a baseline).
  std::optional<DrawingResult> lookupIndexed(const QString& drawing);
  /// The result of `drawing`: the cache's when it has it and nothing it was made from
  /// changed, else what `check` gives, kept for later runs unless it has errors or was
  /// made from a file changed since the run started. Either carries the reports' parts of
  /// the run's formats and what the run's index is to keep of it (`cacheRecord`).
  DrawingResult checked(const QString& drawing, const std::function<DrawingResult()>& check);

  /// Notes what the index keeps of a result of the run, in the order of the run.
  void keep(const DrawingResult& result);
  /// Writes the run's index when it is not what the run read; the records of drawings the
  /// run did not have stay as they were. A few new records are added at its end (where
  /// they take the place of their drawings' earlier ones) instead of writing it anew.
  void writeIndex();

 private:
  struct FileState;
  struct Entry;
  /// A file's content and the state of the file it holds for.
  struct Digest {
    QByteArray digest, state;
    qint64 seenNs = 0, changedNs = 0;
    /// True when the file was settled when it was seen: a change after it shows in its state.
    bool settled() const;
  };
  struct Indexed {
    QByteArray bytes;  // the record as the index has it (a part of m_indexBytes)
    QByteArray head;   // the entry's head (a part of m_indexBytes)
    std::shared_ptr<const Entry> entry;
    bool served = false;  // lookupIndexed() gave its result
  };

  ResultCache() = default;
  template <class E, class Op>
  static void eachMember(E& e, Op&& op);
  static QByteArray bytesOf(const Entry& e);
  /// False when the bytes are not a whole entry.
  static bool read(const QByteArray& bytes, Entry& e);
  /// Where the state of a file whose digest was taken is kept: in a file of its own (the
  /// few files every drawing depends on), or in the run's index (drawings).
  enum class KeepState { InFile, InIndex };
  /// The digest of a file's content, from the file states kept when the file is unchanged;
  /// none when it cannot be read.
  std::optional<Digest> digestOf(const QString& absolute, KeepState keep = KeepState::InFile);
  QString entryPath(const QByteArray& key) const;
  QByteArray keyOf(const QString& absolute, const QByteArray& drawingDigest) const;
  /// True when what `e` depended on beyond the drawing is as it was.
  bool stillHolds(const Entry& e, const QString& absolute);
  static bool sameDependencies(const Entry& a, const Entry& b);
  /// Where `stored`, an association of a drawing in `folder`, is found now (absolute).
  const QString& foundAs(const QString& folder, const QString& stored);
  /// The result the entry file of `drawing` keeps, when it holds.
  std::optional<DrawingResult> fromEntryFile(const QString& drawing, const QString& absolute,
                                             const Digest& digest);
  /// Renders the parts of the run's formats that `r` lacks; true when there were some.
  bool addParts(DrawingResult& r);
  bool hasParts(const DrawingResult& r) const;
  void store(const QString& absolute, const Digest& digest, DrawingResult& r);
  QByteArray recordOf(const Entry& e, const QString& drawing, const QString& absolute,
                      const Digest& digest) const;

  QString m_folder;
  QString m_fileStates;
  QString m_indexPath;
  QByteArray m_fingerprint;  // the program, the module and the options, as text
  qint64 m_startedNs = 0;     // files changed after this are not trusted for new entries
  BatchOptions m_options;
  ReportPaths m_paths{QString()};
  QVector<Format> m_formats;     // the parts a result keeps for this run
  bool m_needsViolations = false;
  QHash<QString, Digest> m_digests;       // this run's, by absolute path
  QHash<QString, QString> m_checkFileOf;  // the check file beside standards, by their list
  QHash<QString, QString> m_found;        // where associations are found, by folder and name
  OdDbDatabasePtr m_context;              // a drawing to search associated files from
  std::shared_ptr<const Entry> m_lastHeld;  // what stillHolds() last found so, and where
  QString m_lastHeldFolder;
  bool m_configGiven = false;             // --config: the check file is in the key
  bool m_standardsGiven = false;          // --standards: no association is read
  QByteArray m_indexBytes;                // the run's index as read
  QHash<QString, Indexed> m_index;        // its records, by drawing
  QStringList m_indexOrder;               // their drawings in the order of the index
  QSet<QString> m_inRun;                  // the drawings keep() was given
  bool m_indexWhole = false;              // the index read to its end, every record whole
  int m_recordsRead = 0;                  // records of the index as read, superseded too
  QVector<QByteArray> m_records;          // the run's index as it is to be
  QVector<QByteArray> m_newRecords;       // the records of m_records the index lacks
  bool m_indexChanged = false;
};

}  // namespace kt::batch
