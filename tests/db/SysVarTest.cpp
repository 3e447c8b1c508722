// Tests of header variables by name: every named and every dimension variable, their
// types, their errors, and what survives a save.
#include "DbTestSupport.h"

#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using kt::dimvars::Def;
using kt::dimvars::Kind;
using kt::test::raisedBy;

// This and the two helpers below make values of a fixed type. The type matters as much as the
// value: setSysVar() refuses text for a number and a number for a name.
OdResBufPtr text(const char* s) { return OdResBuf::newRb(OdResBuf::kRtString, OdString(s)); }
OdResBufPtr int16(int v) { return OdResBuf::newRb(OdResBuf::kRtInt16, v); }
OdResBufPtr real(double v) { return OdResBuf::newRb(OdResBuf::kRtDouble, v); }

// The value of a variable, whatever its type, as text for comparisons.
std::string valueOf(const OdDbDatabase* db, const char* name) {
  // An unknown name raises an error here instead of giving a null value, so the result is used
  // without a check.
  OdResBufPtr v = db->getSysVar(name);
  // The prefix keeps types apart, so a real 1 ("r:1") doesn't pass for an integer 1 ("i:1").
  // Integers of 16 and 32 bits share "i:", so their width is not compared.
  switch (v->restype()) {
    case OdResBuf::kRtString: return "s:" + v->getString().utf8();
    case OdResBuf::kRtInt16: return "i:" + std::to_string(v->getInt16());
    case OdResBuf::kRtInt32: return "i:" + std::to_string(v->getInt32());
    case OdResBuf::kRtDouble: {
      char buf[40];
      // Twelve digits print 2.5 as "2.5" and 1 as "1", and hide differences in the last bits of a
      // double.
      std::snprintf(buf, sizeof buf, "r:%.12g", v->getDouble());
      return buf;
    }
    // Gives text that no expected value matches, so a type not handled here shows up as a failed
    // comparison.
    default: return "?" + std::to_string(v->restype());
  }
}

OdDbDatabasePtr reread(OdDbDatabase* db) { return kt::test::readText(db->writeDxf()); }

TEST(SysVarTest, NamedVariablesHaveTheirDefaultsAndTypes) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"CLAYER", "s:0"},         {"CELTYPE", "s:ByLayer"},  {"TEXTSTYLE", "s:Standard"},
      {"DIMSTYLE", "s:Standard"}, {"STANDARDSVIOLATION", "i:1"}, {"CECOLOR", "i:256"},
      {"CELWEIGHT", "i:-1"},     {"LTSCALE", "r:1"},        {"ACADVER", "s:AC1032"},
      {"DWGCODEPAGE", "s:ANSI_1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valueOf(db, c.name), c.value);
  }
  // Names are found whatever their case, with or without "$".
  EXPECT_EQ(valueOf(db, "$clayer"), "s:0");
  EXPECT_EQ(valueOf(db, "Dimasz"), valueOf(db, "DIMASZ"));
}

TEST(SysVarTest, NamedVariablesKeepWhatIsSetThroughASave) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // These records come first because a variable that names a record is refused when its table has
  // no such record.
  kt::test::addLayer(db, "Walls");
  kt::test::addLinetype(db, "DASHED");
  kt::test::addTextStyle(db, "Notes");
  kt::test::addDimStyle(db, "ISO-25");
  struct Case {
    const char* name;
    OdResBufPtr value;
    const char* expected;
  };
  const Case cases[] = {
      {"CLAYER", text("WALLS"), "s:Walls"},  // the record's own spelling is stored
      {"CELTYPE", text("Dashed"), "s:DASHED"},
      {"TEXTSTYLE", text("notes"), "s:Notes"},
      {"DIMSTYLE", text("iso-25"), "s:ISO-25"},
      {"MEASUREMENT", int16(1), "i:1"},
      {"INSUNITS", int16(4), "i:4"},
      {"LUNITS", int16(4), "i:4"},
      {"CECOLOR", int16(3), "i:3"},
      {"CELWEIGHT", int16(25), "i:25"},
      {"LTSCALE", real(2.5), "r:2.5"},
      {"STANDARDSVIOLATION", int16(0), "i:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the variables are set on one drawing and saved once, so the second loop also shows that
    // no setting disturbs another.
    db->setSysVar(c.name, c.value);
    EXPECT_EQ(valueOf(db, c.name), c.expected);
  }
  OdDbDatabasePtr back = reread(db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valueOf(back, c.name), c.expected);
  }
  EXPECT_EQ(back->getMEASUREMENT(), OdDb::kMetric);
  EXPECT_EQ(kt::test::recordName(back->getCLAYER()), "Walls");
}

