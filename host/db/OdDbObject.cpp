// Drawing objects: opening and closing, erasing, group access, XDATA and extension dictionaries.
#include "db/OdDbObject.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/XdataCodec.h"
#include "db/internal/CloneEngine.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

using kt::dxf::Tag;
using kt::dxf::TagList;

// Keeps an object's data as a list of groups and does all reading and changing on that list.
// Lookups by code go through sectionRange() and findTag(), and the typed setters end in
// setTagRaw() or removeTag(), which call assertWriteEnabled() before they change anything. That
// call marks the object as changed, and release() acts on the mark when the last opening ends. An
// object without a stub belongs to no database and may be changed freely. Group 0, the record
// type, holds position 0, which is why the scans start at 1.
KT_RX_DEFINE_BUILTIN_CLASS(OdDbObject, OdRxObject, &odrxCreateInstance<OdDbObject>, "")

OdDbObject::OdDbObject() = default;
OdDbObject::~OdDbObject() = default;

OdSmartPtr<OdDbObject> OdDbObject::createObject() {
  OdSmartPtr<OdDbObject> p(new OdDbObject);
  p->initNewTags();
  return p;
}

void OdDbObject::release() const {
  // fetch_sub returns the count before the decrement, hence the -1. Acquire-release order lets the
  // thread that deletes the object see what other threads wrote before they let go.
  long left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    delete this;
    return;
  }
  // Only the database's own reference is left: the last opening ended.
  if (left == 1 && m_stub && m_stub->object == this && m_openMode != OdDb::kNotOpen &&
      !m_closing) {
    auto* self = const_cast<OdDbObject*>(this);
    // A reactor may open and release this same object; the flag keeps that from starting a second
    // closing inside this one.
    self->m_closing = true;
    bool changed = self->m_changed;
    bool wasNew = m_stub->has(kStubNew);
    // The state is reset before the reactors run, so they meet an object that is already closed.
    // The new mark goes only after them, so isNewObject() still holds during the notification.
    self->m_openMode = OdDb::kNotOpen;
    self->m_changed = false;
    self->m_notifiedModify = false;
    OdDbDatabaseImpl* impl = m_stub->db->impl();
    if (changed) {
      m_stub->set(kStubDirty);
      // Keep the object alive while the reactors look at it.
      OdDbObjectPtr keep(self);
      impl->fireModified(self);
    }
    if (wasNew) m_stub->set(kStubNew, false);
    if (impl->refIndex) impl->refIndex->objectChanged(m_stub);
    self->m_closing = false;
    // An entity closed unchanged is read again from its bytes when next opened: walking
    // every entity of a big drawing must not keep them all in memory.
    OdDbStub* s = m_stub;
    // So is one closed after a change, once written back into bytes: redirecting the users
    // of every layer of a big drawing changes nearly every entity.
    bool letGo = !wasNew && s->has(kStubEntity) && s->rawLength && numRefs() == 1 &&
                 (changed ? impl->writeBack(s) : !s->has(kStubDirty));
    if (letGo) {
      // Both links are cut before the database's reference is dropped, so the stub does not point
      // to a dying object and the nested release() skips the closing branch. That release deletes
      // the object: no member may be used after it.
      s->object = nullptr;
      self->m_stub = nullptr;
      self->release();
    }
  }
}

OdDbObjectId OdDbObject::objectId() const { return OdDbObjectId(m_stub); }

// A clone has no stub but remembers the drawing it came from, so its handles still resolve.
OdDbDatabase* OdDbObject::database() const { return m_stub ? m_stub->db : m_homeDb; }

OdDbHandle OdDbObject::getDbHandle() const { return m_stub ? m_stub->handle : 0; }

