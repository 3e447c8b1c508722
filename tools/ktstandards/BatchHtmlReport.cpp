// The html report: one page without outside resources, sortable and filterable in place.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include "BatchReports.h"
#include "ReportParts.h"
#include "ReportPaths.h"
#include "kt_version.h"

namespace kt::batch {

namespace {

// Builds the whole report as a string of html with the style and script embedded. A drawing's
// section is made on its own, with gaps where its number belongs, and the page is then put
// together from header, filters, overview and the filled sections. The script finds its rows and
// cells through data attributes and ids written here, so the markup and the script must change
// together. Text from drawings and options passes through the escape below before it enters
// markup; that also escapes double quotes, which the quoted attributes need.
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
.made { color: #555; font-size: .9em; }
table.overview { border-collapse: collapse; margin: 1em 0; }
table.overview th, table.overview td { border: 1px solid #ccc; padding: .2em .6em; }
table.overview thead th { background: #e6e6e6; cursor: pointer; user-select: none; }
table.overview td.count, table.overview th.count { text-align: right; }
.status-passed { color: #276227; } .status-violations { color: #a32020; }
.status-error { color: #a32020; font-weight: bold; }
)";

// Sorting keeps the category groups: a row moves within its group, the groups move
// together when sorted by category.
const char* const kScript = R"(
(function () {
  function val(id) { return document.getElementById(id).value.toLowerCase(); }
  // Shows the violations and drawings the filters let through, and counts them again: the
  // overview's cells, its totals and the page's totals say what is shown.
  function filter() {
    var c = val('f-category'), n = val('f-name'), p = val('f-problem'), s = val('f-status');
    var counts = {}, shown = 0, left = 0;
    document.querySelectorAll('section.drawing').forEach(function (d) {
      d.hidden = !!s && d.dataset.status !== s;
    });
    document.querySelectorAll('tr.violation').forEach(function (r) {
      var show = (!c || r.dataset.category.toLowerCase() === c) &&
                 (!n || r.dataset.name.toLowerCase().indexOf(n) >= 0) &&
                 (!p || r.dataset.problem === p) &&
                 !r.closest('section.drawing').hidden;
      r.hidden = !show;
      if (!show) return;
      var key = r.dataset.drawing + '\n' + r.dataset.category;
      counts[key] = (counts[key] || 0) + 1;
      counts[r.dataset.drawing] = (counts[r.dataset.drawing] || 0) + 1;
      ++shown;
      if (r.dataset.left === '1') ++left;
    });
    document.querySelectorAll('tbody.group').forEach(function (g) {
      g.hidden = !g.querySelector('tr.violation:not([hidden])');
    });
    var totals = {};
    document.querySelectorAll('tr.drawing-row').forEach(function (r) {
      r.hidden = !!s && r.dataset.status !== s;
      r.querySelectorAll('td.count').forEach(function (cell) {
        var key = cell.dataset.category ? r.dataset.drawing + '\n' + cell.dataset.category
                                        : r.dataset.drawing;
        var v = r.hidden ? 0 : (counts[key] || 0);
        cell.textContent = v;
        cell.dataset.sort = v;
        var t = cell.dataset.category || '';
        totals[t] = (totals[t] || 0) + v;
      });
    });
    document.querySelectorAll('tr.totals td.count').forEach(function (cell) {
      cell.textContent = totals[cell.dataset.category || ''] || 0;
    });
    var st = document.getElementById('shown');
    if (st) st.textContent = shown + ' shown, ' + left + ' of them left';
  }
  function key(cell) {
    return cell.dataset.sort !== undefined ? cell.dataset.sort : cell.textContent;
  }
  function cmpValues(x, y) {
    var a = parseFloat(x), b = parseFloat(y);
    if (!isNaN(a) && !isNaN(b)) return a - b;
    x = x.toLowerCase(); y = y.toLowerCase();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  function sortOverview(th) {
    var table = th.closest('table'), col = th.cellIndex, up = th.dataset.dir !== 'up';
    table.querySelectorAll('thead th').forEach(function (h) { delete h.dataset.dir; });
    th.dataset.dir = up ? 'up' : 'down';
    var body = table.tBodies[0];
    Array.prototype.slice.call(body.rows).sort(function (a, b) {
      return cmpValues(key(a.cells[col]), key(b.cells[col])) * (up ? 1 : -1);
    }).forEach(function (r) { body.appendChild(r); });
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
  ['f-category', 'f-name', 'f-problem', 'f-status'].forEach(function (id) {
    document.getElementById(id).addEventListener('input', filter);
  });
  document.querySelectorAll('table.violations thead th[data-key]').forEach(function (th) {
    th.addEventListener('click', function () { sort(th); });
  });
  document.querySelectorAll('table.overview thead th').forEach(function (th) {
    th.addEventListener('click', function () { sortOverview(th); });
  });
})();
)";

// When the report was made: now, or the time SOURCE_DATE_EPOCH gives (reproducible runs).
QDateTime madeAt() {
  // An unset, empty or non-numeric variable leaves ok false, and the current time is taken
  // instead.
  bool ok = false;
  const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
  return ok ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC) : QDateTime::currentDateTimeUtc();
}

// UTC is quoted in the pattern so that Qt copies it as text instead of reading its letters as
// format codes; the conversion before it makes the label true for times given in local time.
QString isoTime(const QDateTime& t) {
  return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

// The header: when, by which version, against which standards files as they were then.
QString madeLine(const QVector<DrawingResult>& results, const BatchOptions& options) {
  // Without a root in the options, names are resolved against the current folder.
  const ReportPaths paths(options.root.isEmpty() ? QDir::currentPath() : options.root);
  QStringList files;
  for (const DrawingResult& r : results) {
    for (const QString& f : r.standards) {
      // Drawings often share standards files, so each name is listed once, in the order it is
      // first met.
      if (!files.contains(f)) files << f;
    }
  }
  // The arg call with several strings replaces all placeholders in one pass, so a value that
  // itself contains %2 is left as it is. Chained calls would put the next value into it.
  QString out = QStringLiteral("<p class=\"made\">Made %1 by ktstandards %2")
                    .arg(esc(isoTime(madeAt())), esc(QStringLiteral(KT_VERSION)));
  const QString root = statedRoot(options);
  // A root of "." adds nothing for the reader, so the remark about relative paths is left out.
  if (root != QLatin1String(".")) {
    out += QStringLiteral("; paths are relative to %1/").arg(esc(root));
  }
  // With no standards files, as when results is empty, the paragraph is closed here and no list
  // follows.
  if (files.isEmpty()) return out + QStringLiteral("</p>\n");
  out += QStringLiteral(" with the standards files:</p>\n<ul class=\"made\">");
  for (const QString& f : files) {
    // The file is looked up while the page is rendered, so a file removed since the check is
    // listed as not found instead of with a time.
    QFileInfo info(paths.named(f));
    out += QStringLiteral("<li>%1 <small>(%2)</small></li>")
               .arg(esc(f), info.exists()
                                ? QStringLiteral("modified ") + esc(isoTime(info.lastModified()))
                                : QStringLiteral("not found now"));
  }
  return out + QStringLiteral("</ul>\n");
}

// Returns finished html: both texts are escaped here, so callers insert the result as it is.
QString fromCell(const Candidate& c) {
  return QStringLiteral("%1 <small>from %2</small>").arg(esc(c.name), esc(c.standardsFile));
}

// The candidate a fix takes (or took), and the whole list when the report has it.
QString candidateCell(const Violation& v) {
  // The count decides, not the list, because a report may know how many candidates there were
  // without holding them.
  if (v.candidateCount == 0) return QStringLiteral("<span class=\"none\">no candidate</span>");
  QString out;
  const bool shown = !v.chosen().none();
  if (shown) {
    out += fromCell(v.chosen());
    // The mark compares names only. The test for an empty name keeps two nameless candidates from
    // counting as a match.
    if (v.chosen().name == v.recommended.name && !v.recommended.name.isEmpty())
      out += QStringLiteral(" (recommended)");
  } else {
    out += QStringLiteral("<span class=\"none\">no recommended candidate</span>");
  }
  if (!v.rule.none()) {
    out += QStringLiteral("<br><small>by rule %1 at %2</small>").arg(esc(v.rule.rule),
                                                                     esc(v.rule.at));
  }
  // The list appears only when it tells more than the line above: with several candidates, or with
  // one that was not chosen. A single candidate already shown falls through both branches and adds
  // nothing.
  if (!v.candidates.isEmpty() && (v.candidates.size() > 1 || !shown)) {
    out += QStringLiteral("<details><summary>%1</summary><ol>")
               .arg(counted(v.candidates.size(), "candidate", "candidates"));
    for (const Candidate& c : v.candidates) out += QStringLiteral("<li>%1</li>").arg(fromCell(c));
    out += QStringLiteral("</ol></details>");
  } else if (v.candidates.isEmpty() && (v.candidateCount > 1 || !shown)) {
    // Here only the number is known. With candidateCount 4 and an empty list the cell ends in "4
    // candidates"; with a count of 1 and that one shown, nothing is added.
    out += QStringLiteral("<br><small>%1</small>")
               .arg(counted(v.candidateCount, "candidate", "candidates"));
  }
  return out;
}

QString previewCell(const Violation& v) {
  // The placeholder takes the place of a table that would have a heading row and no content.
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
  // Ignored is tested before fixed, so a violation with both flags gets the ignored class, and the
  // text below follows the same order.
  QString cls = v.ignored ? QStringLiteral("ignored")
                : v.fixed ? QStringLiteral("fixed")
                          : QStringLiteral("left");
  QString text;
  if (v.ignored) {
    text = violationNote(v, options);
  } else if (options.mode == Mode::Fix) {
    // In a fix the outcome is already known, so the text speaks of what happened; the other modes
    // speak of what a fix would do, and an empty reason there means nothing stands in its way.
    text = v.fixed ? QStringLiteral("fixed") : QStringLiteral("not fixed: ") + v.reason;
  } else {
    text = v.reason.isEmpty() ? QStringLiteral("to fix")
                              : QStringLiteral("will not be fixed: ") + v.reason;
  }
  // The text is escaped once, here, so the branches above must assign plain text and not markup.
  return QStringLiteral("<span class=\"%1\">%2</span>").arg(cls, esc(text));
}

}  // namespace

namespace {

// Gives the wording for readers, while the raw status goes into data-status and the class name.
// Whatever is neither "error" nor "passed" reads as violations left. The labels match those of the
// status filter in renderHtml.
QString statusText(const DrawingResult& r) {
  const QString s = r.status();
  if (s == QLatin1String("error")) return QStringLiteral("not checked");
  return s == QLatin1String("passed") ? QStringLiteral("passed")
                                      : QStringLiteral("violations left");
}

// One row per drawing: its status and its violations per category, linked to its section.
QString overview(const QVector<DrawingResult>& results, const QVector<Tally>& tallies,
                 const QStringList& categories) {
  // Expects tallies to run parallel to results, with the same index meaning the same drawing, and
  // categories to hold every category found in them, since a category missing there gets no
  // column.
  QString h = QStringLiteral(
      "<table class=\"overview\">\n<thead><tr><th>Drawing</th><th>Status</th>");
  for (const QString& c : categories) {
    h += QStringLiteral("<th class=\"count\">%1</th>").arg(esc(c));
  }
  h += QStringLiteral("<th class=\"count\">All</th></tr></thead>\n<tbody>\n");
  // QVector fills the new elements with zero, so the sums can start at once.
  QVector<int> totals(categories.size());
  for (int i = 0; i < results.size(); ++i) {
    const DrawingResult& r = results[i];
    // The row number i appears in data-drawing and in the link to "#d-i". It must equal the number
    // filled into the section's id and its rows' data-drawing, or the links lead nowhere and the
    // script's counts for this row stay 0.
    h += QStringLiteral("<tr class=\"drawing-row\" data-drawing=\"%1\" data-status=\"%2\">"
                        "<td><a href=\"#d-%1\">%3</a></td>"
                        "<td class=\"status-%2\">%4</td>")
             .arg(QString::number(i), r.status(), esc(r.drawing), esc(statusText(r)));
    // Every row gets a cell for each category, zero included, because the script sorts by cell
    // position. With categories A and B and a drawing that has only three violations in B, the
    // cells are 0 and 3.
    for (int k = 0; k < categories.size(); ++k) {
      int n = 0;
      for (const CategoryTally& c : tallies[i].categories) {
        if (c.category == categories[k]) n = c.violations;
      }
      totals[k] += n;
      h += QStringLiteral("<td class=\"count\" data-category=\"%1\">%2</td>")
               .arg(esc(categories[k]), QString::number(n));
    }
    // This cell has no data-category; the script takes that as the mark of the drawing's total
    // over all categories.
    h += QStringLiteral("<td class=\"count\">%1</td></tr>\n").arg(r.count());
  }
  // The sums stand in a tfoot because sorting rearranges only the first tbody, so this row stays
  // at the bottom. The empty heading fills the status column.
  h += QStringLiteral("</tbody>\n<tfoot><tr class=\"totals\"><th>All drawings</th><th></th>");
  for (int k = 0; k < categories.size(); ++k) {
    h += QStringLiteral("<td class=\"count\" data-category=\"%1\">%2</td>")
             .arg(esc(categories[k]), QString::number(totals[k]));
  }
  // The grand total is taken from Totals, as is the figure in the page header, and not added up
  // from the columns.
  h += QStringLiteral("<td class=\"count\">%1</td></tr></tfoot>\n</table>\n")
           .arg(Totals(results).violations);
  return h;
}

}  // namespace

// Makes one drawing's section without knowing its position in the report; the gaps are filled when
// the page is put together. Each of the three exits has to close the section itself.
ReportPart htmlPart(const DrawingResult& r, const BatchOptions& options) {
  PartText h(Format::Html);
  // The drawing's number in the report links the overview to its section.
  h += QStringLiteral("<section class=\"drawing\" id=\"d-");
  // The place goes here, directly after "d-", to complete the id that the overview links to.
  h.gap(Gap::Place);
  // data-status carries the raw status, which the script compares with the values of the status
  // filter.
  h += QStringLiteral("\" data-status=\"%1\">\n<h2>%2</h2>\n<p>Standards: %3")
           .arg(r.status(), esc(r.drawing), esc(r.standards.join(QStringLiteral(", "))));
  if (!r.output.isEmpty()) h += QStringLiteral("<br>Saved as %1").arg(esc(r.output));
  h += QStringLiteral("</p>\n");
  // Errors end the section before the table, so a drawing that could not be checked shows no
  // violations even if some are recorded.
  if (!r.errors.isEmpty()) {
    h += QStringLiteral("<p class=\"status-error\">Not checked:</p>\n<ul>");
    for (const QString& e : r.errors) h += QStringLiteral("<li>%1</li>").arg(esc(e));
    h += QStringLiteral("</ul>\n</section>\n");
    return h.take();
  }
  if (r.violations.isEmpty()) {
    h += QStringLiteral("<p class=\"none\">No violations.</p>\n</section>\n");
    return h.take();
  }
  // A heading with data-key can be clicked to sort, and its key names the data attribute read from
  // the rows. Status, Candidate and Preview have none and stay unsortable. A column added here
  // also changes the colspan of 7 in the group heading.
  h += QStringLiteral(
      "<table class=\"violations\">\n<thead><tr><th data-key=\"category\">Category</th>"
      "<th data-key=\"type\">Type</th><th data-key=\"name\">Name</th>"
      "<th data-key=\"problem\">Problem</th><th>Status</th><th>Candidate</th>"
      "<th>Preview</th></tr></thead>\n");
  // Groups in the order of the pass (the plug-ins' registry order).
  QStringList order;
  // QMap iterates by sorted key, so the separate list keeps the order in which categories first
  // appear. The pointers refer into r.violations, which must not change while they are in use.
  QMap<QString, QVector<const Violation*>> groups;
  for (const Violation& v : r.violations) {
    if (!order.contains(v.category)) order << v.category;
    groups[v.category].append(&v);
  }
  for (const QString& c : order) {
    // Each category has its own tbody, which the script moves or hides as a whole. Its
    // data-category is what sorting by category compares. The heading row lacks the violation
    // class, so it stays on top when the rows below are sorted and appended again.
    h += QStringLiteral(
             "<tbody class=\"group\" data-category=\"%1\">\n"
             "<tr class=\"group\"><th colspan=\"7\">%1 (%2)</th></tr>\n")
             .arg(esc(c), QString::number(groups[c].size()));
    for (const Violation* v : groups[c]) {
      h += QStringLiteral("<tr class=\"violation\" data-drawing=\"");
      // The same place as in the section's id, so that the script can add this row to the right
      // line of the overview.
      h.gap(Gap::Place);
      // data-left is 1 only when the violation is neither fixed nor ignored; the script adds these
      // up for the number left. The other attributes are what the filters and the sorting read, so
      // hidden or rearranged columns don't matter to them.
      h += QStringLiteral(
               "\" data-left=\"%1\" data-category=\"%2\" data-type=\"%3\" data-name=\"%4\" "
               "data-problem=\"%5\">")
               .arg(QLatin1String(!v->fixed && !v->ignored ? "1" : "0"), esc(v->category),
                    esc(v->objectType), esc(v->name), esc(v->problem));
      // The full message goes into the tooltip of the problem cell, which keeps the column narrow.
      h += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td title=\"%4\">%5</td>")
               .arg(esc(v->category), esc(v->objectType), esc(v->name), esc(v->message),
                    esc(v->problem));
      // These cells arrive as finished html and must not be escaped again. Inserting all three in
      // one call also keeps a percent sequence in a name from being taken for a placeholder.
      h += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td></tr>\n")
               .arg(statusCell(*v, options), candidateCell(*v), previewCell(*v));
    }
    h += QStringLiteral("</tbody>\n");
  }
  h += QStringLiteral("</table>\n</section>\n");
  return h.take();
}

// Returns the page as UTF-8, as its meta tag declares. An empty list of results still gives a
// complete page with header and filters but no sections.
QByteArray renderHtml(const QVector<DrawingResult>& results, const BatchOptions& options) {
  const Totals t(results);
  QVector<Tally> tallies;
  tallies.reserve(results.size());
  // Collects the categories of all drawings once each, in the order first met. The overview's
  // columns and the category filter both use this list.
  QStringList categories;
  for (const DrawingResult& r : results) {
    // One tally is appended for each result, including drawings with errors, which keeps the two
    // lists parallel for overview.
    tallies.append(tallyOf(r));
    for (const CategoryTally& c : tallies.last().categories) {
      if (!categories.contains(c.category)) categories << c.category;
    }
  }
  QString h;
  h += QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Standards report</title>\n<style>");
  h += QLatin1String(kStyle);
  h += QStringLiteral("</style>\n</head>\n<body>\n<h1>Standards report</h1>\n");
  h += madeLine(results, options);
  h += QStringLiteral("<p class=\"totals\"><span>%1</span><span>%2</span>")
           .arg(counted(results.size(), "drawing", "drawings"),
                counted(t.violations, "violation", "violations"));
  // The number fixed is shown only for a fix, even when it is zero; in other modes it would have
  // no meaning.
  if (options.mode == Mode::Fix) h += QStringLiteral("<span>%1 fixed</span>").arg(t.fixed);
  h += QStringLiteral("<span>%1 ignored</span><span>%2 left</span>").arg(t.ignored).arg(t.left);
  if (t.allowed > 0) h += QStringLiteral("<span>%1 allowed by naming rules</span>").arg(t.allowed);
  // Depends on whether a baseline was given, not on the number, so a baseline that matched nothing
  // is reported as 0.
  if (!options.baseline.isEmpty()) {
    h += QStringLiteral("<span>%1 in the baseline</span>").arg(t.baselined);
  }
  if (t.errors > 0) h += QStringLiteral("<span>%1 not checked</span>").arg(t.errors);
  // Starts empty and is written by the script when a filter is first used.
  h += QStringLiteral("<span id=\"shown\"></span></p>\n");

  // The filters are written for a single drawing too, since the script attaches to all four by id
  // and would stop at one that is missing. The empty value means no restriction.
  h += QStringLiteral(
      "<div class=\"filters\">\n<label>Category <select id=\"f-category\">"
      "<option value=\"\">all</option>");
  for (const QString& c : categories) {
    h += QStringLiteral("<option value=\"%1\">%1</option>").arg(esc(c));
  }
  // The script lowercases the chosen value and compares it exactly with data-problem and
  // data-status, so these option values must be lowercase and spelled like the data. The name
  // filter instead finds its text anywhere in a name.
  h += QStringLiteral(
      "</select></label>\n<label>Name <input id=\"f-name\" type=\"search\"></label>\n"
      "<label>Problem <select id=\"f-problem\"><option value=\"\">all</option>"
      "<option value=\"name\">name</option><option value=\"properties\">properties</option>"
      "</select></label>\n<label>Status <select id=\"f-status\"><option value=\"\">all"
      "</option><option value=\"passed\">passed</option><option value=\"violations\">"
      "violations left</option><option value=\"error\">not checked</option></select>"
      "</label>\n</div>\n");
  // With many drawings the page opens on the overview; with one it shows the drawing.
  if (results.size() > 1) h += overview(results, tallies, categories);
  // From here the page grows as bytes, because the sections are appended in encoded form.
  QByteArray out = h.toUtf8();
  for (int index = 0; index < results.size(); ++index) {
    // The index given here becomes the place in the section's gaps and must be the same position
    // overview used for its rows.
    out += filled(partOf(results[index], options), results[index], index);
  }
  // The script comes last because it runs as soon as it is read and attaches its handlers to
  // elements that must already exist by then.
  return out + QByteArrayLiteral("<script>") + kScript +
         QByteArrayLiteral("</script>\n</body>\n</html>\n");
}

}  // namespace kt::batch
