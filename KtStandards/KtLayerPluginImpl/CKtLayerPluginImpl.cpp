// The layer check plug-in.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"

#include "KtStandards/KtLineweightNames.h"
#include "db/DbReferences.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdError.h"

namespace {

OdRxObjectPtr createLayerPlugin() {
  return OdRxObjectPtr(new OdStaticRxObject<CKtLayerPluginImpl>);
}

// Property names of violations and fixes, translated in the plug-in's context.
const char* const kName = QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "Name");
const char* const kColor = QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineColor");
const char* const kWeight = QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineWeight");
const char* const kStyle = QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "LineStyle");

OdResBufPtr text(const CKtString& s) { return OdResBuf::newRb(OdResBuf::kRtString, s.toOdString()); }
OdResBufPtr colour(const OdCmColor& c) {
  OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtColor);
  rb->setColor(c);
  return rb;
}

// The name of the record a layer's linetype id opens; empty when it does not open (a
// damaged drawing), which the check then reports as a linetype difference.
CKtString linetypeNameOf(const OdDbLayerTableRecord& layer) {
  OdDbSymbolTableRecordPtr lt = OdDbSymbolTableRecord::cast(layer.linetypeObjectId().openObject());
  return lt.isNull() ? CKtString() : CKtString(lt->getName());
}

CKtString stringOf(const OdSmartPtr<OdResBuf>& rb) {
  return rb.isNull() ? CKtString() : CKtString(rb->getString());
}

OdDb::LineWeight weightOf(const OdSmartPtr<OdResBuf>& rb) {
  // Starts at Default, so that a translated "Default" the keywords miss still reads as it.
  OdDb::LineWeight w = OdDb::kLnWtByLwDefault;
  CKtString t = stringOf(rb);
  convertStringToLineweight(t, w);
  return w;
}

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtLayerPluginImpl, CKtStdsPlugins, &createLayerPlugin, "", "")

OdSmartPtr<CKtLayerPluginImpl> CKtLayerPluginImpl::createObject() {
  OdRxClass* cls = desc();
  OdRxObjectPtr obj = cls ? cls->create() : createLayerPlugin();
  return OdSmartPtr<CKtLayerPluginImpl>(static_cast<CKtLayerPluginImpl*>(obj.get()));
}

const char* CKtLayerPluginImpl::nameText() const { return QT_TRANSLATE_NOOP("CKtLayerPluginImpl", "Layers"); }
const char* CKtLayerPluginImpl::descriptionText() const {
  return QT_TRANSLATE_NOOP("CKtLayerPluginImpl",
                           "Verifies that names and properties of layers in a drawing match "
                           "those in an associated standards file.");
}
const char* CKtLayerPluginImpl::kindWord() const {
  return QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "Layer");
}

bool CKtLayerPluginImpl::isCheckable(OdDbObject* record) const {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  return !layer.isNull() && !layer->isDependent() && !layer->isHidden();
}

bool CKtLayerPluginImpl::acceptStandardsRecord(OdDbObject* record) const {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  return !layer.isNull() && !layer->isDependent();
}

LayerCache* CKtLayerPluginImpl::readCache(OdDbObject* record, const CKtString&) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  auto* c = new LayerCache;
  c->name = CKtString(layer->getName());
  c->color = layer->color();
  c->linetypeName = linetypeNameOf(*layer);
  c->lineWeight = layer->lineWeight();
  return c;
}

void CKtLayerPluginImpl::addProperties(const LayerCache& c, CKtStdsFix& fix) {
  fix.addProperty(propertyName(kName), text(c.name));
  fix.addProperty(propertyName(kColor), colour(c.color));
  fix.addProperty(propertyName(kWeight), text(ConvertLineweightToName(c.lineWeight)));
  fix.addProperty(propertyName(kStyle), text(c.linetypeName));
}

