// Lineweight names: the name of each standard lineweight and the keyword rules.
#include "KtStandards/KtLineweightNames.h"

#include <QCoreApplication>

namespace {

// Turns lineweights into names and names back into lineweights. Numeric values are hundredths of a
// millimetre, so 5 gives "0.05 mm" and 211 gives "2.11 mm". Both directions build these texts
// here, which is what lets a stored name find its value again.
CKtString numericName(int v) {
  return CKtString(QString::asprintf("%d.%02d mm", v / 100, v % 100));
}

}  // namespace

CKtString ConvertLineweightToName(OdDb::LineWeight value) {
  switch (value) {
    case OdDb::kLnWtByLwDefault:
      return CKtString(QCoreApplication::translate("CKtCommand", "Default"));
    case OdDb::kLnWtByBlock: return CKtString(L"ByBlock");
    case OdDb::kLnWtByLayer: return CKtString(L"ByLayer");
    default: break;
  }
  for (int v : OdDb::kStandardLineWeights) {
    if (v == static_cast<int>(value)) return numericName(v);
  }
  return CKtString();
}

bool convertStringToLineweight(CKtString& text, OdDb::LineWeight& value) {
  struct Keyword {
    const char* word;
    OdDb::LineWeight value;
  };
  static const Keyword keywords[] = {{"ByBlock", OdDb::kLnWtByBlock},
                                     {"ByLayer", OdDb::kLnWtByLayer},
                                     {"ByDefault", OdDb::kLnWtByLwDefault}};
  const QString t = text.toQString();
  int hits = 0;
  OdDb::LineWeight found = value;
  for (const Keyword& k : keywords) {
    // The keyword must contain the text, not the reverse: "Default" hits only ByDefault, while
    // "By" hits all three and is refused as ambiguous. An empty text is found in every keyword, so
    // it is refused too.
    if (QString::fromLatin1(k.word).indexOf(t, 0, Qt::CaseInsensitive) >= 0) {
      ++hits;
      found = k.value;
    }
  }
  if (hits >= 2) return false;
  if (hits == 1) {
    value = found;
    return true;
  }
  for (int v : OdDb::kStandardLineWeights) {
    if (numericName(v).toQString().compare(t, Qt::CaseInsensitive) == 0) {
      value = static_cast<OdDb::LineWeight>(v);
      break;
    }
  }
  return true;
}
