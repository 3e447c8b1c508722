// The text and json reports.
#include "BatchReports.h"
#include "kt_version.h"

#include <cstdio>

namespace kt::batch {

Totals::Totals(const QVector<DrawingResult>& results) {
  for (const DrawingResult& r : results) {
    violations += r.count();
    fixed += r.fixedCount();
    ignored += r.ignoredCount();
    left += r.leftCount();
  }
}

QString counted(int n, const char* singular, const char* plural) {
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? singular : plural));
}

namespace {

QString fromFile(const Candidate& c) {
  return QStringLiteral("%1 from %2").arg(c.name, c.standardsFile);
}

// A json text written in the order its members are added (QJsonObject sorts them).
class JsonText {
 public:
  QByteArray take() { return m_out + '\n'; }
  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  void key(const char* name) {
    separate();
    m_out += '"';
    m_out += name;
    m_out += "\": ";
    m_afterKey = true;
  }
  void value(const QString& s) {
    separate();
    m_out += '"';
    for (char c : s.toUtf8()) {
      switch (c) {
        case '"':
          m_out += "\\\"";
          break;
        case '\\':
          m_out += "\\\\";
          break;
        case '\n':
          m_out += "\\n";
          break;
        case '\r':
          m_out += "\\r";
          break;
        case '\t':
          m_out += "\\t";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            m_out += code;
          } else {
            m_out += c;
          }
      }
    }
    m_out += '"';
  }
  void value(int n) {
    separate();
    m_out += QByteArray::number(n);
  }
  void value(bool b) {
    separate();
    m_out += b ? "true" : "false";
  }
  void null() {
    separate();
    m_out += "null";
  }
  void member(const char* name, const QString& s) {
    key(name);
    value(s);
  }
  void member(const char* name, int n) {
    key(name);
    value(n);
  }
  void member(const char* name, bool b) {
    key(name);
    value(b);
  }
  void member(const char* name, const QStringList& list) {
    key(name);
    beginArray();
    for (const QString& s : list) value(s);
    endArray();
  }

 private:
  void open(char c) {
    separate();
    m_out += c;
    m_empty.append(true);
  }
  void close(char c) {
    bool empty = m_empty.takeLast();
    if (!empty) newline();
    m_out += c;
  }
  void separate() {
    if (m_afterKey) {
      m_afterKey = false;
      return;
    }
    if (m_empty.isEmpty()) return;
    if (!m_empty.last()) m_out += ',';
    m_empty.last() = false;
    newline();
  }
  void newline() {
    m_out += '\n';
    m_out += QByteArray(2 * m_empty.size(), ' ');
  }

  QByteArray m_out;
  QVector<bool> m_empty;
  bool m_afterKey = false;
};

// A candidate as an object, or null for one without a name (none).
void candidate(JsonText& j, const Candidate& c) {
  if (c.name.isEmpty()) {
    j.null();
    return;
  }
  j.beginObject();
  j.member("name", c.name);
  j.member("standards_file", c.standardsFile);
  j.endObject();
}

void summary(JsonText& j, int violations, int fixed, int ignored) {
  j.member("violations", violations);
  j.member("fixed", fixed);
  j.member("ignored", ignored);
}

}  // namespace

QString violationNote(const Violation& v, const BatchOptions& options) {
  if (v.appearedAfterFix) return QStringLiteral("found after fixing");
  if (v.ignored) {
    return v.ignoredBy.isEmpty() ? QStringLiteral("ignored")
                                 : QStringLiteral("ignored by %1").arg(v.ignoredBy);
  }
  const int n = v.candidateCount;
  if (options.mode == Mode::Fix) {
    if (v.fixed) return QStringLiteral("fixed: ") + fromFile(v.chosen);
    if (v.applied) return QStringLiteral("not fixed: %1 did not take").arg(fromFile(v.chosen));
    if (n == 0) return QStringLiteral("not fixed: no candidate");
    return QStringLiteral("not fixed: no recommended candidate among %1; --all takes the first")
        .arg(n);
  }
  if (!v.recommended.name.isEmpty()) return QStringLiteral("recommended: ") + fromFile(v.recommended);
  if (n == 0) return QStringLiteral("no candidate");
  return QStringLiteral("no recommended candidate; %1").arg(counted(n, "candidate", "candidates"));
}

QByteArray renderText(const QVector<DrawingResult>& results, const BatchOptions& options) {
  QString out;
  for (const DrawingResult& r : results) {
    for (const Violation& v : r.violations) {
      out += QStringLiteral("%1: %2 \"%3\": %4 (%5)\n")
                 .arg(r.drawing, v.objectType, v.name, v.message, violationNote(v, options));
    }
    if (!r.output.isEmpty()) out += QStringLiteral("%1: saved as %2\n").arg(r.drawing, r.output);
  }
  Totals t(results);
  out += counted(results.size(), "drawing", "drawings") + QStringLiteral(": ") +
         counted(t.violations, "violation", "violations");
  if (options.mode == Mode::Fix) out += QStringLiteral(", %1 fixed").arg(t.fixed);
  out += QStringLiteral(", %1 ignored, %2 left\n").arg(t.ignored).arg(t.left);
  return out.toUtf8();
}

QByteArray renderJson(const QVector<DrawingResult>& results, const BatchOptions& options) {
  JsonText j;
  j.beginObject();
  // Readers check the schema version before they rely on a key.
  j.member("schema_version", KT_REPORT_SCHEMA_VERSION);
  j.member("tool_version", QStringLiteral(KT_VERSION));
  j.key("drawings");
  j.beginArray();
  for (const DrawingResult& r : results) {
    j.beginObject();
    j.member("drawing", r.drawing);
    j.member("standards", r.standards);
    if (options.mode == Mode::Fix) j.member("output", r.output);
    j.key("violations");
    j.beginArray();
    for (const Violation& v : r.violations) {
      j.beginObject();
      j.member("category", v.category);
      j.member("object_type", v.objectType);
      j.member("name", v.name);
      j.member("handle", v.handle);
      j.member("problem", v.problem);
      j.member("message", v.message);
      j.member("ignored", v.ignored);
      j.member("ignored_by", v.ignoredBy);
      j.member("candidate_count", v.candidateCount);
      if (options.allCandidates) {
        j.key("candidates");
        j.beginArray();
        for (const Candidate& c : v.candidates) candidate(j, c);
        j.endArray();
        j.member("recommended", v.recommendedIndex);
      }
      j.key("recommended_candidate");
      candidate(j, v.recommended);
      j.key("differences");
      j.beginArray();
      for (const Difference& d : v.differences) {
        j.beginObject();
        j.member("property", d.property);
        j.member("current", d.current);
        j.member("standard", d.standard);
        j.endObject();
      }
      j.endArray();
      j.member("fixed", v.fixed);
      j.endObject();
    }
    j.endArray();
    j.key("summary");
    j.beginObject();
    summary(j, r.count(), r.fixedCount(), r.ignoredCount());
    j.endObject();
    j.endObject();
  }
  j.endArray();
  Totals t(results);
  j.key("summary");
  j.beginObject();
  j.member("drawings", static_cast<int>(results.size()));
  summary(j, t.violations, t.fixed, t.ignored);
  j.endObject();
  j.endObject();
  return j.take();
}

QByteArray renderReport(const QVector<DrawingResult>& results, const BatchOptions& options) {
  switch (options.format) {
    case Format::Json:
      return renderJson(results, options);
    case Format::Html:
      return renderHtml(results, options);
    case Format::Text:
      break;
  }
  return renderText(results, options);
}

}  // namespace kt::batch
