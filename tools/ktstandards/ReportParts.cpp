// Report parts of one drawing: which to use, their gaps filled, and the tallies beside them.
#include "ReportParts.h"

#include <type_traits>

#include "JsonText.h"
#include "kernel/CKtStdsPlugins.h"

namespace kt::batch {

namespace {

// The json text of each field of a drawing's record that the run sets, in the order of the
// record's list: what a part's Field gaps stand for.
class RunFields : public FlatFields {
 public:
  template <class T>
  void operator()(const char*, const T& value, Shown = Shown::Always, As as = As::Text) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                  std::is_same_v<T, QString>) {
      if (as != As::SetByRun) return;
      JsonText j;
      j.value(value);
      values.append(j.takeValues());
    }
  }
  QVector<QByteArray> values;
};

}  // namespace

QString categoryIdOf(const Violation& v) {
  // A report from before keys knows only the category's name.
  return v.categoryKey.isEmpty() ? CKtStdsPlugins::keyOf(v.category) : v.categoryKey;
}

QString ruleIdOf(const Violation& v) { return categoryIdOf(v) + QLatin1Char('/') + v.problem; }

Tally tallyOf(const DrawingResult& result) {
  if (!result.unread.none()) return result.unread;
  Tally t;
  t.given = true;
  for (const Violation& v : result.violations) {
    // A drawing has a few categories and rules: a look along the list is the quickest.
    CategoryTally* c = nullptr;
    for (CategoryTally& known : t.categories) {
      if (known.category == v.category) c = &known;
    }
    if (!c) {
      t.categories.append(CategoryTally{v.category});
      c = &t.categories.last();
    }
    ++c->violations;
    c->fixed += v.fixed ? 1 : 0;
    c->ignored += v.ignored ? 1 : 0;
    c->left += !v.fixed && !v.ignored ? 1 : 0;
    if (v.fixed) continue;
    const QString id = ruleIdOf(v);
    bool seen = false;
    for (const RuleTally& r : t.rules) seen = seen || r.id == id;
    if (!seen) t.rules.append(RuleTally{id, v.category, v.problem});
  }
  return t;
}

ReportPart renderPart(const DrawingResult& shown, const BatchOptions& options) {
  switch (options.format) {
    case Format::Json: return jsonPart(shown, options);
    case Format::Html: return htmlPart(shown, options);
    case Format::Junit: return junitPart(shown, options);
    case Format::Sarif: return sarifPart(shown, options);
    case Format::Text: break;
  }
  return textPart(shown, options);
}

ReportPart partOf(const DrawingResult& shown, const BatchOptions& options) {
  for (const ReportPart& p : shown.parts) {
    if (p.format == static_cast<int>(options.format)) return p;
  }
  return renderPart(shown, options);
}

QByteArray filled(const ReportPart& part, const DrawingResult& result, int place,
                  const std::function<int(int)>& ruleIndex) {
  if (part.gaps.isEmpty()) return part.text;
  RunFields run;
  bool fieldsRead = false;
  QByteArray out;
  out.reserve(part.text.size() + 8 * part.gaps.size());
  int from = 0;
  for (const Gap& g : part.gaps) {
    out.append(part.text.constData() + from, g.at - from);
    from = g.at;
    switch (g.kind) {
      case Gap::Place:
        out += QByteArray::number(place);
        break;
      case Gap::Field:
        if (!fieldsRead) {
          DrawingResult::fields(result, run);
          fieldsRead = true;
        }
        if (g.arg < run.values.size()) out += run.values[g.arg];
        break;
      case Gap::RuleIndex:
        out += QByteArray::number(ruleIndex ? ruleIndex(g.arg) : -1);
        break;
    }
  }
  out.append(part.text.constData() + from, part.text.size() - from);
  return out;
}

}  // namespace kt::batch
