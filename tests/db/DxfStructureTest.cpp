// Drawings that break what the database relies on (a record in another table, a record
// without its subclass marker, a section or table given twice) are refused naming the line;
// blanks around group-0 values and a byte-order mark are read past and written back as read.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kt::test::Raised;
using kt::test::raisedBy;
using kt::test::readText;

// The drawing as a list of groups (code line, value line), kept with their line ends.
struct Groups {
  std::vector<std::string> code, value;
  std::string join() const {
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) out += code[i] + "\n" + value[i] + "\n";
    return out;
  }
};
Groups groupsOf(const std::string& text) {
  Groups g;
  std::istringstream in(text);
  std::string c, v;
  while (std::getline(in, c) && std::getline(in, v)) {
    g.code.push_back(c);
    g.value.push_back(v);
  }
  return g;
}
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
bool isZero(const Groups& g, std::size_t i, const char* value) {
  return trim(g.code[i]) == "0" && g.value[i] == value;
}
// The index of the first group `code` / `value` at or after `from`.
std::size_t find(const Groups& g, int code, const std::string& value, std::size_t from = 0) {
  for (std::size_t i = from; i < g.code.size(); ++i) {
    if (trim(g.code[i]) == std::to_string(code) && g.value[i] == value) return i;
  }
  ADD_FAILURE() << "no group " << code << " " << value;
  return g.code.size();
}
// [begin, end) of the groups from "0 SECTION / 2 name" to its ENDSEC, or of the table.
std::pair<std::size_t, std::size_t> spanOf(const Groups& g, const char* start, const char* name,
                                           const char* stop) {
  for (std::size_t i = 0; i + 1 < g.code.size(); ++i) {
    if (!isZero(g, i, start) || g.value[i + 1] != name) continue;
    std::size_t j = i + 1;
    while (j < g.code.size() && !isZero(g, j, stop)) ++j;
    return {i, j + 1};
  }
  ADD_FAILURE() << "no " << start << " " << name;
  return {0, 0};
}

// Edits of a fixture, each the smallest change that shows one fault.
using Edit = std::function<void(Groups&)>;
Edit padType(const char* type, const char* pad = "  ") {
  return [=](Groups& g) {
    for (std::size_t i = 0; i < g.code.size(); ++i) {
      if (isZero(g, i, type)) g.value[i] = (pad[0] == '<' ? std::string(" ") + type + " "
                                                          : type + std::string(pad));
    }
  };
}
// The group-0 value of the record that the group `code` / `value` names.
Edit retypeRecordOf(int code, const char* value, const char* newType) {
  return [=](Groups& g) {
    std::size_t i = find(g, code, value);
    while (i > 0 && trim(g.code[i]) != "0") --i;
    g.value[i] = newType;
  };
}
Edit dropGroups(int code, const char* value) {
  return [=](Groups& g) {
    Groups out;
    for (std::size_t i = 0; i < g.code.size(); ++i) {
      if (trim(g.code[i]) == std::to_string(code) && g.value[i] == value) continue;
      out.code.push_back(g.code[i]);
      out.value.push_back(g.value[i]);
    }
    g = out;
  };
}
Edit setValue(int code, const char* value, const char* newValue) {
  return [=](Groups& g) { g.value[find(g, code, value)] = newValue; };
}
Edit repeat(const char* start, const char* name, const char* stop) {
  return [=](Groups& g) {
    auto [b, e] = spanOf(g, start, name, stop);
    g.code.insert(g.code.begin() + e, g.code.begin() + b, g.code.begin() + e);
    g.value.insert(g.value.begin() + e, g.value.begin() + b, g.value.begin() + e);
  };
}

