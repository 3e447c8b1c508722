// Style commands: linetypes, text styles, dimension styles and header variables.
#include "app/CKtStyleCommands.h"

#include "app/CKtRecordTools.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdError.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtUtils.h"

#include <QCoreApplication>
#include <QtMath>

using namespace kt::app;

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtStyleCommands)
};

// Up to ten significant digits, without trailing zeros: 2.5 shows as "2.5", one third as
// "0.3333333333". The text is for prompts only; comparisons further down use the full double.
QString number(double v) { return QString::number(v, 'g', 10); }

// A record name, asked again when it is not one a record may have.
int askRecordName(CKtCommandContext* context, const QString& prompt, const QString& dflt,
                  QString& name) {
  // An empty answer is accepted only when there is a default, which then stands in for it; the
  // result is checked either way. The loop ends with a valid name, with the status of a prompt
  // that did not end normally, or with an error once reject() declines another try.
  for (;;) {
    int status = CKtPrompts::askString(context, prompt, name, !dflt.isEmpty());
    if (status != kKtCmdNormal) return status;
    name = name.trimmed();
    if (name.isEmpty()) name = dflt;
    if (isValidRecordName(name)) return kKtCmdNormal;
    if (!CKtPrompts::reject(context, Tr::tr("Invalid name \"%1\".").arg(name))) return kKtCmdError;
  }
}

// Asks for the names and the file, resolves the file once, then loads name by name, so that one
// missing linetype does not keep the others from loading.
int loadLinetypes(CKtCommandContext* context, OdDbDatabase* db) {
  QString answer;
  int status = CKtPrompts::askString(context, Tr::tr("Linetype name(s) to load:"), answer, false);
  if (status != kKtCmdNormal) return status;
  QStringList names = CKtPrompts::splitNames(answer);
  // The default file follows the drawing's MEASUREMENT: inch.lin for English units, mm.lin
  // otherwise. A blank answer below selects it.
  QString dflt = db->getMEASUREMENT() == OdDb::kEnglish ? QStringLiteral("inch.lin")
                                                        : QStringLiteral("mm.lin");
  QString file;
  status = CKtPrompts::askString(context, Tr::tr("Linetype file <%1>:").arg(dflt), file, true);
  if (status != kKtCmdNormal) return status;
  file = file.trimmed().isEmpty() ? dflt : file.trimmed();
  CKtString path;
  if (!GetKtSystemServices()->findFile(CKtString(file), 0, db, 0, path)) {
    GetKtSystemServices()->message(Tr::tr("Cannot find the linetype file %1.").arg(file));
    return kKtCmdError;
  }
  bool allFound = true;
  for (const QString& name : names) {
    // "*" is a wildcard and not a record name, so it skips the lookup and goes straight to the
    // loader. A name already in the table is reported and passed over, which does not count as a
    // failure.
    if (name != QLatin1String("*") &&
        symbolTable(db->getLinetypeTableId())->has(CKtString(name).toOdString())) {
      GetKtSystemServices()->message(Tr::tr("Linetype \"%1\" is already loaded.").arg(name));
      continue;
    }
    try {
      db->loadLineTypeFile(CKtString(name).toOdString(), path.toOdString());
    } catch (const OdError& e) {
      GetKtSystemServices()->message(CKtString(e.description()));
      // A name the file does not define is remembered and the loop goes on; any other error ends
      // the loading at once. With three names of which the second is undefined, the third is still
      // loaded, but the result is kKtCmdError.
      if (e.code() != eUndefinedLineType) return kKtCmdError;
      allFound = false;
    }
  }
  return allFound ? kKtCmdNormal : kKtCmdError;
}

}  // namespace

