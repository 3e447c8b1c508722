// Damaged copies of real drawings: every one gives an OdError naming the line and what was
// expected, never a crash and never a drawing read only in part.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using kt::test::corpusPath;
using kt::test::Raised;
using kt::test::raisedBy;

// Each entry is one real drawing, with its path relative to the corpus directory. `everyLine`
// keeps the larger files out of the test that reads a file once for each of its lines.
struct Fixture {
  const char* path;
  bool everyLine;  // small enough to cut at every line
};
// Tests below pick files by position: 0, 3 and 4 are used for their particular contents and
// layout. A new file therefore belongs at the end, and reordering the list would break the text
// patterns those tests search for.
const Fixture kFixtures[] = {
    {"openscad/example009.dxf", true},       // 2000
    {"freecad/Square.dxf", true},            // R14
    {"assimp/lineTest.dxf", true},           // R10
    {"ezdxf/Leica_Disto_S910.dxf", true},    // R12
    {"ezdxf/mtext_text_frame.dxf", false},   // 2013
    {"freecad/A3_Landscape_ISO7200.dxf", false},
};

std::string fixtureText(const Fixture& f) { return kt::test::readFile(corpusPath(f.path)); }

// Offsets of the start of every line, and the lines themselves without their ends.
struct Lines {
  // Both lists have one entry per line and share an index. Offsets refer to the original bytes, so
  // cutting there keeps the file's own line ends.
  std::vector<std::size_t> starts;
  std::vector<std::string> text;
};
// Lines end at a line feed; a carriage return before it is dropped from the text but still counted
// in the offsets. \"0\\r\\nEOF\\n\" gives the starts 0 and 3 and the texts \"0\" and \"EOF\". A
// line feed at the very end adds no empty line, and a last line without one is still included.
Lines splitLines(const std::string& s) {
  Lines l;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t nl = s.find('\n', p);
    std::size_t end = nl == std::string::npos ? s.size() : nl;
    l.starts.push_back(p);
    std::string line = s.substr(p, end - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    l.text.push_back(line);
    p = nl == std::string::npos ? s.size() : nl + 1;
  }
  return l;
}
// Group codes are often padded with blanks, so they are trimmed before comparison. A text of
// blanks only gives an empty string.
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Reads the damaged text; it must be refused with a file-format error whose text names the
// file, the line and what was expected.
Raised expectRefused(const std::string& text, const std::string& name) {
  // eOk stands for \"nothing was raised\". The error goes back to the caller, which can then check
  // the exact line or wording for its own case.
  Raised r = raisedBy([&] { kt::test::readText(text, name); });
  EXPECT_NE(r.code, eOk) << "the damaged file was read";
  if (r.code == eOk) return r;
  EXPECT_NE(r.text.find(name), std::string::npos) << r.text;
  // Input that is not recognised as DXF at all has no meaningful line, so this code is exempt.
  // Every other error must carry a line number above 0 and also name it in its text.
  if (r.code != eUnsupportedFileFormat) {
    EXPECT_GT(r.line, 0) << r.text;
    EXPECT_NE(r.text.find("line "), std::string::npos) << r.text;
  }
  // The wordings are alternatives; one of them is enough. This only makes sure that the message
  // says what is wrong, and the tests with a table of cases compare the exact phrase.
  bool saysWhat = r.text.find("expected") != std::string::npos ||
                  r.text.find("empty") != std::string::npos ||
                  r.text.find("not a DXF") != std::string::npos ||
                  r.text.find("not a drawing") != std::string::npos ||
                  r.text.find("after EOF") != std::string::npos;
  EXPECT_TRUE(saysWhat) << r.text;
  return r;
}

