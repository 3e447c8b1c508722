// Texts from drawings as reports and messages show them: no control character reaches a
// terminal or a report raw.
#pragma once

#include <QString>

namespace kt::batch {

/// `text` with its control characters (U+0000 to U+001F, U+007F to U+009F) written as
/// \t, \r, \n or \xHH, as the reader quotes a value it refuses, and what is no text at all
/// (U+FFFE, U+FFFF, half a surrogate pair) as \uHHHH: a name from a drawing can then not
/// move the cursor, clear the screen, start a report line of its own or break an XML
/// report. Backslashes stay as they are (paths have them), so the text is for people to
/// read; a text with none of these comes back unchanged.
QString shownText(const QString& text);

/// The same made reversible, for names a report must carry whole where XML cannot (JUnit):
/// a backslash is written \\ too. unescapedText gives the original back.
QString escapedText(const QString& text);
QString unescapedText(const QString& text);

}  // namespace kt::batch
