// Comparison rules and value constructors of the checks' property tables.
#include "KtStandards/CKtStdsProperty.h"

namespace kt::stds {

// Never is settled ahead of the null test, so a row under that rule counts as equal even when only
// one side has a value. The null test in turn has to come before the first dereference.
bool sameValue(KtCompare rule, const OdResBuf* a, const OdResBuf* b, double tolerance) {
  if (rule == KtCompare::Never) return true;
  if (!a || !b) return a == b;
  // The cases below read both buffers with the same getter, so the types must agree first. An
  // int16 3 and an int32 3 therefore differ under every rule but Never.
  if (a->restype() != b->restype()) return false;
  switch (rule) {
    case KtCompare::Never: return true;
    case KtCompare::Exact: return a->isEqualTo(*b);
    case KtCompare::TextNoCase:
      return odEqualNoCase(a->getString().view(), b->getString().view());
    case KtCompare::Real: {
      double d = a->getDouble() - b->getDouble();
      // With a tolerance of 0.5, 2.0 against 2.5 gives d = -0.5 and counts as equal. A NaN on
      // either side fails the test and so differs, even from another NaN.
      return d >= -tolerance && d <= tolerance;
    }
    case KtCompare::ColorIndex: return a->getColor().colorIndex() == b->getColor().colorIndex();
  }
  return false;
}

namespace {

struct KeyHash {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes, so T must have no padding, and equal values with different bits must be
  // made alike before the call.
  template <class T>
  void value(T v) { bytes(&v, sizeof v); }
};

// What the rule calls equal hashes alike: the name key for texts without case, the index
// for colours by index and whole (equal colours have one nearest index), bits otherwise.
void addValue(KeyHash& k, KtCompare rule, const OdResBuf* v) {
  if (!v) {
    k.value(-1);
    return;
  }
  k.value(v->restype());
  switch (OdResBuf::kindOf(v->restype())) {
    case OdResBuf::Kind::String: {
      std::string text = rule == KtCompare::TextNoCase ? odNameKey(v->getString().view())
                                                       : std::string(v->getString().view());
      k.bytes(text.data(), text.size());
      return;
    }
    case OdResBuf::Kind::Color: k.value(v->getColor().colorIndex()); return;
    case OdResBuf::Kind::Double: {
      double d = v->getDouble();
      k.value(d == 0.0 ? 0.0 : d);  // -0.0 equals 0.0
      return;
    }
    case OdResBuf::Kind::Point: return;  // equal points are rare enough to compare
    default: k.value(v->getInt64()); return;
  }
}

}  // namespace

std::uint64_t offerKey(const std::vector<CKtStdsProperty>& rows, const KtValues& values) {
  KeyHash k;
  for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
    KtCompare rule = rows[i].offer;
    // Closeness within a tolerance cannot be hashed: with 0.5, 1.0 equals 1.4 and 1.4 equals 1.8,
    // yet 1.0 and 1.8 differ. Never rows stay out because lists that count as equal may still
    // differ there.
    if (rule == KtCompare::Never || rule == KtCompare::Real) continue;
    addValue(k, rule, values[i]);
  }
  // Equal keys prove nothing, since hashes can collide and the skipped Real rows may differ; such
  // lists still need comparing.
  return k.h;
}

KtValues readValues(const std::vector<CKtStdsProperty>& rows, OdDbObject* record) {
  KtValues values;
  values.reserve(rows.size());
  // A null result would be stored too, which keeps values[i] paired with rows[i] as offerKey
  // expects.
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
