// Writes a large, deterministic R2000 ASCII drawing for the DXF throughput benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DxfTagSink;

struct BigDxfOptions {
  double sizeMb = 100;     ///< wanted file size in 10^6 bytes; reached to within a few KB
  std::uint64_t seed = 1;  ///< same seed and size give the same bytes
};

/// What went into the file, for the report the generator prints.
struct BigDxfCounts {
  enum Kind { kLine, kCircle, kArc, kLwPolyline, kText, kMText, kInsert, kAttrib, kSeqend,
              kAttdef, kKinds };
  enum Space { kModel, kBlocks, kPaper, kSpaces };
  static const char* kindName(int kind);

  int layers = 0;
  int linetypes = 0;
  int textStyles = 0;
  int dimStyles = 0;
  int blocks = 0;  ///< block definitions besides *Model_Space and *Paper_Space
  int appIds = 0;
  std::array<std::array<long, kKinds>, kSpaces> entities{};
  long withXdata = 0;
  std::uint64_t handSeed = 0;
  std::uint64_t bytes = 0;

  long total(int space) const;
};

/// Produces the drawing in two passes: a dry one that learns the next free handle, then the
/// real one, so that $HANDSEED can be written in the header before any record.
class BigDxfGenerator {
 public:
  explicit BigDxfGenerator(const BigDxfOptions& options);

  /// Writes the drawing to `out`; throws std::runtime_error when writing fails.
  BigDxfCounts generate(std::FILE* out);

 private:
  struct Look {
    int layer = 0;      // index into m_layers
    int linetype = -1;  // index into m_linetypes, -1 = no 6 (ByLayer), -2 = ByBlock
    int colour = 256;   // 256 = no 62 (ByLayer)
    int lineweight = -1;  // -1 = no 370 (ByLayer)
    bool paper = false;
  };
  struct Block {
    std::string name;
    std::uint64_t record = 0;
    std::vector<std::string> tags;  // attribute definitions, in order
    std::vector<std::array<double, 2>> tagOffsets;
    int entities = 0;     // geometry and text, besides the attribute definitions
    bool detail = false;  // a large drawing part that may reference symbols; else a symbol
    int nested = 0;
  };

  void run(DxfTagSink& sink, std::uint64_t handSeed);
  void reset();

  // Sections (BigDxfSections.cpp) and symbol tables (BigDxfGenerator.cpp).
  void writeHeader(DxfTagSink& s, std::uint64_t handSeed);
  void writeClasses(DxfTagSink& s);
  void writeTables(DxfTagSink& s);
  void tableStart(DxfTagSink& s, const char* name, std::uint64_t handle, int count);
  void recordStart(DxfTagSink& s, const char* type, const char* subclass,
                   std::uint64_t table, std::uint64_t handle = 0);
  void writeLinetypes(DxfTagSink& s);
  void writeLayers(DxfTagSink& s);
  void writeTextStyles(DxfTagSink& s);
  void writeDimStyles(DxfTagSink& s);
  void writeBlockRecords(DxfTagSink& s);
  void writeObjects(DxfTagSink& s);
  void writeLayout(DxfTagSink& s, std::uint64_t handle, const char* name, int tabOrder,
                   std::uint64_t record);

  // Blocks and entities (BigDxfEntities.cpp).
  void writeBlocks(DxfTagSink& s);
  void writeEntities(DxfTagSink& s);
  void blockBoundary(DxfTagSink& s, const Block& b, bool begin, int flags);
  void randomEntity(DxfTagSink& s, int space, std::uint64_t owner, double cx, double cy,
                    double spread, int blockIndex);
  Look pickLook(int space);
  void entityStart(DxfTagSink& s, const char* type, std::uint64_t handle,
                   std::uint64_t owner, const Look& look);
  void line(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y, double x2,
            double y2);
  void circle(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y, double r,
              bool arc);
  void lwPolyline(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y,
                  double r);
  void text(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y);
  void mtext(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y);
  void insert(DxfTagSink& s, std::uint64_t owner, const Look& k, double x, double y,
              int inBlock);
  void attdef(DxfTagSink& s, std::uint64_t owner, const std::string& tag, double x, double y);
  void maybeXdata(DxfTagSink& s);
  void count(int kind) { ++m_counts.entities[m_space][kind]; }

  // Values.
  std::uint64_t nextRandom();
  double uniform();  // [0, 1)
  int below(int n);  // [0, n)
  double coord(double lo, double hi);
  std::string words(int minWords, int maxWords);
  std::uint64_t newHandle() { return m_nextHandle++; }

  // Model space extents; clusters of entities are spread over it.
  static constexpr double kWorldW = 200000.0;
  static constexpr double kWorldH = 140000.0;

  BigDxfOptions m_opt;
  BigDxfCounts m_counts;
  std::uint64_t m_rng = 0;
  std::uint64_t m_nextHandle = 1;
  std::uint64_t m_bodyStart = 0;  // bytes of HEADER, which differ between the two passes
  int m_space = BigDxfCounts::kModel;
  int m_precision = 0;  // how the current entity rounds its values

  std::vector<std::string> m_layers;
  std::vector<std::string> m_linetypes;
  std::vector<std::string> m_textStyles;
  std::vector<std::uint64_t> m_textStyleHandles;
  std::vector<Block> m_blocks;
  std::vector<int> m_symbols;  // indices into m_blocks
  std::vector<int> m_details;

  // Handles that records refer to before the records themselves are written.
  struct Fixed {
    std::uint64_t vportTable, ltypeTable, layerTable, styleTable, viewTable, ucsTable,
        appidTable, dimstyleTable, blockRecordTable;
    std::uint64_t nod, groupDict, layoutDict, mlineDict, plotSettingsDict, plotStyleDict;
    std::uint64_t placeholder, mlineStandard, modelLayout, paperLayout;
    std::uint64_t modelRecord, paperRecord;
  } m_fixed{};
};
