// The dimension style check plug-in: which styles take part, its candidates and its fix.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"

#include "db/OdDbAnnotative.h"
#include "db/OdDbIdMapping.h"

namespace {

// The plug-in's own texts, in a context lupdate can see.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtDimStylePluginImpl)
};

const CKtString kIso25("ISO-25");

// The style of that name in a drawing's dimension style table; null when there is none.
OdDbDimStyleTableRecordPtr styleNamed(OdDbDatabase* db, const CKtString& name) {
  if (!db) return OdDbDimStyleTableRecordPtr();
  OdSmartPtr<OdDbSymbolTable> table = db->getDimStyleTableId().openObject();
  if (table.isNull()) return OdDbDimStyleTableRecordPtr();
  return OdDbDimStyleTableRecord::cast(table->getAt(name.toOdString()).openObject());
}

OdDbDimStyleTableRecordPtr liveStyle(const OdDbObjectId& id) {
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(id.openObject());
  return style.isNull() || style->isErased() ? OdDbDimStyleTableRecordPtr() : style;
}

}  // namespace

KT_RX_DEFINE_MODULE_CLASS(CKtDimStylePluginImpl, CKtStdsPlugins, &ktCreatePlugin<CKtDimStylePluginImpl>, "", "")

OdSmartPtr<CKtDimStylePluginImpl> CKtDimStylePluginImpl::createObject() { return ktCreatePluginObject<CKtDimStylePluginImpl>(); }

const char* CKtDimStylePluginImpl::nameText() const {
  return QT_TRANSLATE_NOOP("CKtDimStylePluginImpl", "Dimension Styles");
}
const char* CKtDimStylePluginImpl::descriptionText() const {
  return QT_TRANSLATE_NOOP("CKtDimStylePluginImpl",
                           "Verifies that names and properties of dimension styles in a drawing "
                           "match those in an associated standards file.");
}
const char* CKtDimStylePluginImpl::kindWord() const {
  return QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "DimensionStyle");
}
const std::vector<CKtStdsProperty>& CKtDimStylePluginImpl::properties() const {
  return CKtDimStyleProperties::table();
}

std::vector<CompareEntry> CKtDimStylePluginImpl::compareDimStyleRecords(
    const OdSmartPtr<OdDbDimStyleTableRecord>& first,
    const OdSmartPtr<OdDbDimStyleTableRecord>& second, bool all) {
  return CKtDimStyleProperties::compare(first.get(), second.get(), all);
}

CKtString CKtDimStylePluginImpl::descriptionFor(const CKtString& key) {
  return CKtString(CKtDimStyleProperties::descriptionFor(key.toQString()));
}

CKtString CKtDimStylePluginImpl::previewName(const CKtStdsProperty& row) const {
  return descriptionFor(CKtString(row.key));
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

void CKtDimStylePluginImpl::selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) {
  // A style deleted since the check has nothing to be replaced.
  OdDbDimStyleTableRecordPtr offending = liveStyle(error->badObjectId());
  if (offending.isNull()) return;
  CKtString name(offending->getName());
  bool iso = name.equalNoCase(kIso25);
  for (DimStyleCache* r : standardRecords) {
    if (kind == ErrorKind::Name) {
      if (r->name != name) candidateRecords.append(r);
      continue;
    }
    // ISO-25 is a style of its own meaning: only its namesake replaces it.
    if (iso && !r->name.equalNoCase(kIso25)) continue;
    // Offered while there is a record to copy from, even when it equals the drawing's.
    if (!styleNamed(standardsDatabaseOf(r->standardsFile).get(), r->name).isNull()) {
      candidateRecords.append(r);
    }
  }
}

bool CKtDimStylePluginImpl::prepareFix(FixJob& job, CKtString& why) {
  m_fixSource.release();
  m_fixStandards.release();
  CKtString oldName = job.error->objectName();
  OdDbDimStyleTableRecordPtr offending = liveStyle(job.error->badObjectId());
  if (offending.isNull()) {
    why = Tr::tr("The dimension style %1 is no longer in the drawing.").arg(oldName.toQString());
    return false;
  }
  // Renamed since the check, and the standard name not there to merge into: which style
  // the user meant is no longer known.
  CKtString nowName(offending->getName());
  if (styleNamed(drawing.get(), job.standardName).isNull() && !nowName.equalNoCase(oldName)) {
    why = Tr::tr("The dimension style %1 has been renamed to %2 since the check.")
              .arg(oldName.toQString(), nowName.toQString());
    return false;
  }
  CKtString file = job.fix->standardsFile();
  OdDbDatabasePtr standards = fixStandards(job, why);
  if (standards.isNull()) return false;
  OdDbDimStyleTableRecordPtr source = styleNamed(standards.get(), job.standardName);
  if (source.isNull()) {
    why = Tr::tr("The standards file %1 has no dimension style %2.")
              .arg(file.toQString(), job.standardName.toQString());
    return false;
  }
  m_fixStandards = standards;
  m_fixSource = source;
  return true;
}

bool CKtDimStylePluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record,
                                        CKtString& why) {
  auto& style = static_cast<OdDbDimStyleTableRecord&>(record);
  // The current style is, or becomes (when the offending one was current and is merged).
  OdDbObjectId current = drawing->getDIMSTYLE();
  bool isCurrent = current == record.objectId() || current == job.error->badObjectId();
  try {
    CopyDimStyle(drawing.get(), style, *m_fixSource, isCurrent);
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
      v.id = GetRelativeId(table, v.id);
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
#define KT_DIMVAR(name, Name, type) \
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
