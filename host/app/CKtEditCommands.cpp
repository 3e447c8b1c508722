// Editing commands on whole records.
#include "app/CKtEditCommands.h"

#include "app/CKtRecordTools.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdError.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace kt::app;

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  // Gives Tr a static tr() whose context is the literal CKtEditCommands, so the free functions
  // here and the command classes find their texts in the same place.
  Q_DECLARE_TR_FUNCTIONS(CKtEditCommands)
};

// Why a record keeps its name; empty when it may be renamed.
QString renameProblem(OdDbDatabase* db, const OdDbObjectId& id) {
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject());
  QString name = CKtString(rec->getName()).toQString();
  if (rec->isDependent()) return Tr::tr("Records of external references cannot be renamed.");
  // Layer 0 and the three built-in linetypes are recognised by id, so the spelling of their names
  // does not matter. The leading asterisk covers reserved block names such as *Model_Space.
  if (id == db->getLayerZeroId() || id == db->getLinetypeByLayerId() ||
      id == db->getLinetypeByBlockId() || id == db->getLinetypeContinuousId() ||
      name.startsWith(QLatin1Char('*'))) {
    return Tr::tr("\"%1\" cannot be renamed.").arg(name);
  }
  return QString();
}

}  // namespace

// Works in three steps: the keyword picks a symbol table, the first loop finds a record in it that
// may be renamed, and the second loop finds a name that is free in that same table. The record is
// written to only at the very end, so giving up at any prompt leaves the drawing as it was.
int CKtCommandRename::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  QString kind;
  int status = CKtPrompts::askKeyword(
      context, Tr::tr("Enter object type to rename [Block/Dimstyle/LAyer/LType/Style]:"),
      {QStringLiteral("Block"), QStringLiteral("Dimstyle"), QStringLiteral("LAyer"),
       QStringLiteral("LType"), QStringLiteral("Style")},
      kind, false);
  if (status != kKtCmdNormal) return status;
  // The comparisons use the full keywords exactly as they are spelled in the list above. Style has
  // no test of its own and is the final fallback, so a keyword added to the list needs its own
  // branch here or it would rename text styles.
  OdDbObjectId tableId = kind == QLatin1String("Block")      ? db->getBlockTableId()
                         : kind == QLatin1String("Dimstyle") ? db->getDimStyleTableId()
                         : kind == QLatin1String("LAyer")    ? db->getLayerTableId()
                         : kind == QLatin1String("LType")    ? db->getLinetypeTableId()
                                                             : db->getTextStyleTableId();
  OdDbObjectId id;
  for (;;) {
    QString name;
    status = CKtPrompts::askString(context, Tr::tr("Old name:"), name, false);
    if (status != kKtCmdNormal) return status;
    id = symbolTable(tableId)->getAt(CKtString(name.trimmed()).toOdString());
    // The null test must come first, since renameProblem() opens the record behind the id.
    QString problem =
        id.isNull() ? Tr::tr("Cannot find \"%1\".").arg(name.trimmed()) : renameProblem(db, id);
    if (problem.isEmpty()) break;
    // As used here, reject() reports the problem and tells whether to ask again: true repeats the
    // loop, false ends the command with an error.
    if (!CKtPrompts::reject(context, problem)) return kKtCmdError;
  }
  for (;;) {
    QString name;
    status = CKtPrompts::askString(context, Tr::tr("New name:"), name, false);
    if (status != kKtCmdNormal) return status;
    name = name.trimmed();
    OdDbObjectId other = symbolTable(tableId)->getAt(CKtString(name).toOdString());
    // Finding the record itself under the new name is no clash. Where the lookup ignores case,
    // "walls" can therefore become "Walls", while the name of another record in the table is
    // refused.
    QString problem = !isValidRecordName(name) ? Tr::tr("Invalid name \"%1\".").arg(name)
                      : (!other.isNull() && other != id)
                          ? Tr::tr("\"%1\" already exists.").arg(name)
                          : QString();
    if (problem.isEmpty()) {
      OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite));
      rec->setName(CKtString(name).toOdString());
      return kKtCmdNormal;
    }
    if (!CKtPrompts::reject(context, problem)) return kKtCmdError;
  }
}

