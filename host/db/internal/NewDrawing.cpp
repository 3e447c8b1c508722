// The DXF text of a new, empty drawing: what every drawing needs and nothing more.
#include "db/internal/NewDrawing.h"

#include "db/OdDbTableInfo.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kt {
namespace {

// Collects DXF text as pairs of lines, a group code and then its value. Each call returns the
// object itself, so a whole record is written as one chain, in file order. Values given as strings
// are written exactly as spelt, which is why reals are passed as text such as "1e+20".
class Text {
 public:
  Text& g(int code, const std::string& value) {
    char buf[16];
    // Codes are right-aligned to three columns: 5 becomes two spaces and "5", while 330 fills the
    // width. Sixteen bytes hold any int with its line end and terminator.
    std::snprintf(buf, sizeof buf, "%3d\n", code);
    m_s += buf;
    m_s += value;
    m_s += '\n';
    return *this;
  }
  Text& g(int code, int value) { return g(code, std::to_string(value)); }
  // Handles are written as upper-case hexadecimal without leading zeros: kPaperLayout is 0x36 and
  // gives "36".
  Text& h(int code, unsigned handle) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", handle);
    return g(code, buf);
  }
  Text& append(const Text& other) {
    m_s += other.m_s;
    return *this;
  }
  // Moves the text out, so it must be the last use of the object.
  std::string take() { return std::move(m_s); }

 private:
  std::string m_s;
};

// Handles of the objects below, fixed so that the text can refer to them: the tables have
// 1 and on, in their order.
unsigned tableHandle(OdDbTableKind kind) { return 1u + kind; }
// Names without a value count on from the one before, so kLayer0 is 0x14 and kNormalPlaceholder
// 0x34. A run must not grow into the start of the next, the table handles must stay below 0x10,
// and kHandSeed must stay above every handle used, because it is written as the next free one.
enum : unsigned {
  kActiveVport = 0x10, kByBlock, kByLayer, kContinuous, kLayer0, kStandardStyle, kAcadApp,
  kStandardDim, kModelRecord, kPaperRecord,
  kModelBlock = 0x20, kModelEndBlk, kPaperBlock, kPaperEndBlk,
  kNod = 0x30, kGroupDict, kLayoutDict, kPlotStyleDict, kNormalPlaceholder, kModelLayout,
  kPaperLayout,
  kHandSeed = 0x40
};

// The count must equal the number of records appended after the head. A table has no owner, hence
// the 0 in group 330.
void tableHead(Text& t, OdDbTableKind kind, int count) {
  t.g(0, "TABLE").g(2, odDbTable(kind).dxfName).h(5, tableHandle(kind)).g(330, "0")
      .g(100, "AcDbSymbolTable").g(70, count);
}

// Writes what the records of all tables share; callers add the groups of the kind after it. The
// code of the handle comes from the table's description because DXF keeps a DIMSTYLE handle under
// 105, not 5.
void record(Text& t, OdDbTableKind kind, unsigned handle, const char* name) {
  const OdDbTableInfo& table = odDbTable(kind);
  t.g(0, table.dxfName).h(table.handleCode, handle).h(330, tableHandle(kind))
      .g(100, "AcDbSymbolTableRecord").g(100, table.recordSubclass);
  if (kind == kBlockRecordTable) t.g(2, name);  // block records have no flags
  else t.g(2, name).g(70, 0);
}

// No dash elements (73) and a pattern length of 0 (40) make the line unbroken. The 65 in group 72
// is the letter A, the one alignment DXF knows.
void linetype(Text& t, unsigned handle, const char* name, const char* description) {
  record(t, kLtypeTable, handle, name);
  t.g(3, description).g(72, 65).g(73, 0).g(40, "0.0");
}

