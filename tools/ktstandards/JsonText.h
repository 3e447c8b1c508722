// A json text written in the order its members are added, for the reports of ktstandards.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdio>

namespace kt::batch {

/// A json text written in the order its members are added (QJsonObject sorts them), two
/// spaces of indentation; keys are written as given (ASCII, nothing to escape).
class JsonText {
 public:
  JsonText() = default;
  /// A text of values inside `depth` open arrays and objects, without the first value's
  /// separator: what raw() puts into another text at that depth (a report part).
  explicit JsonText(int depth) : m_empty(depth, true) {}

  QByteArray take() { return m_out + '\n'; }
  /// The values written, as raw() takes them.
  QByteArray takeValues() { return m_out; }
  /// Values of another text of this depth (JsonText(depth)), after those written here in
  /// the array that is open.
  void raw(const QByteArray& values) {
    if (values.isEmpty()) return;
    if (!m_empty.last()) m_out += ',';
    m_empty.last() = false;
    m_out += values;
  }
  /// Where a value written later goes (its separator written): the offset of a gap.
  int gap() {
    separate();
    return m_out.size();
  }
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
  // The separator belongs to the enclosing container, so it is written before the new level is
  // added.
  void open(char c) {
    separate();
    m_out += c;
    m_empty.append(true);
  }
  // The level is removed before the line break, so the bracket lines up with the outer level. An
  // empty container stays on one line, as {} or [].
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
  // One entry per open container, true until its first member is written; the size gives the
  // indentation depth.
  QVector<bool> m_empty;
  bool m_afterKey = false;
};

}  // namespace kt::batch
