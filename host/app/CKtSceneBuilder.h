// Builds the drawing view's display list of one layout from a drawing database.
#pragma once

#include "app/CKtDrawingScene.h"
#include "db/OdDbObjectId.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class OdDbDatabase;
class OdDbEntity;
class OdDbSymbolTable;
struct DbEntityGeometry;

/// Reads the drawing's layers and linetypes and the entities of one layout (model space or
/// a paper-space block) into a CKtDrawingScene. Curves become short straight pieces,
/// blocks are read once however often they are referenced (however deep they nest: the
/// builder keeps a stack of its own), and a block that references itself is drawn once
/// without the reference. Only reads the drawing.
class CKtSceneBuilder {
 public:
  explicit CKtSceneBuilder(OdDbDatabase* db);
  ~CKtSceneBuilder();

  /// The scene of the layout block (model space when null); `name` is its tab's text.
  std::unique_ptr<CKtDrawingScene> build(const OdDbObjectId& layoutBlock, const QString& name);
  /// Fills `scene`'s layers and linetypes from the drawing (what build() does first); a
  /// change of layer properties needs only this.
  void readStyles(CKtDrawingScene& scene);
  /// Layouts of this many entities or more are read on several threads (20,000 unless
  /// told otherwise); the scene is the same either way.
  void setThreadsFrom(std::size_t entities) { m_threadsFrom = entities; }

  /// Text as drawn: control codes (%%c, \U+00D8) and, for multiline texts, formatting
  /// codes (\P, \f...;, braces) replaced; lines split at paragraph breaks.
  static QStringList plainText(const QString& text, bool multiline);

 private:
  /// A reference read on a thread of its own, placed once its block has been read.
  struct Placement {
    std::string blockName;
    bool dimension = false;
    QPointF position;
    double scaleX = 1.0, scaleY = 1.0, rotation = 0.0;
    int columns = 1, rows = 1;
    double columnSpacing = 0.0, rowSpacing = 0.0;
    bool mirrored = false;
  };
  struct Run;
  /// Big layouts: their entities read on several threads, then put together in order.
  void buildInRuns(const std::vector<OdDbObjectId>& ids, CKtDrawingScene& scene);
  void readInRun(const OdDbEntity& e, const std::vector<const OdDbEntity*>& subs, Run& run,
                 bool topLevel);
  /// The blocks the runs' references name, and those these name, read on the threads too;
  /// blockIndex() takes them from m_readBlocks.
  void readBlocksInRuns(std::vector<Run>& runs, CKtDrawingScene& scene,
                        const OdDbSymbolTable* blocks);
  /// Fresh readers, one a thread, with the drawing's layers and linetypes looked up as here.
  std::vector<Run> newRuns(std::size_t count, const CKtDrawingScene& scene);
  /// Moves a run's points and texts into `scene`, its counts into this builder's, and finds
  /// its layers and types there; inScene() then gives each of its prims as the scene has it
  /// (a reference's `first` still indexes the run's placements).
  void adopt(Run& run, CKtDrawingScene& scene);
  static CKtDrawingScene::Prim inScene(const Run& run, CKtDrawingScene::Prim prim);
  /// A block read on the threads put into the scene, after the blocks it references; false
  /// when none was read, or when it references one that was not read alone.
  bool takeRead(uint64_t handle);
  static Placement placementOf(const DbEntityGeometry& g);
  void place(const Placement& p, int block, CKtDrawingScene::Prim style,
             CKtDrawingScene::Block& into);
  void addEntity(const OdDbEntity& e, const DbEntityGeometry& g, CKtDrawingScene::Block& into,
                 bool topLevel);
  bool addGeometry(const DbEntityGeometry& g, CKtDrawingScene::Prim style,
                   CKtDrawingScene::Block& into);
  void addPath(const std::vector<QPointF>& pts, CKtDrawingScene::Prim style, bool closed,
               CKtDrawingScene::Block& into);
  void addText(const DbEntityGeometry& g, CKtDrawingScene::Prim style,
               CKtDrawingScene::Block& into);
  void addInsert(int block, const QTransform& xf, CKtDrawingScene::Prim style,
                 CKtDrawingScene::Block& into);
  int blockIndex(const OdDbObjectId& id);
  int layerIndex(const std::string& name);
  uint8_t typeOf(const std::string& dxfName);
  int16_t linetypeIndex(const std::string& name);
  CKtDrawingScene::Prim styleOf(const OdDbEntity& e);

  OdDbDatabase* m_db;
  CKtDrawingScene* m_scene = nullptr;
  std::unordered_map<std::string, int> m_layerByKey;
  std::unordered_map<std::string, int16_t> m_linetypeByKey;
  std::unordered_map<uint64_t, int> m_blockByHandle;  // -2 while being read
  std::unordered_map<std::string, uint8_t> m_typeByName;
  std::vector<int> m_drawn, m_skipped;  // layout entities per type index
  std::string m_lastLayer;
  int m_lastLayerIndex = -1;
  // While reading in a run: references wait here instead of reading their blocks.
  std::vector<Placement>* m_placements = nullptr;
  // ... and the sub-entities of the entity being read come as copies with it.
  const std::vector<const OdDbEntity*>* m_subEntities = nullptr;
  // Blocks read on the threads, by handle, until blockIndex() puts them in the scene (in the
  // order it would have read them): their prims (a reference's `first` indexes the block's
  // placements) and the references they hold.
  struct ReadBlock {
    CKtDrawingScene::Block block;
    std::vector<Placement> placements;
  };
  std::unordered_map<uint64_t, ReadBlock> m_readBlocks;
  const OdDbSymbolTable* m_blockTable = nullptr;  // while building in runs
  std::size_t m_threadsFrom;
};
