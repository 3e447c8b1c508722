// Dimension style records: the variable table and where DXF keeps each variable.
#include "db/OdDbDimStyleTableRecord.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/internal/KtAppData.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cmath>

using kt::dimvars::Def;
using kt::dimvars::Kind;
using kt::dimvars::Value;

namespace kt::dimvars {
namespace {

// A variable's name: its row's accessor name in upper case.
template <std::size_t N>
struct UpperName {
  // N counts the terminating null, which the loop copies unchanged, so text is a complete C
  // string: "dimasz" has N = 7 and becomes "DIMASZ".
  char text[N] = {};
  constexpr explicit UpperName(const char (&lower)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      text[i] = lower[i] >= 'a' && lower[i] <= 'z' ? static_cast<char>(lower[i] - 'a' + 'A')
                                                   : lower[i];
    }
  }
};
// One namespace-scope object is made for each row, because kDefs stores bare pointers to these
// texts and they must live as long as the table does.
#define KT_DIMVAR(name, ...) constexpr UpperName kName_##name{#name};
#include "db/OdDimVarList.h"
#undef KT_DIMVAR

// Defaults are those of an imperial drawing: a DIMSTYLE record leaves out what equals them.
const Def kDefs[] = {
#define KT_DIMVAR(name, Name, type, kind, code, dflt, header, since, xdApp, xdCode, r12) \
  {kName_##name.text, code, Kind::kind, dflt, header, OdDb::kDHL_##since, xdApp, xdCode, r12},
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
};

}  // namespace

// Rows are in the order of the Index enum, since both expand the same list; def() relies on this
// when it indexes the returned pointer without a search.
const Def* table(std::size_t& count) {
  count = sizeof kDefs / sizeof kDefs[0];
  return kDefs;
}

// A linear search that ignores case; null for an unknown name. The result points at the table's
// own row, so two lookups of one variable give the same address, and setValue compares addresses
// on that ground.
const Def* find(std::string_view name) {
  for (const Def& d : kDefs) {
    if (odEqualNoCase(d.name, name)) return &d;
  }
  return nullptr;
}

}  // namespace kt::dimvars

namespace {

const char* const kSub = "AcDbDimStyleTableRecord";

// The variable when it has an XDATA form in DXF 2000 and 2004 (a variable added in 2007);
// null when it has none.
const Def* xdFormOf(const Def& d) { return d.xdApp ? &d : nullptr; }

// A missing text style reads as the record named "Standard", whereas a missing block or linetype
// stays a null id.
bool isTextStyleDefault(const Def& d) { return d.kind == Kind::TextStyle; }

// DIMTFILL and DIMTFILLCLR share one XDATA group in DXF 2000 and 2004:
// 1070 376, 1070 mode [, 1070 377, 1004 colour]. The colour is a 24-byte block whose third
// 32-bit word (little-endian) is the packed colour (method byte and index or RGB).
const char* const kFillApp = "ACAD_DSTYLE_DIMTEXT_FILL";

bool isFillVar(const Def& d) {
  return std::string_view(d.name) == "DIMTFILL" || std::string_view(d.name) == "DIMTFILLCLR";
}

// Leaves color untouched and returns false unless a binary chunk directly follows the 1070 377
// marker, so the caller's default survives.
bool fillColorFromXdata(const OdDbObject& r, OdCmColor& color) {
  bool next = false;
  for (OdResBufPtr p = r.xData(kFillApp); !p.isNull(); p = p->next()) {
    if (next) {
      const std::string& hex = p->getBinaryChunk();
      // The text has two hex digits per byte, so 24 digits are the first 12 bytes, just enough to
      // reach the end of the third word.
      if (p->restype() != OdResBuf::kDxfXdBinaryChunk || hex.size() < 24) return false;
      uint32_t word = 0;
      // Digits 16 to 23 hold the word with its low byte first. Going from b = 3 down puts the high
      // byte in first: "050000C3" gives 0xC3000005.
      for (int b = 3; b >= 0; --b) {
        auto byte = kt::dxf::parseHandle(hex.substr(16 + 2 * static_cast<std::size_t>(b), 2));
        if (!byte) return false;
        word = (word << 8) | static_cast<uint32_t>(*byte);
      }
      color.setColor(word);
      return true;
    }
    next = p->restype() == OdResBuf::kDxfXdInteger16 && p->getInt16() == 377;
  }
  return false;
}

// Builds the whole list for setXData, starting with the application name. The by-block colour
// counts as no colour and is left out; fillColorFromXdata then finds no 377 and the reader keeps
// its default.
OdResBufPtr fillXdata(int mode, const OdCmColor& color) {
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString(kFillApp));
  bool plainColor = color.isByBlock();
  if (mode == 0 && plainColor) return head;  // nothing to say: the group goes
  OdResBufPtr t = head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, 376));
  t = t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, mode));
  if (!plainColor) {
    t = t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, 377));
    uint32_t word = color.color();
    std::string hex = "1800000001000000";
    // Low byte first, the reverse of the reading loop: 0xC3000005 is written as "050000C3". With
    // 16 digits before and 24 after, the chunk has 48 digits, or 24 bytes.
    for (int b = 0; b < 4; ++b) {
      static const char digits[] = "0123456789ABCDEF";
      unsigned byte = (word >> (8 * b)) & 0xFF;
      hex += digits[byte >> 4];
      hex += digits[byte & 15];
    }
    hex += std::string(24, '0');
    OdResBufPtr blob = OdResBuf::newRb(OdResBuf::kDxfXdBinaryChunk);
    blob->setBinaryChunk(hex);
    t->setNext(blob);
  }
  return head;
}

}  // namespace

