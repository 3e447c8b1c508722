// Tests of the code-page conversion of DXF string values and of the DXF escapes.
#include "db/dxf/internal/CodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using kt::dxf::CodePage;

namespace {

// The names are in their canonical spelling, since one test expects dxfName() to return exactly
// the entry. Tests that loop over this list cover a new page as soon as it is added here.
const char* const kAllPages[] = {
    "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",   "ANSI_950",  "ANSI_1250",
    "ANSI_1251", "ANSI_1252", "ANSI_1253", "ANSI_1254",  "ANSI_1255", "ANSI_1256",
    "ANSI_1257", "ANSI_1258", "ANSI_1361", "DOS437",     "DOS850",    "DOS852",
    "DOS855",    "DOS857",    "DOS860",    "DOS861",     "DOS863",    "DOS864",
    "DOS865",    "DOS866",    "DOS869",    "DOS932",     "MACINTOSH", "BIG5",
    "GB2312",    "KSC5601",   "JOHAB",     "ISO8859-1",  "ISO8859-2", "ISO8859-3",
    "ISO8859-4", "ISO8859-5", "ISO8859-6", "ISO8859-7",  "ISO8859-8", "ISO8859-9",
    "ISO8859-10", "UTF-8",
};

// The texts are std::string and not plain pointers so that a case can hold a zero byte. Such a
// case must give the length, because a literal would end at the zero.
struct DecodeCase {
  const char* id;
  const char* page;
  std::string raw;
  std::string utf8;
};

// Two escapes that form a surrogate pair give one character: D83D and DE00 combine to 0x10000 +
// 0x3D * 0x400 + 0x200 = 0x1F600. Half a pair gives U+FFFD. The digit after \M+ picks the page of
// the two bytes behind it: 1 is 932, 2 is 950, 3 is 949, 4 is Johab and 5 is 936. Another digit,
// or too few hex digits, leaves the text as it stands. Literals are split where a following letter
// would be read as a hex digit.
const DecodeCase kDecodeCases[] = {
    {"ascii-unchanged", "ANSI_1252", "LAYER_0 %%c {x}", "LAYER_0 %%c {x}"},
    {"1252-umlauts", "ANSI_1252", "Gr\xF6\xDF" "e \xC4\xD6\xDC \x80", "Größe ÄÖÜ €"},
    {"1250-polish", "ANSI_1250", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1",
     "Zażółć gęślą jaźń"},
    {"1251-cyrillic", "ANSI_1251", "\xD1\xEB\xEE\xE9 \xD7\xE5\xF0\xF2\xB8\xE6", "Слой Чертёж"},
    // The second byte of U+8868 is 0x5C: a byte-wise escape scan would see "\U+00DF".
    {"932-trail-backslash", "ANSI_932", "\x95\\U+00DF", "表U+00DF"},
    {"932-japanese", "ANSI_932", "\x95\\\x8E\xA6\x83\x8C\x83" "C\x83\x84\x90}\x96\xCA",
     "表示レイヤ図面"},
    {"932-halfwidth", "DOS932", "\xB1\xB2\xB3", "ｱｲｳ"},
    {"950-big5", "BIG5", "\xA4\xA4\xA4\xE5\xB9\xCF\xBC" "h", "中文圖層"},
    {"949-korean", "KSC5601", "\xB5\xB5\xB8\xE9\xC3\xFE", "도면층"},
    {"936-chinese", "GB2312", "\xD6\xD0\xCE\xC4\xCD\xBC\xB2\xE3", "中文图层"},
    {"874-thai", "ANSI_874", "\xAA\xD1\xE9\xB9", "ชั้น"},
    {"437-dos", "DOS437", "Gr\x94\xE1" "e", "Größe"},
    {"mac-roman", "macintosh", "Gr\x9A\xA7" "e", "Größe"},
    {"1252-escape", "ANSI_1252", "Stra\\U+00DFe", "Straße"},
    {"lowercase-hex", "ANSI_1252", "RAHMEN_AU\\U+00dfEN", "RAHMEN_AUßEN"},
    {"escape-beside-raw", "ANSI_932", "\x90}\\U+00DF\\U+0416", "図ßЖ"},
    {"escape-in-utf8", "UTF-8", "Ma\\U+00DFstab \xC3\xA4", "Maßstab ä"},
    {"surrogate-pair", "ANSI_1252", "\\U+D83D\\U+DE00!", "\U0001F600!"},
    {"lone-high-surrogate", "ANSI_1252", "\\U+D83Dx", "\uFFFDx"},
    {"lone-low-surrogate", "ANSI_1252", "\\U+DE00", "\uFFFD"},
    {"high-then-bad-low", "ANSI_1252", "\\U+D83D\\U+0041", "\uFFFDA"},
    {"nul-escape", "ANSI_1252", "a\\U+0000b", "a\uFFFDb"},
    {"mbcs-932", "ANSI_1252", "\\M+1907D", "図"},
    {"mbcs-950", "ANSI_1252", "\\M+2A4A4", "中"},
    {"mbcs-949", "ANSI_1252", "\\M+3C7D1", "한"},
    {"mbcs-johab", "ANSI_1252", "\\M+4D065", "한"},
    {"mbcs-936", "ANSI_1252", "\\M+5D6D0", "中"},
    {"mbcs-lowercase", "UTF-8", "x\\M+5d6d0y", "x中y"},
    {"mbcs-undecodable", "ANSI_1252", "\\M+1FFFF", "\uFFFD"},
    {"mbcs-page-0", "ANSI_1252", "\\M+0907D", "\\M+0907D"},
    {"mbcs-page-6", "ANSI_1252", "\\M+6907D", "\\M+6907D"},
    {"mbcs-short", "ANSI_1252", "\\M+190", "\\M+190"},
    {"escape-too-short", "ANSI_1252", "\\U+12", "\\U+12"},
    {"escape-not-hex", "ANSI_1252", "\\U+ZZZZ", "\\U+ZZZZ"},
    {"escape-partly-hex", "ANSI_1252", "\\U+12G4", "\\U+12G4"},
    {"escape-lowercase-u", "ANSI_1252", "\\u+00DF", "\\u+00DF"},
    {"escape-no-plus", "ANSI_1252", "\\U00DF", "\\U00DF"},
    {"lone-backslash", "ANSI_1252", "C:\\dir\\", "C:\\dir\\"},
    {"double-backslash", "ANSI_1252", "\\\\U+00DF", "\\ß"},
    // '%' is 0x25 in every DXF file, although iconv's page 864 reads it as U+066A.
    {"864-ascii-kept", "DOS864", "50%\\x", "50%\\x"},
    // iconv reads 0x5C of page 1361 as a won sign; the escape must still be found.
    {"johab-backslash", "ANSI_1361", "a\\b\\U+00DF", "a\\bß"},
    {"1252-undefined-byte", "ANSI_1252", "a\x81" "b", "a\uFFFDb"},
    {"932-truncated-lead", "ANSI_932", "ab\x81", "ab\uFFFD"},
    {"932-bad-trail", "ANSI_932", "\x81 x", "\uFFFD x"},
    {"949-lone-high", "ANSI_949", "\xC7", "\uFFFD"},
    {"utf8-truncated", "UTF-8", "a\xC3", "a\uFFFD"},
    {"utf8-overlong", "UTF-8", "\xC0\xAF", "\uFFFD\uFFFD"},
    {"utf8-surrogate", "UTF-8", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"utf8-beyond-range", "UTF-8", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"embedded-nul", "ANSI_1252", std::string("a\0\xE4", 3), std::string("a\0ä", 4)},
};

TEST(CodePageTest, DecodesBytesAndEscapes) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.id);
    // The trace set before this check names the case, so a failure in the loop can be matched to
    // its row.
    EXPECT_EQ(CodePage::forDxfName(c.page).toUtf8(c.raw), c.utf8);
  }
}

