// Splits DXF text into groups without copying: the reader's inner loop.
#pragma once

#include "db/DbExport.h"
#include "db/OdError.h"
#include "db/dxf/DxfTag.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kt::dxf {

/// One group as it stands in the buffer.
struct KT_DB_EXPORT RawTag {
  int code = 0;
  const char* start = nullptr;  // first byte of the code line
  std::string_view codeText;    // the code line without its line end
  std::string_view value;       // the value line without its line end
  long line = 0;                // line number of the code line (1-based)
};

/// Reads groups from a buffer. Malformed groups raise OdError_FileFormat naming the
/// file and line. The file name is not copied (tokenizers are made per object when
/// objects are read again): it must outlive the tokenizer, as a database's name does.
class KT_DB_EXPORT Tokenizer {
 public:
  Tokenizer(const char* begin, const char* end, const OdString& fileName, long firstLine = 1)
      : m_p(begin), m_end(end), m_line(firstLine), m_file(&fileName) {}

  bool atEnd() const { return m_p >= m_end; }
  const char* position() const { return m_p; }
  long line() const { return m_line; }
  /// Goes on at `p`, the first byte of a group, whose code line is line `line`.
  void seek(const char* p, long line) {
    m_p = p;
    m_line = line;
  }

  /// The next group; false at the end of the buffer.
  bool next(RawTag& t) {
    if (m_p >= m_end) return false;
    t.start = m_p;
    t.line = m_line;
    // Nearly every code line is blanks, digits and the line end: read it in one pass.
    const char* p = m_p;
    while (p < m_end && *p == ' ') ++p;
    const char* digits = p;
    int v = 0;
    while (p < m_end && static_cast<unsigned char>(*p - '0') < 10 && p - digits < 6) {
      v = v * 10 + (*p++ - '0');
    }
    const char* nl;
    if (p > digits && p < m_end && (*p == '\n' || (*p == '\r' && p + 1 < m_end && p[1] == '\n'))) {
      t.codeText = std::string_view(m_p, static_cast<std::size_t>(p - m_p));
      t.code = v;
      nl = *p == '\n' ? p : p + 1;
    } else {
      nl = static_cast<const char*>(std::memchr(m_p, '\n', m_end - m_p));
      if (!nl) {
        fail(m_line, "a value line expected after the group code, found the end of the file");
      }
      t.codeText = std::string_view(m_p, static_cast<std::size_t>(nl - m_p));
      if (!t.codeText.empty() && t.codeText.back() == '\r') t.codeText.remove_suffix(1);
      t.code = parseCode(t.codeText);
    }
    m_p = nl + 1;
    ++m_line;
    // A last value line may lack its line end, but it must be there.
    if (m_p >= m_end) {
      fail(t.line, "a value line expected after the group code, found the end of the file");
    }
    nl = findNewline(m_p, m_end);
    const char* valueEnd = nl ? nl : m_end;
    t.value = std::string_view(m_p, static_cast<std::size_t>(valueEnd - m_p));
    if (!t.value.empty() && t.value.back() == '\r') t.value.remove_suffix(1);
    m_p = nl ? nl + 1 : m_end;
    ++m_line;
    return true;
  }

  /// The first line end in [p, end), null when none. Values are mostly short: eight bytes
  /// at a time first, the library's search for long ones.
  static const char* findNewline(const char* p, const char* end) {
    const char* stop = end - p > 32 ? p + 32 : end;
    while (stop - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      uint64_t x = w ^ 0x0A0A0A0A0A0A0A0AULL;
      uint64_t hit = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
      if (hit) return p + (__builtin_ctzll(hit) >> 3);
      p += 8;
    }
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  }

  [[noreturn]] void fail(long line, const std::string& what) const {
    throw OdError_FileFormat(eDxfSyntaxError, *m_file, line, OdString(what));
  }

 private:
  int parseCode(std::string_view s) const {
    std::size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < n && s[i] == '-') { neg = true; ++i; }
    std::size_t digits = i;
    int v = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9' && v < 100000) v = v * 10 + (s[i++] - '0');
    bool ok = i > digits;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (!ok || i != n) {
      fail(m_line, "group code expected, found " + quoteValue(s));
    }
    return neg ? -v : v;
  }

  const char* m_p;
  const char* m_end;
  long m_line;
  const OdString* m_file;
};

}  // namespace kt::dxf