// The stub's owner wins over the groups. Otherwise groups between 102 "{..." and 102 "}" are
// skipped: in 102 {ACAD_REACTORS, 330 1A, 102 }, 330 1F the owner is 1F. The search ends at the
// first subclass marker or XDATA, where a 330 has another meaning.
OdDbObjectId OdDbObject::ownerId() const {
  if (m_stub && m_stub->owner) return OdDbObjectId(m_stub->owner);
  OdDbDatabase* db = database();
  if (!db) return OdDbObjectId();
  // The first 330 outside application groups names the owner.
  int depth = 0;
  for (std::size_t i = 1; i < m_tags.size(); ++i) {
    const Tag& t = m_tags[i];
    if (t.code == 102) {
      depth += (!t.value.empty() && t.value[0] == '{') ? 1 : -1;
      continue;
    }
    if (t.code == 100 || t.code == 1001) break;
    if (depth == 0 && t.code == 330) {
      auto h = kt::dxf::parseHandle(t.value);
      return h ? db->getOdDbObjectId(OdDbHandle(*h)) : OdDbObjectId();
    }
  }
  return OdDbObjectId();
}

// Keeps the stub and the owner group in step. An existing group is overwritten in place; a new one
// goes behind the handle and any application groups. With 0, 5, 102 {, 330, 102 } the insertion
// point moves from 2 to 5. In a drawing without subclass markers only the stub records a new
// owner.
void OdDbObject::setOwnerId(const OdDbObjectId& owner) {
  assertWriteEnabled();
  if (m_stub) m_stub->owner = owner.stub();
  OdDbDatabase* db = database();
  bool wantsOwnerGroup = !db || db->impl()->layout.hasSubclasses;
  int depth = 0;
  std::size_t insertAt = 1;
  for (std::size_t i = 1; i < m_tags.size(); ++i) {
    Tag& t = m_tags[i];
    if (t.code == 5 || t.code == 105) insertAt = i + 1;
    if (t.code == 102) {
      depth += (!t.value.empty() && t.value[0] == '{') ? 1 : -1;
      if (depth == 0) insertAt = i + 1;
      continue;
    }
    if (t.code == 100 || t.code == 1001) break;
    if (depth == 0 && t.code == 330) {
      t.value = kt::dxf::formatHandle(owner.getHandle().value());
      return;
    }
  }
  if (wantsOwnerGroup) {
    m_tags.insert(m_tags.begin() + static_cast<long>(std::min(insertAt, m_tags.size())),
                  Tag(330, kt::dxf::formatHandle(owner.getHandle().value())));
  }
}

bool OdDbObject::isErased() const { return m_stub && m_stub->has(kStubErased); }

bool OdDbObject::isNewObject() const { return m_stub && m_stub->has(kStubNew); }

void OdDbObject::assertWriteEnabled() {
  if (!m_stub) return;
  if (m_openMode != OdDb::kForWrite) {
    throw OdError(eNotOpenForWrite, OdString("Object ") + dxfName() + " " +
                                        getDbHandle().ascii() + " is not open for write");
  }
  // This runs at every call and ahead of the caller's change, while the groups still have their
  // earlier values.
  m_stub->db->impl()->keepForUndo(m_stub);
  if (!m_notifiedModify) {
    // Set before the reactors are called, so that one which itself asks for write access does not
    // trigger the notification again.
    m_notifiedModify = true;
    m_stub->db->impl()->fireOpenedForModify(this);
  }
  m_changed = true;
  // Saved from its groups from now on, even while another pointer keeps it open and the
  // closing (with objectModified) is still to come.
  m_stub->set(kStubDirty);
}

// Asking for the state the object already has does nothing, even when it is not open for write.
// The refusal comes before assertWriteEnabled(), so a refused erase does not mark the object as
// changed.
void OdDbObject::erase(bool erasing) {
  if (!m_stub) throw OdError(eNotInDatabase);
  if (erasing == isErased()) return;
  OdDbDatabaseImpl* impl = m_stub->db->impl();
  if (erasing && impl->isUndeletable(m_stub)) {
    throw OdError(eCannotBeErased, OdString("The drawing needs ") + dxfName() + " " +
                                       getDbHandle().ascii() + "; it cannot be erased");
  }
  assertWriteEnabled();
  impl->setErased(m_stub, erasing);
}

