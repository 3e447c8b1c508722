// Utilities for modules: linetypes from the host's files, the login name, annotative flags.
#include "kernel/CKtUtils.h"

#include "db/OdDbAnnotative.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Static helpers over the drawing database and the host services; they keep no state between
// calls. Linetype loading asks the drawing's table before and after each load, so the table and
// not the load call decides the result. Value text comes in two layers: PropertyText writes the
// untranslated form, and DisplayText sends colours and strings through ValueWordText and leaves
// the other kinds to PropertyText. The annotative calls open the record by its id and return false
// when it does not open.
bool hasLinetype(OdDbDatabase* db, const CKtString& name) {
  OdSmartPtr<OdDbSymbolTable> table = db->getLinetypeTableId().openObject();
  return !table.isNull() && table->has(name.toOdString());
}

}  // namespace

bool CKtUtils::LoadLineType(OdDbDatabase* db, const std::vector<CKtString>& names) {
  if (!db) return false;
  CKtSystemServices* services = GetKtSystemServices();
  CKtString fileName(db->getMEASUREMENT() == OdDb::kEnglish ? "inch.lin" : "mm.lin");
  CKtString path;
  bool all = true;
  bool needFile = false;
  // A drawing that has every name already, or an empty list, returns true without a file search or
  // a message. The table is no longer asked once one name is missing.
  for (const CKtString& n : names) needFile = needFile || !hasLinetype(db, n);
  if (!needFile) return true;
  if (!services->findFile(fileName, 0, db, 0, path)) {
    services->message(QCoreApplication::translate("CKtUtils", "Cannot find the linetype file %1.")
                          .arg(fileName.toQString()));
    return false;
  }
  for (const CKtString& name : names) {
    // Asked again for each name, so a name listed twice is loaded the first time and skipped the
    // second.
    if (hasLinetype(db, name)) continue;
    try {
      db->loadLineTypeFile(name.toOdString(), path.toOdString());
    } catch (const OdError& e) {
      if (e.code() == eUndefinedLineType) {
        services->message(
            QCoreApplication::translate("CKtUtils", "Linetype %1 is not defined in %2.")
                .arg(name.toQString(), path.toQString()));
      } else {
        // The file itself is at fault: every other name would fail the same way.
        services->message(CKtString(e.description()));
        return false;
      }
    }
    // An undefined name also comes here after its message: it makes the result false, but the
    // names after it are still tried.
    all = all && hasLinetype(db, name);
  }
  return all;
}

// The account of the process's real user id comes first, so LOGNAME and USER count only when
// neither the account nor the terminal login gives a name. Empty names are passed over at each
// step; when nothing is left the result is empty.
CKtString CKtUtilsBase::getUserName() {
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_name && *pw->pw_name) return CKtString(pw->pw_name);
  }
  if (const char* login = getlogin()) {
    if (*login) return CKtString(login);
  }
  for (const char* var : {"LOGNAME", "USER"}) {
    if (const char* v = std::getenv(var)) {
      if (*v) return CKtString(v);
    }
  }
  return CKtString();
}

bool CKtObjectAnnotationContext::IsAnnotative(const OdDbObjectId& id, bool* matchOrientation) {
  // Cleared before the open, so that a caller does not read an old value when the record does not
  // open.
  if (matchOrientation) *matchOrientation = false;
  OdDbObjectPtr obj = id.openObject(OdDb::kForRead);
  if (obj.isNull()) return false;
  return odDbIsAnnotative(*obj, matchOrientation);
}

bool CKtObjectAnnotationContext::SetAnnotative(const OdDbObjectId& id, bool annotative,
                                               bool matchOrientation) {
  OdDbObjectPtr obj = id.openObject(OdDb::kForWrite);
  if (obj.isNull()) return false;
  odDbSetAnnotative(*obj, annotative, matchOrientation);
  return true;
}

namespace {

// The words values are written with, each translated in the context "CKtUtils". The checks
// compare and report the English words; only what a person reads is translated.
const char* const kValueWords[] = {
    QT_TRANSLATE_NOOP("CKtUtils", "red"),     QT_TRANSLATE_NOOP("CKtUtils", "yellow"),
    QT_TRANSLATE_NOOP("CKtUtils", "green"),   QT_TRANSLATE_NOOP("CKtUtils", "cyan"),
    QT_TRANSLATE_NOOP("CKtUtils", "blue"),    QT_TRANSLATE_NOOP("CKtUtils", "magenta"),
    QT_TRANSLATE_NOOP("CKtUtils", "white"),   QT_TRANSLATE_NOOP("CKtUtils", "ByLayer"),
    QT_TRANSLATE_NOOP("CKtUtils", "ByBlock"), QT_TRANSLATE_NOOP("CKtUtils", "Foreground"),
    QT_TRANSLATE_NOOP("CKtUtils", "None"),    QT_TRANSLATE_NOOP("CKtUtils", "Null"),
    QT_TRANSLATE_NOOP("CKtUtils", "true"),    QT_TRANSLATE_NOOP("CKtUtils", "false"),
};

}  // namespace

// The whole text must match, letter case included: "ByLayer" is translated, "BYLAYER" comes back
// as it is. Without a translation installed, translate returns the English word itself.
CKtString CKtUtils::ValueWordText(const CKtString& text) {
  QString t = text.toQString();
  for (const char* word : kValueWords) {
    if (t == QLatin1String(word)) {
      return CKtString(QCoreApplication::translate("CKtUtils", word));
    }
  }
  return text;
}

CKtString CKtUtils::ColorText(const OdCmColor& color) {
  // The database names colours in English: by method, or the seven named indexes.
  return ValueWordText(CKtString(color.colorNameForDisplay()));
}

// The value's kind decides, not its look: the string "true" is translated, while a kDxfBool goes
// to PropertyText and shows as 1 or 0.
CKtString CKtUtils::DisplayText(const OdResBuf* value) {
  if (!value) return CKtString();
  switch (value->restype()) {
    case OdResBuf::kRtColor: return ColorText(value->getColor());
    case OdResBuf::kRtString: return ValueWordText(CKtString(value->getString()));
    default: return PropertyText(value);
  }
}

CKtString CKtUtils::PropertyText(const OdResBuf* value) {
  if (!value) return CKtString();
  switch (value->restype()) {
    // QString::asprintf ignores the locale, so the decimal sign is a point in any language: 2.5
    // gives "2.5000". Reals that differ only beyond the fourth decimal can give the same text.
    case OdResBuf::kRtDouble: return CKtString(QString::asprintf("%.4f", value->getDouble()));
    case OdResBuf::kRtInt16: return CKtString(QString::number(value->getInt16()));
    case OdResBuf::kRtString: return CKtString(value->getString());
    case OdResBuf::kRtInt32: return CKtString(QString::number(value->getInt32()));
    case OdResBuf::kRtColor: return CKtString(value->getColor().colorNameForDisplay());
    case OdResBuf::kDxfInt8: return CKtString(QString::number(static_cast<int>(value->getInt8())));
    case OdResBuf::kDxfBool: return CKtString(QString::number(value->getBool() ? 1 : 0));
    // A kind not listed gives the same empty text as a null value, so callers cannot tell the two
    // apart.
    default: return CKtString();
  }
}