void CKtLayerPluginImpl::addProperties(OdDbObject* record, CKtStdsError& error) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  error.addProperty(propertyName(kName), text(CKtString(layer->getName())));
  error.addProperty(propertyName(kColor), colour(layer->color()));
  error.addProperty(propertyName(kWeight), text(ConvertLineweightToName(layer->lineWeight())));
  error.addProperty(propertyName(kStyle), text(linetypeNameOf(*layer)));
}

CKtLayerPluginImpl::Verdict CKtLayerPluginImpl::check(OdDbObject* record) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  if (layer.isNull()) return Verdict::Fine;
  CKtString name(layer->getName());
  LayerCache* s = findStandard(name);
  if (!s) return name.equalNoCase(CKtString(L"DefPoints")) ? Verdict::Fine : Verdict::NameViolation;
  bool same = layer->color().colorIndex() == s->color.colorIndex() &&
              linetypeNameOf(*layer).equalNoCase(s->linetypeName) &&
              layer->lineWeight() == s->lineWeight;
  return same ? Verdict::Fine : Verdict::PropertiesViolation;
}

bool CKtLayerPluginImpl::valuesDiffer(const CKtString& name, const OdResBuf* current,
                                      const OdResBuf* standard) const {
  if (!current || !standard) return current != standard && name != CKtString(propertyName(kName));
  if (name == CKtString(propertyName(kWeight))) {
    return CKtString(current->getString()).compareNoCase(CKtString(standard->getString())) != 0;
  }
  if (name == CKtString(propertyName(kStyle))) return current->getString() != standard->getString();
  if (name == CKtString(propertyName(kColor))) return current->getColor() != standard->getColor();
  return false;
}

void CKtLayerPluginImpl::selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) {
  CKtString errName = stringOf(error->property(propertyName(kName)));
  if (kind == ErrorKind::Name) {
    for (LayerCache* r : standardRecords) {
      if (r->name != errName && !r->name.equalNoCase(CKtString(L"Defpoints"))) {
        candidateRecords.append(r);
      }
    }
    return;
  }
  OdDb::LineWeight errWeight = weightOf(error->property(propertyName(kWeight)));
  OdSmartPtr<OdResBuf> colorRb = error->property(propertyName(kColor));
  OdCmColor errColor = colorRb.isNull() ? OdCmColor() : colorRb->getColor();
  CKtString errStyle = stringOf(error->property(propertyName(kStyle)));
  for (LayerCache* r : standardRecords) {
    if (errName == CKtString(L"0") && r->name != CKtString(L"0")) continue;
    if (errName == CKtString(L"Defpoints") && r->name != CKtString(L"Defpoints")) continue;
    if (errColor != r->color || !errStyle.equalNoCase(r->linetypeName) || errWeight != r->lineWeight) {
      candidateRecords.append(r);
    }
  }
}

OdDbObjectId CKtLayerPluginImpl::linetypeFor(const CKtString& name, const CKtString& file,
                                             bool& abort) {
  abort = false;
  OdSmartPtr<OdDbSymbolTable> table = drawing->getLinetypeTableId().openObject(OdDb::kForWrite);
  OdDbObjectId id = table->getAt(name.toOdString());
  if (!id.isNull()) return id;
  CKtString linFile(drawing->getMEASUREMENT() == OdDb::kEnglish ? L"inch.lin" : L"mm.lin");
  CKtString path = linFile;
  if (CKtSystemServices* s = GetKtSystemServices()) s->findFile(linFile, 0, drawing, 0, path);
  try {
    drawing->loadLineTypeFile(name.toOdString(), path.toOdString());
  } catch (const OdError& e) {
    // A linetype file without the linetype (or no linetype file at all): the standards
    // drawing defines it, so it is copied from there.
    if (e.code() == eUndefinedLineType || e.code() == eFileNotFound) {
      OdDbDatabasePtr standards = standardsDatabaseOf(file);
      if (standards.isNull()) {
        abort = true;
        return OdDbObjectId();
      }
      OdSmartPtr<OdDbSymbolTable> st = standards->getLinetypeTableId().openObject();
      OdDbObjectId src = st->getAt(name.toOdString());
      if (!src.isNull()) {
        OdDbIdMapping map(drawing.get());
        OdDbObjectIdArray ids;
        ids.append(src);
        standards->wblockCloneObjects(ids, drawing->getLinetypeTableId(), map,
                                      OdDb::kDrcReplace, false);
      }
    }
  }
  return table->getAt(name.toOdString());
}

