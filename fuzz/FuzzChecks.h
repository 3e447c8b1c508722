// What must hold for any input, whatever its bytes: the checks of the fuzz targets, shared
// with the test that replays the inputs the fuzzer once failed on.
#pragma once

#include <string>
#include <string_view>

namespace kt::fuzz {

/// Reads the bytes as a DXF drawing. Refused input (an OdError) is fine; a drawing that
/// reads must be written back byte for byte, hold every style record its text has, open
/// every record and entity, and pass through the integrity check. Returns what broke, empty
/// when nothing did; other exceptions and crashes are for the caller (the fuzzer) to see.
std::string readAndWriteBack(std::string_view bytes);

/// Reads the bytes as a .lin file: refused (an OdError) or read, every definition with a
/// name and its elements.
std::string readLinetypes(std::string_view bytes);

/// The check-and-fix path: a drawing that reads is changed as a fix changes one (a record
/// renamed, a linetype and a layer added, the old record purged), written; the written
/// bytes must read again, with no more faults than the check of the drawing in memory found.
std::string checkAndFix(std::string_view bytes);

}  // namespace kt::fuzz
