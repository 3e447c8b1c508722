// Text style records: STYLE groups and the TrueType description kept in XDATA "ACAD".
#include "db/OdDbTextStyleTableRecord.h"

#include "db/OdError.h"

// Implements the text style record: plain groups go through the generated field accessors, while
// the methods written out here convert units, single out bits or unpack XDATA. Backwards and
// upside down are bits of the generation field; vertical and shape file are bits of the record's
// flags. The TrueType description lives apart from the font file name, in the "ACAD" XDATA, and
// isShxFont() consults both, the description first.
#define KT_FIELD_CLASS OdDbTextStyleTableRecord
KT_FIELD_DEFINITIONS(KT_TEXT_STYLE_FIELDS)
#undef KT_FIELD_CLASS

OdDbTextStyleTableRecordPtr OdDbTextStyleTableRecord::createObject() {
  OdDbTextStyleTableRecordPtr p(new OdDbTextStyleTableRecord);
  p->initNewTags();
  return p;
}

void OdDbTextStyleTableRecord::initNewTags() { initFields(kFields); }

double OdDbTextStyleTableRecord::obliquingAngle() const {
  return kt::degreesToRadians(fieldValue<double>(kOblique));
}
void OdDbTextStyleTableRecord::setObliquingAngle(double r) {
  setFieldValue(kOblique, kt::radiansToDegrees(r));
}

bool OdDbTextStyleTableRecord::isBackwards() const {
  return (fieldValue<long long>(kGeneration) & 2) != 0;
}
// Rewrites only bit 2 and keeps the others: clearing it in 6 leaves 4, so an upside-down style
// stays upside down.
void OdDbTextStyleTableRecord::setIsBackwards(bool v) {
  long long g = fieldValue<long long>(kGeneration);
  setFieldValue(kGeneration, v ? (g | 2) : (g & ~2LL));
}
bool OdDbTextStyleTableRecord::isUpsideDown() const {
  return (fieldValue<long long>(kGeneration) & 4) != 0;
}
void OdDbTextStyleTableRecord::setIsUpsideDown(bool v) {
  long long g = fieldValue<long long>(kGeneration);
  setFieldValue(kGeneration, v ? (g | 4) : (g & ~4LL));
}
bool OdDbTextStyleTableRecord::isVertical() const { return (flags() & 4) != 0; }
// Bit 4 here belongs to flags(), not to the generation field, where 4 means upside down. The cast
// is needed because the bit operators yield int.
void OdDbTextStyleTableRecord::setIsVertical(bool v) {
  setFlags(static_cast<int16_t>(v ? flags() | 4 : flags() & ~4));
}
bool OdDbTextStyleTableRecord::isShapeFile() const { return (flags() & 1) != 0; }
void OdDbTextStyleTableRecord::setIsShapeFile(bool v) {
  setFlags(static_cast<int16_t>(v ? flags() | 1 : flags() & ~1));
}

// All outputs are reset first, so a record without "ACAD" data yields an empty typeface. The walk
// starts after the head item, keeps the first non-empty string and stops at the first 32-bit
// integer.
void OdDbTextStyleTableRecord::font(OdString& typeface, bool& bold, bool& italic,
                                    int& charset, int& pitchAndFamily) const {
  typeface = OdString();
  bold = italic = false;
  charset = 0;
  pitchAndFamily = 0;
  OdResBufPtr rb = xData("ACAD");
  if (rb.isNull()) return;
  for (OdResBufPtr p = rb->next(); !p.isNull(); p = p->next()) {
    if (p->restype() == OdResBuf::kDxfXdAsciiString && typeface.isEmpty()) {
      typeface = p->getString();
    } else if (p->restype() == OdResBuf::kDxfXdInteger32) {
      // Unsigned, so the shift brings in no sign bits. For 0x0200CC22 the pitch byte is 0x22 (34),
      // the charset 0xCC (204), bold is set and italic is not.
      uint32_t f = static_cast<uint32_t>(p->getInt32());
      pitchAndFamily = static_cast<int>(f & 0xFF);
      charset = static_cast<int>((f >> 8) & 0xFF);
      italic = (f & 0x01000000) != 0;
      bold = (f & 0x02000000) != 0;
      break;
    }
  }
}

void OdDbTextStyleTableRecord::setFont(const OdString& typeface, bool bold, bool italic,
                                       int charset, int pitchAndFamily) {
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString("ACAD"));
  // With an empty typeface the other arguments are ignored and setXData() gets the application
  // name item alone.
  if (!typeface.isEmpty()) {
    uint32_t f = static_cast<uint32_t>(pitchAndFamily & 0xFF) |
                 (static_cast<uint32_t>(charset & 0xFF) << 8) |
                 (italic ? 0x01000000u : 0u) | (bold ? 0x02000000u : 0u);
    // setNext() returns the item just linked, so the integer lands behind the string. font() stops
    // at the integer and would miss a typeface placed after it.
    OdResBufPtr last = head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdAsciiString, typeface));
    last->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger32, static_cast<int>(f)));
  }
  setXData(head);
}

bool OdDbTextStyleTableRecord::isShxFont() const {
  OdString typeface;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  font(typeface, bold, italic, charset, pitch);
  if (!typeface.isEmpty()) return false;
  std::string file = fileName().utf8();
  // The extension is what follows the last dot of the last path element.
  std::size_t slash = file.find_last_of("/\\");
  std::size_t dot = file.find_last_of('.');
  // A dot before the last slash belongs to a directory: "fonts.v2/txt" has no extension and counts
  // as SHX, as does an empty name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  return odEqualNoCase(std::string_view(file).substr(dot), ".shx");
}
