// Block definitions and entities of the generated benchmark drawing.
#include "BigDxfGenerator.h"

#include "DxfTagSink.h"

#include <cmath>

namespace {

using K = BigDxfCounts;

// Room for the OBJECTS section and EOF, which follow the model space.
constexpr std::uint64_t kTailBytes = 4000;
// Rough size of HEADER: the budget must not depend on the $HANDSEED text, so the body is
// measured on its own and this stands in for the header.
constexpr std::uint64_t kHeaderBytes = 1200;
constexpr int kMaxNested = 6;  // symbol references inside one large block

const char* const kWords[] = {
    "WALL",  "DOOR",     "WINDOW",   "BEAM",   "COLUMN", "SLAB",   "DUCT",  "PIPE",
    "VALVE", "PUMP",     "ROOM",     "OFFICE", "STAIR",  "LIFT",   "SHAFT", "FLOOR",
    "LEVEL", "GRID",     "SECTION",  "DETAIL", "NOTE",   "SEE",    "TYP.",  "EXISTING",
    "NEW",   "REMOVE",   "FIRE",     "RATED",  "MIN.",   "MAX.",   "CLEAR", "HEIGHT",
    "WIDTH", "CONCRETE", "STEEL",    "TIMBER", "GLASS",  "INSUL.", "Lobby", "Kitchen",
    "Store", "Plant",    "Corridor", "WC",     "to",     "and",    "with",  "of"};
const char* const kSymbolCodes[] = {"%%c", "%%d", "%%p", "\\U+00D8", "\\U+00B1", "\\U+00B2"};
// Repeated entries raise the odds: below picks an index evenly, so 2.5 and 3.5 come up twice in
// eleven picks and the other heights once.
const double kTextHeights[] = {1.8, 2.5, 2.5, 3.5, 3.5, 5, 7, 10, 25, 50, 100};
const int kLineweights[] = {13, 18, 25, 35, 50, 70};

// Taking the array by reference makes a plain pointer fail to compile instead of yielding a wrong
// count. The result is an int because below takes one.
template <typename T, std::size_t N>
constexpr int countOf(T (&)[N]) {
  return static_cast<int>(N);
}

// Relative frequency of LINE, CIRCLE, ARC, LWPOLYLINE, TEXT, MTEXT, INSERT.
constexpr int kModelMix[] = {33, 9, 10, 14, 12, 4, 18};
// Uses the same index order as kModelMix. Both must match the case numbers in randomEntity, where
// index 6 is INSERT.
constexpr int kBlockMix[] = {40, 12, 14, 20, 8, 1, 5};

}  // namespace

// Draws between minWords and maxWords words, both ends included, so maxWords must not be smaller
// than minWords.
std::string BigDxfGenerator::words(int minWords, int maxWords) {
  std::string out;
  const int n = minWords + below(maxWords - minWords + 1);
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    const int p = below(100);
    // Of 100 words about 8 are a symbol code with a number, 12 a plain number below 5000 and 80 a
    // word from the list.
    if (p < 8) {
      out += kSymbolCodes[below(countOf(kSymbolCodes))];
      // Yields a multiple of 5 from 5 to 300, since below(60) ends at 59.
      out += std::to_string(5 * (1 + below(60)));
    } else if (p < 20) {
      out += std::to_string(below(5000));
    } else {
      out += kWords[below(countOf(kWords))];
    }
  }
  return out;
}

// Writes either end of a block definition. Both ends take a fresh handle of their own and name the
// block record as owner; flags matters only when begin is true.
void BigDxfGenerator::blockBoundary(DxfTagSink& s, const Block& b, bool begin, int flags) {
  s.str(0, begin ? "BLOCK" : "ENDBLK");
  s.handle(5, newHandle());
  s.handle(330, b.record);
  s.str(100, "AcDbEntity");
  s.str(8, "0");
  // ENDBLK ends here: name, flags and base point belong to BLOCK alone.
  if (!begin) {
    s.str(100, "AcDbBlockEnd");
    return;
  }
  s.str(100, "AcDbBlockBegin");
  s.str(2, b.name);
  s.integer(70, flags);
  s.point(10, 0, 0, 0);
  s.str(3, b.name);
  s.str(1, "");
}