int CKtCommandLinetype::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  // Returns to the option prompt after each successful Load or Set; an empty option ends the
  // command normally, while a failed load ends it with its error.
  for (;;) {
    QString option;
    int status =
        CKtPrompts::askKeyword(context, Tr::tr("Enter an option [Load/Set]:"),
                               {QStringLiteral("Load"), QStringLiteral("Set")}, option, true);
    if (status != kKtCmdNormal || option.isEmpty()) return status;
    if (option == QLatin1String("Load")) {
      status = loadLinetypes(context, db);
      if (status != kKtCmdNormal) return status;
      continue;
    }
    // Repeats until the name is found in the linetype table. The break leaves only this inner
    // loop, so the option prompt comes next.
    for (;;) {
      QString name;
      status = CKtPrompts::askString(context, Tr::tr("Linetype name:"), name, false);
      if (status != kKtCmdNormal) return status;
      OdDbObjectId id =
          symbolTable(db->getLinetypeTableId())->getAt(CKtString(name.trimmed()).toOdString());
      if (!id.isNull()) {
        db->setCELTYPE(id);
        break;
      }
      if (!CKtPrompts::reject(context, Tr::tr("Cannot find linetype \"%1\".").arg(name))) {
        return kKtCmdError;
      }
    }
  }
}

// Finds or creates the record first, then edits it prompt by prompt through one path for new and
// existing styles. The style is made current only after the last prompt has been answered.
int CKtCommandStyle::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  QString current = recordName(db->getTEXTSTYLE());
  QString name;
  int status = askRecordName(context, Tr::tr("Text style name <%1>:").arg(current), current, name);
  if (status != kKtCmdNormal) return status;

  OdDbObjectId id = symbolTable(db->getTextStyleTableId())->getAt(CKtString(name).toOdString());
  if (id.isNull()) {
    OdDbTextStyleTableRecordPtr created = OdDbTextStyleTableRecord::createObject();
    created->setName(CKtString(name).toOdString());
    // A new record without a font file gets "txt", so the font prompt below has a value to offer
    // and to keep.
    if (created->fileName().isEmpty()) created->setFileName("txt");
    id = symbolTable(db->getTextStyleTableId(), OdDb::kForWrite)->add(created.get());
    message(Tr::tr("Text style \"%1\" created.").arg(name));
  }
  OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(id.openObject(OdDb::kForWrite));
  QString font = CKtString(style->fileName()).toQString();
  QString answer;
  status = CKtPrompts::askString(context, Tr::tr("Font file <%1>:").arg(font), answer, true);
  if (status != kKtCmdNormal) return status;
  if (!answer.trimmed().isEmpty()) style->setFileName(CKtString(answer.trimmed()).toOdString());

  double v = 0;
  // The prompt shows the rounded text, but the default passed along is the full value. Keeping it
  // therefore compares equal below and the setter is not called.
  status = CKtPrompts::askNumber(context, Tr::tr("Height <%1>:").arg(number(style->textSize())),
                                 style->textSize(), 0, 1e10, v);
  if (status != kKtCmdNormal) return status;
  if (v != style->textSize()) style->setTextSize(v);
  status = CKtPrompts::askNumber(context, Tr::tr("Width factor <%1>:").arg(number(style->xScale())),
                                 style->xScale(), 0.01, 100, v);
  if (status != kKtCmdNormal) return status;
  if (v != style->xScale()) style->setXScale(v);
  // The record holds radians, the user types degrees: 45 is stored as about 0.7854. The converted
  // value is kept for the comparison, so an unchanged angle is not rewritten through a second
  // conversion that could alter its last digits.
  double degrees = qRadiansToDegrees(style->obliquingAngle());
  status = CKtPrompts::askNumber(context, Tr::tr("Obliquing angle <%1>:").arg(number(degrees)),
                                 degrees, -85, 85, v);
  if (status != kKtCmdNormal) return status;
  if (v != degrees) style->setObliquingAngle(qDegreesToRadians(v));

  // One row for each yes/no property: its prompt and the member functions that read and write it,
  // so the loop below serves all three.
  struct Flag {
    const char* prompt;
    bool (OdDbTextStyleTableRecord::*get)() const;
    void (OdDbTextStyleTableRecord::*set)(bool);
  };
  // The context named here must match the one declared in Tr; otherwise Tr::tr(f.prompt) would not
  // find the translations collected under it.
  const Flag flags[] = {
      {QT_TRANSLATE_NOOP("CKtStyleCommands", "Backwards? [Yes/No] <%1>:"),
       &OdDbTextStyleTableRecord::isBackwards, &OdDbTextStyleTableRecord::setIsBackwards},
      {QT_TRANSLATE_NOOP("CKtStyleCommands", "Upside-down? [Yes/No] <%1>:"),
       &OdDbTextStyleTableRecord::isUpsideDown, &OdDbTextStyleTableRecord::setIsUpsideDown},
      {QT_TRANSLATE_NOOP("CKtStyleCommands", "Vertical? [Yes/No] <%1>:"),
       &OdDbTextStyleTableRecord::isVertical, &OdDbTextStyleTableRecord::setIsVertical},
  };
  for (const Flag& f : flags) {
    // The outer parentheses are needed because a call binds tighter than .* does.
    bool on = ((*style).*f.get)();
    bool yes = on;
    status = CKtPrompts::askYesNo(context, Tr::tr(f.prompt).arg(on ? Tr::tr("Yes") : Tr::tr("No")),
                                  on, yes);
    if (status != kKtCmdNormal) return status;
    if (yes != on) ((*style).*f.set)(yes);
  }
  // Lets go of the record opened for writing before the annotation calls, which are given the id
  // and not this pointer.
  style.release();
  bool annotative = CKtObjectAnnotationContext::IsAnnotative(id);
  bool yes = annotative;
  status = CKtPrompts::askYesNo(
      context, Tr::tr("Annotative? [Yes/No] <%1>:").arg(annotative ? Tr::tr("Yes") : Tr::tr("No")),
      annotative, yes);
  if (status != kKtCmdNormal) return status;
  if (yes != annotative) CKtObjectAnnotationContext::SetAnnotative(id, yes, false);
  db->setTEXTSTYLE(id);
  return kKtCmdNormal;
}

