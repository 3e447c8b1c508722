// The layer check plug-in: its property table, its special names and its linetype source.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"

#include "KtStandards/KtLineweightNames.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbStandardNames.h"
#include "kernel/CKtSystemServices.h"

using namespace kt::stds;

namespace {

OdDbLayerTableRecord& layerOf(OdDbObject* record) {
  return static_cast<OdDbLayerTableRecord&>(*record);
}

// The name of the record a layer's linetype id opens; empty when it does not open (a
// damaged drawing), which the check then reports as a linetype difference.
CKtString linetypeNameOf(const OdDbLayerTableRecord& layer) {
  OdDbSymbolTableRecordPtr lt = OdDbSymbolTableRecord::cast(layer.linetypeObjectId().openObject());
  return lt.isNull() ? CKtString() : CKtString(lt->getName());
}

const std::vector<CKtStdsProperty> kLayerProperties = {
    {"name", QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "Name"), OdResBuf::kRtString,
     [](OdDbObject* r) { return textValue(layerOf(r).getName()); }, KtCompare::Never,
     KtCompare::Never, KtCompare::Never},
    // Detection tells colours apart by index only; offering and the preview take them whole.
    {"color", QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineColor"), OdResBuf::kRtColor,
     [](OdDbObject* r) { return colorValue(layerOf(r).color()); }, KtCompare::ColorIndex,
     KtCompare::Exact, KtCompare::Exact},
    {"lineweight", QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineWeight"), OdResBuf::kRtString,
     [](OdDbObject* r) { return textValue(ConvertLineweightToName(layerOf(r).lineWeight())); },
     KtCompare::TextNoCase, KtCompare::TextNoCase, KtCompare::TextNoCase},
    // The preview shows a linetype whose name differs only in case: the fix writes it.
    {"linetype", QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineStyle"), OdResBuf::kRtString,
     [](OdDbObject* r) { return textValue(linetypeNameOf(layerOf(r))); }, KtCompare::TextNoCase,
     KtCompare::TextNoCase, KtCompare::Exact},
};
enum Row { kName, kColor, kWeight, kLinetype };

bool isDefpoints(const CKtString& name) { return name.equalNoCase(CKtString(OdDbNames::kDefpoints)); }

const std::vector<CKtStdsProperty>& layerProperties() { return kLayerProperties; }

const CKtCheckInfo kLayerCheck = {
    "CKtLayerPluginImpl",
    QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "Layers"),
    QT_TRANSLATE_NOOP("CKtLayerPluginImpl",
                      "Verifies that names and properties of layers in a drawing match those in "
                      "an associated standards file."),
    "E81A7EB1-A22C-4bd4-96F8-725D0798DE29",
    QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "Layer"),
    kLayerTable,
    &layerProperties,
};

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtLayerPluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtLayerPluginImpl>, "", "")

CKtLayerPluginImpl::CKtLayerPluginImpl() : CKtStandardsPluginImpl(kLayerCheck) {}

OdSmartPtr<CKtLayerPluginImpl> CKtLayerPluginImpl::createObject() {
  return ktCreatePluginObject<CKtLayerPluginImpl>();
}

bool CKtLayerPluginImpl::isCheckable(OdDbObject* record) const {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  return !layer.isNull() && !layer->isDependent() && !layer->isHidden();
}

bool CKtLayerPluginImpl::acceptStandardsRecord(OdDbObject* record) const {
  return CKtStandardsPluginImpl::isCheckable(record);
}

bool CKtLayerPluginImpl::exemptName(const CKtString& name) const { return isDefpoints(name); }

CKtLayerPluginImpl::CandidateFilter CKtLayerPluginImpl::candidateFilter(
    const OdSmartPtr<CKtStdsError>& error, ErrorKind kind) {
  static const std::string defpoints = odNameKey(OdDbNames::kDefpoints);
  CKtString name = error->objectName();
  if (kind == ErrorKind::Name) {
    return [name](const CKtStdsCacheRecord& r) { return r.name != name && r.key != defpoints; };
  }
  // Layer 0 and Defpoints have a meaning of their own: only their namesakes replace them.
  for (const char* special : {OdDbNames::kLayerZero, OdDbNames::kDefpoints}) {
    CKtString exact(special);
    if (name == exact) return [exact](const CKtStdsCacheRecord& r) { return r.name == exact; };
  }
  return CandidateFilter();
}

bool CKtLayerPluginImpl::prepareFix(FixJob& job, CKtString& why) {
  CKtString name = textOf(job.standard[kLinetype]);
  OdSmartPtr<OdDbSymbolTable> table = drawing->getLinetypeTableId().openObject(OdDb::kForWrite);
  job.prepared = table->getAt(name.toOdString());
  if (!job.prepared.isNull()) return true;
  // The standards drawing's definition is the standard one; a host linetype file of the same
  // name may define another pattern (inch.lin's and mm.lin's DASHED differ from an office's).
  OdDbDatabasePtr standards = fixStandards(job, why);
  if (standards.isNull()) return false;
  OdSmartPtr<OdDbSymbolTable> st = standards->getLinetypeTableId().openObject();
  OdDbObjectId src = st.isNull() ? OdDbObjectId() : st->getAt(name.toOdString());
  if (!src.isNull()) {
    OdDbIdMapping map(drawing.get());
    OdDbObjectIdArray ids;
    ids.append(src);
    standards->wblockCloneObjects(ids, drawing->getLinetypeTableId(), map, OdDb::kDrcReplace, false);
  } else {
    CKtString linFile(drawing->getMEASUREMENT() == OdDb::kEnglish ? L"inch.lin" : L"mm.lin");
    CKtString path = linFile;
    if (CKtSystemServices* s = GetKtSystemServices()) s->findFile(linFile, 0, drawing, 0, path);
    try {
      drawing->loadLineTypeFile(name.toOdString(), path.toOdString());
    } catch (const OdError&) {
      // Reported below as a linetype that cannot be had.
    }
  }
  job.prepared = table->getAt(name.toOdString());
  if (!job.prepared.isNull()) return true;
  why = checkText(QT_TRANSLATE_NOOP(
                      "CKtLayerPluginImpl",
                      "The linetype %1 is neither in the standards file nor in a linetype file."))
            .arg(name.toQString());
  return false;
}

bool CKtLayerPluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString&) {
  auto& layer = static_cast<OdDbLayerTableRecord&>(record);
  layer.setColor(job.standard[kColor]->getColor());
  // Starts at Default, so that a translated "Default" the keywords miss still reads as it.
  OdDb::LineWeight weight = OdDb::kLnWtByLwDefault;
  CKtString weightName = textOf(job.standard[kWeight]);
  convertStringToLineweight(weightName, weight);
  layer.setLineWeight(weight);
  layer.setLinetypeObjectId(job.prepared);
  return true;
}

void CKtLayerPluginImpl::addPurgeCandidates(const FixJob& job, OdDbObjectIdArray& ids) {
  OdSmartPtr<OdDbSymbolTable> linetypes = drawing->getLinetypeTableId().openObject();
  CKtString oldLinetype =
      textOf(job.error->property(checkText(kLayerProperties[kLinetype].label)));
  OdDbObjectId id = linetypes->getAt(oldLinetype.toOdString());
  if (!id.isNull()) ids.append(id);
}
