// Set-up, random values and symbol tables of the generated benchmark drawing.
#include "BigDxfGenerator.h"

#include "DxfTagSink.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// Table sizes of the full-sized (100 MB) drawing; smaller drawings get proportionally fewer.
constexpr int kFullLayers = 3000;
// Counts the generated names only; the three built-in linetypes come on top, as do the two
// built-in layers and the Standard text style.
constexpr int kFullLinetypes = 60;
constexpr int kFullTextStyles = 1000;
// Includes Standard, unlike the linetype, layer and text style counts.
constexpr int kFullDimStyles = 100;
constexpr int kFullBlocks = 300;

const char* const kDisciplines[] = {"A", "S", "M", "E", "P", "C", "L", "G"};
const char* const kMajors[] = {"WALL", "DOOR", "GLAZ", "FURN", "ANNO", "DIMS", "EQPM", "FLOR",
                               "CLNG", "ROOF", "GRID", "STRS", "COLS", "BEAM", "DUCT", "PIPE",
                               "LITE", "POWR", "COMM", "FIRE", "SITE", "TOPO"};
const char* const kMinors[] = {"FULL", "PRHT", "PATT", "IDEN", "TEXT", "NOTE",
                               "HIDD", "CNTR", "NEWW", "EXST", "DEMO", "MISC"};
const char* const kLinetypeBases[] = {"DASHED", "HIDDEN", "CENTER", "PHANTOM",
                                      "DASHDOT", "DOT", "DIVIDE", "BORDER"};
const char* const kFonts[] = {"txt", "romans.shx", "simplex.shx", "isocp.shx",
                              "arial.ttf", "romand.shx", "complex.shx"};
const char* const kBlockKinds[] = {"DOOR", "WINDOW", "CHAIR", "DESK", "WC", "SINK", "LIGHT",
                                   "SOCKET", "TREE", "CAR", "VALVE", "PUMP", "TAG", "NORTH",
                                   "GRIDHEAD", "SECTMARK", "TITLE", "COLUMN"};
const char* const kTags[] = {"NUMBER", "NAME", "TYPE", "REV", "AREA", "FIRE_RATING"};
// In hundredths of a millimetre. DXF accepts only a fixed list of lineweights, so new entries
// cannot be chosen freely.
const int kLineweights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50,
                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

template <typename T, std::size_t N>
constexpr int countOf(T (&)[N]) {
  return static_cast<int>(N);
}

// Scales linearly up to 100 MB and no further: 3000 layers become 300 at 10 MB, stay 3000 at 500
// MB, and fall back to the minimum when rounding gives less.
int scaled(int full, int minimum, double sizeMb) {
  const double f = std::min(1.0, sizeMb / 100.0);
  return std::max(minimum, static_cast<int>(std::lround(full * f)));
}

// Pads with zeros to the given width, so prefix DS-1- with 7 and width 3 gives DS-1-007. Longer
// numbers are kept whole, not cut.
std::string numbered(const char* prefix, int n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return std::string(prefix) + digits;
}

}  // namespace

// The names must stay in the order of the kind constants. There is no range check, so kind has to
// be a valid index.
const char* BigDxfCounts::kindName(int kind) {
  static const char* const names[] = {"LINE",  "CIRCLE", "ARC",    "LWPOLYLINE", "TEXT",
                                      "MTEXT", "INSERT", "ATTRIB", "SEQEND",     "ATTDEF"};
  return names[kind];
}

// Adds up all kinds of one space; space is used directly as an index.
long BigDxfCounts::total(int space) const {
  long n = 0;
  for (long c : entities[space]) n += c;
  return n;
}

BigDxfGenerator::BigDxfGenerator(const BigDxfOptions& options) : m_opt(options) {}

