// The html report: one page without outside resources, sortable and filterable in place.
#include <QMap>

#include "BatchReports.h"

namespace kt::batch {

namespace {

QString esc(const QString& s) { return s.toHtmlEscaped(); }

const char* const kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
.totals span { margin-right: 1.2em; }
.filters { margin: 1em 0; padding: .5em; background: #f2f2f2; }
.filters label { margin-right: 1em; }
table.violations { border-collapse: collapse; width: 100%; margin-bottom: 1em; }
table.violations th, table.violations td { border: 1px solid #ccc; padding: .25em .5em;
  text-align: left; vertical-align: top; }
table.violations thead th { background: #e6e6e6; cursor: pointer; user-select: none; }
tr.group th { background: #f7f7f7; }
table.preview { border-collapse: collapse; }
table.preview td, table.preview th { border: 1px solid #ddd; padding: .1em .4em; }
.ignored { color: #777; } .fixed { color: #276227; } .left { color: #a32020; }
.none { color: #777; font-style: italic; }
)";

// Sorting keeps the category groups: a row moves within its group, the groups move
// together when sorted by category.
const char* const kScript = R"(
(function () {
  function val(id) { return document.getElementById(id).value.toLowerCase(); }
  function filter() {
    var c = val('f-category'), n = val('f-name'), p = val('f-problem');
    document.querySelectorAll('tr.violation').forEach(function (r) {
      var show = (!c || r.dataset.category.toLowerCase() === c) &&
                 (!n || r.dataset.name.toLowerCase().indexOf(n) >= 0) &&
                 (!p || r.dataset.problem === p);
      r.hidden = !show;
    });
    document.querySelectorAll('tbody.group').forEach(function (g) {
      g.hidden = !g.querySelector('tr.violation:not([hidden])');
    });
  }
  function sort(th) {
    var table = th.closest('table'), key = th.dataset.key;
    var up = th.dataset.dir !== 'up';
    table.querySelectorAll('thead th').forEach(function (h) { delete h.dataset.dir; });
    th.dataset.dir = up ? 'up' : 'down';
    var cmp = function (a, b) {
      var x = a.dataset[key].toLowerCase(), y = b.dataset[key].toLowerCase();
      return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
    };
    if (key === 'category') {
      Array.prototype.slice.call(table.tBodies).sort(cmp)
        .forEach(function (g) { table.appendChild(g); });
      return;
    }
    Array.prototype.forEach.call(table.tBodies, function (g) {
      Array.prototype.slice.call(g.querySelectorAll('tr.violation')).sort(cmp)
        .forEach(function (r) { g.appendChild(r); });
    });
  }
  ['f-category', 'f-name', 'f-problem'].forEach(function (id) {
    document.getElementById(id).addEventListener('input', filter);
  });
  document.querySelectorAll('table.violations thead th[data-key]').forEach(function (th) {
    th.addEventListener('click', function () { sort(th); });
  });
})();
)";

QString fromCell(const Candidate& c) {
  return QStringLiteral("%1 <small>from %2</small>").arg(esc(c.name), esc(c.standardsFile));
}

// The candidate a fix takes (or took), and the whole list when the report has it.
QString candidateCell(const Violation& v) {
  if (v.candidateCount == 0) return QStringLiteral("<span class=\"none\">no candidate</span>");
  QString out;
  const bool shown = !v.chosen.name.isEmpty();
  if (shown) {
    out += fromCell(v.chosen);
    if (v.chosen.name == v.recommended.name && !v.recommended.name.isEmpty())
      out += QStringLiteral(" (recommended)");
  } else {
    out += QStringLiteral("<span class=\"none\">no recommended candidate</span>");
  }
  if (!v.candidates.isEmpty() && (v.candidates.size() > 1 || !shown)) {
    out += QStringLiteral("<details><summary>%1</summary><ol>")
               .arg(counted(v.candidates.size(), "candidate", "candidates"));
    for (const Candidate& c : v.candidates) out += QStringLiteral("<li>%1</li>").arg(fromCell(c));
    out += QStringLiteral("</ol></details>");
  } else if (v.candidates.isEmpty() && (v.candidateCount > 1 || !shown)) {
    out += QStringLiteral("<br><small>%1</small>")
               .arg(counted(v.candidateCount, "candidate", "candidates"));
  }
  return out;
}

QString previewCell(const Violation& v) {
  if (v.differences.isEmpty()) return QStringLiteral("<span class=\"none\">none</span>");
  QString out = QStringLiteral(
      "<table class=\"preview\"><tr><th>Property</th><th>Current</th><th>Standard</th></tr>");
  for (const Difference& d : v.differences) {
    out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
               .arg(esc(d.property), esc(d.current), esc(d.standard));
  }
  return out + QStringLiteral("</table>");
}

QString statusCell(const Violation& v, const BatchOptions& options) {
  QString cls = v.ignored ? QStringLiteral("ignored")
                : v.fixed ? QStringLiteral("fixed")
                          : QStringLiteral("left");
  QString text = v.ignored                   ? violationNote(v, options)
                 : options.mode == Mode::Fix ? violationNote(v, options).section(':', 0, 0)
                                             : QStringLiteral("to fix");
  return QStringLiteral("<span class=\"%1\">%2</span>").arg(cls, esc(text));
}

}  // namespace

QByteArray renderHtml(const QVector<DrawingResult>& results, const BatchOptions& options) {
  const Totals t(results);
  QStringList categories;
  for (const DrawingResult& r : results) {
    for (const Violation& v : r.violations) {
      if (!categories.contains(v.category)) categories << v.category;
    }
  }
  QString h;
  h += QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Standards report</title>\n<style>");
  h += QLatin1String(kStyle);
  h += QStringLiteral("</style>\n</head>\n<body>\n<h1>Standards report</h1>\n");
  h += QStringLiteral("<p class=\"totals\"><span>%1</span><span>%2</span>")
           .arg(counted(results.size(), "drawing", "drawings"),
                counted(t.violations, "violation", "violations"));
  if (options.mode == Mode::Fix) h += QStringLiteral("<span>%1 fixed</span>").arg(t.fixed);
  h += QStringLiteral("<span>%1 ignored</span><span>%2 left</span></p>\n")
           .arg(t.ignored)
           .arg(t.left);

  h += QStringLiteral(
      "<div class=\"filters\">\n<label>Category <select id=\"f-category\">"
      "<option value=\"\">all</option>");
  for (const QString& c : categories) {
    h += QStringLiteral("<option value=\"%1\">%1</option>").arg(esc(c));
  }
  h += QStringLiteral(
      "</select></label>\n<label>Name <input id=\"f-name\" type=\"search\"></label>\n"
      "<label>Problem <select id=\"f-problem\"><option value=\"\">all</option>"
      "<option value=\"name\">name</option><option value=\"properties\">properties</option>"
      "</select></label>\n</div>\n");

  for (const DrawingResult& r : results) {
    h += QStringLiteral("<section class=\"drawing\">\n<h2>%1</h2>\n<p>Standards: %2")
             .arg(esc(r.drawing), esc(r.standards.join(QStringLiteral(", "))));
    if (!r.output.isEmpty()) h += QStringLiteral("<br>Saved as %1").arg(esc(r.output));
    h += QStringLiteral("</p>\n");
    if (r.violations.isEmpty()) {
      h += QStringLiteral("<p class=\"none\">No violations.</p>\n</section>\n");
      continue;
    }
    h += QStringLiteral(
        "<table class=\"violations\">\n<thead><tr><th data-key=\"category\">Category</th>"
        "<th data-key=\"type\">Type</th><th data-key=\"name\">Name</th>"
        "<th data-key=\"problem\">Problem</th><th>Status</th><th>Candidate</th>"
        "<th>Preview</th></tr></thead>\n");
    // Groups in the order of the pass (the plug-ins' registry order).
    QStringList order;
    QMap<QString, QVector<const Violation*>> groups;
    for (const Violation& v : r.violations) {
      if (!order.contains(v.category)) order << v.category;
      groups[v.category].append(&v);
    }
    for (const QString& c : order) {
      h += QStringLiteral(
               "<tbody class=\"group\" data-category=\"%1\">\n"
               "<tr class=\"group\"><th colspan=\"7\">%1 (%2)</th></tr>\n")
               .arg(esc(c), QString::number(groups[c].size()));
      for (const Violation* v : groups[c]) {
        h += QStringLiteral(
                 "<tr class=\"violation\" data-category=\"%1\" data-type=\"%2\" "
                 "data-name=\"%3\" data-problem=\"%4\">")
                 .arg(esc(v->category), esc(v->objectType), esc(v->name), esc(v->problem));
        h += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td title=\"%4\">%5</td>")
                 .arg(esc(v->category), esc(v->objectType), esc(v->name), esc(v->message),
                      esc(v->problem));
        h += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td></tr>\n")
                 .arg(statusCell(*v, options), candidateCell(*v), previewCell(*v));
      }
      h += QStringLiteral("</tbody>\n");
    }
    h += QStringLiteral("</table>\n</section>\n");
  }
  h += QStringLiteral("<script>");
  h += QLatin1String(kScript);
  h += QStringLiteral("</script>\n</body>\n</html>\n");
  return h.toUtf8();
}

}  // namespace kt::batch
