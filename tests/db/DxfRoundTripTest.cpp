// Round trips of real drawings: what is read unchanged is written back byte for byte;
// damaged files and other formats are refused with an error that says why.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbDatabase.h"
#include "db/OdError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kt::test::corpusPath;
using kt::test::raisedBy;
using kt::test::readFile;

// Selects the checks a corpus row gets: Identical compares bytes, Refused wants a syntax or
// structure error with a line number, Dwg wants the unsupported-format error.
enum class Expect { Identical, Refused, Dwg };

struct CorpusFile {
  const char* path;  // under tests/data/corpus
  Expect expect;
  // Compared only for Identical rows. There kDHL_Unknown is a real expectation, while in Refused
  // and Dwg rows it merely fills the field.
  OdDb::DwgVersion version;  // for the files that read
  // Also searched for in the Dwg row, where it is the format tag the message must quote. Identical
  // rows never look at it.
  const char* reason;        // part of the error text for the refused ones
};

const CorpusFile kCorpus[] = {
    {"ezdxf/Minimal_DXF_AC1009.dxf", Expect::Identical, OdDb::kDHL_Unknown, ""},
    {"ezdxf/AC1003_LINE_Example.dxf", Expect::Identical, static_cast<OdDb::DwgVersion>(1003), ""},
    {"ezdxf/Leica_Disto_S910.dxf", Expect::Identical, OdDb::kDHL_AC1009, ""},
    {"ezdxf/POLI-ALL210_12.DXF", Expect::Identical, OdDb::kDHL_AC1009, ""},
    {"ezdxf/empty_handles.dxf", Expect::Identical, OdDb::kDHL_Unknown, ""},
    {"ezdxf/layout_broken_links.dxf", Expect::Identical, OdDb::kDHL_AC1027, ""},
    {"ezdxf/mtext_text_frame.dxf", Expect::Identical, OdDb::kDHL_AC1027, ""},
    {"ezdxf/R12_with_trash_beyond_EOF.dxf", Expect::Refused, OdDb::kDHL_Unknown, "after EOF"},
    {"ezdxf/recover01.dxf", Expect::Refused, OdDb::kDHL_Unknown, "expected"},
    {"ezdxf/dimstyle-vars.dwg", Expect::Dwg, OdDb::kDHL_Unknown, "AC1027"},
    {"assimp/PinkEggFromLW.dxf", Expect::Identical, OdDb::kDHL_Unknown, ""},
    {"assimp/lineTest.dxf", Expect::Identical, OdDb::kDHL_AC1006, ""},
    {"openscad/example009.dxf", Expect::Identical, OdDb::kDHL_AC1015, ""},
    {"gdal/header.dxf", Expect::Refused, OdDb::kDHL_Unknown, "ends inside section"},
    {"gdal/trailer.dxf", Expect::Refused, OdDb::kDHL_Unknown, "SECTION or EOF expected"},
    {"freecad/A3_Landscape_ISO7200.dxf", Expect::Identical, OdDb::kDHL_AC1015, ""},
    {"freecad/Square.dxf", Expect::Identical, OdDb::kDHL_AC1014, ""},
};

// Reads, writes, reads the output and writes again: both writes give the bytes read.
void expectIdenticalRoundTrip(const std::string& bytes, const std::string& name) {
  OdDbDatabasePtr db = OdDbDatabase::readDxf(bytes, OdString(name));
  std::string out = db->writeDxf();
  // Must stay fatal and come before the comparison: std::mismatch below walks the full length of
  // `out` and would run past the end of a shorter `bytes`. A failure here leaves only this helper,
  // so the calling test goes on.
  ASSERT_EQ(out.size(), bytes.size());
  // Comparing inside EXPECT_TRUE keeps two whole drawings out of the failure text. The message
  // gives a zero-based offset instead: "abc" against "abd" reports 2.
  EXPECT_TRUE(out == bytes) << "first difference at byte "
                            << std::mismatch(out.begin(), out.end(), bytes.begin()).first -
                                   out.begin();
  // Reading the output back shows that it is itself a readable drawing, and that a second
  // generation does not drift.
  OdDbDatabasePtr again = OdDbDatabase::readDxf(out, OdString(name));
  EXPECT_TRUE(again->writeDxf() == bytes);
  // A save that found nothing to change must not have touched the database either.
  EXPECT_TRUE(db->writeDxf() == bytes);
}

