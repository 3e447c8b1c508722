// A big drawing's text is scanned ahead on threads: what the reader makes of it must be what
// it makes reading alone, object for object, and so must its errors, wherever the text is cut.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/OdDbTableInfo.h"
#include "db/dxf/internal/UnitScan.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kt::dxf::UnitScan;
using kt::test::Raised;
using kt::test::raisedBy;

// Texts of any size read on `threads` threads in slices of `slice` bytes while it lives
// (threads 0: every text read alone).
struct ScanForced {
  ScanForced(unsigned threads, std::size_t slice) { UnitScan::forceForTesting(threads, slice); }
  ~ScanForced() { UnitScan::forceForTesting(0, 0); }
};

// Everything the read leaves behind, as text: each object (type, handle, owner, bytes,
// flags) in the order made, the sections and what each holds, the sub-entities, the
// duplicate handles, the handle map, the users of every record and the file written back.
std::string described(OdDbDatabase* db) {
  OdDbDatabaseImpl& impl = *db->impl();
  std::map<const OdDbStub*, std::size_t> index;
  std::vector<OdDbStub*> all;
  impl.stubs.forEach([&](OdDbStub* s) {
    index[s] = all.size();
    all.push_back(s);
  });
  auto at = [&](const OdDbStub* s) { return s ? std::to_string(index.at(s)) : "-"; };
  std::ostringstream out;
  for (OdDbStub* s : all) {
    out << at(s) << " " << impl.typeNames[s->type] << " h" << std::hex << s->handle << std::dec
        << " owner " << at(s->owner) << " @" << s->rawOffset << "+" << s->rawLength << " f"
        << s->flags << " map " << at(impl.stubOf(s->handle)) << "\n";
  }
  out << "preamble " << impl.preambleLength << " eof " << impl.eofOffset << "+"
      << impl.eofLength << " " << impl.hasEof << " header " << impl.header.size() << "\n";
  for (const OdDxfSection& sec : impl.sections) {
    out << "section " << sec.name << " @" << sec.beginOffset << "+" << sec.beginLength << " @"
        << sec.endOffset << "+" << sec.endLength << ":";
    for (const OdDbStub* s : sec.items) out << " " << at(s);
    out << "\n";
  }
  for (const OdDbStub* s : all) {
    auto c = impl.children.find(s);
    if (c == impl.children.end()) continue;
    out << "children of " << at(s) << ":";
    for (const OdDbStub* child : c->second) out << " " << at(child);
    out << "\n";
  }
  for (const auto& [handle, line] : impl.duplicateHandles) {
    out << "duplicate " << std::hex << handle << std::dec << " line " << line << "\n";
  }
  out << "nod " << at(impl.nod) << " model " << at(impl.modelSpace) << " paper "
      << at(impl.paperSpace) << "\n";
  for (OdDbStub* s : all) {
    if (!odDbTableNamed(impl.typeNames[s->type])) continue;
    out << "users of " << at(s) << ":";
    for (const OdDbObjectId& u : db->usersOf(OdDbObjectId(s))) out << " " << at(u.stub());
    out << "\n";
  }
  out << db->writeDxf();
  return out.str();
}

// The read of `text`, described, or what it raised.
std::string readResult(const std::string& text) {
  std::string what;
  Raised r = raisedBy([&] { what = described(kt::test::readText(text, "scan.dxf").get()); });
  if (r.code != eOk) what = "raised " + std::to_string(r.code) + " line " +
                            std::to_string(r.line) + ": " + r.text;
  return what;
}

std::string readAlone(const std::string& text) {
  ScanForced alone(0, 1);
  return readResult(text);
}

std::string readScanned(const std::string& text, unsigned threads, std::size_t slice) {
  ScanForced scanned(threads, slice);
  return readResult(text);
}