// What a reading finds: records per table, entities per type, and the integrity faults.
std::string summaryOf(OdDbDatabase* db) {
  std::ostringstream out;
  OdDbObjectId (OdDbDatabase::*tables[])() const = {
      &OdDbDatabase::getLayerTableId, &OdDbDatabase::getLinetypeTableId,
      &OdDbDatabase::getTextStyleTableId, &OdDbDatabase::getDimStyleTableId,
      &OdDbDatabase::getBlockTableId, &OdDbDatabase::getRegAppTableId};
  for (auto t : tables) {
    OdSmartPtr<OdDbSymbolTable> table = (db->*t)().openObject();
    out << table->count() << " ";
    for (auto it = table->newIterator(); !it->done(); it->step()) {
      out << it->getRecord()->getName().utf8() << ",";
    }
    out << "\n";
  }
  std::map<std::string, int> entities;
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      ++entities[e->objectId().openObject()->dxfName().utf8()];
    }
  }
  for (const auto& kv : entities) out << kv.first << "=" << kv.second << " ";
  for (const OdString& f : odDbCheckIntegrity(db)) out << "\n" << f.utf8();
  return out.str();
}

struct Case {
  const char* id;
  const char* fixture;  // under tests/data/db
  Edit edit;
  const char* refusal;  // a part of the error text; null: it reads as the unedited fixture
  const char* atValue;  // refusals: the value of the group on the line named
};

const char* const kR2000 = "template_r2000.dxf";
const char* const kR2018 = "entities_refs_r2018.dxf";

const Case kCases[] = {
    // Blanks after a type were part of it: a block record read as an unknown object (and
    // written into as a block record), a table as an unknown one (0 layers, 0 violations).
    {"BLANKS-block-record", kR2000, padType("BLOCK_RECORD"), nullptr, nullptr},
    {"BLANKS-table", kR2000, padType("TABLE"), nullptr, nullptr},
    {"BLANKS-records", kR2018,
     [](Groups& g) {
       for (const char* t : {"LAYER", "LTYPE", "STYLE", "DIMSTYLE", "APPID"}) padType(t)(g);
     },
     nullptr, nullptr},
    {"BLANKS-entities-both-sides", kR2018,
     [](Groups& g) {
       for (const char* t : {"LINE", "INSERT", "ATTDEF", "MTEXT", "DIMENSION"}) padType(t, "<")(g);
     },
     nullptr, nullptr},
    {"BLANKS-structure", kR2018,
     [](Groups& g) {
       for (const char* t : {"SECTION", "ENDSEC", "ENDTAB", "BLOCK", "ENDBLK", "EOF"}) {
         padType(t)(g);
       }
     },
     nullptr, nullptr},
    {"SUBCLASS-none-at-all", kR2000,
     [](Groups& g) {
       dropGroups(100, "AcDbSymbolTableRecord")(g);
       dropGroups(100, "AcDbLayerTableRecord")(g);
     },
     nullptr, nullptr},
    {"TYPE-layer-in-block-records", kR2000,
     retypeRecordOf(2, "*Model_Space", "LAYER"),
     "only BLOCK_RECORD records expected in the BLOCK_RECORD table, found 'LAYER'", "LAYER"},
    {"TYPE-unknown-in-block-records", kR2000, retypeRecordOf(2, "*Paper_Space", "BLOCK_RECORDS"),
     "found 'BLOCK_RECORDS'", "BLOCK_RECORDS"},
    {"TYPE-empty", kR2000, retypeRecordOf(2, "*Paper_Space", ""),
     "an object type expected after group 0, found an empty value", ""},
    {"TYPE-layer-in-linetypes", kR2000, retypeRecordOf(2, "Continuous", "LAYER"),
     "only LTYPE records expected in the LTYPE table, found 'LAYER'", "LAYER"},
    {"TABLE-unknown-name", kR2000, setValue(2, "LAYER", "LAYERS"),
     "a table name (VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE or BLOCK_RECORD) "
     "expected, found 'LAYERS'",
     "TABLE"},
    {"TABLE-twice", kR2000, repeat("TABLE", "LAYER", "ENDTAB"),
     "one LAYER table expected, found a second", "TABLE"},
    {"SUBCLASS-own-missing", kR2000, dropGroups(100, "AcDbLayerTableRecord"),
     "the subclass marker 100 / AcDbLayerTableRecord expected in this LAYER record", "LAYER"},
    {"NAME-missing", kR2000, dropGroups(2, "Continuous"),
     "a name (group 2) expected in this LTYPE record", "LTYPE"},
    {"SECTION-header-twice", kR2000, repeat("SECTION", "HEADER", "ENDSEC"),
     "one HEADER section expected, found a second (the first begins at line 1)", "SECTION"},
    {"SECTION-classes-twice", kR2000, repeat("SECTION", "CLASSES", "ENDSEC"),
     "one CLASSES section expected", "SECTION"},
    {"SECTION-tables-twice", kR2000, repeat("SECTION", "TABLES", "ENDSEC"),
     "one TABLES section expected", "SECTION"},
    {"SECTION-objects-twice", kR2000, repeat("SECTION", "OBJECTS", "ENDSEC"),
     "one OBJECTS section expected", "SECTION"},
    {"VALUE-control-characters-escaped", kR2000, setValue(0, "EOF", "EOF\x1b[2J"),
     "SECTION or EOF expected, found 'EOF\\x1B[2J'", "EOF\x1b[2J"},
};

