// Layer records: the groups of LAYER and the hidden state kept in our own XDATA.
#include "db/OdDbLayerTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/KtAppData.h"

#include <cstdlib>

// Presents a layer's colour, linetype and states as typed properties over the record's tags.
// Colour and the off state share one number, the index as its size and off as a minus sign, so
// setColor and setIsOff each read the current value before they write it. Frozen and locked are
// single bits of flags(). The linetype is stored by name and looked up in the drawing when an id
// is wanted, while the hidden state goes to application data.
#define KT_FIELD_CLASS OdDbLayerTableRecord
KT_FIELD_DEFINITIONS(KT_LAYER_FIELDS)
#undef KT_FIELD_CLASS

namespace {

// The colour number of group 62 without its sign (negative: the layer is off); a number no
// colour has reads as 256, which callers take for "no colour".
long long colorNumber(long long v) {
  // The range is tested before the sign is dropped, so the negation cannot overflow. -7 gives 7,
  // and 300 gives 256.
  if (v < -256 || v > 256) return 256;
  return v < 0 ? -v : v;
}
}  // namespace

OdDbLayerTableRecordPtr OdDbLayerTableRecord::createObject() {
  OdDbLayerTableRecordPtr p(new OdDbLayerTableRecord);
  p->initNewTags();
  return p;
}

void OdDbLayerTableRecord::initNewTags() { initFields(kFields); }

OdCmColor OdDbLayerTableRecord::color() const {
  OdCmColor c;
  long long aci = colorNumber(fieldValue<long long>(kColor));
  // Index 0 and numbers above 255 are no layer colours and read as 7. A true colour, if present,
  // replaces this below.
  c.setColorIndex(static_cast<int16_t>(aci == 0 || aci > 255 ? 7 : aci));
  int tc = findTag(kTrueColor.code, recordSubclass());
  if (tc >= 0) {
    auto v = kt::dxf::parseInt(m_tags[tc].value);
    if (v) {
      // Only the low 24 bits count, red highest: 0xFF8000 is 255, 128, 0.
      uint32_t rgb = static_cast<uint32_t>(*v) & 0xFFFFFF;
      c.setRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb));
    }
    int book = findTag(kColorBook.code, recordSubclass());
    if (book >= 0) {
      OdString full = decode(m_tags[book].value);
      // The text is book, "$", colour name, as setColor writes it; without a "$" all of it is the
      // colour name.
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
  // Must be read before kColor is overwritten, because the sign lives there: an off layer given
  // colour 3 stores -3.
  bool off = isOff();
  int16_t aci = color.colorIndex();
  if (aci < 1 || aci > 255) aci = 7;
  setFieldValue(kColor, off ? -aci : aci);
  if (color.isByColor()) {
    setFieldValue(kTrueColor, static_cast<long long>(color.rgb()));
    if (!color.bookName().isEmpty()) {
      setFieldValue(kColorBook, color.bookName() + "$" + color.colorName());
    } else {
      removeTag(kColorBook.code, recordSubclass());
    }
  } else {
    // color() lets a true colour override the index, so an old one left here would hide the new
    // index.
    removeTag(kTrueColor.code, recordSubclass());
    removeTag(kColorBook.code, recordSubclass());
  }
}

OdString OdDbLayerTableRecord::linetypeName() const {
  return fieldValue<OdString>(kLinetype);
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
  // A layer outside any drawing accepts a linetype from any of them, as only the name is stored.
  if (database() && id.database() != database()) {
    throw OdError(eWrongDatabase, "The linetype belongs to another drawing");
  }
  setFieldValue(kLinetype, rec->getName());
}

bool OdDbLayerTableRecord::isOff() const { return fieldValue<long long>(kColor) < 0; }

void OdDbLayerTableRecord::setIsOff(bool off) {
  long long aci = colorNumber(fieldValue<long long>(kColor));
  // Zero cannot carry a minus sign, so it has to become a real colour before the layer can be
  // turned off.
  if (aci == 0 || aci > 255) aci = 7;
  setFieldValue(kColor, off ? -aci : aci);
}

bool OdDbLayerTableRecord::isFrozen() const { return (flags() & 1) != 0; }
// Only bit 1 changes; the other flags, such as locked (4), are kept.
void OdDbLayerTableRecord::setIsFrozen(bool v) { setFlags(static_cast<int16_t>(v ? flags() | 1 : flags() & ~1)); }
bool OdDbLayerTableRecord::isLocked() const { return (flags() & 4) != 0; }
void OdDbLayerTableRecord::setIsLocked(bool v) { setFlags(static_cast<int16_t>(v ? flags() | 4 : flags() & ~4)); }

bool OdDbLayerTableRecord::isPlottable() const { return fieldValue<bool>(kPlot); }
void OdDbLayerTableRecord::setIsPlottable(bool plot) {
  // A plottable layer need not say so.
  setTagInt(kPlot.code, recordSubclass(), plot ? 1 : 0, std::llround(kPlot.dflt));
}

bool OdDbLayerTableRecord::isHidden() const {
  return kt::appdata::getInt(*this, "HIDDEN", 0) != 0;
}

void OdDbLayerTableRecord::setIsHidden(bool hidden) {
  assertWriteEnabled();
  // The default 0 means visible, which is also what isHidden reads when nothing is stored.
  kt::appdata::setInt(*this, "HIDDEN", hidden ? 1 : 0, 0);
}
