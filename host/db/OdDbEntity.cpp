// Entity properties: layer, linetype, colour and lineweight, with sub-entities.
#include "db/OdDbEntity.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

namespace {
// Reads and writes an entity's common properties directly in its DXF tags, with a default standing
// in for an absent group. Layer and linetype are kept as names: nameRef() turns a name into an id
// through the drawing's table, and setNameRef() checks an id before storing its record's name.
// commonSection() decides where these groups are sought, and the setters can pass a change on to
// the sub-entities that the database lists as children.
const char* const kSub = "AcDbEntity";
}

KT_RX_DEFINE_BUILTIN_CLASS(OdDbEntity, OdDbObject, &odrxCreateInstance<OdDbEntity>, "")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbBlockBegin, OdDbEntity, &odrxCreateInstance<OdDbBlockBegin>,
                           "BLOCK")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbBlockEnd, OdDbEntity, &odrxCreateInstance<OdDbBlockEnd>, "ENDBLK")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbSequenceEnd, OdDbEntity, &odrxCreateInstance<OdDbSequenceEnd>,
                           "SEQEND")

OdDbEntityPtr OdDbEntity::createObject() {
  OdDbEntityPtr p(new OdDbEntity);
  p->initNewTags();
  return p;
}

void OdDbEntity::initNewTags() {
  m_tags.clear();
  // OdDbEntity itself is registered with an empty DXF name, so a plain entity is written as a
  // POINT.
  m_tags.emplace_back(0, isA()->dxfName().isEmpty() ? "POINT" : isA()->dxfName().utf8());
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbEntity");
  m_tags.emplace_back(8, "0");
}

void OdDbBlockBegin::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, "BLOCK");
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbEntity");
  // The layer goes before the AcDbBlockBegin marker, so that commonSection() finds it under
  // AcDbEntity.
  m_tags.emplace_back(8, "0");
  m_tags.emplace_back(100, "AcDbBlockBegin");
  m_tags.emplace_back(2, "");
  m_tags.emplace_back(70, "0");
  m_tags.emplace_back(10, "0.0");
  m_tags.emplace_back(20, "0.0");
  m_tags.emplace_back(30, "0.0");
  m_tags.emplace_back(3, "");
  m_tags.emplace_back(1, "");
}

void OdDbBlockEnd::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, "ENDBLK");
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbEntity");
  m_tags.emplace_back(8, "0");
  m_tags.emplace_back(100, "AcDbBlockEnd");
}

const char* OdDbEntity::commonSection() const {
  // The layer group serves as the probe for all common groups: if it exists only outside
  // AcDbEntity, null widens the search to the whole record; with no layer at all, AcDbEntity is
  // used.
  if (findTag(8, kSub) >= 0) return kSub;
  return findTag(8, nullptr) >= 0 ? nullptr : kSub;
}

OdString OdDbEntity::layer() const { return tagString(8, commonSection(), "0"); }

OdDbObjectId OdDbEntity::layerId() const {
  OdDbDatabase* db = database();
  if (!db) return OdDbObjectId();
  return db->impl()->table(kLayerTable)->getAt(layer());
}

OdDbObjectId OdDbEntity::nameRef(int code, const char* subclass, const char* dflt,
                                 OdDbObjectId (OdDbDatabase::*tableOf)() const) const {
  OdDbDatabase* db = database();
  // An entity outside a drawing has no table to search, so its references read as null ids even
  // when a name is stored.
  if (!db) return OdDbObjectId();
  OdSmartPtr<OdDbSymbolTable> table = (db->*tableOf)().openObject();
  if (table.isNull()) return OdDbObjectId();
  return table->getAt(tagString(code, subclass, dflt));
}

void OdDbEntity::setNameRef(int code, const char* subclass, const OdDbObjectId& id,
                            OdDbObjectId (OdDbDatabase::*tableOf)() const, const char* what) {
  OdDbDatabase* db = database();
  OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(id.openObject());
  if (rec.isNull()) throw OdError(eInvalidInput, OdString("No such ") + what);
  // Without a database only the record type is checked, and the name is stored as it is.
  if (db) {
    if (id.database() != db) throw OdError(eWrongDatabase, OdString("The ") + what +
                                                               " belongs to another drawing");
    OdSmartPtr<OdDbSymbolTable> table = (db->*tableOf)().openObject();
    // The cast above accepts a record of any symbol table; this rejects, for example, a layer
    // passed as a linetype.
    if (table.isNull() || !table->has(id)) {
      throw OdError(eInvalidInput, OdString("The record is not a ") + what);
    }
  }
  setTagString(code, subclass, rec->getName());
}

