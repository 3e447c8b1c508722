// Results kept between runs, each under the digest of what it was made from and used only
// while everything it depended on is unchanged; an index per run and machine finds them.
#include "ResultCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>

#include "ReportParts.h"
#include "StreamBytes.h"
#include "db/OdDbDatabase.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtString.h"
#include "kernel/CKtTranslations.h"
#include "kt_version.h"

namespace kt::batch {

namespace {

constexpr QDataStream::Version kStream = QDataStream::Qt_5_15;
// A file changed this close to when it was looked at may change again within the same tick
// of a coarse clock (network file systems): its state is not trusted then.
constexpr qint64 kSettleNs = 2'000'000'000;
const QByteArray kMagic = "ktstandards-cache 2 " KT_VERSION "\n";
const QByteArray kIndexMagic = "ktstandards-index 1 " KT_VERSION "\n";

QString absoluteOf(const QString& path) { return absolutePath(path); }

qint64 nowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

// SHA-256 of files by OpenSSL, which uses the processor's SHA instructions: several times as
// fast as Qt's on a folder of drawings (and on the module, hashed whenever its state is
// unknown).
class Sha256 {
 public:
  Sha256() : m_ctx(EVP_MD_CTX_new()) {
    m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) == 1;
  }
  ~Sha256() { EVP_MD_CTX_free(m_ctx); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(const char* data, std::size_t size) {
    m_ok = m_ok && EVP_DigestUpdate(m_ctx, data, size) == 1;
  }
  /// The digest in hex; empty when hashing failed.
  QByteArray hex() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!m_ok || EVP_DigestFinal_ex(m_ctx, out, &size) != 1) return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(size)).toHex();
  }

 private:
  EVP_MD_CTX* m_ctx;
  bool m_ok = false;
};

// The digest of a short text (a name, a key): Qt's, which costs nothing to start, where
// OpenSSL's first digest of a run looks up its implementation first.
QByteArray sha256(const QByteArray& text) {
  return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// The digest of a file's content; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return QByteArray();
  Sha256 h;
  static thread_local char buffer[1 << 18];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) h.add(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n < 0 ? QByteArray() : h.hex();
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

// The file at `path` when it starts with `magic`; empty when it cannot be read or is of
// another version (under a name it cannot have, but for certain).
QByteArray readWhole(const QString& path, const QByteArray& magic) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return QByteArray();
  struct stat st;
  QByteArray bytes;
  // Read into its place at once: the index of a big run is megabytes.
  if (::fstat(fd, &st) == 0 && st.st_size < (1ll << 31) - 1) {
    bytes.resize(static_cast<int>(st.st_size));
    qint64 at = 0;
    ssize_t n = 0;
    while (at < bytes.size() && (n = ::read(fd, bytes.data() + at, bytes.size() - at)) > 0) {
      at += n;
    }
    if (at != bytes.size()) bytes.clear();
  }
  ::close(fd);
  return bytes.startsWith(magic) ? bytes : QByteArray();
}

// The bytes of the stream form of a QByteArray at `at` in `buffer`, without a copy (they
// stay `buffer`'s); false when the buffer ends before it does.
bool sliceAt(const QByteArray& buffer, int& at, QByteArray& out) {
  if (buffer.size() - at < 4) return false;
  const quint32 size = qFromBigEndian<quint32>(buffer.constData() + at);
  at += 4;
  if (size == 0xffffffffu) {
    out = QByteArray();
    return true;
  }
  if (size > static_cast<quint32>(buffer.size() - at)) return false;
  out = QByteArray::fromRawData(buffer.constData() + at, static_cast<int>(size));
  at += static_cast<int>(size);
  return true;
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
  /// True when `state` is text() of this state (without making the text: the index asks
  /// it of every drawing).
  bool is(const QByteArray& state) const {
    char text[128];
    const int n = std::snprintf(text, sizeof text, "%lld %lld %lld %llu %llu",
                                static_cast<long long>(size), static_cast<long long>(mtimeNs),
                                static_cast<long long>(ctimeNs),
                                static_cast<unsigned long long>(inode),
                                static_cast<unsigned long long>(device));
    return n == state.size() && std::memcmp(text, state.constData(), n) == 0;
  }
  qint64 changedNs() const { return std::max(mtimeNs, ctimeNs); }
};

bool ResultCache::Digest::settled() const { return seenNs - changedNs > kSettleNs; }