// A drawing with what the scan notes of each object, at many places: complex entities
// (attributes, vertices and their ends), paper space, owners behind reactor braces, a
// dimension style's own handle group, XDATA, long texts across many slices, objects with
// no handle, with handle 0 and with a handle used twice.
std::string busyDrawing() {
  std::string t = kt::test::readFile(kt::test::dbDataPath("template_r2000.dxf"));
  std::ostringstream e;
  unsigned h = 0x1000;
  auto handle = [&] {
    std::ostringstream s;
    s << std::hex << std::uppercase << h++;
    return s.str();
  };
  for (int i = 0; i < 60; ++i) {
    e << "  0\nLINE\n  5\n" << handle() << "\n330\n17\n100\nAcDbEntity\n  8\n0\n"
      << (i % 7 == 0 ? " 67\n1\n" : "") << "100\nAcDbLine\n 10\n" << i << "\n 20\n0\n 11\n1\n"
      << " 21\n1\n";
    if (i % 5 == 0) e << "1001\nACAD\n1000\nnote " << i << "\n1005\n1F\n";
    e << "  0\nINSERT\n  5\n" << handle() << "\n102\n{ACAD_REACTORS\n330\n1F\n102\n}\n330\n17\n"
      << "100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n 66\n" << (i % 2) << "\n  2\n"
      << "*Model_Space\n 10\n0\n 20\n0\n";
    if (i % 2) {
      for (int a = 0; a < 2; ++a) {
        e << "  0\nATTRIB\n  5\n" << handle() << "\n330\n17\n100\nAcDbEntity\n  8\n0\n"
          << "100\nAcDbText\n  1\nvalue\n  2\nTAG" << a << "\n";
      }
      e << "  0\nSEQEND\n  5\n" << handle() << "\n330\n17\n100\nAcDbEntity\n  8\n0\n";
    }
    // An end marker after a reference with no attributes belongs to no one.
    if (i == 30) e << "  0\nSEQEND\n  5\n" << handle() << "\n330\n17\n  8\n0\n";
    if (i % 3 == 0) {
      e << "  0\nPOLYLINE\n  5\n" << handle() << "\n330\n17\n100\nAcDbEntity\n  8\n0\n"
        << " 66\n1\n";
      for (int v = 0; v < 3; ++v) {
        e << "  0\nVERTEX\n  5\n" << handle() << "\n100\nAcDbEntity\n  8\n0\n 10\n" << v
          << "\n";
      }
      e << "  0\nSEQEND\n  8\n0\n";  // no handle
    }
    if (i % 11 == 0) {
      e << "  0\nMTEXT\n  5\n" << handle() << "\n330\n17\n100\nAcDbEntity\n  8\n0\n";
      for (int c = 0; c < 12; ++c) e << "  3\n" << std::string(250, 'a' + c % 26) << "\n";
      e << "  1\nend\n";
    }
    if (i == 20) e << "  0\nCIRCLE\n  5\n0\n  5\n2A0\n330\n17\n  8\n0\n 40\n1\n";
    if (i == 40) e << "  0\nCIRCLE\n  5\n1000\n330\n17\n  8\n0\n 40\n1\n";  // a handle twice
    if (i == 50) e << "999\na comment\n  0\nARC\n  8\n0\n 40\n1\n";
  }
  std::size_t entities = t.find("ENTITIES\n");
  std::size_t end = t.find("  0\nENDSEC\n", entities);
  t.insert(end, e.str());
  // A dimension style says its handle with 105; the scan must take that one, not a 5.
  std::size_t dimstyle = t.find("DIMSTYLE\n105\n2B\n");
  if (dimstyle != std::string::npos) t.insert(dimstyle + 16, "  5\n2FF\n");
  return t;
}

std::string withCrLf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Where two descriptions first differ (line number and both lines), empty when alike: a
// whole drawing compared is too much to read.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return std::string();
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ga = static_cast<bool>(std::getline(sa, la));
    bool gb = static_cast<bool>(std::getline(sb, lb));
    if (!ga && !gb) return "differ";
    if (!ga || !gb || la != lb) {
      return "line " + std::to_string(line) + ": scanned '" + (ga ? la : "(end)") +
             "', alone '" + (gb ? lb : "(end)") + "'";
    }
  }
}

struct Config {
  unsigned threads;
  std::size_t slice;
};
const Config kConfigs[] = {{1, 64}, {3, 257}, {8, 1000}, {4, 4096}, {2, 1u << 20}};