OdString OdDbObject::dxfName() const {
  // The type as the file has it, without the blanks some writers leave around it.
  if (!m_tags.empty() && m_tags[0].code == 0) {
    return OdString(std::string(kt::dxf::trim(m_tags[0].value)));
  }
  return isA()->dxfName();
}

// Discards any groups present and leaves the type alone at position 0.
void OdDbObject::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, isA()->dxfName().utf8());
}

void OdDbObject::onAddedToDatabase(OdDbDatabase*) {}

// An empty name gives everything from position 1 to the XDATA. A named section runs from behind
// its marker to the next 100, 101 or 1001: with 0, 5, 100 A, 70, 100 B, 62, 1001 section B is [5,
// 6). A record without markers counts as one section, while one that has other markers but not
// this one gives {-1, -1}, which callers must test for.
std::pair<int, int> OdDbObject::sectionRange(const char* subclass) const {
  int n = static_cast<int>(m_tags.size());
  int xd = xdataStart();
  if (!subclass || !*subclass) return {1, xd};
  int marker = -1;
  bool anyMarker = false;
  for (int i = 1; i < xd; ++i) {
    if (m_tags[i].code == 100) {
      anyMarker = true;
      if (m_tags[i].value == subclass) { marker = i; break; }
    }
  }
  if (marker < 0) return anyMarker ? std::make_pair(-1, -1) : std::make_pair(1, xd);
  int end = marker + 1;
  while (end < n && m_tags[end].code != 100 && m_tags[end].code != 1001 &&
         m_tags[end].code != 101) {
    ++end;
  }
  return {marker + 1, end};
}

int OdDbObject::xdataStart() const {
  int n = static_cast<int>(m_tags.size());
  for (int i = 1; i < n; ++i) {
    if (m_tags[i].code == 1001) return i;
  }
  return n;
}

// `nth` counts matches from 0, so 1 finds the second. Groups inside a 102 pair are passed over,
// unless 102 itself is sought. A closing 102 without its opening does not take the depth below
// zero, so the groups after it are still found.
int OdDbObject::findTag(int code, const char* subclass, int nth) const {
  auto [b, e] = sectionRange(subclass);
  if (b < 0) return -1;
  int depth = 0;
  for (int i = b; i < e; ++i) {
    const Tag& t = m_tags[i];
    if (t.code == 102 && code != 102) {
      depth += (!t.value.empty() && t.value[0] == '{') ? 1 : (depth > 0 ? -1 : 0);
      continue;
    }
    if (depth > 0) continue;
    if (t.code == code && nth-- == 0) return i;
  }
  return -1;
}

// Only an object in a database holds text in the file's encoding; outside one the text is already
// UTF-8, and encode() follows the same rule.
OdString OdDbObject::decode(const std::string& fileText) const {
  if (m_stub) return m_stub->db->impl()->decode(fileText);
  return OdString(fileText);
}

std::string OdDbObject::encode(const OdString& text) const {
  if (m_stub) return m_stub->db->impl()->encode(text);
  return text.utf8();
}

OdString OdDbObject::tagString(int code, const char* subclass, const OdString& dflt) const {
  int i = findTag(code, subclass);
  return i < 0 ? dflt : decode(m_tags[i].value);
}

double OdDbObject::tagDouble(int code, const char* subclass, double dflt) const {
  int i = findTag(code, subclass);
  if (i < 0) return dflt;
  auto v = kt::dxf::parseDouble(m_tags[i].value);
  return v ? *v : dflt;
}

long long OdDbObject::tagInt(int code, const char* subclass, long long dflt) const {
  int i = findTag(code, subclass);
  if (i < 0) return dflt;
  auto v = kt::dxf::parseInt(m_tags[i].value);
  // Where no integer can be parsed a real is tried and cut toward zero, so 2.9 becomes 2. The
  // limits lie just inside the 64-bit range, which keeps the cast defined, and the negated test
  // also turns away NaN.
  if (!v) {
    auto d = kt::dxf::parseDouble(m_tags[i].value);
    // A number beyond what an integer holds (or not a number) is no value at all.
    if (!d || !(*d > -9.2e18 && *d < 9.2e18)) return dflt;
    return static_cast<long long>(*d);
  }
  return *v;
}

