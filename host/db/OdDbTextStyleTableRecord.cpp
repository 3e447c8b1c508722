// Text style records: STYLE groups and the TrueType description kept in XDATA "ACAD".
#include "db/OdDbTextStyleTableRecord.h"

#include "db/OdError.h"

namespace {
const char* const kSub = "AcDbTextStyleTableRecord";
}  // namespace

OdDbTextStyleTableRecordPtr OdDbTextStyleTableRecord::createObject() {
  OdDbTextStyleTableRecordPtr p(new OdDbTextStyleTableRecord);
  p->initNewTags();
  return p;
}

void OdDbTextStyleTableRecord::initNewTags() {
  initRecordTags();
  m_tags.emplace_back(40, "0.0");
  m_tags.emplace_back(41, "1.0");
  m_tags.emplace_back(50, "0.0");
  m_tags.emplace_back(71, "0");
  m_tags.emplace_back(42, "2.5");
  m_tags.emplace_back(3, "txt");
  m_tags.emplace_back(4, "");
}

OdString OdDbTextStyleTableRecord::fileName() const { return tagString(3, kSub); }
void OdDbTextStyleTableRecord::setFileName(const OdString& n) { setTagString(3, kSub, n); }
OdString OdDbTextStyleTableRecord::bigFontFileName() const { return tagString(4, kSub); }
void OdDbTextStyleTableRecord::setBigFontFileName(const OdString& n) {
  setTagString(4, kSub, n);
}
double OdDbTextStyleTableRecord::textSize() const { return tagDouble(40, kSub, 0.0); }
void OdDbTextStyleTableRecord::setTextSize(double v) { setTagDouble(40, kSub, v); }
double OdDbTextStyleTableRecord::xScale() const { return tagDouble(41, kSub, 1.0); }
void OdDbTextStyleTableRecord::setXScale(double v) { setTagDouble(41, kSub, v); }
double OdDbTextStyleTableRecord::obliquingAngle() const {
  return kt::degreesToRadians(tagDouble(50, kSub, 0.0));
}
void OdDbTextStyleTableRecord::setObliquingAngle(double r) {
  setTagDouble(50, kSub, kt::radiansToDegrees(r));
}
double OdDbTextStyleTableRecord::priorSize() const { return tagDouble(42, kSub, 0.0); }
void OdDbTextStyleTableRecord::setPriorSize(double v) { setTagDouble(42, kSub, v); }

bool OdDbTextStyleTableRecord::isBackwards() const { return (tagInt(71, kSub, 0) & 2) != 0; }
void OdDbTextStyleTableRecord::setIsBackwards(bool v) {
  long long g = tagInt(71, kSub, 0);
  setTagInt(71, kSub, v ? (g | 2) : (g & ~2LL));
}
bool OdDbTextStyleTableRecord::isUpsideDown() const { return (tagInt(71, kSub, 0) & 4) != 0; }
void OdDbTextStyleTableRecord::setIsUpsideDown(bool v) {
  long long g = tagInt(71, kSub, 0);
  setTagInt(71, kSub, v ? (g | 4) : (g & ~4LL));
}
bool OdDbTextStyleTableRecord::isVertical() const { return (flags() & 4) != 0; }
void OdDbTextStyleTableRecord::setIsVertical(bool v) {
  setFlags(static_cast<int16_t>(v ? flags() | 4 : flags() & ~4));
}
bool OdDbTextStyleTableRecord::isShapeFile() const { return (flags() & 1) != 0; }
void OdDbTextStyleTableRecord::setIsShapeFile(bool v) {
  setFlags(static_cast<int16_t>(v ? flags() | 1 : flags() & ~1));
}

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
  if (!typeface.isEmpty()) {
    uint32_t f = static_cast<uint32_t>(pitchAndFamily & 0xFF) |
                 (static_cast<uint32_t>(charset & 0xFF) << 8) |
                 (italic ? 0x01000000u : 0u) | (bold ? 0x02000000u : 0u);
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
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  return odEqualNoCase(std::string_view(file).substr(dot), ".shx");
}
