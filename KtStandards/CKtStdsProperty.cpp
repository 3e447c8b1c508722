// Comparison rules and value constructors of the checks' property tables.
#include "KtStandards/CKtStdsProperty.h"

namespace kt::stds {

bool sameValue(KtCompare rule, const OdResBuf* a, const OdResBuf* b, double tolerance) {
  if (rule == KtCompare::Never) return true;
  if (!a || !b) return a == b;
  if (a->restype() != b->restype()) return false;
  switch (rule) {
    case KtCompare::Never: return true;
    case KtCompare::Exact: return a->isEqualTo(*b);
    case KtCompare::TextNoCase:
      return odEqualNoCase(a->getString().view(), b->getString().view());
    case KtCompare::Real: {
      double d = a->getDouble() - b->getDouble();
      return d >= -tolerance && d <= tolerance;
    }
    case KtCompare::ColorIndex: return a->getColor().colorIndex() == b->getColor().colorIndex();
  }
  return false;
}

KtValues readValues(const std::vector<CKtStdsProperty>& rows, OdDbObject* record) {
  KtValues values;
  values.reserve(rows.size());
  for (const CKtStdsProperty& row : rows) values.push_back(row.read(record));
  return values;
}

OdResBufPtr textValue(const CKtString& text) { return textValue(text.toOdString()); }
OdResBufPtr textValue(const OdString& text) { return OdResBuf::newRb(OdResBuf::kRtString, text); }
OdResBufPtr realValue(double value) { return OdResBuf::newRb(OdResBuf::kRtDouble, value); }
OdResBufPtr int16Value(int value) { return OdResBuf::newRb(OdResBuf::kRtInt16, value); }
OdResBufPtr int32Value(int value) { return OdResBuf::newRb(OdResBuf::kRtInt32, value); }

OdResBufPtr boolValue(bool value) {
  OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kDxfBool);
  rb->setBool(value);
  return rb;
}

OdResBufPtr colorValue(const OdCmColor& color) {
  OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtColor);
  rb->setColor(color);
  return rb;
}

CKtString textOf(const OdResBuf* value) {
  if (!value || OdResBuf::kindOf(value->restype()) != OdResBuf::Kind::String) return CKtString();
  return CKtString(value->getString());
}

}  // namespace kt::stds