TEST(DamagedDxfTest, CutsAtSectionTableAndBlockBoundariesAreRefused) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    Lines lines = splitLines(text);
    int cuts = 0;
    // DXF is a sequence of line pairs, a group code and its value, so with a zero-based index the
    // codes stand at even positions and the values at odd ones.
    for (std::size_t i = 0; i + 1 < lines.text.size(); i += 2) {
      std::string code = trim(lines.text[i]);
      std::string value = trim(lines.text[i + 1]);
      // The value alone is not enough: the word BLOCK may also occur as a name or a text. Only
      // with code 0 does it mark structure.
      bool boundary = code == "0" && (value == "SECTION" || value == "ENDSEC" ||
                                      value == "TABLE" || value == "ENDTAB" ||
                                      value == "BLOCK" || value == "ENDBLK" || value == "EOF");
      if (!boundary) continue;
      // Before the boundary group, and after it.
      for (std::size_t at : {lines.starts[i], i + 2 < lines.starts.size() ? lines.starts[i + 2]
                                                                          : text.size()}) {
        // A cut at the end of the text removes nothing, as happens after a final EOF group, and
        // the whole file would rightly be read.
        if (at >= text.size()) continue;
        SCOPED_TRACE("cut at byte " + std::to_string(at) + " (" + value + ")");
        expectRefused(text.substr(0, at), "cut.dxf");
        ++cuts;
      }
    }
    // Without this a file in which no boundary was recognised would pass without a single cut
    // having been tried.
    EXPECT_GT(cuts, 6);
  }
}

TEST(DamagedDxfTest, CutsAtEveryLineOfSmallDrawingsAreRefused) {
  for (const Fixture& f : kFixtures) {
    if (!f.everyLine) continue;
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    Lines lines = splitLines(text);
    // The loop starts at the second line, since a cut before the first leaves an empty file, which
    // has its own test. The last cut removes only the final line.
    for (std::size_t i = 1; i < lines.starts.size(); ++i) {
      std::size_t at = lines.starts[i];
      Raised r = raisedBy([&] { kt::test::readText(text.substr(0, at), "cut.dxf"); });
      // A failure stops the work on this file, because the cuts that follow would probably fail in
      // the same way and bury the first message. Unlike expectRefused, this accepts no error
      // without a line number.
      if (r.code == eOk || r.line <= 0) {
        ADD_FAILURE() << "cut before line " << i + 1 << ": " << (r.code == eOk ? "read" : r.text);
        break;
      }
      // The error is at the end of what is left, or where the cut left a group incomplete.
      EXPECT_LE(r.line, static_cast<long>(i) + 1) << r.text;
    }
  }
}

TEST(DamagedDxfTest, AGroupWithoutItsValueLineIsNamedByItsLine) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    Lines lines = splitLines(text);
    // Mid-object: a code line of an entity or record, and the value missing after it.
    for (std::size_t i : {lines.text.size() / 3 & ~std::size_t(1), lines.text.size() / 2 & ~std::size_t(1)}) {
      // The kept text ends right after the code line, line break included. Clearing the lowest bit
      // above makes the index even: of 100 lines, 33 becomes 32 and 50 stays, so the cut always
      // follows a code and never a value.
      std::size_t end = i + 1 < lines.starts.size() ? lines.starts[i + 1] : text.size();
      Raised r = expectRefused(text.substr(0, end), "cut.dxf");
      EXPECT_EQ(r.line, static_cast<long>(i) + 1) << r.text;
      EXPECT_NE(r.text.find("value line expected"), std::string::npos) << r.text;
    }
  }
}

TEST(DamagedDxfTest, AGroupCodeReplacedByTextIsNamedByItsLine) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    Lines lines = splitLines(text);
    std::size_t n = lines.text.size();
    // In the header, in the middle and near the end: code lines have even indices.
    for (std::size_t i : {std::size_t(4), (n / 2) & ~std::size_t(1), (n - 6) & ~std::size_t(1)}) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      std::size_t begin = lines.starts[i];
      std::size_t len = lines.text[i].size();
      // Only the characters of the code are exchanged and the line end stays, so the number of
      // lines does not change and the expected error line is simply the index plus one.
      std::string damaged = text.substr(0, begin) + "ABC" + text.substr(begin + len);
      Raised r = expectRefused(damaged, "damaged.dxf");
      EXPECT_EQ(r.line, static_cast<long>(i) + 1) << r.text;
      EXPECT_NE(r.text.find("group code expected, found 'ABC'"), std::string::npos) << r.text;
    }
  }
}

