// Re-pointing users: references by name take the new name, by handle the new handle.
#include "db/internal/OdDbUserRedirect.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdResBuf.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

#include <algorithm>
#include <vector>

using kt::dxf::Tag;

namespace {

// The subclass whose groups hold the style of an entity that names none (it then uses
// "Standard").
const char* styleSubclass(const std::string& type) {
  if (type == "MTEXT") return "AcDbMText";
  if (type == "LEADER") return "AcDbLeader";
  if (type == "TOLERANCE") return "AcDbFcf";
  if (kt::refs::usesDimStyle(type)) return "AcDbDimension";
  return "AcDbText";
}

// Where a group the entity lacks goes: after its subclass marker, or (files without
// markers) before the XDATA.
std::size_t insertionPoint(const kt::dxf::TagList& tags, const char* subclass) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value == subclass) return i + 1;
  }
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 1001) return i;
  }
  return tags.size();
}

OdDbStub* ownerOf(OdDbDatabaseImpl& db, const OdDbStub* s) {
  if (s->owner) return s->owner;
  if (s->has(kStubVirtual)) return nullptr;
  return db.materialize(const_cast<OdDbStub*>(s))->ownerId().stub();
}

}  // namespace

OdDbUserRedirect::OdDbUserRedirect(OdDbDatabaseImpl& db, OdDbStub* from, OdDbStub* to,
                                   OdDbTableKind table)
    : m_db(db), m_from(from), m_to(to), m_table(table),
      m_names(db, kt::refs::NameResolver::kByCopy) {
  auto* rec = static_cast<OdDbSymbolTableRecord*>(db.materialize(to));
  m_toRaw = db.encode(rec->getName());
  m_toHandle = kt::dxf::formatHandle(to->handle);
}

unsigned OdDbUserRedirect::kindOf(const OdDbDatabaseImpl& db, const OdDbStub* user) {
  if (user->has(kStubEntity)) return kEntityUsers;
  if (kt::refs::tableOf(db, user->owner) != kTableKindCount) return kRecordUsers;
  return kObjectUsers;
}

bool OdDbUserRedirect::inExternalReference(OdDbDatabaseImpl& db, const OdDbStub* user,
                                           std::unordered_map<const OdDbStub*, bool>& blocks) {
  // Owner chains are short (entity, block); a damaged file may loop.
  const OdDbStub* s = user;
  for (int depth = 0; s && depth < 64; ++depth) {
    OdDbStub* owner = ownerOf(db, s);
    if (!owner || owner == s) return false;
    if (kt::refs::tableOf(db, owner->owner) == kBlockRecordTable) {
      auto known = blocks.find(owner);
      if (known == blocks.end()) {
        auto* btr = dynamic_cast<OdDbBlockTableRecord*>(db.materialize(owner));
        known = blocks.emplace(owner, btr && btr->isFromExternalReference()).first;
      }
      if (known->second) return true;
    }
    s = owner;
  }
  return false;
}

bool OdDbUserRedirect::redirectObject(OdDbStub* user) {
  std::vector<kt::refs::Site> sites;
  OdDbObjectPtr obj = OdDbObjectId(user).openObject(OdDb::kForWrite);
  if (obj.isNull()) return false;
  bool alsoUsedTo = false;
  kt::refs::forEachSite(m_db, user, m_names, [&](const kt::refs::Site& s) {
    if (s.target == m_from) sites.push_back(s);
    alsoUsedTo = alsoUsedTo || s.target == m_to;
  });
  if (sites.empty()) return false;
  // Nothing but these sites changes: the users index moves the user from one list to the
  // other instead of taking all its references out and in.
  OdDbReferenceIndex& index = m_db.references();
  index.userWillMove(user);
  obj->assertWriteEnabled();
  kt::dxf::TagList& tags = obj->tags();
  bool implied = false;
  int impliedCode = 0;
  for (const kt::refs::Site& s : sites) {
    if (s.group < 0) {
      implied = true;
      impliedCode = s.code;
      continue;
    }
    Tag& t = tags[static_cast<std::size_t>(s.group)];
    t.value = s.table == kTableKindCount ? m_toHandle : m_toRaw;
  }
  if (implied) {
    const std::string& type = m_db.typeNames[user->type];
    std::size_t at = insertionPoint(tags, styleSubclass(type));
    tags.insert(tags.begin() + static_cast<long>(at), Tag(impliedCode, m_toRaw));
  }
  obj->onTagsLoaded();
  index.userMoved(user, m_from, m_to, alsoUsedTo);
  return true;
}

bool OdDbUserRedirect::redirectHeader() {
  OdDbDatabase* self = m_db.self;
  auto* rec = static_cast<OdDbSymbolTableRecord*>(m_db.materialize(m_to));
  OdResBufPtr value = OdResBuf::newRb(5005, rec->getName());
  kt::refs::NameResolver names(m_db);
  std::vector<std::string> vars;
  for (const kt::refs::HeaderRecordVar& v : kt::refs::kHeaderRecordVars) {
    if (v.table != m_table) continue;
    const OdDbHeaderVar* hv = m_db.findVar(v.name);
    if (!hv) continue;
    for (const Tag& t : hv->tags) {
      if (names.find(m_table, t.value) == m_from) {
        vars.emplace_back(v.name + 1);
        break;
      }
    }
  }
  if (m_table == kBlockRecordTable) {
    // Arrow blocks are named without their leading underscore in the header.
    for (const char* name : kt::refs::kHeaderArrowVars) {
      const OdDbHeaderVar* hv = m_db.findVar(name);
      if (!hv) continue;
      for (const Tag& t : hv->tags) {
        std::string v(kt::dxf::trim(t.value));
        if (v.empty()) continue;
        if (names.find(m_table, v) == m_from || names.find(m_table, "_" + v) == m_from) {
          vars.emplace_back(name + 1);
          break;
        }
      }
    }
  }
  for (const std::string& v : vars) self->setSysVar(OdString(v), value);
  return !vars.empty();
}