// What an entry says beside its result; in the run's index also which drawing it is and
// the state of the drawing's file its digest holds for.
struct ResultCache::Entry {
  QByteArray fingerprint, drawingDigest;
  QStringList associations, found;  // the drawing's and where each was found
  QStringList depends;              // files the check read, absolute
  QList<QByteArray> digests;        // their content then
  QStringList passStandards;        // the standards files of the pass, as the module had them
  QString checkFile;                // the check file found beside them; empty: none
  /// The result without its violations: what reports count of them and their parts.
  QByteArray head;
  /// The whole result, without parts; empty in the index.
  QByteArray full;
  QString drawing, absolute;  // the index's: the drawing as the run names it, and where
  QByteArray state;
  qint64 seenNs = 0, changedNs = 0;
};

// The members of an entry in the order of its stream form, for both directions.
template <class E, class Op>
void ResultCache::eachMember(E& e, Op&& op) {
  op(e.fingerprint), op(e.drawingDigest), op(e.associations), op(e.found), op(e.depends);
  op(e.digests), op(e.passStandards), op(e.checkFile), op(e.head), op(e.full);
  op(e.drawing), op(e.absolute), op(e.state), op(e.seenNs), op(e.changedNs);
}

QByteArray ResultCache::bytesOf(const Entry& e) {
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  s.setVersion(kStream);
  eachMember(e, [&](const auto& member) { s << member; });
  return bytes;
}

bool ResultCache::read(const QByteArray& bytes, Entry& e) {
  BytesIn s(bytes);
  eachMember(e, [&](auto& member) { s >> member; });
  return s.ok() && s.atEnd();
}

Result<ResultCache> ResultCache::open(const QString& folder, const BatchOptions& o,
                                      const QString& module) {
  ResultCache cache;
  cache.m_folder = absoluteOf(folder);
  cache.m_startedNs = nowNs();
  cache.m_options = o;
  cache.m_paths = ReportPaths(o.root.isEmpty() ? QDir::currentPath() : o.root);
  cache.m_formats = {o.format};
  // A baseline is written as a json report.
  if (!o.writeBaseline.isEmpty() && o.format != Format::Json) cache.m_formats << Format::Json;
  cache.m_needsViolations = !o.baseline.isEmpty();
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
    const std::optional<Digest> d =
        path.isEmpty() ? std::nullopt : cache.digestOf(absoluteOf(path));
    f += QByteArray(what) + ' ' + path.toUtf8() + ' ' + (d ? d->digest : QByteArray()) + '\n';
    return !path.isEmpty() && !d;
  };
  if (file("module", module)) {
    return Failure(QStringLiteral("--cache: the module %1 cannot be read").arg(module));
  }
  // The program's own file: a build of the same version may word its reports otherwise.
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (file("program", program)) {
    return Failure(QStringLiteral("--cache: the program %1 cannot be read").arg(program));
  }
  // The translations the reports are worded by (English's plural forms): a change to one
  // alone changes the words of reports.
  for (const QString& t : CKtTranslations::filesOf(reportLanguage())) {
    if (file("translation", t)) {
      return Failure(QStringLiteral("--cache: the translation %1 cannot be read").arg(t));
    }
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

  // The run's index: the parts of a sharded run each have their own.
  cache.m_indexPath = cache.m_fileStates + QStringLiteral("/run-") +
                      QString::fromLatin1(sha256(f + "shard " + QByteArray::number(o.shard) +
                                                 '/' + QByteArray::number(o.shards))
                                              .left(32)) +
                      QStringLiteral(".kti");
  // Read in one piece and kept: the records are parts of it.
  cache.m_indexBytes = readWhole(cache.m_indexPath, kIndexMagic);
  int at = kIndexMagic.size();
  QByteArray fingerprint, meta, head;
  if (cache.m_indexBytes.isEmpty() || !sliceAt(cache.m_indexBytes, at, fingerprint) ||
      fingerprint != f) {
    return cache;
  }
  cache.m_indexWhole = true;
  for (int start = at; sliceAt(cache.m_indexBytes, at, meta) &&
                       sliceAt(cache.m_indexBytes, at, head);
       start = at) {
    auto e = std::make_shared<Entry>();
    if (!read(meta, *e) || e->fingerprint != f) {
      ++cache.m_recordsRead;  // counts against appending: the index is to be written anew
      cache.m_indexWhole = false;
      continue;
    }
    Indexed known;
    known.bytes = QByteArray::fromRawData(cache.m_indexBytes.constData() + start, at - start);
    known.head = head;
    known.entry = e;
    if (!cache.m_index.contains(e->drawing)) cache.m_indexOrder.append(e->drawing);
    cache.m_index.insert(e->drawing, known);
    ++cache.m_recordsRead;
  }
  // Records added after a damaged end would be lost with it.
  cache.m_indexWhole = cache.m_indexWhole && at == cache.m_indexBytes.size();
  return cache;
}

