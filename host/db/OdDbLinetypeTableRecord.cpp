// Linetype records: the pattern groups (73, 40, then 49 with its 74..9 elements).
#include "db/OdDbLinetypeTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cmath>

namespace {
const char* const kSub = "AcDbLinetypeTableRecord";

// The position of dash `index`; one out of range raises OdError_InvalidIndex.
std::size_t checkedIndex(const std::vector<OdDbLinetypeDash>& dashes, int index) {
  if (index < 0 || index >= static_cast<int>(dashes.size())) throw OdError_InvalidIndex();
  return static_cast<std::size_t>(index);
}
}  // namespace

bool OdDbLinetypeDash::operator==(const OdDbLinetypeDash& o) const {
  return length == o.length && flags == o.flags && shapeNumber == o.shapeNumber &&
         style == o.style && scale == o.scale && rotation == o.rotation &&
         offsetX == o.offsetX && offsetY == o.offsetY && text == o.text;
}

OdDbLinetypeTableRecordPtr OdDbLinetypeTableRecord::createObject() {
  OdDbLinetypeTableRecordPtr p(new OdDbLinetypeTableRecord);
  p->initNewTags();
  return p;
}

void OdDbLinetypeTableRecord::initNewTags() {
  initRecordTags();
  m_tags.emplace_back(3, "");
  m_tags.emplace_back(72, "65");
  m_tags.emplace_back(73, "0");
  m_tags.emplace_back(40, "0.0");
}

OdString OdDbLinetypeTableRecord::comments() const { return tagString(3, kSub); }
void OdDbLinetypeTableRecord::setComments(const OdString& t) { setTagString(3, kSub, t); }

int OdDbLinetypeTableRecord::numDashes() const {
  return static_cast<int>(dashes().size());
}

double OdDbLinetypeTableRecord::patternLength() const { return tagDouble(40, kSub, 0.0); }
void OdDbLinetypeTableRecord::setPatternLength(double v) { setTagDouble(40, kSub, v); }

std::vector<OdDbLinetypeDash> OdDbLinetypeTableRecord::dashes() const {
  std::vector<OdDbLinetypeDash> out;
  auto [b, e] = sectionRange(kSub);
  if (b < 0) return out;
  OdDbDatabase* db = database();
  for (int i = b; i < e; ++i) {
    const kt::dxf::Tag& t = m_tags[i];
    if (t.code == 49) {
      out.emplace_back();
      out.back().length = kt::dxf::parseDouble(t.value).value_or(0.0);
      continue;
    }
    if (out.empty()) continue;
    OdDbLinetypeDash& d = out.back();
    switch (t.code) {
      case 74: d.flags = static_cast<int16_t>(kt::dxf::parseInt(t.value).value_or(0)); break;
      case 75: d.shapeNumber = static_cast<int16_t>(kt::dxf::parseInt(t.value).value_or(0)); break;
      case 340:
        if (db) {
          auto h = kt::dxf::parseHandle(t.value);
          if (h) d.style = db->getOdDbObjectId(OdDbHandle(*h));
        }
        break;
      case 46: d.scale = kt::dxf::parseDouble(t.value).value_or(1.0); break;
      case 50: d.rotation = kt::degreesToRadians(kt::dxf::parseDouble(t.value).value_or(0.0)); break;
      case 44: d.offsetX = kt::dxf::parseDouble(t.value).value_or(0.0); break;
      case 45: d.offsetY = kt::dxf::parseDouble(t.value).value_or(0.0); break;
      case 9: d.text = decode(t.value); break;
      default: break;
    }
  }
  return out;
}

double OdDbLinetypeTableRecord::dashLengthAt(int index) const {
  auto d = dashes();
  return d[checkedIndex(d, index)].length;
}

OdDbObjectId OdDbLinetypeTableRecord::shapeStyleAt(int index) const {
  auto d = dashes();
  return d[checkedIndex(d, index)].style;
}

int16_t OdDbLinetypeTableRecord::shapeNumberAt(int index) const {
  auto d = dashes();
  return d[checkedIndex(d, index)].shapeNumber;
}

OdString OdDbLinetypeTableRecord::textAt(int index) const {
  auto d = dashes();
  return d[checkedIndex(d, index)].text;
}

void OdDbLinetypeTableRecord::setDashes(const std::vector<OdDbLinetypeDash>& dashes,
                                        bool updateLength) {
  assertWriteEnabled();
  for (const OdDbLinetypeDash& d : dashes) {
    if (database() && !d.style.isNull() && d.style.database() != database()) {
      throw OdError(eWrongDatabase, "A linetype element refers to a style of another drawing");
    }
  }
  auto [b, e] = sectionRange(kSub);
  if (b < 0) {
    setTagInt(73, kSub, 0);
    std::tie(b, e) = sectionRange(kSub);
  }
  // The element groups run from the first 49 to the end of the section.
  int first = e;
  for (int i = b; i < e; ++i) {
    if (m_tags[i].code == 49) { first = i; break; }
  }
  m_tags.erase(m_tags.begin() + first, m_tags.begin() + e);
  bool modern = !database() || database()->impl()->layout.hasSubclasses;
  kt::dxf::TagList add;
  double total = 0;
  for (const OdDbLinetypeDash& d : dashes) {
    total += std::fabs(d.length);
    add.emplace_back(49, kt::dxf::formatDouble(d.length));
    if (!modern) continue;
    add.emplace_back(74, kt::dxf::formatInt(d.flags));
    if (d.flags & 6) {
      add.emplace_back(75, kt::dxf::formatInt(d.shapeNumber));
      if (!d.style.isNull()) {
        add.emplace_back(340, kt::dxf::formatHandle(d.style.getHandle().value()));
      }
      add.emplace_back(46, kt::dxf::formatDouble(d.scale));
      add.emplace_back(50, kt::dxf::formatDouble(kt::radiansToDegrees(d.rotation)));
      add.emplace_back(44, kt::dxf::formatDouble(d.offsetX));
      add.emplace_back(45, kt::dxf::formatDouble(d.offsetY));
      if (d.flags & 2) add.emplace_back(9, encode(d.text));
    }
  }
  m_tags.insert(m_tags.begin() + first, add.begin(), add.end());
  setTagInt(73, kSub, static_cast<long long>(dashes.size()));
  if (updateLength) setTagDouble(40, kSub, total);
}

void OdDbLinetypeTableRecord::onAddedToDatabase(OdDbDatabase* db) {
  if (!db || db->impl()->layout.hasSubclasses) return;
  // The element groups follow the first dash; R12 readers take them for other values.
  bool inPattern = false;
  kt::dxf::TagList kept;
  for (const kt::dxf::Tag& t : m_tags) {
    if (t.code == 1001) inPattern = false;
    if (t.code == 49) inPattern = true;
    bool element = t.code == 74 || t.code == 75 || t.code == 46 || t.code == 50 ||
                   t.code == 44 || t.code == 45 || t.code == 9 || t.code == 340;
    if (inPattern && element) continue;
    kept.push_back(t);
  }
  m_tags.swap(kept);
}

void OdDbLinetypeTableRecord::setNumDashes(int count) {
  auto d = dashes();
  d.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
  setDashes(d, false);
}

void OdDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  auto d = dashes();
  d[checkedIndex(d, index)].length = length;
  setDashes(d, false);
}
