// -LAYER: the layer options of the command line.
#include "app/CKtLayerCommand.h"

#include "app/CKtRecordTools.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtUtils.h"

#include <QCoreApplication>

using namespace kt::app;

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtCommandLayer)
};

// Opens the table anew for each call, and callers mostly use the result within one statement. The
// table is thus held for writing only while a layer is being added.
OdDbLayerTablePtr layers(OdDbDatabase* db, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbLayerTable::cast(db->getLayerTableId().openObject(mode));
}

// Asks for a name until it is one a record may have.
int askName(CKtCommandContext* context, const QString& prompt, QString& name) {
  for (;;) {
    int status = CKtPrompts::askString(context, prompt, name, false);
    if (status != kKtCmdNormal) return status;
    name = name.trimmed();
    if (isValidRecordName(name)) return kKtCmdNormal;
    if (!CKtPrompts::reject(context, Tr::tr("Invalid layer name \"%1\".").arg(name)))
      return kKtCmdError;
  }
}

// The caller must have checked that the name is valid and not yet taken. Colour, linetype and
// lineweight stay at the defaults of a new record.
OdDbObjectId createLayer(OdDbDatabase* db, const QString& name) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(CKtString(name).toOdString());
  return layers(db, OdDb::kForWrite)->add(layer.get());
}

}  // namespace

// Each round runs one option to its end and applies it at once. An option that fails or is
// cancelled ends the whole command, but this code does not take back what earlier rounds changed.
int CKtCommandLayer::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  const QStringList options = {QStringLiteral("New"),   QStringLiteral("Make"),
                               QStringLiteral("Set"),   QStringLiteral("Color"),
                               QStringLiteral("Ltype"), QStringLiteral("LWeight"),
                               QStringLiteral("Rename")};
  for (;;) {
    QString option;
    int status = CKtPrompts::askKeyword(
        context, Tr::tr("Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]:"), options,
        option, true);
    // An empty answer arrives with a normal status, so this one return serves both the regular end
    // of the command and a cancelled prompt.
    if (status != kKtCmdNormal || option.isEmpty()) return status;
    if (option == QLatin1String("New")) status = newLayers(context, db);
    else if (option == QLatin1String("Make")) status = makeOrSet(context, db, true);
    else if (option == QLatin1String("Set")) status = makeOrSet(context, db, false);
    else if (option == QLatin1String("Color")) status = color(context, db);
    else if (option == QLatin1String("Ltype")) status = linetype(context, db);
    else if (option == QLatin1String("LWeight")) status = lineWeight(context, db);
    else status = rename(context, db);
    if (status != kKtCmdNormal) return status;
  }
}

int CKtCommandLayer::newLayers(CKtCommandContext* context, OdDbDatabase* db) {
  for (;;) {
    QString answer;
    int status = CKtPrompts::askString(context, Tr::tr("New layer name(s):"), answer, true);
    if (status != kKtCmdNormal) return status;
    QStringList names = CKtPrompts::splitNames(answer);
    QString bad;
    // All names are checked before any layer is created, so a list with one bad name creates
    // nothing. With several bad names the last one is reported.
    for (const QString& n : names) {
      if (!isValidRecordName(n)) bad = n;
    }
    if (!bad.isEmpty()) {
      if (CKtPrompts::reject(context, Tr::tr("Invalid layer name \"%1\".").arg(bad))) continue;
      return kKtCmdError;
    }
    for (const QString& n : names) {
      // Looked up name by name, after the previous layer has been added. For "A,A" the first
      // creates the layer and the second only gets the message that it exists.
      if (layers(db)->has(CKtString(n).toOdString())) {
        message(Tr::tr("Layer \"%1\" already exists.").arg(n));
      } else {
        createLayer(db, n);
      }
    }
    return kKtCmdNormal;
  }
}

// Make and Set differ in one point: for an unknown name Make creates the layer, while Set rejects
// it and asks again. Make on an existing layer just makes it current and changes nothing else
// about it.
int CKtCommandLayer::makeOrSet(CKtCommandContext* context, OdDbDatabase* db, bool create) {
  for (;;) {
    QString name;
    int status = askName(context, Tr::tr("Layer name:"), name);
    if (status != kKtCmdNormal) return status;
    OdDbObjectId id = layers(db)->getAt(CKtString(name).toOdString());
    if (id.isNull() && create) id = createLayer(db, name);
    if (id.isNull()) {
      if (CKtPrompts::reject(context, Tr::tr("Cannot find layer \"%1\".").arg(name))) continue;
      return kKtCmdError;
    }
    db->setCLAYER(id);
    return kKtCmdNormal;
  }
}

// The common second half of Color, Ltype and LWeight: the caller has already obtained a valid
// value, and `change` stores it in each layer. It runs before this method returns, so it may refer
// to the caller's local variables.
int CKtCommandLayer::changeLayers(CKtCommandContext* context, OdDbDatabase* db,
                                  const std::function<void(OdDbLayerTableRecord*)>& change) {
  QList<OdDbObjectId> ids;
  for (;;) {
    QString answer;
    int status = CKtPrompts::askString(context, Tr::tr("Layer name(s):"), answer, false);
    if (status != kKtCmdNormal) return status;
    QStringList missing;
    ids = matchRecords(layers(db).get(), CKtPrompts::splitNames(answer), missing);
    // All or nothing: if "A,B" is given and B is missing, the names are asked for again and A is
    // not changed. The second test catches an answer that yields no layers although no name is
    // reported missing, such as one without any names in it.
    if (missing.isEmpty() && !ids.isEmpty()) break;
    QString text = missing.isEmpty() ? answer : missing.join(QLatin1String(", "));
    if (CKtPrompts::reject(context, Tr::tr("Cannot find layer \"%1\".").arg(text))) continue;
    return kKtCmdError;
  }
  for (const OdDbObjectId& id : ids) {
    // Layers are opened for writing one at a time, after the whole list has been accepted.
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(id.openObject(OdDb::kForWrite));
    change(layer.get());
  }
  return kKtCmdNormal;
}

