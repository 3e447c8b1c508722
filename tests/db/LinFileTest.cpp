// Tests of the .lin reader: the sample file, our own linetype files and every error.
#include "db/LinFile.h"

#include "db/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Two ways into OdLinFile are exercised here: load, for files found under KT_SOURCE_DIR, and
// parse, for text written in the test itself. What comes back is a list of definitions in file
// order, reached by position or through find, and each holds elements with a dash length and
// perhaps a text or a shape. The tests compare those elements, and the group code 74 flags worked
// out from them, with values written by hand. For bad input they expect OdError_FileFormat and
// check its code, file name, line and reason. The tests share nothing but the source path and
// constant tables, so they can run in any order.
const std::string kSourceDir = KT_SOURCE_DIR;

// Takes a bare file name such as "mm.lin". Callers keep the returned file in a local for as long
// as they use the pointers that find gives them.
OdLinFile loadOurs(const char* name) {
  return OdLinFile::load(kSourceDir + "/data/linetypes/" + name);
}

TEST(LinFileTest, ReadsTheSampleFile) {
  OdLinFile file = OdLinFile::load(kSourceDir + "/tests/data/lin/sample.lin");
  struct Expected {
    const char* name;
    int line;
    // Must equal the number of entries in flags, because the loop below uses it as the bound when
    // it reads them.
    std::size_t elements;
    double length;
    std::vector<int> flags;  // group code 74 per element
  };
  // The rows stand in the order of the definitions in the sample, since they are matched by
  // position. The flags add up: 2 marks a text, 4 a shape, 1 an absolute rotation and 8 an upright
  // text, so 10 is an upright text and 3 a text with absolute rotation.
  const Expected expected[] = {
      {"CHK_DASHED", 5, 2, 0.75, {0, 0}},
      {"CHK_DASHDOT", 7, 4, 1.0, {0, 0, 0, 0}},
      {"CHK_WATER", 9, 3, 0.9, {0, 10, 0}},
      {"CHK_FENCE", 11, 3, 0.45, {0, 2, 0}},
      {"CHK_ABSROT", 13, 3, 0.9, {0, 3, 0}},
      {"CHK_TRACKS", 15, 2, 0.3, {4, 0}},
      {"CHK_ZIGZAG", 17, 4, 0.8001, {0, 4, 4, 0}},
  };
  // An ASSERT, as the loop below indexes the definitions with the size of the table.
  ASSERT_EQ(file.definitions().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const OdLinDefinition& d = file.definitions()[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(d.name, e.name);
    EXPECT_EQ(d.line, e.line);
    ASSERT_EQ(d.elements.size(), e.elements);
    // The length is a sum of decimal fractions that binary doubles cannot hold exactly, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(d.patternLength(), e.length, 1e-12);
    for (std::size_t k = 0; k < e.elements; ++k) EXPECT_EQ(d.elements[k].dxfFlags(), e.flags[k]);
  }
  EXPECT_EQ(file.definitions()[1].description, "Dash dot __ . __ . __ . __");

  // The text element belongs to the gap before it, as the LTYPE record stores it.
  const OdLinDefinition* water = file.find("chk_water");
  // The sample spells this name in capitals, so a result here also shows that find ignores case.
  ASSERT_NE(water, nullptr);
  const OdLinElement& w = water->elements[1];
  // Exact comparison works for a single value: the reader has to arrive at the same double as the
  // compiler does for the literal.
  EXPECT_EQ(w.dash, -0.2);
  EXPECT_EQ(w.text, "W");
  EXPECT_EQ(w.styleName, "STANDARD");
  EXPECT_TRUE(w.upright);
  EXPECT_FALSE(w.absoluteRotation);
  EXPECT_EQ(w.scale, 0.1);
  EXPECT_EQ(w.offsetX, -0.05);
  EXPECT_EQ(w.offsetY, -0.05);

  EXPECT_EQ(file.find("CHK_ABSROT")->elements[1].rotationDeg, 90);

  const OdLinDefinition* zigzag = file.find("Chk_ZigZag");
  ASSERT_NE(zigzag, nullptr);
  // The second of two neighbouring shape elements; the flags in the table above are 0, 4, 4, 0.
  const OdLinElement& back = zigzag->elements[2];
  EXPECT_EQ(back.dash, -0.4);
  EXPECT_EQ(back.shapeName, "ZIG");
  EXPECT_EQ(back.shapeFile, "ltypeshp.shx");
  EXPECT_EQ(back.rotationDeg, 180);
  EXPECT_EQ(back.offsetX, 0.2);
  EXPECT_EQ(back.scale, 0.2);
  // A shape element fills shapeName and shapeFile and leaves the text empty, which is how the two
  // kinds stay apart.
  EXPECT_TRUE(back.text.empty());

  // A name that is not there gives a null pointer, not an exception.
  EXPECT_EQ(file.find("CHK_MISSING"), nullptr);
}

// mm.lin must say what inch.lin says, in millimetres.
TEST(LinFileTest, MetricFileMatchesTheInchFile) {
  OdLinFile inch = loadOurs("inch.lin");
  OdLinFile mm = loadOurs("mm.lin");
  // Definitions are paired by position, so a linetype added to one file has to be added at the
  // same place in the other.
  ASSERT_EQ(inch.definitions().size(), mm.definitions().size());
  for (std::size_t i = 0; i < inch.definitions().size(); ++i) {
    const OdLinDefinition& a = inch.definitions()[i];
    const OdLinDefinition& b = mm.definitions()[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.description, b.description);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (std::size_t k = 0; k < a.elements.size(); ++k) {
      const OdLinElement& x = a.elements[k];
      const OdLinElement& y = b.elements[k];
      // Both files round: the metric one to 0.01 mm, the inch one to 0.0001 in.
      EXPECT_NEAR(x.dash * 25.4, y.dash, 0.006) << "element " << k;
      // A plain dash has no text or shape to scale, so its scale is not a length that follows the
      // factor 25.4.
      if (x.isComplex()) {
        EXPECT_NEAR(x.scale * 25.4, y.scale, 0.006) << "element " << k;
      }
      EXPECT_NEAR(x.offsetX * 25.4, y.offsetX, 0.006);
      EXPECT_NEAR(x.offsetY * 25.4, y.offsetY, 0.006);
      // Flags, rotation, text and style are not lengths: they have to be identical in both files,
      // without conversion or tolerance.
      EXPECT_EQ(x.dxfFlags(), y.dxfFlags());
      EXPECT_EQ(x.rotationDeg, y.rotationDeg);
      EXPECT_EQ(x.text, y.text);
      EXPECT_EQ(x.styleName, y.styleName);
    }
  }
}

TEST(LinFileTest, OurFilesHaveEveryFamilyAtThreeSizes) {
  const char* const families[] = {"DASHED", "HIDDEN", "CENTER", "PHANTOM",
                                  "DOT",    "DASHDOT", "BORDER", "DIVIDE"};
  for (const char* fileName : {"inch.lin", "mm.lin"}) {
    SCOPED_TRACE(fileName);
    OdLinFile file = loadOurs(fileName);
    // Rounding to 0.01 mm (0.0001 in) may have moved the half and the double size the
    // other way from the base size.
    const double tolerance = std::string(fileName) == "mm.lin" ? 0.016 : 0.00016;
    for (const char* family : families) {
      SCOPED_TRACE(family);
      const OdLinDefinition* base = file.find(family);
      // The suffix gives the size: DASHED2 is half of DASHED and DASHEDX2 is double.
      const OdLinDefinition* half = file.find(std::string(family) + "2");
      const OdLinDefinition* twice = file.find(std::string(family) + "X2");
      // Checked together before the first use, since a missing size would otherwise be
      // dereferenced below.
      ASSERT_TRUE(base && half && twice);
      ASSERT_EQ(half->elements.size(), base->elements.size());
      ASSERT_EQ(twice->elements.size(), base->elements.size());
      EXPECT_GE(base->elements[0].dash, 0) << "a pattern starts with a dash or a dot";
      for (std::size_t k = 0; k < base->elements.size(); ++k) {
        EXPECT_NEAR(half->elements[k].dash, base->elements[k].dash / 2, tolerance);
        EXPECT_NEAR(twice->elements[k].dash, base->elements[k].dash * 2, tolerance);
      }
    }
    // This loop covers the whole file, the ISO and text linetypes included, and not just the
    // families above.
    for (const OdLinDefinition& d : file.definitions()) {
      SCOPED_TRACE(d.name);
      EXPECT_LE(d.name.size(), 31u);
      EXPECT_LE(d.description.size(), 47u);
      EXPECT_FALSE(d.description.empty());
    }
  }
}

// The ISO types are built from the ISO 128 elements for a 1 mm line only.
TEST(LinFileTest, IsoTypesUseTheIsoElements) {
  OdLinFile mm = loadOurs("mm.lin");
  for (int n = 2; n <= 15; ++n) {
    // The number has two digits in the name: 2 gives ISO02W100 and 12 gives ISO12W100.
    const std::string name = (n < 10 ? "ISO0" : "ISO") + std::to_string(n) + "W100";
    SCOPED_TRACE(name);
    const OdLinDefinition* d = mm.find(name);
    ASSERT_NE(d, nullptr);
    // With a start position of 0, rfind can match at the beginning only, which makes this a prefix
    // test.
    EXPECT_EQ(d->description.rfind("ISO ", 0), 0u);
    // A pattern is repeated along the line. Starting with a dash and ending with a gap keeps the
    // last piece of one repeat apart from the first of the next.
    EXPECT_GT(d->elements.front().dash, 0);
    EXPECT_LT(d->elements.back().dash, 0);
    for (const OdLinElement& e : d->elements) {
      const double v = e.dash;
      // Comparing doubles with == is sound here because whole numbers and 0.5 are exact in binary.
      EXPECT_TRUE(v == 12 || v == 24 || v == 6 || v == 0.5 || v == -3 || v == -18) << v;
    }
  }
  // Gaps count by their size, not their sign: 12 and -3 make 15, and 24, -3, 0.5 and -3 make 30.5.
  EXPECT_EQ(mm.find("ISO02W100")->patternLength(), 15);
  EXPECT_EQ(mm.find("ISO04W100")->patternLength(), 30.5);
}

TEST(LinFileTest, OurComplexTypesCarryTheirText) {
  OdLinFile inch = loadOurs("inch.lin");
  const OdLinDefinition* hot = inch.find("hot_water_supply");
  ASSERT_NE(hot, nullptr);
  ASSERT_TRUE(hot->isComplex());
  // Element 1 is the gap that carries the text, so its dash is negative and its flags are not 0.
  const OdLinElement& e = hot->elements[1];
  EXPECT_EQ(e.text, "HW");
  EXPECT_EQ(e.styleName, "STANDARD");
  EXPECT_EQ(e.dxfFlags(), 10);
  EXPECT_EQ(e.dash, -0.15);
  EXPECT_NEAR(hot->patternLength(), 0.85, 1e-12);
  const OdLinDefinition* cold = inch.find("COLD_WATER_SUPPLY");
  ASSERT_NE(cold, nullptr);
  EXPECT_EQ(cold->elements[1].text, "CW");
  // The cold water text is plain, flag 2, while the hot water one adds 8 for upright and so gives
  // 10.
  EXPECT_EQ(cold->elements[1].dxfFlags(), 2);
}

// Input that must be accepted. The name goes to find, and the description and the dashes are what
// the definition found must hold.
struct GoodCase {
  const char* id;
  std::string text;
  const char* name;
  const char* description;
  std::vector<double> dashes;
};

// In the windows-1252 row the literal is split after \xDF because a hex escape takes in as many
// hex digits as follow, and the next letter is an e. The row with commas shows that just the first
// comma ends the name; later ones belong to the description.
const GoodCase kGoodCases[] = {
    {"crlf-and-bom", "\xEF\xBB\xBF*A1,Desc\r\nA,1,-1\r\n", "A1", "Desc", {1, -1}},
    {"blanks-and-commas", "  *A1 , Desc, with commas  \n\t A , 1 , -0.5 ,0 \n", "A1",
     "Desc, with commas", {1, -0.5, 0}},
    {"no-description", "*A1\nA,1", "A1", "", {1}},
    {"comments-between", ";; head\n;x\n\n*A1,d\n; between\n\nA,.5,-.25\n", "A1", "d",
     {0.5, -0.25}},
    {"trailing-comma", "*A1,d\nA,1,-1,\n", "A1", "d", {1, -1}},
    {"lower-case-alignment", "*A1,d\na,1,-1\n", "A1", "d", {1, -1}},
    {"plus-and-exponent", "*A1,d\nA,+1,-2.5e-1\n", "A1", "d", {1, -0.25}},
    {"windows-1252", "*A1,Gr\xF6\xDF" "e\nA,1\n", "A1", "Größe", {1}},
    {"utf8", "*A1,Größe ⌀\nA,1\n", "A1", "Größe ⌀", {1}},
    {"duplicate-keeps-first", "*A1,first\nA,1\n*a1,second\nA,2\n", "A1", "first", {1}},
};

TEST(LinFileTest, AcceptsTheLiberties) {
  for (const GoodCase& c : kGoodCases) {
    SCOPED_TRACE(c.id);
    OdLinFile file = OdLinFile::parse(c.text, "case.lin");
    const OdLinDefinition* d = file.find(c.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->description, c.description);
    std::vector<double> dashes;
    for (const OdLinElement& e : d->elements) dashes.push_back(e.dash);
    // Whole vectors are compared, so a missing or extra dash fails as well as a wrong one. The
    // values in the table are exact in binary.
    EXPECT_EQ(dashes, c.dashes);
  }
  // Input without a definition is not an error; it gives an empty list.
  EXPECT_TRUE(OdLinFile::parse("", "empty.lin").definitions().empty());
  EXPECT_TRUE(OdLinFile::parse(";; only a comment\n", "c.lin").definitions().empty());
}

TEST(LinFileTest, ReadsTransformsInAnyOrderAndCase) {
  struct Case {
    const char* id;
    const char* element;
    double scale, rotation, x, y;
    int flags;
  };
  // A key left out gives its default: scale 1, rotation 0 and offsets 0. Angles are in degrees
  // unless a suffix says otherwise, so 1.5707963267948966r, half of pi, and 100g both come out as
  // 90.
  const Case cases[] = {
      {"all-keys", "[\"T\",ST,S=2,R=45,X=1,Y=-1]", 2, 45, 1, -1, 2},
      {"lower-keys-spaces", "[ \"T\" , ST , y = 3 , s=0.5 , x=-2 ]", 0.5, 0, -2, 3, 2},
      {"absolute", "[\"T\",ST,A=-30]", 1, -30, 0, 0, 3},
      {"upright", "[\"T\",ST,u=0.0]", 1, 0, 0, 0, 10},
      {"degrees-suffix", "[\"T\",ST,R=45d]", 1, 45, 0, 0, 2},
      {"radians", "[\"T\",ST,R=1.5707963267948966r]", 1, 90, 0, 0, 2},
      {"grads", "[\"T\",ST,R=100g]", 1, 90, 0, 0, 2},
      {"shape", "[BOX,shapes.shx,x=-.1,S=.1]", 0.1, 0, -0.1, 0, 4},
      {"shape-absolute", "[BOX,shapes.shx,A=90]", 1, 90, 0, 0, 5},
      {"no-transform", "[BOX,shapes.shx]", 1, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The bracketed item follows the dash of length 1, so its transform is expected on element 0.
    std::string text = std::string("*A1,d\nA,1,") + c.element + ",-1\n";
    OdLinFile file = OdLinFile::parse(text, "case.lin");
    const OdLinElement& e = file.definitions().at(0).elements.at(0);
    // Two and not three: the brackets add to the dash before them and do not make an element of
    // their own.
    EXPECT_EQ(file.definitions()[0].elements.size(), 2u);
    EXPECT_DOUBLE_EQ(e.scale, c.scale);
    // Converting from radians or grads may round, so the angle gets a tolerance.
    EXPECT_NEAR(e.rotationDeg, c.rotation, 1e-9);
    EXPECT_DOUBLE_EQ(e.offsetX, c.x);
    EXPECT_DOUBLE_EQ(e.offsetY, c.y);
    EXPECT_EQ(e.dxfFlags(), c.flags);
  }
  // Commas and brackets inside the quotes are text.
  OdLinFile quoted = OdLinFile::parse("*Q,d\nA,1,[\"a,]b\",ST,S=1],-1\n", "q.lin");
  // The comma must not end the text, nor the bracket the element; the style after the closing
  // quote shows that reading went on at the right place.
  EXPECT_EQ(quoted.definitions()[0].elements[0].text, "a,]b");
  EXPECT_EQ(quoted.definitions()[0].elements[0].styleName, "ST");
}

// The line counts from 1, and the fragment is a part of the reason that tells this error from the
// others.
struct BadCase {
  const char* id;
  const char* text;
  long line;
  const char* fragment;
};

// A header without a pattern is reported at the header's own line, although it shows only at the
// next header or at the end of the text. Blank lines and comments count, and CR LF ends one line:
// in line-count-crlf the empty line is 1, the comment 2, the header 3 and the bad dash 4.
const BadCase kBadCases[] = {
    {"header-without-pattern", "*A1,d\n*A2,d\nA,1\n", 1, "'A1' has no pattern line"},
    {"header-at-end", "*A1,d\nA,1\n\n*A2,d\n", 4, "'A2' has no pattern line"},
    {"empty-name", "*,desc\nA,1\n", 1, "linetype name expected after '*'"},
    {"pattern-without-header", ";c\nA,1,-1\n", 2, "'*NAME,description' header"},
    {"second-pattern", "*A1,d\nA,1\nA,2\n", 3, "'*NAME,description' header"},
    {"stray-text", "*A1,d\nA,1\nhello\n", 3, "found 'hello'"},
    {"wrong-alignment", "*A1,d\nB,1,-1\n", 2, "must start with the alignment 'A,'"},
    {"alignment-without-comma", "*A1,d\nA 1,-1\n", 2, "',' expected after the alignment"},
    {"empty-pattern", "*A1,d\nA,\n", 2, "dash length expected after 'A,'"},
    {"empty-item", "*A1,d\nA,1,,-1\n", 2, "dash length expected between two commas"},
    {"bad-number", "*A1,d\nA,1,-x\n", 2, "number expected for a dash length, found '-x'"},
    {"two-points", "*A1,d\nA,1.2.3\n", 2, "found '1.2.3'"},
    {"not-finite", "*A1,d\nA,1,inf\n", 2, "found 'inf'"},
    {"element-before-dash", "*A1,d\nA,[\"T\",ST],1\n", 2, "dash length must come before"},
    {"two-elements-one-dash", "*A1,d\nA,1,[\"T\",ST],[\"U\",ST],-1\n", 2,
     "between two '[...]' elements"},
    {"missing-bracket", "*A1,d\nA,1,[\"T\",ST,S=1,-1\n", 2, "']' expected"},
    {"unclosed-quote", "*A1,d\nA,1,[\"T,ST],-1\n", 2, "closing '\"' expected"},
    {"junk-after-bracket", "*A1,d\nA,1,[BOX,f.shx]x,-1\n", 2, "',' expected after the ']'"},
    {"empty-element", "*A1,d\nA,1,[],-1\n", 2, "text in quotes or a shape name"},
    {"text-junk", "*A1,d\nA,1,[\"T\"x,ST],-1\n", 2, "closing '\"' expected after the text"},
    {"missing-style", "*A1,d\nA,1,[\"T\"],-1\n", 2, "text style name expected"},
    {"key-for-style", "*A1,d\nA,1,[\"T\",S=1],-1\n", 2, "name expected before 'S=1'"},
    {"missing-shape-file", "*A1,d\nA,1,[BOX],-1\n", 2, "shape file name expected"},
    {"unknown-key", "*A1,d\nA,1,[\"T\",ST,Q=1],-1\n", 2, "unknown key 'Q='"},
    {"long-key", "*A1,d\nA,1,[\"T\",ST,SX=1],-1\n", 2, "unknown key 'SX='"},
    {"no-key", "*A1,d\nA,1,[\"T\",ST,5],-1\n", 2, "'key=value'"},
    {"bad-scale", "*A1,d\nA,1,[\"T\",ST,S=abc],-1\n", 2, "number expected after 'S='"},
    {"empty-offset", "*A1,d\nA,1,[\"T\",ST,X=],-1\n", 2, "number expected after 'X='"},
    {"bad-angle", "*A1,d\nA,1,[\"T\",ST,R=9x],-1\n", 2, "angle expected after 'R='"},
    {"bare-unit", "*A1,d\nA,1,[\"T\",ST,R=r],-1\n", 2, "angle expected after 'R='"},
    {"two-rotations", "*A1,d\nA,1,[\"T\",ST,R=0,A=0],-1\n", 2, "only one of R=, A= and U="},
    {"key-twice", "*A1,d\nA,1,[\"T\",ST,S=1,s=2],-1\n", 2, "'S=' given twice"},
    {"line-count-crlf", "\r\n;c\r\n*A1,d\r\nA,x\r\n", 4, "found 'x'"},
    {"line-count-bom", "\xEF\xBB\xBF*A1,d\n*A2,d\nA,1\n", 1, "'A1' has no pattern"},
};

TEST(LinFileTest, NamesTheLineOfEveryError) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.id);
    try {
      OdLinFile::parse(c.text, "bad.lin");
      // Reached only when parse accepts the text; without it such a case would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const OdError_FileFormat& e) {
      EXPECT_EQ(e.code(), eLinFileError);
      EXPECT_EQ(e.fileName(), "bad.lin");
      EXPECT_EQ(e.line(), c.line);
      // Comparing a part leaves the rest of the wording free to change.
      EXPECT_NE(e.reason().view().find(c.fragment), std::string_view::npos) << e.what();
      const std::string prefix = "bad.lin: line " + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string_view(e.what()).substr(0, prefix.size()), prefix);
    }
  }
}

