// Header variables: the named ones the checks use, every dimension variable, and the values
// DXF has no header group for (kept in a dictionary entry of our own, or in R12 drawings as
// XDATA of our own application record).
#include "db/OdDbDatabase.h"

#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbRegApp.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include "db/internal/KtAppData.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cmath>
#include <vector>

using kt::dimvars::Def;
using kt::dimvars::Kind;
using kt::dimvars::Value;
using kt::dxf::Tag;

namespace {

// Reads and writes drawing variables, by name through getSysVar and setSysVar or through typed
// accessors. A name is looked up first among the named header variables, then our own, then the
// dimension variables, and the first match decides where the value lives. Header values stay as
// raw tags and are converted at each call. Our own values sit in an xrecord of the named objects
// dictionary or in XDATA, and both forms come back through ownValue. A setter checks its value
// before it stores anything and reports the change afterwards with fireSysVarChanged.
enum class VarType { Text, Int16, Real, Name };

// One row of the lookup: the group code that carries the value and the default used when the
// header lacks it. The default is text for every type, and numeric rows pass it through atof. The
// table matters for type Name alone; the other rows hold kTableKindCount there, which is no table.
struct NamedVar {
  const char* name;
  int code;
  VarType type;
  const char* dflt;
  OdDbTableKind table;  // for names of records
};

// The variables naming the tables' current records come from the table rows.
const NamedVar kNamedVars[] = {
    {"ACADVER", 1, VarType::Text, "AC1009", kTableKindCount},
    {"DWGCODEPAGE", 3, VarType::Text, "ANSI_1252", kTableKindCount},
    {"MEASUREMENT", 70, VarType::Int16, "0", kTableKindCount},
    {"INSUNITS", 70, VarType::Int16, "0", kTableKindCount},
    {"LUNITS", 70, VarType::Int16, "2", kTableKindCount},
    {"CECOLOR", 62, VarType::Int16, "256", kTableKindCount},
    {"CELWEIGHT", 370, VarType::Int16, "-1", kTableKindCount},
    {"LTSCALE", 40, VarType::Real, "1.0", kTableKindCount},
};

// Values without a header group, kept as (1 name, value) pairs of one xrecord.
struct OwnVar {
  // A variable stored by us. The numeric default has no meaning for Text rows, whose default is
  // the empty string.
  const char* name;
  VarType type;
  double dflt;
};
// A dimension variable of kind Ours needs a row here under the same name, because headerDim and
// setHeaderDim use the result of findOwn without a null check. In the xrecord a value equal to its
// default is left out, so changing a default here also changes what drawings without a stored
// value report.
const OwnVar kOwnVars[] = {
    {"STANDARDSVIOLATION", VarType::Int16, 1},
    {"DIMMZF", VarType::Real, 100},
    {"DIMMZS", VarType::Text, 0},
    {"DIMALTMZF", VarType::Real, 100},
    {"DIMALTMZS", VarType::Text, 0},
};
// Key of the xrecord in the named objects dictionary. Drawings already saved find their values by
// it, so a different key would make them read as defaults.
const char* const kOwnEntry = "KtStandards_Variables";

// Expects a key that has passed through odNameKey and has lost its dollar sign, since the
// comparison is exact. The list is built on the first call and not changed afterwards, so the
// returned pointer stays valid.
const NamedVar* findNamed(const std::string& key) {
  static const std::vector<NamedVar> vars = [] {
    std::vector<NamedVar> v(std::begin(kNamedVars), std::end(kNamedVars));
    for (int k = 0; k < kTableKindCount; ++k) {
      const OdDbCurrentRecordVar& c = odDbTable(static_cast<OdDbTableKind>(k)).current;
      if (c.name) {
        // The table rows keep the name with its dollar sign. Skipping one character turns a name
        // such as $CLAYER into CLAYER, the form the callers look up.
        v.push_back({c.name + 1, c.code, VarType::Name, c.dflt, static_cast<OdDbTableKind>(k)});
      }
    }
    return v;
  }();
  for (const NamedVar& v : vars) {
    if (key == v.name) return &v;
  }
  return nullptr;
}

const OwnVar* findOwn(const std::string& key) {
  for (const OwnVar& v : kOwnVars) {
    if (key == v.name) return &v;
  }
  return nullptr;
}

// Takes the first tag with the wanted code. The default covers a missing variable and a missing
// tag, but not a tag that is present and empty: that one counts as a value, which is how a cleared
// record name stays cleared.
OdString headerText(const OdDbDatabaseImpl& db, const char* var, int code, const OdString& dflt) {
  const OdDbHeaderVar* v = db.findVar(var);
  if (!v) return dflt;
  for (const Tag& t : v->tags) {
    if (t.code == code) return db.decode(std::string(kt::dxf::trim(t.value)));
  }
  return dflt;
}

// Works like headerText for numbers, except that a tag whose text does not parse also gives the
// default.
double headerNumber(const OdDbDatabaseImpl& db, const char* var, int code, double dflt) {
  const OdDbHeaderVar* v = db.findVar(var);
  if (!v) return dflt;
  for (const Tag& t : v->tags) {
    if (t.code == code) return kt::dxf::parseDouble(t.value).value_or(dflt);
  }
  return dflt;
}

// Replaces all tags of the variable with a single one, so it suits variables of one value and not
// points. The text must already be formatted or encoded for the file.
void setHeader(OdDbDatabaseImpl& db, const std::string& var, int code, const std::string& raw) {
  OdDbHeaderVar& v = db.varForWrite(var);
  v.tags = {Tag(code, raw)};
}

// R12 files cannot hold dictionaries: there our variables are XDATA of our own APPID.
bool ownVarsInXdata(const OdDbDatabaseImpl& db) { return !db.layout.hasSubclasses; }

// Gives a null id while our application is not registered. Readers take that as nothing stored,
// and setOwnXdataValue registers it when there is something to keep.
OdDbObjectId ownAppRecord(OdDbDatabaseImpl& db) {
  return db.table(kAppidTable)->getAt(kt::appdata::kAppName);
}

// Returns the same group codes the xrecord uses (300 text, 40 real, 70 integer), so callers need
// not know which storage was read. Reading does not register the application: without its record
// the result is null, and ownAsSysVar then supplies the default.
OdResBufPtr ownXdataValue(OdDbDatabaseImpl& db, const OwnVar& var) {
  OdDbObjectPtr app = ownAppRecord(db).openObject();
  if (app.isNull()) return OdResBufPtr();
  switch (var.type) {
    case VarType::Text:
      return OdResBuf::newRb(300, kt::appdata::getString(*app, var.name, OdString()));
    case VarType::Real:
      return OdResBuf::newRb(40, kt::appdata::getDouble(*app, var.name, var.dflt));
    default:
      return OdResBuf::newRb(70, static_cast<int>(kt::appdata::getInt(
                                     *app, var.name, static_cast<long long>(var.dflt))));
  }
}

void setOwnXdataValue(OdDbDatabaseImpl& db, const OwnVar& var, const OdResBufPtr& value,
                      bool isDefault) {
  OdDbObjectId id = ownAppRecord(db);
  if (id.isNull()) {
    // With no application record the variable already reads as its default, so storing a default
    // must not add an APPID record to the drawing.
    if (isDefault) return;
    id = odDbRegisterApp(db.self, kt::appdata::kAppName);
  }
  OdDbObjectPtr app = id.openObject(OdDb::kForWrite);
  switch (var.type) {
    case VarType::Text: kt::appdata::setString(*app, var.name, value->getString(), OdString()); break;
    case VarType::Real: kt::appdata::setDouble(*app, var.name, value->getDouble(), var.dflt); break;
    default:
      kt::appdata::setInt(*app, var.name, value->getInt64(), static_cast<long long>(var.dflt));
      break;
  }
}

// The xrecord of our own variables: read as (name, value) pairs.
OdResBufPtr ownValue(OdDbDatabaseImpl& db, const char* name) {
  if (ownVarsInXdata(db)) {
    const OwnVar* var = findOwn(name);
    return var ? ownXdataValue(db, *var) : OdResBufPtr();
  }
  // Reading does not create the dictionary. A null result means the default applies.
  if (!db.nod) return OdResBufPtr();
  OdDbDictionaryPtr nod = OdDbObjectId(db.nod).openObject();
  OdDbXrecordPtr x = OdDbXrecord::cast(nod->getAt(kOwnEntry, OdDb::kForRead));
  if (x.isNull()) return OdResBufPtr();
  for (OdResBufPtr p = x->rbChain(); !p.isNull(); p = p->next()) {
    // Values are written under 300, 40 or 70 and names under 1, so a text value that happens to
    // equal a variable's name is not mistaken for that name. A name at the end of the chain has no
    // value after it and yields null.
    if (p->restype() == 1 && p->getString() == name) return p->next();
  }
  return OdResBufPtr();
}

// Rebuilds the whole chain: pairs of other variables are copied, and the pair of this one is
// replaced, added or dropped. With DIMMZF 25 and STANDARDSVIOLATION 0 stored, setting DIMMZF to
// 100, its default, leaves just the STANDARDSVIOLATION pair. The value buffer itself is linked
// into the new chain, so callers pass a fresh one that belongs to no other chain.
void setOwnValue(OdDbDatabaseImpl& db, const OwnVar& var, const OdResBufPtr& value) {
  bool isDefault = var.type == VarType::Text ? value->getString().isEmpty()
                   : var.type == VarType::Real ? value->getDouble() == var.dflt
                                               : value->getInt64() == static_cast<long long>(var.dflt);
  if (ownVarsInXdata(db)) {
    setOwnXdataValue(db, var, value, isDefault);
    return;
  }
  // Without a dictionary the default is already in effect, so ensureNod is not called for nothing.
  if (isDefault && !db.nod) return;
  OdDbDictionaryPtr nod = OdDbObjectId(db.ensureNod()).openObject(OdDb::kForWrite);
  OdDbXrecordPtr x = OdDbXrecord::cast(nod->getAt(kOwnEntry, OdDb::kForWrite));
  OdResBufPtr head, tail;
  auto add = [&](const OdResBufPtr& rb) {
    if (head.isNull()) head = rb;
    else tail->setNext(rb);
    tail = rb;
  };
  bool written = false;
  if (!x.isNull()) {
    for (OdResBufPtr p = x->rbChain(); !p.isNull(); p = p->next()) {
      // The value is fetched together with its name. An element that is not a name followed by a
      // value is not copied, so stray data disappears at the next write.
      OdResBufPtr v = p->next();
      if (p->restype() == 1 && !v.isNull()) {
        if (p->getString() == var.name) {
          if (!isDefault) {
            add(OdResBuf::newRb(1, OdString(var.name)));
            add(value);
          }
          // Set also when the pair is dropped for being the default. It means the variable was
          // dealt with, and it keeps the code after the loop from appending a second pair.
          written = true;
        } else {
          add(OdResBuf::newRb(1, p->getString()));
          OdResBufPtr copy = OdResBuf::newRb(v->restype());
          *copy = *v;
          // The link is cleared after the assignment so that the copy ends the new chain instead
          // of leading back into the old one.
          copy->setNext(OdResBufPtr());
          add(copy);
        }
        // Steps onto the value, and the loop's own advance then reaches the next name.
        p = v;
      }
    }
  }
  if (!written && !isDefault) {
    add(OdResBuf::newRb(1, OdString(var.name)));
    add(value);
  }
  // No pair is left when every stored variable is back at its default. The xrecord is then erased
  // rather than kept empty.
  if (head.isNull()) {
    if (!x.isNull()) x->erase();
    return;
  }
  if (x.isNull()) {
    x = OdDbXrecord::createObject();
    // The data goes in before setAt, because setAt announces the appended object and listeners
    // should find it filled.
    x->setFromRbChain(head);
    nod->setAt(kOwnEntry, x);
  } else {
    x->setFromRbChain(head);
  }
}

// Turns the storage codes into the system variable codes that getSysVar hands out. A null from
// ownValue becomes the row's default, or an empty string for text.
OdResBufPtr ownAsSysVar(OdDbDatabaseImpl& db, const OwnVar& var) {
  OdResBufPtr v = ownValue(db, var.name);
  switch (var.type) {
    case VarType::Text:
      return OdResBuf::newRb(OdResBuf::kRtString, v.isNull() ? OdString() : v->getString());
    case VarType::Real:
      return OdResBuf::newRb(OdResBuf::kRtDouble, v.isNull() ? var.dflt : v->getDouble());
    default:
      return OdResBuf::newRb(OdResBuf::kRtInt16,
                             v.isNull() ? static_cast<int>(var.dflt) : static_cast<int>(v->getInt64()));
  }
}

// Booleans count as numbers, so a caller may pass one for an integer variable.
bool isNumberKind(OdResBuf::Kind k) {
  return k == OdResBuf::Kind::Int8 || k == OdResBuf::Kind::Int16 || k == OdResBuf::Kind::Int32 ||
         k == OdResBuf::Kind::Int64 || k == OdResBuf::Kind::Bool || k == OdResBuf::Kind::Double;
}

// Meant for the kinds isNumberKind accepts: doubles are read as they are, the others as 64-bit
// integers and then widened.
double numberOf(const OdResBuf& rb) {
  return OdResBuf::kindOf(rb.restype()) == OdResBuf::Kind::Double ? rb.getDouble()
                                                                  : static_cast<double>(rb.getInt64());
}

// The record a dimension variable names. The header names arrow blocks without their
// leading underscore: the block with it is tried first.
OdDbObjectId dimVarRecord(OdDbDatabaseImpl& db, Kind kind, const OdString& name) {
  OdDbSymbolTable* t = db.table(kt::dimvars::tableOf(kind));
  // For an arrow named DOT in the header, _DOT is looked up first and DOT only if that is missing.
  // Text styles and linetypes go straight to the plain name. The result is null when no record
  // matches.
  OdDbObjectId id = kind == Kind::Block ? t->getAt(OdString("_") + name) : OdDbObjectId();
  return id.isNull() ? t->getAt(name) : id;
}

// Dimension variables in the header.
Value headerDim(OdDbDatabaseImpl& db, const Def& d) {
  Value v;
  // Defaults of angles are kept in degrees, but an angle in the header is taken as radians without
  // conversion. A default of 45 therefore becomes about 0.7854 here, while a stored 0.7854 is
  // returned unchanged.
  v.num = d.kind == Kind::Angle ? kt::degreesToRadians(d.dflt) : d.dflt;
  std::string var = std::string("$") + d.name;
  switch (d.kind) {
    case Kind::Ours: {
      const OwnVar* own = findOwn(d.name);
      OdResBufPtr rb = ownAsSysVar(db, *own);
      if (own->type == VarType::Text) v.text = rb->getString();
      else v.num = rb->getDouble();
      return v;
    }
    case Kind::Text:
      v.text = headerText(db, var.c_str(), d.headerCode, OdString());
      return v;
    case Kind::Block: case Kind::TextStyle: case Kind::Linetype: {
      // Standard stands in when the variable is absent from the header. A text style stored as an
      // empty name still gives a null id, as it does for blocks and linetypes.
      OdString name = headerText(db, var.c_str(), d.headerCode,
                                 d.kind == Kind::TextStyle ? OdString("Standard") : OdString());
      if (!name.isEmpty()) v.id = dimVarRecord(db, d.kind, name);
      return v;
    }
    case Kind::Color:
      // Both forms are filled because they have different readers: getSysVar returns the number,
      // while setHeaderDim writes from the color.
      v.num = headerNumber(db, var.c_str(), d.headerCode, d.dflt);
      v.color = OdCmColor::fromIndex(static_cast<int16_t>(v.num));
      return v;
    default:
      v.num = headerNumber(db, var.c_str(), d.headerCode, v.num);
      return v;
  }
}

// Common end of setSysVar and the typed dimension setters. Which field of the value is used
// depends on the kind: text, id, color or num, so the caller must have filled the matching one.
void setHeaderDim(OdDbDatabaseImpl& db, const Def& d, const Value& v) {
  std::string var = std::string("$") + d.name;
  switch (d.kind) {
    case Kind::Ours: {
      const OwnVar* own = findOwn(d.name);
      setOwnValue(db, *own, own->type == VarType::Text
                                ? OdResBuf::newRb(300, v.text)
                                : OdResBuf::newRb(40, v.num));
      break;
    }
    case Kind::Text:
      setHeader(db, var, d.headerCode, db.encode(v.text));
      break;
    case Kind::Block: case Kind::TextStyle: case Kind::Linetype: {
      // The header stores a name, not a handle. The name of a record in another drawing could be
      // missing here or mean a different record, so such an id is refused.
      if (!v.id.isNull() && v.id.database() != db.self) {
        throw OdError_InvalidSysvarValue(OdString(d.name));
      }
      // A null id is written as an empty name, which headerDim reads back as a null id.
      OdString name;
      if (!v.id.isNull()) {
        OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(v.id.openObject());
        if (rec.isNull()) throw OdError_InvalidSysvarValue(OdString(d.name));
        name = rec->getName();
        // The header names arrow blocks without their leading underscore.
        if (d.kind == Kind::Block && name.view().substr(0, 1) == "_") name = name.mid(1);
      }
      setHeader(db, var, d.headerCode, db.encode(name));
      break;
    }
    case Kind::Color:
      // The header keeps just the color index; anything else the color holds is not written.
      setHeader(db, var, d.headerCode, kt::dxf::formatInt(v.color.colorIndex()));
      break;
    case Kind::Real: case Kind::Angle:
      setHeader(db, var, d.headerCode, kt::dxf::formatDouble(v.num));
      break;
    default:
      // The cast cuts off the fraction toward zero, so 2.9 is stored as 2.
      setHeader(db, var, d.headerCode, kt::dxf::formatInt(static_cast<long long>(v.num)));
      break;
  }
  db.fireSysVarChanged(OdString(d.name));
}

}  // namespace

