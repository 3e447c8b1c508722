// Escaping texts from drawings: what messages and reports show, and JUnit's reversible form.
#include <gtest/gtest.h>

#include <QString>

#include "ShownText.h"

namespace kt::batch {
namespace {

// Runs each text through shownText and escapedText and then reads the escaped form back. Control
// characters, a non-character and a lone surrogate become visible escapes in both forms, while
// umlauts and a whole surrogate pair pass unchanged. The two forms differ just in the backslash,
// which the reversible one doubles.
TEST(ShownTextTest, ControlCharactersAreEscapedAndTheReversibleFormReadsBack) {
  struct Case {
    const char* id;
    QString text;
    // Not reversible: a written \x1B and the control character 0x1B are both shown as \x1B.
    QString shown;    // shownText
    // Doubling a written backslash keeps the two apart, so S:\Office becomes S:\\Office.
    QString escaped;  // escapedText
  };
  const QChar lone(static_cast<char16_t>(0xD800));
  const Case cases[] = {
      {"TXT-plain", QStringLiteral("A-WALL"), QStringLiteral("A-WALL"), QStringLiteral("A-WALL")},
      {"TXT-escape", QStringLiteral("WA\x1b[2JLL"), QStringLiteral("WA\\x1B[2JLL"),
       QStringLiteral("WA\\x1B[2JLL")},
      {"TXT-line-ends", QStringLiteral("a\tb\rc\nd"), QStringLiteral("a\\tb\\rc\\nd"),
       QStringLiteral("a\\tb\\rc\\nd")},
      {"TXT-delete-and-c1", QString(QStringLiteral("x\x7f")) + QChar(0x9B),
       QStringLiteral("x\\x7F\\x9B"), QStringLiteral("x\\x7F\\x9B")},
      {"TXT-nul", QString(QChar(0)) + QStringLiteral("z"), QStringLiteral("\\x00z"),
       QStringLiteral("\\x00z")},
      {"TXT-backslash", QStringLiteral("S:\\Office"), QStringLiteral("S:\\Office"),
       QStringLiteral("S:\\\\Office")},
      {"TXT-written-escape", QStringLiteral("\\x1B"), QStringLiteral("\\x1B"),
       QStringLiteral("\\\\x1B")},
      {"TXT-non-character", QString(QChar(0xFFFE)), QStringLiteral("\\uFFFE"),
       QStringLiteral("\\uFFFE")},
      {"TXT-lone-surrogate", QString(lone) + QStringLiteral("x"), QStringLiteral("\\uD800x"),
       QStringLiteral("\\uD800x")},
      {"TXT-surrogate-pair", QString::fromUtf8("\xF0\x9F\x93\x90"),
       QString::fromUtf8("\xF0\x9F\x93\x90"), QString::fromUtf8("\xF0\x9F\x93\x90")},
      {"TXT-umlaut", QString::fromUtf8("Wände"), QString::fromUtf8("Wände"),
       QString::fromUtf8("Wände")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(shownText(c.text), c.shown);
    EXPECT_EQ(escapedText(c.text), c.escaped);
    // Compared with the original text, so a fault shared by both directions' expectations cannot
    // hide.
    EXPECT_EQ(unescapedText(escapedText(c.text)), c.text) << "reads back";
  }
}

}  // namespace
}  // namespace kt::batch