// Must run after writeBlockRecords, which fills in the record handle that is written here as owner
// of everything in a block.
void BigDxfGenerator::writeBlocks(DxfTagSink& s) {
  s.str(0, "SECTION");
  s.str(2, "BLOCKS");
  m_space = K::kBlocks;
  // The two layout blocks are written empty. Their content goes to the ENTITIES section and is
  // tied to them through the same record handles.
  for (auto [name, record] : {std::pair{"*Model_Space", m_fixed.modelRecord},
                              std::pair{"*Paper_Space", m_fixed.paperRecord}}) {
    Block layoutBlock;
    layoutBlock.name = name;
    layoutBlock.record = record;
    blockBoundary(s, layoutBlock, true, 0);
    blockBoundary(s, layoutBlock, false, 0);
  }

  for (std::size_t i = 0; i < m_blocks.size(); ++i) {
    // randomEntity raises the nested count of this same element through m_blocks. The reference
    // stays valid because nothing adds to the vector during the loop.
    const Block& b = m_blocks[i];
    // Bit 2 of group 70 announces attribute definitions, so it has to agree with the ATTDEF loop
    // below.
    blockBoundary(s, b, true, b.tags.empty() ? 0 : 2);
    // Details spread 500 to 2450 units around the origin, small symbols 10 to 205.
    const double spread = b.detail ? 500 + 50 * below(40) : 10 + 5 * below(40);
    for (int n = 0; n < b.entities; ++n) {
      randomEntity(s, K::kBlocks, b.record, 0, 0, spread, static_cast<int>(i));
    }
    // The attribute definitions come on top of b.entities, which counts only the random ones.
    for (std::size_t t = 0; t < b.tags.size(); ++t) {
      attdef(s, b.record, b.tags[t], b.tagOffsets[t][0], b.tagOffsets[t][1]);
    }
    blockBoundary(s, b, false, 0);
  }
  s.str(0, "ENDSEC");
}

void BigDxfGenerator::writeEntities(DxfTagSink& s) {
  s.str(0, "SECTION");
  s.str(2, "ENTITIES");
  m_space = K::kModel;
  const auto target = static_cast<std::uint64_t>(m_opt.sizeMb * 1e6);
  // The subtraction is unsigned, so a target under kTailBytes would wrap to a huge number; with 0
  // the loop below stops at its minimum of ten entities.
  const std::uint64_t stop = target > kTailBytes ? target - kTailBytes : 0;
  // Each "room" is a cluster of entities around one spot, like rooms on a plan.
  double cx = 0, cy = 0, spread = 0;
  // Only bytes since m_bodyStart count, so both passes stop at the same entity. For sizeMb 1 the
  // stop is 996000, and the loop ends once the body reaches 994800 bytes, overshooting by at most
  // part of the last entity.
  for (long n = 0; n < 10 || kHeaderBytes + (s.bytes() - m_bodyStart) < stop; ++n) {
    if (n % 40 == 0) {
      // The previous randomEntity left its own precision behind; this fixes four decimals for the
      // new centre.
      m_precision = 1;
      cx = coord(0, kWorldW);
      cy = coord(0, kWorldH);
      spread = 50 + 25 * below(60);
    }
    randomEntity(s, K::kModel, m_fixed.modelRecord, cx, cy, spread, -1);
  }

  // A title sheet in the paper space layout.
  m_space = K::kPaper;
  // The look and precision chosen here serve the whole sheet, because line and text change
  // neither.
  m_precision = 0;
  Look look = pickLook(K::kPaper);
  const std::uint64_t pl = newHandle();
  entityStart(s, "LWPOLYLINE", pl, m_fixed.paperRecord, look);
  s.str(100, "AcDbPolyline");
  s.integer(90, 4);
  s.integer(70, 1);
  for (auto [x, y] : {std::pair{10.0, 10.0}, {410.0, 10.0}, {410.0, 287.0}, {10.0, 287.0}}) {
    s.point2(10, x, y);
  }
  // The frame is written by hand rather than through lwPolyline, so it has to be counted here.
  count(K::kLwPolyline);
  // Four rows at y 15, 23, 31 and 39, with each text 2 units above its line.
  for (int i = 0; i < 4; ++i) {
    line(s, m_fixed.paperRecord, look, 330, 15 + 8 * i, 400, 15 + 8 * i);
    text(s, m_fixed.paperRecord, look, 340, 17 + 8 * i);
  }
  s.str(0, "ENDSEC");
}