template <class F>
void OdDbEntity::forSubEntities(F apply) {
  for (const OdDbObjectId& id : subEntityIds()) {
    OdDbEntityPtr sub = OdDbEntity::cast(id.openObject(OdDb::kForWrite));
    // Children that do not open as entities are skipped.
    if (!sub.isNull()) apply(*sub);
  }
}

void OdDbEntity::setLayer(const OdDbObjectId& layer, bool doSubents) {
  setNameRef(8, commonSection(), layer, &OdDbDatabase::getLayerTableId, "layer");
  // The entity itself changes first, so a rejected layer throws before any child is touched.
  // Passing false keeps the change one level deep.
  if (doSubents) forSubEntities([&](OdDbEntity& e) { e.setLayer(layer, false); });
}

void OdDbEntity::setLayer(const OdString& name, bool doSubents) {
  OdDbDatabase* db = database();
  // In a drawing the name must exist in the layer table; outside one it is stored unchecked.
  if (db) {
    OdDbObjectId id = db->impl()->table(kLayerTable)->getAt(name);
    if (id.isNull()) throw OdError(eKeyNotFound, OdString("No layer \"") + name + "\"");
    setLayer(id, doSubents);
    return;
  }
  setTagString(8, commonSection(), name);
}

OdString OdDbEntity::linetype() const { return tagString(6, commonSection(), "ByLayer"); }

OdDbObjectId OdDbEntity::linetypeId() const {
  return nameRef(6, commonSection(), "ByLayer", &OdDbDatabase::getLinetypeTableId);
}

void OdDbEntity::setLinetype(const OdDbObjectId& linetype, bool doSubents) {
  setNameRef(6, commonSection(), linetype, &OdDbDatabase::getLinetypeTableId, "linetype");
  if (doSubents) forSubEntities([&](OdDbEntity& e) { e.setLinetype(linetype, false); });
}

OdCmColor OdDbEntity::color() const {
  OdCmColor c;
  // 256 means ByLayer, which is why setColor() can drop group 62 for that colour.
  c.setColorIndex(static_cast<int16_t>(tagInt(62, commonSection(), 256)));
  int tc = findTag(420, commonSection());
  if (tc >= 0) {
    // Group 420 packs red, green and blue into one number: 16744448 (0xFF8000) gives 255, 128 and
    // 0, as each cast keeps the low 8 bits. Unparsable text counts as 0, black.
    uint32_t rgb = static_cast<uint32_t>(kt::dxf::parseInt(m_tags[tc].value).value_or(0));
    c.setRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
             static_cast<uint8_t>(rgb));
  }
  return c;
}

void OdDbEntity::setColor(const OdCmColor& color, bool doSubents) {
  if (color.isByLayer()) removeTag(62, commonSection());
  else setTagInt(62, commonSection(), color.colorIndex());
  // A leftover group 420 would override the new index in color(), so it is removed for colours
  // without RGB.
  if (color.isByColor()) setTagInt(420, commonSection(), static_cast<long long>(color.rgb()));
  else removeTag(420, commonSection());
  if (doSubents) forSubEntities([&](OdDbEntity& e) { e.setColor(color, false); });
}

OdDb::LineWeight OdDbEntity::lineWeight() const {
  return static_cast<OdDb::LineWeight>(tagInt(370, commonSection(), OdDb::kLnWtByLayer));
}

void OdDbEntity::setLineWeight(OdDb::LineWeight weight, bool doSubents) {
  // An absent group already reads as ByLayer, so no tag is added, but the write check still runs.
  // An existing group is overwritten, not removed.
  if (weight == OdDb::kLnWtByLayer && !hasTag(370, commonSection())) {
    assertWriteEnabled();
  } else {
    setTagInt(370, commonSection(), weight);
  }
  if (doSubents) forSubEntities([&](OdDbEntity& e) { e.setLineWeight(weight, false); });
}

OdDbObjectId OdDbEntity::blockId() const {
  // The stub's owner takes precedence; ownerId() answers when there is no stub or it has no owner.
  return m_stub && m_stub->owner ? OdDbObjectId(m_stub->owner) : ownerId();
}

std::vector<OdDbObjectId> OdDbEntity::subEntityIds() const {
  std::vector<OdDbObjectId> out;
  if (!m_stub) return out;
  const auto& kids = m_stub->db->impl()->children;
  auto it = kids.find(m_stub);
  if (it == kids.end()) return out;
  for (OdDbStub* s : it->second) {
    // Erased children remain in the database's list, so they are filtered out here.
    if (!s->has(kStubErased)) out.emplace_back(s);
  }
  return out;
}