// The colour is asked for and parsed before the layers, so an invalid colour is dealt with before
// any layer name has to be typed.
int CKtCommandLayer::color(CKtCommandContext* context, OdDbDatabase* db) {
  OdCmColor value;
  for (;;) {
    QString answer;
    int status = CKtPrompts::askString(context, Tr::tr("Color (1-255 or name):"), answer, false);
    if (status != kKtCmdNormal) return status;
    if (parseColor(answer, value)) break;
    if (!CKtPrompts::reject(context, Tr::tr("Invalid color \"%1\".").arg(answer)))
      return kKtCmdError;
  }
  return changeLayers(context, db, [&](OdDbLayerTableRecord* layer) { layer->setColor(value); });
}

int CKtCommandLayer::linetype(CKtCommandContext* context, OdDbDatabase* db) {
  OdDbObjectId linetype;
  for (;;) {
    QString name;
    int status = CKtPrompts::askString(context, Tr::tr("Linetype name:"), name, false);
    if (status != kKtCmdNormal) return status;
    name = name.trimmed();
    linetype = symbolTable(db->getLinetypeTableId())->getAt(CKtString(name).toOdString());
    // A linetype the drawing lacks comes from the host's linetype file, as -LINETYPE
    // would load it.
    if (linetype.isNull() && CKtUtils::LoadLineType(db, {CKtString(name)})) {
      // The id from the first lookup is null, so the linetype has to be looked up again after
      // loading.
      linetype = symbolTable(db->getLinetypeTableId())->getAt(CKtString(name).toOdString());
      message(Tr::tr("Linetype \"%1\" loaded.").arg(name));
    }
    if (!linetype.isNull()) break;
    if (!CKtPrompts::reject(context, Tr::tr("Cannot find linetype \"%1\".").arg(name))) {
      return kKtCmdError;
    }
  }
  // At this point the linetype is in the drawing's own table, which is needed because layers refer
  // to it by id.
  return changeLayers(context, db,
                      [&](OdDbLayerTableRecord* layer) { layer->setLinetypeObjectId(linetype); });
}

int CKtCommandLayer::lineWeight(CKtCommandContext* context, OdDbDatabase* db) {
  OdDb::LineWeight weight = OdDb::kLnWtByLwDefault;
  for (;;) {
    QString answer;
    int status = CKtPrompts::askString(context, Tr::tr("Lineweight in mm:"), answer, false);
    if (status != kKtCmdNormal) return status;
    // The loop ends only when the text has been parsed, so the initial value of weight is never
    // what the layers receive.
    if (parseLineWeight(answer, weight)) break;
    if (!CKtPrompts::reject(context, Tr::tr("Invalid lineweight \"%1\": give millimetres from 0 to "
                                            "2.11, or Default.")
                                         .arg(answer))) {
      return kKtCmdError;
    }
  }
  return changeLayers(context, db,
                      [&](OdDbLayerTableRecord* layer) { layer->setLineWeight(weight); });
}

// The same two steps as the general rename command, limited to layers: first a layer that may be
// renamed, then a name no other layer has.
int CKtCommandLayer::rename(CKtCommandContext* context, OdDbDatabase* db) {
  OdDbObjectId id;
  for (;;) {
    QString name;
    int status = CKtPrompts::askString(context, Tr::tr("Old layer name:"), name, false);
    if (status != kKtCmdNormal) return status;
    id = layers(db)->getAt(CKtString(name.trimmed()).toOdString());
    QString problem;
    // The order of the tests matters: a null id must be caught before the last test opens the
    // record.
    if (id.isNull())
      problem = Tr::tr("Cannot find layer \"%1\".").arg(name.trimmed());
    else if (id == db->getLayerZeroId())
      problem = Tr::tr("Layer 0 cannot be renamed.");
    else if (OdDbLayerTableRecord::cast(id.openObject())->isDependent())
      problem = Tr::tr("Layers of external references cannot be renamed.");
    if (problem.isEmpty()) break;
    if (!CKtPrompts::reject(context, problem)) return kKtCmdError;
  }
  for (;;) {
    QString name;
    int status = askName(context, Tr::tr("New layer name:"), name);
    if (status != kKtCmdNormal) return status;
    OdDbObjectId other = layers(db)->getAt(CKtString(name).toOdString());
    // A hit on the layer itself is accepted, so keeping the name or, where the lookup ignores
    // case, changing only its capitals is not refused as a duplicate.
    if (other.isNull() || other == id) {
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(id.openObject(OdDb::kForWrite));
      layer->setName(CKtString(name).toOdString());
      return kKtCmdNormal;
    }
    if (!CKtPrompts::reject(context, Tr::tr("Layer \"%1\" already exists.").arg(name))) {
      return kKtCmdError;
    }
  }
}
