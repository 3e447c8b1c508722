// The record names a drawing gives a meaning of their own, written once for every reader.
#pragma once

namespace OdDbNames {

inline constexpr const char* kLayerZero = "0";          ///< the layer every drawing has
inline constexpr const char* kDefpoints = "Defpoints";  ///< dimension definition points
inline constexpr const char* kByLayer = "ByLayer";      ///< built-in linetypes
inline constexpr const char* kByBlock = "ByBlock";
inline constexpr const char* kContinuous = "Continuous";
inline constexpr const char* kStandard = "Standard";    ///< default text and dimension style

}  // namespace OdDbNames
