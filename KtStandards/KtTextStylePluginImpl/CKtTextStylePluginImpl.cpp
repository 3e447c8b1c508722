// The text style check plug-in: its property table, the "Standard" rule and how a fix
// writes a style's values, annotative state and font style.
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"

#include "db/OdDbStandardNames.h"
#include "kernel/CKtUtils.h"

#include <QFileInfo>

using namespace kt::stds;

namespace {

OdDbTextStyleTableRecord& styleOf(OdDbObject* record) {
  return static_cast<OdDbTextStyleTableRecord&>(*record);
}

bool annotative(OdDbObject* record, bool orientation) {
  bool matchOrientation = false;
  bool on = CKtObjectAnnotationContext::IsAnnotative(record->objectId(), &matchOrientation);
  return orientation ? matchOrientation : on;
}

// Heights, widths and oblique angles (radians, as the record gives them) within 1e-10.
constexpr double kTolerance = 1e-10;

// `label` is marked at each row, where lupdate can read it.
#define KT_TS_ROW(key, label, type, read, rule) \
  { key, label, type, read, rule, rule, rule, kTolerance }

// Every row compares alike in detection, candidates and the preview: names and fonts
// ignoring case, reals within the tolerance, flags exactly.
const std::vector<CKtStdsProperty> kTextStyleProperties = {
    KT_TS_ROW(
        "name", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Name"), OdResBuf::kRtString,
        [](OdDbObject* r) { return textValue(styleOf(r).getName()); }, KtCompare::TextNoCase),
    KT_TS_ROW(
        "font", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Font"), OdResBuf::kRtString,
        [](OdDbObject* r) { return textValue(styleOf(r).fileName()); }, KtCompare::TextNoCase),
    KT_TS_ROW(
        "bigFont", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "BigFont"), OdResBuf::kRtString,
        [](OdDbObject* r) { return textValue(styleOf(r).bigFontFileName()); },
        KtCompare::TextNoCase),
    KT_TS_ROW(
        "height", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Text Height"), OdResBuf::kRtDouble,
        [](OdDbObject* r) { return realValue(styleOf(r).textSize()); }, KtCompare::Real),
    KT_TS_ROW(
        "upsideDown", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Upside Down"),
        OdResBuf::kDxfBool, [](OdDbObject* r) { return boolValue(styleOf(r).isUpsideDown()); },
        KtCompare::Exact),
    KT_TS_ROW(
        "vertical", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Vertical"), OdResBuf::kDxfBool,
        [](OdDbObject* r) { return boolValue(styleOf(r).isVertical()); }, KtCompare::Exact),
    KT_TS_ROW(
        "backwards", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Backwards"), OdResBuf::kDxfBool,
        [](OdDbObject* r) { return boolValue(styleOf(r).isBackwards()); }, KtCompare::Exact),
    KT_TS_ROW(
        "width", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Width"), OdResBuf::kRtDouble,
        [](OdDbObject* r) { return realValue(styleOf(r).xScale()); }, KtCompare::Real),
    KT_TS_ROW(
        "oblique", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Oblique Angle"),
        OdResBuf::kRtDouble, [](OdDbObject* r) { return realValue(styleOf(r).obliquingAngle()); },
        KtCompare::Real),
    KT_TS_ROW(
        "fontStyle", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Font Style"), OdResBuf::kRtString,
        [](OdDbObject* r) { return textValue(CKtTextStylePluginImpl::fontStyleOf(styleOf(r))); },
        KtCompare::TextNoCase),
    KT_TS_ROW(
        "annotative", QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Annotative"), OdResBuf::kDxfBool,
        [](OdDbObject* r) { return boolValue(annotative(r, false)); }, KtCompare::Exact),
    KT_TS_ROW(
        "matchOrientation",
        QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Match orientation to sheet"),
        OdResBuf::kDxfBool, [](OdDbObject* r) { return boolValue(annotative(r, true)); },
        KtCompare::Exact),
};
#undef KT_TS_ROW
enum Row {
  kName, kFont, kBigFont, kHeight, kUpsideDown, kVertical, kBackwards, kWidth, kOblique,
  kFontStyle, kAnnotative, kMatchOrientation
};

bool isStandardName(const CKtString& name) {
  return name.equalNoCase(CKtString(OdDbNames::kStandard));
}

// A typeface for a TrueType style known by its font file only: the file's base name.
OdString typefaceFromFile(const OdString& file) {
  return CKtString(QFileInfo(CKtString(file).toQString()).completeBaseName()).toOdString();
}

const std::vector<CKtStdsProperty>& textStyleProperties() { return kTextStyleProperties; }

