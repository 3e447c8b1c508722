// Re-pointing users: references by name take the new name, by handle the new handle.
#include "db/internal/OdDbUserRedirect.h"
#include "db/OdDbDatabaseReactor.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdResBuf.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"
#include "db/dxf/internal/Tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
      m_names(db, kt::refs::NameResolver::kByCopy),
      m_byteNames(db, kt::refs::NameResolver::kByView) {
  auto* rec = static_cast<OdDbSymbolTableRecord*>(db.materialize(to));
  m_toRaw = db.encode(rec->getName());
  m_toHandle = kt::dxf::formatHandle(to->handle);
  m_toFitsLine = m_toRaw.find_first_of("\r\n") == std::string::npos &&
                 m_toHandle.find_first_of("\r\n") == std::string::npos;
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

bool OdDbUserRedirect::laidOutAsWritten(const char* b, const char* e, const std::string& eol) {
  // Every line ends as writing back ends them, the last one too, and no value holds a
  // carriage return (the reader keeps all but one at the end of a line).
  if (e == b || e[-1] != '\n') return false;
  std::size_t n = static_cast<std::size_t>(e - b);
  if (eol == "\n") return !std::memchr(b, '\r', n);
  if (eol != "\r\n") return false;
  std::size_t lines = 0;
  for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', e - p))); ++p) {
    if (p == b || p[-1] != '\r') return false;
    ++lines;
  }
  return static_cast<std::size_t>(std::count(b, e, '\r')) == lines;
}

bool OdDbUserRedirect::bytePathSuits(const OdDbStub* user) const {
  // Reactors are told of the change by id, when every one of them can take it so; an
  // object in memory may hold changes its bytes lack. Only entities are written back on
  // closing: other objects stay in memory after a change.
  bool byId = std::all_of(m_db.reactors.begin(), m_db.reactors.end(),
                          [](const OdDbDatabaseReactor* r) { return r->takesChangesById(); });
  return m_toFitsLine && byId && !user->object && user->rawLength &&
         user->has(kStubEntity) &&
         !user->has(kStubNew | kStubDirty | kStubErased | kStubVirtual | kStubAppended);
}

OdDbUserRedirect::BytePath OdDbUserRedirect::redirectBytes(OdDbStub* user) {
  m_byteSites.clear();
  bool alsoUsedTo = false;
  bool implied = false;
  // Only names of the table of the two records can name either.
  kt::refs::forEachSite(
      m_db, user, m_byteNames,
      [&](const kt::refs::Site& s) {
        if (s.target == m_from) {
          if (s.group < 0) implied = true;
          else m_byteSites.push_back(ByteSite{s.group, s.table == kTableKindCount,
                                              s.value.data()});
        }
        alsoUsedTo = alsoUsedTo || s.target == m_to;
      },
      m_table);
  if (implied) return BytePath::kNotSuited;
  if (m_byteSites.empty()) return BytePath::kUnchanged;
  const std::string& eol = m_db.layout.lineEnd;
  m_bytes.clear();
  m_bytes.reserve(user->rawLength + 2 * m_toRaw.size() * m_byteSites.size());
  const char* b = m_db.bytesAt(user->rawOffset);
  const char* e = b + user->rawLength;
  if (laidOutAsWritten(b, e, eol)) {
    // Writing back would give the same bytes but for the values: only those are replaced.
    const char* from = b;
    for (const ByteSite& site : m_byteSites) {
      if (site.value < from || site.value >= e) return BytePath::kNotSuited;
      const char* lineStart = site.value;
      while (lineStart > from && lineStart[-1] != '\n') --lineStart;
      const char* lineEnd = static_cast<const char*>(
          std::memchr(site.value, '\n', static_cast<std::size_t>(e - site.value)));
      if (!lineEnd) return BytePath::kNotSuited;
      if (eol.size() == 2) --lineEnd;
      m_bytes.append(from, static_cast<std::size_t>(lineStart - from));
      m_bytes += site.byHandle ? m_toHandle : m_toRaw;
      from = lineEnd;
    }
    m_bytes.append(from, static_cast<std::size_t>(e - from));
    return commitBytes(user, alsoUsedTo);
  }
  // Each group as writing back lays it out: its code line as read (the same text that
  // appendCode would make, or the file's own where it differs), the layout's line end.
  kt::dxf::Tokenizer tz(b, e, m_db.fileName);
  kt::dxf::RawTag t;
  int group = -1;
  std::size_t next = 0;
  while (tz.next(t)) {
    ++group;
    if (t.codeText.empty() || t.value.find('\r') != std::string_view::npos) {
      return BytePath::kNotSuited;
    }
    m_bytes.append(t.codeText.data(), t.codeText.size());
    m_bytes += eol;
    if (next < m_byteSites.size() && m_byteSites[next].group == group) {
      m_bytes += m_byteSites[next].byHandle ? m_toHandle : m_toRaw;
      ++next;
    } else {
      m_bytes.append(t.value.data(), t.value.size());
    }
    m_bytes += eol;
  }
  if (next != m_byteSites.size()) return BytePath::kNotSuited;
  return commitBytes(user, alsoUsedTo);
}

OdDbUserRedirect::BytePath OdDbUserRedirect::commitBytes(OdDbStub* user, bool alsoUsedTo) {
  if (m_bytes.size() > UINT32_MAX) return BytePath::kNotSuited;
  m_db.keepForUndo(user);
  user->rawOffset = m_db.rewritten.append(m_bytes, m_db.source.size() + 1);
  user->rawLength = static_cast<uint32_t>(m_bytes.size());
  // Only the sites changed: the user moves from one list to the other.
  m_db.references().userMoved(user, m_from, m_to, alsoUsedTo);
  // A handler may detach itself: the reactors are walked in a copy (kept, so that no user
  // costs an allocation).
  m_reactors.assign(m_db.reactors.begin(), m_db.reactors.end());
  for (OdDbDatabaseReactor* r : m_reactors) r->entityModifiedById(m_db.self, OdDbObjectId(user));
  return BytePath::kChanged;
}

bool OdDbUserRedirect::redirectObject(OdDbStub* user) {
  if (bytePathSuits(user)) {
    BytePath done = redirectBytes(user);
    if (done != BytePath::kNotSuited) return done == BytePath::kChanged;
  }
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
  for (const kt::refs::HeaderRecordVar& v : kt::refs::headerRecordVars()) {
    if (v.table != m_table) continue;
    const OdDbHeaderVar* hv = m_db.findVar(v.name);
    if (!hv) continue;
    for (const Tag& t : hv->tags) {
      // Arrow blocks are named without their leading underscore in the header.
      std::string name(kt::dxf::trim(t.value));
      bool hit = v.arrow ? !name.empty() && (names.find(m_table, name) == m_from ||
                                             names.find(m_table, "_" + name) == m_from)
                         : names.find(m_table, t.value) == m_from;
      if (hit) {
        vars.push_back(v.name.substr(1));
        break;
      }
    }
  }
  for (const std::string& v : vars) self->setSysVar(OdString(v), value);
  return !vars.empty();
}
