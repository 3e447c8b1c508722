// The DXF text of a new, empty drawing: what every drawing needs and nothing more.
#include "db/internal/NewDrawing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kt {
namespace {

// Writes a complete DXF drawing as text, one group after another, into a single string. The
// helpers append to the same Text, so the order of the calls is the order of the file: HEADER,
// CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS. Objects refer to each other by handles fixed in
// advance, which lets a table record name an object that is written much later. Adding an object
// means giving it a handle, writing it in its section and correcting the count or dictionary that
// lists it.
class Text {
 public:
  // One group is two lines: the code, right-aligned to three places (0 becomes two blanks and a 0,
  // 330 fills the width), then the value as given. The value must not contain a line break, which
  // would shift the groups after it.
  Text& g(int code, const std::string& value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d\n", code);
    m_s += buf;
    m_s += value;
    m_s += '\n';
    return *this;
  }
  Text& g(int code, int value) { return g(code, std::to_string(value)); }
  // Handles are written as upper-case hex without leading zeros or prefix: kPaperRecord, 0x19,
  // becomes 19.
  Text& h(int code, unsigned handle) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", handle);
    return g(code, buf);
  }
  // Moves the text out, so it has to be the last call on the object.
  std::string take() { return std::move(m_s); }

 private:
  std::string m_s;
};

// Handles of the objects below, fixed so that the text can refer to them.
enum : unsigned {
  // Each run counts up from its first value, so kBlockRecordTable is 0x9 and kPaperLayout 0x36.
  // Inserting a name shifts those after it in its run; a run must not grow into the next one. 0
  // stays free because it is written as the owner of objects that have none.
  kVportTable = 0x1, kLtypeTable, kLayerTable, kStyleTable, kViewTable, kUcsTable,
  kAppidTable, kDimstyleTable, kBlockRecordTable,
  kActiveVport = 0x10, kByBlock, kByLayer, kContinuous, kLayer0, kStandardStyle, kAcadApp,
  kStandardDim, kModelRecord, kPaperRecord,
  kModelBlock = 0x20, kModelEndBlk, kPaperBlock, kPaperEndBlk,
  kNod = 0x30, kGroupDict, kLayoutDict, kPlotStyleDict, kNormalPlaceholder, kModelLayout,
  kPaperLayout,
  // The seed is the next free handle and must stay above the handles in use, of which 0x36 is the
  // highest.
  kHandSeed = 0x40
};

// Opens a table; the caller writes the records and the closing ENDTAB. The count has to agree with
// the number of records that follow.
void table(Text& t, const char* name, unsigned handle, int count) {
  t.g(0, "TABLE").g(2, name).h(5, handle).g(330, "0").g(100, "AcDbSymbolTable").g(70, count);
}

// Writes what symbol-table records have in common and leaves the record open: groups added next
// still belong to it. The handle code is a parameter because DIMSTYLE records carry their handle
// in group 105, group 5 having another meaning there.
void record(Text& t, const char* type, unsigned handle, unsigned owner, const char* sub,
            const char* name, int handleCode = 5) {
  t.g(0, type).h(handleCode, handle).h(330, owner).g(100, "AcDbSymbolTableRecord").g(100, sub)
      .g(2, name).g(70, 0);
}

void linetype(Text& t, unsigned handle, const char* name, const char* description) {
  record(t, "LTYPE", handle, kLtypeTable, "AcDbLinetypeTableRecord", name);
  t.g(3, description).g(72, 65).g(73, 0).g(40, "0.0");
}

// An empty block: its begin and end markers follow each other, and both name the block record as
// owner. Group 67 puts the markers in paper space, and has to be set on both.
void block(Text& t, unsigned begin, unsigned end, unsigned record, const char* name, bool paper) {
  t.g(0, "BLOCK").h(5, begin).h(330, record).g(100, "AcDbEntity");
  if (paper) t.g(67, 1);
  t.g(8, "0").g(100, "AcDbBlockBegin").g(2, name).g(70, 0).g(10, "0.0").g(20, "0.0")
      .g(30, "0.0").g(3, name).g(1, "");
  t.g(0, "ENDBLK").h(5, end).h(330, record).g(100, "AcDbEntity");
  if (paper) t.g(67, 1);
  t.g(8, "0").g(100, "AcDbBlockEnd");
}