// The records of a table, after its head; the count the head gives.
int tableRecords(Text& t, OdDbTableKind kind) {
  // Each case must return as many as it writes, since the result becomes the count in the table's
  // head. A kind that is not listed gives an empty table.
  switch (kind) {
    case kVportTable:
      record(t, kind, kActiveVport, "*Active");
      // The viewport fills the screen, from 0,0 to 1,1. Its view is 297 high with a ratio of
      // 1.414, so about 420 wide, which matches the 420 by 297 limits that layout() writes.
      t.g(10, "0.0").g(20, "0.0").g(11, "1.0").g(21, "1.0").g(12, "0.0").g(22, "0.0")
          .g(13, "0.0").g(23, "0.0").g(14, "10.0").g(24, "10.0").g(15, "10.0").g(25, "10.0")
          .g(16, "0.0").g(26, "0.0").g(36, "1.0").g(17, "0.0").g(27, "0.0").g(37, "0.0")
          .g(40, "297.0").g(41, "1.414").g(42, "50.0").g(43, "0.0").g(44, "0.0").g(50, "0.0")
          .g(51, "0.0").g(71, 0).g(72, 1000).g(73, 1).g(74, 3).g(75, 0).g(76, 0).g(77, 0)
          .g(78, 0).g(281, 0).g(65, 1).g(110, "0.0").g(120, "0.0").g(130, "0.0")
          .g(111, "1.0").g(121, "0.0").g(131, "0.0").g(112, "0.0").g(122, "1.0").g(132, "0.0")
          .g(79, 0).g(146, "0.0");
      return 1;
    case kLtypeTable:
      linetype(t, kByBlock, "ByBlock", "");
      linetype(t, kByLayer, "ByLayer", "");
      linetype(t, kContinuous, "Continuous", "Solid line");
      return 3;
    case kLayerTable:
      record(t, kind, kLayer0, "0");
      // The plot style handle (390) names the same placeholder that the plot style dictionary
      // files as "Normal". Both must change together.
      t.g(62, 7).g(6, "Continuous").g(370, -3).h(390, kNormalPlaceholder);
      return 1;
    case kStyleTable:
      record(t, kind, kStandardStyle, "Standard");
      t.g(40, "0.0").g(41, "1.0").g(50, "0.0").g(71, 0).g(42, "2.5").g(3, "txt").g(4, "");
      return 1;
    case kAppidTable:
      record(t, kind, kAcadApp, "ACAD");
      return 1;
    case kDimstyleTable:
      record(t, kind, kStandardDim, "Standard");
      t.h(340, kStandardStyle);
      return 1;
    case kBlockRecordTable:
      record(t, kind, kModelRecord, "*Model_Space");
      // Group 340 points to the layout, and the layout points back to this record with its last
      // 330. Both directions have to agree.
      t.h(340, kModelLayout).g(70, 0).g(280, 1).g(281, 0);
      record(t, kind, kPaperRecord, "*Paper_Space");
      t.h(340, kPaperLayout).g(70, 0).g(280, 1).g(281, 0);
      return 2;
    default:
      return 0;
  }
}

// Writes the BLOCK and ENDBLK of an empty block, both owned by its block record. The paper space
// mark (67) belongs to the common entity part, so it goes before the layer in both of them.
void block(Text& t, unsigned begin, unsigned end, unsigned record, const char* name, bool paper) {
  t.g(0, "BLOCK").h(5, begin).h(330, record).g(100, "AcDbEntity");
  if (paper) t.g(67, 1);
  t.g(8, "0").g(100, "AcDbBlockBegin").g(2, name).g(70, 0).g(10, "0.0").g(20, "0.0")
      .g(30, "0.0").g(3, name).g(1, "");
  t.g(0, "ENDBLK").h(5, end).h(330, record).g(100, "AcDbEntity");
  if (paper) t.g(67, 1);
  t.g(8, "0").g(100, "AcDbBlockEnd");
}

// The two subclass parts reuse codes with different meanings: 1 is the page setup name in the
// first and the layout's name in the second, so a group must stay behind its own marker. The 330
// before the first marker is the owning dictionary, the one at the end the block record.
void layout(Text& t, unsigned handle, const char* name, int order, unsigned record) {
  t.g(0, "LAYOUT").h(5, handle).h(330, kLayoutDict).g(100, "AcDbPlotSettings").g(1, "")
      .g(2, "none_device").g(4, "").g(6, "").g(40, "0.0").g(41, "0.0").g(42, "0.0")
      .g(43, "0.0").g(44, "0.0").g(45, "0.0").g(46, "0.0").g(47, "0.0").g(48, "0.0")
      .g(49, "0.0").g(140, "0.0").g(141, "0.0").g(142, "1.0").g(143, "1.0")
      .g(70, order == 0 ? 1024 : 0).g(72, 1).g(73, 0).g(74, 5).g(7, "").g(75, 16).g(76, 0)
      .g(77, 2).g(78, 300).g(147, "1.0").g(148, "0.0").g(149, "0.0");
  // The extents start inside out, with a minimum of 1e+20 and a maximum of -1e+20, which marks
  // them as empty.
  t.g(100, "AcDbLayout").g(1, name).g(70, 1).g(71, order).g(10, "0.0").g(20, "0.0")
      .g(11, "420.0").g(21, "297.0").g(12, "0.0").g(22, "0.0").g(32, "0.0")
      .g(14, "1e+20").g(24, "1e+20").g(34, "1e+20").g(15, "-1e+20").g(25, "-1e+20")
      .g(35, "-1e+20").g(146, "0.0").g(13, "0.0").g(23, "0.0").g(33, "0.0").g(16, "1.0")
      .g(26, "0.0").g(36, "0.0").g(17, "0.0").g(27, "1.0").g(37, "0.0").g(76, 0)
      .h(330, record);
}

