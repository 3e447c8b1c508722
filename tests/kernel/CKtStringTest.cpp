// CKtString: conversions, formatting, comparison and the replacement counts modules rely on.
#include "kernel/CKtString.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(CKtStringTest, ConvertsWithoutLossBetweenAllForms) {
  // Latin, CJK and a character outside the BMP (a surrogate pair in UTF-16).
  const std::wstring wide = L"Ebene-\u00e4\u4e2d\U0001F600";
  CKtString s(wide);
  EXPECT_EQ(s.toWide(), wide);
  OdString od = s.toOdString();
  // The non-ASCII characters take two, three and four bytes, so each longer form of UTF-8 is
  // covered.
  EXPECT_EQ(od.utf8(), "Ebene-\xc3\xa4\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(CKtString(od), s);
  EXPECT_EQ(CKtString(od.c_str()), s);
  EXPECT_EQ(CKtString(s.toQString()), s);
  // The casts choose the overload, as a bare nullptr would fit several. Either null pointer gives
  // an empty string.
  EXPECT_EQ(CKtString(static_cast<const wchar_t*>(nullptr)).getLength(), 0);
  EXPECT_TRUE(CKtString(static_cast<const char*>(nullptr)).isEmpty());
}

TEST(CKtStringTest, FormatsWideAndNarrowFormats) {
  CKtString s;
  // The wide format takes wide arguments through %ls, and a doubled percent sign comes out as one.
  s.format(L"%ls has %d records (%.2f%%)", L"LAYER", 12, 99.5);
  EXPECT_EQ(s.toUtf8(), "LAYER has 12 records (99.50%)");
  // Longer than the first buffer: the text must not be cut.
  std::wstring longName(1000, L'x');
  s.format(L"<%ls>", longName.c_str());
  // The 1000 letters plus the two angle brackets.
  EXPECT_EQ(s.getLength(), 1002);
  s.formatA("%s:%d", "\xc3\xa4", 7);
  // The narrow form reads its arguments as UTF-8, so the two bytes of the umlaut become one
  // character.
  EXPECT_EQ(s.toWide(), L"\u00e4:7");
}

TEST(CKtStringTest, ComparesByCodeUnitsAndIgnoringCase) {
  // The code of "B" is 0x42 and that of "a" is 0x61, so every capital letter sorts before the
  // small ones, unlike in a dictionary.
  EXPECT_LT(CKtString("B").compare(CKtString("a")), 0);
  EXPECT_GT(CKtString("a").compare(CKtString("B")), 0);
  EXPECT_EQ(CKtString("Layer").compareNoCase(CKtString("LAYER")), 0);
  // Case is folded beyond ASCII too.
  EXPECT_TRUE(CKtString(L"\u00c4RGER").equalNoCase(CKtString(L"\u00e4rger")));
  // By code units "abc" would come after "ABD"; with case ignored, the third letter decides.
  EXPECT_LT(CKtString("abc").compareNoCase(CKtString("ABD")), 0);
  // Maps keyed by CKtString iterate upper case before lower case, as code units order.
  std::map<CKtString, int> m{{"b", 1}, {"A", 2}, {"a", 3}, {"B", 4}};
  std::string order;
  for (const auto& e : m) order += e.first.toUtf8();
  EXPECT_EQ(order, "ABab");
}

TEST(CKtStringTest, ReplacesWithoutOverlapsAndCountsReplacements) {
  // The search goes on behind each replacement. In "aaa" the first two letters become "b" and the
  // single one left no longer matches. In "growing" the inserted "aa" is not searched again, or it
  // would never end. An empty search text matches nothing.
  struct Case {
    const char* id;
    const char* text;
    const char* what;
    const char* with;
    int count;
    const char* result;
  } cases[] = {
      {"separators", "C:\\std\\a.dws", "\\", "/", 2, "C:/std/a.dws"},
      {"no-overlap", "aaaa", "aa", "b", 2, "bb"},
      {"odd-overlap", "aaa", "aa", "b", 1, "ba"},
      {"growing", "ab", "a", "aa", 1, "aab"},
      {"absent", "layer", "x", "y", 0, "layer"},
      {"empty-what", "layer", "", "y", 0, "layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CKtString s(c.text);
    EXPECT_EQ(s.replace(CKtString(c.what), CKtString(c.with)), c.count);
    EXPECT_EQ(s.toUtf8(), c.result);
  }
  CKtString path(L"a\\b\\c");
  // The overload for single characters reports its count as well.
  EXPECT_EQ(path.replace(L'\\', L'/'), 2);
  EXPECT_EQ(path.toUtf8(), "a/b/c");
}

TEST(CKtStringTest, CutsFindsAndUpperCases) {
  CKtString s("dimension");
  EXPECT_EQ(s.left(3).toUtf8(), "dim");
  // A length beyond the end gives the whole string.
  EXPECT_EQ(s.left(50).toUtf8(), "dimension");
  EXPECT_EQ(s.mid(3, 3).toUtf8(), "ens");
  // Positions count from 0, so the "s" of "sion" is at 5; -1 means not found.
  EXPECT_EQ(s.find(CKtString("sion")), 5);
  EXPECT_EQ(s.find(CKtString("x")), -1);
  EXPECT_EQ(s.makeUpper().toUtf8(), "DIMENSION");
  EXPECT_EQ((CKtString("a") + L"b" + CKtString("c")).toUtf8(), "abc");
  EXPECT_EQ((L"x" + CKtString("y")).toUtf8(), "xy");
}

}  // namespace