struct EncodeCase {
  const char* id;
  const char* page;
  std::string utf8;
  std::string raw;
};

// A \U+ sequence already in the text is passed through, not protected, so it reads back as the
// character it names. Invalid UTF-8 is replaced in the other pages: FF and the cut-off C3 each
// become \U+FFFD. In the UTF-8 page the same kind of byte goes out unchanged.
const EncodeCase kEncodeCases[] = {
    {"ascii-unchanged", "ANSI_1252", "A\\U+00DF", "A\\U+00DF"},
    {"1252-umlauts", "ANSI_1252", "Größe €", "Gr\xF6\xDF" "e \x80"},
    {"1252-cyrillic-escaped", "ANSI_1252", "Ж", "\\U+0416"},
    {"1252-astral", "ANSI_1252", "a\U0001F600", "a\\U+D83D\\U+DE00"},
    {"1250-mixed", "ANSI_1250", "Łódź Ж", "\xA3\xF3" "d\x9F \\U+0416"},
    {"1251-cyrillic", "ANSI_1251", "Слой", "\xD1\xEB\xEE\xE9"},
    {"932-backslash-trail", "ANSI_932", "表", "\x95\\"},
    // iconv writes U+00A5 as 0x5C, which would read back as a backslash.
    {"932-yen-escaped", "ANSI_932", "¥1", "\\U+00A51"},
    {"932-overline-escaped", "ANSI_932", "‾", "\\U+203E"},
    {"johab-won-escaped", "ANSI_1361", "₩", "\\U+20A9"},
    {"run-with-one-gap", "ANSI_1252", "äöЖü", "\xE4\xF6\\U+0416\xFC"},
    {"invalid-utf8", "ANSI_1252", "a\xFF" "b\xC3", "a\\U+FFFDb\\U+FFFD"},
    {"utf8-unchanged", "UTF-8", "Ж\xFF\\U+00DF", "Ж\xFF\\U+00DF"},
};