// Picks a kind by weight, then precision, look and position, and passes them to the matching
// writer. blockIndex is the block being filled, or -1 outside blocks.
void BigDxfGenerator::randomEntity(DxfTagSink& s, int space, std::uint64_t owner, double cx,
                                   double cy, double spread, int blockIndex) {
  const int* mix = space == K::kBlocks ? kBlockMix : kModelMix;
  int total = 0;
  for (int i = 0; i < 7; ++i) total += mix[i];
  // Weighted pick: the loop subtracts weights until the rest fits. With kModelMix, 45 becomes 12
  // after LINE and 3 after CIRCLE, which is below 10, so the kind is 2, an ARC.
  int pick = below(total), kind = 0;
  while (pick >= mix[kind]) pick -= mix[kind++];
  if (kind == 6 && blockIndex >= 0) {
    // Nesting stays shallow and sparse, as in real symbol libraries: renderers expand
    // every reference, and deep nesting would multiply the work without limit.
    Block& b = m_blocks[blockIndex];
    // A refused reference becomes a LINE. The test on front(), the lowest symbol index, also
    // guarantees that the search loop in insert finds a symbol and ends.
    if (!b.detail || b.nested >= kMaxNested || m_symbols.front() > blockIndex) {
      kind = 0;
    } else {
      ++b.nested;
    }
  }

  const int p = below(100);
  // Half the entities snap to the half-unit grid, 35 in 100 keep four decimals and 15 in 100 keep
  // full precision. It must be set before the coord calls, which read it.
  m_precision = p < 50 ? 0 : p < 85 ? 1 : 2;
  const Look look = pickLook(space);
  // Separate statements: the order of function arguments is unspecified, and the output
  // must not depend on the compiler.
  const double x = coord(cx - spread, cx + spread);
  const double y = coord(cy - spread, cy + spread);
  switch (kind) {
    case 0: {
      // 0 gives a horizontal line, 1 a vertical one, and 2 and 3 let both ends differ on both
      // axes.
      const int dir = below(4);  // mostly orthogonal, as walls and grids are
      const double x2 = dir == 1 ? x : coord(x - spread, x + spread);
      const double y2 = dir == 0 ? y : coord(y - spread, y + spread);
      line(s, owner, look, x, y, x2, y2);
      break;
    }
    case 1: circle(s, owner, look, x, y, spread, false); break;
    case 2: circle(s, owner, look, x, y, spread, true); break;
    case 3: lwPolyline(s, owner, look, x, y, spread); break;
    case 4: text(s, owner, look, x, y); break;
    case 5: mtext(s, owner, look, x, y); break;
    default: insert(s, owner, look, x, y, blockIndex);
  }
}