void dxfClass(Text& t, const char* dxf, const char* cpp, int flags) {
  t.g(0, "CLASS").g(1, dxf).g(2, cpp).g(3, "ObjectDBX Classes").g(90, flags).g(91, 1)
      .g(280, 0).g(281, 0);
}

}  // namespace

// Writes the sections in the order DXF expects. Objects name one another by the fixed handles
// before or after they are written, so the order of the calls within a section does not affect the
// links, but an object that is removed here must also lose the groups that name it.
std::string newDrawingDxf() {
  Text t;
  t.g(0, "SECTION").g(2, "HEADER");
  t.g(9, "$ACADVER").g(1, "AC1032");
  t.g(9, "$DWGCODEPAGE").g(3, "ANSI_1252");
  t.g(9, "$INSBASE").g(10, "0.0").g(20, "0.0").g(30, "0.0");
  t.g(9, "$LUNITS").g(70, 2);
  t.g(9, "$INSUNITS").g(70, 4);
  t.g(9, "$MEASUREMENT").g(70, 1);
  // The variable's name, code and default come from the table's description. The default has to
  // name a record that tableRecords writes, or the drawing would start with a current record it
  // lacks.
  auto current = [&](OdDbTableKind kind) {
    const OdDbCurrentRecordVar& v = odDbTable(kind).current;
    t.g(9, v.name).g(v.code, v.dflt);
  };
  current(kLayerTable);
  current(kLtypeTable);
  // Colour 256 means BYLAYER.
  t.g(9, "$CECOLOR").g(62, 256);
  current(kStyleTable);
  current(kDimstyleTable);
  t.g(9, "$HANDSEED").h(5, kHandSeed);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "CLASSES");
  dxfClass(t, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0);
  dxfClass(t, "ACDBPLACEHOLDER", "AcDbPlaceHolder", 0);
  dxfClass(t, "LAYOUT", "AcDbLayout", 0);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "TABLES");
  for (int k = 0; k < kTableKindCount; ++k) {
    auto kind = static_cast<OdDbTableKind>(k);
    // The records go to a text of their own first, because the head that precedes them needs their
    // count.
    Text records;
    int count = tableRecords(records, kind);
    tableHead(t, kind, count);
    // The dimension style table lists its styles.
    if (kind == kDimstyleTable) t.g(100, "AcDbDimStyleTable").g(71, 1).h(340, kStandardDim);
    t.append(records);
    t.g(0, "ENDTAB");
  }
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "BLOCKS");
  block(t, kModelBlock, kModelEndBlk, kModelRecord, "*Model_Space", false);
  block(t, kPaperBlock, kPaperEndBlk, kPaperRecord, "*Paper_Space", true);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "ENTITIES").g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "OBJECTS");
  t.g(0, "DICTIONARY").h(5, kNod).g(330, "0").g(100, "AcDbDictionary").g(281, 1)
      .g(3, "ACAD_GROUP").h(350, kGroupDict).g(3, "ACAD_LAYOUT").h(350, kLayoutDict)
      .g(3, "ACAD_PLOTSTYLENAME").h(350, kPlotStyleDict);
  t.g(0, "DICTIONARY").h(5, kGroupDict).h(330, kNod).g(100, "AcDbDictionary").g(281, 1);
  t.g(0, "DICTIONARY").h(5, kLayoutDict).h(330, kNod).g(100, "AcDbDictionary").g(281, 1)
      .g(3, "Layout1").h(350, kPaperLayout).g(3, "Model").h(350, kModelLayout);
  // The entry "Normal" and the dictionary's default (340) are the same placeholder, whose owner is
  // this dictionary.
  t.g(0, "ACDBDICTIONARYWDFLT").h(5, kPlotStyleDict).h(330, kNod).g(100, "AcDbDictionary")
      .g(281, 1).g(3, "Normal").h(350, kNormalPlaceholder).g(100, "AcDbDictionaryWithDefault")
      .h(340, kNormalPlaceholder);
  t.g(0, "ACDBPLACEHOLDER").h(5, kNormalPlaceholder).h(330, kPlotStyleDict);
  layout(t, kModelLayout, "Model", 0, kModelRecord);
  layout(t, kPaperLayout, "Layout1", 1, kPaperRecord);
  t.g(0, "ENDSEC");
  t.g(0, "EOF");
  return t.take();
}

}  // namespace kt
