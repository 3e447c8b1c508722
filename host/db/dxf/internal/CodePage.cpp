// Code-page conversion of DXF string values through glibc iconv, with the DXF escapes.
#include "db/dxf/internal/CodePage.h"

#include "db/internal/Utf8.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace kt::dxf {
namespace {

struct PageInfo {
  const char* dxfName;
  const char* iconvName;  // null for UTF-8
  // Double-byte pages: trail bytes may fall in the ASCII range, so the bytes of a value
  // cannot be split into ASCII and non-ASCII runs before decoding.
  bool multiByte;
};

// Row 0 is the default page; the Windows supersets stand in for BIG5, GB2312 and KSC5601
// because that is how the programs writing those names encode them.
constexpr PageInfo kPages[] = {
    {"ANSI_1252", "CP1252", false},       {"UTF-8", nullptr, false},
    {"ANSI_874", "CP874", false},         {"ANSI_932", "CP932", true},
    {"ANSI_936", "CP936", true},          {"ANSI_949", "CP949", true},
    {"ANSI_950", "CP950", true},          {"ANSI_1250", "CP1250", false},
    {"ANSI_1251", "CP1251", false},       {"ANSI_1253", "CP1253", false},
    {"ANSI_1254", "CP1254", false},       {"ANSI_1255", "CP1255", false},
    {"ANSI_1256", "CP1256", false},       {"ANSI_1257", "CP1257", false},
    {"ANSI_1258", "CP1258", false},       {"ANSI_1361", "JOHAB", true},
    {"DOS437", "CP437", false},           {"DOS850", "CP850", false},
    {"DOS852", "CP852", false},           {"DOS855", "CP855", false},
    {"DOS857", "CP857", false},           {"DOS860", "CP860", false},
    {"DOS861", "CP861", false},           {"DOS863", "CP863", false},
    {"DOS864", "CP864", false},           {"DOS865", "CP865", false},
    {"DOS866", "CP866", false},           {"DOS869", "CP869", false},
    {"DOS932", "CP932", true},            {"MACINTOSH", "MACINTOSH", false},
    {"BIG5", "CP950", true},              {"GB2312", "CP936", true},
    {"KSC5601", "CP949", true},           {"JOHAB", "JOHAB", true},
    {"ISO8859-1", "ISO-8859-1", false},   {"ISO8859-2", "ISO-8859-2", false},
    {"ISO8859-3", "ISO-8859-3", false},   {"ISO8859-4", "ISO-8859-4", false},
    {"ISO8859-5", "ISO-8859-5", false},   {"ISO8859-6", "ISO-8859-6", false},
    {"ISO8859-7", "ISO-8859-7", false},   {"ISO8859-8", "ISO-8859-8", false},
    {"ISO8859-9", "ISO-8859-9", false},   {"ISO8859-10", "ISO-8859-10", false},
};
constexpr std::size_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);
constexpr std::uint8_t kUtf8Index = 1;

constexpr bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr std::uint8_t pageIndex(const char* dxfName) {
  for (std::uint8_t i = 0; i < kPageCount; ++i) {
    if (sameText(kPages[i].dxfName, dxfName)) return i;
  }
  throw "no such page";  // fails the constant evaluation
}

// Pages of the `\M+n` escape, indexed by n - 1.
constexpr std::uint8_t kMbcsPages[] = {pageIndex("ANSI_932"), pageIndex("ANSI_950"),
                                       pageIndex("ANSI_949"), pageIndex("ANSI_1361"),
                                       pageIndex("ANSI_936")};
static_assert(pageIndex("UTF-8") == kUtf8Index);

