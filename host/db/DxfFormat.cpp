// Recognising binary DXF and DWG files by their first bytes.
#include "db/DxfFormat.h"

bool odDbIsBinaryDxf(std::string_view head) {
  // The sentinel is a 7-letter word followed by the format's name and a DOS end marker.
  static constexpr std::string_view kTail(" Binary DXF\r\n\x1a\0", 15);
  if (head.size() >= 22 && head.substr(7, 15) == kTail) return true;
  // Some writers get the sentinel's first word wrong; the name and the end marker still
  // say what the file is.
  return head.substr(0, 64).find("Binary DXF\r\n\x1a") != std::string_view::npos;
}

bool odDbIsDwg(std::string_view head) {
  if (head.size() < 6) return false;
  if (head.substr(0, 2) != "AC" && head.substr(0, 2) != "MC") return false;
  char a = head[2], b = head[3];
  return a >= '0' && a <= '9' && (b == '.' || (b >= '0' && b <= '9'));
}