// The dollar sign in front of the name is optional. A known variable that the header lacks gives
// its default, while an unknown name throws. For the variables naming current records the text
// comes from the header as it stands, without a check that the record exists.
OdResBufPtr OdDbDatabase::getSysVar(const OdString& name) const {
  std::string key = odNameKey(name.view());
  if (!key.empty() && key[0] == '$') key.erase(0, 1);
  if (const NamedVar* v = findNamed(key)) {
    std::string var = "$" + key;
    switch (v->type) {
      case VarType::Int16:
        return OdResBuf::newRb(OdResBuf::kRtInt16,
                               static_cast<int>(headerNumber(*m_impl, var.c_str(), v->code,
                                                             std::atof(v->dflt))));
      case VarType::Real:
        return OdResBuf::newRb(OdResBuf::kRtDouble,
                               headerNumber(*m_impl, var.c_str(), v->code, std::atof(v->dflt)));
      default:
        return OdResBuf::newRb(OdResBuf::kRtString,
                               headerText(*m_impl, var.c_str(), v->code, OdString(v->dflt)));
    }
  }
  if (const OwnVar* v = findOwn(key)) return ownAsSysVar(*m_impl, *v);
  if (const Def* d = kt::dimvars::find(key)) {
    Value val = headerDim(*m_impl, *d);
    switch (d->kind) {
      case Kind::Real: case Kind::Angle:
        return OdResBuf::newRb(OdResBuf::kRtDouble, val.num);
      case Kind::Text:
        return OdResBuf::newRb(OdResBuf::kRtString, val.text);
      case Kind::Block: case Kind::TextStyle: case Kind::Linetype: {
        // The name is that of the record found, so an arrow stored as DOT comes back as _DOT when
        // that block exists. setSysVar accepts this form too: its first try, __DOT, normally fails
        // and the plain lookup then finds _DOT. No record gives an empty string.
        OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(val.id.openObject());
        return OdResBuf::newRb(OdResBuf::kRtString, rec.isNull() ? OdString() : rec->getName());
      }
      default:
        return OdResBuf::newRb(OdResBuf::kRtInt16, static_cast<int>(val.num));
    }
  }
  throw OdError_InvalidSysvarValue(name);
}