TEST(DxfStructureTest, BrokenStructureIsRefusedAndBlanksAreReadPast) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    std::string original = kt::test::readFile(kt::test::dbDataPath(c.fixture));
    Groups g = groupsOf(original);
    c.edit(g);
    std::string text = g.join();
    ASSERT_NE(text, original);
    if (!c.refusal) {
      OdDbDatabasePtr expected = readText(original);
      OdDbDatabasePtr db;
      Raised r = raisedBy([&] { db = readText(text, "edited.dxf"); });
      ASSERT_EQ(r.code, eOk) << r.text;
      EXPECT_EQ(summaryOf(db), summaryOf(expected));
      EXPECT_EQ(db->writeDxf(), text) << "not written back as read";
      continue;
    }
    Raised r = raisedBy([&] { readText(text, "edited.dxf"); });
    ASSERT_NE(r.code, eOk) << "read";
    EXPECT_NE(r.text.find("edited.dxf: line "), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.refusal), std::string::npos) << r.text;
    ASSERT_GT(r.line, 0);
    ASSERT_LT(static_cast<std::size_t>(r.line), 2 * g.code.size());
    // Code lines are odd; the error names the group that breaks the rule.
    std::size_t group = static_cast<std::size_t>(r.line - 1) / 2;
    EXPECT_EQ(r.line % 2, 1);
    EXPECT_EQ(g.value[group], c.atValue);
  }
}

TEST(DxfStructureTest, AByteOrderMarkIsReadPastAndKept) {
  std::string original = kt::test::readFile(kt::test::dbDataPath(kR2000));
  std::string text = "\xEF\xBB\xBF" + original;
  OdDbDatabasePtr db = readText(text);
  EXPECT_EQ(summaryOf(db), summaryOf(readText(original)));
  EXPECT_EQ(db->writeDxf(), text);
  // Errors still count lines from the first.
  Raised r = raisedBy([&] { readText("\xEF\xBB\xBF  0\nSECTION\n  2\nHEADER\n  0\nEOF\n"); });
  EXPECT_EQ(r.line, 5) << r.text;
}

