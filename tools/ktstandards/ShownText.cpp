// Escaping control characters for people, and reversibly for XML.
#include "ShownText.h"

namespace kt::batch {

namespace {

// The top of this range, 0x9F, is why two hex digits are enough for every control character in
// appendControl().
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What no text may hold: control characters, the two non-characters U+FFFE and U+FFFF (XML
// refuses them) and half of a surrogate pair.
bool needsEscape(const QString& text, int i) {
  const char16_t c = text[i].unicode();
  if (isControl(c) || c == 0xFFFE || c == 0xFFFF) return true;
  // A high surrogate is fine only with a low one right after it, and a low one only with a high
  // one right before it, so either half at the text's edge counts as broken.
  if (QChar::isHighSurrogate(c)) return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
  return QChar::isLowSurrogate(c) && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString hex(char16_t c, int digits) {
  return QStringLiteral("%1").arg(static_cast<unsigned>(c), digits, 16, QLatin1Char('0'))
      .toUpper();
}

void appendControl(QString& out, char16_t c) {
  switch (c) {
    case u'\t': out += QStringLiteral("\\t"); break;
    case u'\r': out += QStringLiteral("\\r"); break;
    case u'\n': out += QStringLiteral("\\n"); break;
    default: out += QStringLiteral("\\x") + hex(c, 2);
  }
}

QString escaped(const QString& text, bool reversible) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (isControl(c)) {
      appendControl(out, c);
    } else if (reversible && c == u'\\') {
      // Without the doubling, a backslash followed by the letter t in a name would read back as a
      // tab.
      out += QStringLiteral("\\\\");
    } else if (c == 0xFFFE || c == 0xFFFF) {
      out += QStringLiteral("\\u") + hex(c, 4);
    } else if (QChar::isSurrogate(c)) {
      // A pair is copied whole and the index moves past its second half, so a low surrogate met
      // here has no partner and is escaped.
      const bool paired = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                          text[i + 1].isLowSurrogate();
      if (paired) {
        out += text[i];
        out += text[++i];
      } else {
        out += QStringLiteral("\\u") + hex(c, 4);
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Scans first and builds a new string only when something must change; needsEscape() and escaped()
// therefore have to agree on what is escaped.
QString shownText(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    if (needsEscape(text, i)) return escaped(text, false);
  }
  return text;  // the common case, without a copy
}

QString escapedText(const QString& text) { return escaped(text, true); }

QString unescapedText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to introduce and is kept as it is.
    if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const QChar code = text[++i];
    int digits = code == QLatin1Char('x') ? 2 : code == QLatin1Char('u') ? 4 : 0;
    if (code == QLatin1Char('t')) out += QLatin1Char('\t');
    else if (code == QLatin1Char('r')) out += QLatin1Char('\r');
    else if (code == QLatin1Char('n')) out += QLatin1Char('\n');
    else if (digits == 0) out += code;  // "\\" and anything else: the character itself
    else {
      bool ok = false;
      const ushort value = text.mid(i + 1, digits).toUShort(&ok, 16);
      // mid() returns fewer digits near the end and they may still parse, so the length is checked
      // too: in \x1B, i is 1 and 1 + 2 < 4 holds, while in \x1 it is 3 < 3 and the x is kept as a
      // plain letter.
      if (ok && i + digits < text.size()) {
        out += QChar(value);
        i += digits;
      } else {
        out += code;
      }
    }
  }
  return out;
}

}  // namespace kt::batch
