// Reading of linetype definition files (.lin) into OdLinDefinition records.
#include "db/LinFile.h"

#include "db/OdDb.h"
#include "db/OdError.h"
#include "db/OdString.h"
#include "db/dxf/DxfTag.h"
#include "db/dxf/internal/CodePage.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Turns the text of a .lin file into linetype definitions that can be looked up by name.
// OdLinFile::load reads the bytes and hands them to parse, which converts them to UTF-8 and walks
// the lines, expecting each '*' header to be followed by one pattern line. A LineParser made for
// the line splits the pattern into items: a number starts a new element, and a '[...]' part fills
// in the element before it. The first error throws with the file name and line number, so no
// partly read file is returned.
constexpr char kKeyList[] = "S=, R=, A=, U=, X= or Y=";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Lines are cut at the line feed alone, so the carriage return of a CR LF ending is removed
  // here.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string inQuotes(std::string_view s) { return kt::dxf::quoteValue(s, 200); }

// A number as .lin files write it: `.5`, `-0.25`, `+1`, `1e-3`. from_chars because
// strtod follows the locale, and the host application runs in the user's.
std::optional<double> parseNumber(std::string_view s) {
  s = trim(s);
  // from_chars does not accept a leading '+', so one is dropped here; "++1" and "+ 1" are still
  // refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+' || s.front() == ' ') return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up, so "1.5x" is no number. from_chars also reads "inf" and "nan",
  // which isfinite rejects.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

// Splits at the commas that are outside double quotes.
std::vector<std::string_view> splitFields(std::string_view s) {
  std::vector<std::string_view> fields;
  bool inQuote = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') inQuote = !inQuote;
    else if (s[i] == ',' && !inQuote) {
      fields.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(s.substr(start));
  return fields;
}

class LineParser {
 public:
  // Keeps a reference to the file name, so the string passed must outlive the parser.
  LineParser(const std::string& file, int line) : m_file(file), m_line(line) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw OdError_FileFormat(eLinFileError, m_file, m_line, what);
  }

  /// The elements of a pattern line `A,dash,[...],dash,...`.
  std::vector<OdLinElement> pattern(std::string_view text) const {
    text = trim(text);
    if (text.empty() || (text.front() != 'A' && text.front() != 'a')) {
      fail("pattern line must start with the alignment 'A,'");
    }
    std::string_view rest = trim(text.substr(1));
    if (rest.empty() || rest.front() != ',') fail("',' expected after the alignment 'A'");
    rest.remove_prefix(1);

    std::vector<OdLinElement> elements;
    // The bound is inclusive so that an item after a final comma is still seen. The rest "1,-0.5,"
    // has size 7: the items start at 0, 2 and 7, and the last one is empty and accepted. Without
    // the final comma, pos becomes 7 with a size of 6 and the loop ends.
    for (std::size_t pos = 0; pos <= rest.size();) {
      std::size_t end = itemEnd(rest, pos);
      std::string_view item = trim(rest.substr(pos, end - pos));
      const bool last = end >= rest.size();
      if (item.empty()) {
        // A trailing comma is harmless; an empty item inside the line is a slip.
        if (elements.empty()) fail("dash length expected after 'A,'");
        if (!last) fail("dash length expected between two commas");
      } else if (item.front() == '[') {
        if (elements.empty()) fail("a dash length must come before the '[...]' element");
        // An element has room for one text or shape, so a second '[...]' in a row would overwrite
        // the first.
        if (elements.back().isComplex()) {
          fail("a dash length expected between two '[...]' elements");
        }
        // itemEnd runs from the closing bracket to the next comma, so stray text as in
        // `[CIRC1,a.shx]5` arrives in the item and is caught here. It also guarantees both
        // brackets, so the length minus 2 cannot wrap.
        if (item.back() != ']') fail("',' expected after the ']' of an element");
        complexPart(item.substr(1, item.size() - 2), elements.back());
      } else {
        std::optional<double> dash = parseNumber(item);
        if (!dash) fail("number expected for a dash length, found " + inQuotes(item));
        OdLinElement element;
        element.dash = *dash;
        elements.push_back(element);
      }
      pos = end + 1;
    }
    return elements;
  }

 private:
  // Index of the comma ending the item at `pos` (or the size of `s`): commas inside
  // brackets, and inside quotes within brackets, belong to the element.
  std::size_t itemEnd(std::string_view s, std::size_t pos) const {
    std::size_t i = pos;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size() || s[i] != '[') {
      std::size_t comma = s.find(',', pos);
      return comma == std::string_view::npos ? s.size() : comma;
    }
    bool inQuote = false;
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] == '"') inQuote = !inQuote;
      else if (s[j] == ']' && !inQuote) {
        std::size_t comma = s.find(',', j);
        return comma == std::string_view::npos ? s.size() : comma;
      }
    }
    // Quotes only the first 24 characters, since an unclosed element would otherwise drag the rest
    // of the line into the message.
    std::string_view element = trim(s.substr(i, 24));
    if (inQuote) fail("closing '\"' expected in the element " + inQuotes(element));
    fail("']' expected to close the element " + inQuotes(element));
  }

  // The inside of `[...]`: `"text",STYLE,key=value...` or `SHAPE,file.shx,key=value...`.
  void complexPart(std::string_view inside, OdLinElement& element) const {
    std::vector<std::string_view> fields = splitFields(inside);
    std::string_view first = trim(fields[0]);
    if (first.empty()) fail("text in quotes or a shape name expected after '['");
    std::string_view second = fields.size() > 1 ? trim(fields[1]) : std::string_view();
    if (first.front() == '"') {
      // The size test refuses a lone quote, for which the length minus 2 below would wrap around.
      if (first.size() < 2 || first.back() != '"') fail("closing '\"' expected after the text");
      element.kind = OdLinElement::kText;
      element.text = std::string(first.substr(1, first.size() - 2));
      if (second.empty()) fail("text style name expected after the text");
      element.styleName = std::string(second);
    } else {
      if (first.find('"') != std::string_view::npos) {
        fail("shape name expected, found " + inQuotes(first));
      }
      element.kind = OdLinElement::kShape;
      element.shapeName = std::string(first);
      if (second.empty()) fail("shape file name expected after the shape name");
      element.shapeFile = std::string(second);
    }
    // Catches a left-out name: in `[CIRC1,S=.1]` the transform would otherwise be taken for the
    // shape file.
    if (second.find('=') != std::string_view::npos) {
      fail(std::string(element.kind == OdLinElement::kText ? "text style" : "shape file") +
           " name expected before " + inQuotes(second));
    }
    std::string seen;
    // Fields from the third on are transforms in any order. An empty one, as after a trailing
    // comma, has no '=' and is refused by transform.
    for (std::size_t i = 2; i < fields.size(); ++i) transform(trim(fields[i]), element, seen);
  }

  // One `key=value` of the transform part; `seen` collects the keys given so far.
  void transform(std::string_view field, OdLinElement& element, std::string& seen) const {
    std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) {
      fail("'key=value' (" + std::string(kKeyList) + ") expected, found " + inQuotes(field));
    }
    std::string_view keyText = trim(field.substr(0, eq));
    std::string_view value = trim(field.substr(eq + 1));
    // Clearing bit 0x20 turns a lower-case ASCII letter into upper case: 's' (0x73) becomes 'S'
    // (0x53). A key that is empty or longer than one character becomes '?', which is not in the
    // list and so fails as unknown.
    char key = keyText.size() == 1 ? static_cast<char>(keyText[0] & ~0x20) : '?';
    if (std::string_view("SRAUXY").find(key) == std::string_view::npos) {
      fail("unknown key " + inQuotes(std::string(keyText) + "=") + " (expected " + kKeyList +
           ")");
    }
    const bool rotation = key == 'R' || key == 'A' || key == 'U';
    // R, A and U all write rotationDeg, so they exclude one another as well as themselves; S, X
    // and Y may each come once.
    if (seen.find(key) != std::string::npos ||
        (rotation && seen.find_first_of("RAU") != std::string::npos)) {
      fail(rotation ? "only one of R=, A= and U= may be given"
                    : inQuotes(std::string(1, key) + "=") + " given twice");
    }
    seen += key;
    if (rotation) {
      element.rotationDeg = angle(value, key);
      element.absoluteRotation = key == 'A';
      element.upright = key == 'U';
      return;
    }
    std::optional<double> v = parseNumber(value);
    if (!v) fail("number expected after '" + std::string(1, key) + "=', found " + inQuotes(value));
    if (key == 'S') element.scale = *v;
    else if (key == 'X') element.offsetX = *v;
    else element.offsetY = *v;
  }

  // A rotation with its optional unit: d degrees (the default), r radians, g grads.
  double angle(std::string_view value, char key) const {
    double factor = 1;
    if (!value.empty()) {
      switch (value.back()) {
        case 'r': case 'R': factor = kt::radiansToDegrees(1.0); value.remove_suffix(1); break;
        case 'g': case 'G': factor = 0.9; value.remove_suffix(1); break;
        case 'd': case 'D': value.remove_suffix(1); break;
        default: break;
      }
    }
    std::optional<double> v = parseNumber(value);
    if (!v) {
      fail("angle expected after '" + std::string(1, key) +
           "=' (a number, optionally followed by d, r or g), found " + inQuotes(value));
    }
    return *v * factor;
  }

  const std::string& m_file;
  int m_line;
};

}  // namespace

