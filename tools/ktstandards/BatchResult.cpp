// Counting results, and the form in which a worker process hands a result to its parent.
#include "BatchResult.h"

#include <QDataStream>

namespace kt::batch {

// The counts are taken separately, so a violation with both flags set is counted here and in
// ignoredCount().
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

// Both flags are tested together instead of subtracting the other two counts from count(). With
// three violations, one both fixed and ignored and two untouched, this gives 2, where 3 - 1 - 1
// would give 1.
int DrawingResult::leftCount() const {
  int n = 0;
  for (const Violation& v : violations) n += (!v.fixed && !v.ignored) ? 1 : 0;
  return n;
}

// Errors come first, so a drawing whose pass failed never reads as passed merely because its
// violation list is empty.
QString DrawingResult::status() const {
  if (!errors.isEmpty()) return QStringLiteral("error");
  return leftCount() > 0 ? QStringLiteral("violations") : QStringLiteral("passed");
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

// The stream holds values without field names, so operator>> must read the same fields in the same
// order. A new field goes at the same place in both. The int members are cast to qint32 to fix
// their width.
QDataStream& operator<<(QDataStream& s, const Violation& v) {
  return s << v.category << v.objectType << v.name << v.handle << v.problem << v.message
           << v.ignored << v.ignoredBy << qint32(v.candidateCount) << v.recommended
           << v.candidates << qint32(v.recommendedIndex) << v.rule << v.ruleWhere << v.chosen
           << v.differences << v.applied << v.fixed << v.appearedAfterFix;
}

// The two numbers go through qint32 locals because the stream needs the exact type that was
// written.
QDataStream& operator>>(QDataStream& s, Violation& v) {
  qint32 count = 0, index = -1;
  s >> v.category >> v.objectType >> v.name >> v.handle >> v.problem >> v.message >> v.ignored >>
      v.ignoredBy >> count >> v.recommended >> v.candidates >> index >> v.rule >> v.ruleWhere >>
      v.chosen >> v.differences >> v.applied >> v.fixed >> v.appearedAfterFix;
  v.candidateCount = count;
  v.recommendedIndex = index;
  return s;
}

// baselined and broughtIn are not written, since the parent sets them after reading.
QByteArray serialize(const DrawingResult& r) {
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  s.setVersion(kVersion);
  s << r.drawing << r.standards << r.errors << r.rulesFound << r.log << r.violations
    << qint32(r.allowed)
    << r.output << r.tempOutput << r.saveTarget << r.readIdentity;
  return bytes;
}

// The status catches bytes that end too early, and atEnd() catches bytes left over. On false, r
// may already be partly filled, so use it only after true.
bool deserialize(const QByteArray& bytes, DrawingResult& r) {
  QDataStream s(bytes);
  s.setVersion(kVersion);
  qint32 allowed = 0;
  s >> r.drawing >> r.standards >> r.errors >> r.rulesFound >> r.log >> r.violations >> allowed >>
      r.output >>
      r.tempOutput >> r.saveTarget >> r.readIdentity;
  r.allowed = allowed;
  return s.status() == QDataStream::Ok && s.atEnd();
}

}  // namespace kt::batch