TEST(DxfRoundTripTest, EveryVendoredFileRoundTripsOrIsRefusedWithAReason) {
  for (const CorpusFile& f : kCorpus) {
    SCOPED_TRACE(f.path);
    std::string path = corpusPath(f.path);
    std::string bytes = readFile(path);
    switch (f.expect) {
      case Expect::Identical: {
        expectIdenticalRoundTrip(bytes, path);
        // The helper read from memory, so this second read covers the path-based entry point,
        // which must also remember the file name.
        OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
        EXPECT_EQ(db->version(), f.version);
        EXPECT_EQ(db->getFilename(), path);
        break;
      }
      case Expect::Refused: {
        kt::test::Raised r = raisedBy([&] { OdDbDatabase::readDxfFile(path); });
        EXPECT_TRUE(r.code == eDxfSyntaxError || r.code == eDxfStructureError) << r.text;
        // Raised::line starts at 0, so a positive value shows that the error really carried a
        // position.
        EXPECT_GT(r.line, 0) << r.text;
        EXPECT_NE(r.text.find(path), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("line "), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(f.reason), std::string::npos) << r.text;
        break;
      }
      case Expect::Dwg: {
        kt::test::Raised r = raisedBy([&] { OdDbDatabase::readDxfFile(path); });
        // No line number is asked for here, unlike for the refused DXF files.
        EXPECT_EQ(r.code, eUnsupportedFileFormat) << r.text;
        EXPECT_NE(r.text.find("DWG"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(f.reason), std::string::npos) << r.text;
        break;
      }
    }
  }
}

TEST(DxfRoundTripTest, OurSampleDrawingsRoundTripAndAreSound) {
  for (const char* name : {"office-drawing.dxf", "office-standards.dxf"}) {
    SCOPED_TRACE(name);
    std::string path = kt::test::sourcePath(std::string("data/samples/") + name);
    expectIdenticalRoundTrip(readFile(path), path);
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
    std::vector<OdString> faults = odDbCheckIntegrity(db);
    // Each fault becomes its own non-fatal failure, so one run lists them all and still reaches
    // the next drawing. An empty list passes.
    for (const OdString& f : faults) ADD_FAILURE() << f.c_str();
  }
}

// The same drawings in the other layouts DXF writers use must come back in that layout.
TEST(DxfRoundTripTest, LineEndingsAndCodeLayoutSurvive) {
  const std::string base = readFile(corpusPath("openscad/example009.dxf"));
  struct Variant {
    const char* id;
    // A plain function pointer, so the lambdas below cannot capture anything and get the base text
    // as their argument.
    std::string (*make)(const std::string&);
  };
  const Variant variants[] = {
      {"LAY-crlf",
       [](const std::string& s) {
         std::string out;
         for (char c : s) {
           // Expects LF-only input: text that already had CRLF would end up with "\r\r\n".
           if (c == '\n') out += '\r';
           out += c;
         }
         return out;
       }},
      {"LAY-unpadded-codes",
       [](const std::string& s) {
         std::string out;
         // DXF alternates code lines and value lines, so the flag flips at each newline, starting
         // with a code line. "  0\nSECTION\n  2\n" becomes "0\nSECTION\n2\n".
         bool lineStart = true, codeLine = true;
         for (char c : s) {
           // Skipping leaves lineStart set, so the whole run of leading blanks goes. Blanks in
           // value lines are data and stay.
           if (lineStart && codeLine && c == ' ') continue;
           lineStart = c == '\n';
           if (c == '\n') codeLine = !codeLine;
           out += c;
         }
         return out;
       }},
      {"LAY-blanks-after-codes",
       [](const std::string& s) {
         std::string out;
         bool codeLine = true;
         for (char c : s) {
           if (c == '\n') {
             // Only code lines are padded: "  0\nSECTION\n" becomes "  0 \t\nSECTION\n".
             if (codeLine) out += " \t";
             codeLine = !codeLine;
           }
           out += c;
         }
         return out;
       }},
      {"LAY-dos-eof-mark", [](const std::string& s) { return s + "\x1A"; }},
      {"LAY-no-final-newline",
       [](const std::string& s) { return s.substr(0, s.find_last_not_of("\r\n") + 1); }},
      {"LAY-unknown-section-with-records",
       [](const std::string& s) {
         // Brings its own SECTION and ENDSEC, so it can stand between the last section and the EOF
         // group.
         std::string section =
             "  0\nSECTION\n  2\nACDSDATA\n 70\n2\n 71\n2\n  0\nACDSSCHEMA\n 90\n0\n"
             "  1\nAcDb3DSolid_ASM_Data\n  2\nAcDbDs::ID\n280\n10\n 91\n8\n"
             "  0\nACDSRECORD\n 90\n0\n  2\nASM_Data\n280\n15\n 94\n0\n  0\nENDSEC\n";
         // Searches from the end for the padded form of the code, as the base file must write it.
         // Without a match, the second substr would throw std::out_of_range.
         std::size_t eof = s.rfind("  0\nEOF");
         return s.substr(0, eof) + section + s.substr(eof);
       }},
      {"LAY-comments",
       [](const std::string& s) { return "999\nwritten by hand\n" + s; }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.id);
    std::string text = v.make(base);
    // A variant that changed nothing would only repeat the plain round trip and prove nothing
    // about its layout.
    ASSERT_NE(text, base);
    expectIdenticalRoundTrip(text, v.id);
  }
}

TEST(DxfRoundTripTest, AStandardsFileIsReadWhateverItsExtension) {
  std::string dir = kt::test::scratchDir("DxfRoundTripTest.dws");
  std::string path = dir + "/standards.dws";
  std::string bytes = readFile(corpusPath("freecad/Square.dxf"));
  kt::test::writeFile(path, bytes);
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
  std::string copy = dir + "/copy.dws";
  // Saving under a second name leaves the source alone, so the comparison below looks at bytes
  // that were newly written.
  db->writeDxfFile(copy);
  EXPECT_TRUE(readFile(copy) == bytes);
}

TEST(DxfRoundTripTest, OtherFormatsAreRefusedByName) {
  struct Case {
    const char* id;
    // Holds NUL bytes, hence the explicit lengths in the rows: "AC1032", five NULs and \x01 make
    // 12. Built without a length, the string would stop at the first NUL.
    std::string bytes;
    const char* mentions;
    // Must not occur in the row's id, because the message has to name the id. Null skips the
    // check.
    const char* hidden = nullptr;  // bytes of the file the message must not show
  };
  const Case cases[] = {
      {"FMT-dwg-2018", std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(200, '\x07'), "DWG"},
      {"FMT-dwg-r14", std::string("AC1014\0\0\0\0\0\x01", 12) + std::string(50, '\0'), "DWG"},
      {"FMT-dwg-old", std::string("AC1.50\0\0", 8) + std::string(50, '\x02'), "DWG"},
      {"FMT-binary-dxf", std::string("Drawing Binary DXF\r\n\x1a\0", 22) + std::string(40, '\0'),
       "binary DXF"},
      {"FMT-binary-garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a DXF"},
      // Any file a path in a drawing names: nothing of it may reach a message.
      {"FMT-text-file", "root:x:0:0:root:/root:/bin/bash\nsecret:x:1:1::/:/bin/sh\n",
       "line 1: this is not a drawing (a DXF file begins with 0 / SECTION)", "root"},
      {"FMT-text-after-comments", "999\nwritten by hand\nkey = secret\n  0\nSECTION\n",
       "line 3: this is not a drawing", "secret"},
      {"FMT-number-first", "12\nsecret\n", "not a drawing", "secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    kt::test::Raised r = raisedBy([&] { kt::test::readText(c.bytes, c.id); });
    EXPECT_EQ(r.code, eUnsupportedFileFormat) << r.text;
    EXPECT_NE(r.text.find(c.mentions), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.id), std::string::npos) << "names the file: " << r.text;
    if (c.hidden) {
      EXPECT_EQ(r.text.find(c.hidden), std::string::npos) << r.text;
    }
  }
}

// KT_DXF_CORPUS names a folder of further drawings (licences that forbid copying them
// here): each must round-trip or be refused with a reason.
TEST(DxfRoundTripTest, EveryDrawingOfTheLocalCorpus) {
  const char* dir = std::getenv("KT_DXF_CORPUS");
  // An empty value counts as unset. The skip returns from the test at once.
  if (!dir || !*dir) GTEST_SKIP() << "KT_DXF_CORPUS is not set";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    // It lets ".DXF" match too.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The file check also drops folders whose name ends in .dxf or .dwg.
    if (!entry.is_regular_file() || (ext != ".dxf" && ext != ".dwg")) continue;
    std::string path = entry.path().string();
    SCOPED_TRACE(path);
    ++files;
    std::string bytes = readFile(path);
    // A trial read that only sorts the file into accepted or refused; accepted ones are read
    // afresh by the helper.
    kt::test::Raised r = raisedBy([&] { kt::test::readText(bytes, path); });
    if (r.code == eOk) {
      expectIdenticalRoundTrip(bytes, path);
    } else if (ext == ".dwg") {
      EXPECT_EQ(r.code, eUnsupportedFileFormat);
      EXPECT_NE(r.text.find("DWG"), std::string::npos) << r.text;
    } else {
      // Any error code will do for a refused DXF file, as long as it says where reading stopped.
      EXPECT_GT(r.line, 0) << r.text;
    }
  }
  // A folder without a single drawing fails, rather than passing with nothing tested.
  EXPECT_GT(files, 0);
}

}  // namespace
