// Paths as reports give them: relative to the run's root, so that a report, a baseline or a
// shard's part means the same wherever the run was started.
#pragma once

#include <QDir>
#include <QHash>
#include <QString>
#include <QVector>

#include "BatchResult.h"

namespace kt::batch {

/// `path` made absolute and clean, as QFileInfo::absoluteFilePath makes it, against the
/// folder the run was started in (which it never leaves) without asking the system for it
/// each time.
QString absolutePath(const QString& path);

/// Turns the paths of results between the form the run names files by (as given: relative
/// to the current folder, or absolute) and the form reports give them (relative to the
/// root: the check file's folder, else the folder the run was started in). A path outside
/// the root is "../" away from it; one given absolute there stays absolute.
class ReportPaths {
 public:
  /// `root`: a folder, made absolute.
  explicit ReportPaths(const QString& root);
  const QString& root() const { return m_root; }

  /// A path as the run names it, as reports give it.
  QString shown(const QString& named) const;
  /// A path a report gives, as the run names it.
  QString named(const QString& shown) const;
  /// The root as seen from `folder` ("." when it is that folder), as a report states it.
  QString rootFrom(const QString& folder) const;
  /// The root a report states, seen from the folder the report is in (absolute).
  static QString rootOf(const QString& stated, const QString& reportFolder);

  /// Every path of the results (the fields their lists mark as paths), the run's form to
  /// the reports', or back.
  void show(QVector<DrawingResult>& results) const;
  void name(QVector<DrawingResult>& results) const;

 private:
  QString m_root;
  QDir m_rootDir;
  mutable QHash<QString, QString> m_shown, m_named;
};

}  // namespace kt::batch
