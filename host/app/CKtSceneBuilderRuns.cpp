// Reading a big layout into the drawing view's display list on several threads.
#include "app/CKtSceneBuilder.h"

#include "db/DbEntityGeometry.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbSymbolTable.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

using Scene = CKtDrawingScene;

namespace {

// At most this many threads: reading is mostly memory bound beyond it.
constexpr std::size_t kMaxRuns = 8;

}  // namespace

/// What one thread read: its entities' prims, in order, with their points and texts in a
/// scene of its own (its layers first a copy of the drawing's, then those only its entities
/// name), and the references to place.
struct CKtSceneBuilder::Run {
  std::unique_ptr<CKtSceneBuilder> reader;
  std::unique_ptr<Scene> part;
  std::vector<Placement> placements;
  std::size_t sharedLayers = 0;
  // Filled by adopt(): where the part's layers, types, points and texts are in the scene.
  std::vector<int> layers;
  std::vector<uint8_t> types;
  uint32_t points = 0, texts = 0;
};

void CKtSceneBuilder::readInRun(const OdDbEntity& e, const std::vector<const OdDbEntity*>& subs,
                                Run& run, bool topLevel) {
  // A polyline's vertices and a reference's attributes are the copies that come with it.
  m_subEntities = &subs;
  addEntity(e, DbEntityGeometry::read(e, false, &subs), run.part->top, topLevel);
  m_subEntities = nullptr;
}

std::vector<CKtSceneBuilder::Run> CKtSceneBuilder::newRuns(std::size_t count,
                                                           const Scene& scene) {
  std::vector<Run> runs(count);
  for (Run& run : runs) {
    // Each thread has a reader of its own, with the drawing's layers and linetypes looked up
    // as here, and never opens an object of the drawing.
    run.part = std::make_unique<Scene>();
    run.part->layers = scene.layers;
    run.sharedLayers = scene.layers.size();
    run.reader = std::make_unique<CKtSceneBuilder>(m_db);
    run.reader->m_scene = run.part.get();
    run.reader->m_layerByKey = m_layerByKey;
    run.reader->m_linetypeByKey = m_linetypeByKey;
    run.reader->m_placements = &run.placements;
  }
  return runs;
}

void CKtSceneBuilder::adopt(Run& run, Scene& scene) {
  Scene& part = *run.part;
  CKtSceneBuilder& reader = *run.reader;
  run.types.resize(part.typeNames().size());
  for (std::size_t t = 0; t < run.types.size(); ++t) {
    run.types[t] = typeOf(part.typeNames()[t].toStdString());
    m_drawn[run.types[t]] += t < reader.m_drawn.size() ? reader.m_drawn[t] : 0;
    m_skipped[run.types[t]] += t < reader.m_skipped.size() ? reader.m_skipped[t] : 0;
  }
  run.layers.resize(part.layers.size());
  for (std::size_t l = 0; l < run.layers.size(); ++l) {
    run.layers[l] = l < run.sharedLayers ? static_cast<int>(l)
                                         : layerIndex(part.layers[l].name.toStdString());
  }
  run.points = static_cast<uint32_t>(scene.points.size());
  run.texts = static_cast<uint32_t>(scene.texts.size());
  scene.points.insert(scene.points.end(), part.points.begin(), part.points.end());
  std::move(part.texts.begin(), part.texts.end(), std::back_inserter(scene.texts));
  part.points = {};
  part.texts = {};
}

Scene::Prim CKtSceneBuilder::inScene(const Run& run, Scene::Prim p) {
  p.layer = run.layers[static_cast<std::size_t>(p.layer)];
  p.type = run.types[p.type];
  if (p.kind == Scene::kText) p.first += run.texts;
  else if (p.kind != Scene::kInsert) p.first += run.points;
  return p;
}