TEST(DxfStructureTest, ANulByteIsNamedByItsLine) {
  std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC10";
  text += '\0';
  text += "15\n";
  Raised r = raisedBy([&] { readText(text, "nul.dxf"); });
  EXPECT_EQ(r.code, eUnsupportedFileFormat);
  EXPECT_EQ(r.line, 8) << r.text;
  EXPECT_NE(r.text.find("nul.dxf: line 8: "), std::string::npos) << r.text;
  // Past the first kilobyte too: a fix that shortens the drawing would bring it forward.
  Groups g = groupsOf(kt::test::readFile(kt::test::dbDataPath(kR2000)));
  std::size_t late = find(g, 2, "Defpoints");
  g.value[late] = std::string("Def") + '\0' + "points";
  r = raisedBy([&] { readText(g.join(), "nul.dxf"); });
  EXPECT_EQ(r.code, eUnsupportedFileFormat) << r.text;
  EXPECT_EQ(r.line, static_cast<long>(2 * late + 2)) << r.text;
}

TEST(DxfStructureTest, NamesDifferingInCaseAreAFaultOfTheCheck) {
  std::string text = kt::test::readFile(kt::test::dbDataPath(kR2000));
  OdDbDatabasePtr db = readText(text);
  kt::test::addLayer(db, "Walls");
  kt::test::addLayer(db, "Doors");
  std::string saved = db->writeDxf();
  // The second record takes the first one's name in another case, as a text editor would.
  std::size_t at = saved.find("\nDoors\n");
  ASSERT_NE(at, std::string::npos);
  saved.replace(at, 7, "\nWALLS\n");
  std::vector<OdString> faults = odDbCheckIntegrity(readText(saved));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].utf8().find("\"WALLS\": LAYER"), std::string::npos) << faults[0].utf8();
  EXPECT_NE(faults[0].utf8().find("\"Walls\" has the same name"), std::string::npos);
}

TEST(DxfStructureTest, VersionsAndNumbersBeyondTheirRangeReadSoundly) {
  struct VersionCase {
    const char* acadver;
    OdDb::DwgVersion read;
    bool note;
  };
  const VersionCase versions[] = {
      {"AC1015", OdDb::kDHL_AC1015, false},
      {"AC1003", static_cast<OdDb::DwgVersion>(1003), false},  // older than R10: as read
      {"AC4830", OdDb::kDHL_AC1032, true},
      {"AC-001", OdDb::kDHL_Unknown, true},
  };
  std::string original = kt::test::readFile(kt::test::dbDataPath(kR2000));
  for (const VersionCase& v : versions) {
    SCOPED_TRACE(v.acadver);
    Groups g = groupsOf(original);
    setValue(1, "AC1015", v.acadver)(g);
    OdDbDatabasePtr db = readText(g.join());
    EXPECT_EQ(db->version(), v.read);
    ASSERT_EQ(db->readNotes().size(), v.note ? 1u : 0u);
    if (v.note) {
      EXPECT_NE(db->readNotes()[0].utf8().find(v.acadver), std::string::npos);
    }
    EXPECT_EQ(db->writeDxf(), g.join());
  }
  struct ColourCase {
    const char* value;
    int index;
    bool off;
  };
  const ColourCase colours[] = {
      {"-9223372036854775808", 7, true}, {"9223372036854775807", 7, false},
      {"1e300", 7, false}, {"-1e300", 7, false}, {"-3", 3, true}, {"nan", 7, false},
  };
  for (const ColourCase& c : colours) {
    SCOPED_TRACE(c.value);
    Groups g = groupsOf(original);
    std::size_t colour = find(g, 2, "0", find(g, 2, "LAYER")) + 1;
    while (trim(g.code[colour]) != "62") ++colour;
    g.value[colour] = c.value;
    Raised r = raisedBy([&] {
      OdDbDatabasePtr db = readText(g.join());
      OdDbLayerTableRecordPtr rec =
          kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "0").openObject(OdDb::kForWrite);
      EXPECT_EQ(rec->color().colorIndex(), c.index);
      EXPECT_EQ(rec->isOff(), c.off);
      rec->setIsOff(!c.off);
      EXPECT_EQ(rec->isOff(), !c.off);
    });
    // A value that is no number is refused as such; the others read.
    if (r.code != eOk) {
      EXPECT_NE(r.text.find("an integer expected"), std::string::npos);
    }
  }
}

}  // namespace
