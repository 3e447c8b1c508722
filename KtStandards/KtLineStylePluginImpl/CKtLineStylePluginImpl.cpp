// The line style check plug-in: its property table and how a standards definition is taken.
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"

#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbStandardNames.h"

#include <QStringList>

using namespace kt::stds;

namespace {

// Checks linetypes by name, dash count and pattern length, and brings one into line by cloning the
// standards definition over it. A fix takes two calls in a fixed order: prepareFix finds the
// standards record and leaves it in m_fixSource and m_fixSourceId, then applyValues clones from
// there into the drawing. moveUsers leaves definitions alone and points entities and layers at
// another linetype instead. The drawing's built-in linetypes are neither audited nor overwritten.
OdDbLinetypeTableRecord& linetypeOf(OdDbObject* record) {
  return static_cast<OdDbLinetypeTableRecord&>(*record);
}

constexpr double kPatternTolerance = 1e-10;

// The three rules of a row serve detection, offering and the preview, in that order. The name is
// never compared in detection, so a difference in case alone is no error.
const std::vector<CKtStdsProperty> kLineStyleProperties = {
    // The name is looked up ignoring case; a candidate of another name is a preview row.
    {"name", QT_TRANSLATE_NOOP("CKtLineStylePluginImpl", "Name"), OdResBuf::kRtString,
     [](OdDbObject* r) { return textValue(linetypeOf(r).getName()); }, KtCompare::Never,
     KtCompare::TextNoCase, KtCompare::TextNoCase},
    {"dashes", QT_TRANSLATE_NOOP("CKtLineStylePluginImpl", "Dashes"), OdResBuf::kRtInt32,
     [](OdDbObject* r) { return int32Value(linetypeOf(r).numDashes()); }, KtCompare::Exact,
     KtCompare::Exact, KtCompare::Exact},
    {"patternLength", QT_TRANSLATE_NOOP("CKtLineStylePluginImpl", "Pattern Length"),
     OdResBuf::kRtDouble, [](OdDbObject* r) { return realValue(linetypeOf(r).patternLength()); },
     KtCompare::Real, KtCompare::Real, KtCompare::Real, kPatternTolerance},
};

const std::vector<CKtStdsProperty>& lineStyleProperties() { return kLineStyleProperties; }

const CKtCheckInfo kLineStyleCheck = {
    "CKtLineStylePluginImpl",
    QT_TRANSLATE_NOOP("CKtLineStylePluginImpl", "Line Styles"),
    QT_TRANSLATE_NOOP("CKtLineStylePluginImpl",
                      "Verifies that names and properties of line style in a drawing match "
                      "those in an associated standards file."),
    "6AA1E422-764F-4b58-83DE-69F5897B7D78",
    QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "LineStyle"),
    kLtypeTable,
    &lineStyleProperties,
    KtFixStrategy::CopyStandardsRecord,
};

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtLineStylePluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtLineStylePluginImpl>, "", "")

CKtLineStylePluginImpl::CKtLineStylePluginImpl() : CKtStandardsPluginImpl(kLineStyleCheck) {}

OdSmartPtr<CKtLineStylePluginImpl> CKtLineStylePluginImpl::createObject() {
  return ktCreatePluginObject<CKtLineStylePluginImpl>();
}

bool CKtLineStylePluginImpl::isAudited(OdDbObject* record) const {
  return !isBuiltIn(record->objectId());
}

// Compares ids, not names, against the current drawing, so `drawing` must be set; a record of a
// standards drawing never counts as built in, even one called Continuous.
bool CKtLineStylePluginImpl::isBuiltIn(const OdDbObjectId& id) const {
  return id == drawing->getLinetypeByLayerId() || id == drawing->getLinetypeByBlockId() ||
         id == drawing->getLinetypeContinuousId();
}

bool CKtLineStylePluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record,
                                         CKtString& why) {
  if (isBuiltIn(record.objectId())) return true;
  return CKtStandardsPluginImpl::applyValues(job, record, why);
}

namespace {

bool usedByLayer(OdDbDatabase* db, const OdDbObjectId& linetype) {
  for (const OdDbObjectId& id : db->usersOf(linetype)) {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(id.openObject());
    if (!layer.isNull() && layer->linetypeObjectId() == linetype) return true;
  }
  return false;
}

}  // namespace

CKtLineStylePluginImpl::CandidateFilter CKtLineStylePluginImpl::candidateFilter(
    const OdSmartPtr<CKtStdsError>& error, ErrorKind kind) {
  CandidateFilter base = CKtStandardsPluginImpl::candidateFilter(error, kind);
  if (!usedByLayer(drawing.get(), error->badObjectId())) return base;
  static const std::string byLayer = odNameKey(OdDbNames::kByLayer);
  static const std::string byBlock = odNameKey(OdDbNames::kByBlock);
  return [base](const CKtStdsCacheRecord& r) {
    return r.key != byLayer && r.key != byBlock && (!base || base(r));
  };
}

void CKtLineStylePluginImpl::moveUsers(FixJob& job, const OdDbObjectId& from,
                                       const OdDbObjectId& to) {
  if (from.isNull() || to.isNull() || from == to) return;
  drawing->redirectUsers(from, to, kEntityUsers, true);
  bool notForLayers =
      to == drawing->getLinetypeByLayerId() || to == drawing->getLinetypeByBlockId();
  OdDbObjectId layerTo = notForLayers ? drawing->getLinetypeContinuousId() : to;
  QStringList continuous;
  for (const OdDbObjectId& id : drawing->usersOf(from)) {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(id.openObject());
    if (layer.isNull() || layer->isDependent() || layer->linetypeObjectId() != from) continue;
    layer = id.openObject(OdDb::kForWrite);
    layer->setLinetypeObjectId(layerTo);
    if (notForLayers) continuous << CKtString(layer->getName()).toQString();
  }
  if (continuous.isEmpty()) return;
  OdDbSymbolTableRecordPtr target = OdDbSymbolTableRecord::cast(to.openObject());
  job.note = CKtString(
      checkText(QT_TRANSLATE_NOOP(
                    "CKtLineStylePluginImpl",
                    "A layer's linetype cannot be %1: layers %2 now use Continuous."))
          .arg(CKtString(target->getName()).toQString(),
               continuous.join(QStringLiteral(", "))));
}