// Save copies the drawing's dimension variables into a style, Restore copies a style's values into
// the drawing. Both walk the same list, OdDimVarList.h, with KT_DIMVAR defined for the direction
// wanted, and both end by making the style current.
int CKtCommandDimStyle::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  QString option;
  int status =
      CKtPrompts::askKeyword(context, Tr::tr("Enter a dimension style option [Save/Restore]:"),
                             {QStringLiteral("Save"), QStringLiteral("Restore")}, option, true);
  if (status != kKtCmdNormal || option.isEmpty()) return status;
  if (option == QLatin1String("Save")) {
    QString name;
    status = askRecordName(context, Tr::tr("New dimension style name:"), QString(), name);
    if (status != kKtCmdNormal) return status;
    OdDbObjectId id = symbolTable(db->getDimStyleTableId())->getAt(CKtString(name).toOdString());
    if (!id.isNull()) {
      bool redefine = false;
      status = CKtPrompts::askYesNo(
          context,
          Tr::tr("Dimension style \"%1\" already exists. Redefine it? [Yes/No] <No>:").arg(name),
          false, redefine);
      // Answering No leaves the style untouched and ends the command normally, since status still
      // holds the prompt's normal result.
      if (status != kKtCmdNormal || !redefine) return status;
    } else {
      OdDbDimStyleTableRecordPtr created = OdDbDimStyleTableRecord::createObject();
      created->setName(CKtString(name).toOdString());
      // The new record enters the table before it is filled, so that new and redefined styles are
      // both opened by id and written by the code below.
      id = symbolTable(db->getDimStyleTableId(), OdDb::kForWrite)->add(created.get());
    }
    OdDbDimStyleTableRecordPtr style =
        OdDbDimStyleTableRecord::cast(id.openObject(OdDb::kForWrite));
// Each list entry expands to one statement that compares the style's value with the drawing's and
// writes it only when they differ. The macro is undefined after the include because Restore
// defines it again the other way round.
#define KT_DIMVAR(name, Name, type, ...) \
    if (style->name() != db->get##Name()) style->set##Name(db->get##Name());
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
    style.release();
    db->setDIMSTYLE(id);
    return kKtCmdNormal;
  }
  for (;;) {
    QString name;
    status =
        CKtPrompts::askString(context, Tr::tr("Dimension style name to restore:"), name, false);
    if (status != kKtCmdNormal) return status;
    OdDbObjectId id =
        symbolTable(db->getDimStyleTableId())->getAt(CKtString(name.trimmed()).toOdString());
    if (id.isNull()) {
      if (CKtPrompts::reject(context, Tr::tr("Cannot find dimension style \"%1\".").arg(name)))
        continue;
      return kKtCmdError;
    }
    // Opened without kForWrite: restoring only reads the style, and the writes go to the database.
    OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(id.openObject());
#define KT_DIMVAR(name, Name, type, ...) \
    if (db->get##Name() != style->name()) db->set##Name(style->name());
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
    db->setDIMSTYLE(id);
    return kKtCmdNormal;
  }
}

// Looks the variable up first, because its current value supplies both the text of the second
// prompt and the type the new value is parsed as.
int CKtCommandSetVar::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  QString name;
  OdResBufPtr current;
  for (;;) {
    int status = CKtPrompts::askString(context, Tr::tr("Variable name:"), name, false);
    if (status != kKtCmdNormal) return status;
    name = name.trimmed().toUpper();
    // getSysVar() throwing is what marks a name as unknown; the loop then asks again as long as
    // reject() allows.
    try {
      current = db->getSysVar(CKtString(name).toOdString());
      break;
    } catch (const OdError&) {
      if (!CKtPrompts::reject(context, Tr::tr("Unknown variable \"%1\".").arg(name)))
        return kKtCmdError;
    }
  }
  QString shown;
  switch (current->restype()) {
    case OdResBuf::kRtString: shown = CKtString(current->getString()).toQString(); break;
    case OdResBuf::kRtDouble: shown = number(current->getDouble()); break;
    default: shown = QString::number(current->getInt64()); break;
  }
  for (;;) {
    QString text;
    int status = CKtPrompts::askString(context, Tr::tr("New value for %1 <%2>:").arg(name, shown),
                                       text, true);
    if (status != kKtCmdNormal) return status;
    // An empty answer keeps the current value, for string variables too.
    if (text.isEmpty()) return kKtCmdNormal;
    bool ok = true;
    // The new value takes the restype of the current one, which also selects the parser. Text that
    // does not parse or does not fit clears ok: "12.5" fails for an integer, 40000 for a 16-bit
    // one. Strings leave ok true.
    OdResBufPtr value = OdResBuf::newRb(current->restype());
    switch (current->restype()) {
      case OdResBuf::kRtString: value->setString(CKtString(text).toOdString()); break;
      case OdResBuf::kRtDouble: value->setDouble(text.toDouble(&ok)); break;
      case OdResBuf::kRtInt16: value->setInt16(static_cast<int16_t>(text.toShort(&ok))); break;
      default: value->setInt32(text.toInt(&ok)); break;
    }
    try {
      // A value that failed to parse and one the database refused with an OdError both end at the
      // reject() below; the refusal has its description shown first.
      if (ok) {
        db->setSysVar(CKtString(name).toOdString(), value.get());
        return kKtCmdNormal;
      }
    } catch (const OdError& e) {
      GetKtSystemServices()->message(CKtString(e.description()));
    }
    if (!CKtPrompts::reject(context, Tr::tr("Invalid value \"%1\" for %2.").arg(text, name))) {
      return kKtCmdError;
    }
  }
}