// Chooses layer, colour, linetype and lineweight as indexes or codes. entityStart leaves out the
// groups whose value means by layer.
BigDxfGenerator::Look BigDxfGenerator::pickLook(int space) {
  Look k;
  k.paper = space == K::kPaper;
  const int n = static_cast<int>(m_layers.size());
  // Squaring favours low indexes: with 14 layers, 0.5 gives 2 + 3 = 5. As uniform stays below 1,
  // the index never passes the last layer, and the two built-in layers are skipped.
  const double u = uniform();
  // Some layers carry most of the drawing, many carry little.
  k.layer = 2 + static_cast<int>(u * u * (n - 2));
  if (space == K::kBlocks) {
    // Content on layer 0 of a block takes on the layer of the INSERT, as symbol libraries commonly
    // rely on.
    if (below(100) < 55) k.layer = 0;
    if (below(100) < 30) k.colour = 0;     // ByBlock
    if (below(100) < 20) k.linetype = 0;   // ByBlock
  } else if (below(100) < 3) {
    k.layer = 0;
  }
  if (k.colour == 256 && below(100) < 15) k.colour = 1 + below(255);
  // A ByBlock choice made above is kept, as it is no longer -1. Index 3 is the first generated
  // linetype, after ByBlock, ByLayer and Continuous.
  if (k.linetype == -1 && below(100) < 6) {
    k.linetype = 3 + below(static_cast<int>(m_linetypes.size()) - 3);
  }
  if (below(100) < 4) k.lineweight = kLineweights[below(countOf(kLineweights))];
  return k;
}

// Writes the groups shared by all entities. The caller goes on with its own subclass marker, so
// nothing may come between the two.
void BigDxfGenerator::entityStart(DxfTagSink& s, const char* type, std::uint64_t handle,
                                  std::uint64_t owner, const Look& k) {
  s.str(0, type);
  s.handle(5, handle);
  s.handle(330, owner);
  s.str(100, "AcDbEntity");
  if (k.paper) s.integer(67, 1);
  s.str(8, m_layers[k.layer]);
  if (k.linetype >= 0) s.str(6, m_linetypes[k.linetype]);
  if (k.colour != 256) s.integer(62, k.colour);
  if (k.lineweight != -1) s.integer(370, k.lineweight);
}

// Has to be the last call for an entity, since extended data follows all its ordinary groups.
void BigDxfGenerator::maybeXdata(DxfTagSink& s) {
  // Outside model space the test stops before below, so no random number is used up. In model
  // space about one entity in 100 gets the data.
  if (m_space != K::kModel || below(100) != 0) return;
  // The name must be registered in the APPID table, which writeTables does.
  s.str(1001, "KTBENCH");
  s.str(1000, words(1, 3));
  s.integer(1070, below(1000));
  s.real(1040, coord(0, 100));
  ++m_counts.withXdata;
}

void BigDxfGenerator::line(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                           double y, double x2, double y2) {
  entityStart(s, "LINE", newHandle(), owner, k);
  s.str(100, "AcDbLine");
  s.point(10, x, y, 0);
  s.point(11, x2, y2, 0);
  maybeXdata(s);
  count(K::kLine);
}

void BigDxfGenerator::circle(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                             double y, double r, bool arc) {
  entityStart(s, arc ? "ARC" : "CIRCLE", newHandle(), owner, k);
  s.str(100, "AcDbCircle");
  s.point(10, x, y, 0);
  double radius = coord(0.5, r / 4 + 1);
  if (radius <= 0) radius = 0.5;
  s.real(40, radius);
  // An arc is a circle with a second subclass part that holds its angles.
  if (arc) {
    s.str(100, "AcDbArc");
    const double start = m_precision == 2 ? coord(0, 360) : 15.0 * below(24);
    // The sweep is neither zero nor a full turn: 15 to 345 degrees in steps, or 1 up to 359. Start
    // 300 with sweep 90 ends at 30 through the fmod below.
    const double sweep = m_precision == 2 ? coord(1, 359) : 15.0 * (1 + below(23));
    s.real(50, start);
    s.real(51, std::fmod(start + sweep, 360.0));
  }
  maybeXdata(s);
  count(arc ? K::kArc : K::kCircle);
}