TEST(DxfScanAheadTest, DrawingsReadOnThreadsAreReadAsByOneReader) {
  struct Case {
    const char* id;
    std::string text;
  };
  const std::string busy = busyDrawing();
  std::vector<Case> cases = {
      {"busy", busy},
      {"busy-crlf", withCrLf(busy)},
      {"busy-bom", "\xEF\xBB\xBF" + busy},
      {"template", kt::test::readFile(kt::test::dbDataPath("template_r2000.dxf"))},
      {"r12", kt::test::readFile(kt::test::dbDataPath("dimstyle_users_r12.dxf"))},
      {"r2018", kt::test::readFile(kt::test::dbDataPath("entities_refs_r2018.dxf"))},
  };
  for (const char* path : {"ezdxf/recover01.dxf", "ezdxf/mtext_text_frame.dxf",
                           "assimp/PinkEggFromLW.dxf", "ezdxf/empty_handles.dxf",
                           "openscad/example009.dxf", "ezdxf/R12_with_trash_beyond_EOF.dxf"}) {
    cases.push_back({path, kt::test::readFile(kt::test::corpusPath(path))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string alone = readAlone(c.text);
    if (std::string(c.id).rfind("busy", 0) == 0) {
      ASSERT_EQ(alone.rfind("raised", 0), std::string::npos) << alone.substr(0, 300);
      EXPECT_NE(alone.find("duplicate 1000"), std::string::npos);
    }
    for (const Config& config : kConfigs) {
      SCOPED_TRACE("threads " + std::to_string(config.threads) + ", slices of " +
                   std::to_string(config.slice));
      EXPECT_EQ(firstDifference(readScanned(c.text, config.threads, config.slice), alone), "");
    }
  }
}

// Damage anywhere gives the same error, at the same line, read on threads or alone: a slice
// cut into wrongly is never used, and the unit the tokenizer fails in is read by the reader.
TEST(DxfScanAheadTest, DamagedDrawingsFailAsWhenReadAlone) {
  const std::string busy = busyDrawing();
  std::vector<std::size_t> starts{0};
  for (std::size_t p = busy.find('\n'); p != std::string::npos; p = busy.find('\n', p + 1)) {
    if (p + 1 < busy.size()) starts.push_back(p + 1);
  }
  auto lineEnd = [&](std::size_t i) {
    return i + 1 < starts.size() ? starts[i + 1] - 1 : busy.size();
  };
  struct Damage {
    const char* id;
    std::string (*apply)(const std::string& text, std::size_t at, std::size_t end);
  };
  const Damage damages[] = {
      {"cut", [](const std::string& s, std::size_t at, std::size_t) { return s.substr(0, at); }},
      {"code-is-text",
       [](const std::string& s, std::size_t at, std::size_t end) {
         return s.substr(0, at) + "X?" + s.substr(end);
       }},
      {"line-is-zero",
       [](const std::string& s, std::size_t at, std::size_t end) {
         return s.substr(0, at) + "  0" + s.substr(end);
       }},
      {"line-gone",
       [](const std::string& s, std::size_t at, std::size_t end) {
         return s.substr(0, at) + s.substr(std::min(end + 1, s.size()));
       }},
      {"nul",
       [](const std::string& s, std::size_t at, std::size_t) {
         return s.substr(0, at) + '\0' + s.substr(at + 1);
       }},
      {"bad-handle",
       [](const std::string& s, std::size_t at, std::size_t end) {
         return s.substr(0, at) + "  5\nZZ" + s.substr(end);
       }},
  };
  std::size_t failures = 0;
  for (const Damage& d : damages) {
    for (std::size_t i = 3; i < starts.size(); i += 89) {
      SCOPED_TRACE(std::string(d.id) + " at line " + std::to_string(i + 1));
      std::string text = d.apply(busy, starts[i], lineEnd(i));
      const std::string alone = readAlone(text);
      failures += alone.rfind("raised", 0) == 0;
      EXPECT_EQ(firstDifference(readScanned(text, 4, 300), alone), "");
      EXPECT_EQ(firstDifference(readScanned(text, 2, 2048), alone), "");
    }
  }
  EXPECT_GT(failures, 0u);  // the damage is seen at all
}

// A worker of a run with a job per core is given one core: its drawings are read alone, or
// fifteen workers would each start eight threads on fifteen cores.
TEST(DxfScanAheadTest, ADrawingTakesTheCoresItIsGiven) {
  constexpr std::size_t kBig = 100u << 20;
  struct Case {
    const char* id;
    unsigned cores;
    unsigned threads;
  } cases[] = {{"one core: alone", 1, 0}, {"two", 2, 2}, {"four", 4, 4}, {"eight at most", 64, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabase::setCoresPerDrawing(c.cores);
    EXPECT_EQ(UnitScan::threadsFor(kBig), c.threads);
  }
  OdDbDatabase::setCoresPerDrawing(0);
  EXPECT_EQ(UnitScan::threadsFor(1u << 20), 0u);  // a small drawing is read alone anyway
}

}  // namespace
