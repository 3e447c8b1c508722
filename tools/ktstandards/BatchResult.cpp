// Counting results, and the form in which a worker process hands a result to its parent.
#include "BatchResult.h"

#include <QDataStream>

namespace kt::batch {

int DrawingResult::fixedCount() const {
  int n = 0;
  for (const Violation& v : violations) n += v.fixed ? 1 : 0;
  return n;
}

int DrawingResult::ignoredCount() const {
  int n = 0;
  for (const Violation& v : violations) n += v.ignored ? 1 : 0;
  return n;
}

int DrawingResult::leftCount() const {
  int n = 0;
  for (const Violation& v : violations) n += (!v.fixed && !v.ignored) ? 1 : 0;
  return n;
}

// Parent and worker are the same program: the stream only has to agree with itself. The
// operators live in this namespace, where Qt's container operators find them.
constexpr QDataStream::Version kVersion = QDataStream::Qt_5_15;

QDataStream& operator<<(QDataStream& s, const Candidate& c) {
  return s << c.name << c.standardsFile;
}
QDataStream& operator>>(QDataStream& s, Candidate& c) { return s >> c.name >> c.standardsFile; }
QDataStream& operator<<(QDataStream& s, const Difference& d) {
  return s << d.property << d.current << d.standard;
}
QDataStream& operator>>(QDataStream& s, Difference& d) {
  return s >> d.property >> d.current >> d.standard;
}

QDataStream& operator<<(QDataStream& s, const Violation& v) {
  return s << v.category << v.objectType << v.name << v.handle << v.problem << v.message
           << v.ignored << v.ignoredBy << v.candidates << qint32(v.recommended) << v.differences
           << qint32(v.appliedFix) << v.fixed << v.appearedAfterFix;
}

QDataStream& operator>>(QDataStream& s, Violation& v) {
  qint32 recommended = -1, applied = -1;
  s >> v.category >> v.objectType >> v.name >> v.handle >> v.problem >> v.message >> v.ignored >>
      v.ignoredBy >> v.candidates >> recommended >> v.differences >> applied >> v.fixed >>
      v.appearedAfterFix;
  v.recommended = recommended;
  v.appliedFix = applied;
  return s;
}

QByteArray serialize(const DrawingResult& r) {
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  s.setVersion(kVersion);
  s << r.drawing << r.standards << r.errors << r.log << r.violations << r.output << r.tempOutput;
  return bytes;
}

bool deserialize(const QByteArray& bytes, DrawingResult& r) {
  QDataStream s(bytes);
  s.setVersion(kVersion);
  s >> r.drawing >> r.standards >> r.errors >> r.log >> r.violations >> r.output >> r.tempOutput;
  return s.status() == QDataStream::Ok && s.atEnd();
}

}  // namespace kt::batch
