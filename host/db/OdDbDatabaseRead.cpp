// Reading many entities at once, on several threads, without opening them.
#include "db/OdDbDatabase.h"

#include "db/OdDbEntity.h"
#include "db/internal/CloneEngine.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OnThreads.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

std::size_t OdDbDatabase::readEntityCopies(const std::vector<OdDbObjectId>& ids,
                                           std::size_t maxRuns,
                                           const EntityCopyVisitor& visit) const {
  OdDbDatabaseImpl& db = *m_impl;
  // Below this many a thread costs more than it brings.
  constexpr std::size_t kIdsPerRun = 4096;
  std::size_t runs = std::clamp<std::size_t>(
      std::min<std::size_t>(maxRuns, ids.size() / kIdsPerRun), 1,
      kt::threads::coresPerDrawing());
  // Runs of about equal bytes: reading the groups is nearly all the work.
  const std::vector<std::size_t> bounds = kt::threads::boundsByBytes(
      ids.size(), runs,
      [&](std::size_t i) { return ids[i].stub() ? ids[i].stub()->rawLength : 0; });
  const bool utf8 = db.codePage.isUtf8();
  kt::threads::onThreads(runs, [&](std::size_t r) {
    // One copy per entity type, and one per place among sub-entities, their groups
    // replaced for each entity.
    std::unordered_map<uint16_t, OdDbObjectPtr> copies;
    std::vector<std::pair<uint16_t, OdDbObjectPtr>> subCopies;  // type, copy
    std::vector<const OdDbEntity*> subs;
    auto copyInto = [&](OdDbObjectPtr& copy, const OdDbStub* s) {
      copy->m_tags = s->object ? s->object->m_tags : db.parseSpan(s->rawOffset, s->rawLength);
      copy->m_homeDb = const_cast<OdDbDatabase*>(this);
      if (!utf8) kt::clone::toUtf8(*copy, &db);
      copy->onTagsLoaded();
    };
    for (std::size_t i = bounds[r]; i < bounds[r + 1]; ++i) {
      const OdDbStub* s = ids[i].stub();
      if (!s || s->db != this || !s->has(kStubEntity)) continue;
      OdDbObjectPtr& copy = copies[s->type];
      if (copy.isNull()) copy = db.createForType(db.typeNames[s->type], true);
      copyInto(copy, s);
      subs.clear();
      if (s->has(kStubHasChildren)) {
        auto kids = db.children.find(s);
        if (kids != db.children.end()) {
          std::size_t k = 0;
          for (const OdDbStub* c : kids->second) {
            if (c->has(kStubErased)) continue;
            if (subCopies.size() <= k) subCopies.emplace_back();
            auto& [type, sub] = subCopies[k];
            if (sub.isNull() || type != c->type) {
              sub = db.createForType(db.typeNames[c->type], true);
              type = c->type;
            }
            copyInto(sub, c);
            subs.push_back(static_cast<const OdDbEntity*>(sub.get()));
            ++k;
          }
        }
      }
      visit(r, i, static_cast<const OdDbEntity&>(*copy), subs);
    }
  });
  return runs;
}
