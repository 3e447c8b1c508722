// Command scripts: splitting script text into answers.
#include "kernel/CKtScript.h"

#include <QCoreApplication>

namespace {

// Splits one line; false when a double quote is left open.
bool splitInto(const QString& line, int lineNumber, std::vector<CKtScript::Token>& out) {
  QString current;
  bool quoted = false;
  for (QChar c : line) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (c == QLatin1Char(' ') && !quoted) {
      out.push_back({current, lineNumber, false});
      current.clear();
    } else {
      current += c;
    }
  }
  if (quoted) return false;
  // The line end answers too.
  out.push_back({current, lineNumber, false});
  return true;
}

}  // namespace

bool CKtScript::parse(const QString& text, const QString& fileName, CKtScript& script,
                      QString& error) {
  script = CKtScript();
  script.m_file = fileName;
  QString body = text;
  if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
  QStringList lines = body.split(QLatin1Char('\n'));
  // A final line end ends the last line; it does not start an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('('))) {
      script.m_tokens.push_back({line, i + 1, true});
      continue;
    }
    if (!splitInto(line, i + 1, script.m_tokens)) {
      error = QCoreApplication::translate("CKtScript", "%1, line %2: a double quote is not closed")
                  .arg(fileName)
                  .arg(i + 1);
      return false;
    }
  }
  return true;
}

QStringList CKtScript::splitLine(const QString& line) {
  std::vector<Token> tokens;
  QString text = line;
  // An open quote at the end of a typed line closes there: the user sees what was meant.
  if (text.count(QLatin1Char('"')) % 2 != 0) text += QLatin1Char('"');
  splitInto(text, 1, tokens);
  QStringList out;
  for (const Token& t : tokens) out << t.text;
  // The line end of a typed line is the Enter that sent it, not an extra empty answer,
  // unless the line is empty.
  if (out.size() > 1 && out.last().isEmpty()) out.removeLast();
  return out;
}

bool CKtScript::next(Token& token) {
  if (atEnd()) return false;
  token = m_tokens[m_pos++];
  m_line = token.line;
  return true;
}
