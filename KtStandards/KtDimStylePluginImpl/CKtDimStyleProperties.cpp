// The dimension style property table, built from the database's list of dimension variables.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStyleProperties.h"

#include "KtStandards/KtLineweightNames.h"
#include "KtStandards/KtValueTexts.h"
#include "db/OdDbAnnotative.h"

#include <QCoreApplication>

#include <iterator>

using namespace kt::stds;

namespace {

// Turns a dimension style into rows of text so that styles of different drawings can be compared
// value by value. The rows are built once, on first use, by expanding the shared variable list: a
// variable gives its key, the label found for it in kLabels, a reader whose text form follows from
// the value's type, and a comparison rule. Comparing runs those readers over two styles; looking
// up a description searches the same rows and translates the label found. The test for references
// serves both the building here and the copying of values in CKtDimStylePluginImpl.
const char* const kContext = "CKtDimStylePluginImpl";

// The labels of the variables that have one, by the variable: in the order of the
// variable list, which the compiler checks.
namespace dv = kt::dimvars;
// Pairs a variable with its untranslated label. QT_TRANSLATE_NOOP only marks the text for
// extraction; the translation happens in descriptionFor.
struct Label {
  dv::Index var;
  const char* label;
};
// A variable may be left out, and its row then gets an empty label. A new entry has to go at its
// variable's place in the list, or the assertion below stops the build.
constexpr Label kLabels[] = {
    {dv::kIndex_dimadec, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle precision")},
    {dv::kIndex_dimalt, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alternate UnitSystem")},
    {dv::kIndex_dimaltd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt precision")},
    {dv::kIndex_dimaltf, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt scale")},
    {dv::kIndex_dimaltrnd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt roundoff")},
    {dv::kIndex_dimalttd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt tol precision")},
    {dv::kIndex_dimalttz, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt tol zeroes")},
    {dv::kIndex_dimaltu, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt UnitSystem")},
    {dv::kIndex_dimaltz, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt zeroes")},
    {dv::kIndex_dimapost, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Alt prefix and suffix")},
    {dv::kIndex_dimasz, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow size")},
    {dv::kIndex_dimatfit, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fit arrow and text")},
    {dv::kIndex_dimaunit, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle format")},
    {dv::kIndex_dimazin, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Angle zero suppression")},
    {dv::kIndex_dimblk, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow")},
    {dv::kIndex_dimblk1, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow 1")},
    {dv::kIndex_dimblk2, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arrow 2")},
    {dv::kIndex_dimcen, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Center mark size")},
    {dv::kIndex_dimclrd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line color")},
    {dv::kIndex_dimclre, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line color")},
    {dv::kIndex_dimclrt, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text color")},
    {dv::kIndex_dimdec, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Precision")},
    {dv::kIndex_dimdle, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line ext")},
    {dv::kIndex_dimdli, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line spacing")},
    {dv::kIndex_dimdsep, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Decimal separator")},
    {dv::kIndex_dimexe, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line extension")},
    {dv::kIndex_dimexo, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line offset")},
    {dv::kIndex_dimfrac, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fraction format")},
    {dv::kIndex_dimgap, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text offset")},
    {dv::kIndex_dimjust, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos hor")},
    {dv::kIndex_dimldrblk, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Leader arrow")},
    {dv::kIndex_dimlfac, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Length scale")},
    {dv::kIndex_dimlim, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol limits")},
    {dv::kIndex_dimlunit, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Length UnitSystem")},
    {dv::kIndex_dimlwd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line lineweight")},
    {dv::kIndex_dimlwe, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line lineweight")},
    {dv::kIndex_dimpost, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text prefix and suffix")},
    {dv::kIndex_dimrnd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Roundoff")},
    {dv::kIndex_dimsah, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Separate arrows")},
    {dv::kIndex_dimscale, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Overall scale")},
    {dv::kIndex_dimsd1, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim line 1")},
    {dv::kIndex_dimsd2, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim line 2")},
    {dv::kIndex_dimse1, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No ext line 1")},
    {dv::kIndex_dimse2, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No ext line 2")},
    {dv::kIndex_dimsoxd, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "No dim lines outside")},
    {dv::kIndex_dimtad, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos vert")},
    {dv::kIndex_dimtdec, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol precision")},
    {dv::kIndex_dimtfac, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol text scale")},
    {dv::kIndex_dimtih, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text inside align")},
    {dv::kIndex_dimtix, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text inside")},
    {dv::kIndex_dimtm, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol dev lower")},
    {dv::kIndex_dimtmove, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fit text movement")},
    {dv::kIndex_dimtofl, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line forced")},
    {dv::kIndex_dimtoh, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text outside align")},
    {dv::kIndex_dimtol, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol deviation")},
    {dv::kIndex_dimtolj, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol pos vert")},
    {dv::kIndex_dimtp, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol dev upper")},
    {dv::kIndex_dimtsz, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Stroke size")},
    {dv::kIndex_dimtvp, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text pos vert")},
    {dv::kIndex_dimtxsty, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "TextStyle")},
    {dv::kIndex_dimtxt, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text height")},
    {dv::kIndex_dimtzin, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Tol zero suppression")},
    {dv::kIndex_dimupt, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "User-positioned text")},
    {dv::kIndex_dimzin, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Zero suppression")},
    {dv::kIndex_dimfxl, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fixed ext line length")},
    {dv::kIndex_dimfxlon, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Fixed ext line enabled")},
    {dv::kIndex_dimjogang, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Large rad dim jog angle")},
    {dv::kIndex_dimtfill, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text background enabled")},
    {dv::kIndex_dimtfillclr, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Text background color")},
    {dv::kIndex_dimarcsym, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Arc len symbol")},
    {dv::kIndex_dimltype, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dim line linetype")},
    {dv::kIndex_dimltex1, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line 1 linetype")},
    {dv::kIndex_dimltex2, QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Ext line 2 linetype")},
};
// Compares neighbours only, which is enough for a strictly rising order. With dimalt placed before
// dimadec, the first step already returns false.
constexpr bool labelsInListOrder() {
  for (std::size_t i = 1; i < std::size(kLabels); ++i) {
    // Equality fails too, so a variable entered twice is caught as well as one out of order.
    if (kLabels[i - 1].var >= kLabels[i].var) return false;
  }
  return true;
}
// A variable without a label passes this check, since gaps keep the order rising.
static_assert(labelsInListOrder(), "the labels follow the variable list, one per variable");
// Kept outside kLabels because the annotative flag has no index in the variable list.
const char* const kAnnotativeLabel = QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Annotative");

// The label of a variable; empty for those without one.
const char* labelOf(dv::Index var) {
  // A linear search is enough here: it runs once per variable, while the table is built.
  for (const Label& l : kLabels) {
    if (l.var == var) return l.label;
  }
  // An empty string rather than null, because descriptionFor reads the label's first character to
  // see whether there is one.
  return "";
}

// The cast is unchecked, so the readers in the table must be given a non-null dimension style
// record.
const OdDbDimStyleTableRecord& styleOf(OdDbObject* record) {
  return static_cast<const OdDbDimStyleTableRecord&>(*record);
}

// One text form per value type of the variable list: the type decides the form.
CKtString textForm(int16_t v) { return CKtString(QString::number(v)); }
CKtString textForm(uint16_t v) { return CKtString(QString::number(v)); }
// The byte is promoted to int, so it prints as a number and not as a character: 46 gives "46", not
// ".".
CKtString textForm(uint8_t v) { return CKtString(QString::number(v)); }
CKtString textForm(bool v) { return boolText(v); }
CKtString textForm(double v) { return realText(v); }
CKtString textForm(const OdString& v) { return quotedText(CKtString(v)); }
// An id means something only within its own drawing, so the text has to stand for the record it
// opens, not for the id.
CKtString textForm(const OdDbObjectId& v) { return referenceText(v); }
CKtString textForm(const OdCmColor& v) { return colorText(v); }
CKtString textForm(OdDb::LineWeight v) { return ConvertLineweightToName(v); }

// Rows follow the order of the variable list, so a variable added there gains a row here, provided
// textForm accepts its type.
std::vector<CKtStdsProperty> buildTable() {
  std::vector<CKtStdsProperty> rows;
  // A reference is the name of a record, compared as every name is: R12 files write
  // "STANDARD" where a newer standards file says "Standard". The preview still shows the
  // other spelling, which a fix gives the drawing's record.
  auto add = [&](const char* key, const char* label, OdResBufPtr (*read)(OdDbObject*),
                 bool reference) {
    // Only the first of the three rules depends on the row: references ignore letter case there,
    // other values must match exactly.
    rows.push_back({key, label, OdResBuf::kRtString, read,
                    reference ? KtCompare::TextNoCase : KtCompare::Exact, KtCompare::Never,
                    KtCompare::Exact});
  };
// Each expansion makes one row. The lambda captures nothing, so it converts to the plain function
// pointer that `read` is, and the return type of the record's getter selects the textForm overload
// at compile time.
#define KT_DIMVAR(var, Name, type, ...)                                              \
  add(dv::def(dv::kIndex_##var).name, labelOf(dv::kIndex_##var),                      \
      [](OdDbObject* r) { return textValue(textForm(styleOf(r).var())); },            \
      CKtDimStyleProperties::isReference(dv::def(dv::kIndex_##var)));
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
  // Read from the record itself, so that a copy outside any drawing (the live check's
  // snapshot) reads as the record it was taken from.
  add("ANNOTATIVE", kAnnotativeLabel,
      [](OdDbObject* r) { return textValue(boolText(odDbIsAnnotative(*r))); }, false);
  // The annotative flag is not in the variable list, so it is appended by hand: 78 variables and
  // this one make the 79 rows.
  return rows;
}

}  // namespace

// The local static is built on the first call, and C++ makes that initialization thread-safe.
// Later calls return the same vector, so references to its rows stay valid.
const std::vector<CKtStdsProperty>& CKtDimStyleProperties::table() {
  static const std::vector<CKtStdsProperty> rows = buildTable();
  return rows;
}

// The texts are compared exactly, without the table's rule for references. Two text styles named
// "STANDARD" and "Standard" therefore give a row here, though the rule ignores case.
std::vector<CompareEntry> CKtDimStyleProperties::compare(const OdDbDimStyleTableRecord* first,
                                                         const OdDbDimStyleTableRecord* second,
                                                         bool all) {
  std::vector<CompareEntry> out;
  if (!first || !second) return out;
  // The readers take a non-const object, hence the casts; they hand it on as const or only query
  // its annotative flag.
  auto* a = const_cast<OdDbDimStyleTableRecord*>(first);
  auto* b = const_cast<OdDbDimStyleTableRecord*>(second);
  for (const CKtStdsProperty& row : table()) {
    QString x = textOf(row.read(a)).toQString();
    // A style compared with itself is read once per property. With `all` set this still lists the
    // rows, both texts equal; without it the result is empty.
    QString y = a == b ? x : textOf(row.read(b)).toQString();
    if (all || x != y) out.push_back({QString(row.key), x, y});
  }
  return out;
}

// Translates on each call instead of storing the result, so a translator installed later takes
// effect. For example, "dimasz" matches the key "DIMASZ" and gives the translation of "Arrow
// size".
QString CKtDimStyleProperties::descriptionFor(const QString& key) {
  for (const CKtStdsProperty& row : table()) {
    // Rows with an empty label are passed over, so their keys end in the empty result below, just
    // as unknown keys do.
    if (*row.label && key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
      // The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing
      // and Qt returns the English label.
      return QCoreApplication::translate(kContext, row.label);
    }
  }
  return QString();
}

// Decides both which rows compare without case and which ids CopyDimStyle resolves in the
// destination drawing. A kind added here also needs a branch there, where a reference that is
// neither block nor text style is looked up among the linetypes.
bool CKtDimStyleProperties::isReference(const kt::dimvars::Def& def) {
  using kt::dimvars::Kind;
  return def.kind == Kind::Block || def.kind == Kind::TextStyle || def.kind == Kind::Linetype;
}
