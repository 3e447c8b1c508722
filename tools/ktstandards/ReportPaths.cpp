// Paths of results between the run's form and the reports' form, through the field lists.
#include "ReportPaths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kt::batch {

// Rewrites the path fields of drawing results between the form the run uses and a form relative to
// a root folder. show() and name() pass a mapping function to mapPaths(), whose visitor walks the
// field lists down through nested records. Both directions go through absolute paths and remember
// each answer in a map, even in const methods. The current folder is read once and kept, so the
// process must not change it.
QString absolutePath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
  static const QString current = QDir::currentPath();
  if (path.isEmpty()) return path;
  if (path == QLatin1String(".")) return current;
  return QDir::cleanPath(current + QLatin1Char('/') + path);
}

namespace {

QString absoluteOf(const QString& path) { return absolutePath(path); }

bool inside(const QString& folder, const QString& absolute) {
  // The added slash keeps "/work/plans/a.dxf" out of "/work/plan". This compares text, so both
  // paths must already be absolute and cleaned.
  return absolute == folder ||
         absolute.startsWith(folder.endsWith(QLatin1Char('/')) ? folder
                                                               : folder + QLatin1Char('/'));
}

// Applies `map` to every field its record's list marks as a path; fields that only travel
// between the worker and its parent (temporary files) are the run's own and stay.
template <class Map>
class PathFields : public FlatFields {
 public:
  explicit PathFields(const Map& map) : m_map(map) {}
  template <class T>
  void operator()(const char*, T& value, Shown shown = Shown::Always, As as = As::Text) {
    if (shown == Shown::Stream) return;
    if constexpr (std::is_same_v<T, QString>) {
      if (as == As::Path) value = m_map(value);
      if (as == As::PathAndLine) value = withLine(value);
    } else if constexpr (std::is_same_v<T, QStringList>) {
      if (as == As::Path) {
        for (QString& s : value) s = m_map(s);
      }
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                         std::is_same_v<T, QByteArray> || std::is_enum_v<T>) {
    } else {
      // What remains is a record or a list of records; a field of another type does not compile
      // until it gets a branch above.
      each(value);
    }
  }

 private:
  template <class T>
  void each(QVector<T>& list) {
    for (T& x : list) each(x);
  }
  template <class T>
  void each(T& record) {
    // Comes back into operator() for each field of the nested record.
    T::fields(record, *this);
  }
  // "office.ini:12": the path before the line.
  QString withLine(const QString& where) const {
    static const QRegularExpression line(QStringLiteral(":[0-9]+$"));
    const QRegularExpressionMatch m = line.match(where);
    if (!m.hasMatch()) return where.isEmpty() ? where : m_map(where);
    // Only the path is mapped; ":12" is put back unchanged.
    return m_map(where.left(m.capturedStart())) + m.captured();
  }
  // Held by reference, so the function must outlive the visitor.
  const Map& m_map;
};

template <class Map>
void mapPaths(QVector<DrawingResult>& results, const Map& map) {
  PathFields<Map> fields(map);
  for (DrawingResult& r : results) DrawingResult::fields(r, fields);
}

}  // namespace

// m_rootDir is built from m_root, so m_root has to be declared first in the class.
ReportPaths::ReportPaths(const QString& root) : m_root(absoluteOf(root)), m_rootDir(m_root) {}

QString ReportPaths::shown(const QString& named) const {
  if (named.isEmpty()) return named;
  auto it = m_shown.constFind(named);
  if (it != m_shown.constEnd()) return *it;
  const QString absolute = absoluteOf(named);
  const bool within = inside(m_root, absolute);
  QString out;
  if (QFileInfo(named).isAbsolute() && !within) {
    out = named;
  } else if (within && absolute.size() > m_root.size()) {
    // Under the root (a drawing of the project): what follows it.
    out = absolute.mid(m_root.endsWith(QLatin1Char('/')) ? m_root.size() : m_root.size() + 1);
  } else {
    // With root /work/site and current folder /work, "std/a.dws" becomes "../std/a.dws".
    out = m_rootDir.relativeFilePath(absolute);
  }
  return *m_shown.insert(named, out);
}

QString ReportPaths::named(const QString& shown) const {
  if (shown.isEmpty() || QFileInfo(shown).isAbsolute()) return shown;
  auto it = m_named.constFind(shown);
  if (it != m_named.constEnd()) return *it;
  // The run never changes its folder.
  static const QDir current = QDir::current();
  // With the same folders, "a.dxf" becomes "site/a.dxf".
  const QString out = current.relativeFilePath(QDir::cleanPath(m_rootDir.absoluteFilePath(shown)));
  return *m_named.insert(shown, out);
}

QString ReportPaths::rootFrom(const QString& folder) const {
  // For root /work and folder /work/reports this is ".."; rootOf() turns it back.
  const QString r = QDir(absoluteOf(folder)).relativeFilePath(m_root);
  return r.isEmpty() ? QStringLiteral(".") : r;
}

QString ReportPaths::rootOf(const QString& stated, const QString& reportFolder) {
  return QDir::cleanPath(QDir(absoluteOf(reportFolder)).absoluteFilePath(stated));
}

void ReportPaths::show(QVector<DrawingResult>& results) const {
  // Apply once: a second pass would take the shown paths as relative to the current folder.
  mapPaths(results, [this](const QString& p) { return shown(p); });
}

void ReportPaths::name(QVector<DrawingResult>& results) const {
  mapPaths(results, [this](const QString& p) { return named(p); });
}

}  // namespace kt::batch