TEST(SysVarTest, TheStandardsSwitchIsStoredOnlyWhenOff) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The text of a drawing whose switch was not touched, against which the saves below are
  // compared.
  std::string untouched = db->writeDxf();
  db->setSysVar("STANDARDSVIOLATION", int16(1));
  EXPECT_EQ(db->writeDxf(), untouched) << "the default writes nothing";
  db->setSysVar("STANDARDSVIOLATION", int16(0));
  std::string off = db->writeDxf();
  EXPECT_NE(off, untouched);
  EXPECT_EQ(valueOf(reread(db), "STANDARDSVIOLATION"), "i:0");
  // Back on: our data leaves the drawing again.
  OdDbDatabasePtr back = kt::test::readText(off);
  back->setSysVar("STANDARDSVIOLATION", int16(1));
  OdDbDatabasePtr again = reread(back);
  EXPECT_EQ(valueOf(again, "STANDARDSVIOLATION"), "i:1");
  // Reading 1 back is not enough, because a drawing without the entry reads as 1 too. The saved
  // text itself has to be free of it.
  EXPECT_EQ(again->writeDxf().find("KtStandards"), std::string::npos);
}

TEST(SysVarTest, TheStandardsSwitchSurvivesInAnR12Drawing) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kt::test::corpusPath("ezdxf/POLI-ALL210_12.DXF"));
  db->setSysVar("STANDARDSVIOLATION", int16(0));
  OdDbDatabasePtr back;
  // An error on the way is caught and reported with its code and text. The test stops then, since
  // there would be no drawing to read from.
  kt::test::Raised r = raisedBy([&] { back = reread(db); });
  ASSERT_EQ(r.code, eOk) << r.text;
  EXPECT_EQ(valueOf(back, "STANDARDSVIOLATION"), "i:0");
}

TEST(SysVarTest, BadNamesAndValuesAreRefused) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  struct Case {
    // Several cases use the same variable, so each carries an id of its own for the trace.
    const char* id;
    const char* name;
    OdResBufPtr value;
  };
  const Case cases[] = {
      {"SV-unknown", "NOSUCHVAR", int16(1)},
      {"SV-empty-name", "", int16(1)},
      {"SV-text-for-number", "DIMASZ", text("big")},
      {"SV-number-for-name", "CLAYER", int16(1)},
      {"SV-no-such-layer", "CLAYER", text("Nowhere")},
      {"SV-no-such-style", "DIMTXSTY", text("Nowhere")},
      {"SV-no-such-block", "DIMBLK", text("Nowhere")},
      {"SV-text-for-switch", "STANDARDSVIOLATION", text("off")},
      {"SV-number-for-text", "DIMPOST", real(1)},
      {"SV-read-only-version", "ACADVER", text("AC1009")},
      {"SV-read-only-codepage", "DWGCODEPAGE", text("ANSI_1251")},
      {"SV-no-value", "LTSCALE", OdResBufPtr()},
  };
  // One save before the loop and one after it cover every case: a refused value that was partly
  // stored would show as a difference.
  std::string before = db->writeDxf();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    kt::test::Raised r = raisedBy([&] { db->setSysVar(c.name, c.value); });
    EXPECT_EQ(r.code, eInvalidSysvarValue) << r.text;
  }
  EXPECT_EQ(db->writeDxf(), before) << "refused values change nothing";
  EXPECT_THROW(db->getSysVar("NOSUCHVAR"), OdError_InvalidSysvarValue);
  // Asks again to look at the exception, which EXPECT_THROW doesn't hand over. If nothing were
  // thrown, this block would pass in silence, so the check above is needed as well.
  try {
    db->getSysVar("NOSUCHVAR");
  } catch (const OdError_InvalidSysvarValue& e) {
    EXPECT_EQ(e.name(), "NOSUCHVAR");
  }
}