void CKtLayerPluginImpl::FixError(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                                  CKtString& message) {
  message = CKtString();
  if (error.isNull() || drawing.isNull()) return;
  if (fix.isNull()) fix = GetRecommendedFix(error);
  OdSmartPtr<OdResBuf> colorRb = fix->property(propertyName(kColor));
  OdSmartPtr<OdResBuf> weightRb = fix->property(propertyName(kWeight));
  OdSmartPtr<OdResBuf> nameRb = fix->property(propertyName(kName));
  OdSmartPtr<OdResBuf> styleRb = fix->property(propertyName(kStyle));
  if (colorRb.isNull() || weightRb.isNull() || nameRb.isNull() || styleRb.isNull()) return;
  OdCmColor color = colorRb->getColor();
  OdDb::LineWeight weight = weightOf(weightRb);
  CKtString standardName = stringOf(nameRb);
  bool abort = false;
  OdDbObjectId linetype = linetypeFor(stringOf(styleRb), fix->standardsFile(), abort);
  if (abort) return;

  OdSmartPtr<OdDbSymbolTable> layers = drawing->getLayerTableId().openObject(OdDb::kForWrite);
  CKtString oldName = error->objectName();
  auto applyTo = [&](OdDbLayerTableRecord& layer) {
    layer.setColor(color);
    layer.setLineWeight(weight);
    if (!linetype.isNull()) layer.setLinetypeObjectId(linetype);
  };
  OdDbObjectId target = layers->getAt(standardName.toOdString());
  if (!target.isNull()) {
    OdDbLayerTableRecordPtr layer = target.openObject(OdDb::kForWrite);
    if (!layer.isNull()) applyTo(*layer);
  } else {
    OdDbObjectId oldId = layers->getAt(oldName.toOdString());
    OdDbLayerTableRecordPtr layer = oldId.openObject(OdDb::kForWrite);
    if (layer.isNull()) return;
    applyTo(*layer);
    layer->setName(standardName.toOdString());
    return;
  }
  OdDbObjectId oldId = layers->getAt(oldName.toOdString());
  // Moving a layer's objects onto the layer itself would only rewrite them.
  if (!oldId.isNull() && oldId != target && !oldId.openObject(OdDb::kForWrite).isNull()) {
    moveObjects(error, target);
  }
  if (!oldId.isNull() && drawing->getCLAYER() == oldId) drawing->setCLAYER(target);
  if (oldName.equalNoCase(standardName)) return;
  OdDbObjectIdArray purge;
  if (!oldId.isNull()) purge.append(oldId);
  OdSmartPtr<OdDbSymbolTable> linetypes = drawing->getLinetypeTableId().openObject();
  OdDbObjectId oldLinetype =
      linetypes->getAt(stringOf(error->property(propertyName(kStyle))).toOdString());
  if (!oldLinetype.isNull()) purge.append(oldLinetype);
  drawing->purge(purge);
  for (const OdDbObjectId& id : purge) {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite));
    if (!rec.isNull() && !rec->isDependent()) rec->erase(true);
  }
}

void CKtLayerPluginImpl::moveObjects(OdSmartPtr<CKtStdsError> error, OdDbObjectId target) {
  OdSmartPtr<OdDbSymbolTable> blocks = drawing->getBlockTableId().openObject();
  OdDbObjectId bad = error->badObjectId();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::cast(it->getRecord());
    if (btr.isNull() || btr->isFromExternalReference()) continue;
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      // Only entities on the layer are opened: the others would be opened for nothing.
      if (!odDbRefersTo(e->objectId(), bad)) continue;
      OdDbEntityPtr ent = e->entity(OdDb::kForWrite);
      if (!ent.isNull() && ent->isWriteEnabled() && ent->layerId() == bad) ent->setLayer(target, true);
    }
  }
}
