// Dictionaries and xrecords.
#include "db/OdDbDictionary.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/OdDbChangeWatch.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/XdataCodec.h"

using kt::dxf::Tag;

namespace {
// Keeps dictionary entries in two forms: the DXF tags that represent the object and a map by
// case-insensitive key used for lookups. onTagsLoaded fills the map from the tags; later changes
// edit the map first and then call rewriteEntries to bring the tags into line. Xrecords have no
// second form: their data is converted between tags and a value chain at each call.
const char* const kSub = "AcDbDictionary";
}

KT_RX_DEFINE_BUILTIN_CLASS(OdDbDictionary, OdDbObject, &odrxCreateInstance<OdDbDictionary>,
                           "DICTIONARY")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbDictionaryWithDefault, OdDbDictionary,
                           &odrxCreateInstance<OdDbDictionaryWithDefault>, "ACDBDICTIONARYWDFLT")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbXrecord, OdDbObject, &odrxCreateInstance<OdDbXrecord>, "XRECORD")

OdDbDictionaryPtr OdDbDictionary::createObject() {
  OdDbDictionaryPtr p(new OdDbDictionary);
  p->initNewTags();
  return p;
}

// Handle and owner start as 0. The map is cleared along with the tags so that the two forms agree.
void OdDbDictionary::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, "DICTIONARY");
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, kSub);
  m_tags.emplace_back(281, "1");
  m_entries.clear();
}

void OdDbDictionary::onTagsLoaded() {
  m_entries.clear();
  auto [b, e] = sectionRange(kSub);
  if (b < 0) return;
  OdDbDatabase* db = database();
  for (int i = b; i + 1 < e; ++i) {
    if (m_tags[i].code != 3) continue;
    int hc = m_tags[i + 1].code;
    if (hc != 350 && hc != 360) continue;
    Entry entry;
    entry.key = decode(m_tags[i].value);
    auto h = kt::dxf::parseHandle(m_tags[i + 1].value);
    // An entry whose handle does not parse, or that is loaded without a database, keeps a null id.
    // entries() leaves it out, and the next rewriteEntries drops its tags.
    if (h && db) entry.id = db->getOdDbObjectId(OdDbHandle(*h));
    // emplace keeps the first of two keys that differ only in case.
    m_entries.emplace(odNameKey(entry.key.view()), entry);
    ++i;
  }
}

std::vector<OdDbDictionary::Entry> OdDbDictionary::entries() const {
  std::vector<Entry> out;
  out.reserve(m_entries.size());
  for (const auto& kv : m_entries) {
    if (!kv.second.id.isNull() && !kv.second.id.isErased()) out.push_back(kv.second);
  }
  return out;
}

// An entry whose object is erased reads as missing, although it may still be in the map.
OdDbObjectId OdDbDictionary::getAt(const OdString& key) const {
  auto it = m_entries.find(odNameKey(key.view()));
  if (it == m_entries.end() || it->second.id.isErased()) return OdDbObjectId();
  return it->second.id;
}

OdDbObjectPtr OdDbDictionary::getAt(const OdString& key, OdDb::OpenMode mode) const {
  return getAt(key).openObject(mode);
}

// Unlike the lookup by key, this also finds entries whose object is erased.
bool OdDbDictionary::has(const OdDbObjectId& id) const {
  for (const auto& kv : m_entries) {
    if (kv.second.id == id && !id.isNull()) return true;
  }
  return false;
}

// An object stored under several keys gives the first of them in key order.
OdString OdDbDictionary::nameAt(const OdDbObjectId& id) const {
  for (const auto& kv : m_entries) {
    if (kv.second.id == id && !id.isNull()) return kv.second.key;
  }
  return OdString();
}

int OdDbDictionary::numEntries() const { return static_cast<int>(entries().size()); }

