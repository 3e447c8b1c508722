// References between objects, by handle and by record name, and the purge test.
#include "db/internal/References.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

namespace kt::refs {

using kt::dxf::Tag;

namespace {

// Walks the groups of an object, whether it is already opened or still raw file bytes, and turns
// the handles and record names in them into the stubs they refer to. Control runs from forEachSite
// through forEachGroup to namedBy, which picks the table from the record type's bits, and then to
// a NameResolver or the handle lookup. The resolver holds the bits worked out per type and,
// depending on its mode, a cache of names, so one resolver is meant to serve a whole walk. Two
// separate walks gather what an object owns and what the header names.
struct Group {
  int code;
  std::string_view value;
};

// An opened object is read from its tags, which may have changed since the file was read. Any
// other is tokenized from its raw bytes, so that walking a drawing does not open its objects. The
// values given to `f` are views, not copies.
template <class F>
void forEachGroup(OdDbDatabaseImpl& db, OdDbStub* s, F f) {
  if (s->object) {
    for (const Tag& t : s->object->tags()) f(Group{t.code, t.value});
    return;
  }
  const char* b = db.bytesAt(s->rawOffset);
  kt::dxf::Tokenizer tz(b, b + s->rawLength, db.fileName);
  kt::dxf::RawTag t;
  while (tz.next(t)) f(Group{t.code, t.value});
}

// A table the drawing lacks and a name that is blank after trimming both give null, the same
// answer as for an unknown name.
OdDbStub* byName(OdDbDatabaseImpl& db, OdDbTableKind kind, std::string_view raw) {
  if (!db.tables[kind]) return nullptr;
  auto* table = static_cast<OdDbSymbolTable*>(db.materialize(db.tables[kind]));
  OdString name = db.decode(std::string(kt::dxf::trim(raw)));
  if (name.isEmpty()) return nullptr;
  return table->getAt(name).stub();
}

}  // namespace

bool usesDimStyle(std::string_view type) {
  return type == "DIMENSION" || type == "LEADER" || type == "TOLERANCE" ||
         type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION";
}

namespace {

// What a record type says about its groups, worked out once per type: a walk over every
// object compares no type names.
enum TypeBit : uint8_t {
  kDimLike = 1,      // group 3 names a dimension style
  kTextLike = 2,     // uses Standard when it names no style
  kNamesBlock = 4,   // group 2 names a block
  kTableType = 8,    // a TABLE: its 340 list holds the records, does not use them
  kLayerType = 16,
  kTableStyleType = 32,
  kDimstyleType = 64,
  // Set in every computed value, so that 0 in the per-type cache can mean "not worked out yet"
  // even for a type with no other bit: LINE gives 128, DIMENSION gives 128 + 1 + 4 = 133.
  kKnown = 128
};

uint8_t bitsOf(std::string_view type) {
  uint8_t b = kKnown;
  if (usesDimStyle(type)) b |= kDimLike;
  if (type == "TEXT" || type == "MTEXT" || type == "ATTRIB" || type == "ATTDEF") b |= kTextLike;
  if (type == "INSERT" || type == "DIMENSION") b |= kNamesBlock;
  if (type == "TABLE") b |= kTableType;
  if (type == "LAYER") b |= kLayerType;
  if (type == "TABLESTYLE") b |= kTableStyleType;
  if (type == "DIMSTYLE") b |= kDimstyleType;
  return b;
}

// XDATA is decided first, because there only 1003 is a name, whatever the type. After that the
// same code depends on who carries it: 6 is a linetype on an entity or a LAYER, an arrow block in
// an R12 DIMSTYLE, and no name on other objects.
OdDbTableKind namedBy(uint8_t bits, bool entity, bool inXdata, bool r12, int code) {
  if (inXdata) return code == 1003 ? kLayerTable : kTableKindCount;
  if (entity) {
    switch (code) {
      case 8: return kLayerTable;
      case 6: return kLtypeTable;
      case 7: return kStyleTable;
      case 3: return (bits & kDimLike) ? kDimstyleTable : kTableKindCount;
      case 2: return (bits & kNamesBlock) ? kBlockRecordTable : kTableKindCount;
      default: return kTableKindCount;
    }
  }
  if (code < 5 || code > 7) return kTableKindCount;
  if (r12 && (bits & kDimstyleType)) return kBlockRecordTable;  // DIMBLK, DIMBLK1, DIMBLK2
  if (code == 6 && (bits & kLayerType)) return kLtypeTable;
  if (code == 7 && (bits & kTableStyleType)) return kStyleTable;
  return kTableKindCount;
}

}  // namespace

OdDbTableKind tableNamedBy(std::string_view type, bool entity, bool inXdata, bool r12,
                           int code) {
  return namedBy(bitsOf(type), entity, inXdata, r12, code);
}

uint8_t NameResolver::typeBits(uint16_t type) {
  // Grown before the reference below is taken, since a resize may move the bytes. New entries
  // start at 0, which makes the next line work them out.
  if (m_typeBits.size() <= type) m_typeBits.resize(type + 1u, 0);
  uint8_t& b = m_typeBits[type];
  if (!b) b = bitsOf(m_db.typeNames[type]);
  return b;
}

NameResolver::NameResolver(OdDbDatabaseImpl& db, Cache cache) : m_db(db), m_mode(cache) {}

OdDbStub* NameResolver::find(OdDbTableKind table, std::string_view raw) {
  // Trimmed before the cache is asked, so that padded and plain forms of a name share one entry.
  // Misses are cached as null too, so a record added during the walk would stay unseen.
  raw = kt::dxf::trim(raw);
  if (m_mode == kByView) return findByView(table, raw);
  if (m_mode == kByCopy) {
    auto& cache = m_byCopy[table];
    std::string key(raw);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    OdDbStub* s = byName(m_db, table, raw);
    cache.emplace(std::move(key), s);
    return s;
  }
  return byName(m_db, table, raw);
}

namespace {

// Names are short: eight bytes at a time, with the length.
uint64_t hashOf(std::string_view s) {
  // The length goes into the hash because the last 0 to 7 bytes are padded with zeros: otherwise a
  // name and the same name with a zero byte after it would hash alike.
  uint64_t h = s.size() * 0x9E3779B97F4A7C15ULL;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 29);
}

bool sameBytes(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

OdDbStub* NameResolver::findByView(OdDbTableKind table, std::string_view raw) {
  uint64_t h = hashOf(raw) ^ static_cast<uint64_t>(table);
  // At most half the slots are filled, so every probe meets an empty one and ends. The size starts
  // at 256 and doubles, staying a power of two as the mask requires: the 129th name gives 129 * 2
  // = 258 > 256, and the table grows to 512.
  if ((m_viewCount + 1) * 2 > m_byView.size()) {
    std::vector<ViewEntry> old(m_byView.empty() ? 256 : m_byView.size() * 2);
    old.swap(m_byView);
    std::size_t mask = m_byView.size() - 1;
    for (const ViewEntry& e : old) {
      if (!e.text) continue;
      // The stored hash places the entry again without reading its text. Entries move here, which
      // is why a pointer from lastSlot does not outlive the next find.
      std::size_t i = e.hash & mask;
      while (m_byView[i].text) i = (i + 1) & mask;
      m_byView[i] = e;
    }
  }
  std::size_t mask = m_byView.size() - 1;
  std::size_t i = h & mask;
  for (; m_byView[i].text; i = (i + 1) & mask) {
    const ViewEntry& e = m_byView[i];
    // The hash is compared first, so bytes are read only for a likely match. The table is part of
    // the key because a layer and a text style may have the same name.
    if (e.hash == h && e.table == static_cast<uint32_t>(table) && e.size == raw.size() &&
        sameBytes(e.text, raw.data(), raw.size())) {
      m_last = &m_byView[i].slot;
      return e.record;
    }
  }
  // The probe stopped at the empty slot `i`, and the lookup does not touch m_byView, so the new
  // entry can go there. A null record is stored as well and saves repeating a failed lookup.
  OdDbStub* record = byName(m_db, table, raw);
  // An empty name has no bytes to point at: a marker of its own keeps the slot taken.
  static const char kEmpty = 0;
  m_byView[i] = ViewEntry{h, raw.empty() ? &kEmpty : raw.data(),
                          static_cast<uint32_t>(raw.size()), static_cast<uint32_t>(table),
                          record, -1};
  ++m_viewCount;
  m_last = &m_byView[i].slot;
  return record;
}

std::string nameKey(const OdDbDatabaseImpl& db, std::string_view raw) {
  return odNameKey(db.codePage.toUtf8(kt::dxf::trim(raw)));
}

OdDbTableKind tableOf(const OdDbDatabaseImpl& db, const OdDbStub* owner) {
  // Answered before the loop, as the null entry of an absent table would otherwise match a null
  // owner.
  if (!owner) return kTableKindCount;
  for (int k = 0; k < kTableKindCount; ++k) {
    if (db.tables[k] == owner) return static_cast<OdDbTableKind>(k);
  }
  return kTableKindCount;
}

void forEachSite(OdDbDatabaseImpl& db, OdDbStub* s, NameResolver& names,
                 const std::function<void(const Site&)>& f, OdDbTableKind only) {
  auto wanted = [only](OdDbTableKind k) { return only == kTableKindCount || only == k; };
  uint8_t bits = names.typeBits(s->type);
  bool entity = s->has(kStubEntity);
  bool r12 = !db.layout.hasSubclasses;
  bool dimLike = entity && (bits & kDimLike);
  bool sawOwner = false;
  bool inXdata = false;
  int depth = 0;
  bool reactors = false;
  // Texts and dimensions without a style group use the Standard style.
  bool usesTextStyle = entity && (bits & kTextLike);
  bool sawTextStyle = false, sawDimStyle = false;
  int index = -1;
  forEachGroup(db, s, [&](const Group& g) {
    ++index;
    if (!inXdata) {
      if (entity && g.code == 7) sawTextStyle = true;
      if (dimLike && g.code == 3) sawDimStyle = true;
      if (g.code == 1001) {
        inXdata = true;
      } else if (g.code == 102) {
        if (!g.value.empty() && g.value[0] == '{') {
          ++depth;
          reactors = g.value == "{ACAD_REACTORS";
        } else if (depth > 0) {
          --depth;
          reactors = false;
        }
        return;
      } else if (g.code == 330 && depth == 0 && !sawOwner) {
        sawOwner = true;
        // The owner group names the object that holds this one, which names it back: no
        // use. One that names another object (an ENDBLK of a damaged drawing naming a
        // layer) is a use of it like any handle, so that what erases that object knows.
        if (s->owner) {
          auto h = kt::dxf::parseHandle(g.value);
          OdDbStub* t = h && *h ? db.stubOf(*h) : nullptr;
          if (t && t != s && t != s->owner) f(Site{t, kTableKindCount, g.value, index, g.code});
        }
        return;
      }
    }
    if (reactors && g.code == 330) return;
    // The DIMSTYLE table lists its records by handle: that list holds them, it does not
    // use them.
    if (g.code == 340 && (bits & kTableType)) return;
    if (kt::dxf::isHandleReferenceCode(g.code)) {
      auto h = kt::dxf::parseHandle(g.value);
      if (h && *h) {
        if (OdDbStub* t = db.stubOf(*h)) {
          if (t != s) f(Site{t, kTableKindCount, g.value, index, g.code});
        }
      }
      return;
    }
    OdDbTableKind kind = namedBy(bits, entity, inXdata, r12, g.code);
    if (kind != kTableKindCount && wanted(kind)) {
      std::string_view v = kt::dxf::trim(g.value);
      if (!v.empty()) f(Site{names.find(kind, v), kind, v, index, g.code});
    }
  });
  if (usesTextStyle && !sawTextStyle && wanted(kStyleTable)) {
    f(Site{names.find(kStyleTable, "Standard"), kStyleTable, "Standard", -1, 7});
  }
  if (dimLike && !sawDimStyle && wanted(kDimstyleTable)) {
    f(Site{names.find(kDimstyleTable, "Standard"), kDimstyleTable, "Standard", -1, 3});
  }
}

// Resolves names without a cache, so each one is looked up afresh. A target that two groups refer
// to is passed twice.
void forEachReference(OdDbDatabaseImpl& db, OdDbStub* s,
                      const std::function<void(OdDbStub*)>& f) {
  NameResolver names(db);
  forEachSite(db, s, names, [&](const Site& site) {
    if (site.target) f(site.target);
  });
}

void forEachOwned(OdDbDatabaseImpl& db, OdDbStub* root,
                  const std::function<void(OdDbStub*)>& f) {
  // Ownership may run thousands deep, or round in a circle, in a damaged drawing: a stack of
  // this function's own, and each object once. An entry is an object to report and whether
  // what it owns follows (sub-entities own nothing); the order is that of a walk that goes
  // down each owned object before the next.
  struct Next {
    OdDbStub* stub;
    bool owns;
  };
  std::vector<Next> stack;
  std::unordered_set<const OdDbStub*> seen{root};
  std::vector<Next> found;
  auto expand = [&](OdDbStub* s) {
    found.clear();
    OdDbObject* obj = db.materialize(s);
    OdDbObjectId xd = obj->extensionDictionary();
    if (!xd.isNull()) found.push_back({xd.stub(), true});
    if (auto* dict = dynamic_cast<OdDbDictionary*>(obj)) {
      for (const auto& e : dict->entries()) {
        OdDbStub* c = e.id.stub();
        if (c && db.materialize(c)->ownerId().stub() == s) found.push_back({c, true});
      }
    }
    if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(obj)) {
      auto each = [&](OdDbStub* e) {
        if (!e->has(kStubErased)) found.push_back({e, true});
      };
      if (btr->blockBegin) each(btr->blockBegin);
      for (OdDbStub* e : btr->blockEntities) each(e);
      for (OdDbStub* e : btr->sectionEntities) each(e);
      if (btr->blockEnd) each(btr->blockEnd);
    }
    auto kids = db.children.find(s);
    if (kids != db.children.end()) {
      for (OdDbStub* c : kids->second) {
        if (!c->has(kStubErased)) found.push_back({c, false});
      }
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (seen.insert(it->stub).second) stack.push_back(*it);
    }
  };
  expand(root);
  while (!stack.empty()) {
    Next n = stack.back();
    stack.pop_back();
    f(n.stub);
    if (n.owns) expand(n.stub);
  }
}

const std::vector<HeaderRecordVar>& headerRecordVars() {
  static const std::vector<HeaderRecordVar> vars = [] {
    std::vector<HeaderRecordVar> v;
    for (int k = 0; k < kTableKindCount; ++k) {
      const OdDbCurrentRecordVar& c = odDbTable(static_cast<OdDbTableKind>(k)).current;
      if (c.name) v.push_back({c.name, static_cast<OdDbTableKind>(k), false});
    }
    std::size_t n = 0;
    const kt::dimvars::Def* defs = kt::dimvars::table(n);
    for (std::size_t i = 0; i < n; ++i) {
      OdDbTableKind table = kt::dimvars::tableOf(defs[i].kind);
      if (table == kTableKindCount || !defs[i].headerCode) continue;
      v.push_back({std::string("$") + defs[i].name, table, table == kBlockRecordTable});
    }
    return v;
  }();
  return vars;
}

std::vector<OdDbStub*> headerReferences(OdDbDatabaseImpl& db) {
  std::vector<OdDbStub*> out;
  // A drawing without the variable has its default current.
  for (int k = 0; k < kTableKindCount; ++k) {
    const OdDbCurrentRecordVar& c = odDbTable(static_cast<OdDbTableKind>(k)).current;
    if (!c.name || db.findVar(c.name)) continue;
    if (OdDbStub* s = byName(db, static_cast<OdDbTableKind>(k), c.dflt)) out.push_back(s);
  }
  for (const HeaderRecordVar& v : headerRecordVars()) {
    const OdDbHeaderVar* hv = db.findVar(v.name);
    if (!hv) continue;
    for (const Tag& t : hv->tags) {
      if (!v.arrow) {
        if (OdDbStub* s = byName(db, v.table, t.value)) out.push_back(s);
        continue;
      }
      // Arrow blocks are named without their leading underscore in the header.
      std::string name(kt::dxf::trim(t.value));
      if (name.empty()) continue;
      if (OdDbStub* s = byName(db, v.table, name)) out.push_back(s);
      if (OdDbStub* s = byName(db, v.table, "_" + name)) out.push_back(s);
    }
  }
  return out;
}

}  // namespace kt::refs