// Throws when the value is null, its type does not suit the variable, the name is unknown or a
// named record does not exist. These checks run before the store, so a refused value leaves the
// variable as it was.
void OdDbDatabase::setSysVar(const OdString& name, const OdResBuf* value) {
  if (!value) throw OdError_InvalidSysvarValue(name);
  std::string key = odNameKey(name.view());
  if (!key.empty() && key[0] == '$') key.erase(0, 1);
  OdResBuf::Kind kind = OdResBuf::kindOf(value->restype());
  bool number = isNumberKind(kind);
  bool text = kind == OdResBuf::Kind::String;
  if (const NamedVar* v = findNamed(key)) {
    std::string var = "$" + key;
    if (v->type == VarType::Int16 || v->type == VarType::Real) {
      if (!number) throw OdError_InvalidSysvarValue(name);
      // Real variables accept integers and integer variables accept doubles. For the latter the
      // fraction is cut off, so 2.7 is written as 2.
      std::string raw = v->type == VarType::Real ? kt::dxf::formatDouble(numberOf(*value))
                                                 : kt::dxf::formatInt(static_cast<long long>(numberOf(*value)));
      setHeader(*m_impl, var, v->code, raw);
    } else {
      // The version and the code page can be read through getSysVar but not set here.
      if (!text || key == "ACADVER" || key == "DWGCODEPAGE") throw OdError_InvalidSysvarValue(name);
      OdString s = value->getString();
      if (v->type == VarType::Name) {
        OdDbObjectId id = m_impl->table(v->table)->getAt(s);
        if (id.isNull()) throw OdError_InvalidSysvarValue(name + " = " + s);
        OdSmartPtr<OdDbSymbolTableRecord> rec = id.openObject();
        // The record's own name replaces the caller's text, so the header carries the table's
        // spelling even where the lookup accepted another one.
        s = rec->getName();
      }
      setHeader(*m_impl, var, v->code, m_impl->encode(s));
    }
    m_impl->fireSysVarChanged(OdString(key));
    return;
  }
  if (const OwnVar* v = findOwn(key)) {
    // Text variables take strings and nothing else; the numeric ones take any kind isNumberKind
    // accepts.
    if (v->type == VarType::Text ? !text : !number) throw OdError_InvalidSysvarValue(name);
    OdResBufPtr stored;
    if (v->type == VarType::Text) stored = OdResBuf::newRb(300, value->getString());
    else if (v->type == VarType::Real) stored = OdResBuf::newRb(40, numberOf(*value));
    else stored = OdResBuf::newRb(70, static_cast<int>(numberOf(*value)));
    setOwnValue(*m_impl, *v, stored);
    m_impl->fireSysVarChanged(OdString(key));
    return;
  }
  if (const Def* d = kt::dimvars::find(key)) {
    Value val;
    switch (d->kind) {
      case Kind::Text: case Kind::Block: case Kind::TextStyle: case Kind::Linetype:
        if (!text) throw OdError_InvalidSysvarValue(name);
        val.text = value->getString();
        // Empty text skips the lookup and leaves the id null, which clears the reference. Any
        // other text must name an existing record.
        if (d->kind != Kind::Text && !val.text.isEmpty()) {
          val.id = dimVarRecord(*m_impl, d->kind, val.text);
          if (val.id.isNull()) throw OdError_InvalidSysvarValue(name + " = " + val.text);
        }
        break;
      case Kind::Ours:
        if (std::string_view(d->name).back() == 'S' ? !text : !number) {
          throw OdError_InvalidSysvarValue(name);
        }
        val.text = text ? value->getString() : OdString();
        val.num = number ? numberOf(*value) : 0;
        break;
      default:
        if (!number) throw OdError_InvalidSysvarValue(name);
        val.num = numberOf(*value);
        // setHeaderDim writes a color variable from this field and not from the number, so it has
        // to be set here. For the other numeric kinds it is not used.
        val.color = OdCmColor::fromIndex(static_cast<int16_t>(val.num));
        break;
    }
    setHeaderDim(*m_impl, *d, val);
    return;
  }
  throw OdError_InvalidSysvarValue(name);
}