TEST(DamagedDxfTest, TheEndOfTheFileMustBeRight) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    std::size_t eof = text.rfind("EOF");
    ASSERT_NE(eof, std::string::npos);
    // The inner search finds the line break that ends the code line before EOF, the outer one the
    // break before that. The text kept thus ends after the previous group's value, and both lines
    // of the EOF group are gone.
    std::size_t codeLine = text.rfind('\n', text.rfind('\n', eof) - 1);
    std::string withoutEof = text.substr(0, codeLine + 1);
    // The added line break makes sure that what is appended starts on a line of its own and does
    // not lengthen the word EOF.
    std::string complete = text.back() == '\n' ? text : text + "\n";

    struct Case {
      const char* id;
      std::string text;
      const char* says;
    };
    // The cases separate the ways an ending can go wrong: no EOF group, something after it, a code
    // without its value and a misspelt word. The id also serves as the file name, which
    // expectRefused looks for in the message.
    const Case cases[] = {
        {"END-eof-missing", withoutEof, "without 0 / EOF"},
        {"END-junk-after-eof", complete + "some junk\n", "after EOF"},
        {"END-group-after-eof", complete + "  0\nLINE\n", "after EOF"},
        {"END-value-missing", withoutEof + "  0\n", "value line expected"},
        {"END-eof-misspelt", withoutEof + "  0\nEOFF\n", "SECTION or EOF expected"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      Raised r = expectRefused(c.text, c.id);
      EXPECT_NE(r.text.find(c.says), std::string::npos) << r.text;
    }
  }
}

TEST(DamagedDxfTest, BrokenStructureSaysWhatWasExpected) {
  std::string text = fixtureText(kFixtures[0]);
  // Both helpers change only the first occurrence in the file. They report a pattern that is not
  // there, since the case would otherwise test something other than its name says.
  auto without = [&](const std::string& what) {
    std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.substr(0, at) + text.substr(at + what.size());
  };
  auto replaced = [&](const std::string& what, const std::string& with) {
    std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.substr(0, at) + with + text.substr(at + what.size());
  };
  struct Case {
    const char* id;
    std::string text;
    const char* says;
  };
  // The patterns contain the padding and line feeds of the first fixture, so they fit that file
  // only. In STR-value-in-header the code 1 after $ACADVER becomes 0, so the version value looks
  // like the start of a new object inside the header. In STR-lone-cr the carriage return does not
  // end the line, so code and value run together into a single line that is no group code.
  const Case cases[] = {
      {"STR-no-endtab", without("  0\nENDTAB\n"), "ENDTAB expected"},
      {"STR-no-endblk", without("  0\nENDBLK\n"), "ENDBLK expected"},
      {"STR-no-endsec", without("  0\nENDSEC\n"), "ENDSEC expected"},
      {"STR-no-section-name", without("  2\nENTITIES\n"), "section name"},
      {"STR-record-outside-table", without("  0\nTABLE\n"), "TABLE expected"},
      {"STR-entity-outside-block", without("  0\nBLOCK\n"), "BLOCK expected"},
      {"STR-value-in-header", replaced("$ACADVER\n  1\n", "$ACADVER\n  0\n"), "ENDSEC expected"},
      {"STR-layer-flag-text", replaced("AcDbLayerTableRecord\n  2\n0\n 70\n0\n",
                                       "AcDbLayerTableRecord\n  2\n0\n 70\nfrozen\n"),
       "an integer expected for group code 70"},
      {"STR-handle-text", replaced("  5\n2\n", "  5\nxyz\n"), "handle (hexadecimal) expected"},
      // Others read the last name, this reader the first: a check would pass what they show.
      {"STR-record-named-twice",
       replaced("AcDbLayerTableRecord\n  2\n0\n", "AcDbLayerTableRecord\n  2\n0\n  2\nOTHER\n"),
       "one name (group 2) expected in this LAYER record, found two: '0' and 'OTHER'"},
      {"STR-code-too-long", replaced("  5\n2\n", "1234567\n2\n"), "group code expected"},
      {"STR-code-with-letter", replaced("  5\n2\n", " 5x\n2\n"), "group code expected"},
      {"STR-code-empty", replaced("  5\n2\n", "\n2\n"), "group code expected"},
      {"STR-lone-cr", replaced("  5\n2\n", "  5\r2\n"), "group code expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Raised r = expectRefused(c.text, c.id);
    EXPECT_NE(r.text.find(c.says), std::string::npos) << r.text;
  }
}

// How many records each table has: what a damaged section must never take away unnoticed.
std::vector<int> tableSizes(OdDbDatabase* db) {
  // The sizes always come in the same order, one per table, so two results can be compared
  // directly. A table that cannot be opened counts as 0 and is not left out, which would shift the
  // entries after it.
  std::vector<int> sizes;
  for (OdDbObjectId (OdDbDatabase::*table)() const :
       {&OdDbDatabase::getLayerTableId, &OdDbDatabase::getLinetypeTableId,
        &OdDbDatabase::getTextStyleTableId, &OdDbDatabase::getDimStyleTableId,
        &OdDbDatabase::getBlockTableId, &OdDbDatabase::getRegAppTableId}) {
    OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast((db->*table)().openObject());
    int n = 0;
    if (!t.isNull()) {
      for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) ++n;
    }
    sizes.push_back(n);
  }
  return sizes;
}

