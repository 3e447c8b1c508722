// What the drawing view draws: the entities of one layout as paths, texts and block
// references, with a grid index over them.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <cstdint>
#include <map>
#include <vector>

/// A display list built once from a drawing (by CKtSceneBuilder) and painted many times (by
/// CKtScenePainter). Colours, linetypes and lineweights that an entity takes from its layer
/// or its block stay unresolved here, so that a change of a layer's properties needs only
/// setLayers(), not a new scene. Entities inside blocks are kept once per block and drawn
/// through each reference's transform.
class CKtDrawingScene {
 public:
  /// kArc: points[first] is the centre, points[first + 1] holds the radius and the start
  /// angle; `width` is the counter-clockwise sweep (radians). Drawn with as many pieces as
  /// its size on screen needs.
  enum Kind : uint8_t { kPath, kText, kInsert, kArc };
  enum Flag : uint8_t {
    kClosed = 1,
    kColorByLayer = 2,
    kColorByBlock = 4,
    kFilledWidth = 8,  ///< a polyline with a width: drawn with a pen of that world width
    kFilled = 16,      ///< a solid: the closed outline filled
  };
  /// Linetype and lineweight values that are not indexes or hundredths of a millimetre.
  enum : int16_t { kByLayer = -1, kByBlock = -2, kDefault = -3 };

  /// One drawn thing. `first` and `count` select points (kPath), one text (kText, count 1)
  /// or one reference (kInsert) in the scene's lists.
  struct Prim {
    QRectF bounds;
    uint32_t first = 0;
    uint32_t count = 0;
    int32_t layer = 0;
    uint32_t color = 0;     ///< 0xRRGGBB unless a flag says by layer or by block
    int16_t linetype = kByLayer;
    int16_t weight = kByLayer;
    float width = 0.0f;     ///< world width of a wide polyline; the sweep of an arc
    uint8_t kind = kPath;
    uint8_t flags = 0;
    uint8_t type = 0;       ///< index into typeNames()
  };
  struct Text {
    QStringList lines;
    QPointF position;       ///< where the first line's alignment point is
    double height = 1.0;    ///< capital height in drawing units
    double rotation = 0.0;  ///< radians
    double widthFactor = 1.0;
    double lineSpacing = 0.0;  ///< distance between baselines (multiline texts)
    int hAlign = 0;         ///< 0 left, 1 centre, 2 right
    int vAlign = 0;         ///< 0 baseline, 1 bottom, 2 middle, 3 top
    bool mirrorX = false;
    double fitLength = 0.0;  ///< aligned and fitted texts: the width they must fill
    double wrapWidth = 0.0;  ///< multiline texts: lines wrap at this width (0: no wrapping)
    /// `lines` wrapped at wrapWidth, filled by the painter the first time it draws the text
    /// big enough to read: the wrap does not depend on the zoom, so later frames reuse it.
    mutable QStringList wrapped;
    mutable bool isWrapped = false;
  };
  struct Insert {
    int block = -1;
    QTransform transform;   ///< block coordinates to the coordinates of the owner
  };
  /// How many levels of block references deep a scene is drawn; what a drawing nests deeper
  /// (thousands deep, in a damaged or a hostile drawing) is left out, and said so.
  static constexpr int kMaxNesting = 32;
  struct Block {
    std::vector<Prim> prims;
    QRectF bounds;
    QPointF base;  ///< the block's base point, which each reference puts at its position
    int nesting = 0;  ///< levels of block references below this block's own entities
    /// What a reference shows of the block when it is at most kCoarseCells pixels on screen:
    /// the prims larger than a cell of a kCoarseCells-square grid over the block, and one
    /// prim for each cell the smaller ones fall in (indexes into `prims`, in their order).
    std::vector<uint32_t> coarse;
  };
  static constexpr int kCoarseCells = 32;
  struct Layer {
    QString name;
    uint32_t color = 0xFFFFFF;
    int16_t linetype = 0;
    int16_t weight = kDefault;
    bool on = true;
    bool frozen = false;
    uint64_t handle = 0;   ///< the record's; 0 for a layer only entities name
    bool visible() const { return on && !frozen; }
  };
  struct Linetype {
    QString name;
    std::vector<double> dashes;  ///< DXF dashes: positive drawn, negative gaps, 0 dots
    uint64_t handle = 0;
  };

  /// The entity types that have a name in the counts ("LINE", "INSERT", ...).
  const std::vector<QString>& typeNames() const { return m_typeNames; }
  uint8_t typeIndex(const QString& dxfName);

  std::vector<QPointF> points;
  std::vector<Text> texts;
  std::vector<Insert> inserts;
  std::vector<Block> blocks;
  std::vector<Layer> layers;
  std::vector<Linetype> linetypes;
  /// The layout's own entities (block contents are in `blocks`).
  Block top;
  double linetypeScale = 1.0;
  /// Entities of the layout (attributes included) per DXF type: those drawn and those
  /// this view cannot draw.
  std::map<QString, int> drawn;
  std::map<QString, int> skipped;
  /// The layout's name ("Model", "Layout1").
  QString layout;

  /// The rectangle that holds both; unlike QRectF::united, one without area (a point)
  /// counts too.
  static QRectF join(const QRectF& a, const QRectF& b);

  /// Builds the grid over `top` and the blocks' coarse lists; called once the prims are in.
  void buildIndex();
  /// Indexes into top.prims of everything whose bounds meet `area`, each once.
  void query(const QRectF& area, std::vector<uint32_t>& out) const;
  /// The bounds of everything on a layer that is not frozen; a null rectangle when the
  /// layout is empty.
  QRectF extents() const;
  /// Number of layout entities drawn, and not drawn, in all.
  int drawnCount() const;
  int skippedCount() const;
  /// "3 entities not shown: 2 SOLID, 1 POINT", or empty when every entity is shown; it
  /// says so too when blocks nest deeper than kMaxNesting.
  QString skippedText() const;

 private:
  std::size_t cellAt(int column, int row) const {
    return static_cast<std::size_t>(row) * m_columns + column;
  }

  std::vector<QString> m_typeNames;
  // The grid: cells of m_cell drawing units from m_origin, each a list of prim indexes;
  // prims that cover many cells are in m_large instead.
  QPointF m_origin;
  double m_cell = 1.0;
  int m_columns = 0;
  int m_rows = 0;
  std::vector<std::vector<uint32_t>> m_cells;
  std::vector<uint32_t> m_large;
  mutable std::vector<uint32_t> m_seen;
  mutable uint32_t m_stamp = 0;
};