OdDbObjectId OdDbObject::tagId(int code, const char* subclass) const {
  int i = findTag(code, subclass);
  OdDbDatabase* db = database();
  if (i < 0 || !db) return OdDbObjectId();
  auto h = kt::dxf::parseHandle(m_tags[i].value);
  // Handle 0 means no reference and gives a null id.
  return h && *h ? db->getOdDbObjectId(OdDbHandle(*h)) : OdDbObjectId();
}

void OdDbObject::setTagRaw(int code, const char* subclass, const std::string& text,
                           bool dropWhenDefault) {
  assertWriteEnabled();
  int i = findTag(code, subclass);
  if (i >= 0) {
    std::string& old = m_tags[i].value;
    // Keep the right-aligned padding some writers give numbers.
    if (!old.empty() && old[0] == ' ' && text.size() < old.size()) {
      old = std::string(old.size() - text.size(), ' ') + text;
    } else {
      old = text;
    }
    return;
  }
  // Reached only when the group is absent. One that is present has been overwritten above, even
  // with its default.
  if (dropWhenDefault) return;
  auto [b, e] = sectionRange(subclass);
  if (b < 0) {
    // The record lacks the subclass marker: add it with the group, at the end.
    int at = xdataStart();
    m_tags.insert(m_tags.begin() + at, Tag(100, subclass));
    m_tags.insert(m_tags.begin() + at + 1, Tag(code, text));
    return;
  }
  // `e` is the next marker, the XDATA or the end, so the group becomes the last of its own
  // section. Positions from there on shift by one.
  m_tags.insert(m_tags.begin() + e, Tag(code, text));
}

void OdDbObject::setTagString(int code, const char* subclass, const OdString& v) {
  setTagRaw(code, subclass, encode(v));
}

void OdDbObject::setTagDouble(int code, const char* subclass, double v,
                              std::optional<double> dflt) {
  // Without a default the group is always written; with one, an exactly equal value is left out if
  // the group is absent.
  setTagRaw(code, subclass, kt::dxf::formatDouble(v), dflt && *dflt == v);
}

void OdDbObject::setTagInt(int code, const char* subclass, long long v,
                           std::optional<long long> dflt) {
  setTagRaw(code, subclass, kt::dxf::formatInt(v), dflt && *dflt == v);
}

void OdDbObject::setTagId(int code, const char* subclass, const OdDbObjectId& id) {
  // A null id is stored as an absent group, not as handle 0.
  if (id.isNull()) {
    removeTag(code, subclass);
    return;
  }
  OdDbDatabase* db = database();
  if (db && id.database() && id.database() != db) {
    throw OdError(eWrongDatabase, "A reference to an object of another drawing was refused");
  }
  setTagRaw(code, subclass, kt::dxf::formatHandle(id.getHandle().value()));
}

void OdDbObject::removeTag(int code, const char* subclass) {
  int i = findTag(code, subclass);
  // Nothing to remove is no change, so the object need not be open for write in that case.
  if (i < 0) return;
  assertWriteEnabled();
  m_tags.erase(m_tags.begin() + i);
}

OdDbObjectId OdDbObject::extensionDictionary() const {
  OdDbDatabase* db = database();
  for (std::size_t i = 1; i + 1 < m_tags.size(); ++i) {
    if (m_tags[i].code == 100 || m_tags[i].code == 1001) break;
    if (m_tags[i].code == 102 && m_tags[i].value == "{ACAD_XDICTIONARY") {
      for (std::size_t j = i + 1; j < m_tags.size() && m_tags[j].code != 102; ++j) {
        if (m_tags[j].code == 360 && db) {
          auto h = kt::dxf::parseHandle(m_tags[j].value);
          OdDbObjectId id = h ? db->getOdDbObjectId(OdDbHandle(*h)) : OdDbObjectId();
          // An erased or unresolved dictionary counts as none, which lets
          // createExtensionDictionary() make a new one.
          if (!id.isNull() && !id.isErased()) return id;
        }
      }
    }
  }
  return OdDbObjectId();
}