// Runs the whole generator twice. The header has to hold the next free handle, which is known only
// once everything has been allocated, so the first pass finds it and the second writes the file.
BigDxfCounts BigDxfGenerator::generate(std::FILE* out) {
  // A pass without a file still needs the byte count, because writeEntities uses it to decide when
  // to stop.
  DxfTagSink dry(nullptr);
  run(dry, 0);
  const std::uint64_t handSeed = m_nextHandle;
  DxfTagSink sink(out);
  run(sink, handSeed);
  sink.flush();
  // Both passes must make the same random draws and allocations. Anything that lets the header
  // value influence the body ends up here, after the output has been written.
  if (m_nextHandle != handSeed) {
    throw std::logic_error("the two generator passes allocated different handles");
  }
  // Set only after the second run, since reset clears m_counts at the start of each pass.
  m_counts.handSeed = handSeed;
  m_counts.bytes = sink.bytes();
  return m_counts;
}

// Restores everything a pass changes, so that the second pass repeats the first exactly. New state
// that affects the output has to be reset here too.
void BigDxfGenerator::reset() {
  m_counts = BigDxfCounts{};
  // Reseeding replays the same random sequence in both passes.
  m_rng = m_opt.seed;
  // Handles start at 1 because 0 stands for none, and recordStart takes it as a request for a new
  // one.
  m_nextHandle = 1;
  m_precision = 1;
  m_space = BigDxfCounts::kModel;
  m_layers.clear();
  m_linetypes.clear();
  m_textStyles.clear();
  m_textStyleHandles.clear();
  m_blocks.clear();
  m_symbols.clear();
  m_details.clear();

  // These handles are taken before all others, because early records point to things written
  // later: a layer to the placeholder, a block record to its layout.
  Fixed& f = m_fixed;
  for (std::uint64_t* h : {&f.vportTable, &f.ltypeTable, &f.layerTable, &f.styleTable,
                           &f.viewTable, &f.ucsTable, &f.appidTable, &f.dimstyleTable,
                           &f.blockRecordTable, &f.nod, &f.groupDict, &f.layoutDict,
                           &f.mlineDict, &f.plotSettingsDict, &f.plotStyleDict,
                           &f.placeholder, &f.mlineStandard, &f.modelLayout, &f.paperLayout,
                           &f.modelRecord, &f.paperRecord}) {
    *h = newHandle();
  }

  // Names are decided up front: tables refer to linetypes by name and the block records
  // have to exist before the BLOCKS section.
  const double mb = m_opt.sizeMb;
  // The positions matter: 0 is used as ByBlock, 2 as Continuous, and random picks start at 3.
  m_linetypes = {"ByBlock", "ByLayer", "Continuous"};
  for (int i = 0, n = scaled(kFullLinetypes, 4, mb); i < n; ++i) {
    m_linetypes.push_back(numbered(kLinetypeBases[i % countOf(kLinetypeBases)], i, 2));
    // Puts the underscore before the two digits: DASHED00 becomes DASHED_00.
    m_linetypes.back().insert(m_linetypes.back().size() - 2, "_");
  }
  // Layers 0 and 1 are treated as built-in by writeLayers, and random picks by pickLook start at
  // 2.
  m_layers = {"0", "Defpoints"};
  for (int i = 0, n = scaled(kFullLayers, 12, mb); i < n; ++i) {
    std::string name = kDisciplines[below(countOf(kDisciplines))];
    name += '-';
    name += kMajors[below(countOf(kMajors))];
    name += '-';
    name += kMinors[below(countOf(kMinors))];
    // The running number keeps the names unique, as the random parts can repeat, for example
    // A-WALL-FULL-0012.
    m_layers.push_back(numbered((name + "-").c_str(), i, 4));
  }
  m_textStyles = {"Standard"};
  for (int i = 0, n = scaled(kFullTextStyles, 4, mb); i < n; ++i) {
    std::string font = kFonts[i % countOf(kFonts)];
    // A name without a dot, such as txt, is kept whole because find then returns npos.
    font = font.substr(0, font.find('.'));
    m_textStyles.push_back(numbered(("TS-" + font + "-").c_str(), i, 4));
  }
  // Mostly small symbols, some with attributes; a few large parts (details, cores, title
  // sheets) that are inserted rarely and may reference symbols defined before them.
  for (int i = 0, n = scaled(kFullBlocks, 6, mb); i < n; ++i) {
    Block b;
    b.name = numbered(kBlockKinds[i % countOf(kBlockKinds)], i, 3);
    b.name.insert(b.name.size() - 3, "-");
    const double u = uniform();
    // Every twelfth block is a detail, the first at index 11. Block 0 is therefore a symbol, so
    // m_symbols is never empty and is sorted by index.
    b.detail = i % 12 == 11;
    // Details hold 300 to 1799 entities and symbols 4 to 63. Squaring favours small ones: 0.5
    // gives 4 + 15 = 19.
    b.entities = b.detail ? 300 + below(1500) : 4 + static_cast<int>(u * u * 60);
    if (!b.detail && below(100) < 35) {
      const int tags = 1 + below(4);
      for (int t = 0; t < tags; ++t) {
        // At most four consecutive entries out of six, so no tag occurs twice in one block.
        b.tags.push_back(kTags[(i + t) % countOf(kTags)]);
        // Tags stack downwards, at y -4, -8, -12 and -16.
        b.tagOffsets.push_back({coord(-20, 20), -4.0 * (t + 1)});
      }
    }
    (b.detail ? m_details : m_symbols).push_back(i);
    // Exactly one block is added per round, so the index i stored above is its position in
    // m_blocks.
    m_blocks.push_back(std::move(b));
  }
}

