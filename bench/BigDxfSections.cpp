// HEADER, CLASSES and OBJECTS sections of the generated benchmark drawing.
#include "BigDxfGenerator.h"

#include "DxfTagSink.h"

#include <utility>

// ---- header and classes -------------------------------------------------------------------

void BigDxfGenerator::writeHeader(DxfTagSink& s, std::uint64_t handSeed) {
  // The order of sections is the caller's concern. This method opens HEADER here and closes it
  // with its own ENDSEC.
  s.str(0, "SECTION");
  s.str(2, "HEADER");
  // A header variable is a group 9 with its name followed directly by its value, whose group code
  // depends on the variable. The helpers keep the two together, so a new variable should go
  // through one of them.
  auto text = [&s](const char* name, int code, const char* value) {
    s.str(9, name);
    s.str(code, value);
  };
  auto integer = [&s](const char* name, int code, long long value) {
    s.str(9, name);
    s.integer(code, value);
  };
  auto real = [&s](const char* name, double value) {
    s.str(9, name);
    s.real(40, value);
  };
  // The limits are flat points and get no group 30. With dims 3, z is written as 0.
  auto point = [&s](const char* name, double x, double y, int dims) {
    s.str(9, name);
    s.real(10, x);
    s.real(20, y);
    if (dims == 3) s.real(30, 0);
  };

  text("$ACADVER", 1, "AC1015");
  integer("$ACADMAINTVER", 70, 6);
  text("$DWGCODEPAGE", 3, "ANSI_1252");
  point("$INSBASE", 0, 0, 3);
  // The extents are fixed numbers because no entity exists yet to measure. They reach 1000 units
  // past the limits on each side, so EXTMAX is (201000, 141000) against a LIMMAX of (200000,
  // 140000).
  point("$EXTMIN", -1000, -1000, 3);
  point("$EXTMAX", kWorldW + 1000, kWorldH + 1000, 3);
  point("$LIMMIN", 0, 0, 2);
  point("$LIMMAX", kWorldW, kWorldH, 2);
  real("$LTSCALE", 1.0);
  real("$TEXTSIZE", 2.5);
  text("$TEXTSTYLE", 7, "Standard");
  text("$CLAYER", 8, "0");
  text("$CELTYPE", 6, "ByLayer");
  integer("$CECOLOR", 62, 256);
  real("$DIMSCALE", 1.0);
  real("$DIMTXT", 2.5);
  text("$DIMSTYLE", 2, "Standard");
  text("$DIMTXSTY", 7, "Standard");
  integer("$LUNITS", 70, 2);
  integer("$LUPREC", 70, 4);
  integer("$AUNITS", 70, 0);
  // A constant instead of the current time, since the same seed and size must give the same bytes.
  real("$TDCREATE", 2461000.5);
  real("$TDUPDATE", 2461000.5);
  // The value comes from the caller because the handles it must lie above belong to records
  // written after this point.
  s.str(9, "$HANDSEED");
  s.handle(5, handSeed);
  integer("$TILEMODE", 70, 1);
  integer("$MEASUREMENT", 70, 1);
  integer("$CELWEIGHT", 370, -1);
  integer("$LWDISPLAY", 290, 0);
  integer("$INSUNITS", 70, 4);
  integer("$PSTYLEMODE", 290, 1);
  integer("$EXTNAMES", 290, 1);
  s.str(0, "ENDSEC");
}