// A value different from each variable's default, by kind.
OdResBufPtr testValue(const Def& d) {
  switch (d.kind) {
    // Turns the switch over: a default of 1 gives 0, and 0 gives 1.
    case Kind::Bool: return int16(d.dflt != 0 ? 0 : 1);
    case Kind::I16: case Kind::U16: case Kind::U8: return int16(static_cast<int>(d.dflt) + 2);
    case Kind::Color: return int16(3);
    case Kind::LineWeight: return int16(35);
    case Kind::Real: return real(d.dflt + 1.25);
    case Kind::Angle: return real(0.5);
    case Kind::Text: return text("[] mm");
    // This name and the two below have to exist in the drawing, or the value is refused. The tests
    // add the block as "_KtArrow", and it is found here without the underscore.
    case Kind::Block: return text("KtArrow");
    case Kind::TextStyle: return text("DimText");
    case Kind::Linetype: return text("DimLine");
    case Kind::Ours:
      // Goes by the last letter of the name: DIMMZS gets the text "cm", and a name that doesn't
      // end in S gets the number 10.
      return std::string(d.name).back() == 'S' ? text("cm") : real(10);
  }
  // Reached only for a kind the switch doesn't list. The null value is then refused by
  // setSysVar(), so a new kind fails the tests until it gets a value here.
  return OdResBufPtr();
}

TEST(SysVarTest, EveryDimensionVariableKeepsWhatIsSet) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  kt::test::addBlock(db, "_KtArrow");
  kt::test::addTextStyle(db, "DimText");
  kt::test::addLinetype(db, "DimLine");
  std::size_t n = 0;
  const Def* defs = kt::dimvars::table(n);
  // With an empty table the loops below would check nothing and pass.
  ASSERT_GT(n, 0u);
  std::vector<std::string> expected(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Def& d = defs[i];
    SCOPED_TRACE(d.name);
    std::string before = valueOf(db, d.name);
    db->setSysVar(d.name, testValue(d));
    // Keeps what the drawing answers after the change, not what was passed in, because a block may
    // come back with or without its underscore.
    expected[i] = valueOf(db, d.name);
    EXPECT_NE(expected[i], before);
    if (d.kind == Kind::Block) {
      OdString got = db->getSysVar(d.name)->getString();
      EXPECT_TRUE(got == "KtArrow" || got == "_KtArrow") << got.c_str();
    }
  }
  // The typed accessors read the same values.
  EXPECT_EQ(db->getDimasz(), kt::dimvars::find("DIMASZ")->dflt + 1.25);
  EXPECT_EQ(db->getDimjogang(), 0.5);
  EXPECT_EQ(db->getDimclrd(), OdCmColor::fromIndex(3));
  EXPECT_EQ(db->getDimlwd(), OdDb::kLnWt035);
  EXPECT_EQ(db->getDimmzs(), "cm");
  EXPECT_EQ(kt::test::recordName(db->getDimtxsty()), "DimText");
  OdDbDatabasePtr back = reread(db);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(defs[i].name);
    EXPECT_EQ(valueOf(back, defs[i].name), expected[i]);
  }
  // The header names arrow blocks without their underscore, as DXF readers expect.
  std::string saved = db->writeDxf();
  EXPECT_NE(saved.find("$DIMBLK\n  1\nKtArrow\n"), std::string::npos);
  EXPECT_NE(saved.find("$DIMJOGANG\n 40\n0.5\n"), std::string::npos) << "radians in the header";
}