// The order is that of the DXF sections and also carries data: writeTables stores the block record
// handles that writeBlocks needs. handSeed is 0 in the first pass.
void BigDxfGenerator::run(DxfTagSink& s, std::uint64_t handSeed) {
  reset();
  writeHeader(s, handSeed);
  // Taken after the header, whose length can differ between the passes with the digits of the
  // handle.
  m_bodyStart = s.bytes();
  writeClasses(s);
  writeTables(s);
  writeBlocks(s);
  writeEntities(s);
  writeObjects(s);
  s.str(0, "EOF");
}

// ---- values -------------------------------------------------------------------------------

std::uint64_t BigDxfGenerator::nextRandom() {
  // splitmix64: tiny, fast and identical everywhere, unlike the standard distributions.
  std::uint64_t z = (m_rng += 0x9E3779B97F4A7C15ull);
  // Unsigned multiplication wraps by definition, so the overflow here gives the same bits on every
  // platform.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them to 0 up to but not
// including 1. Callers rely on 1 being excluded when they turn the result into an index.
double BigDxfGenerator::uniform() { return static_cast<double>(nextRandom() >> 11) * 0x1p-53; }

// Returns 0 to n - 1. n must be positive, as 0 would divide by zero. The shift leaves 31 bits, so
// the value fits an int.
int BigDxfGenerator::below(int n) {
  return static_cast<int>((nextRandom() >> 33) % static_cast<std::uint64_t>(n));
}

// Returns a value between lo and hi, rounded as m_precision says, so callers set that first.
// Rounding can reach hi itself or step slightly past a bound that is off the grid.
double BigDxfGenerator::coord(double lo, double hi) {
  double v = lo + uniform() * (hi - lo);
  // Real drawings mix values snapped to a grid, typed with a few decimals, and computed
  // ones with all 17 digits; the text length of the reals drives reader cost.
  if (m_precision == 0) {
    // Snaps to half units: 12.34 doubles to 24.68, rounds to 25 and gives 12.5.
    v = std::round(v * 2.0) / 2.0;
  } else if (m_precision == 1) {
    v = std::round(v * 1e4) / 1e4;
  }
  // Rounding -0.2 to the half-unit grid gives a negative zero, which adding 0.0 turns into a
  // positive one.
  return v + 0.0;  // no "-0.0"
}

// ---- tables -------------------------------------------------------------------------------

void BigDxfGenerator::tableStart(DxfTagSink& s, const char* name, std::uint64_t handle,
                                 int count) {
  s.str(0, "TABLE");
  s.str(2, name);
  s.handle(5, handle);
  s.handle(330, 0);
  s.str(100, "AcDbSymbolTable");
  // The count goes out before the records, so callers must know it in advance and then write
  // exactly that many.
  s.integer(70, count);
}

// Starts a table record and leaves its name and values to the caller. Pass a handle when something
// else must refer to the record; 0 allocates one.
void BigDxfGenerator::recordStart(DxfTagSink& s, const char* type, const char* subclass,
                                  std::uint64_t table, std::uint64_t handle) {
  s.str(0, type);
  // DIMSTYLE is the exception in DXF: its handle is in group 105, because group 5 had another
  // meaning there.
  s.handle(std::string_view(type) == "DIMSTYLE" ? 105 : 5, handle ? handle : newHandle());
  s.handle(330, table);
  s.str(100, "AcDbSymbolTableRecord");
  s.str(100, subclass);
}

// Some tables depend on earlier ones: writeDimStyles picks from the handles that writeTextStyles
// collects, so their order must stay.
void BigDxfGenerator::writeTables(DxfTagSink& s) {
  s.str(0, "SECTION");
  s.str(2, "TABLES");

  tableStart(s, "VPORT", m_fixed.vportTable, 1);
  recordStart(s, "VPORT", "AcDbViewportTableRecord", m_fixed.vportTable);
  s.str(2, "*Active");
  s.integer(70, 0);
  s.point2(10, 0, 0);
  s.point2(11, 1, 1);
  // Centres the initial view on the area that the clusters are drawn from, and the height in group
  // 40 adds a tenth as margin.
  s.point2(12, kWorldW / 2, kWorldH / 2);
  s.point2(13, 0, 0);
  s.point2(14, 0.5, 0.5);
  s.point2(15, 0.5, 0.5);
  s.point(16, 0, 0, 1);
  s.point(17, 0, 0, 0);
  s.real(40, kWorldH * 1.1);
  s.real(41, 1.34);
  s.real(42, 50);
  for (int code : {43, 44, 50, 51}) s.real(code, 0);
  const std::pair<int, int> modes[] = {{71, 0}, {72, 1000}, {73, 1}, {74, 3},
                                       {75, 0}, {76, 0},    {77, 0}, {78, 0}};
  for (auto [code, value] : modes) s.integer(code, value);
  s.str(0, "ENDTAB");

  writeLinetypes(s);
  writeLayers(s);
  writeTextStyles(s);
  tableStart(s, "VIEW", m_fixed.viewTable, 0);
  s.str(0, "ENDTAB");
  tableStart(s, "UCS", m_fixed.ucsTable, 0);
  s.str(0, "ENDTAB");

  // Extended data may only use names registered here: ACAD serves the TrueType text styles and
  // KTBENCH the entities in model space.
  const char* const apps[] = {"ACAD", "KTBENCH"};
  tableStart(s, "APPID", m_fixed.appidTable, countOf(apps));
  for (const char* app : apps) {
    recordStart(s, "APPID", "AcDbRegAppTableRecord", m_fixed.appidTable);
    s.str(2, app);
    s.integer(70, 0);
  }
  m_counts.appIds = countOf(apps);
  s.str(0, "ENDTAB");

  writeDimStyles(s);
  writeBlockRecords(s);
  s.str(0, "ENDSEC");
}

void BigDxfGenerator::writeLinetypes(DxfTagSink& s) {
  tableStart(s, "LTYPE", m_fixed.ltypeTable, static_cast<int>(m_linetypes.size()));
  for (std::size_t i = 0; i < m_linetypes.size(); ++i) {
    recordStart(s, "LTYPE", "AcDbLinetypeTableRecord", m_fixed.ltypeTable);
    s.str(2, m_linetypes[i]);
    s.integer(70, 0);
    // The three built-in linetypes have no pattern, so they state zero dashes and a length of 0.
    if (i < 3) {
      s.str(3, i == 2 ? "Solid line" : "");
      s.integer(72, 65);
      s.integer(73, 0);
      s.real(40, 0);
      continue;
    }
    // Dash, gap, optional dot and gap, repeated: the description draws the same pattern.
    std::vector<double> dashes;
    const double unit = 0.125 * (1 + below(8));
    const int repeats = 1 + below(3);
    for (int r = 0; r < repeats; ++r) {
      // Positive is a dash of 2 to 7 units, negative a gap and zero a dot.
      dashes.push_back(unit * (2 + below(6)));
      dashes.push_back(-unit);
      if (below(2)) {
        dashes.push_back(0.0);
        dashes.push_back(-unit);
      }
    }
    std::string art;
    double total = 0;
    // Sums the absolute lengths and builds the picture together. The dashes 1, -0.25, 0 and -0.25
    // give a length of 1.5 and two underscores, a space, a dot and a space.
    for (double d : dashes) {
      total += std::fabs(d);
      art += d > 0 ? "__" : d < 0 ? " " : ".";
    }
    s.str(3, art + art);
    s.integer(72, 65);
    // Must equal the number of 49 groups that follow.
    s.integer(73, static_cast<int>(dashes.size()));
    s.real(40, total);
    for (double d : dashes) {
      s.real(49, d);
      s.integer(74, 0);
    }
  }
  m_counts.linetypes = static_cast<int>(m_linetypes.size());
  s.str(0, "ENDTAB");
}

void BigDxfGenerator::writeLayers(DxfTagSink& s) {
  tableStart(s, "LAYER", m_fixed.layerTable, static_cast<int>(m_layers.size()));
  for (std::size_t i = 0; i < m_layers.size(); ++i) {
    recordStart(s, "LAYER", "AcDbLayerTableRecord", m_fixed.layerTable);
    s.str(2, m_layers[i]);
    // For the built-in layers the conditions below stop early, so they get fixed values and use up
    // fewer random numbers.
    const bool builtIn = i < 2;
    const int p = below(100);
    s.integer(70, builtIn ? 0 : p < 3 ? 1 : p < 6 ? 4 : 0);  // a few frozen, a few locked
    const int colour = builtIn ? 7 : 1 + below(255);
    s.integer(62, !builtIn && below(100) < 5 ? -colour : colour);  // negative: off
    const int linetypes = static_cast<int>(m_linetypes.size());
    // 60 in 100 generated layers are Continuous, at index 2; the others pick a generated linetype,
    // of which there are at least four.
    const int lt = builtIn || below(100) < 60 ? 2 : 3 + below(linetypes - 3);
    s.str(6, m_linetypes[lt]);
    if (i == 1 || (!builtIn && below(100) < 4)) s.integer(290, 0);  // not plotted
    // -3 stands for the default lineweight, used by about half the generated layers.
    s.integer(370, builtIn || below(100) < 50 ? -3 : kLineweights[below(countOf(kLineweights))]);
    // The placeholder object gets its handle in reset, long before it is written.
    s.handle(390, m_fixed.placeholder);
  }
  m_counts.layers = static_cast<int>(m_layers.size());
  s.str(0, "ENDTAB");
}

// Also fills m_textStyleHandles, in the same order as m_textStyles, for writeDimStyles to refer
// to.
void BigDxfGenerator::writeTextStyles(DxfTagSink& s) {
  tableStart(s, "STYLE", m_fixed.styleTable, static_cast<int>(m_textStyles.size()));
  for (std::size_t i = 0; i < m_textStyles.size(); ++i) {
    // Allocated here rather than by recordStart, since the handle has to be remembered.
    const std::uint64_t h = newHandle();
    m_textStyleHandles.push_back(h);
    recordStart(s, "STYLE", "AcDbTextStyleTableRecord", m_fixed.styleTable, h);
    s.str(2, m_textStyles[i]);
    s.integer(70, 0);
    // Height 0 means that each text sets its own height; three zeros among eight entries make that
    // the most common choice.
    const double heights[] = {0, 0, 0, 1.8, 2.5, 3.5, 5, 7};
    s.real(40, i == 0 ? 0 : heights[below(countOf(heights))]);
    const double widths[] = {1, 1, 1, 0.8, 0.75, 0.9};
    s.real(41, i == 0 ? 1 : widths[below(countOf(widths))]);
    s.real(50, i == 0 || below(10) ? 0 : 15);
    s.integer(71, 0);
    s.real(42, 2.5);
    // Standard sits at index 0, so i - 1 gives the font that reset used in the style's name.
    const char* font = i == 0 ? "txt" : kFonts[(i - 1) % countOf(kFonts)];
    s.str(3, font);
    s.str(4, "");
    // A TrueType style names its typeface in extended data in addition to the font file.
    if (std::string_view(font) == "arial.ttf") {
      s.str(1001, "ACAD");
      s.str(1000, "Arial");
      s.integer(1071, 34);
    }
  }
  m_counts.textStyles = static_cast<int>(m_textStyles.size());
  s.str(0, "ENDTAB");
}

void BigDxfGenerator::writeDimStyles(DxfTagSink& s) {
  // At least two, so that even the smallest drawing has one style besides Standard.
  const int n = scaled(kFullDimStyles, 2, m_opt.sizeMb);
  tableStart(s, "DIMSTYLE", m_fixed.dimstyleTable, n);
  // This table alone has a second marker, which belongs between its head and the first record.
  s.str(100, "AcDbDimStyleTable");
  const double scales[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000};
  for (int i = 0; i < n; ++i) {
    recordStart(s, "DIMSTYLE", "AcDbDimStyleTableRecord", m_fixed.dimstyleTable);
    const double scale = scales[i % countOf(scales)];
    s.str(2, i == 0 ? std::string("Standard") : numbered("DS-1-", i, 3));
    s.integer(70, 0);
    // Only values that differ from the built-in defaults, as R2000 writers do.
    if (i > 0) {
      s.real(40, scale);
      s.real(41, 2.5);
      s.real(42, 0.625);
      s.real(43, 3.75);
      s.real(44, 1.25);
      s.real(140, below(2) ? 2.5 : 3.5);
      s.real(147, 0.625);
      s.integer(77, 1);
      s.integer(271, below(3));
    }
    // Index 0 is the Standard text style, so the Standard dimension style always refers to it. The
    // handle list must already be filled.
    const int style = i == 0 ? 0 : below(static_cast<int>(m_textStyleHandles.size()));
    s.handle(340, m_textStyleHandles[style]);
  }
  m_counts.dimStyles = n;
  s.str(0, "ENDTAB");
}

// Gives each block its record handle, which writeBlocks and the entities inside the block use as
// owner. It therefore has to run before the BLOCKS section.
void BigDxfGenerator::writeBlockRecords(DxfTagSink& s) {
  tableStart(s, "BLOCK_RECORD", m_fixed.blockRecordTable,
             static_cast<int>(m_blocks.size()) + 2);
  const std::uint64_t table = m_fixed.blockRecordTable;
  // The two layout records use handles from reset, because their layouts and the entities of both
  // spaces refer to them.
  recordStart(s, "BLOCK_RECORD", "AcDbBlockTableRecord", table, m_fixed.modelRecord);
  s.str(2, "*Model_Space");
  s.handle(340, m_fixed.modelLayout);
  recordStart(s, "BLOCK_RECORD", "AcDbBlockTableRecord", table, m_fixed.paperRecord);
  s.str(2, "*Paper_Space");
  s.handle(340, m_fixed.paperLayout);
  for (Block& b : m_blocks) {
    b.record = newHandle();
    recordStart(s, "BLOCK_RECORD", "AcDbBlockTableRecord", table, b.record);
    s.str(2, b.name);
    // 0 means no layout: only the two spaces above have one.
    s.handle(340, 0);
  }
  // Leaves out the two layout blocks, although the table's own count includes them.
  m_counts.blocks = static_cast<int>(m_blocks.size());
  s.str(0, "ENDTAB");
}
