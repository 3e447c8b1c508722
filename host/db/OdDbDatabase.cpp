// The database's public face: reading and writing files, tables, reactors, cloning.
#include "db/OdDbDatabase.h"

#include "db/LinFile.h"
#include "db/FileSave.h"
#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdError.h"
#include "db/dxf/DxfReader.h"
#include "db/dxf/DxfWriter.h"
#include "db/dxf/internal/UnitScan.h"
#include "db/internal/CloneEngine.h"
#include "db/internal/NewDrawing.h"
#include "db/internal/OnThreads.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"
#include "db/internal/UndoJournal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Reads, saves and edits a drawing through an object that keeps its state in the OdDbDatabaseImpl
// it owns. Reading puts the bytes of the file into the impl first and then parses them through a
// view, which later also serves to find the line a record came from. Saving over a regular file
// writes a synced temporary beside it and renames that into place, holding the file's lock if the
// file exists, while devices and descriptors are written directly. The identity noted on reading
// lets a later save refuse a file that changed meanwhile. Linetype loading, cloning and insertion
// work on the tables and records of the open drawing.
KT_RX_DEFINE_BUILTIN_CLASS(OdDbDatabase, OdRxObject, nullptr, "")

OdDbDatabase::OdDbDatabase() : m_impl(new OdDbDatabaseImpl) { m_impl->self = this; }

OdDbDatabase::~OdDbDatabase() {
  // The loop runs over a copy, because a reactor may remove itself from the list while handling
  // goodbye. The impl is deleted only afterwards, so reactors can still query the drawing.
  auto reactors = m_impl->reactors;
  for (OdDbDatabaseReactor* r : reactors) r->goodbye(this);
  delete m_impl;
}

// A new drawing goes through the same parser as a file. It has no file identity, so its first save
// is not compared with anything read before.
OdDbDatabasePtr OdDbDatabase::createObject() { return readDxf(kt::newDrawingDxf(), OdString()); }

namespace {
// Reads what `impl` holds; running out of memory on the way is a reason, as a damaged file
// is, and the drawing half read is dropped with it.
void readWithin(OdDbDatabaseImpl& impl) {
  try {
    kt::dxf::readDxf(impl);
  } catch (const std::bad_alloc&) {
    throw OdError(eOutOfMemory, odDbNotEnoughMemoryToRead(impl.fileName));
  }
}
}  // namespace

OdString odDbNotEnoughMemoryToRead(const OdString& fileName) {
  return (fileName.isEmpty() ? OdString("the drawing") : fileName) +
         ": not enough memory to read the file";
}

OdDbDatabasePtr OdDbDatabase::readDxf(std::string bytes, const OdString& fileName) {
  OdDbDatabasePtr db(new OdDbDatabase);
  db->m_impl->fileName = fileName;
  db->m_impl->sourceText = std::move(bytes);
  // The view points into the string owned by the impl, so it is set after the move, and sourceText
  // must not be changed while the view is in use.
  db->m_impl->source = db->m_impl->sourceText;
  readWithin(*db->m_impl);
  return db;
}

namespace {
std::atomic<unsigned> g_coresPerDrawing{0};
}  // namespace

void OdDbDatabase::setCoresPerDrawing(unsigned cores) { g_coresPerDrawing = cores; }

unsigned kt::threads::coresPerDrawing() {
  // Read once into a local, so that a setCoresPerDrawing on another thread cannot change the value
  // between the test and the return. 0 means no number was set; the hardware count then applies,
  // raised to 1 because hardware_concurrency may return 0 when it does not know.
  unsigned cores = g_coresPerDrawing;
  return cores ? cores : std::max(1u, std::thread::hardware_concurrency());
}