// A section whose name is damaged, or whose end is lost so that it runs on over the tables,
// must not leave a drawing without style records that then checks as clean.
TEST(DamagedDxfTest, ADamagedSectionNeverHidesTheTables) {
  const std::string r2013 = fixtureText(kFixtures[4]);  // CLASSES and THUMBNAILIMAGE
  const std::string r12 = fixtureText(kFixtures[3]);    // HEADER, then TABLES
  // Groups written as "  0\n..." put into a file's own layout (codes padded or not).
  auto inLayoutOf = [](const std::string& text, const std::string& groups) {
    // A file that starts with an unpadded 0 is taken to write all its codes so. Any other file
    // gets the groups as they are written here, with padded codes.
    if (text.compare(0, 2, "0\n") != 0) return groups;
    std::string out;
    bool codeLine = true;
    for (char c : groups) {
      // Blanks are dropped on code lines only, and the flag flips at each line break. \"
      // 2\\nTABLES\\n\" becomes \"2\\nTABLES\\n\", while a blank inside a value would stay.
      if (!(codeLine && c == ' ')) out += c;
      if (c == '\n') codeLine = !codeLine;
    }
    return out;
  };
  auto replaced = [&](const std::string& text, std::string what, std::string with) {
    what = inLayoutOf(text, what);
    with = inLayoutOf(text, with);
    std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // If the pattern is missing, the text comes back unchanged, after the failure above has been
    // noted.
    return at == std::string::npos ? text
                                   : text.substr(0, at) + with + text.substr(at + what.size());
  };
  const std::string tablesBegin = "  0\nSECTION\n  2\nTABLES\n";
  // A section kept whole put before the tables, its end and the tables' beginning lost.
  const std::string thumbnail = "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n4\n310\n00000000\n";
  // Like the thumbnail text, this opens a section and does not close it. Put in place of the start
  // of TABLES, it makes the first TABLE group appear inside the foreign section, where it must be
  // refused and not skipped.
  const std::string acds =
      "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n 71\n2\n  0\nACDSSCHEMA\n 90\n0\n";
  struct Case {
    const char* id;
    std::string text;
    const char* says;
  };
  // There are three groups of cases: a section name that is not exactly one of the known ones, a
  // section that lost its end and runs into the tables, and table records in places where they do
  // not belong. Each would lose or hide style records if the reader skipped what it does not know.
  // In the broken-byte case the literal is split so that the E is not read as a further
  // hexadecimal digit.
  const Case cases[] = {
      {"SEC-name-lower-case", replaced(r2013, tablesBegin, "  0\nSECTION\n  2\ntables\n"),
       "a section name (HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS, THUMBNAILIMAGE or "
       "ACDSDATA) expected, found 'tables'"},
      {"SEC-name-misspelt", replaced(r2013, tablesBegin, "  0\nSECTION\n  2\nTABLEZ\n"),
       "found 'TABLEZ'"},
      {"SEC-name-broken-byte", replaced(r2013, tablesBegin, "  0\nSECTION\n  2\nTAB\xC5" "ES\n"),
       "a section name"},
      {"SEC-name-r12", replaced(r12, tablesBegin, "  0\nSECTION\n  2\nTABLE\n"), "found 'TABLE'"},
      {"SEC-classes-run-over-tables", replaced(r2013, "  0\nENDSEC\n" + tablesBegin, ""),
       "CLASS or ENDSEC expected in CLASSES, found 'TABLE'"},
      {"SEC-header-run-over-tables", replaced(r12, "  0\nENDSEC\n" + tablesBegin, ""),
       "ENDSEC expected in HEADER, found 'TABLE'"},
      {"SEC-thumbnail-run-over-tables", replaced(r2013, tablesBegin, thumbnail),
       "ENDSEC expected in section THUMBNAILIMAGE, found 'TABLE'"},
      {"SEC-acdsdata-run-over-tables", replaced(r2013, tablesBegin, acds),
       "ENDSEC expected in section ACDSDATA, found 'TABLE'"},
      {"SEC-layer-among-entities",
       replaced(r2013, "  2\nENTITIES\n", "  2\nENTITIES\n  0\nLAYER\n  2\nHIDDEN\n"),
       "LAYER records expected only in the LAYER table, found one in section ENTITIES"},
      {"SEC-layer-in-a-block",
       replaced(r2013, "  0\nENDBLK\n", "  0\nLAYER\n  2\nX\n  0\nENDBLK\n"),
       "found one in section BLOCKS"},
      {"SEC-style-among-objects",
       replaced(r2013, "  2\nOBJECTS\n", "  2\nOBJECTS\n  0\nSTYLE\n  2\nHIDDEN\n"),
       "STYLE records expected only in the STYLE table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Raised r = expectRefused(c.text, c.id);
    EXPECT_NE(r.text.find(c.says), std::string::npos) << r.text;
  }

  // Groups lost around every section boundary: refused, or every table as it was.
  for (const Fixture& f : {kFixtures[4], kFixtures[3], kFixtures[0]}) {
    SCOPED_TRACE(f.path);
    const std::string text = fixtureText(f);
    // The undamaged file sets the standard: a damaged copy that is still read must have the same
    // number of records in every table.
    const std::vector<int> sizes = tableSizes(kt::test::readText(text, "whole.dxf"));
    Lines lines = splitLines(text);
    std::vector<std::size_t> groups;  // offsets of the code lines
    for (std::size_t i = 0; i < lines.starts.size(); i += 2) groups.push_back(lines.starts[i]);
    // The end of the text is added as a last offset, so the range that runs up to the end can be
    // cut out with the same subtraction as any other.
    groups.push_back(text.size());
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
      const std::string value = trim(lines.text[2 * g + 1]);
      if (trim(lines.text[2 * g]) != "0" || (value != "ENDSEC" && value != "SECTION")) continue;
      // The gap starts between one group before the boundary and two after it, and is one to four
      // groups long, so up to 16 damaged copies are tried for each boundary. For group 10 the gaps
      // start at groups 9 to 12. At the first group of the file there is none before it, so the
      // start stays at 0.
      for (std::size_t from = g > 0 ? g - 1 : 0; from <= g + 2; ++from) {
        for (std::size_t lost = 1; lost <= 4 && from + lost < groups.size(); ++lost) {
          std::string damaged = text.substr(0, groups[from]) + text.substr(groups[from + lost]);
          OdDbDatabasePtr db;
          Raised r = raisedBy([&] { db = kt::test::readText(damaged, "lost.dxf"); });
          // A refusal is a good outcome here. Some losses leave a file that is still valid, and
          // only for those are the tables compared.
          if (r.code != eOk) continue;
          EXPECT_EQ(tableSizes(db), sizes)
              << lost << " group(s) lost from line " << 2 * from + 1 << " read";
        }
      }
    }
  }
}

