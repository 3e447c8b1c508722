// Linetype records: the pattern groups (73, 40, then 49 with its 74..9 elements).
#include "db/OdDbLinetypeTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cmath>

// Turns the flat groups of a linetype into a list of dashes and back. The record's groups are the
// only store: dashes() parses them afresh at each call, and the getters by index pick one entry
// from that result. The setters by index or count edit such a copy and pass it to setDashes(),
// which rewrites the groups from the first length (49) to the section's end. Positions taken
// before a rewrite are therefore stale after it.
#define KT_FIELD_CLASS OdDbLinetypeTableRecord
KT_FIELD_DEFINITIONS(KT_LINETYPE_FIELDS)
#undef KT_FIELD_CLASS

namespace {

// The position of dash `index`; one out of range raises OdError_InvalidIndex.
std::size_t checkedIndex(const std::vector<OdDbLinetypeDash>& dashes, int index) {
  if (index < 0 || index >= static_cast<int>(dashes.size())) throw OdError_InvalidIndex();
  return static_cast<std::size_t>(index);
}
}  // namespace

// Lengths, scale, angle and offsets are compared exactly, without a tolerance, so a rotation that
// went through degrees and back may differ in its last bits.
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

void OdDbLinetypeTableRecord::initNewTags() { initFields(kFields); }

// Counts the length groups actually present; the stored count (73) is not consulted.
int OdDbLinetypeTableRecord::numDashes() const {
  return static_cast<int>(dashes().size());
}

// Each 49 starts a dash and the groups after it fill that dash until the next 49. For example
// 49=0.5, 49=-0.25, 74=2, 9=GAS gives a plain dash of 0.5 and a gap of 0.25 that carries the text.
// A value that cannot be parsed as a number falls back to the field's default.
std::vector<OdDbLinetypeDash> OdDbLinetypeTableRecord::dashes() const {
  std::vector<OdDbLinetypeDash> out;
  auto [b, e] = sectionRange(recordSubclass());
  if (b < 0) return out;
  OdDbDatabase* db = database();
  auto number = [](const kt::dxf::Tag& t, const OdDbRecordField& f) {
    return kt::dxf::parseDouble(t.value).value_or(f.dflt);
  };
  auto int16 = [](const kt::dxf::Tag& t, const OdDbRecordField& f) {
    return static_cast<int16_t>(kt::dxf::parseInt(t.value).value_or(std::llround(f.dflt)));
  };
  for (int i = b; i < e; ++i) {
    const kt::dxf::Tag& t = m_tags[i];
    if (t.code == kDashLength.code) {
      out.emplace_back();
      out.back().length = number(t, kDashLength);
      continue;
    }
    // Groups ahead of the first 49, such as the description, count and pattern length, belong to
    // no dash.
    if (out.empty()) continue;
    OdDbLinetypeDash& d = out.back();
    switch (t.code) {
      case kDashFlags.code: d.flags = int16(t, kDashFlags); break;
      case kDashShape.code: d.shapeNumber = int16(t, kDashShape); break;
      case kDashStyle.code:
        // Without a database a handle cannot be resolved, and the style stays null.
        if (db) {
          auto h = kt::dxf::parseHandle(t.value);
          if (h) d.style = db->getOdDbObjectId(OdDbHandle(*h));
        }
        break;
      case kDashScale.code: d.scale = number(t, kDashScale); break;
      case kDashRotation.code: d.rotation = kt::degreesToRadians(number(t, kDashRotation)); break;
      case kDashOffsetX.code: d.offsetX = number(t, kDashOffsetX); break;
      case kDashOffsetY.code: d.offsetY = number(t, kDashOffsetY); break;
      case kDashText.code: d.text = decode(t.value); break;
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
  // All styles are checked before a group is touched, so a refused call leaves the old pattern
  // whole.
  for (const OdDbLinetypeDash& d : dashes) {
    if (database() && !d.style.isNull() && d.style.database() != database()) {
      throw OdError(eWrongDatabase, "A linetype element refers to a style of another drawing");
    }
  }
  const char* sub = recordSubclass();
  auto [b, e] = sectionRange(sub);
  // The section is missing: writing a count first creates it, and the range must then be looked up
  // again.
  if (b < 0) {
    setFieldValue(kDashCount, 0);
    std::tie(b, e) = sectionRange(sub);
  }
  // The element groups run from the first dash to the end of the section.
  int first = e;
  // With no dash yet, `first` stays at the section's end and the new groups are appended there.
  for (int i = b; i < e; ++i) {
    if (m_tags[i].code == kDashLength.code) { first = i; break; }
  }
  m_tags.erase(m_tags.begin() + first, m_tags.begin() + e);
  // Older files have the dashes' lengths only.
  bool elements = odDbHasField(database(), kDashFlags);
  kt::dxf::TagList add;
  auto real = [&](const OdDbRecordField& f, double v) {
    add.emplace_back(f.code, kt::dxf::formatDouble(v));
  };
  // Gaps count with their absolute length: 0.5, -0.25 and a dot of 0 add up to 0.75.
  double total = 0;
  for (const OdDbLinetypeDash& d : dashes) {
    total += std::fabs(d.length);
    real(kDashLength, d.length);
    if (!elements) continue;
    add.emplace_back(kDashFlags.code, kt::dxf::formatInt(d.flags));
    // 6 is text (2) or shape (4). A plain dash gets only its length and flags, so the shape
    // number, scale or offsets set on it are not stored.
    if (d.flags & 6) {
      add.emplace_back(kDashShape.code, kt::dxf::formatInt(d.shapeNumber));
      if (!d.style.isNull()) {
        add.emplace_back(kDashStyle.code, kt::dxf::formatHandle(d.style.getHandle().value()));
      }
      real(kDashScale, d.scale);
      real(kDashRotation, kt::radiansToDegrees(d.rotation));
      real(kDashOffsetX, d.offsetX);
      real(kDashOffsetY, d.offsetY);
      if (d.flags & 2) add.emplace_back(kDashText.code, encode(d.text));
    }
  }
  // Insert before setting the count: setFieldValue() may add a group of its own, which could make
  // `first` point elsewhere.
  m_tags.insert(m_tags.begin() + first, add.begin(), add.end());
  setFieldValue(kDashCount, static_cast<long long>(dashes.size()));
  if (updateLength) setPatternLength(total);
}

void OdDbLinetypeTableRecord::onAddedToDatabase(OdDbDatabase*) {
  // R12 readers take the element groups for other values.
  dropNewerFields(kFields);
}

// A negative count empties the pattern. Growing adds dots of length 0, shrinking cuts dashes from
// the end, and the pattern length (40) stays as it was.
void OdDbLinetypeTableRecord::setNumDashes(int count) {
  auto d = dashes();
  d.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
  setDashes(d, false);
}

// The index is checked before anything is written; the pattern length (40) is not recalculated.
void OdDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  auto d = dashes();
  d[checkedIndex(d, index)].length = length;
  setDashes(d, false);
}