OdDb::DwgVersion kt::dimvars::firstVersion(const Def& d) { return d.since; }

namespace {

// Colours, texts and references are excluded, so tooNewFor is false for them and they do not take
// the numeric path into application data.
bool isNumberKind(Kind k) {
  return k == Kind::I16 || k == Kind::U16 || k == Kind::U8 || k == Kind::Bool ||
         k == Kind::Real || k == Kind::Angle || k == Kind::LineWeight;
}

// R12 keeps the arrow blocks by name (groups 5 to 7) and has no group for the other records a
// style refers to; its records need not even have handles. Such a reference is kept by name
// in our own application data, so that the file never points at a handle it lacks.
bool keptByName(const OdDbObject& r, const Def& d) {
  OdDbDatabase* db = r.database();
  if (!db || d.r12Code) return false;
  // By version, not by layout: some R12 writers add subclass markers to other records.
  OdDb::DwgVersion v = db->version();
  if (db->impl()->layout.hasSubclasses && (v == OdDb::kDHL_Unknown || v >= OdDb::kDHL_AC1012)) {
    return false;
  }
  // A linetype with an XDATA form uses that form in old files too, so it must not also be kept by
  // name.
  if (d.kind == Kind::Linetype && xdFormOf(d)) return false;
  return d.kind == Kind::Block || d.kind == Kind::TextStyle || d.kind == Kind::Linetype;
}

// True when the number has to go to application data because the file's version lacks its group.
// Variables with an XDATA form have a place already, and an unknown version is not treated as too
// old.
bool tooNewFor(const OdDbObject& r, const Def& d) {
  OdDbDatabase* db = r.database();
  if (!db || !isNumberKind(d.kind) || xdFormOf(d)) return false;
  OdDb::DwgVersion v = db->version();
  return v != OdDb::kDHL_Unknown && v < firstVersion(d);
}

// Decides between plain groups and the older XDATA forms. A record outside a database counts as
// modern; onAddedToDatabase converts it once the version is known. An unknown version is judged by
// whether the file has subclass markers.
bool modernForm(const OdDbObject& r) {
  OdDbDatabase* db = r.database();
  if (!db) return true;
  OdDb::DwgVersion v = db->version();
  return v >= OdDb::kDHL_AC1021 || (v == OdDb::kDHL_Unknown && db->impl()->layout.hasSubclasses);
}

}  // namespace

OdDbDimStyleTableRecordPtr OdDbDimStyleTableRecord::createObject() {
  OdDbDimStyleTableRecordPtr p(new OdDbDimStyleTableRecord);
  p->initNewTags();
  return p;
}

void OdDbDimStyleTableRecord::initNewTags() {
  initRecordTags();
}

