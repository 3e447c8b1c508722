// Results kept between runs, each under the digest of what it was made from and used only
// while everything it depended on is unchanged.
#include "ResultCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "db/OdDbDatabase.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtString.h"
#include "kt_version.h"

namespace kt::batch {

namespace {

constexpr QDataStream::Version kStream = QDataStream::Qt_5_15;
// A file changed this close to when it was looked at may change again within the same tick
// of a coarse clock (network file systems): its state is not trusted then.
constexpr qint64 kSettleNs = 2'000'000'000;

QString absoluteOf(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

qint64 nowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

QByteArray sha256(const QByteArray& text) {
  return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// Writes the file whole: aside, then renamed over its name, so that a reader (on another
// machine too) sees all of it or none. Not synced: a file cut short by a crash reads as no
// answer, and the cache only costs a check then.
void writeWhole(const QString& path, const QByteArray& bytes) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = target + ".tmp-" + QByteArray::number(::getpid());
  QFile out(QFile::decodeName(temp));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
    out.remove();
    return;
  }
  out.close();
  if (::rename(temp.constData(), target.constData()) != 0) QFile::remove(QFile::decodeName(temp));
}

}  // namespace

// What a file was when its digest was taken: the same size, times, inode and device mean
// the same content (a write changes the change time, which no program can set back).
struct ResultCache::FileState {
  qint64 size = -1, mtimeNs = 0, ctimeNs = 0;
  quint64 inode = 0, device = 0;

  static std::optional<FileState> of(const QString& absolute) {
    struct stat st;
    if (::stat(QFile::encodeName(absolute).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return std::nullopt;
    }
    FileState s;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
  }
  QByteArray text() const {
    return QByteArray::number(size) + ' ' + QByteArray::number(mtimeNs) + ' ' +
           QByteArray::number(ctimeNs) + ' ' + QByteArray::number(inode) + ' ' +
           QByteArray::number(device);
  }
  qint64 changedNs() const { return std::max(mtimeNs, ctimeNs); }
};

Result<ResultCache> ResultCache::open(const QString& folder, const BatchOptions& o,
                                      const QString& module) {
  ResultCache cache;
  cache.m_folder = absoluteOf(folder);
  cache.m_startedNs = nowNs();
  // File states are of this machine's files; results are shared by whoever sees the same
  // files under the same paths.
  cache.m_fileStates = cache.m_folder + QStringLiteral("/files-") +
                       QString::fromLatin1(sha256(QSysInfo::machineUniqueId() +
                                                  QSysInfo::machineHostName().toUtf8())
                                               .left(16));
  for (const QString& sub : {cache.m_fileStates, cache.m_folder + QStringLiteral("/results")}) {
    if (!QDir().mkpath(sub)) {
      return Failure(QStringLiteral("--cache %1: the folder cannot be made").arg(folder));
    }
  }
  // Everything of the run that changes what a check of one drawing gives, and the paths
  // the reports will show (so that a result is the very text the check would give).
  QByteArray f = "ktstandards " KT_VERSION " schema " +
                 QByteArray::number(KT_REPORT_SCHEMA_VERSION) + "\n";
  auto file = [&](const char* what, const QString& path) {
    const QByteArray digest = path.isEmpty() ? QByteArray() : cache.digestOf(absoluteOf(path));
    f += QByteArray(what) + ' ' + path.toUtf8() + ' ' + digest + '\n';
    return !path.isEmpty() && digest.isEmpty();
  };
  if (file("module", module)) {
    return Failure(QStringLiteral("--cache: the module %1 cannot be read").arg(module));
  }
  f += "folder " + QDir::currentPath().toUtf8() + "\nmode " +
       QByteArray::number(static_cast<int>(o.mode)) + "\ncategories " +
       o.categories.join(QLatin1Char('\n')).toUtf8() + "\nall " +
       QByteArray::number(o.allCandidates) + "\nlines " + QByteArray::number(o.wantsLines()) +
       '\n';
  bool unreadable = file("config", o.configFile) || file("preferred", o.preferred);
  for (const QString& s : o.standards) unreadable = file("standards", s) || unreadable;
  // An unreadable one stops the run anyway, with its own message.
  (void)unreadable;
  cache.m_fingerprint = f;
  cache.m_context = OdDbDatabase::createObject();
  cache.m_configGiven = !o.configFile.isEmpty();
  cache.m_standardsGiven = !o.standards.isEmpty();
  return cache;
}

QByteArray ResultCache::digestOf(const QString& absolute) {
  auto known = m_digests.constFind(absolute);
  if (known != m_digests.constEnd()) return *known;
  const std::optional<FileState> now = FileState::of(absolute);
  if (!now) return QByteArray();
  const QString statePath =
      m_fileStates + QLatin1Char('/') + QString::fromLatin1(sha256(absolute.toUtf8()));
  QFile stateFile(statePath);
  if (stateFile.open(QIODevice::ReadOnly)) {
    // "STATE SEEN-AT DIGEST": the digest holds while the file is as it was then, and was
    // then settled.
    const QList<QByteArray> parts = stateFile.readAll().trimmed().split(' ');
    if (parts.size() == 7 && parts.mid(0, 5).join(' ') == now->text() &&
        parts[5].toLongLong() - now->changedNs() > kSettleNs) {
      return *m_digests.insert(absolute, parts[6]);
    }
  }
  QFile in(absolute);
  if (!in.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&in)) return QByteArray();
  const QByteArray digest = hash.result().toHex();
  const std::optional<FileState> after = FileState::of(absolute);
  if (!after || after->text() != now->text()) return QByteArray();  // changed while read
  const qint64 seen = nowNs();
  if (seen - now->changedNs() > kSettleNs) {
    writeWhole(statePath, now->text() + ' ' + QByteArray::number(seen) + ' ' + digest + '\n');
  }
  return *m_digests.insert(absolute, digest);
}

QByteArray ResultCache::keyOf(const QString& absolute, const QByteArray& drawingDigest) const {
  return sha256(m_fingerprint + "drawing " + absolute.toUtf8() + ' ' + drawingDigest);
}

QString ResultCache::entryPath(const QByteArray& key) const {
  return m_folder + QStringLiteral("/results/") + QString::fromLatin1(key.left(2)) +
         QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".ktr");
}

