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
  void readInRun(const OdDbEntity& e, const std::vector<const OdDbEntity*>& subs, Run& run);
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
  std::size_t m_threadsFrom;
};