const CKtCheckInfo kTextStyleCheck = {
    "CKtTextStylePluginImpl",
    QT_TRANSLATE_NOOP("CKtTextStylePluginImpl", "Text Styles"),
    QT_TRANSLATE_NOOP("CKtTextStylePluginImpl",
                      "Verifies that names and properties of text styles in a drawing match "
                      "those in an associated standards file."),
    "AAC6DB88-85CC-4d38-BA98-511A5845362E",
    QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "TextStyle"),
    kStyleTable,
    &textStyleProperties,
};

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtTextStylePluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtTextStylePluginImpl>, "", "")

CKtTextStylePluginImpl::CKtTextStylePluginImpl() : CKtStandardsPluginImpl(kTextStyleCheck) {}

OdSmartPtr<CKtTextStylePluginImpl> CKtTextStylePluginImpl::createObject() {
  return ktCreatePluginObject<CKtTextStylePluginImpl>();
}

CKtString CKtTextStylePluginImpl::fontStyleOf(const OdDbTextStyleTableRecord& style) {
  if (style.isShxFont()) return CKtString();
  OdString face;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  style.font(face, bold, italic, charset, pitch);
  if (bold && italic) return CKtString(L"Bold Italic");
  if (bold) return CKtString(L"Bold");
  if (italic) return CKtString(L"Italic");
  return CKtString(L"Normal");
}

bool CKtTextStylePluginImpl::isCheckable(OdDbObject* record) const {
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(record);
  return !style.isNull() && !style->isDependent() && !style->isShapeFile() &&
         !style->getName().isEmpty();
}

bool CKtTextStylePluginImpl::acceptStandardsRecord(OdDbObject* record) const {
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(record);
  return !style.isNull() && !style->isDependent() && !style->isShapeFile();
}

void CKtTextStylePluginImpl::readCache(OdDbObject* record, CKtStdsCacheRecord& base) {
  auto& cache = static_cast<TextStyleCache&>(base);
  OdString face;
  bool bold = false, italic = false;
  styleOf(record).font(face, bold, italic, cache.charset, cache.pitchAndFamily);
  cache.typeface = CKtString(face);
}

CKtTextStylePluginImpl::CandidateFilter CKtTextStylePluginImpl::candidateFilter(
    const OdSmartPtr<CKtStdsError>& error, ErrorKind kind) {
  // "Standard" is every drawing's default style: only its namesakes replace it.
  if (kind != ErrorKind::Name && isStandardName(error->objectName())) {
    static const std::string standard = odNameKey(OdDbNames::kStandard);
    return [](const CKtStdsCacheRecord& r) { return r.key == standard; };
  }
  return CKtStandardsPluginImpl::candidateFilter(error, kind);
}

bool CKtTextStylePluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString&) {
  auto& style = static_cast<OdDbTextStyleTableRecord&>(record);
  const KtValues& s = job.standard;
  OdString oldFile = style.fileName();
  OdString newFile = textOf(s[kFont]).toOdString();
  style.setFileName(newFile);
  style.setBigFontFileName(textOf(s[kBigFont]).toOdString());
  style.setTextSize(s[kHeight]->getDouble());
  style.setIsUpsideDown(s[kUpsideDown]->getBool());
  style.setIsVertical(s[kVertical]->getBool());
  style.setIsBackwards(s[kBackwards]->getBool());
  style.setXScale(s[kWidth]->getDouble());
  style.setObliquingAngle(s[kOblique]->getDouble());
  CKtObjectAnnotationContext::SetAnnotative(style.objectId(), s[kAnnotative]->getBool(),
                                            s[kMatchOrientation]->getBool());

  OdString face;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  style.font(face, bold, italic, charset, pitch);
  bool described = !face.isEmpty();
  CKtString fontStyle = textOf(s[kFontStyle]);
  if (fontStyle.isEmpty()) {
    // The standard font is an SHX font: a TrueType description left behind would still
    // draw the old typeface and keep the style non-standard.
    if (described) style.setFont(OdString(), false, false, 0, 0);
    return true;
  }
  // A new font file brings its own typeface (the old one names another font); a style
  // without one takes the standard's, which belongs to the same file.
  bool sameFile = odEqualNoCase(oldFile.utf8(), newFile.utf8());
  const auto* source = static_cast<const TextStyleCache*>(job.source);
  if (!sameFile || (face.isEmpty() && source && !source->typeface.isEmpty())) {
    face = source ? source->typeface.toOdString() : OdString();
    charset = source ? source->charset : 0;
    pitch = source ? source->pitchAndFamily : 0;
  }
  bold = fontStyle.equalNoCase(CKtString(L"Bold Italic")) || fontStyle.equalNoCase(CKtString(L"Bold"));
  italic = fontStyle.equalNoCase(CKtString(L"Bold Italic")) ||
           fontStyle.equalNoCase(CKtString(L"Italic"));
  // Bold and italic live in the description: a style known by its font file only gets one.
  if (face.isEmpty() && (bold || italic)) face = typefaceFromFile(newFile);
  if (face.isEmpty() && !described) return true;
  style.setFont(face, bold, italic, charset, pitch);
  return true;
}