// A group present in the record wins; only without it are the other places tried, and the table's
// default comes last. setValue chooses places by the same tests, so a change to one method usually
// needs the matching change in the other.
Value OdDbDimStyleTableRecord::value(const Def& d) const {
  Value v;
  // Set first, so that a number that is missing or cannot be parsed leaves the default in place.
  v.num = d.dflt;
  OdDbDatabase* db = database();
  switch (d.kind) {
    case Kind::Ours:
      // The last letter of the name selects the storage type: DIMMZS is text, DIMMZF a number.
      if (std::string_view(d.name).back() == 'S') v.text = kt::appdata::getString(*this, d.name, "");
      else v.num = kt::appdata::getDouble(*this, d.name, d.dflt);
      return v;
    case Kind::Text:
      v.text = tagString(d.code, kSub);
      return v;
    case Kind::Block: case Kind::TextStyle: case Kind::Linetype: {
      int at = findTag(d.code, kSub);
      if (at >= 0) {
        v.id = tagId(d.code, kSub);
      } else if (int nc = d.r12Code; nc && db && !db->impl()->layout.hasSubclasses) {
        OdString name = tagString(nc, kSub);
        if (!name.isEmpty()) {
          OdSmartPtr<OdDbSymbolTable> bt = db->getBlockTableId().openObject();
          v.id = bt->getAt(name);
          // Arrow blocks may be defined with a leading underscore, so when "DOT" is not found
          // "_DOT" is tried.
          if (v.id.isNull()) v.id = bt->getAt(OdString("_") + name);
        }
      } else if (keptByName(*this, d)) {
        OdString name = kt::appdata::getString(*this, d.name, OdString());
        auto recordIn = [](const OdDbObjectId& table, const OdString& n) {
          return OdSmartPtr<OdDbSymbolTable>(table.openObject())->getAt(n);
        };
        // Only the name was stored, so it is looked up in the table that belongs to the kind; a
        // name no longer there gives null, or "Standard" for a text style.
        if (!name.isEmpty()) v.id = recordIn(db->getTableId(kt::dimvars::tableOf(d.kind)), name);
        if (v.id.isNull() && isTextStyleDefault(d)) {
          v.id = recordIn(db->getTextStyleTableId(), "Standard");
        }
      } else if (xdFormOf(d) && d.kind == Kind::Linetype) {
        OdResBufPtr rb = xData(xdFormOf(d)->xdApp);
        for (OdResBufPtr p = rb; !p.isNull(); p = p->next()) {
          if (p->restype() == OdResBuf::kDxfXdHandle) v.id = p->getObjectId(db);
        }
      } else if (isTextStyleDefault(d) && db) {
        OdSmartPtr<OdDbSymbolTable> st = db->getTextStyleTableId().openObject();
        v.id = st->getAt("Standard");
      }
      return v;
    }
    case Kind::Color: {
      // Group 70 occurs more than once in this section, and the occurrence index 1 skips the first
      // one to reach the fill colour.
      int at = d.code == 70 ? findTag(70, kSub, 1) : findTag(d.code, kSub);
      long long aci = at >= 0 ? kt::dxf::parseInt(m_tags[at].value).value_or(0)
                              : static_cast<long long>(d.dflt);
      v.color = OdCmColor::fromIndex(static_cast<int16_t>(aci));
      // Consulted only when the group is absent; if the XDATA has no usable colour, the default
      // set above stays.
      if (at < 0 && isFillVar(d)) fillColorFromXdata(*this, v.color);
      // Keeps num equal to the index, as makeValue does, so code that compares numbers sees the
      // same thing from both.
      v.num = static_cast<double>(v.color.colorIndex());
      return v;
    }
    default:
      break;
  }
  int at = findTag(d.code, kSub);
  // Group 295 is accepted for reading when 294 is absent; if both exist, 294 wins.
  if (d.code == 294 && at < 0) at = findTag(295, kSub);
  if (at >= 0) {
    auto n = kt::dxf::parseDouble(m_tags[at].value);
    if (n) v.num = *n;
  } else if (tooNewFor(*this, d)) {
    v.num = kt::appdata::getDouble(*this, d.name, d.dflt);
  } else if (xdFormOf(d)) {
    // Also the XDATA form, whichever version the file claims.
    OdResBufPtr rb = xData(xdFormOf(d)->xdApp);
    bool next = false;
    for (OdResBufPtr p = rb; !p.isNull(); p = p->next()) {
      // The value is the item right after the 1070 that holds xdCode, so the flag set in one round
      // makes the next round take it, as a real or as an integer.
      if (next) {
        v.num = p->restype() == OdResBuf::kDxfXdReal ? p->getDouble()
                                                      : static_cast<double>(p->getInt64());
        break;
      }
      next = p->restype() == OdResBuf::kDxfXdInteger16 && p->getInt16() == xdFormOf(d)->xdCode;
    }
  }
  // Groups, application data and defaults all hold degrees, so one conversion here serves every
  // source; a stored 180 is returned as pi.
  if (d.kind == Kind::Angle) v.num = kt::degreesToRadians(v.num);
  return v;
}