std::optional<ResultCache::Digest> ResultCache::digestOf(const QString& absolute,
                                                         KeepState keep) {
  auto known = m_digests.constFind(absolute);
  if (known != m_digests.constEnd()) return *known;
  const std::optional<FileState> now = FileState::of(absolute);
  if (!now) return std::nullopt;
  const QString statePath =
      m_fileStates + QLatin1Char('/') + QString::fromLatin1(sha256(absolute.toUtf8()));
  QFile stateFile(statePath);
  if (keep == KeepState::InFile && stateFile.open(QIODevice::ReadOnly)) {
    // "STATE SEEN-AT DIGEST": the digest holds while the file is as it was then, and was
    // then settled.
    const QList<QByteArray> parts = stateFile.readAll().trimmed().split(' ');
    Digest d{parts.value(6), now->text(), parts.value(5).toLongLong(), now->changedNs()};
    if (parts.size() == 7 && parts.mid(0, 5).join(' ') == d.state && d.settled()) {
      return *m_digests.insert(absolute, d);
    }
  }
  const QByteArray digest = sha256OfFile(absolute);
  if (digest.isEmpty()) return std::nullopt;
  const std::optional<FileState> after = FileState::of(absolute);
  if (!after || after->text() != now->text()) return std::nullopt;  // changed while read
  const Digest d{digest, now->text(), nowNs(), now->changedNs()};
  if (keep == KeepState::InFile && d.settled()) {
    writeWhole(statePath, d.state + ' ' + QByteArray::number(d.seenNs) + ' ' + d.digest + '\n');
  }
  return *m_digests.insert(absolute, d);
}

QByteArray ResultCache::keyOf(const QString& absolute, const QByteArray& drawingDigest) const {
  return sha256(m_fingerprint + "drawing " + absolute.toUtf8() + ' ' + drawingDigest);
}

QString ResultCache::entryPath(const QByteArray& key) const {
  return m_folder + QStringLiteral("/results/") + QString::fromLatin1(key.left(2)) +
         QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".ktr");
}

const QString& ResultCache::foundAs(const QString& folder, const QString& stored) {
  const QString key = folder + QLatin1Char('\n') + stored;
  auto known = m_found.constFind(key);
  if (known != m_found.constEnd()) return *known;
  // The search looks in the drawing's folder first: any drawing of the folder stands for it.
  m_context->setFilename(CKtString(folder + QStringLiteral("/drawing.dxf")).toOdString());
  return *m_found.insert(
      key, absoluteOf(CKtStandardsAssociations::resolve(m_context.get(), stored)));
}

bool ResultCache::stillHolds(const Entry& e, const QString& absolute) {
  if (e.depends.size() != e.digests.size() || e.associations.size() != e.found.size()) {
    return false;
  }
  // The drawings of a folder mostly depend on the same files, found the same way: what
  // held for the last one holds for this one.
  const QStringRef folderOf = absolute.leftRef(absolute.lastIndexOf(QLatin1Char('/')));
  if (m_lastHeld && folderOf == m_lastHeldFolder && sameDependencies(*m_lastHeld, e)) {
    return true;
  }
  m_lastHeld = nullptr;
  // Each association is found where it was: a file that appeared earlier on the search
  // path, or one that went, is another check.
  if (!m_standardsGiven) {
    const QString folder = folderOf.toString();
    for (int i = 0; i < e.associations.size(); ++i) {
      if (foundAs(folder, e.associations[i]) != e.found[i]) return false;
    }
  }
  if (!m_configGiven) {
    const QString standards = e.passStandards.join(QLatin1Char('\n'));
    auto known = m_checkFileOf.constFind(standards);
    if (known == m_checkFileOf.constEnd()) {
      known = m_checkFileOf.insert(standards, CKtCheckFile::find(QString(), e.passStandards));
    }
    if (*known != e.checkFile) return false;
  }
  for (int i = 0; i < e.depends.size(); ++i) {
    const std::optional<Digest> d = digestOf(e.depends[i]);
    if (!d || d->digest != e.digests[i]) return false;
  }
  m_lastHeld = std::make_shared<Entry>(e);
  m_lastHeldFolder = folderOf.toString();
  return true;
}

