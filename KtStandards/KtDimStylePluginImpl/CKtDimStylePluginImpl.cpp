// The dimension style check plug-in: which styles take part, its candidates and its fix.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"

#include "db/OdDbAnnotative.h"
#include "db/OdDbIdMapping.h"

namespace {

const CKtString kIso25("ISO-25");

// The style of that name in a drawing's dimension style table; null when there is none.
OdDbDimStyleTableRecordPtr styleNamed(OdDbDatabase* db, const CKtString& name) {
  if (!db) return OdDbDimStyleTableRecordPtr();
  OdSmartPtr<OdDbSymbolTable> table = db->getDimStyleTableId().openObject();
  if (table.isNull()) return OdDbDimStyleTableRecordPtr();
  return OdDbDimStyleTableRecord::cast(table->getAt(name.toOdString()).openObject());
}

// A record of the drawing found for a standards record by a name that differs only in
// letter case takes the standard's spelling: the reference then reads as the standard's.
// Records of external references keep theirs.
void takeSpelling(const OdDbObjectId& record, const OdDbObjectId& standard) {
  if (record.isNull() || record == standard) return;
  OdDbSymbolTableRecordPtr want = OdDbSymbolTableRecord::cast(standard.openObject());
  OdDbSymbolTableRecordPtr have = OdDbSymbolTableRecord::cast(record.openObject());
  if (want.isNull() || have.isNull() || have->isDependent()) return;
  OdString name = want->getName();
  if (have->getName() == name || !odEqualNoCase(have->getName().view(), name.view())) return;
  have = record.openObject(OdDb::kForWrite);
  have->setName(name);
}

OdDbDimStyleTableRecordPtr liveStyle(const OdDbObjectId& id) {
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(id.openObject());
  return style.isNull() || style->isErased() ? OdDbDimStyleTableRecordPtr() : style;
}

const std::vector<CKtStdsProperty>& dimStyleProperties() { return CKtDimStyleProperties::table(); }

const CKtCheckInfo kDimStyleCheck = {
    "CKtDimStylePluginImpl",
    QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dimension Styles"),
    QT_TRANSLATE_NOOP("CKtDimStylePluginImpl",
                      "Verifies that names and properties of dimension styles in a drawing "
                      "match those in an associated standards file."),
    "4396F213-94B2-44ed-98BC-777707D15528",
    QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "DimensionStyle"),
    kDimstyleTable,
    &dimStyleProperties,
    KtFixStrategy::ApplyValues,
    kEntityUsers,
    true,  // values under the variables' names, the preview in table order
};

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtDimStylePluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtDimStylePluginImpl>, "", "")

CKtDimStylePluginImpl::CKtDimStylePluginImpl() : CKtStandardsPluginImpl(kDimStyleCheck) {}

OdSmartPtr<CKtDimStylePluginImpl> CKtDimStylePluginImpl::createObject() {
  return ktCreatePluginObject<CKtDimStylePluginImpl>();
}

std::vector<CompareEntry> CKtDimStylePluginImpl::compareDimStyleRecords(
    const OdSmartPtr<OdDbDimStyleTableRecord>& first,
    const OdSmartPtr<OdDbDimStyleTableRecord>& second, bool all) {
  return CKtDimStyleProperties::compare(first.get(), second.get(), all);
}

CKtString CKtDimStylePluginImpl::descriptionFor(const CKtString& key) {
  return CKtString(CKtDimStyleProperties::descriptionFor(key.toQString()));
}

bool CKtDimStylePluginImpl::isSubStyleName(const CKtString& name) {
  QString n = name.toQString();
  return n.size() >= 2 && n.at(n.size() - 2) == QLatin1Char('$') &&
         QStringLiteral("023467").contains(n.back());
}

bool CKtDimStylePluginImpl::isCheckable(OdDbObject* record) const {
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(record);
  return !style.isNull() && !style->isDependent() && !isSubStyleName(CKtString(style->getName()));
}

CKtDimStylePluginImpl::CandidateFilter CKtDimStylePluginImpl::candidateFilter(
    const OdSmartPtr<CKtStdsError>& error, ErrorKind kind) {
  // A style deleted since the check has nothing to be replaced.
  OdDbDimStyleTableRecordPtr offending = liveStyle(error->badObjectId());
  if (offending.isNull()) return [](const CKtStdsCacheRecord&) { return false; };
  CKtString name(offending->getName());
  if (kind == ErrorKind::Name) {
    return [name](const CKtStdsCacheRecord& r) { return r.name != name; };
  }
  // ISO-25 is a style of its own meaning: only its namesake replaces it. Every row offers
  // nothing by its values: a namesake is offered even when it equals the drawing's.
  if (name.equalNoCase(kIso25)) {
    static const std::string iso = odNameKey("ISO-25");
    return [](const CKtStdsCacheRecord& r) { return r.key == iso; };
  }
  return CandidateFilter();
}