// Several codes occur twice here (70, 76, 330) and are told apart by the subclass marker before
// them, so groups must not move across AcDbLayout. The first 330 is the owning dictionary, the
// last one the block record the layout shows.
void layout(Text& t, unsigned handle, const char* name, int order, unsigned record) {
  t.g(0, "LAYOUT").h(5, handle).h(330, kLayoutDict).g(100, "AcDbPlotSettings").g(1, "")
      .g(2, "none_device").g(4, "").g(6, "").g(40, "0.0").g(41, "0.0").g(42, "0.0")
      .g(43, "0.0").g(44, "0.0").g(45, "0.0").g(46, "0.0").g(47, "0.0").g(48, "0.0")
      .g(49, "0.0").g(140, "0.0").g(141, "0.0").g(142, "1.0").g(143, "1.0")
      .g(70, order == 0 ? 1024 : 0).g(72, 1).g(73, 0).g(74, 5).g(7, "").g(75, 16).g(76, 0)
      .g(77, 2).g(78, 300).g(147, "1.0").g(148, "0.0").g(149, "0.0");
  // The extents start inverted, minimum 1e+20 and maximum -1e+20, which is the usual way to say
  // that nothing has been measured yet.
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

std::string newDrawingDxf() {
  Text t;
  t.g(0, "SECTION").g(2, "HEADER");
  t.g(9, "$ACADVER").g(1, "AC1032");
  t.g(9, "$DWGCODEPAGE").g(3, "ANSI_1252");
  t.g(9, "$INSBASE").g(10, "0.0").g(20, "0.0").g(30, "0.0");
  t.g(9, "$LUNITS").g(70, 2);
  t.g(9, "$INSUNITS").g(70, 4);
  t.g(9, "$MEASUREMENT").g(70, 1);
  // The current layer, linetype, text style and dimension style are given by name, so these names
  // must match records written in TABLES.
  t.g(9, "$CLAYER").g(8, "0");
  t.g(9, "$CELTYPE").g(6, "ByLayer");
  t.g(9, "$CECOLOR").g(62, 256);
  t.g(9, "$TEXTSTYLE").g(7, "Standard");
  t.g(9, "$DIMSTYLE").g(2, "Standard");
  t.g(9, "$HANDSEED").h(5, kHandSeed);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "CLASSES");
  // These three object types are used in OBJECTS below and are declared here first, as DXF asks
  // for types that are not built in.
  dxfClass(t, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0);
  dxfClass(t, "ACDBPLACEHOLDER", "AcDbPlaceHolder", 0);
  dxfClass(t, "LAYOUT", "AcDbLayout", 0);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "TABLES");
  table(t, "VPORT", kVportTable, 1);
  record(t, "VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord", "*Active");
  t.g(10, "0.0").g(20, "0.0").g(11, "1.0").g(21, "1.0").g(12, "0.0").g(22, "0.0")
      .g(13, "0.0").g(23, "0.0").g(14, "10.0").g(24, "10.0").g(15, "10.0").g(25, "10.0")
      .g(16, "0.0").g(26, "0.0").g(36, "1.0").g(17, "0.0").g(27, "0.0").g(37, "0.0")
      .g(40, "297.0").g(41, "1.414").g(42, "50.0").g(43, "0.0").g(44, "0.0").g(50, "0.0")
      .g(51, "0.0").g(71, 0).g(72, 1000).g(73, 1).g(74, 3).g(75, 0).g(76, 0).g(77, 0)
      .g(78, 0).g(281, 0).g(65, 1).g(110, "0.0").g(120, "0.0").g(130, "0.0")
      .g(111, "1.0").g(121, "0.0").g(131, "0.0").g(112, "0.0").g(122, "1.0").g(132, "0.0")
      .g(79, 0).g(146, "0.0");
  t.g(0, "ENDTAB");
  table(t, "LTYPE", kLtypeTable, 3);
  linetype(t, kByBlock, "ByBlock", "");
  linetype(t, kByLayer, "ByLayer", "");
  linetype(t, kContinuous, "Continuous", "Solid line");
  t.g(0, "ENDTAB");
  table(t, "LAYER", kLayerTable, 1);
  record(t, "LAYER", kLayer0, kLayerTable, "AcDbLayerTableRecord", "0");
  // The plot style is a forward reference: the placeholder with this handle is written in OBJECTS.
  t.g(62, 7).g(6, "Continuous").g(370, -3).h(390, kNormalPlaceholder);
  t.g(0, "ENDTAB");
  table(t, "STYLE", kStyleTable, 1);
  record(t, "STYLE", kStandardStyle, kStyleTable, "AcDbTextStyleTableRecord", "Standard");
  t.g(40, "0.0").g(41, "1.0").g(50, "0.0").g(71, 0).g(42, "2.5").g(3, "txt").g(4, "");
  t.g(0, "ENDTAB");
  table(t, "VIEW", kViewTable, 0);
  t.g(0, "ENDTAB");
  table(t, "UCS", kUcsTable, 0);
  t.g(0, "ENDTAB");
  table(t, "APPID", kAppidTable, 1);
  record(t, "APPID", kAcadApp, kAppidTable, "AcDbRegAppTableRecord", "ACAD");
  t.g(0, "ENDTAB");
  // Written out instead of calling table(), because this table has a second subclass part that
  // lists the handles of its styles.
  t.g(0, "TABLE").g(2, "DIMSTYLE").h(5, kDimstyleTable).g(330, "0").g(100, "AcDbSymbolTable")
      .g(70, 1).g(100, "AcDbDimStyleTable").g(71, 1).h(340, kStandardDim);
  record(t, "DIMSTYLE", kStandardDim, kDimstyleTable, "AcDbDimStyleTableRecord", "Standard",
         105);
  t.h(340, kStandardStyle);
  t.g(0, "ENDTAB");
  table(t, "BLOCK_RECORD", kBlockRecordTable, 2);
  // The layout handle belongs to the block record part; layout() writes the reference back, and
  // the two must name each other.
  t.g(0, "BLOCK_RECORD").h(5, kModelRecord).h(330, kBlockRecordTable)
      .g(100, "AcDbSymbolTableRecord").g(100, "AcDbBlockTableRecord").g(2, "*Model_Space")
      .h(340, kModelLayout).g(70, 0).g(280, 1).g(281, 0);
  t.g(0, "BLOCK_RECORD").h(5, kPaperRecord).h(330, kBlockRecordTable)
      .g(100, "AcDbSymbolTableRecord").g(100, "AcDbBlockTableRecord").g(2, "*Paper_Space")
      .h(340, kPaperLayout).g(70, 0).g(280, 1).g(281, 0);
  t.g(0, "ENDTAB");
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "BLOCKS");
  block(t, kModelBlock, kModelEndBlk, kModelRecord, "*Model_Space", false);
  block(t, kPaperBlock, kPaperEndBlk, kPaperRecord, "*Paper_Space", true);
  t.g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "ENTITIES").g(0, "ENDSEC");

  t.g(0, "SECTION").g(2, "OBJECTS");
  // The root dictionary comes first in OBJECTS, and the other dictionaries are reached from it by
  // handle.
  t.g(0, "DICTIONARY").h(5, kNod).g(330, "0").g(100, "AcDbDictionary").g(281, 1)
      .g(3, "ACAD_GROUP").h(350, kGroupDict).g(3, "ACAD_LAYOUT").h(350, kLayoutDict)
      .g(3, "ACAD_PLOTSTYLENAME").h(350, kPlotStyleDict);
  t.g(0, "DICTIONARY").h(5, kGroupDict).h(330, kNod).g(100, "AcDbDictionary").g(281, 1);
  // The entry names repeat the names passed to layout() below.
  t.g(0, "DICTIONARY").h(5, kLayoutDict).h(330, kNod).g(100, "AcDbDictionary").g(281, 1)
      .g(3, "Layout1").h(350, kPaperLayout).g(3, "Model").h(350, kModelLayout);
  // The default entry and the entry Normal are the same placeholder.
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
