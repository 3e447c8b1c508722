// The text of a new drawing (internal).
#pragma once

#include <string>

namespace kt {
/// A DXF 2018 drawing with the tables, blocks and objects every drawing needs.
std::string newDrawingDxf();
}  // namespace kt