namespace {

const QByteArray kMagic = "ktstandards-cache 1 " KT_VERSION "\n";

// What an entry says beside its result.
struct Entry {
  QByteArray fingerprint, drawingDigest;
  QStringList associations, found;  // the drawing's and where each was found
  QStringList depends;              // files the check read, absolute
  QList<QByteArray> digests;        // their content then
  QStringList passStandards;        // the standards files of the pass, as the module had them
  QString checkFile;                // the check file found beside them; empty: none
  QByteArray result;
};

QDataStream& operator<<(QDataStream& s, const Entry& e) {
  return s << e.fingerprint << e.drawingDigest << e.associations << e.found << e.depends
           << e.digests << e.passStandards << e.checkFile << e.result;
}
QDataStream& operator>>(QDataStream& s, Entry& e) {
  return s >> e.fingerprint >> e.drawingDigest >> e.associations >> e.found >> e.depends >>
         e.digests >> e.passStandards >> e.checkFile >> e.result;
}

}  // namespace

std::optional<DrawingResult> ResultCache::lookup(const QString& drawing) {
  const QString absolute = absoluteOf(drawing);
  const QByteArray digest = digestOf(absolute);
  if (digest.isEmpty()) return std::nullopt;
  QFile in(entryPath(keyOf(absolute, digest)));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = in.readAll();
  // Another version's entry (under a key it cannot have, but for certain) is no answer.
  if (!bytes.startsWith(kMagic)) return std::nullopt;
  QDataStream s(bytes.mid(kMagic.size()));
  s.setVersion(kStream);
  Entry e;
  s >> e;
  if (s.status() != QDataStream::Ok || !s.atEnd() || e.fingerprint != m_fingerprint ||
      e.drawingDigest != digest || e.depends.size() != e.digests.size() ||
      e.associations.size() != e.found.size()) {
    return std::nullopt;
  }
  // Each association is found where it was: a file that appeared earlier on the search
  // path, or one that went, is another check.
  if (!m_standardsGiven) {
    m_context->setFilename(CKtString(absolute).toOdString());
    for (int i = 0; i < e.associations.size(); ++i) {
      if (absoluteOf(CKtStandardsAssociations::resolve(m_context.get(), e.associations[i])) !=
          e.found[i]) {
        return std::nullopt;
      }
    }
  }
  if (!m_configGiven) {
    auto known = m_checkFileOf.constFind(e.passStandards.join(QLatin1Char('\n')));
    const QString now = known != m_checkFileOf.constEnd()
                            ? *known
                            : *m_checkFileOf.insert(e.passStandards.join(QLatin1Char('\n')),
                                                    CKtCheckFile::find(QString(),
                                                                       e.passStandards));
    if (now != e.checkFile) return std::nullopt;
  }
  for (int i = 0; i < e.depends.size(); ++i) {
    if (digestOf(e.depends[i]) != e.digests[i]) return std::nullopt;
  }
  Result<DrawingResult> r = deserialize(e.result);
  if (!r || r->drawing != drawing) return std::nullopt;
  ++m_hits;
  return std::move(*r);
}

void ResultCache::store(const QString& drawing, const DrawingResult& result) {
  if (!result.errors.isEmpty()) return;
  const QString absolute = absoluteOf(drawing);
  Entry e;
  e.fingerprint = m_fingerprint;
  e.associations = result.associations;
  e.found = result.associationsFound;
  e.passStandards = result.passStandards;
  e.checkFile = result.checkFile;
  QStringList depends;
  for (const QString& s : result.passStandards) depends << absoluteOf(s);
  if (!result.checkFile.isEmpty()) depends << absoluteOf(result.checkFile);
  // What changed while the run read it may not be what it read.
  auto settled = [&](const QString& path) {
    const std::optional<FileState> st = FileState::of(path);
    return st && st->changedNs() < m_startedNs;
  };
  e.drawingDigest = digestOf(absolute);
  if (e.drawingDigest.isEmpty() || !settled(absolute)) return;
  for (const QString& d : depends) {
    const QByteArray digest = digestOf(d);
    if (digest.isEmpty() || !settled(d)) return;
    e.depends << d;
    e.digests << digest;
  }
  e.result = serialize(result);
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  s.setVersion(kStream);
  s << e;
  const QString path = entryPath(keyOf(absolute, e.drawingDigest));
  QDir().mkpath(QFileInfo(path).path());
  writeWhole(path, kMagic + bytes);
}

}  // namespace kt::batch
