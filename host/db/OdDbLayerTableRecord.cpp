// Layer records: the groups of LAYER and the hidden state kept in our own XDATA.
#include "db/OdDbLayerTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/KtAppData.h"

#include <cstdlib>

namespace {
const char* const kSub = "AcDbLayerTableRecord";

// The colour number of group 62 without its sign (negative: the layer is off); a number no
// colour has reads as 256, which callers take for "no colour".
long long colorNumber(long long v) {
  if (v < -256 || v > 256) return 256;
  return v < 0 ? -v : v;
}
}  // namespace

OdDbLayerTableRecordPtr OdDbLayerTableRecord::createObject() {
  OdDbLayerTableRecordPtr p(new OdDbLayerTableRecord);
  p->initNewTags();
  return p;
}

void OdDbLayerTableRecord::initNewTags() {
  initRecordTags();
  m_tags.emplace_back(62, "7");
  m_tags.emplace_back(6, "Continuous");
  m_tags.emplace_back(370, "-3");
}

OdCmColor OdDbLayerTableRecord::color() const {
  OdCmColor c;
  long long aci = colorNumber(tagInt(62, kSub, 7));
  c.setColorIndex(static_cast<int16_t>(aci == 0 || aci > 255 ? 7 : aci));
  int tc = findTag(420, kSub);
  if (tc >= 0) {
    auto v = kt::dxf::parseInt(m_tags[tc].value);
    if (v) {
      uint32_t rgb = static_cast<uint32_t>(*v) & 0xFFFFFF;
      c.setRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb));
    }
    int book = findTag(430, kSub);
    if (book >= 0) {
      OdString full = decode(m_tags[book].value);
      int dollar = full.find("$");
      if (dollar >= 0) c.setNames(full.mid(dollar + 1), full.left(dollar));
      else c.setNames(full, OdString());
    }
  }
  return c;
}

void OdDbLayerTableRecord::setColor(const OdCmColor& color) {
  if (color.isByLayer() || color.isByBlock() || color.isNone()) {
    throw OdError(eInvalidInput, "A layer colour must be an index or a true colour");
  }
  bool off = isOff();
  int16_t aci = color.colorIndex();
  if (aci < 1 || aci > 255) aci = 7;
  setTagInt(62, kSub, off ? -aci : aci);
  if (color.isByColor()) {
    setTagInt(420, kSub, static_cast<long long>(color.rgb()));
    if (!color.bookName().isEmpty()) {
      setTagString(430, kSub, color.bookName() + "$" + color.colorName());
    } else {
      removeTag(430, kSub);
    }
  } else {
    removeTag(420, kSub);
    removeTag(430, kSub);
  }
}

OdString OdDbLayerTableRecord::linetypeName() const {
  return tagString(6, kSub, "Continuous");
}

OdDbObjectId OdDbLayerTableRecord::linetypeObjectId() const {
  OdDbDatabase* db = database();
  if (!db) return OdDbObjectId();
  OdSmartPtr<OdDbSymbolTable> table = db->getLinetypeTableId().openObject();
  return table.isNull() ? OdDbObjectId() : table->getAt(linetypeName());
}

void OdDbLayerTableRecord::setLinetypeObjectId(const OdDbObjectId& id) {
  OdDbObjectPtr obj = id.openObject();
  OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(obj);
  if (rec.isNull()) throw OdError(eInvalidInput, "A layer needs an existing linetype");
  if (database() && id.database() != database()) {
    throw OdError(eWrongDatabase, "The linetype belongs to another drawing");
  }
  setTagString(6, kSub, rec->getName());
}

OdDb::LineWeight OdDbLayerTableRecord::lineWeight() const {
  return static_cast<OdDb::LineWeight>(tagInt(370, kSub, OdDb::kLnWtByLwDefault));
}

void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight) {
  setTagInt(370, kSub, weight);
}

bool OdDbLayerTableRecord::isOff() const { return tagInt(62, kSub, 7) < 0; }

void OdDbLayerTableRecord::setIsOff(bool off) {
  long long aci = colorNumber(tagInt(62, kSub, 7));
  if (aci == 0 || aci > 255) aci = 7;
  setTagInt(62, kSub, off ? -aci : aci);
}

bool OdDbLayerTableRecord::isFrozen() const { return (flags() & 1) != 0; }
void OdDbLayerTableRecord::setIsFrozen(bool v) { setFlags(static_cast<int16_t>(v ? flags() | 1 : flags() & ~1)); }
bool OdDbLayerTableRecord::isLocked() const { return (flags() & 4) != 0; }
void OdDbLayerTableRecord::setIsLocked(bool v) { setFlags(static_cast<int16_t>(v ? flags() | 4 : flags() & ~4)); }

bool OdDbLayerTableRecord::isPlottable() const { return tagInt(290, kSub, 1) != 0; }
void OdDbLayerTableRecord::setIsPlottable(bool plot) {
  setTagRaw(290, kSub, plot ? "1" : "0", plot && !hasTag(290, kSub));
}

bool OdDbLayerTableRecord::isHidden() const {
  return kt::appdata::getInt(*this, "HIDDEN", 0) != 0;
}

void OdDbLayerTableRecord::setIsHidden(bool hidden) {
  assertWriteEnabled();
  kt::appdata::setInt(*this, "HIDDEN", hidden ? 1 : 0, 0);
}
