// Value types of group codes and the number formats of DXF values.
#include "db/dxf/DxfTag.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kt::dxf {

// Maps group codes to value types and converts numbers and handles between C++ values and DXF
// text. The parsers share one path: trim the blanks, convert, and return an empty optional unless
// the whole text was used, so a caller can tell a bad value from a zero. The functions keep no
// state. In the type table, code 5 is picked out of the string range 0-9, and codes in the gaps
// between ranges, such as 80 or 106, reach the final return.
ValueType valueTypeOf(int code) {
  if (code >= 0 && code <= 9) return code == 5 ? ValueType::Handle : ValueType::String;
  if (code >= 10 && code <= 59) return ValueType::Double;
  if (code >= 60 && code <= 79) return ValueType::Int16;
  if (code >= 90 && code <= 99) return ValueType::Int32;
  if (code == 100 || code == 101 || code == 102) return ValueType::String;
  if (code == 105) return ValueType::Handle;
  if (code >= 110 && code <= 149) return ValueType::Double;
  if (code >= 160 && code <= 169) return ValueType::Int64;
  if (code >= 170 && code <= 179) return ValueType::Int16;
  if (code >= 210 && code <= 239) return ValueType::Double;
  if (code >= 270 && code <= 279) return ValueType::Int16;
  if (code >= 280 && code <= 289) return ValueType::Int8;
  if (code >= 290 && code <= 299) return ValueType::Bool;
  if (code >= 300 && code <= 309) return ValueType::String;
  if (code >= 310 && code <= 319) return ValueType::Binary;
  if (code >= 320 && code <= 369) return ValueType::Handle;
  if (code >= 370 && code <= 389) return ValueType::Int16;
  if (code >= 390 && code <= 399) return ValueType::Handle;
  if (code >= 400 && code <= 409) return ValueType::Int16;
  if (code >= 410 && code <= 419) return ValueType::String;
  if (code >= 420 && code <= 429) return ValueType::Int32;
  if (code >= 430 && code <= 439) return ValueType::String;
  if (code >= 440 && code <= 459) return ValueType::Int32;
  if (code >= 460 && code <= 469) return ValueType::Double;
  if (code >= 470 && code <= 479) return ValueType::String;
  if (code >= 480 && code <= 481) return ValueType::Handle;
  if (code == 999) return ValueType::String;
  if (code >= 1000 && code <= 1003) return ValueType::String;
  if (code == 1004) return ValueType::Binary;
  if (code == 1005) return ValueType::Handle;
  if (code >= 1010 && code <= 1059) return ValueType::Double;
  if (code >= 1060 && code <= 1070) return ValueType::Int16;
  if (code == 1071) return ValueType::Int32;
  return ValueType::String;
}

std::string formatDouble(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // Without a precision argument to_chars gives the shortest round-trip form, which fits easily in
  // 64 bytes, so the error code is not looked at.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  // A whole number comes out bare: 1.0 gives "1" and becomes "1.0", while "1e+20" already has its
  // exponent and stays.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string formatInt(long long v) { return std::to_string(v); }

std::string formatHandle(uint64_t h) {
  char buf[24];
  // The cast matches %llX on platforms where uint64_t is unsigned long; 16 digits and the
  // terminator fit the buffer.
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
  return buf;
}

// The result is a view into the caller's text, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::string_view trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::string quoteValue(std::string_view value, std::size_t limit) {
  std::string out = "'";
  // The limit counts bytes before escaping, so the quoted result can be longer than `limit`.
  std::string_view shown = value.substr(0, limit);
  for (char ch : shown) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the `< 0x20` test;
    // unsigned, they are copied as they are.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  if (shown.size() < value.size()) out += "...";
  return out + "'";
}

std::optional<double> parseDouble(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  // Both tests are needed: "1.5x" converts without an error but stops at the x, and an
  // out-of-range number sets the error code.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<long long> parseInt(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (t.front() == '+') t.remove_prefix(1);
  long long v = 0;
  // Reads base 10 only; "12.0" stops at the point and is refused by the next test.
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<uint64_t> parseHandle(std::string_view text) {
  std::string_view t = trim(text);
  // Sixteen hex digits fill 64 bits exactly, so the shift below never loses a digit. Leading zeros
  // count towards the sixteen.
  if (t.empty() || t.size() > 16) return std::nullopt;
  // Every object has one, so this runs once per object read: a plain loop.
  uint64_t v = 0;
  for (char c : t) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else return std::nullopt;
    // "1F" gives 1, then 1 * 16 + 15 = 31.
    v = (v << 4) | d;
  }
  return v;
}

}  // namespace kt::dxf