OdDbDatabasePtr OdDbDatabase::readDxfFile(const OdString& path) {
  struct stat st {};
  // errno is looked at right after the failed call, so that a missing file and one that cannot be
  // reached give different error codes.
  if (::stat(path.c_str(), &st) != 0) {
    throw OdError(errno == ENOENT ? eFileNotFound : eFileAccessErr,
                  path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw OdError(eFileAccessErr, path + ": is a folder, not a file");
  // A device or a pipe is no drawing, and reading one may never end (a path from a drawing
  // may name any file); not blocking keeps a pipe put there meanwhile from hanging the open.
  if (!S_ISREG(st.st_mode)) {
    throw OdError(eFileAccessErr, path + ": is not a file but a device, a pipe or a socket");
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw OdError(eFileAccessErr, path + ": " + std::strerror(errno));
  OdDbDatabasePtr db(new OdDbDatabase);
  OdDbDatabaseImpl& impl = *db->m_impl;
  // What the file was when read, so that a save over it can tell that it changed since.
  impl.readIdentity = kt::save::FileIdentity::of(fd);
  // The size of the file opened, not of what the name named a moment before.
  std::size_t size = static_cast<std::size_t>(impl.readIdentity.exists ? impl.readIdentity.size
                                                                       : st.st_size);
  // The buffer is made before any byte is read, so a file too large for memory fails here with the
  // descriptor closed and nothing parsed.
  if (!impl.sourceBuffer.allocate(size)) {
    ::close(fd);
    throw OdError(eOutOfMemory, odDbNotEnoughMemoryToRead(path));
  }
  // The result is 0 on success, a positive errno when the system refused, and a negative number
  // when the file changed during the read; the message below depends on that sign.
  int error = impl.sourceBuffer.readFile(fd, kt::dxf::UnitScan::threadsFor(size));
  ::close(fd);
  if (error) {
    throw OdError(eFileAccessErr, path + ": the file could not be read" +
                                      (error > 0 ? OdString(" (") + std::strerror(error) + ")"
                                                 : OdString(" (it changed while being read)")));
  }
  impl.sourceBuffer.seal();
  // The view covers exactly the bytes read. Buffer and view both belong to the impl, so the text
  // stays available after parsing, as sourceLines needs.
  impl.source = std::string_view(impl.sourceBuffer.data(), size);
  impl.fileName = path;
  readWithin(impl);
  return db;
}

std::string OdDbDatabase::writeDxf() { return kt::dxf::writeDxf(*m_impl); }

namespace {
// A drawing read from a format that is not written (DWG) holds only what checking needs:
// written out it would lose the rest, so it is never written.
void refuseReadOnly(const OdDbDatabaseImpl& impl, const OdString& target) {
  if (!impl.readOnlyReason.isEmpty()) {
    throw OdError(eFileWriteError, target + ": " + impl.readOnlyReason);
  }
}

// True when the two paths name one place (after links in the folders are followed).
bool sameFileName(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* ra = ::realpath(a.c_str(), nullptr);
  char* rb = ::realpath(b.c_str(), nullptr);
  bool same = ra && rb && std::strcmp(ra, rb) == 0;
  std::free(ra);
  std::free(rb);
  return same;
}

// Writes what the writer hands over straight into the file, in pieces of at most 8 MB
// whose writing to disk starts at once, so that little is left for the final fsync.
class FileSink : public kt::dxf::DxfSink {
 public:
  // The descriptor stays the caller's: the sink never closes it, so each caller closes it on
  // success and on failure.
  explicit FileSink(int fd) : m_fd(fd) {}
  void put(const char* p, std::size_t left) override {
    while (left) {
      // A write never crosses the end of the current piece. With 5 MB written since m_started, a
      // block of 10 MB is cut to 3 MB, that piece is sent on its way to disk, and the other 7 MB
      // begin the next one. The difference is below kPiece whenever this line is reached, so the
      // piece is never empty.
      std::size_t piece = std::min(left, kPiece - (m_written - m_started));
      ssize_t n = ::write(m_fd, p, piece);
      // write may take fewer bytes than asked, so the loop goes on with the rest. An interrupted
      // call is simply repeated; other errors leave as system_error, to which the callers add the
      // file name.
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category());
      }
      p += n;
      left -= static_cast<std::size_t>(n);
      m_written += static_cast<std::size_t>(n);
      // This only gets the writing to disk started and its result is not looked at; whether the
      // data arrived is settled by the fsync in writeDxfTemporary.
      if (m_written - m_started >= kPiece) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_started),
                          static_cast<off_t>(m_written - m_started), SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
      }
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t(8) << 20;
  int m_fd;
  std::size_t m_written = 0;
  std::size_t m_started = 0;  // where the writing to disk not yet started begins
};
}  // namespace

// Returns the path of a complete, synced and closed temporary, which the caller has to put in
// place or remove. Any failure while writing, syncing or closing removes it here.
OdString OdDbDatabase::writeDxfTemporary(const OdString& target) {
  refuseReadOnly(*m_impl, target);
  kt::save::TempFile t = kt::save::createTempBeside(target.utf8());
  // Takes the error number as an argument because close and unlink may overwrite errno before the
  // message is built. It always throws, so nothing after a call to it runs.
  auto fail = [&](const char* what, int e) {
    ::close(t.fd);
    ::unlink(t.path.c_str());
    throw OdError(eFileWriteError, target + ": " + what + " (" + std::strerror(e) + ")");
  };
  try {
    FileSink sink(t.fd);
    kt::dxf::writeDxf(*m_impl, sink);
  } catch (const std::system_error& e) {
    // An exception thrown from this handler does not enter the catch-all below, so the descriptor
    // is closed only once.
    fail("writing failed", e.code().value());
  } catch (...) {
    // What the drawing cannot be saved as (an error of the writer) leaves no file behind.
    ::close(t.fd);
    ::unlink(t.path.c_str());
    throw;
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on a file
  // with parts missing.
  if (::fsync(t.fd) != 0) fail("writing failed", errno);
  // close can still report a late write error. The descriptor is given up even then, so this
  // branch does not use fail, which would close it a second time.
  if (::close(t.fd) != 0) {
    int e = errno;
    ::unlink(t.path.c_str());
    throw OdError(eFileWriteError, target + ": writing failed (" + std::strerror(e) + ")");
  }
  return OdString(t.path);
}

// What verifyDxf finds comes back as text, while a file that cannot be opened or read back raises
// eFileAccessErr instead.
OdString OdDbDatabase::verifyWritten(const OdString& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OdError(eFileAccessErr, path + ": " + std::strerror(errno));
  std::string problem;
  try {
    problem = kt::dxf::verifyDxf(*m_impl, fd);
  } catch (const std::system_error& e) {
    ::close(fd);
    throw OdError(eFileAccessErr, path + ": it cannot be read back (" +
                                      std::strerror(e.code().value()) + ")");
  }
  ::close(fd);
  return OdString(problem);
}

kt::save::FileIdentity OdDbDatabase::readIdentity() const { return m_impl->readIdentity; }

void OdDbDatabase::writeDxfFile(const OdString& path) {
  // Refused before anything is opened or created, for output written in place as well.
  refuseReadOnly(*m_impl, path);
  const kt::save::OutputPlace place = kt::save::outputPlace(path.utf8());
  if (place.inPlace) {
    // A device, a pipe or a descriptor of ours: there is nothing to replace atomically.
    int fd = kt::save::openInPlace(place);
    try {
      // There is no temporary here, so whatever went out before a failure stays written.
      FileSink sink(fd);
      kt::dxf::writeDxf(*m_impl, sink);
    } catch (const std::system_error& e) {
      ::close(fd);
      throw OdError(eFileWriteError, path + ": writing failed (" +
                                         std::strerror(e.code().value()) + ")");
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    return;
  }
  const std::string& target = place.path;
  // Checked before the drawing is written, so a target that must not be replaced costs no long
  // write.
  kt::save::checkReplaceable(target);
  // Another program fixing the file holds its lock until its result is in place: saving
  // now would undo that fix or be undone by it.
  kt::save::FileLock lock;
  // A target that does not exist yet has nothing to lock. The lock lives until the function
  // returns, and so covers both the writing and the rename.
  if (kt::save::FileIdentity::of(target).exists) lock = kt::save::FileLock::take(target);
  // Saving over the file read: it must still be as it was read.
  kt::save::FileIdentity expected;
  kt::save::FileIdentity now = kt::save::FileIdentity::of(target);
  // The name is compared as well as the inode, because another program may have replaced the file
  // by a new one. The name then still matches while the inode does not, and passing on the old
  // identity makes replaceWith refuse. For any other target `expected` stays empty and nothing is
  // compared.
  if (m_impl->readIdentity.exists &&
      (now.sameFile(m_impl->readIdentity) || sameFileName(target, m_impl->fileName.utf8()))) {
    expected = m_impl->readIdentity;
  }
  OdString temp = writeDxfTemporary(OdString(target));
  kt::save::replaceWith(temp.utf8(), target, expected);
}

const OdString& OdDbDatabase::readOnlyReason() const { return m_impl->readOnlyReason; }
void OdDbDatabase::setReadOnlyReason(const OdString& why) { m_impl->readOnlyReason = why; }

const OdString& OdDbDatabase::getFilename() const { return m_impl->fileName; }
// The name matters for more than messages: writeDxfFile compares it with its target to decide
// whether the target must still be the file that was read.
void OdDbDatabase::setFilename(const OdString& path) { m_impl->fileName = path; }
OdDb::DwgVersion OdDbDatabase::version() const { return m_impl->version; }
std::vector<OdString> OdDbDatabase::readNotes() const {
  return std::vector<OdString>(m_impl->readNotes.begin(), m_impl->readNotes.end());
}
std::vector<long> OdDbDatabase::sourceLines(const std::vector<OdDbObjectId>& records) const {
  // The result has one entry per record in the caller's order. It stays 0 for a null id, a record
  // of another drawing, one without source text or one whose offset lies beyond the source.
  std::vector<long> lines(records.size(), 0);
  const std::string_view text = m_impl->source;
  // The records in the order of the file, so that one pass counts every line break once.
  std::vector<std::pair<uint64_t, std::size_t>> at;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OdDbStub* s = records[i].stub();
    if (s && s->db == this && s->rawLength > 0 && s->rawOffset < text.size()) {
      at.emplace_back(s->rawOffset, i);
    }
  }
  std::sort(at.begin(), at.end());
  long line = 1;
  uint64_t counted = 0;
  for (const auto& [offset, index] : at) {
    // Only the stretch since the last record is counted. With two line breaks before the first
    // offset and three more before the second, the lines are 3 and 6; records at the same offset
    // get the same line.
    line += static_cast<long>(std::count(text.begin() + static_cast<long>(counted),
                                         text.begin() + static_cast<long>(offset), '\n'));
    counted = offset;
    lines[index] = line;
  }
  return lines;
}

OdString OdDbDatabase::codePageName() const { return OdString(m_impl->codePage.dxfName()); }

OdDbObjectId OdDbDatabase::getTableId(OdDbTableKind kind) const {
  // table(kind) is called before the stub is read, so that whatever it sets up in `tables` is
  // there by then.
  m_impl->table(kind);
  return OdDbObjectId(m_impl->tables[kind]);
}

// Each entry of the table list becomes one getter that forwards its kind to getTableId. The macro
// must be defined before the include, and it is undefined afterwards so that the list can be used
// elsewhere with another meaning.
#define KT_TABLE(kind, Name, ...) \
  OdDbObjectId OdDbDatabase::get##Name##Id() const { return getTableId(kind); }
#include "db/OdDbTableList.h"
#undef KT_TABLE

OdDbObjectId OdDbDatabase::getNamedObjectsDictionaryId() {
  return OdDbObjectId(m_impl->ensureNod());
}

OdDbObjectId OdDbDatabase::getPlotStyleNameDictionaryId(bool createIfNotFound) {
  // Asking for the named objects dictionary would create it, so a mere query stops here when the
  // drawing has none.
  if (!m_impl->nod && !createIfNotFound) return OdDbObjectId();
  OdDbDictionaryPtr nod = getNamedObjectsDictionaryId().openObject();
  OdDbObjectId id = nod->getAt("ACAD_PLOTSTYLENAME");
  if (!id.isNull() || !createIfNotFound) return id;
  // Opened for writing only now that an entry has to be added; a lookup that succeeds leaves the
  // dictionary open for reading alone.
  nod = getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr dict = OdDbDictionary::createObject();
  return nod->setAt("ACAD_PLOTSTYLENAME", dict);
}

namespace {
OdDbObjectId recordNamed(OdDbDatabaseImpl* impl, OdDbTableKind kind, const char* name) {
  // The record is looked up by name at each call, so no id is kept that could go stale.
  return impl->table(kind)->getAt(name);
}
}  // namespace

OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const {
  return recordNamed(m_impl, kLtypeTable, "ByLayer");
}
OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const {
  return recordNamed(m_impl, kLtypeTable, "ByBlock");
}
OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const {
  return recordNamed(m_impl, kLtypeTable, "Continuous");
}
OdDbObjectId OdDbDatabase::getLayerZeroId() const { return recordNamed(m_impl, kLayerTable, "0"); }
OdDbObjectId OdDbDatabase::getModelSpaceId() const { return OdDbObjectId(m_impl->modelSpace); }
OdDbObjectId OdDbDatabase::getPaperSpaceId() const { return OdDbObjectId(m_impl->paperSpace); }

OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle) const {
  return OdDbObjectId(m_impl->stubOf(handle.value()));
}

void OdDbDatabase::addReactor(OdDbDatabaseReactor* reactor) {
  // A null reactor is ignored, and one already listed is not added again, so it is told of each
  // event once. The list holds plain pointers, so a reactor must be removed before it is
  // destroyed.
  if (reactor && !hasReactor(reactor)) m_impl->reactors.push_back(reactor);
}

void OdDbDatabase::removeReactor(OdDbDatabaseReactor* reactor) {
  auto& r = m_impl->reactors;
  r.erase(std::remove(r.begin(), r.end(), reactor), r.end());
}

bool OdDbDatabase::hasReactor(const OdDbDatabaseReactor* reactor) const {
  const auto& r = m_impl->reactors;
  return std::find(r.begin(), r.end(), reactor) != r.end();
}

namespace {
// Shapes of complex linetypes come from an unnamed text style naming the shape file.
OdDbObjectId shapeFileStyle(OdDbDatabase* db, const OdString& file) {
  OdSmartPtr<OdDbSymbolTable> styles = db->getTextStyleTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
    OdDbTextStyleTableRecordPtr s = it->getRecord();
    // File names are compared ignoring case, so linetypes naming "LTYPESHP.SHX" and "ltypeshp.shx"
    // share one style.
    if (s->isShapeFile() && s->fileName().equalsNoCase(file)) return s->objectId();
  }
  styles = db->getTextStyleTableId().openObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::createObject();
  s->setIsShapeFile(true);
  s->setFileName(file);
  return styles->add(s);
}
}  // namespace