// Writes the variable where this drawing's version keeps it: a plain group, an XDATA form, a name
// or application data. The record must be open for write.
void OdDbDimStyleTableRecord::setValue(const Def& d, const Value& v) {
  assertWriteEnabled();
  // Null in a modern drawing even if the variable has an XDATA form, so the tests of xd below also
  // mean "older version".
  const Def* xd = modernForm(*this) ? nullptr : xdFormOf(d);
  // Shared by all numeric kinds. The XDATA form comes first, then application data for variables
  // that are too new, then the plain group. Angles must arrive in degrees, because d.dflt is in
  // degrees.
  auto setNum = [&](double num, bool isInt) {
    if (xd) {
      OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString(xd->xdApp));
      OdResBufPtr t = head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, xd->xdCode));
      if (isInt) t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, static_cast<int>(num)));
      else t->setNext(OdResBuf::newRb(OdResBuf::kDxfXdReal, num));
      // Cutting the list after the head leaves only the application name, which drops the group,
      // so a default value takes no space.
      if (num == d.dflt && !hasTag(d.code, kSub)) head->setNext(OdResBufPtr());
      setXData(head);
      return;
    }
    bool present = hasTag(d.code, kSub);
    // A group that is already there is updated in place whatever the version, because value()
    // would read it before the application data.
    if (!present && tooNewFor(*this, d)) {
      kt::appdata::setDouble(*this, d.name, num, d.dflt);
      return;
    }
    // The default is passed only when the group is absent, so that an equal value can stay out; a
    // group the file spelled out is kept even at its default. Rounding is to nearest: 2.6 is
    // stored as 3.
    if (isInt) setTagInt(d.code, kSub, static_cast<long long>(std::llround(num)),
                         present ? std::nullopt : std::optional<long long>(std::llround(d.dflt)));
    else setTagDouble(d.code, kSub, num, present ? std::nullopt : std::optional<double>(d.dflt));
  };
  if (!modernForm(*this) && isFillVar(d)) {
    // Mode and colour are written together; the one not being set keeps its value.
    const Def* fill = kt::dimvars::find("DIMTFILL");
    const Def* clr = kt::dimvars::find("DIMTFILLCLR");
    // Compares addresses, so d must be the row of the table itself and not a copy of it.
    bool settingMode = &d == fill;
    // Both halves are read before anything is removed, since value() may still find them in the
    // groups erased below.
    int mode = settingMode ? static_cast<int>(std::llround(v.num))
                           : static_cast<int>(std::llround(value(*fill).num));
    OdCmColor color = settingMode ? value(*clr).color : v.color;
    // The plain groups must go, because value() prefers them and they would hide the XDATA written
    // next. The position of the second 70 is looked up only after this removal, which can shift
    // it.
    removeTag(fill->code, kSub);
    int second = findTag(70, kSub, 1);
    if (second >= 0) m_tags.erase(m_tags.begin() + second);
    setXData(fillXdata(mode, color));
    return;
  }
  switch (d.kind) {
    case Kind::Ours:
      if (std::string_view(d.name).back() == 'S') kt::appdata::setString(*this, d.name, v.text, "");
      else kt::appdata::setDouble(*this, d.name, v.num, d.dflt);
      return;
    case Kind::Text:
      // Empty is the default for texts, so no group is created for it, but an existing group is
      // overwritten with the empty text.
      if (v.text.isEmpty() && !hasTag(d.code, kSub)) return;
      setTagString(d.code, kSub, v.text);
      return;
    case Kind::Block: case Kind::TextStyle: case Kind::Linetype: {
      OdDbDatabase* db = database();
      // Tested before any write, so a failed call leaves the record as it was. A null id passes:
      // it asks for the default.
      if (!v.id.isNull() && db && v.id.database() != db) {
        throw OdError(eWrongDatabase, OdString(d.name) + " refers to another drawing");
      }
      if (int nc = d.r12Code; nc && db && !db->impl()->layout.hasSubclasses) {
        OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(v.id.openObject());
        // Without a record there is no name to store; removing the group brings back the default
        // arrow.
        if (rec.isNull()) removeTag(nc, kSub);
        else setTagString(nc, kSub, rec->getName());
        return;
      }
      if (keptByName(*this, d)) {
        OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(v.id.openObject());
        kt::appdata::setString(*this, d.name, rec.isNull() ? OdString() : rec->getName(),
                               OdString());
        return;
      }
      if (xd && d.kind == Kind::Linetype) {
        OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString(xd->xdApp));
        // A null id leaves the list with its head alone, which removes the linetype's group.
        if (!v.id.isNull()) {
          OdResBufPtr t = head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, xd->xdCode));
          OdResBufPtr h = OdResBuf::newRb(OdResBuf::kDxfXdHandle);
          h->setObjectId(v.id);
          t->setNext(h);
        }
        setXData(head);
        return;
      }
      setTagId(d.code, kSub, v.id);
      return;
    }
    case Kind::Color: {
      // Only the index is stored in this form; the full packed colour is kept just in the fill
      // XDATA above.
      long long aci = v.color.colorIndex();
      if (d.code == 70) {
        int at = findTag(70, kSub, 1);
        if (at >= 0) {
          m_tags[at].value = kt::dxf::formatInt(aci);
        } else if (aci != 0) {
          // The position matters because the colour is recognised by being the second 70. It goes
          // right behind group 69 (found at 40, inserted at 41), else at the end of the section,
          // else at the end of the record.
          int fill = findTag(69, kSub);
          auto [b, e] = sectionRange(kSub);
          int pos = fill >= 0 ? fill + 1 : (e >= 0 ? e : static_cast<int>(m_tags.size()));
          m_tags.insert(m_tags.begin() + pos, kt::dxf::Tag(70, kt::dxf::formatInt(aci)));
        }
        return;
      }
      bool present = hasTag(d.code, kSub);
      setTagInt(d.code, kSub, aci, present ? std::nullopt : std::optional<long long>(0));
      return;
    }
    case Kind::Angle:
      setNum(kt::radiansToDegrees(v.num), false);
      return;
    case Kind::Real:
      setNum(v.num, false);
      return;
    default:
      // The remaining kinds, flags and lineweights among them, are stored as integers.
      setNum(v.num, true);
      return;
  }
}

