// Buffered writer of ASCII DXF group-code/value lines for the drawing generator.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

/// Appends DXF tags to a buffer that is flushed to `out` once it grows past 1 MB. With a
/// null `out` nothing is written and only the byte count advances, which lets the generator
/// make a dry pass to learn the handle seed before it writes the header for real.
class DxfTagSink {
 public:
  explicit DxfTagSink(std::FILE* out) : m_out(out) { m_buf.reserve(kFlushAt + 4096); }
  DxfTagSink(const DxfTagSink&) = delete;
  DxfTagSink& operator=(const DxfTagSink&) = delete;

  /// Bytes produced so far, flushed or not.
  std::uint64_t bytes() const { return m_flushed + m_buf.size(); }

  void str(int code, std::string_view value) {
    groupCode(code);
    m_buf.append(value);
    m_buf.push_back('\n');
    maybeFlush();
  }

  void integer(int code, long long value) {
    groupCode(code);
    char tmp[24];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, value);
    m_buf.append(tmp, res.ptr);
    m_buf.push_back('\n');
    maybeFlush();
  }

  /// Shortest round-trip text, plain from 1e-5 to 1e15 and with an exponent outside (`1e+20`),
  /// with ".0" added to whole numbers the way common writers print them.
  void real(int code, double value) {
    groupCode(code);
    char tmp[64];
    const double mag = value < 0 ? -value : value;
    const bool plain = mag == 0 || (mag >= 1e-5 && mag < 1e15);
    auto res = std::to_chars(tmp, tmp + sizeof tmp, value,
                             plain ? std::chars_format::fixed : std::chars_format::general);
    m_buf.append(tmp, res.ptr);
    if (plain && std::string_view(tmp, res.ptr - tmp).find('.') == std::string_view::npos) {
      m_buf.append(".0");
    }
    m_buf.push_back('\n');
    maybeFlush();
  }

  /// Handles are upper-case hex without leading zeros; 0 is the null handle.
  void handle(int code, std::uint64_t h) {
    groupCode(code);
    char tmp[20];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, h, 16);
    for (char* p = tmp; p != res.ptr; ++p) {
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    m_buf.append(tmp, res.ptr);
    m_buf.push_back('\n');
    maybeFlush();
  }

  /// A point as its x, y and z codes (code, code + 10, code + 20).
  void point(int code, double x, double y, double z) {
    real(code, x);
    real(code + 10, y);
    real(code + 20, z);
  }
  void point2(int code, double x, double y) {
    real(code, x);
    real(code + 10, y);
  }

  /// Writes out whatever is buffered; throws when the file cannot take it.
  void flush() {
    if (m_out && !m_buf.empty() &&
        std::fwrite(m_buf.data(), 1, m_buf.size(), m_out) != m_buf.size()) {
      throw std::runtime_error("write failed");
    }
    m_flushed += m_buf.size();
    m_buf.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;

  // Codes are right-aligned in three columns, as most writers do.
  void groupCode(int code) {
    if (code < 10) {
      m_buf.append("  ");
    } else if (code < 100) {
      m_buf.push_back(' ');
    }
    char tmp[12];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, code);
    m_buf.append(tmp, res.ptr);
    m_buf.push_back('\n');
  }

  void maybeFlush() {
    if (m_buf.size() >= kFlushAt) flush();
  }

  std::FILE* m_out;
  std::string m_buf;
  std::uint64_t m_flushed = 0;
};
