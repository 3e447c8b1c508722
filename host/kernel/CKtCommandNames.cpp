// Command names for people: listing, completing, and finding the names a typo meant.
#include "kernel/CKtCommandNames.h"

#include "db/OdEdCommand.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtString.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

// What a name is compared by: upper case, without the '-' of command-line variants and the
// '_' of global names, so that "LAYER" finds "-LAYER".
QString keyOf(const QString& name) {
  // Only leading marks are skipped, so "-_Layer" becomes "LAYER" while a '-' inside a name stays.
  // Text made of marks alone gives an empty key, for which nearest() finds nothing.
  int i = 0;
  while (i < name.size() && (name[i] == QLatin1Char('-') || name[i] == QLatin1Char('_'))) ++i;
  return name.mid(i).toUpper();
}

// Typing errors between two words: letters added, dropped, changed or swapped.
int typingDistance(const QString& a, const QString& b) {
  const int n = a.size(), m = b.size();
  // d[i][j] is the fewest errors that turn the first i letters of a into the first j letters of b.
  // Row 0 and column 0 stand for an empty word, where each letter is one error.
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (int i = 0; i <= n; ++i) d[i][0] = i;
  for (int j = 0; j <= m; ++j) d[0][j] = j;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours count as one error: "LNIE" against "LINE" gives 1, where two
      // changed letters would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

int longestCommonPart(const QString& a, const QString& b) {
  int best = 0;
  // row[j] is the length of the common run that ends at a[i - 1] and b[j - 1], so only the row
  // before is needed. Element 0 stays 0 in both rows, which starts a run at the first letter.
  std::vector<int> previous(b.size() + 1), row(b.size() + 1);
  for (int i = 1; i <= a.size(); ++i) {
    for (int j = 1; j <= b.size(); ++j) {
      row[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
      best = std::max(best, row[j]);
    }
    std::swap(previous, row);
  }
  return best;
}

// How far a name is from what was typed; -1 when it is not close at all.
int closeness(const QString& typed, const QString& name) {
  if (typed == name) return 0;
  int errors = typingDistance(typed, name);
  // Longer words may hold more errors: one up to 4 letters, two up to 8, three beyond. With more
  // allowed, a short word would match unrelated names.
  int allowed = typed.size() <= 4 ? 1 : typed.size() <= 8 ? 2 : 3;
  if (errors <= allowed) return errors;
  int shorter = std::min(typed.size(), name.size());
  if (shorter >= 3 && (name.contains(typed) || typed.contains(name))) {
    // The 10 ranks containment behind typing errors, which score at most 3: "LAY" against "LAYER"
    // has 2 errors where 1 is allowed, and scores 12.
    return 10 + std::abs(name.size() - typed.size());
  }
  // "CHECKSTANDARDS" and "VERIFYSTANDARDS" share 9 letters, where max(4, (14 + 1) / 2) = 7 are
  // needed; with 6 errors the score is 26.
  if (longestCommonPart(typed, name) >= std::max(4, (shorter + 1) / 2)) return 20 + errors;
  return -1;
}

}  // namespace

namespace CKtCommandNames {

std::vector<Entry> list() {
  std::map<QString, Entry> sorted;  // by upper-case name: each name once
  for (const OdEdCommandPtr& c : odedRegCmds()->commands()) {
    Entry e;
    e.name = CKtString(c->localName()).toQString();
    if (auto* host = dynamic_cast<const CKtCommand*>(c.get())) {
      e.description = host->Description().toQString();
    }
    // emplace leaves an existing entry alone, so of names that differ only in case the first one
    // met gives spelling and description.
    sorted.emplace(e.name.toUpper(), e);
  }
  std::vector<Entry> out;
  for (auto& [key, e] : sorted) out.push_back(e);
  return out;
}

QStringList completions(const QString& prefix) {
  QStringList out;
  for (const Entry& e : list()) {
    // The name is compared as registered, not by keyOf(), so "LAYER" does not complete to
    // "-LAYER".
    if (e.name.startsWith(prefix, Qt::CaseInsensitive)) out << e.name;
  }
  return out;
}

QString commonPrefix(const QStringList& names) {
  if (names.isEmpty()) return QString();
  QString prefix = names.first();
  for (const QString& n : names) {
    int i = 0;
    while (i < prefix.size() && i < n.size() && prefix[i].toUpper() == n[i].toUpper()) ++i;
    // The prefix can only shrink: "Layer" and "LAYOUT" leave "Lay".
    prefix.truncate(i);
  }
  return prefix;
}

QStringList nearest(const QString& typed, int most) {
  QString key = keyOf(typed.trimmed());
  if (key.isEmpty()) return {};
  std::vector<std::pair<int, QString>> found;
  for (const Entry& e : list()) {
    int score = closeness(key, keyOf(e.name));
    if (score >= 0) found.emplace_back(score, e.name);
  }
  // The sort must be stable: names with equal scores then keep the alphabetical order of list().
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList out;
  for (const auto& f : found) {
    if (out.size() >= most) break;
    out << f.second;
  }
  return out;
}

QString hint(const QString& typed) {
  QStringList near = nearest(typed);
  if (near.isEmpty()) {
    return QCoreApplication::translate("CKtCommandNames", "HELP lists the commands.");
  }
  return QCoreApplication::translate("CKtCommandNames",
                                     "Did you mean %1? HELP lists the commands.")
      .arg(near.join(QStringLiteral(", ")));
}

}  // namespace CKtCommandNames