bool ResultCache::sameDependencies(const Entry& a, const Entry& b) {
  return a.associations == b.associations && a.found == b.found && a.depends == b.depends &&
         a.digests == b.digests && a.passStandards == b.passStandards &&
         a.checkFile == b.checkFile;
}

bool ResultCache::hasParts(const DrawingResult& r) const {
  return std::all_of(m_formats.begin(), m_formats.end(), [&](Format f) {
    return std::any_of(r.parts.begin(), r.parts.end(),
                       [&](const ReportPart& p) { return p.format == static_cast<int>(f); });
  });
}

bool ResultCache::addParts(DrawingResult& r) {
  if (hasParts(r)) return false;
  // Parts show paths as reports give them.
  QVector<DrawingResult> shown{r};
  shown[0].parts.clear();
  m_paths.show(shown);
  BatchOptions asked = m_options;
  for (Format f : m_formats) {
    asked.format = f;
    if (!std::any_of(r.parts.begin(), r.parts.end(),
                     [&](const ReportPart& p) { return p.format == static_cast<int>(f); })) {
      r.parts.append(renderPart(shown[0], asked));
    }
  }
  return true;
}

std::optional<DrawingResult> ResultCache::lookupIndexed(const QString& drawing) {
  if (m_needsViolations) return std::nullopt;
  auto known = m_index.find(drawing);
  if (known == m_index.end()) return std::nullopt;
  const Entry& e = *known->entry;
  // The drawing as it was when its digest was taken, and settled then: its content is the
  // digest's. (Its absolute path follows from its name: the run's folder is in the key.)
  const std::optional<FileState> now = FileState::of(e.absolute);
  if (!now || !now->is(e.state) || e.seenNs - e.changedNs <= kSettleNs) return std::nullopt;
  if (!stillHolds(e, e.absolute)) return std::nullopt;
  Result<DrawingResult> r = deserialize(known->head);
  if (!r || r->drawing != drawing || !hasParts(*r)) return std::nullopt;
  r->fromCache = true;
  // keep() takes the record from the index: a result that leaves this object does not
  // point into it.
  known->served = true;
  return std::move(*r);
}

std::optional<DrawingResult> ResultCache::fromEntryFile(const QString& drawing,
                                                        const QString& absolute,
                                                        const Digest& digest) {
  Entry e;
  const QByteArray bytes = readWhole(entryPath(keyOf(absolute, digest.digest)), kMagic);
  if (bytes.isEmpty() ||
      !read(QByteArray::fromRawData(bytes.constData() + kMagic.size(),
                                    bytes.size() - kMagic.size()),
            e) ||
      e.fingerprint != m_fingerprint || e.drawingDigest != digest.digest ||
      !stillHolds(e, absolute)) {
    return std::nullopt;
  }
  Result<DrawingResult> r = deserialize(e.head);
  if (!r || r->drawing != drawing) return std::nullopt;
  if (m_needsViolations || !hasParts(*r)) {
    Result<DrawingResult> full = deserialize(e.full);
    if (!full || full->drawing != drawing) return std::nullopt;
    full->parts = r->parts;
    r = std::move(full);
    // The entry learns the formats runs ask for.
    if (addParts(*r)) store(absolute, digest, *r);
  }
  if (r->cacheRecord.isEmpty()) r->cacheRecord = recordOf(e, drawing, absolute, digest);
  r->fromCache = true;
  return std::move(*r);
}

DrawingResult ResultCache::checked(const QString& drawing,
                                   const std::function<DrawingResult()>& check) {
  const QString absolute = absoluteOf(drawing);
  // A drawing's state is kept in the run's index: thousands of files written at once into
  // one folder would cost a run more than reading them.
  std::optional<Digest> digest;
  auto known = m_index.constFind(drawing);
  if (known != m_index.constEnd() && known->entry->absolute == absolute) {
    const Entry& e = *known->entry;
    const std::optional<FileState> now = FileState::of(absolute);
    const Digest indexed{e.drawingDigest, e.state, e.seenNs, e.changedNs};
    if (now && now->is(e.state) && indexed.settled()) digest = indexed;
  }
  if (!digest) digest = digestOf(absolute, KeepState::InIndex);
  if (digest) {
    if (std::optional<DrawingResult> kept = fromEntryFile(drawing, absolute, *digest)) {
      return std::move(*kept);
    }
  }
  DrawingResult r = check();
  if (!r.errors.isEmpty()) return r;
  addParts(r);
  if (digest) store(absolute, *digest, r);
  return r;
}