TEST(CodePageTest, EncodesAndEscapesWhatThePageLacks) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CodePage::forDxfName(c.page).fromUtf8(c.utf8), c.raw);
  }
}

TEST(CodePageTest, NamesIgnoreCaseAndFallBackTo1252) {
  struct Case {
    const char* given;
    const char* canonical;
    // An unknown name and "ANSI_1252" give the same page, so this flag is what tells a fallback
    // from a real match.
    bool known;
  };
  // Blanks around a name are ignored, as is its case, but the rest must match in full:
  // "ANSI_1252x" falls back although it begins with a known name.
  const Case cases[] = {
      {"ANSI_1252", "ANSI_1252", true}, {"ansi_1251", "ANSI_1251", true},
      {" DOS850 ", "DOS850", true},     {"Iso8859-10", "ISO8859-10", true},
      {"UTF-8", "UTF-8", true},         {"utf8", "UTF-8", true},
      {"", "ANSI_1252", false},         {"ANSI_9999", "ANSI_1252", false},
      {"ANSI_1252x", "ANSI_1252", false}, {"ISO8859-1", "ISO8859-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(CodePage::forDxfName(c.given).dxfName(), c.canonical);
    EXPECT_EQ(CodePage::isKnownDxfName(c.given), c.known);
  }
  EXPECT_EQ(CodePage().dxfName(), "ANSI_1252");
  EXPECT_TRUE(CodePage::utf8().isUtf8());
  EXPECT_EQ(CodePage::utf8(), CodePage::forDxfName("utf8"));
  EXPECT_FALSE(CodePage::forDxfName("ANSI_1252").isUtf8());
}

TEST(CodePageTest, EveryPageKnowsItsName) {
  for (const char* name : kAllPages) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CodePage::isKnownDxfName(name));
    // A page that was listed but not recognised would come back as ANSI_1252 and fail here.
    EXPECT_EQ(CodePage::forDxfName(name).dxfName(), name);
  }
}