void OdDbDatabase::loadLineTypeFile(const OdString& ltName, const OdString& filename,
                                    bool replaceExisting) {
  // The whole file is read before the drawing is touched, so a missing or malformed file changes
  // nothing.
  OdLinFile file = OdLinFile::load(filename.utf8());
  // These pointers lead into `file`, which therefore has to live until the loop below is over.
  std::vector<const OdLinDefinition*> wanted;
  if (ltName == "*") {
    for (const OdLinDefinition& d : file.definitions()) wanted.push_back(&d);
  } else {
    const OdLinDefinition* d = file.find(ltName.view());
    if (!d) {
      throw OdError(eUndefinedLineType, OdString("The linetype ") + ltName +
                                            " is not defined in " + filename);
    }
    wanted.push_back(d);
  }
  OdSmartPtr<OdDbSymbolTable> table = getLinetypeTableId().openObject(OdDb::kForWrite);
  OdSmartPtr<OdDbSymbolTable> styles = getTextStyleTableId().openObject();
  for (const OdLinDefinition* def : wanted) {
    OdString name(def->name);
    OdDbObjectId existing = table->getAt(name);
    // The lookup is made afresh for each definition and sees records added earlier in this loop.
    // When "*" loads a file that defines a new name twice, the first definition stays unless
    // replaceExisting is set; then the last one does.
    if (!existing.isNull() && !replaceExisting) continue;
    std::vector<OdDbLinetypeDash> dashes;
    for (const OdLinElement& e : def->elements) {
      OdDbLinetypeDash d;
      d.length = e.dash;
      // The flags combine kind and rotation: a text element (2) with A= (1) gives 3, a shape (4)
      // with U= (8) gives 12.
      d.flags = static_cast<int16_t>(e.dxfFlags());
      d.scale = e.scale;
      // The file gives degrees and the record takes radians, so 90 becomes about 1.5708.
      d.rotation = kt::degreesToRadians(e.rotationDeg);
      d.offsetX = e.offsetX;
      d.offsetY = e.offsetY;
      if (e.kind == OdLinElement::kText) {
        d.text = OdString(e.text);
        d.style = styles->getAt(OdString(e.styleName));
        // A text style the drawing does not have falls back to Standard.
        if (d.style.isNull()) d.style = styles->getAt("Standard");
      } else if (e.kind == OdLinElement::kShape) {
        d.style = shapeFileStyle(this, OdString(e.shapeFile));
      }
      dashes.push_back(d);
    }
    OdDbLinetypeTableRecordPtr rec;
    if (!existing.isNull()) {
      // An existing record is changed in place, so it keeps its id and whatever refers to the
      // linetype stays valid.
      rec = existing.openObject(OdDb::kForWrite);
    } else {
      rec = OdDbLinetypeTableRecord::createObject();
      rec->setName(name);
    }
    rec->setComments(OdString(def->description));
    rec->setDashes(dashes, true);
    // A new record joins the table only once its name, comments and dashes are set.
    if (existing.isNull()) table->add(rec);
  }
}