// Repeats passes over the chosen tables until one erases nothing. Each pass matches the names
// afresh, drops records of external references, lets the database strike out those still in use
// and erases what is left.
int CKtCommandPurge::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  QString kind;
  int status = CKtPrompts::askKeyword(
      context,
      Tr::tr("Enter type of unused objects to purge [Blocks/Dimstyles/LAyers/LTypes/STyles/All]:"),
      {QStringLiteral("Blocks"), QStringLiteral("Dimstyles"), QStringLiteral("LAyers"),
       QStringLiteral("LTypes"), QStringLiteral("STyles"), QStringLiteral("All")},
      kind, false);
  if (status != kKtCmdNormal) return status;
  QString answer;
  status = CKtPrompts::askString(context, Tr::tr("Names to purge <*>:"), answer, true);
  if (status != kKtCmdNormal) return status;
  QStringList patterns = CKtPrompts::splitNames(answer);
  // An empty answer means the default shown in the prompt, every name.
  if (patterns.isEmpty()) patterns << QStringLiteral("*");

  // The order lets one pass do much of the work: blocks go before the layers, linetypes and text
  // styles their entities use, and dimension styles go before text styles.
  QList<OdDbObjectId> tables;
  bool all = kind == QLatin1String("All");
  if (all || kind == QLatin1String("Blocks")) tables << db->getBlockTableId();
  if (all || kind == QLatin1String("Dimstyles")) tables << db->getDimStyleTableId();
  if (all || kind == QLatin1String("LAyers")) tables << db->getLayerTableId();
  if (all || kind == QLatin1String("LTypes")) tables << db->getLinetypeTableId();
  if (all || kind == QLatin1String("STyles")) tables << db->getTextStyleTableId();

  int purged = 0;
  // One pass may not be enough. If an unused dimension style names an arrow block, pass 1 keeps
  // the block, because the style still refers to it when blocks are handled, and then erases the
  // style; pass 2 erases the block, and pass 3 finds nothing and ends the loop.
  for (bool more = true; more;) {
    more = false;
    for (const OdDbObjectId& t : tables) {
      // matchRecords() needs somewhere to put the names it did not find, but they are not
      // reported: a pattern without a match simply purges nothing.
      QStringList missing;
      QList<OdDbObjectId> matched = matchRecords(symbolTable(t).get(), patterns, missing);
      OdDbObjectIdArray ids;
      for (const OdDbObjectId& id : matched) {
        OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject());
        if (!rec.isNull() && !rec->isDependent()) ids.append(id);
      }
      // Narrows ids in place to the records that nothing refers to. The loop below relies on this
      // and does no check for references of its own.
      db->purge(ids);
      for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr obj = id.openObject(OdDb::kForWrite);
        if (obj.isNull()) continue;
        try {
          obj->erase();
          ++purged;
          // Set only after erase() has succeeded. A record that refuses to be erased therefore
          // cannot keep the outer loop running, and each further pass is paid for by at least one
          // record gone.
          more = true;
        } catch (const OdError&) {
          // Records the drawing cannot do without stay; purge() usually keeps them out.
        }
      }
    }
  }
  message(QCoreApplication::translate("CKtEditCommands", "%n record(s) purged.", nullptr, purged));
  return kKtCmdNormal;
}

// Reads the other drawing into a database of its own, settles the block name, brings over the
// style tables and the model space if that name is new, and finally places one reference in this
// drawing's model space. The file is read before the name is asked for, so an unreadable one ends
// the command early.
int CKtCommandInsert::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  CKtSystemServices* services = GetKtSystemServices();
  QString file;
  int status = CKtPrompts::askString(context, Tr::tr("Drawing file to insert:"), file, false);
  if (status != kKtCmdNormal) return status;
  file = file.trimmed();
  CKtString path(file);
  // A name that is already a file is used as typed; the host's search is tried only for the
  // others, and puts what it finds in path.
  if (!QFileInfo(file).isFile()) services->findFile(CKtString(file), 0, db, 0, path);
  OdDbDatabasePtr source = services->readFile(path);
  if (source.isNull()) return kKtCmdError;

  // Only the last extension is removed: "house.v2.dxf" suggests the block name "house.v2".
  QString base = QFileInfo(path.toQString()).completeBaseName();
  QString name;
  for (;;) {
    status = CKtPrompts::askString(context, Tr::tr("Block name <%1>:").arg(base), name, true);
    if (status != kKtCmdNormal) return status;
    // The default goes through the same check as a typed name, so a file name that is no valid
    // record name is rejected even when the user just presses Enter.
    name = name.trimmed().isEmpty() ? base : name.trimmed();
    if (isValidRecordName(name) && !name.startsWith(QLatin1Char('*'))) break;
    if (!CKtPrompts::reject(context, Tr::tr("Invalid block name \"%1\".").arg(name)))
      return kKtCmdError;
  }

  OdDbObjectId block = symbolTable(db->getBlockTableId())->getAt(CKtString(name).toOdString());
  if (!block.isNull()) {
    // The drawing read from the file is not used in this case; the new reference shows the
    // existing definition.
    message(Tr::tr("Block \"%1\" is already defined; its definition is used.").arg(name));
  } else {
    OdDbIdMapping map(db);
    // Linetypes precede the layers that refer to them, and text styles precede dimension styles
    // for the same reason. The one map is shared by the four copies, so later ones can see what
    // earlier ones brought over.
    const struct {
      OdDbObjectId source, dest;
    } tables[] = {{source->getLinetypeTableId(), db->getLinetypeTableId()},
                  {source->getLayerTableId(), db->getLayerTableId()},
                  {source->getTextStyleTableId(), db->getTextStyleTableId()},
                  {source->getDimStyleTableId(), db->getDimStyleTableId()}};
    for (const auto& t : tables) {
      OdDbObjectIdArray ids;
      for (OdDbSymbolTableIteratorPtr it = symbolTable(t.source)->newIterator(); !it->done();
           it->step()) {
        OdDbSymbolTableRecordPtr rec = it->getRecord();
        if (!rec->isDependent()) ids.append(it->getRecordId());
      }
      // kDrcIgnore keeps this drawing's record when both have one of the same name: a red layer
      // "Walls" here stays red even if the other drawing's "Walls" is blue.
      if (!ids.isEmpty()) source->wblockCloneObjects(ids, t.dest, map, OdDb::kDrcIgnore);
    }
    // Then the model space, as a block with its entities' attributes and vertices.
    block = db->insert(CKtString(name).toOdString(), source);
    if (block.isNull()) {
      message(Tr::tr("Cannot copy the drawing %1 as a block.").arg(path.toQString()));
      return kKtCmdError;
    }
  }
  OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
  ref->setBlockTableRecord(block);
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite));
  // No position is set, so the reference keeps the origin it was created with. It is appended
  // before it is given a layer, so that it already belongs to the database the layer id comes
  // from.
  space->appendOdDbEntity(ref.get());
  ref->setLayer(db->getCLAYER());
  message(Tr::tr("Inserted %1 as block \"%2\".").arg(path.toQString(), name));
  return kKtCmdNormal;
}
