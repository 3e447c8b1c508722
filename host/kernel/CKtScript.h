// Command scripts: text split into the answers a script gives, each with its line number.
#pragma once

#include "kernel/KernelExport.h"

#include <QString>
#include <QStringList>

#include <vector>

/// A parsed script. Every line end and every space outside double quotes ends one answer,
/// so an empty line is an empty answer and two spaces give an empty answer between them.
/// Double quotes group text with spaces and are dropped. A line whose first character is
/// ';' is a comment and gives no answer at all. A line whose first character is '(' is an
/// expression, kept whole as one item.
class KT_KERNEL_EXPORT CKtScript {
 public:
  struct Token {
    QString text;
    int line = 0;
    bool expression = false;
  };

  /// Parses script text. False and `error` ("name, line 3: a double quote is not closed")
  /// when the text cannot be parsed.
  static bool parse(const QString& text, const QString& fileName, CKtScript& script,
                    QString& error);
  /// Splits one line typed at the command line the same way (without the line end).
  static QStringList splitLine(const QString& line);

  const QString& fileName() const { return m_file; }
  const std::vector<Token>& tokens() const { return m_tokens; }

  /// The next answer; false at the end of the script.
  bool next(Token& token);
  bool atEnd() const { return m_pos >= m_tokens.size(); }
  /// Line of the answer given last (0 before the first).
  int currentLine() const { return m_line; }

 private:
  QString m_file;
  std::vector<Token> m_tokens;
  std::size_t m_pos = 0;
  int m_line = 0;
};