// Text of each script, written without a single escape in the page it belongs to: shows
// that the page is really wired to a converter and not escaping everything.
TEST(CodePageTest, NativeTextNeedsNoEscapes) {
  struct Case {
    const char* page;
    const char* text;
  };
  const Case cases[] = {
      {"ANSI_874", "ชั้น"},      {"ANSI_932", "表示レイヤ"}, {"ANSI_936", "中文图层"},
      {"ANSI_949", "도면층"},    {"ANSI_950", "中文圖層"},  {"ANSI_1250", "Łódź"},
      {"ANSI_1251", "Слой"},     {"ANSI_1252", "Größe"},    {"ANSI_1253", "Στρώμα"},
      {"ANSI_1254", "Katman ğ"}, {"ANSI_1255", "שכבה"},     {"ANSI_1256", "طبقة"},
      {"ANSI_1257", "Sluoksnis ė"}, {"ANSI_1258", "Đư ơ"},   {"ANSI_1361", "도면층"},
      {"DOS437", "Größe"},       {"DOS850", "Größe"},       {"DOS852", "Łódź"},
      {"DOS855", "Слой"},        {"DOS857", "Katman ğ"},    {"DOS860", "Ação"},
      {"DOS861", "Þykkt"},       {"DOS863", "Élève"},       {"DOS864", "١٢٣ ﻁ"},
      {"DOS865", "Blåø"},        {"DOS866", "Слой"},        {"DOS869", "Στρώμα"},
      {"DOS932", "表示"},        {"MACINTOSH", "Größe"},    {"BIG5", "中文"},
      {"GB2312", "中文"},        {"KSC5601", "도면"},       {"JOHAB", "도면"},
      {"ISO8859-1", "Größe"},    {"ISO8859-2", "Łódź"},     {"ISO8859-3", "ĥ ĝ"},
      {"ISO8859-4", "ē ū"},      {"ISO8859-5", "Слой"},     {"ISO8859-6", "طبقة"},
      {"ISO8859-7", "Στρώμα"},   {"ISO8859-8", "שכבה"},     {"ISO8859-9", "Katman ğ"},
      {"ISO8859-10", "ŋ ŧ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CodePage page = CodePage::forDxfName(c.page);
    std::string raw = page.fromUtf8(c.text);
    // None of the sample texts contains a backslash, so a \U+ found here must come from escaping.
    // The second check then makes sure that the bytes are also the right ones.
    EXPECT_EQ(raw.find("\\U+"), std::string::npos) << raw;
    EXPECT_EQ(page.toUtf8(raw), c.text);
  }
}

// Text of many scripts survives a write and a read in every page: what the page lacks
// travels as escapes.
TEST(CodePageTest, TextSurvivesEveryPage) {
  // The sample holds no backslash, because one followed by the right characters would be read as
  // an escape. It includes the yen, overline and won signs, which some converters place on ASCII
  // bytes, and a character beyond U+FFFF that needs two escapes.
  const std::string text =
      "Abc 09 %%c ~{} Größe €ÆØÅ Łódź Слой Στρώμα שכבה طبقة ชั้น 表示ﾚｲﾔ 中文圖層图层 "
      "도면층 ¥‾₩ \U0001F600 \u00A0\u2014";
  for (const char* name : kAllPages) {
    SCOPED_TRACE(name);
    CodePage page = CodePage::forDxfName(name);
    EXPECT_EQ(page.toUtf8(page.fromUtf8(text)), text);
  }
}

// Every byte a single-byte page defines is written back as the same byte.
TEST(CodePageTest, SingleByteValuesSurviveARead) {
  // Pages with double-byte characters are not listed, because a single high byte there can be half
  // of a character and has no value of its own.
  const char* const singleByte[] = {
      "ANSI_874", "ANSI_1250", "ANSI_1251", "ANSI_1252", "ANSI_1253", "ANSI_1254",
      "ANSI_1255", "ANSI_1256", "ANSI_1257", "DOS437", "DOS850", "DOS852", "DOS855",
      "DOS857", "DOS860", "DOS861", "DOS863", "DOS864", "DOS865", "DOS866", "DOS869",
      "MACINTOSH", "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5",
      "ISO8859-6", "ISO8859-7", "ISO8859-8", "ISO8859-9", "ISO8859-10",
  };
  for (const char* name : singleByte) {
    SCOPED_TRACE(name);
    CodePage page = CodePage::forDxfName(name);
    std::string all;
    int defined = 0;
    // The loop covers the upper half of the page. The lower half is ASCII and has its own test.
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string one(1, static_cast<char>(b));
      // An undefined byte such as 81 in page 1252 reads as U+FFFD, which can't lead back to that
      // byte, so it is passed over.
      if (page.toUtf8(one) == "\uFFFD") continue;
      ++defined;
      all += one;
      EXPECT_EQ(page.fromUtf8(page.toUtf8(one)), one) << "byte " << b;
    }
    // Without this bound a page that decoded nothing would skip each byte and pass.
    EXPECT_GT(defined, 32);
    // The defined bytes are converted once more as one string, which shows faults that depend on
    // neighbouring characters or on longer runs.
    EXPECT_EQ(page.fromUtf8(page.toUtf8(all)), all);
  }
}

