// One DXF group (code and value text) and the helpers that read and write tag lists.
#pragma once

#include "db/DbExport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt::dxf {

/// A group as it stands in the file: the value text is kept exactly as read (file
/// encoding, padding included) so that an unchanged group is written back unchanged.
struct KT_DB_EXPORT Tag {
  int code = 0;
  std::string value;
  /// The code line as read, when it differs from the file's usual layout; else empty.
  std::string codeText;

  Tag() = default;
  Tag(int c, std::string v) : code(c), value(std::move(v)) {}
};
using TagList = std::vector<Tag>;

enum class ValueType { String, Double, Int8, Int16, Int32, Int64, Bool, Handle, Binary };

/// The value type DXF gives a group code (codes outside every range read as strings).
KT_DB_EXPORT ValueType valueTypeOf(int code);
/// True for codes whose value is a handle pointing at another object (320-369, 390-399,
/// 480-481, 1005); owner and reactor links are among them.
inline bool isHandleReferenceCode(int code) {
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
         (code >= 480 && code <= 481) || code == 1005;
}

/// Shortest text that reads back as the same double; always with a decimal point or an
/// exponent ("1.0", "0.18", "1e+20").
KT_DB_EXPORT std::string formatDouble(double v);
KT_DB_EXPORT std::string formatInt(long long v);
/// Upper-case hexadecimal without leading zeros ("0" for 0).
KT_DB_EXPORT std::string formatHandle(uint64_t h);

/// Parsers of value texts; surrounding blanks are allowed, nothing else.
KT_DB_EXPORT std::optional<double> parseDouble(std::string_view text);
KT_DB_EXPORT std::optional<long long> parseInt(std::string_view text);
KT_DB_EXPORT std::optional<uint64_t> parseHandle(std::string_view text);

KT_DB_EXPORT std::string_view trim(std::string_view s);

/// A value as a message shows it: in single quotes, cut to its first `limit` bytes (with
/// "..." when longer), control characters and DEL escaped ("\t", "\x1B") so that a damaged
/// file cannot drive the terminal that shows the message.
KT_DB_EXPORT std::string quoteValue(std::string_view value, std::size_t limit = 40);

}  // namespace kt::dxf
