// Text styles built in code for the text style check tests.
#pragma once

#include "db/OdDbDatabase.h"

#include <string>
#include <vector>

namespace kt::test {

/// One text style to create (or to change, when the drawing has one of that name).
struct StyleSpec {
  std::string name;
  std::string font = "txt";
  std::string typeface;  ///< TrueType description; empty for none
  bool bold = false;
  bool italic = false;
  double height = 0.0;
  double width = 1.0;
  double obliqueRadians = 0.0;
  bool upsideDown = false, vertical = false, backwards = false;
  bool annotative = false, matchOrientation = false;
  bool shapeFile = false;
  std::string bigFont;
};

/// Adds (or changes) the styles in the drawing; returns the id of the last one.
OdDbObjectId addStyles(OdDbDatabase* db, const std::vector<StyleSpec>& styles);
/// Writes a standards drawing with the styles and returns its path.
std::string saveStyleStandards(const std::string& dir, const std::string& name,
                               const std::vector<StyleSpec>& styles);
/// The id of a text style by name (null when none).
OdDbObjectId styleId(OdDbDatabase* db, const std::string& name);

}  // namespace kt::test