void BigDxfGenerator::lwPolyline(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                                 double y, double r) {
  entityStart(s, "LWPOLYLINE", newHandle(), owner, k);
  s.str(100, "AcDbPolyline");
  const int p = below(100);
  // 40 in 100 have four vertices, 45 have 2 to 9 and 15 have 10 to 29. The number is written ahead
  // of the vertices and must match the loop.
  const int n = p < 40 ? 4 : p < 85 ? 2 + below(8) : 10 + below(20);
  s.integer(90, n);
  // Half are closed (1); one in ten of the open ones carries 128, which runs the linetype pattern
  // on across vertices.
  s.integer(70, below(2) ? 1 : below(10) ? 0 : 128);
  if (below(10) == 0) s.real(43, 0.05 * (1 + below(10)));
  // A bulge is the tangent of a quarter of the arc's angle: 1 is a half circle, 0.414 a quarter
  // circle, and a negative value turns clockwise.
  const double bulges[] = {0.414213562373095, 1.0, -1.0, 0.5, -0.2679491924311227};
  for (int i = 0; i < n; ++i) {
    s.point2(10, x, y);
    // Belongs to the vertex just written and bends the segment that starts there.
    if (below(10) == 0) s.real(42, bulges[below(countOf(bulges))]);
    // Walk along the axes: plans are mostly rectangular.
    if (i % 2 == 0) {
      x = coord(x - r / 2, x + r / 2);
    } else {
      y = coord(y - r / 2, y + r / 2);
    }
  }
  maybeXdata(s);
  count(K::kLwPolyline);
}

void BigDxfGenerator::text(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                           double y) {
  entityStart(s, "TEXT", newHandle(), owner, k);
  s.str(100, "AcDbText");
  s.point(10, x, y, 0);
  s.real(40, kTextHeights[below(countOf(kTextHeights))]);
  s.str(1, words(1, 6));
  const int p = below(100);
  // 10 in 100 texts stand upright and 5 in 100 have a free angle; the rest omit the group and lie
  // flat.
  if (p < 15) s.real(50, p < 10 ? 90.0 : coord(0, 360));
  if (below(100) < 70) s.str(7, m_textStyles[below(static_cast<int>(m_textStyles.size()))]);
  const bool aligned = below(100) < 15;
  // Centred or right-aligned text is placed by its second point, so group 11 has to accompany
  // group 72.
  if (aligned) {
    s.integer(72, 1 + below(2));
    s.point(11, x, y, 0);
  }
  // TEXT carries this marker twice; the vertical alignment, group 73, belongs to the second part.
  s.str(100, "AcDbText");
  if (aligned && below(2)) s.integer(73, 2);
  maybeXdata(s);
  count(K::kText);
}

void BigDxfGenerator::mtext(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                            double y) {
  entityStart(s, "MTEXT", newHandle(), owner, k);
  s.str(100, "AcDbMText");
  s.point(10, x, y, 0);
  s.real(40, kTextHeights[below(countOf(kTextHeights))]);
  s.real(41, 10.0 * (1 + below(30)));
  s.integer(71, 1 + below(9));
  s.integer(72, 1);
  std::string body;
  // One text in ten is long, with 8 to 27 paragraphs; the others have 1 to 4.
  const int paragraphs = below(10) == 0 ? 8 + below(20) : 1 + below(4);
  for (int i = 0; i < paragraphs; ++i) {
    if (i) body += "\\P";
    const int p = below(100);
    if (p < 10) {
      // The braces confine the colour change to the words up to the closing one.
      body += "{\\C" + std::to_string(1 + below(7)) + ";";
      body += words(1, 4) + "}";
    } else if (p < 15) {
      body += "\\L" + words(1, 3) + "\\l";
    } else {
      body += words(2, 9);
    }
  }
  // Long texts go out in 250-byte chunks (3), the rest last (1); no chunk ends inside an
  // escape, so readers that decode chunk by chunk still see whole escapes.
  std::size_t pos = 0;
  // Group 1 is written even when nothing remains: a body of 249 bytes goes there whole, while one
  // of exactly 250 has nothing but full chunks before it.
  while (body.size() - pos >= 250) {
    std::size_t n = 250;
    while (n > 200 && body[pos + n - 1] == '\\') --n;
    s.str(3, std::string_view(body).substr(pos, n));
    pos += n;
  }
  s.str(1, std::string_view(body).substr(pos));
  if (below(100) < 70) s.str(7, m_textStyles[below(static_cast<int>(m_textStyles.size()))]);
  maybeXdata(s);
  count(K::kMText);
}