// Every refusal comes before the first change, so a failed check leaves neither a stray dictionary
// nor a changed object.
bool OdDbObject::createExtensionDictionary() {
  if (!extensionDictionary().isNull()) return false;
  if (!m_stub) throw OdError(eNotInDatabase, "Only objects of a drawing have extension dictionaries");
  OdDbDatabaseImpl* impl = m_stub->db->impl();
  if (!impl->layout.hasSubclasses) {
    throw OdError(eNotImplemented,
                  "R12 drawings cannot hold extension dictionaries; save the drawing as "
                  "DXF 2000 or later");
  }
  assertWriteEnabled();
  OdDbDictionaryPtr dict = OdDbDictionary::createObject();
  dict->setTreatElementsAsHard(true);
  OdDbObjectId dictId = impl->appendNew(dict, m_stub);
  impl->fireAppended(dict);
  // An old, erased dictionary leaves a group behind: reuse its place.
  for (std::size_t i = 1; i + 1 < m_tags.size(); ++i) {
    if (m_tags[i].code == 102 && m_tags[i].value == "{ACAD_XDICTIONARY") {
      for (std::size_t j = i + 1; j < m_tags.size() && m_tags[j].code != 102; ++j) {
        if (m_tags[j].code == 360) {
          m_tags[j].value = kt::dxf::formatHandle(dictId.getHandle().value());
          return true;
        }
      }
    }
  }
  // The three groups go in together right behind the handle, or behind the type when there is no
  // handle: 0, 5, 330, 100 becomes 0, 5, 102, 360, 102, 330, 100. The closing 102 matters to
  // ownerId(), which would otherwise take the 330 for part of the application group.
  std::size_t at = 1;
  for (std::size_t i = 1; i < m_tags.size(); ++i) {
    if (m_tags[i].code == 5 || m_tags[i].code == 105) { at = i + 1; break; }
  }
  m_tags.insert(m_tags.begin() + static_cast<long>(at),
                {Tag(102, "{ACAD_XDICTIONARY"),
                 Tag(360, kt::dxf::formatHandle(dictId.getHandle().value())), Tag(102, "}")});
  return true;
}

OdResBufPtr OdDbObject::xData(const OdString& appName) const {
  return kt::xdata::read(*this, appName);
}

void OdDbObject::setXData(const OdResBuf* chain) {
  assertWriteEnabled();
  kt::xdata::write(*this, chain);
}

// The copy gets all groups, the handle's included, but no stub, so getDbHandle() gives 0 for it. A
// class whose create() yields no drawing object raises eNotImplemented.
OdRxObjectPtr OdDbObject::clone() const {
  OdRxObjectPtr created = isA()->create();
  OdDbObjectPtr copy = OdDbObject::cast(created);
  if (copy.isNull()) throw OdError(eNotImplemented, OdString("Cannot copy ") + dxfName());
  copy->m_tags = m_tags;
  copy->m_homeDb = database();
  // Objects outside a database hold UTF-8 texts.
  if (m_stub) kt::clone::toUtf8(*copy, m_stub->db->impl());
  // Comes last, so that whatever a derived class builds from the groups is built from the
  // converted texts.
  copy->onTagsLoaded();
  return OdRxObjectPtr(copy.get());
}

// This object must be in a database and the new one must not; a null `newObject` raises
// eAlreadyInDb as well.
void OdDbObject::handOverTo(OdDbObject* newObject, bool keepXData, bool keepExtDict) {
  if (!m_stub) throw OdError(eNotInDatabase);
  if (!newObject || newObject->m_stub) throw OdError(eAlreadyInDb);
  assertWriteEnabled();
  m_stub->db->impl()->handOver(this, newObject, keepXData, keepExtDict);
}