// Null for a table that has no current record variable, and also when the name in the header
// matches no record. Callers must be ready for both.
OdDbObjectId OdDbDatabase::getCurrentRecord(OdDbTableKind kind) const {
  const OdDbCurrentRecordVar& var = odDbTable(kind).current;
  if (!var.name) return OdDbObjectId();
  return m_impl->table(kind)->getAt(headerText(*m_impl, var.name, var.code, OdString(var.dflt)));
}

void OdDbDatabase::setCurrentRecord(OdDbTableKind kind, const OdDbObjectId& id) {
  const OdDbCurrentRecordVar& var = odDbTable(kind).current;
  if (!var.name) throw OdError_InvalidSysvarValue(OdString(odDbTable(kind).dxfName));
  OdDbSymbolTable* t = m_impl->table(kind);
  // Membership in this drawing's own table is required, which refuses ids from other tables or
  // drawings. An erased record is refused as well, since its name would lead nowhere.
  if (!t->has(id) || id.isErased()) throw OdError_InvalidSysvarValue(OdString(var.name + 1));
  OdSmartPtr<OdDbSymbolTableRecord> rec = id.openObject();
  setHeader(*m_impl, var.name, var.code, m_impl->encode(rec->getName()));
  m_impl->fireSysVarChanged(OdString(var.name + 1));
}

