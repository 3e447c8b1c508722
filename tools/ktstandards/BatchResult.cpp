// Counting results, and the form in which a worker process hands a result to its parent.
#include "BatchResult.h"

#include <algorithm>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "ReportPaths.h"
#include "StreamBytes.h"
#include "kernel/CKtStdsPlugins.h"

namespace kt::batch {

namespace {

using Kind = CKtFixResult::Kind;
// The kinds in the order of the enumeration, with their keys: what a fix did keyed as the
// module keys it.
const struct {
  ReasonKind kind;
  // Reports and the worker stream carry this key instead of the enumerator's number, so it must be
  // unique and has to stay the same for readers of the json.
  QString key;
} kReasonKeys[] = {
    {ReasonKind::None, QString()},
    {ReasonKind::Ignored, QStringLiteral("ignored")},
    {ReasonKind::RuleNamesNone, QStringLiteral("rule-names-no-candidate")},
    {ReasonKind::NoCandidate, QStringLiteral("no-candidate")},
    {ReasonKind::NoRecommended, QStringLiteral("no-recommended-candidate")},
    {ReasonKind::Refused, QLatin1String(CKtFixResult::keyOf(Kind::Refused))},
    {ReasonKind::NotApplied, QLatin1String(CKtFixResult::keyOf(Kind::NotApplied))},
    {ReasonKind::OldRecordKept, QLatin1String(CKtFixResult::keyOf(Kind::OldRecordKept))},
    {ReasonKind::StillDiffers, QLatin1String(CKtFixResult::keyOf(Kind::StillDiffers))},
    {ReasonKind::StillFound, QStringLiteral("still-found")},
    {ReasonKind::FoundAfterFix, QStringLiteral("found-after-fix")},
};

}  // namespace

QString reasonKey(ReasonKind kind) {
  for (const auto& k : kReasonKeys) {
    if (k.kind == kind) return k.key;
  }
  return QString();
}

// A key that is not in the table is no failure: it reads as None, for which textOf has no words.
ReasonKind reasonKindOf(const QString& key) {
  for (const auto& k : kReasonKeys) {
    if (k.key == key) return k.kind;
  }
  return ReasonKind::None;
}

// Tells before a fix why there is nothing to apply; None means that there is a candidate to apply.
// The order of the tests matters, as several can hold at once: being ignored outweighs the rest.
ReasonKind Violation::notAppliedKind() const {
  if (ignored) return ReasonKind::Ignored;
  // Comes before the test of chosen(), so that a rule naming no candidate is reported as such
  // whatever chosen() returns.
  if (!rule.none() && rule.candidate.none()) return ReasonKind::RuleNamesNone;
  if (!chosen().none()) return ReasonKind::None;
  // No candidates give NoCandidate; with 3 of which none is chosen, it is NoRecommended.
  return candidateCount == 0 ? ReasonKind::NoCandidate : ReasonKind::NoRecommended;
}

// Words the kind it is given, not the violation's own reasonKind, so a caller can ask for the text
// of a kind before storing it.
QString Violation::textOf(ReasonKind kind) const {
  switch (kind) {
    case ReasonKind::Ignored:
      return ignoredBy.isEmpty() ? QStringLiteral("ignored")
                                 : QStringLiteral("ignored by %1").arg(ignoredBy);
    case ReasonKind::RuleNamesNone:
      return QStringLiteral("rule %1 at %2 names no candidate").arg(rule.rule, rule.at);
    case ReasonKind::NoCandidate: return QStringLiteral("no candidate");
    case ReasonKind::NoRecommended:
      return QStringLiteral("no recommended candidate among %1, no translation rule")
          .arg(candidateCount);
    case ReasonKind::Refused: return QStringLiteral("the fix could not be carried out");
    case ReasonKind::NotApplied: return QStringLiteral("the fix did not change the drawing");
    case ReasonKind::OldRecordKept: return QStringLiteral("the old record is still in use");
    case ReasonKind::StillDiffers:
      return QStringLiteral("the record still differs from the standards");
    case ReasonKind::StillFound: return QStringLiteral("the check after fixing still finds it");
    case ReasonKind::FoundAfterFix: return QStringLiteral("found after fixing");
    case ReasonKind::None: break;
  }
  return QString();
}

// Only the counts are summed; the category of the result stays unset, as it stands for all of
// them.
CategoryTally Tally::total() const {
  CategoryTally all;
  for (const CategoryTally& c : categories) {
    all.violations += c.violations;
    all.fixed += c.fixed;
    all.ignored += c.ignored;
    all.left += c.left;
  }
  return all;
}

// When the tally in `unread` is set, it stands for the violations and the list is not looked at.
// The three counts below follow the same rule; one that did not would disagree with the others in
// the summary.
int DrawingResult::count() const {
  return unread.none() ? violations.size() : unread.total().violations;
}

int DrawingResult::fixedCount() const {
  if (!unread.none()) return unread.total().fixed;
  int n = 0;
  for (const Violation& v : violations) n += v.fixed ? 1 : 0;
  return n;
}

int DrawingResult::ignoredCount() const {
  if (!unread.none()) return unread.total().ignored;
  int n = 0;
  for (const Violation& v : violations) n += v.ignored ? 1 : 0;
  return n;
}

int DrawingResult::leftCount() const {
  if (!unread.none()) return unread.total().left;
  int n = 0;
  // Left means neither fixed nor ignored: of 5 violations with 2 fixed and 1 other ignored, 2 are
  // left.
  for (const Violation& v : violations) n += (!v.fixed && !v.ignored) ? 1 : 0;
  return n;
}

// Errors come first, whatever the counts say. A drawing whose violations were all fixed or ignored
// has passed.
QString DrawingResult::status() const {
  if (!errors.isEmpty()) return QStringLiteral("error");
  return leftCount() > 0 ? QStringLiteral("violations") : QStringLiteral("passed");
}

namespace {

// Parent and worker are the same program: the stream only has to agree with itself (and
// BytesIn reads this version's form).
constexpr QDataStream::Version kVersion = QDataStream::Qt_5_15;

// Every stored field in the order of its record's list, json or not.
class StreamOut : public FlatFields {
 public:
  explicit StreamOut(QDataStream& s) : m_s(s) {}
  // Key, Shown and As are ignored: fields that json hides have to reach the parent too. Nothing in
  // the stream names a field, so the order of the record's list is all that StreamIn has to go by.
  template <class T>
  void operator()(const char*, const T& value, Shown = Shown::Always, As = As::Text) {
    put(value);
  }