void CKtSceneBuilder::readBlocksInRuns(std::vector<Run>& layoutRuns, Scene& scene,
                                       const OdDbSymbolTable* blocks) {
  // The blocks the layout names, in the order it names them, then those these name: a
  // dimension's block and the arrowheads it holds. Blocks nested deeper are read as before.
  std::vector<std::string> names;
  for (const Run& run : layoutRuns) {
    for (const Placement& p : run.placements) names.push_back(p.blockName);
  }
  std::unordered_set<std::string> seenNames;
  std::unordered_set<uint64_t> seen;
  for (int round = 0; round < 2 && !names.empty(); ++round) {
    struct Named {
      uint64_t handle;
      QPointF base;
      std::size_t from, to;  // its entities in `ids`
    };
    std::vector<Named> named;
    std::vector<OdDbObjectId> ids;
    for (const std::string& name : names) {
      if (!seenNames.insert(name).second) continue;
      OdDbObjectId id = blocks->getAt(OdString(name));
      if (id.isNull() || m_blockByHandle.count(id.getHandle().value()) ||
          !seen.insert(id.getHandle().value()).second) {
        continue;
      }
      OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::cast(id.openObject());
      if (btr.isNull()) continue;
      Named n{id.getHandle().value(), QPointF(), ids.size(), 0};
      if (OdDbEntityPtr begin = OdDbEntity::cast(btr->getBlockBeginId().openObject());
          !begin.isNull()) {
        const DbPoint2d at = DbEntityGeometry::read(*begin).position;
        n.base = QPointF(at.x, at.y);
      }
      for (OdDbObjectIteratorPtr it = btr->newIterator(); !it->done(); it->step()) {
        ids.push_back(it->objectId());
      }
      n.to = ids.size();
      named.push_back(n);
    }
    names.clear();
    if (named.empty()) break;
    // What each entity gave: the run that read it and its prims there.
    struct Read {
      uint32_t run = UINT32_MAX;
      uint32_t from = 0, to = 0;
    };
    std::vector<Read> read(ids.size());
    std::vector<Run> runs = newRuns(layoutRuns.size(), scene);
    m_db->readEntityCopies(ids, runs.size(),
                           [&](std::size_t r, std::size_t i, const OdDbEntity& e,
                               const std::vector<const OdDbEntity*>& subs) {
                             Run& run = runs[r];
                             Read& got = read[i];
                             got.run = static_cast<uint32_t>(r);
                             got.from = static_cast<uint32_t>(run.part->top.prims.size());
                             run.reader->readInRun(e, subs, run, false);
                             got.to = static_cast<uint32_t>(run.part->top.prims.size());
                           });
    for (Run& run : runs) adopt(run, scene);
    for (const Named& n : named) {
      ReadBlock rb;
      rb.block.base = n.base;
      for (std::size_t i = n.from; i < n.to; ++i) {
        const Read& got = read[i];
        if (got.run == UINT32_MAX) continue;
        const Run& run = runs[got.run];
        for (uint32_t k = got.from; k < got.to; ++k) {
          Scene::Prim p = inScene(run, run.part->top.prims[k]);
          if (p.kind == Scene::kInsert) {
            rb.placements.push_back(run.placements[p.first]);
            names.push_back(rb.placements.back().blockName);
            p.first = static_cast<uint32_t>(rb.placements.size() - 1);
          }
          rb.block.prims.push_back(p);
        }
      }
      m_readBlocks.emplace(n.handle, std::move(rb));
    }
  }
}

bool CKtSceneBuilder::takeRead(uint64_t handle) {
  auto found = m_readBlocks.find(handle);
  if (found == m_readBlocks.end()) return false;
  ReadBlock read = std::move(found->second);
  m_readBlocks.erase(found);
  // What it references must be placed already or have been read without references of its
  // own; else blockIndex() reads the block as before, with its own stack.
  std::vector<OdDbObjectId> nested;
  for (const Placement& p : read.placements) {
    nested.push_back(m_blockTable ? m_blockTable->getAt(OdString(p.blockName)) : OdDbObjectId());
    if (nested.back().isNull()) continue;
    const uint64_t h = nested.back().getHandle().value();
    if (m_blockByHandle.count(h)) continue;
    auto alone = m_readBlocks.find(h);
    if (alone == m_readBlocks.end() || !alone->second.placements.empty()) return false;
  }
  Scene::Block block;
  block.base = read.block.base;
  for (const Scene::Prim& prim : read.block.prims) {
    if (prim.kind != Scene::kInsert) {
      block.bounds = block.prims.empty() ? prim.bounds : Scene::join(block.bounds, prim.bounds);
      block.prims.push_back(prim);
      continue;
    }
    // As blockIndex() reads a reference: a missing block, or one being read, is not shown.
    const OdDbObjectId& id = nested[prim.first];
    if (id.isNull()) continue;
    const uint64_t h = id.getHandle().value();
    if (!m_blockByHandle.count(h)) takeRead(h);
    const int index = m_blockByHandle[h];
    if (index >= 0) place(read.placements[prim.first], index, prim, block);
  }
  m_blockByHandle[handle] = static_cast<int>(m_scene->blocks.size());
  m_scene->blocks.push_back(std::move(block));
  return true;
}

void CKtSceneBuilder::buildInRuns(const std::vector<OdDbObjectId>& ids, Scene& scene) {
  std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxRuns);
  std::vector<Run> runs = newRuns(count, scene);
  m_db->readEntityCopies(ids, count,
                         [&](std::size_t r, std::size_t, const OdDbEntity& e,
                             const std::vector<const OdDbEntity*>& subs) {
                           runs[r].reader->readInRun(e, subs, runs[r], true);
                         });
  OdSmartPtr<OdDbSymbolTable> blocks = OdDbSymbolTable::cast(m_db->getBlockTableId().openObject());
  m_blockTable = blocks.get();
  if (!blocks.isNull()) readBlocksInRuns(runs, scene, blocks.get());

  // Put together in the order of the drawing, so that what is drawn later stays on top.
  std::unordered_map<std::string, int> blockByName;
  auto blockNamed = [&](const std::string& name) {
    auto known = blockByName.find(name);
    if (known != blockByName.end()) return known->second;
    int b = blocks.isNull() ? -1 : blockIndex(blocks->getAt(OdString(name)));
    blockByName.emplace(name, b);
    return b;
  };
  for (Run& run : runs) {
    adopt(run, scene);
    for (const Scene::Prim& read : run.part->top.prims) {
      Scene::Prim prim = inScene(run, read);
      if (prim.kind == Scene::kInsert) {
        const Placement& p = run.placements[prim.first];
        int block = blockNamed(p.blockName);
        if (block < 0) {
          // Counted as drawn when read; its block is missing.
          --m_drawn[prim.type];
          ++m_skipped[prim.type];
        } else {
          place(p, block, prim, scene.top);
        }
        continue;
      }
      scene.top.bounds =
          scene.top.prims.empty() ? prim.bounds : Scene::join(scene.top.bounds, prim.bounds);
      scene.top.prims.push_back(prim);
    }
    run.part->top.prims = {};
  }
  m_readBlocks.clear();
  m_blockTable = nullptr;
}
