// The line style check plug-in: its property table and how a standards definition is taken.
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"

#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbEntity.h"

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

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtLineStylePluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtLineStylePluginImpl>, "", "")

OdSmartPtr<CKtLineStylePluginImpl> CKtLineStylePluginImpl::createObject() { return ktCreatePluginObject<CKtLineStylePluginImpl>(); }

const char* CKtLineStylePluginImpl::nameText() const {
  return QT_TRANSLATE_NOOP("CKtLineStylePluginImpl", "Line Styles");
}
const char* CKtLineStylePluginImpl::descriptionText() const {
  return QT_TRANSLATE_NOOP("CKtLineStylePluginImpl",
                           "Verifies that names and properties of line style in a drawing match "
                           "those in an associated standards file.");
}
const char* CKtLineStylePluginImpl::kindWord() const {
  return QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "LineStyle");
}
const std::vector<CKtStdsProperty>& CKtLineStylePluginImpl::properties() const {
  return kLineStyleProperties;
}

bool CKtLineStylePluginImpl::isCheckable(OdDbObject* record) const {
  OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::cast(record);
  return !lt.isNull() && !lt->isDependent();
}

bool CKtLineStylePluginImpl::acceptStandardsRecord(OdDbObject* record) const {
  return isCheckable(record);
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

bool CKtLineStylePluginImpl::prepareFix(FixJob& job, CKtString& why) {
  // Cleared first, so that a failure below cannot leave the previous fix's source for applyValues
  // to clone.
  m_fixSource.release();
  m_fixSourceId = OdDbObjectId();
  CKtString file = job.fix->standardsFile();
  OdDbDatabasePtr standards = fixStandards(job, why);
  if (standards.isNull()) return false;
  OdSmartPtr<OdDbSymbolTable> table = standards->getLinetypeTableId().openObject();
  OdDbObjectId id = table.isNull() ? OdDbObjectId() : table->getAt(job.standardName.toOdString());
  if (id.isNull()) {
    why = QCoreApplication::translate("CKtLineStylePluginImpl",
                                      "The standards file %1 no longer has %2.")
              .arg(file.toQString(), job.standardName.toQString());
    return false;
  }
  // The id belongs to the standards database, so the smart pointer is kept with it to hold that
  // database open until applyValues has cloned from it.
  m_fixSource = standards;
  m_fixSourceId = id;
  return true;
}

bool CKtLineStylePluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString&) {
  // The drawing's own built-in records are what every drawing means by these names.
  if (isBuiltIn(record.objectId())) return true;
  // The record takes the standards definition in place, keeping its id and so every user;
  // the text styles of a complex pattern are found in the drawing by name or copied in.
  if (!odEqualNoCase(record.getName().view(), job.standardName.toUtf8())) {
    // Cloning with replace pairs records by name. Without this rename the standard would arrive as
    // a second record, and the one being fixed, with its users, would keep the old pattern.
    record.setName(job.standardName.toOdString());
  }
  OdDbIdMapping map(drawing.get());
  OdDbObjectIdArray ids;
  ids.append(m_fixSourceId);
  m_fixSource->wblockCloneObjects(ids, drawing->getLinetypeTableId(), map, OdDb::kDrcReplace,
                                  false);
  // The map tells where the clone ended up. Any id other than this record's means it was not
  // replaced in place, and the fix counts as failed.
  return map.lookup(m_fixSourceId) == record.objectId();
}

void CKtLineStylePluginImpl::moveUsers(const OdDbObjectId& from, const OdDbObjectId& to) {
  if (from.isNull() || to.isNull() || from == to) return;
  drawing->redirectUsers(from, to, kEntityUsers, true);
  // The call above asks for entity users only, so layers are moved here one by one. Other kinds of
  // user fail the cast and are skipped, as are layers that depend on an external reference.
  for (const OdDbObjectId& id : drawing->usersOf(from)) {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(id.openObject());
    if (layer.isNull() || layer->isDependent()) continue;
    layer = id.openObject(OdDb::kForWrite);
    if (layer->linetypeObjectId() == from) layer->setLinetypeObjectId(to);
  }
}