// Declares the record types that writeObjects emits beyond the built-in ones: the plot style
// dictionary, its placeholder and the layouts. Another such type there needs a row here.
void BigDxfGenerator::writeClasses(DxfTagSink& s) {
  s.str(0, "SECTION");
  s.str(2, "CLASSES");
  const char* const classes[][2] = {{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
                                    {"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
                                    {"LAYOUT", "AcDbLayout"}};
  for (const auto& c : classes) {
    s.str(0, "CLASS");
    s.str(1, c[0]);
    s.str(2, c[1]);
    s.str(3, "ObjectDBX Classes");
    // The zeros mean no proxy flags, not a proxy, and, in 281, an object rather than an entity.
    s.integer(90, 0);
    s.integer(280, 0);
    s.integer(281, 0);
  }
  s.str(0, "ENDSEC");
}

// ---- objects ------------------------------------------------------------------------------

void BigDxfGenerator::writeObjects(DxfTagSink& s) {
  // Ownership is written from both ends: a parent lists the child's handle under 350 and the child
  // names the parent under 330. Both must agree when an object is added.
  const Fixed& f = m_fixed;
  s.str(0, "SECTION");
  s.str(2, "OBJECTS");
  auto dictionary = [&s](std::uint64_t h, std::uint64_t owner, const char* type) {
    s.str(0, type);
    s.handle(5, h);
    s.handle(330, owner);
    s.str(100, "AcDbDictionary");
    s.integer(281, 1);
  };
  // An entry belongs to the dictionary started last, as nothing closes one, so these calls must
  // directly follow their dictionary call.
  auto entry = [&s](const char* key, std::uint64_t h) {
    s.str(3, key);
    s.handle(350, h);
  };
  dictionary(f.nod, 0, "DICTIONARY");  // the root dictionary comes first
  entry("ACAD_GROUP", f.groupDict);
  entry("ACAD_LAYOUT", f.layoutDict);
  entry("ACAD_MLINESTYLE", f.mlineDict);
  entry("ACAD_PLOTSETTINGS", f.plotSettingsDict);
  entry("ACAD_PLOTSTYLENAME", f.plotStyleDict);
  dictionary(f.groupDict, f.nod, "DICTIONARY");
  dictionary(f.layoutDict, f.nod, "DICTIONARY");
  entry("Model", f.modelLayout);
  entry("Layout1", f.paperLayout);
  dictionary(f.mlineDict, f.nod, "DICTIONARY");
  entry("Standard", f.mlineStandard);
  dictionary(f.plotSettingsDict, f.nod, "DICTIONARY");
  dictionary(f.plotStyleDict, f.nod, "ACDBDICTIONARYWDFLT");
  entry("Normal", f.placeholder);
  // This second subclass part has to come after the entries, which belong to AcDbDictionary. Its
  // 340 names the default object, here the same placeholder that "Normal" refers to.
  s.str(100, "AcDbDictionaryWithDefault");
  s.handle(340, f.placeholder);
  s.str(0, "ACDBPLACEHOLDER");
  s.handle(5, f.placeholder);
  s.handle(330, f.plotStyleDict);

  writeLayout(s, f.modelLayout, "Model", 0, f.modelRecord);
  writeLayout(s, f.paperLayout, "Layout1", 1, f.paperRecord);

  s.str(0, "MLINESTYLE");
  s.handle(5, f.mlineStandard);
  s.handle(330, f.mlineDict);
  s.str(100, "AcDbMlineStyle");
  s.str(2, "Standard");
  s.integer(70, 0);
  s.str(3, "");
  s.integer(62, 256);
  s.real(51, 90);
  s.real(52, 90);
  // The element count, which must match the number of offsets in the loop below. Each element
  // starts with its 49.
  s.integer(71, 2);
  for (double offset : {0.5, -0.5}) {
    s.real(49, offset);
    s.integer(62, 256);
    s.str(6, "BYLAYER");
  }
  s.str(0, "ENDSEC");
}

// The record has two subclass parts that reuse group codes with different meanings: 1 is empty in
// the plot settings but the tab name in the layout, and 70 occurs in both. No group may therefore
// move across the AcDbLayout marker.
void BigDxfGenerator::writeLayout(DxfTagSink& s, std::uint64_t handle, const char* name,
                                  int tabOrder, std::uint64_t record) {
  s.str(0, "LAYOUT");
  s.handle(5, handle);
  s.handle(330, m_fixed.layoutDict);
  s.str(100, "AcDbPlotSettings");
  s.str(1, "");
  s.str(2, "none_device");
  s.str(4, "ISO_A3_(420.00_x_297.00_MM)");
  s.str(6, "");
  // Margins, an A3 sheet in millimetres, no offsets, scale 1:1.
  const std::pair<int, double> sheet[] = {{40, 7.5}, {41, 20},  {42, 7.5},  {43, 20},
                                          {44, 420}, {45, 297}, {46, 0},    {47, 0},
                                          {48, 0},   {49, 0},   {140, 0},   {141, 0},
                                          {142, 1},  {143, 1}};
  for (auto [code, value] : sheet) s.real(code, value);
  // The flag 1024 marks the settings of the model tab, recognised here by its tab order of 0.
  s.integer(70, tabOrder == 0 ? 1024 : 0);
  for (auto [code, value] : {std::pair{72, 1}, {73, 1}, {74, 5}}) s.integer(code, value);
  s.str(7, "");
  for (auto [code, value] : {std::pair{75, 16}, {76, 0}, {77, 2}, {78, 300}}) {
    s.integer(code, value);
  }
  // The first pair sets the type for the whole list, so it needs 1.0: a plain 1 would make them
  // all integer pairs.
  for (auto [code, value] : {std::pair{147, 1.0}, {148, 0.0}, {149, 0.0}}) s.real(code, value);
  s.str(100, "AcDbLayout");
  s.str(1, name);
  s.integer(70, 1);
  s.integer(71, tabOrder);
  s.point2(10, 0, 0);
  s.point2(11, 420, 297);
  s.point(12, 0, 0, 0);
  // A minimum above the maximum is the usual way to write empty extents.
  s.point(14, 1e20, 1e20, 1e20);
  s.point(15, -1e20, -1e20, -1e20);
  s.real(146, 0);
  s.point(13, 0, 0, 0);
  s.point(16, 1, 0, 0);
  s.point(17, 0, 1, 0);
  s.integer(76, 1);
  // Unlike the 330 at the top, which is the owner, this one links the layout to the block record
  // whose contents it shows.
  s.handle(330, record);
}