// iconv's Johab table reads 0x5C as a won sign; DXF files keep ASCII there.
bool isJohab(std::size_t page) {
  return kPages[page].iconvName && sameText(kPages[page].iconvName, "JOHAB");
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

enum Direction { kDecode = 0, kEncode = 1 };

const iconv_t kNotOpened = nullptr;
const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

// Descriptors outlive the threads that opened them: a thread that ends hands its own to
// this pool and new threads take from it, so short-lived threads neither reopen the
// converters nor make glibc unload them.
class IconvPool {
 public:
  // Never destroyed: threads may end after static destruction has begun.
  static IconvPool& instance() {
    static IconvPool* pool = new IconvPool;
    return *pool;
  }

  iconv_t take(std::size_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free[slot].empty()) return kNotOpened;
    iconv_t cd = m_free[slot].back();
    m_free[slot].pop_back();
    return cd;
  }

  void give(std::size_t slot, iconv_t cd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free[slot].push_back(cd);
  }

 private:
  std::mutex m_mutex;
  std::array<std::vector<iconv_t>, kPageCount * 2> m_free;
};

// iconv descriptors carry conversion state, so each thread uses its own; the conversion
// path takes no lock.
class IconvCache {
 public:
  IconvCache() { m_cd.fill(kNotOpened); }
  ~IconvCache() {
    for (std::size_t slot = 0; slot < m_cd.size(); ++slot) {
      if (m_cd[slot] != kNotOpened && m_cd[slot] != kFailed) {
        IconvPool::instance().give(slot, m_cd[slot]);
      }
    }
  }
  IconvCache(const IconvCache&) = delete;
  IconvCache& operator=(const IconvCache&) = delete;