// The four pairs of accessors from here on differ just in the table they pass, so the null result
// of getCurrentRecord and the exceptions of setCurrentRecord apply to them too.
OdDbObjectId OdDbDatabase::getCLAYER() const { return getCurrentRecord(kLayerTable); }
void OdDbDatabase::setCLAYER(const OdDbObjectId& id) { setCurrentRecord(kLayerTable, id); }
OdDbObjectId OdDbDatabase::getCELTYPE() const { return getCurrentRecord(kLtypeTable); }
void OdDbDatabase::setCELTYPE(const OdDbObjectId& id) { setCurrentRecord(kLtypeTable, id); }
OdDbObjectId OdDbDatabase::getTEXTSTYLE() const { return getCurrentRecord(kStyleTable); }
void OdDbDatabase::setTEXTSTYLE(const OdDbObjectId& id) { setCurrentRecord(kStyleTable, id); }
OdDbObjectId OdDbDatabase::getDIMSTYLE() const { return getCurrentRecord(kDimstyleTable); }
void OdDbDatabase::setDIMSTYLE(const OdDbObjectId& id) { setCurrentRecord(kDimstyleTable, id); }
OdDb::MeasurementValue OdDbDatabase::getMEASUREMENT() const {
  // Any number other than 0 counts as metric, and a header without the variable means English.
  return headerNumber(*m_impl, "$MEASUREMENT", 70, 0) != 0 ? OdDb::kMetric : OdDb::kEnglish;
}
void OdDbDatabase::setMEASUREMENT(OdDb::MeasurementValue value) {
  setHeader(*m_impl, "$MEASUREMENT", 70, value == OdDb::kMetric ? "1" : "0");
  m_impl->fireSysVarChanged("MEASUREMENT");
}

// Each row of the list included below expands to one getter and one setter. The first argument
// selects the definition through its kIndex_ constant, the second forms the method names and the
// third is the C++ type; further arguments are ignored here. These methods skip setSysVar and its
// type checks, because the parameter type already fixes the kind of value. The macro must be
// defined before the include.
#define KT_DIMVAR(name, Name, type, ...)                                                \
  type OdDbDatabase::get##Name() const {                                                \
    return kt::dimvars::valueAs<type>(                                                  \
        headerDim(*m_impl, kt::dimvars::def(kt::dimvars::kIndex_##name)));              \
  }                                                                                     \
  void OdDbDatabase::set##Name(type v) {                                                \
    setHeaderDim(*m_impl, kt::dimvars::def(kt::dimvars::kIndex_##name),                 \
                 kt::dimvars::makeValue<type>(v));                                      \
  }
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