 private:
  void put(const QString& s) { m_s << s; }
  void put(const QByteArray& b) { m_s << b; }
  void put(const QStringList& s) { m_s << s; }
  void put(bool b) { m_s << b; }
  // A fixed width that StreamIn reads back as the same type; the two classes have to change
  // together.
  void put(int n) { m_s << qint32(n); }
  void put(ReasonKind k) { m_s << reasonKey(k); }
  template <class T>
  void put(const QVector<T>& list) {
    m_s << qint32(list.size());
    for (const T& x : list) put(x);
  }
  template <class T>
  void put(const T& record) {
    T::fields(record, *this);
  }
  QDataStream& m_s;
};

class StreamIn : public FlatFields {
 public:
  explicit StreamIn(BytesIn& s) : m_s(s) {}
  // Takes the value by non-const reference and fills it in place, so the same list of fields
  // serves for reading and writing.
  template <class T>
  void operator()(const char*, T& value, Shown = Shown::Always, As = As::Text) {
    get(value);
  }

 private:
  void get(QString& s) { m_s >> s; }
  void get(QByteArray& b) { m_s >> b; }
  void get(QStringList& s) { m_s >> s; }
  void get(bool& b) { m_s >> b; }
  void get(int& n) {
    qint32 v = 0;
    m_s >> v;
    n = v;
  }
  void get(ReasonKind& k) {
    QString key;
    m_s >> key;
    k = reasonKindOf(key);
  }
  template <class T>
  void get(QVector<T>& list) {
    qint32 n = 0;
    m_s >> n;
    list.clear();
    // A damaged count must not make the parent reserve gigabytes.
    for (qint32 i = 0; i < n && m_s.ok(); ++i) {
      // The element is added first and then read in place. If the bytes run out within it, the
      // loop stops and the half-read element stays, which is why deserialize has to check the
      // stream before it returns the result.
      list.append(T());
      get(list.last());
    }
  }
  template <class T>
  void get(T& record) {
    T::fields(record, *this);
  }
  BytesIn& m_s;
};

}  // namespace

// The names are compared first; paths are made absolute only when the two spellings differ.
bool StandardsFault::sameAs(const StandardsFault& other) const {
  return category == other.category && names == other.names &&
         (file == other.file || absolutePath(file) == absolutePath(other.file));
}

// The first report of a fault is kept with its spelling of the file, in the order of the results.
QVector<StandardsFault> standardsFaultsOf(const QVector<DrawingResult>& results) {
  QVector<StandardsFault> out;
  for (const DrawingResult& r : results) {
    for (const StandardsFault& f : r.standardsFaults) {
      // A handful per run at most: a list is enough.
      if (std::none_of(out.begin(), out.end(), [&](const StandardsFault& o) {
            return o.sameAs(f);
          })) {
        out.append(f);
      }
    }
  }
  return out;
}

// Needs the results of the whole run, since a drawing may be the standards file of any other.
// Drawings named outright on the command line stay, even when they serve as standards.
void dropStandardsFiles(QVector<DrawingResult>& results) {
  // Drawings share their standards files: each is made absolute once.
  QSet<QString> named, standards;
  for (const DrawingResult& r : results) {
    for (const QString& s : r.standards) {
      // `named` holds the spellings met so far and `standards` the absolute paths, so a file
      // shared by 500 drawings under one name is resolved once.
      if (!named.contains(s)) {
        named.insert(s);
        standards.insert(absolutePath(s));
      }
    }
  }
  auto dropped = [&](const DrawingResult& r) {
    if (!r.broughtIn || !standards.contains(absolutePath(r.drawing))) return false;
    // The result is about to go, and with it the path of its temporary file, so the file has to be
    // removed here.
    if (!r.tempOutput.isEmpty()) QFile::remove(r.tempOutput);
    return true;
  };
  // Keeps the remaining results in their order.
  results.erase(std::remove_if(results.begin(), results.end(), dropped), results.end());
}

QByteArray serialize(const DrawingResult& r) {
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  // Set before the first write, as the version decides how Qt lays out the values.
  s.setVersion(kVersion);
  StreamOut out(s);
  DrawingResult::fields(r, out);
  return bytes;
}

Result<DrawingResult> deserialize(const QByteArray& bytes) {
  BytesIn s(bytes);
  DrawingResult r;
  StreamIn in(s);
  DrawingResult::fields(r, in);
  // Both ends are checked: a stream cut short fails ok(), and one with even a single byte left
  // over fails atEnd(), so a result that does not match the list of fields exactly is refused.
  if (!s.ok() || !s.atEnd()) {
    return Failure(QStringLiteral("the result is not whole"));
  }
  return r;
}

}  // namespace kt::batch