  /// The descriptor for the page and direction in its initial state, or kFailed when
  /// iconv lacks the page.
  iconv_t get(std::size_t page, Direction dir) {
    const std::size_t slot = page * 2 + dir;
    iconv_t& cd = m_cd[slot];
    if (cd == kNotOpened) cd = IconvPool::instance().take(slot);
    if (cd == kNotOpened) {
      const char* name = kPages[page].iconvName;
      if (!name) cd = kFailed;
      else cd = dir == kDecode ? iconv_open("UTF-8", name) : iconv_open(name, "UTF-8");
    }
    if (cd != kFailed) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  std::array<iconv_t, kPageCount * 2> m_cd;
};

iconv_t descriptor(std::size_t page, Direction dir) {
  thread_local IconvCache cache;
  return cache.get(page, dir);
}

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of four hex digits at s[pos], or -1.
long hex4(std::string_view s, std::size_t pos) {
  if (pos + 4 > s.size()) return -1;
  long v = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    int d = hexValue(s[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}


// Decodes the UTF-8 sequence at s[pos]; sets `length` to its byte count and returns the
// code point, or returns -1 with length 1 for an invalid, overlong or truncated sequence.
long decodeUtf8(std::string_view s, std::size_t pos, std::size_t& length) {
  length = 1;
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) return b;
  std::size_t n;
  long cp, min;
  if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; min = 0x10000; }
  else return -1;
  if (pos + n > s.size()) return -1;
  for (std::size_t i = 1; i < n; ++i) {
    unsigned char t = static_cast<unsigned char>(s[pos + i]);
    if ((t & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (t & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return cp;
}

void appendEscape(char32_t cp, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  auto one = [&](unsigned v) {
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
  };
  if (cp > 0xFFFF) {
    unsigned v = cp - 0x10000;
    one(0xD800 + (v >> 10));
    one(0xDC00 + (v & 0x3FF));
  } else {
    one(cp);
  }
}

// Appends `in` decoded by `cd`; a byte that cannot start a character becomes U+FFFD and
// decoding resumes at the next byte.
void iconvDecode(iconv_t cd, std::string_view in, std::string& out) {
  if (cd == kFailed) {
    for (std::size_t i = 0; i < in.size(); ++i) out += kReplacement;
    return;
  }
  char* src = const_cast<char*>(in.data());  // iconv never writes through its input
  std::size_t srcLeft = in.size();
  char buf[512];
  while (srcLeft > 0) {
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += kReplacement;
      ++src;
      --srcLeft;
    }
  }
  // Some decoders (pages 1255, 1258) hold a letter back until they see whether a
  // combining mark follows; flushing releases it.
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, static_cast<std::size_t>(dst - buf));
}

// Encodes UTF-8 text with `cd` into `bytes`; false when some character has no form.
bool iconvEncode(iconv_t cd, std::string_view in, std::string& bytes) {
  bytes.clear();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());  // iconv never writes through its input
  std::size_t srcLeft = in.size();
  char buf[512];
  while (srcLeft > 0) {
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    bytes.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
  bytes.append(buf, static_cast<std::size_t>(dst - buf));
  return true;
}

std::string decodePage(std::size_t page, std::string_view raw);

// Encodes a run of non-ASCII UTF-8 text. iconv maps some characters to bytes that read
// back as others (U+00A5 becomes 0x5C, a backslash, in page 932), so output counts only
// if it decodes to the input again. The whole run is tried at once; only when that fails
// is it redone character by character, escaping the ones without an exact form.
void encodeRun(std::size_t page, iconv_t cd, std::string_view run, std::string& out) {
  const bool haveIconv = cd != kFailed;
  std::string bytes;
  if (haveIconv && iconvEncode(cd, run, bytes) && decodePage(page, bytes) == run) {
    out += bytes;
    return;
  }
  for (std::size_t i = 0; i < run.size();) {
    std::size_t len;
    long cp = decodeUtf8(run, i, len);
    std::string_view ch = run.substr(i, len);
    if (cp < 0) {
      appendEscape(0xFFFD, out);
    } else if (haveIconv && iconvEncode(cd, ch, bytes) && decodePage(page, bytes) == ch) {
      out += bytes;
    } else {
      appendEscape(static_cast<char32_t>(cp), out);
    }
    i += len;
  }
}

// Replaces invalid UTF-8 bytes by U+FFFD.
std::string sanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len;
    if (decodeUtf8(s, i, len) < 0) out += kReplacement;
    else out.append(s, i, len);
    i += len;
  }
  return out;
}

// Decodes bytes of a page other than UTF-8 into UTF-8.
std::string decodePage(std::size_t page, std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + raw.size() / 2);
  iconv_t cd = descriptor(page, kDecode);
  if (kPages[page].multiByte) {
    iconvDecode(cd, raw, out);
    if (isJohab(page)) {
      // Page 1361 keeps ASCII at 0x5C where iconv reads a won sign; the double-byte won
      // is U+FFE6, so U+20A9 can only have come from a backslash.
      std::string fixed;
      fixed.reserve(out.size());
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 3, "\xE2\x82\xA9") == 0) { fixed += '\\'; i += 2; }
        else fixed += out[i];
      }
      out.swap(fixed);
    }
    return out;
  }
  // Single-byte pages: ASCII is ASCII in every DXF file, whatever iconv's table says
  // about it (page 864 maps '%' elsewhere), so only the high bytes go through iconv.
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t j = i;
    if (isAscii(raw[i])) {
      while (j < raw.size() && isAscii(raw[j])) ++j;
      out.append(raw, i, j - i);
    } else {
      while (j < raw.size() && !isAscii(raw[j])) ++j;
      iconvDecode(cd, raw.substr(i, j - i), out);
    }
    i = j;
  }
  return out;
}

