// ktdxf: what a DXF file holds, an unchanged round trip, and the integrity check.
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbSymbolTable.h"
#include "dwg/DwgReader.h"
#include "kt_version.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs one command on a drawing: counts its contents, writes it out again or lists its integrity
// faults. main chooses by the first argument and reads the file named by the second into a
// database, which info then walks and prints as text or JSON. Results go to standard output, notes
// and errors to standard error, so the output can be piped. The exit status tells faults found (1)
// from input or arguments that could not be used (2).
const char* const kUsage =
    "usage: ktdxf info FILE [--json]\n"
    "       ktdxf --version\n"
    "       ktdxf --help\n"
    "       ktdxf roundtrip IN OUT   (OUT - for standard output)\n"
    "       ktdxf check FILE\n"
    "Exit status: 0 success, 1 faults found, 2 unreadable input or wrong arguments.\n";

// Returns the text with its surrounding quotes. It works byte by byte, and unsigned char keeps the
// bytes of multi-byte UTF-8 characters above 0x20, so they pass unchanged; a signed char would
// make them negative and escape them.
std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The enumerator's number is the digits of the name: a value of 1015 gives AC1015.
std::string versionName(OdDb::DwgVersion v) {
  if (v == OdDb::kDHL_Unknown) return "unknown";
  char buf[16];
  std::snprintf(buf, sizeof buf, "AC%d", static_cast<int>(v));
  return buf;
}

int info(const OdDbDatabasePtr& db, bool json) {
  struct Table {
    const char* name;
    OdDbObjectId id;
  };
  const Table tables[] = {
      {"layers", db->getLayerTableId()},       {"linetypes", db->getLinetypeTableId()},
      {"text_styles", db->getTextStyleTableId()}, {"dimension_styles", db->getDimStyleTableId()},
      {"blocks", db->getBlockTableId()},        {"viewports", db->getViewportTableId()},
      {"views", db->getViewTableId()},          {"ucs", db->getUCSTableId()},
      {"applications", db->getRegAppTableId()}};
  std::map<std::string, int> tableCounts;
  for (const Table& t : tables) {
    // A table that does not open is reported as 0 instead of stopping the listing.
    OdSmartPtr<OdDbSymbolTable> table = t.id.openObject();
    tableCounts[t.name] = table.isNull() ? 0 : table->count();
  }
  // A drawing has a few types, mostly in runs: they are counted in a short list, the last
  // one tried first (a map looked up per entity cost a fifth of reading a big drawing).
  std::vector<std::pair<OdString, long>> byType;
  // Index of the type counted last; the bounds test below covers the still empty list.
  std::size_t last = 0;
  long total = 0;
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    // The type is known without opening the entity.
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      OdDbObjectId id = e->objectId();
      // Erased entities keep their ids in the block, so they are left out of both counts.
      if (id.isErased()) continue;
      const OdString type = id.dxfName();
      // For LINE, LINE, CIRCLE the first LINE is appended at 0, the second matches there without a
      // search, and CIRCLE searches up to 1, the list's size, and is appended there.
      if (last >= byType.size() || byType[last].first != type) {
        last = 0;
        while (last < byType.size() && byType[last].first != type) ++last;
        if (last == byType.size()) byType.emplace_back(type, 0);
      }
      // Either way last is now a valid index, that of this entity's type.
      ++byType[last].second;
      ++total;
    }
  }
  // Sorted by name, so the output does not depend on the order of entities in the drawing.
  std::map<std::string, long> entities;
  for (const auto& [type, count] : byType) entities[type.utf8()] = count;
  if (json) {
    std::printf("{\"file\": %s, \"version\": %s, \"code_page\": %s, \"tables\": {",
                jsonText(db->getFilename().utf8()).c_str(), jsonText(versionName(db->version())).c_str(),
                jsonText(db->codePageName().utf8()).c_str());
    bool first = true;
    // The array gives the order of the tables; the map would sort them by name.
    for (const Table& t : tables) {
      std::printf("%s\"%s\": %d", first ? "" : ", ", t.name, tableCounts[t.name]);
      first = false;
    }
    std::printf("}, \"entities\": {\"total\": %ld", total);
    // The total comes first, so each type can start with a comma.
    for (const auto& kv : entities) std::printf(", %s: %ld", jsonText(kv.first).c_str(), kv.second);
    std::printf("}}\n");
    return 0;
  }
  std::printf("file: %s\nversion: %s\ncode page: %s\n", db->getFilename().c_str(),
              versionName(db->version()).c_str(), db->codePageName().c_str());
  for (const Table& t : tables) std::printf("%s: %d\n", t.name, tableCounts[t.name]);
  std::printf("entities: %ld\n", total);
  for (const auto& kv : entities) std::printf("  %s: %ld\n", kv.first.c_str(), kv.second);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("ktdxf " KT_VERSION);
    return 0;
  }
  // Asked for, the usage is the answer: standard output and success.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Every command needs a file; past this point argv[2] exists, which the handlers below rely on.
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string cmd = argv[1];
  try {
    if (cmd == "info") {
      bool json = argc > 3 && std::strcmp(argv[3], "--json") == 0;
      // A fourth argument must be --json; anything else is refused, not ignored.
      if (argc > 4 || (argc == 4 && !json)) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      OdDbDatabasePtr db = kt::dwg::readDrawingFile(argv[2]);
      // Notes go to standard error, so that JSON on standard output still parses.
      for (const OdString& note : db->readNotes()) {
        std::fprintf(stderr, "ktdxf: %s: note: %s\n", argv[2], note.c_str());
      }
      return info(db, json);
    }
    if (cmd == "roundtrip") {
      if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      OdDbDatabasePtr db = kt::dwg::readDrawingFile(argv[2]);
      // "-" is standard output, written as it is, as a device or a pipe is.
      db->writeDxfFile(std::strcmp(argv[3], "-") == 0 ? "/dev/stdout" : argv[3]);
      return 0;
    }
    if (cmd == "check") {
      if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      OdDbDatabasePtr db = kt::dwg::readDrawingFile(argv[2]);
      std::vector<OdString> faults = odDbCheckIntegrity(db);
      for (const OdString& f : faults) std::printf("%s: %s\n", argv[2], f.c_str());
      if (!faults.empty()) {
        std::printf("%zu fault%s found\n", faults.size(), faults.size() == 1 ? "" : "s");
        // Faults are a result of the check, not a failure to run it, hence 1 and not 2.
        return 1;
      }
      std::printf("%s: no faults\n", argv[2]);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    // The reader says so itself; what else runs out of memory works on the file read.
    std::fprintf(stderr, "ktdxf: %s\n", odDbNotEnoughMemoryToRead(argv[2]).c_str());
    return 2;
  } catch (const std::exception& e) {  // OdError among them: its text names file and line
    // std::bad_alloc is a std::exception too, so its handler has to come before this one to be
    // reached.
    std::fprintf(stderr, "ktdxf: %s\n", e.what());
    return 2;
  }
  // Each known command has returned by now, so the command is unknown.
  std::fputs(kUsage, stderr);
  return 2;
}