void OdDbDatabase::wblockCloneObjects(const OdDbObjectIdArray& ids, const OdDbObjectId& owner,
                                      OdDbIdMapping& idMap, OdDb::DuplicateRecordCloning drc,
                                      bool) {
  std::vector<OdDbObjectId> list(ids.begin(), ids.end());
  // A mapping without a destination takes the drawing of the new owner; one that already has a
  // destination keeps it.
  if (!idMap.destDb()) idMap.setDestDb(owner.database());
  kt::clone::cloneRecords(*m_impl, list, owner.stub(), idMap, drc);
}

OdDbObjectId OdDbDatabase::insert(const OdString& blockName, OdDbDatabase* source) {
  // Checked first, because source is dereferenced below and a drawing cannot be inserted into
  // itself.
  if (!source || source == this) throw OdError(eInvalidInput, "No other drawing to insert");
  OdSmartPtr<OdDbSymbolTable> blocks = getBlockTableId().openObject();
  if (!blocks->getAt(blockName).isNull()) {
    throw OdError(eDuplicateKey, OdString("The block \"") + blockName + "\" already exists");
  }
  // The table is let go before the cloning, which adds the new block and may have to open the
  // table itself.
  blocks.release();
  // The mapping lasts only for this call; the caller gets the id of the block and not the pairs of
  // source and clone.
  OdDbIdMapping map(this);
  return kt::clone::insertModelSpace(*source->impl(), *m_impl, blockName, map);
}