// Regenerates the entry tags from the map. Other tags of the section keep their order and come
// first, the pairs follow in key order, and tags behind the section stay behind it. With 281 and
// an entry A present, adding B gives 281, A, B. Pairs are written as 360 when elements are hard,
// otherwise as 350.
void OdDbDictionary::rewriteEntries() {
  auto [b, e] = sectionRange(kSub);
  if (b < 0) {
    m_tags.emplace_back(100, kSub);
    std::tie(b, e) = sectionRange(kSub);
  }
  bool hard = isTreatElementsAsHard();
  kt::dxf::TagList kept(m_tags.begin(), m_tags.begin() + b);
  for (int i = b; i < e; ++i) {
    if (m_tags[i].code == 3 && i + 1 < e &&
        (m_tags[i + 1].code == 350 || m_tags[i + 1].code == 360)) {
      ++i;
      continue;
    }
    kept.push_back(m_tags[i]);
  }
  for (const auto& kv : m_entries) {
    if (kv.second.id.isNull() || kv.second.id.isErased()) continue;
    kept.emplace_back(3, encode(kv.second.key));
    kept.emplace_back(hard ? 360 : 350, kt::dxf::formatHandle(kv.second.id.getHandle().value()));
  }
  kept.insert(kept.end(), m_tags.begin() + e, m_tags.end());
  m_tags.swap(kept);
}

OdDbObjectId OdDbDictionary::setAt(const OdString& key, OdDbObject* object) {
  if (!object) throw OdError(eInvalidInput, "No object to store");
  if (key.isEmpty()) throw OdError(eInvalidInput, "A dictionary key cannot be empty");
  assertWriteEnabled();
  if (m_stub && m_stub->has(kStubVirtual)) m_stub->db->impl()->realizeNod();
  OdDbObjectId id;
  // An object without a stub is in no drawing yet and is appended to this one with the dictionary
  // as owner. One that already has a stub must come from the same drawing, and just its owner
  // changes.
  if (!object->stub()) {
    if (!m_stub) throw OdError(eNotInDatabase, "The dictionary belongs to no drawing");
    id = m_stub->db->impl()->appendNew(object, m_stub);
    m_stub->db->impl()->fireAppended(object);
  } else {
    if (m_stub && object->database() != database()) {
      throw OdError(eWrongDatabase, "The object belongs to another drawing");
    }
    id = object->objectId();
    object->setOwnerId(objectId());
  }
  std::string k = odNameKey(key.view());
  auto it = m_entries.find(k);
  // The id comparison lets the same object be stored again under its key without being erased.
  if (it != m_entries.end() && it->second.id != id && !it->second.id.isNull() &&
      !it->second.id.isErased() && m_stub) {
    // The replaced entry and everything it owns go.
    m_stub->db->impl()->setErased(it->second.id.stub(), true);
  }
  // Stored by key and not through the iterator, because erasing the replaced object can lead to
  // removeEntryOf, which would invalidate it.
  m_entries[k] = Entry{key, id};
  rewriteEntries();
  return id;
}

bool OdDbDictionary::remove(const OdString& key) {
  auto it = m_entries.find(odNameKey(key.view()));
  if (it == m_entries.end()) return false;
  assertWriteEnabled();
  // Copied first, since erasing the entry destroys the one it is read from.
  OdDbObjectId id = it->second.id;
  m_entries.erase(it);
  rewriteEntries();
  // The object no longer names this dictionary as its owner: nothing may claim an owner
  // that does not list it.
  if (!id.isNull() && !id.isErased() && id.stub() != m_stub) {
    OdDbObjectPtr obj = id.openObject(OdDb::kForWrite);
    // An object owned by something else was merely listed here and keeps its owner.
    if (obj->ownerId() == objectId()) obj->setOwnerId(OdDbObjectId());
  }
  return true;
}

bool OdDbDictionary::remove(const OdDbObjectId& id) {
  OdString key = nameAt(id);
  return !key.isEmpty() && remove(key);
}

// Works without write access, so it does itself what opening for write would otherwise cover: the
// watcher is told and the old state kept for undo before the map changes, and the stub is marked
// dirty afterwards. It stops at the first match, as the iterator is no longer valid after the
// erase.
void OdDbDictionary::removeEntryOf(OdDbStub* s) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->second.id.stub() == s) {
      OdDbDatabaseImpl* impl = m_stub ? m_stub->db->impl() : nullptr;
      if (impl && impl->watch) impl->watch->objectWillChange(m_stub);
      if (m_stub) m_stub->db->impl()->keepForUndo(m_stub);
      m_entries.erase(it);
      rewriteEntries();
      if (m_stub) m_stub->set(kStubDirty);
      return;
    }
  }
}