// Moves what a record built outside the drawing holds in plain groups to the places this version
// uses. It needs database() to give the new owner already, since tooNewFor and modernForm read the
// version from there.
void OdDbDimStyleTableRecord::onAddedToDatabase(OdDbDatabase* db) {
  if (!db) return;
  // Variables this version has no group for.
  std::size_t n = 0;
  const Def* defs = kt::dimvars::table(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Def& d = defs[i];
    int at = tooNewFor(*this, d) ? findTag(d.code, kSub) : -1;
    if (at < 0) continue;
    // The number moves as stored, with no change of unit: an angle of 45 stays 45 degrees, and
    // value() converts it on reading.
    double num = kt::dxf::parseDouble(m_tags[at].value).value_or(d.dflt);
    m_tags.erase(m_tags.begin() + at);
    kt::appdata::setDouble(*this, d.name, num, d.dflt);
  }
  // Records are made in the 2007 form; older drawings keep some variables in XDATA.
  if (modernForm(*this)) return;
  for (std::size_t i = 0; i < n; ++i) {
    const Def* d = xdFormOf(defs[i]);
    if (!d || !hasTag(d->code, kSub)) continue;
    Value v;
    int at = findTag(d->code, kSub);
    if (d->kind == Kind::Linetype) {
      // The handle moves as it is: a record being cloned still names the source's
      // linetype, which cloning maps afterwards.
      uint64_t h = kt::dxf::parseHandle(m_tags[at].value).value_or(0);
      m_tags.erase(m_tags.begin() + at);
      OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString(d->xdApp));
      // Handle 0 or unreadable text adds no reference, so the bare head clears the group.
      if (h) {
        OdResBufPtr ref = OdResBuf::newRb(OdResBuf::kDxfXdHandle);
        ref->setHandle(OdDbHandle(h));
        head->setNext(OdResBuf::newRb(OdResBuf::kDxfXdInteger16, d->xdCode))->setNext(ref);
      }
      setXData(head);
      continue;
    }
    v.num = kt::dxf::parseDouble(m_tags[at].value).value_or(d->dflt);
    // The group is erased before setValue runs; left in place, it would be read ahead of the
    // XDATA.
    m_tags.erase(m_tags.begin() + at);
    setValue(*d, v);
  }
  // The fill colour is the second 70 of the 2007 form.
  int second = findTag(70, kSub, 1);
  if (second >= 0) {
    Value v;
    v.color = OdCmColor::fromIndex(
        static_cast<int16_t>(kt::dxf::parseInt(m_tags[second].value).value_or(0)));
    m_tags.erase(m_tags.begin() + second);
    setValue(*kt::dimvars::find("DIMTFILLCLR"), v);
  }
}

// Generates a getter and a setter for each row. They reach the row by its index, without a name
// search, and convert through Value: integer types are rounded to nearest, and bool is true for
// anything but 0.
#define KT_DIMVAR(name, Name, type, ...)                                                \
  type OdDbDimStyleTableRecord::name() const {                                          \
    return kt::dimvars::valueAs<type>(value(kt::dimvars::def(kt::dimvars::kIndex_##name))); \
  }                                                                                     \
  void OdDbDimStyleTableRecord::set##Name(type v) {                                     \
    setValue(kt::dimvars::def(kt::dimvars::kIndex_##name),                              \
             kt::dimvars::makeValue<type>(v));                                          \
  }
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
