// The dimension style property table, built from the database's list of dimension variables.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStyleProperties.h"

#include "KtStandards/KtLineweightNames.h"
#include "KtStandards/KtValueTexts.h"
#include "db/OdDbAnnotative.h"

#include <QCoreApplication>

#include <cassert>
#include <cstring>

using namespace kt::stds;

namespace {

const char* const kContext = "CKtDimStylePluginImpl";

// Labels in the order of the variable list; the key beside each one is checked against it.
struct Label {
  const char* key;
  const char* label;
};
const Label kLabels[] = {
    {"DIMADEC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle precision")},
    {"DIMALT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alternate UnitSystem")},
    {"DIMALTD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt precision")},
    {"DIMALTF", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt scale")},
    {"DIMALTRND", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt roundoff")},
    {"DIMALTTD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt tol precision")},
    {"DIMALTTZ", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt tol zeroes")},
    {"DIMALTU", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt UnitSystem")},
    {"DIMALTZ", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt zeroes")},
    {"DIMAPOST", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt prefix and suffix")},
    {"DIMASZ", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow size")},
    {"DIMATFIT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fit arrow and text")},
    {"DIMAUNIT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle format")},
    {"DIMAZIN", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle zero suppression")},
    {"DIMBLK", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow")},
    {"DIMBLK1", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow 1")},
    {"DIMBLK2", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow 2")},
    {"DIMCEN", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Center mark size")},
    {"DIMCLRD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line color")},
    {"DIMCLRE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line color")},
    {"DIMCLRT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text color")},
    {"DIMDEC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Precision")},
    {"DIMDLE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line ext")},
    {"DIMDLI", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line spacing")},
    {"DIMDSEP", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Decimal separator")},
    {"DIMEXE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line extension")},
    {"DIMEXO", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line offset")},
    {"DIMFRAC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fraction format")},
    {"DIMGAP", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text offset")},
    {"DIMJUST", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos hor")},
    {"DIMLDRBLK", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Leader arrow")},
    {"DIMLFAC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Length scale")},
    {"DIMLIM", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol limits")},
    {"DIMLUNIT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Length UnitSystem")},
    {"DIMLWD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line lineweight")},
    {"DIMLWE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line lineweight")},
    {"DIMPOST", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text prefix and suffix")},
    {"DIMRND", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Roundoff")},
    {"DIMSAH", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Separate arrows")},
    {"DIMSCALE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Overall scale")},
    {"DIMSD1", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim line 1")},
    {"DIMSD2", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim line 2")},
    {"DIMSE1", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No ext line 1")},
    {"DIMSE2", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No ext line 2")},
    {"DIMSOXD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim lines outside")},
    {"DIMTAD", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos vert")},
    {"DIMTDEC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol precision")},
    {"DIMTFAC", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol text scale")},
    {"DIMTIH", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text inside align")},
    {"DIMTIX", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text inside")},
    {"DIMTM", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol dev lower")},
    {"DIMTMOVE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fit text movement")},
    {"DIMTOFL", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line forced")},
    {"DIMTOH", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text outside align")},
    {"DIMTOL", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol deviation")},
    {"DIMTOLJ", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol pos vert")},
    {"DIMTP", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol dev upper")},
    {"DIMTSZ", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Stroke size")},
    {"DIMTVP", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos vert")},
    {"DIMTXSTY", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "TextStyle")},
    {"DIMTXT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text height")},
    {"DIMTZIN", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol zero suppression")},
    {"DIMUPT", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "User-positioned text")},
    {"DIMZIN", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Zero suppression")},
    {"DIMFXL", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fixed ext line length")},
    {"DIMFXLON", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fixed ext line enabled")},
    {"DIMJOGANG", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Large rad dim jog angle")},
    {"DIMTFILL", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text background enabled")},
    {"DIMTFILLCLR", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text background color")},
    {"DIMARCSYM", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arc len symbol")},
    {"DIMLTYPE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line linetype")},
    {"DIMLTEX1", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line 1 linetype")},
    {"DIMLTEX2", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line 2 linetype")},
    {"DIMTXTDIRECTION", ""},
    {"DIMMZF", ""},
    {"DIMMZS", ""},
    {"DIMALTMZF", ""},
    {"DIMALTMZS", ""},
    {"ANNOTATIVE", QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Annotative")},
};
static_assert(sizeof kLabels / sizeof kLabels[0] == kt::dimvars::kIndexCount + 1,
              "one label per dimension variable, and the annotative flag");

const OdDbDimStyleTableRecord& styleOf(OdDbObject* record) {
  return static_cast<const OdDbDimStyleTableRecord&>(*record);
}

// One text form per value type of the variable list: the type decides the form.
CKtString textForm(int16_t v) { return CKtString(QString::number(v)); }
CKtString textForm(uint16_t v) { return CKtString(QString::number(v)); }
CKtString textForm(uint8_t v) { return CKtString(QString::number(v)); }
CKtString textForm(bool v) { return boolText(v); }
CKtString textForm(double v) { return realText(v); }
CKtString textForm(const OdString& v) { return quotedText(CKtString(v)); }
CKtString textForm(const OdDbObjectId& v) { return referenceText(v); }
CKtString textForm(const OdCmColor& v) { return colorText(v); }
CKtString textForm(OdDb::LineWeight v) { return ConvertLineweightToName(v); }

std::vector<CKtStdsProperty> buildTable() {
  std::vector<CKtStdsProperty> rows;
  std::size_t i = 0;
  auto add = [&](OdResBufPtr (*read)(OdDbObject*)) {
    // A reference is the name of a record, compared as every name is: R12 files write
    // "STANDARD" where a newer standards file says "Standard". The preview still shows
    // the other spelling, which a fix gives the drawing's record.
    bool reference = i < kt::dimvars::kIndexCount &&
                     CKtDimStyleProperties::isReference(kt::dimvars::def(kt::dimvars::Index(i)));
    rows.push_back({kLabels[i].key, kLabels[i].label, OdResBuf::kRtString, read,
                    reference ? KtCompare::TextNoCase : KtCompare::Exact, KtCompare::Never,
                    KtCompare::Exact});
    ++i;
  };
#define KT_DIMVAR(name, Name, type) \
  add([](OdDbObject* r) { return textValue(textForm(styleOf(r).name())); });
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
  // Read from the record itself, so that a copy outside any drawing (the live check's
  // snapshot) reads as the record it was taken from.
  add([](OdDbObject* r) { return textValue(boolText(odDbIsAnnotative(*r))); });
  for (std::size_t k = 0; k < kt::dimvars::kIndexCount; ++k) {
    assert(std::strcmp(kLabels[k].key, kt::dimvars::def(kt::dimvars::Index(k)).name) == 0 &&
           "the labels follow the variable list");
  }
  return rows;
}

}  // namespace

const std::vector<CKtStdsProperty>& CKtDimStyleProperties::table() {
  static const std::vector<CKtStdsProperty> rows = buildTable();
  return rows;
}

std::vector<CompareEntry> CKtDimStyleProperties::compare(const OdDbDimStyleTableRecord* first,
                                                         const OdDbDimStyleTableRecord* second,
                                                         bool all) {
  std::vector<CompareEntry> out;
  if (!first || !second) return out;
  auto* a = const_cast<OdDbDimStyleTableRecord*>(first);
  auto* b = const_cast<OdDbDimStyleTableRecord*>(second);
  for (const CKtStdsProperty& row : table()) {
    QString x = textOf(row.read(a)).toQString();
    QString y = a == b ? x : textOf(row.read(b)).toQString();
    if (all || x != y) out.push_back({QString(row.key), x, y});
  }
  return out;
}

QString CKtDimStyleProperties::descriptionFor(const QString& key) {
  for (const CKtStdsProperty& row : table()) {
    if (*row.label && key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
      return QCoreApplication::translate(kContext, row.label);
    }
  }
  return QString();
}

bool CKtDimStyleProperties::isReference(const kt::dimvars::Def& def) {
  using kt::dimvars::Kind;
  return def.kind == Kind::Block || def.kind == Kind::TextStyle || def.kind == Kind::Linetype;
}