// The iterator gets its own list of entries, so changing the dictionary during a walk does not
// disturb it. Entries added meanwhile do not show up.
OdDbDictionaryIteratorPtr OdDbDictionary::newIterator() const {
  return OdDbDictionaryIteratorPtr(new OdDbDictionaryIterator(entries()));
}

bool OdDbDictionary::isTreatElementsAsHard() const { return tagInt(280, kSub, 0) != 0; }

// Clearing the flag when no 280 tag exists adds none, because a missing tag already reads as soft.
// The closing rewriteEntries is needed since the flag decides the code of every pair.
void OdDbDictionary::setTreatElementsAsHard(bool hard) {
  int at = findTag(280, kSub);
  if (at >= 0) {
    setTagInt(280, kSub, hard ? 1 : 0);
  } else if (hard) {
    assertWriteEnabled();
    // 280 goes before 281, as commercial files have it.
    int cloning = findTag(281, kSub);
    auto [b, e] = sectionRange(kSub);
    int pos = cloning >= 0 ? cloning : (b >= 0 ? b : static_cast<int>(m_tags.size()));
    m_tags.insert(m_tags.begin() + pos, Tag(280, "1"));
  }
  rewriteEntries();
}

OdDbDictionaryIterator::OdDbDictionaryIterator(std::vector<OdDbDictionary::Entry> entries)
    : m_entries(std::move(entries)) {}

OdString OdDbDictionaryIterator::name() const {
  return done() ? OdString() : m_entries[m_pos].key;
}

OdDbObjectId OdDbDictionaryIterator::objectId() const {
  return done() ? OdDbObjectId() : m_entries[m_pos].id;
}

OdDbObjectPtr OdDbDictionaryIterator::getObject(OdDb::OpenMode mode) const {
  return objectId().openObject(mode);
}

OdDbObjectId OdDbDictionaryWithDefault::defaultId() const {
  return tagId(340, "AcDbDictionaryWithDefault");
}

OdDbXrecordPtr OdDbXrecord::createObject() {
  OdDbXrecordPtr p(new OdDbXrecord);
  p->initNewTags();
  return p;
}

void OdDbXrecord::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, "XRECORD");
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbXrecord");
  m_tags.emplace_back(280, "1");
}

namespace {
// Payload: after the marker and its cloning flag, to the end.
std::size_t payloadStart(const kt::dxf::TagList& tags) {
  // In a new xrecord the tags are 0, 5, 330, 100 and 280, so the marker is at index 3 and the
  // payload starts at 5, the end of the list. Without a marker the size is returned, which callers
  // see as an empty payload.
  for (std::size_t i = 1; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value == "AcDbXrecord") {
      return (i + 1 < tags.size() && tags[i + 1].code == 280) ? i + 2 : i + 1;
    }
  }
  return tags.size();
}
}  // namespace

OdResBufPtr OdDbXrecord::rbChain() const {
  std::size_t b = payloadStart(m_tags);
  return kt::xdata::tagsToChain(m_tags, b, m_tags.size(), database());
}

void OdDbXrecord::setFromRbChain(const OdResBuf* chain, OdDbDatabase* db) {
  assertWriteEnabled();
  std::size_t b = payloadStart(m_tags);
  // A start at the end of the list means either an empty payload or no marker at all. A closing
  // 280 is taken as the cloning flag; otherwise the marker is searched for and, if missing, added
  // with its flag, so that payloadStart finds the new data later.
  if (b == m_tags.size() && (m_tags.empty() || m_tags.back().code != 280)) {
    bool hasMarker = false;
    for (const Tag& t : m_tags) hasMarker = hasMarker || (t.code == 100 && t.value == "AcDbXrecord");
    if (!hasMarker) {
      m_tags.emplace_back(100, "AcDbXrecord");
      m_tags.emplace_back(280, "1");
    }
    b = m_tags.size();
  }
  m_tags.erase(m_tags.begin() + static_cast<long>(b), m_tags.end());
  kt::dxf::TagList data = kt::xdata::chainToTags(chain, db ? db : database());
  m_tags.insert(m_tags.end(), data.begin(), data.end());
}
