// Block records: their entities, the BLOCK/ENDBLK markers and the external-reference state.
#include "db/OdDbBlockTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <algorithm>

// Builds block records, ties each to the BLOCK and ENDBLK objects made when it joins a drawing,
// and walks its entities. Flags and the external-reference path are read from the tags of the
// BLOCK object, so they come out as unset when that object cannot be opened. Entities appended to
// the two spaces the database names as model and paper space go to sectionEntities and the
// ENTITIES section, others to blockEntities. An iterator works on its own copy of both lists, so
// entities appended later do not appear in a walk already begun.
OdDbBlockTableRecordPtr OdDbBlockTableRecord::createObject() {
  OdDbBlockTableRecordPtr p(new OdDbBlockTableRecord);
  p->initNewTags();
  return p;
}

void OdDbBlockTableRecord::initNewTags() {
  m_tags.clear();
  m_tags.emplace_back(0, "BLOCK_RECORD");
  m_tags.emplace_back(5, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbSymbolTableRecord");
  m_tags.emplace_back(100, "AcDbBlockTableRecord");
  m_tags.emplace_back(2, "");
  m_tags.emplace_back(340, "0");
}

// Does nothing without a database or a stub, or when the BLOCK object is already there, so a
// repeated call adds no second pair of markers.
void OdDbBlockTableRecord::onAddedToDatabase(OdDbDatabase* db) {
  if (!db || !m_stub || blockBegin) return;
  OdDbDatabaseImpl* impl = db->impl();
  // Objects outside a database hold UTF-8: appending converts the name to the file's text.
  std::string name = getName().utf8();
  OdDbObjectPtr begin(new OdDbBlockBegin);
  begin->initNewTags();
  // The name has to be in groups 2 and 3 before appendNew, since appending is what converts the
  // text.
  for (kt::dxf::Tag& t : begin->tags()) {
    if (t.code == 2 || t.code == 3) t.value = name;
  }
  blockBegin = impl->appendNew(begin, m_stub).stub();
  OdDbObjectPtr end(new OdDbBlockEnd);
  end->initNewTags();
  blockEnd = impl->appendNew(end, m_stub).stub();
  impl->ensureBlocksSection();
  impl->sections[static_cast<std::size_t>(impl->blocksSection)].items.push_back(m_stub);
}

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased) const {
  std::vector<OdDbStub*> items = blockEntities;
  items.insert(items.end(), sectionEntities.begin(), sectionEntities.end());
  OdDbObjectIteratorPtr it(new OdDbObjectIterator(std::move(items), skipErased));
  // The constructor only stores the list; start sets the position and passes over erased entities.
  it->start(atBeginning, skipErased);
  return it;
}

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(OdDbEntity* entity) {
  // The three checks come before any change, so a refused entity leaves the drawing as it was.
  if (!entity) throw OdError(eInvalidInput, "No entity to append");
  if (entity->stub()) throw OdError(eAlreadyInDb, "The entity already belongs to a drawing");
  if (!m_stub) throw OdError(eNotInDatabase, "The block belongs to no drawing");
  OdDbDatabaseImpl* impl = m_stub->db->impl();
  bool inSection = m_stub == impl->modelSpace || m_stub == impl->paperSpace;
  OdDbObjectId id = impl->appendNew(entity, m_stub);
  if (m_stub == impl->paperSpace) {
    // Paper-space entities of the ENTITIES section carry 67 = 1 after their layer group.
    auto& tags = entity->tags();
    auto at = std::find_if(tags.begin(), tags.end(), [](const kt::dxf::Tag& t) {
      return t.code == 8;
    });
    tags.insert(at, kt::dxf::Tag(67, "1"));
  }
  if (inSection) {
    impl->ensureEntitiesSection();
    impl->sections[static_cast<std::size_t>(impl->entitiesSection)].items.push_back(id.stub());
    sectionEntities.push_back(id.stub());
  } else {
    blockEntities.push_back(id.stub());
  }
  // Reactors are told last, when the entity is already in the block's list.
  impl->fireAppended(entity);
  return id;
}

namespace {
// The first group 70 of the BLOCK object, or 0 when there is none or it does not parse. A value of
// 12 sets bits 4 and 8, so both reference tests below are true.
long long blockFlags(const OdDbBlockTableRecord& r) {
  OdDbObjectId b = r.getBlockBeginId();
  OdDbObjectPtr p = b.openObject();
  if (p.isNull()) return 0;
  for (const kt::dxf::Tag& t : p->tags()) {
    if (t.code == 70) return kt::dxf::parseInt(t.value).value_or(0);
  }
  return 0;
}
}  // namespace

bool OdDbBlockTableRecord::isFromExternalReference() const { return (blockFlags(*this) & 4) != 0; }
bool OdDbBlockTableRecord::isFromOverlayReference() const { return (blockFlags(*this) & 8) != 0; }
bool OdDbBlockTableRecord::isAnonymous() const { return (blockFlags(*this) & 1) != 0; }

bool OdDbBlockTableRecord::isLayout() const {
  std::string key = odNameKey(getName().view());
  // Only the start of the name counts, so "*Paper_Space3" is a layout too.
  return key.rfind("*MODEL_SPACE", 0) == 0 || key.rfind("*PAPER_SPACE", 0) == 0;
}

OdString OdDbBlockTableRecord::pathName() const {
  OdDbObjectPtr p = getBlockBeginId().openObject();
  if (p.isNull()) return OdString();
  for (const kt::dxf::Tag& t : p->tags()) {
    if (t.code == 1) return decode(t.value);
  }
  return OdString();
}

OdDbObjectId OdDbBlockTableRecord::getBlockBeginId() const { return OdDbObjectId(blockBegin); }
OdDbObjectId OdDbBlockTableRecord::getBlockEndId() const { return OdDbObjectId(blockEnd); }

OdDbObjectIterator::OdDbObjectIterator(std::vector<OdDbStub*> items, bool)
    : m_items(std::move(items)) {}

void OdDbObjectIterator::start(bool atBeginning, bool skipErased) {
  // Walking backwards over an empty list starts at -1, which done() reports as the end.
  m_pos = atBeginning ? 0 : static_cast<long>(m_items.size()) - 1;
  skip(atBeginning, skipErased);
}

bool OdDbObjectIterator::done() const {
  return m_pos < 0 || m_pos >= static_cast<long>(m_items.size());
}

void OdDbObjectIterator::skip(bool forward, bool skipErased) {
  while (!done() && skipErased && m_items[static_cast<std::size_t>(m_pos)]->has(kStubErased)) {
    m_pos += forward ? 1 : -1;
  }
}

void OdDbObjectIterator::step(bool forward, bool skipErased) {
  // Once past either end the position stays there, so a step the other way does not re-enter the
  // list.
  if (done()) return;
  m_pos += forward ? 1 : -1;
  skip(forward, skipErased);
}

OdDbObjectId OdDbObjectIterator::objectId() const {
  return done() ? OdDbObjectId() : OdDbObjectId(m_items[static_cast<std::size_t>(m_pos)]);
}

OdSmartPtr<OdDbEntity> OdDbObjectIterator::entity(OdDb::OpenMode mode, bool openErased) const {
  return OdSmartPtr<OdDbEntity>(objectId().openObject(mode, openErased));
}

// Erased entities are found too; when the id is not in the list the position stays where it was.
bool OdDbObjectIterator::seek(const OdDbObjectId& id) {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i] == id.stub()) {
      m_pos = static_cast<long>(i);
      return true;
    }
  }
  return false;
}