QByteArray ResultCache::recordOf(const Entry& e, const QString& drawing, const QString& absolute,
                                 const Digest& digest) const {
  // The index vouches for a drawing only by a state that a later change would alter.
  if (!digest.settled()) return QByteArray();
  Entry record = e;
  record.head.clear();
  record.full.clear();
  record.drawing = drawing;
  record.absolute = absolute;
  record.state = digest.state;
  record.seenNs = digest.seenNs;
  record.changedNs = digest.changedNs;
  // The head apart, so that a run reading the index does not copy it.
  QByteArray bytes;
  QDataStream s(&bytes, QIODevice::WriteOnly);
  s.setVersion(kStream);
  s << bytesOf(record) << e.head;
  return bytes;
}

void ResultCache::store(const QString& absolute, const Digest& digest, DrawingResult& r) {
  if (!r.errors.isEmpty() || !r.unread.none()) return;
  Entry e;
  e.fingerprint = m_fingerprint;
  e.drawingDigest = digest.digest;
  e.associations = r.associations;
  e.found = r.associationsFound;
  e.passStandards = r.passStandards;
  e.checkFile = r.checkFile;
  QStringList depends;
  for (const QString& s : r.passStandards) depends << absoluteOf(s);
  if (!r.checkFile.isEmpty()) depends << absoluteOf(r.checkFile);
  // What changed while the run read it may not be what it read.
  auto settled = [&](const QString& path) {
    const std::optional<FileState> st = FileState::of(path);
    return st && st->changedNs() < m_startedNs;
  };
  if (!settled(absolute)) return;
  for (const QString& d : depends) {
    const std::optional<Digest> known = digestOf(d);
    if (!known || !settled(d)) return;
    e.depends << d;
    e.digests << known->digest;
  }
  DrawingResult head = r;
  head.unread = tallyOf(r);
  head.violations.clear();
  head.fromCache = false;
  head.cacheRecord.clear();
  e.head = serialize(head);
  DrawingResult full = r;
  full.parts.clear();
  full.cacheRecord.clear();
  e.full = serialize(full);
  const QByteArray bytes = bytesOf(e);
  const QString path = entryPath(keyOf(absolute, e.drawingDigest));
  QDir().mkpath(QFileInfo(path).path());
  writeWhole(path, kMagic + bytes);
  r.cacheRecord = recordOf(e, r.drawing, absolute, digest);
}

void ResultCache::keep(const DrawingResult& result) {
  m_inRun.insert(result.drawing);
  auto known = m_index.constFind(result.drawing);
  if (result.fromCache && result.cacheRecord.isEmpty() && known != m_index.constEnd() &&
      known->served) {
    m_records.append(known->bytes);
    return;
  }
  if (result.cacheRecord.isEmpty()) return;
  m_records.append(result.cacheRecord);
  m_newRecords.append(result.cacheRecord);
  m_indexChanged = true;
}

void ResultCache::writeIndex() {
  // A run over some of the drawings (one drawing checked by hand between two nightly runs)
  // leaves the others' records as they were.
  for (const QString& drawing : m_indexOrder) {
    if (!m_inRun.contains(drawing)) m_records.append(m_index.value(drawing).bytes);
  }
  if (!m_indexChanged && m_records.size() == m_index.size()) return;
  // One drawing changed among thousands: its record goes at the end of the index read, as
  // one write (a later record of a drawing stands for it). The index is written anew once
  // the records it holds beside its drawings' latest would pass a quarter of them, or
  // when it did not read.
  const int total = m_recordsRead + m_newRecords.size();
  if (m_indexWhole && !m_newRecords.isEmpty() && total * 4 <= m_records.size() * 5) {
    QByteArray added;
    for (const QByteArray& r : m_newRecords) added += r;
    const int fd = ::open(QFile::encodeName(m_indexPath).constData(),
                          O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      const ssize_t n = ::write(fd, added.constData(), static_cast<std::size_t>(added.size()));
      ::close(fd);
      if (n == added.size()) return;
    }
  }
  QByteArray bytes = kIndexMagic;
  {
    QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    s.setVersion(kStream);
    s << m_fingerprint;
  }
  qsizetype size = bytes.size();
  for (const QByteArray& r : m_records) size += r.size();
  bytes.reserve(static_cast<int>(size));
  for (const QByteArray& r : m_records) bytes += r;
  writeWhole(m_indexPath, bytes);
}

}  // namespace kt::batch