// The test for "nothing to convert" reads eight bytes at a time: a byte to convert must
// be seen at every offset of the word and of the tail.
TEST(CodePageTest, SeesBytesToConvertAtEveryOffset) {
  CodePage page = CodePage::forDxfName("ANSI_1252");
  // Length 20 gives two whole words of eight bytes and a tail of four, and the shorter lengths
  // give the other tail sizes, from none to seven.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE("length " + std::to_string(length) + ", offset " + std::to_string(at));
      std::string raw(length, 'a');
      std::string expected = raw;
      raw[at] = '\xE4';
      // The letter takes two bytes in UTF-8, so the expected text is one byte longer than the raw
      // one and the letters behind it move.
      expected.replace(at, 1, "ä");
      EXPECT_EQ(page.toUtf8(raw), expected);
      EXPECT_EQ(page.fromUtf8(expected), raw);
      // At least one "a" follows the escape, and "a" is itself a hex digit. The reader must stop
      // after four digits: \U+00E4a is "ä" and then "a".
      std::string escaped = std::string(at, 'a') + "\\U+00E4" + std::string(length - at, 'a');
      EXPECT_EQ(page.toUtf8(escaped), std::string(at, 'a') + "ä" + std::string(length - at, 'a'));
    }
  }
}

// ASCII bytes mean ASCII in every page; the backslash forces the slow path.
TEST(CodePageTest, AsciiIsAsciiInEveryPage) {
  std::string ascii;
  // The zero byte is left out. In this order the backslash is followed by "]", so the string
  // contains no escape that would be decoded.
  for (int b = 1; b < 0x80; ++b) ascii += static_cast<char>(b);
  for (const char* name : kAllPages) {
    SCOPED_TRACE(name);
    CodePage page = CodePage::forDxfName(name);
    EXPECT_EQ(page.toUtf8(ascii), ascii);
    EXPECT_EQ(page.fromUtf8(ascii), ascii);
  }
}

