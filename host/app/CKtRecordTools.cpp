// Helpers of the editing commands.
#include "app/CKtRecordTools.h"

#include "kernel/CKtString.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace kt::app {

// The blank test looks at trimmed text, but the length and character tests run on the name as
// given, so outer spaces count and stay. Control characters below 32 are refused too.
bool isValidRecordName(const QString& name) {
  if (name.trimmed().isEmpty() || name.size() > 255) return false;
  static const QString forbidden = QStringLiteral("<>/\\\":;?*|,=`");
  for (QChar c : name) {
    if (forbidden.contains(c) || c.unicode() < 32) return false;
  }
  return true;
}

// Tries a colour name first, then a whole number, then a triple. The output is written only on
// success, so a caller's colour survives a false return.
bool parseColor(const QString& text, OdCmColor& color) {
  static const char* const names[] = {"red", "yellow", "green", "cyan", "blue", "magenta",
                                      "white"};
  QString t = text.trimmed();
  for (int i = 0; i < 7; ++i) {
    if (t.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
      // The position in the list gives the index: "red" at 0 becomes 1, "white" at 6 becomes 7.
      color = OdCmColor::fromIndex(static_cast<int16_t>(i + 1));
      return true;
    }
  }
  bool ok = false;
  int index = t.toInt(&ok);
  if (ok) {
    // Text that reads as a whole number is settled here, so 0 or 256 fails at once.
    if (index < 1 || index > 255) return false;
    color = OdCmColor::fromIndex(static_cast<int16_t>(index));
    return true;
  }
  QStringList parts = t.split(QLatin1Char(','));
  if (parts.size() != 3) return false;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    rgb[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || rgb[i] < 0 || rgb[i] > 255) return false;
  }
  color = OdCmColor::fromRGB(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                             static_cast<uint8_t>(rgb[2]));
  return true;
}

bool parseLineWeight(const QString& text, OdDb::LineWeight& weight) {
  QString t = text.trimmed();
  if (t.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
    weight = OdDb::kLnWtByLwDefault;
    return true;
  }
  bool ok = false;
  double mm = t.toDouble(&ok);
  // The small margin keeps rounding in the typed 2.11 from pushing it over the limit.
  if (!ok || !std::isfinite(mm) || mm < 0 || mm > 2.11 + 1e-9) return false;
  // Rounding matters: 0.29 * 100 comes out just under 29, and a plain cast would give 28.
  int hundredths = static_cast<int>(std::lround(mm * 100));
  int best = OdDb::kStandardLineWeights[0];
  for (int w : OdDb::kStandardLineWeights) {
    // The strict comparison keeps the earlier list value when two are equally near.
    if (std::abs(w - hundredths) < std::abs(best - hundredths)) best = w;
  }
  weight = static_cast<OdDb::LineWeight>(best);
  return true;
}

QString lineWeightText(OdDb::LineWeight weight) {
  switch (weight) {
    case OdDb::kLnWtByLayer: return QCoreApplication::translate("CKtRecordTools", "ByLayer");
    case OdDb::kLnWtByBlock: return QCoreApplication::translate("CKtRecordTools", "ByBlock");
    case OdDb::kLnWtByLwDefault: return QCoreApplication::translate("CKtRecordTools", "Default");
    // The other enum values are hundredths of a millimetre, so 25 reads "0.25 mm".
    default: return QStringLiteral("%1 mm").arg(static_cast<int>(weight) / 100.0, 0, 'f', 2);
  }
}

// Ids come out in the order of the names, each once even when several names fit it. The missing
// list is added to, not cleared.
QList<OdDbObjectId> matchRecords(const OdDbSymbolTable* table, const QStringList& names,
                                 QStringList& missing) {
  QList<OdDbObjectId> out;
  if (!table) {
    missing << names;
    return out;
  }
  for (const QString& name : names) {
    bool any = false;
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
      QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name),
                            QRegularExpression::CaseInsensitiveOption);
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        if (re.match(recordName(it->getRecordId())).hasMatch()) {
          if (!out.contains(it->getRecordId())) out << it->getRecordId();
          // Set for a record already in the result as well, so a second name for it is not
          // reported missing.
          any = true;
        }
      }
    } else {
      OdDbObjectId id = table->getAt(CKtString(name).toOdString());
      if (!id.isNull()) {
        if (!out.contains(id)) out << id;
        any = true;
      }
    }
    if (!any) missing << name;
  }
  return out;
}

QString recordName(const OdDbObjectId& id) {
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject());
  // An id that opens no symbol-table record gives an empty string.
  return rec.isNull() ? QString() : CKtString(rec->getName()).toQString();
}

OdSmartPtr<OdDbSymbolTable> symbolTable(const OdDbObjectId& id, OdDb::OpenMode mode) {
  return OdDbSymbolTable::cast(id.openObject(mode));
}

}  // namespace kt::app
