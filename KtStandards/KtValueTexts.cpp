// Text forms of reals, flags, texts, references and colours for checks that compare texts.
#include "KtStandards/KtValueTexts.h"

#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>

namespace kt::stds {

// Turns property values into strings that can be compared and shown. The functions keep no state,
// and referenceText falls back on classText for an object that is not a symbol-table record. Only
// colorText uses the translator, so three of its texts follow the interface language while the
// others stay fixed.
CKtString realText(double value) {
  // to_chars: the C locale's full stop whatever the process locale, and the sign of -0.0.
  char buf[64];
  // The test is negated because every comparison with NaN is false: written this way, NaN takes
  // the scientific branch, as do both infinities.
  bool large = !(std::fabs(value) < 1e6);
  auto r = std::to_chars(buf, buf + sizeof buf, value,
                         large ? std::chars_format::scientific : std::chars_format::fixed, 4);
  QString s = QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
  if (large) return CKtString(s.toUpper());
  // 2.5000 loses three zeros and becomes 2.5; 3.0000 stops at 3.0, because the character before
  // the last zero is then the point.
  while (s.size() > 2 && s.endsWith(QLatin1Char('0')) && s.at(s.size() - 2) != QLatin1Char('.')) {
    s.chop(1);
  }
  return CKtString(s);
}

CKtString boolText(bool value) { return CKtString(value ? "true" : "false"); }

CKtString quotedText(const CKtString& value) {
  return value.isEmpty() ? CKtString("\"\"") : value;
}

CKtString referenceText(const OdDbObjectId& id) {
  // Erased ids are caught before the open, so a reference to a deleted record reads the same as no
  // reference at all.
  if (id.isNull() || id.isErased()) return CKtString("Null");
  OdDbObjectPtr obj = id.openObject();
  if (obj.isNull()) return CKtString("Null");
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(obj);
  if (!rec.isNull()) return CKtString(rec->getName());
  return classText(obj->isA());
}

CKtString classText(const OdRxClass* cls) {
  return CKtString(QString("<%1>").arg(cls ? CKtString(cls->name()).toQString() : QString()));
}

CKtString colorText(const OdCmColor& color) {
  const char* context = "CKtQtColorComboBoxBase";
  switch (color.colorMethod()) {
    case OdCmEntityColor::kByLayer: return CKtString("ByLayer");
    case OdCmEntityColor::kByBlock: return CKtString("ByBlock");
    case OdCmEntityColor::kForeground:
      return CKtString(QCoreApplication::translate(context, "Foreground"));
    case OdCmEntityColor::kNone: return CKtString(QCoreApplication::translate(context, "None"));
    case OdCmEntityColor::kByACI: return CKtString(color.colorNameForDisplay());
    case OdCmEntityColor::kByColor:
      return CKtString(QString("%1 r%2:g%3:b%4")
                           .arg(QCoreApplication::translate(context, "ByColor"))
                           .arg(color.red())
                           .arg(color.green())
                           .arg(color.blue()));
    default: return CKtString("???");
  }
}

}  // namespace kt::stds