// The group after each "$DIM..." header variable of DXF text, by the variable's name.
std::map<std::string, int> headerDimGroups(const std::string& dxf) {
  std::istringstream in(dxf);
  std::map<std::string, int> groups;
  std::string code, value, pending;
  auto trimmed = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \r"));
    // For a line of blanks the search finds nothing and returns npos. Adding 1 wraps to 0, so the
    // whole string is cleared.
    s.erase(s.find_last_not_of(" \r") + 1);
    return s;
  };
  // DXF text comes as pairs of lines, a group code and then its value, so both are read in each
  // turn.
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(trimmed(code));
    value = trimmed(value);
    // Stops at the end of the first section, which has to be the header for the result to mean
    // anything.
    if (c == 0 && value == "ENDSEC") break;
    // Only the first group after a name counts. For "9, $DIMASZ, 40, 0.18" the first pair sets
    // pending to DIMASZ, and the second stores 40 under it and clears pending.
    if (!pending.empty()) groups[pending] = c;
    pending = c == 9 && value.rfind("$DIM", 0) == 0 ? value.substr(1) : std::string();
  }
  return groups;
}

// A drawing another program saved: every dimension variable of its header has a row, and is
// written and read in the group that program gives it. Associativity and the current style
// are settings of the drawing, not variables a dimension style keeps.
TEST(SysVarTest, DimensionVariablesKeepTheHeaderGroupsOfAnotherProgram) {
  // Binary mode keeps the "\r\n" line ends, which the search for the fill colour below depends on.
  std::ifstream in(std::string(KT_SOURCE_DIR) + "/tests/data/dwg/2018_Leader.dxf",
                   std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  std::map<std::string, int> theirs = headerDimGroups(file.str());
  for (const char* name : {"DIMASO", "DIMSHO", "DIMASSOC", "DIMSTYLE"}) theirs.erase(name);
  // Also catches a fixture that could not be opened: its text would be empty and give no
  // variables.
  ASSERT_GT(theirs.size(), 70u) << "the fixture's header";
  OdDbDatabasePtr db = kt::test::readText(file.str(), "2018_Leader.dxf");
  kt::test::addBlock(db, "_KtArrow");
  kt::test::addTextStyle(db, "DimText");
  kt::test::addLinetype(db, "DimLine");
  for (const auto& [name, code] : theirs) {
    SCOPED_TRACE(name);
    const Def* d = kt::dimvars::find(name);
    ASSERT_NE(d, nullptr);
    db->setSysVar(name.c_str(), testValue(*d));
  }
  std::map<std::string, int> ours = headerDimGroups(db->writeDxf());
  // A variable missing from our header reads as group 0 here, so it fails by name like a wrong
  // group.
  for (const auto& [name, code] : theirs) EXPECT_EQ(ours[name], code) << name;

  // The fill colour in the group the other program writes it in.
  std::string fill = file.str();
  const std::string zero = "$DIMTFILLCLR\r\n 70\r\n     0\r\n";
  ASSERT_NE(fill.find(zero), std::string::npos);
  // Changes the colour in the other program's own text, so the reader is tested on that layout and
  // not on one we wrote.
  fill.replace(fill.find(zero), zero.size(), "$DIMTFILLCLR\r\n 70\r\n     5\r\n");
  EXPECT_EQ(valueOf(kt::test::readText(fill), "DIMTFILLCLR"), "i:5");
}

TEST(SysVarTest, TypedDimensionAccessorsMatchTheNamedOnes) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  db->setDimscale(4);
  db->setDimtad(1);
  db->setDimpost("<> mm");
  db->setDimalt(true);
  EXPECT_EQ(valueOf(db, "DIMSCALE"), "r:4");
  EXPECT_EQ(valueOf(db, "DIMTAD"), "i:1");
  EXPECT_EQ(valueOf(db, "DIMPOST"), "s:<> mm");
  EXPECT_EQ(valueOf(db, "DIMALT"), "i:1");
  db->setSysVar("DIMDEC", int16(2));
  EXPECT_EQ(db->getDimdec(), 2);
}

}  // namespace