TEST(CodePageTest, DoubleByteValuesSurviveARead) {
  struct Case {
    const char* page;
    std::string raw;
  };
  // Several second bytes here are ASCII values, such as the backslash in 95 5C and the brace in 90
  // 7D. They must stay part of their character, while the free backslash in the 1361 row must stay
  // a backslash.
  const Case cases[] = {
      {"ANSI_932", "\x95\\\x8E\xA6\x83\x8C\x83" "C\x83\x84\x90}\x96\xCA\xB1 x"},
      {"ANSI_950", "\xA4\xA4\xA4\xE5\xB9\xCF\xBC" "h"},
      {"ANSI_949", "\xB5\xB5\xB8\xE9\xC3\xFE"},
      {"ANSI_1361", "\x95\xA1\xA1" "e\xC3" "w a\\b"},
      {"ANSI_936", "\xD6\xD0\xCE\xC4\xCD\xBC\xB2\xE3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CodePage page = CodePage::forDxfName(c.page);
    // This goes from bytes to text and back. It fails if a character is written with other bytes
    // than it was read from, even when both read as the same text.
    EXPECT_EQ(page.fromUtf8(page.toUtf8(c.raw)), c.raw);
  }
}

// Random bytes, rich in escape characters, in every page: the result is always valid
// UTF-8, and text without a backslash survives a write and a read.
TEST(CodePageTest, RandomBytesNeverBreakTheConversion) {
  // Backslash and plus appear twice to be drawn more often, so that whole and broken escapes turn
  // up among lead bytes and invalid bytes.
  const char alphabet[] = "\\\\UM++0123459ABCDEFabfz \x80\x81\x95\xA4\xC3\xD0\xE4\xED\xF0\xFF";
  // The fixed seed gives the same strings in each run, so a failure can be repeated. The sequence
  // runs on from page to page and does not start again.
  std::uint32_t seed = 12345;
  // The product wraps around, which is well defined for unsigned values. The upper half is used
  // because the low bits of such a generator repeat after few steps.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const char* name : kAllPages) {
    SCOPED_TRACE(name);
    CodePage page = CodePage::forDxfName(name);
    for (int round = 0; round < 300; ++round) {
      std::string raw;
      // The length is 0 to 23, so empty strings are tried as well.
      for (std::uint32_t n = next() % 24; n > 0; --n) {
        // Subtracting one keeps the literal's closing zero out of the draw.
        raw += alphabet[next() % (sizeof alphabet - 1)];
      }
      std::string text = page.toUtf8(raw);
      ASSERT_TRUE(CodePage::isValidUtf8(text)) << ::testing::PrintToString(raw);
      // A backslash left in the text could form an escape with what follows it and be decoded on
      // the second read, so the round trip is not required of such text.
      if (text.find('\\') == std::string::npos) {
        ASSERT_EQ(page.toUtf8(page.fromUtf8(text)), text) << ::testing::PrintToString(raw);
      }
    }
  }
}

// The batch checker reads drawings on several threads; each must see its own results.
TEST(CodePageTest, ConvertsOnSeveralThreadsAtOnce) {
  struct Job {
    const char* page;
    const char* text;
  };
  const Job jobs[] = {{"ANSI_1252", "Größe Ж"}, {"ANSI_932", "表示 ¥"},
                      {"ANSI_1251", "Слой ß"},  {"ANSI_949", "도면층 €"}};
  std::vector<std::thread> threads;
  // The vector gets its full size before the threads start, and each thread writes its own
  // element. No lock is needed, as nothing is moved or shared.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      // Eight threads share four jobs, so threads 0 and 4 use the same page while others use
      // different ones. Both kinds of overlap are tried.
      const Job& job = jobs[t % 4];
      CodePage page = CodePage::forDxfName(job.page);
      const std::string expected = page.fromUtf8(job.text);
      for (int i = 0; i < 2000; ++i) {
        std::string raw = page.fromUtf8(job.text);
        // A wrong first result would make `expected` wrong too, so the text is also read back and
        // compared with the job's own.
        if (raw != expected || page.toUtf8(raw) != job.text) ++failures[t];
      }
    });
  }
  // The counts are read after the joins, when no thread can still be writing them.
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