// Decodes a `\M+nXXXX` escape's two bytes into one character, U+FFFD if they are none.
void appendMbcs(int n, long bytes, std::string& out) {
  const char pair[2] = {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
  std::string ch;
  iconvDecode(descriptor(kMbcsPages[n - 1], kDecode), std::string_view(pair, 2), ch);
  std::size_t len;
  bool single = !ch.empty() && decodeUtf8(ch, 0, len) > 0 && len == ch.size();
  out += single && ch != kReplacement ? ch : kReplacement;
}

// Length of the escape at s[pos] (which holds a backslash) after appending what it
// stands for; 0 when the text there is no well-formed escape.
std::size_t decodeEscape(std::string_view s, std::size_t pos, std::string& out) {
  if (s.compare(pos, 3, "\\U+") == 0) {
    long cp = hex4(s, pos + 3);
    if (cp < 0) return 0;
    if (cp >= 0xD800 && cp <= 0xDBFF && s.compare(pos + 7, 3, "\\U+") == 0) {
      long low = hex4(s, pos + 10);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        kt::utf8::append(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00), out);
        return 14;
      }
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) out += kReplacement;
    else kt::utf8::append(static_cast<char32_t>(cp), out);
    return 7;
  }
  if (s.compare(pos, 3, "\\M+") == 0 && pos + 3 < s.size()) {
    int n = s[pos + 3] - '0';
    long bytes = hex4(s, pos + 4);
    if (n < 1 || n > 5 || bytes < 0) return 0;
    appendMbcs(n, bytes, out);
    return 8;
  }
  return 0;
}

std::string decodeEscapes(std::string s) {
  std::size_t pos = s.find('\\');
  if (pos == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  out.append(s, 0, pos);
  while (pos < s.size()) {
    std::size_t used = decodeEscape(s, pos, out);
    if (used == 0) {
      out += '\\';
      used = 1;
    }
    pos += used;
    std::size_t next = s.find('\\', pos);
    if (next == std::string::npos) next = s.size();
    out.append(s, pos, next - pos);
    pos = next;
  }
  return out;
}

// True when the text is plain ASCII without a backslash: nothing to convert. This runs
// for every string read, so it tests eight bytes per step.
bool isPlain(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kBackslashes = kOnes * '\\';
  const char* p = s.data();
  const char* end = p + s.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t x = w ^ kBackslashes;  // a zero byte where w holds a backslash
    if ((w | ((x - kOnes) & ~x)) & kHigh) return false;
  }
  for (; p < end; ++p) {
    if (!isAscii(*p) || *p == '\\') return false;
  }
  return true;
}

bool isAsciiText(std::string_view s) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const char* p = s.data();
  const char* end = p + s.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & kHigh) return false;
  }
  for (; p < end; ++p) {
    if (!isAscii(*p)) return false;
  }
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

int findPage(std::string_view name) {
  name = trimBlanks(name);
  if (sameNameIgnoringCase(name, "UTF8")) return kUtf8Index;
  for (std::size_t i = 0; i < kPageCount; ++i) {
    if (sameNameIgnoringCase(name, kPages[i].dxfName)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

CodePage CodePage::forDxfName(std::string_view dwgCodePage) {
  int index = findPage(dwgCodePage);
  return CodePage(static_cast<std::uint8_t>(index < 0 ? 0 : index));
}

bool CodePage::isKnownDxfName(std::string_view dwgCodePage) {
  return findPage(dwgCodePage) >= 0;
}

CodePage CodePage::utf8() { return CodePage(kUtf8Index); }

bool CodePage::isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len;
    if (decodeUtf8(text, i, len) < 0) return false;
    i += len;
  }
  return true;
}

std::string_view CodePage::dxfName() const { return kPages[m_index].dxfName; }

bool CodePage::isUtf8() const { return m_index == kUtf8Index; }

std::string CodePage::toUtf8(std::string_view raw) const {
  if (isPlain(raw)) return std::string(raw);
  return decodeEscapes(isUtf8() ? sanitizeUtf8(raw) : decodePage(m_index, raw));
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
  if (isUtf8() || isAsciiText(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  iconv_t cd = descriptor(m_index, kEncode);
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t j = i;
    if (isAscii(utf8[i])) {
      while (j < utf8.size() && isAscii(utf8[j])) ++j;
      out.append(utf8, i, j - i);
    } else {
      while (j < utf8.size() && !isAscii(utf8[j])) ++j;
      encodeRun(m_index, cd, utf8.substr(i, j - i), out);
    }
    i = j;
  }
  return out;
}

}  // namespace kt::dxf