void BigDxfGenerator::insert(DxfTagSink& s, std::uint64_t owner, const Look& k, double x,
                             double y, int inBlock) {
  int bi = 0;
  if (inBlock >= 0) {
    // A symbol defined before the block that references it.
    do {
      // Symbols and details are separate lists and only details get this far, so a block cannot
      // pick itself.
      bi = m_symbols[below(static_cast<int>(m_symbols.size()))];
    } while (bi > inBlock);
  } else if (!m_details.empty() && below(100) < 2) {
    // Details start at block index 11, so small drawings have none; below(0) would divide by zero,
    // hence the empty test first.
    bi = m_details[below(static_cast<int>(m_details.size()))];
  } else {
    bi = m_symbols[below(static_cast<int>(m_symbols.size()))];
  }
  const Block& b = m_blocks[bi];
  const bool withAttribs = inBlock < 0;
  // Kept in a variable because the ATTRIB and SEQEND entities name this INSERT as their owner.
  const std::uint64_t h = newHandle();
  entityStart(s, "INSERT", h, owner, k);
  s.str(100, "AcDbBlockReference");
  const bool attribs = withAttribs && !b.tags.empty();
  // Promises that attributes and a closing SEQEND follow, so it depends on the same condition as
  // the loop below.
  if (attribs) s.integer(66, 1);
  s.str(2, b.name);
  s.point(10, x, y, 0);
  double scale = 1;
  if (below(100) < 30) {
    const double scales[] = {0.5, 2, 10, 20, 50, 100};
    scale = scales[below(countOf(scales))];
    s.real(41, below(20) ? scale : -scale);  // a few mirrored
    s.real(42, scale);
    s.real(43, scale);
  }
  if (below(100) < 40) s.real(50, m_precision == 2 ? coord(0, 360) : 90.0 * below(4));
  // Must come before the attributes, or the extended data would attach to one of them instead of
  // the INSERT.
  maybeXdata(s);
  count(K::kInsert);
  if (!attribs) return;

  for (std::size_t t = 0; t < b.tags.size(); ++t) {
    entityStart(s, "ATTRIB", newHandle(), h, k);
    s.str(100, "AcDbText");
    // Offsets and height are stored for scale 1. At scale 10, an offset of -4 becomes y - 40 and
    // the height 25.
    s.point(10, x + b.tagOffsets[t][0] * scale, y + b.tagOffsets[t][1] * scale, 0);
    s.real(40, 2.5 * scale);
    s.str(1, below(3) ? words(1, 3) : "D-" + std::to_string(below(10000)));
    s.str(100, "AcDbAttribute");
    s.str(2, b.tags[t]);
    s.integer(70, 0);
    count(K::kAttrib);
  }
  // SEQEND draws nothing, so it keeps only the layer and drops the other overrides.
  Look end = k;
  end.linetype = -1, end.colour = 256, end.lineweight = -1;
  entityStart(s, "SEQEND", newHandle(), h, end);
  count(K::kSeqend);
}

// Takes its position unscaled from the block's tag offsets; insert later scales the same offsets
// for the matching ATTRIB.
void BigDxfGenerator::attdef(DxfTagSink& s, std::uint64_t owner, const std::string& tag,
                             double x, double y) {
  Look k;
  entityStart(s, "ATTDEF", newHandle(), owner, k);
  s.str(100, "AcDbText");
  s.point(10, x, y, 0);
  s.real(40, 2.5);
  s.str(1, "");
  s.str(100, "AcDbAttributeDefinition");
  s.str(3, tag + "?");
  s.str(2, tag);
  s.integer(70, 0);
  count(K::kAttdef);
}