bool CKtDimStylePluginImpl::prepareFix(FixJob& job, CKtString& why) {
  CKtString oldName = job.error->objectName();
  OdDbDimStyleTableRecordPtr offending = liveStyle(job.error->badObjectId());
  if (offending.isNull()) {
    why = checkText(QT_TRANSLATE_NOOP("CKtDimStylePluginImpl",
                                      "The dimension style %1 is no longer in the drawing."))
              .arg(oldName.toQString());
    return false;
  }
  // Renamed since the check, and the standard name not there to merge into: which style
  // the user meant is no longer known.
  CKtString nowName(offending->getName());
  if (styleNamed(drawing.get(), job.standardName).isNull() && !nowName.equalNoCase(oldName)) {
    why = checkText(QT_TRANSLATE_NOOP("CKtDimStylePluginImpl",
                                      "The dimension style %1 has been renamed to %2 since the "
                                      "check."))
              .arg(oldName.toQString(), nowName.toQString());
    return false;
  }
  // The values are copied from the standards style itself (its references by name).
  return standardsRecordOf(job, why);
}

bool CKtDimStylePluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record,
                                        CKtString& why) {
  auto& style = static_cast<OdDbDimStyleTableRecord&>(record);
  // The current style is, or becomes (when the offending one was current and is merged).
  OdDbObjectId current = drawing->getDIMSTYLE();
  bool isCurrent = current == record.objectId() || current == job.error->badObjectId();
  OdDbDimStyleTableRecordPtr source = liveStyle(job.sourceRecord);
  if (source.isNull()) return false;  // standardsRecordOf found a dimension style
  try {
    CopyDimStyle(drawing.get(), style, *source, isCurrent);
  } catch (const OdError& e) {
    why = CKtString(e.description());
    return false;
  }
  return true;
}

void CKtDimStylePluginImpl::CopyDimStyle(OdDbDatabase* drawing,
                                         OdDbDimStyleTableRecord& destination,
                                         const OdDbDimStyleTableRecord& source, bool current) {
  using kt::dimvars::Kind;
  std::size_t n = 0;
  const kt::dimvars::Def* defs = kt::dimvars::table(n);
  OdSmartPtr<OdDbSymbolTable> blocks = drawing->getBlockTableId().openObject();
  OdSmartPtr<OdDbSymbolTable> styles = drawing->getTextStyleTableId().openObject();
  OdSmartPtr<OdDbSymbolTable> linetypes = drawing->getLinetypeTableId().openObject();
  for (std::size_t i = 0; i < n; ++i) {
    const kt::dimvars::Def& d = defs[i];
    kt::dimvars::Value v = source.value(d);
    if (CKtDimStyleProperties::isReference(d) && !v.id.isNull()) {
      OdDbSymbolTable& table = d.kind == Kind::Block       ? *blocks
                               : d.kind == Kind::TextStyle ? *styles
                                                           : *linetypes;
      OdDbObjectId standard = v.id;
      v.id = GetRelativeId(table, standard);
      takeSpelling(v.id, standard);
      // What can be neither found nor brought in falls back to the drawing's default:
      // the default arrow, the Standard text style, the by-block linetype.
      if (v.id.isNull() && d.kind == Kind::TextStyle) v.id = styles->getAt("Standard");
      if (v.id.isNull() && d.kind == Kind::Linetype) v.id = linetypes->getAt("ByBlock");
    }
    destination.setValue(d, v);
  }
  bool matchOrientation = false;
  bool annotative = odDbIsAnnotative(source, &matchOrientation);
  odDbSetAnnotative(destination, annotative, matchOrientation);
  if (!current) return;
#define KT_DIMVAR(name, Name, type, ...) \
  if (drawing->get##Name() != destination.name()) drawing->set##Name(destination.name());
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
}

OdDbObjectId CKtDimStylePluginImpl::GetRelativeId(OdDbSymbolTable& table,
                                                  const OdDbObjectId& sourceId) {
  OdDbSymbolTableRecordPtr source = OdDbSymbolTableRecord::cast(sourceId.openObject());
  if (source.isNull() || source->isErased()) return OdDbObjectId();
  OdDbDatabase* dest = table.database();
  if (sourceId.database() == dest) return sourceId;
  OdDbObjectId found = table.getAt(source->getName());
  if (!found.isNull()) return found;
  OdDbIdMapping map(dest);
  OdDbObjectIdArray ids;
  ids.append(sourceId);
  try {
    // Ignore: what the clone refers to and the drawing has (a layer of an arrow block's
    // entities) stays the drawing's own.
    sourceId.database()->wblockCloneObjects(ids, table.objectId(), map, OdDb::kDrcIgnore, false);
  } catch (const OdError&) {
    return OdDbObjectId();
  }
  OdDbObjectId clone = map.lookup(sourceId);
  return !clone.isNull() && clone.database() == dest ? clone : OdDbObjectId();
}
