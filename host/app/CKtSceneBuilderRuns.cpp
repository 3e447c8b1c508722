// Reading a big layout into the drawing view's display list on several threads.
#include "app/CKtSceneBuilder.h"

#include "db/DbEntityGeometry.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbSymbolTable.h"

#include <algorithm>
#include <thread>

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
};

void CKtSceneBuilder::readInRun(const OdDbEntity& e, const std::vector<const OdDbEntity*>& subs,
                                Run& run) {
  // A polyline's vertices and a reference's attributes are the copies that come with it.
  m_subEntities = &subs;
  addEntity(e, DbEntityGeometry::read(e, false, &subs), run.part->top, true);
  m_subEntities = nullptr;
}

void CKtSceneBuilder::buildInRuns(const std::vector<OdDbObjectId>& ids, Scene& scene) {
  std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxRuns);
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
  m_db->readEntityCopies(ids, count,
                         [&](std::size_t r, std::size_t, const OdDbEntity& e,
                             const std::vector<const OdDbEntity*>& subs) {
                           runs[r].reader->readInRun(e, subs, runs[r]);
                         });

  // Put together in the order of the drawing, so that what is drawn later stays on top.
  std::unordered_map<std::string, int> blockByName;
  OdSmartPtr<OdDbSymbolTable> blocks = OdDbSymbolTable::cast(m_db->getBlockTableId().openObject());
  auto blockNamed = [&](const std::string& name) {
    auto known = blockByName.find(name);
    if (known != blockByName.end()) return known->second;
    int b = blocks.isNull() ? -1 : blockIndex(blocks->getAt(OdString(name)));
    blockByName.emplace(name, b);
    return b;
  };
  for (Run& run : runs) {
    Scene& part = *run.part;
    CKtSceneBuilder& reader = *run.reader;
    std::vector<uint8_t> types(part.typeNames().size());
    for (std::size_t t = 0; t < types.size(); ++t) {
      types[t] = typeOf(part.typeNames()[t].toStdString());
      m_drawn[types[t]] += t < reader.m_drawn.size() ? reader.m_drawn[t] : 0;
      m_skipped[types[t]] += t < reader.m_skipped.size() ? reader.m_skipped[t] : 0;
    }
    std::vector<int> layers(part.layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
      layers[l] = l < run.sharedLayers ? static_cast<int>(l)
                                       : layerIndex(part.layers[l].name.toStdString());
    }
    const uint32_t points = static_cast<uint32_t>(scene.points.size());
    const uint32_t texts = static_cast<uint32_t>(scene.texts.size());
    scene.points.insert(scene.points.end(), part.points.begin(), part.points.end());
    std::move(part.texts.begin(), part.texts.end(), std::back_inserter(scene.texts));
    part.points = {};
    part.texts = {};
    for (Scene::Prim prim : part.top.prims) {
      prim.layer = layers[static_cast<std::size_t>(prim.layer)];
      prim.type = types[prim.type];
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
      prim.first += prim.kind == Scene::kText ? texts : points;
      scene.top.bounds =
          scene.top.prims.empty() ? prim.bounds : Scene::join(scene.top.bounds, prim.bounds);
      scene.top.prims.push_back(prim);
    }
    part.top.prims = {};
  }
}