// Damaged copies of the sample (cut short, or one byte replaced by a character that
// means something to the reader) either read or give the file-format error.
TEST(LinFileTest, DamagedFilesGiveAnErrorNeverACrash) {
  // Binary mode keeps the bytes as they are on disk, so that line ends are not translated before
  // the damage is done.
  std::ifstream in(kSourceDir + "/tests/data/lin/sample.lin", std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string sample((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
  // With an empty sample the loops below would not run at all and the test would pass without
  // testing anything.
  ASSERT_FALSE(sample.empty());
  // Returning normally and raising the format error are both fine, as some damage still leaves a
  // valid file. An error must name a line, and another exception derived from std::exception is a
  // failure.
  auto tryParse = [](const std::string& text, const std::string& what) {
    try {
      OdLinFile::parse(text, "damaged.lin");
    } catch (const OdError_FileFormat& e) {
      EXPECT_GT(e.line(), 0) << what;
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
  };
  const char replacements[] = {'[', ']', '"', ',', '=', '*', '\n', '\xFF'};
  for (std::size_t at = 0; at < sample.size(); ++at) {
    // Cuts run from the empty text, at 0, to the sample without its last byte.
    tryParse(sample.substr(0, at), "cut at " + std::to_string(at));
    for (char c : replacements) {
      // A fresh copy for each replacement, so that exactly one position is touched at a time.
      std::string damaged = sample;
      damaged[at] = c;
      tryParse(damaged, "byte " + std::to_string(at) + " replaced");
    }
  }
}

TEST(LinFileTest, LoadReportsMissingAndUnreadableFiles) {
  const std::string missing = kSourceDir + "/tests/data/lin/no-such-file.lin";
  try {
    OdLinFile::load(missing);
    ADD_FAILURE() << "no error";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eFileNotFound);
    EXPECT_NE(std::string_view(e.what()).find(missing), std::string_view::npos);
  }
  try {
    // A directory exists but cannot be read as a file, which gives a different code from a path
    // that is missing.
    OdLinFile::load(kSourceDir + "/tests/data/lin");
    ADD_FAILURE() << "no error";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eFileAccessErr);
  }
}

}  // namespace