TEST(DamagedDxfTest, EmptyAndBinaryInputIsRefused) {
  expectRefused("", "empty.dxf");
  expectRefused("\n\n\n", "blank.dxf");
  uint32_t seed = 12345;
  auto next = [&] {
    // The generator starts from a fixed seed and wraps at 32 bits, so every run produces the same
    // bytes and a failure can be repeated. The value is taken from bits 16 to 23.
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  for (std::size_t size : {1u, 7u, 100u, 4096u, 100000u}) {
    SCOPED_TRACE(size);
    std::string garbage;
    for (std::size_t i = 0; i < size; ++i) garbage += static_cast<char>(next());
    expectRefused(garbage, "garbage.dxf");
    // Garbage of printable lines only, which passes the binary test.
    std::string lines;
    for (std::size_t i = 0; i < size; ++i) {
      unsigned char c = next();
      // Bytes divisible by 7 become line breaks, the others characters from '0' to 'z' (48 + 74 =
      // 122). The result has many short lines, some of which may even look like group codes.
      lines += c % 7 == 0 ? '\n' : static_cast<char>('0' + c % 75);
    }
    expectRefused(lines, "lines.dxf");
  }
}

// Single-byte damage anywhere: the reader either refuses the file or gives a drawing whose
// every object opens and which writes back as read.
TEST(DamagedDxfTest, SingleByteDamageNeverCrashes) {
  for (const Fixture& f : {kFixtures[0], kFixtures[3]}) {
    SCOPED_TRACE(f.path);
    std::string text = fixtureText(f);
    uint32_t seed = 777;
    const char replacements[] = {'\n', '\0', '0', ' ', '-', 'A', '\r', '9', '{', '}'};
    for (int round = 0; round < 400; ++round) {
      seed = seed * 1103515245u + 12345u;
      // The position comes from the seeded sequence, so the 400 rounds hit the same bytes in every
      // run.
      std::size_t at = (seed >> 8) % text.size();
      std::string damaged = text;
      // The ten characters take turns, 40 rounds each: line breaks, a zero byte, digits, a sign, a
      // letter and braces. The new byte may equal the old one, in which case the file is undamaged
      // and has to be read.
      damaged[at] = replacements[round % sizeof replacements];
      OdDbDatabasePtr db;
      Raised r = raisedBy([&] { db = kt::test::readText(damaged, "flipped.dxf"); });
      if (r.code != eOk) continue;
      SCOPED_TRACE("byte " + std::to_string(at));
      // Handles 1 to 0x3FF are tried whether or not they are in use, hence the null check inside.
      // An error raised while opening is ignored; what counts is that opening does not crash.
      for (uint64_t h = 1; h < 0x400; ++h) {
        OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(h));
        raisedBy([&] {
          OdDbObjectPtr obj = id.openObject();
          if (!obj.isNull()) (void)obj->dxfName();
        });
      }
      // The findings are dropped on purpose, as a damaged file may well be unsound. The check only
      // has to come to an end on it.
      raisedBy([&] { (void)odDbCheckIntegrity(db); });
      // The text written must equal the damaged input byte for byte, so a reader that quietly
      // repaired or dropped something would fail here. The comparison inside EXPECT_TRUE keeps a
      // mismatch from printing both files.
      EXPECT_TRUE(db->writeDxf() == damaged);
    }
  }
}

}  // namespace