// Gaps are stored as negative numbers, so the absolute value is summed: 0.5, -0.25, 0, -0.25 gives
// 1.
double OdLinDefinition::patternLength() const {
  double sum = 0;
  for (const OdLinElement& e : elements) sum += std::fabs(e.dash);
  return sum;
}

bool OdLinDefinition::isComplex() const {
  for (const OdLinElement& e : elements) {
    if (e.isComplex()) return true;
  }
  return false;
}

OdLinFile OdLinFile::parse(std::string_view text, const std::string& fileName) {
  // Left in place, the mark would stand before the first '*' or ';' and that line would be
  // refused.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Files written by older programs are in the Windows code page, not UTF-8.
  const kt::dxf::CodePage encoding = kt::dxf::CodePage::isValidUtf8(text)
                                         ? kt::dxf::CodePage::utf8()
                                         : kt::dxf::CodePage::forDxfName("ANSI_1252");
  // The views used in the loop below point into this string, so it must stay alive and unchanged
  // until the end; what the definitions keep is copied.
  const std::string utf8 = encoding.toUtf8(text);

  OdLinFile file;
  file.m_fileName = fileName;
  // True between a header and its pattern. Blank lines and comments do not reset it, so they may
  // stand between the two.
  bool awaitingPattern = false;
  auto missingPattern = [&] {
    const OdLinDefinition& d = file.m_definitions.back();
    // Reports the header's line, not the one where the gap was noticed, which may be the next
    // header or the end of the file.
    LineParser(fileName, d.line)
        .fail("linetype " + inQuotes(d.name) + " has no pattern line ('A,dash,...' expected "
              "on the line after its header)");
  };

  std::string_view rest = utf8;
  for (int lineNo = 1; !rest.empty(); ++lineNo) {
    std::size_t nl = rest.find('\n');
    std::string_view line = trim(rest.substr(0, nl));
    // A last line without a line feed uses up all that is left, which ends the loop.
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (line.empty() || line.front() == ';') continue;

    LineParser parser(fileName, lineNo);
    if (line.front() == '*') {
      if (awaitingPattern) missingPattern();
      std::string_view header = line.substr(1);
      std::size_t comma = header.find(',');
      OdLinDefinition d;
      d.name = std::string(trim(header.substr(0, comma)));
      if (comma != std::string_view::npos) d.description = trim(header.substr(comma + 1));
      if (d.name.empty()) parser.fail("linetype name expected after '*'");
      d.line = lineNo;
      file.m_definitions.push_back(std::move(d));
      awaitingPattern = true;
    } else if (awaitingPattern) {
      file.m_definitions.back().elements = parser.pattern(line);
      awaitingPattern = false;
    } else {
      parser.fail("'*NAME,description' header or ';' comment expected, found " +
                  inQuotes(line.substr(0, 40)));
    }
  }
  if (awaitingPattern) missingPattern();

  for (std::size_t i = 0; i < file.m_definitions.size(); ++i) {
    // emplace leaves an existing key alone, so the first of two definitions with the same name is
    // the one found. Indexes are stored, not pointers, so they stay right when the object is
    // copied or moved.
    file.m_byKey.emplace(odNameKey(file.m_definitions[i].name), i);
  }
  return file;
}

OdLinFile OdLinFile::load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    throw OdError(eFileNotFound, OdString("linetype file not found: " + path));
  }
  std::ifstream in(path, std::ios::binary);
  // Opening a folder as a stream can succeed on Linux and fail only when read, so folders are
  // tested for separately.
  if (!in || std::filesystem::is_directory(path, ec)) {
    throw OdError(eFileAccessErr, OdString("cannot read linetype file: " + path));
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw OdError(eFileAccessErr, OdString("cannot read linetype file: " + path));
  return parse(text, path);
}

// The pointer leads into this object's own vector, so it must not be used after the OdLinFile is
// destroyed or assigned to.
const OdLinDefinition* OdLinFile::find(std::string_view name) const {
  auto it = m_byKey.find(odNameKey(name));
  return it == m_byKey.end() ? nullptr : &m_definitions[it->second];
}
