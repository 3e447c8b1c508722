// Tests of colour values: indices, methods, whole-colour equality and display names.
#include "db/OdCmColor.h"

#include <gtest/gtest.h>

namespace {

using namespace OdCmEntityColor;

// A colour here is a method together with an index, an RGB value or names, and the tests look at
// it from each side. Indices turn into methods and back, true colours into the nearest palette
// entry, and whole colours into display names and packed 32-bit words. Equality takes in the
// method and the names, so two colours that look alike on screen may still differ. The palette
// functions lookUpRGB and lookUpACI are checked against each other across the entries 1 to 255.
TEST(OdCmColorTest, IndicesMapToTheirMethods) {
  struct Case {
    int16_t index;
    ColorMethod method;
  };
  const Case cases[] = {
      {0, kByBlock}, {256, kByLayer}, {257, kNone}, {1, kByACI}, {7, kByACI}, {255, kByACI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    OdCmColor color = OdCmColor::fromIndex(c.index);
    EXPECT_EQ(color.colorMethod(), c.method);
    EXPECT_EQ(color.colorIndex(), c.index);
  }
  EXPECT_EQ(OdCmColor().colorIndex(), 256) << "a default colour is by layer";
  EXPECT_EQ(OdCmColor(kForeground).colorIndex(), 7);
  EXPECT_EQ(OdCmColor(kByBlock).colorIndex(), 0);
}

TEST(OdCmColorTest, ATrueColourGivesTheNearestIndex) {
  EXPECT_EQ(OdCmColor::fromRGB(255, 0, 0).colorIndex(), 1);
  EXPECT_EQ(OdCmColor::fromRGB(254, 1, 0).colorIndex(), 1);
  EXPECT_EQ(OdCmColor::fromRGB(0, 0, 255).colorIndex(), 5);
  // The shades of the palette DXF readers assume: 10..249 in steps of 255, 165, 127, 76, 38.
  struct Nearest {
    uint8_t r, g, b;
    int16_t index;
  };
  const Nearest nearest[] = {{10, 20, 200, 172}, {165, 0, 0, 12},   {160, 80, 80, 13},
                             {76, 38, 0, 36},    {127, 95, 63, 35}, {100, 100, 100, 251},
                             {200, 200, 200, 254}};
  // Take 10,20,200: entry 172 is 0,0,165 and differs by 10, 20 and 35, while pure blue differs by
  // 10, 20 and 55, so 172 is nearer.
  for (const Nearest& n : nearest) {
    SCOPED_TRACE(testing::Message() << int(n.r) << "," << int(n.g) << "," << int(n.b));
    EXPECT_EQ(OdCmColor::fromRGB(n.r, n.g, n.b).colorIndex(), n.index);
  }
  EXPECT_EQ(lookUpRGB(172), 0x0000A5u);
  OdCmColor c = OdCmColor::fromRGB(12, 34, 56);
  EXPECT_TRUE(c.isByColor());
  EXPECT_EQ(c.red(), 12);
  EXPECT_EQ(c.green(), 34);
  EXPECT_EQ(c.blue(), 56);
  // Red is the high byte: 12, 34 and 56 are 0C, 22 and 38 in hex.
  EXPECT_EQ(c.rgb(), 0x0C2238u);
  // An index's RGB is its palette entry.
  EXPECT_EQ(OdCmColor::fromIndex(1).rgb(), 0xFF0000u);
  EXPECT_EQ(OdCmEntityColor::lookUpRGB(7), 0xFFFFFFu);
  // Index 0 is left out, as it means by block and is not a palette colour.
  for (int i = 1; i <= 255; ++i) {
    uint32_t rgb = lookUpRGB(i);
    // Takes red, green and blue out of the 0xRRGGBB value before looking for the nearest entry.
    int16_t back = lookUpACI(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    // Entries may repeat (7 and 255 are both white): the nearest has the same RGB.
    EXPECT_EQ(lookUpRGB(back), rgb) << i;
  }
}

TEST(OdCmColorTest, EqualityComparesTheWholeColour) {
  struct Case {
    const char* id;
    OdCmColor a, b;
    bool equal;
  };
  OdCmColor book = OdCmColor::fromRGB(1, 2, 3);
  // Setting the names leaves the RGB at 1,2,3, so in the table below just the names set this
  // colour apart from the plain one.
  book.setNames("Blue 5", "GUIDE");
  // Some unequal pairs would match on a single property: index 1 has the RGB 255,0,0, and the
  // foreground colour reports index 7. The method keeps them apart.
  const Case cases[] = {
      {"EQ-same-index", OdCmColor::fromIndex(3), OdCmColor::fromIndex(3), true},
      {"EQ-other-index", OdCmColor::fromIndex(3), OdCmColor::fromIndex(4), false},
      {"EQ-index-vs-its-rgb", OdCmColor::fromIndex(1), OdCmColor::fromRGB(255, 0, 0), false},
      {"EQ-bylayer-vs-byblock", OdCmColor(kByLayer), OdCmColor(kByBlock), false},
      {"EQ-same-rgb", OdCmColor::fromRGB(1, 2, 3), OdCmColor::fromRGB(1, 2, 3), true},
      {"EQ-book-vs-plain-rgb", book, OdCmColor::fromRGB(1, 2, 3), false},
      {"EQ-foreground-vs-7", OdCmColor(kForeground), OdCmColor::fromIndex(7), false},
      {"EQ-none-vs-bylayer", OdCmColor(kNone), OdCmColor(kByLayer), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Both operators are tested, so that one cannot be changed without the other.
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(OdCmColorTest, DisplayNamesAreStable) {
  const char* const named[] = {"red", "yellow", "green", "cyan", "blue", "magenta", "white"};
  for (int16_t i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    // The names start at index 1 and the array at 0, hence the shift by one.
    EXPECT_EQ(OdCmColor::fromIndex(i).colorNameForDisplay(), named[i - 1]);
  }
  // From 8 on an index has no name of its own and is shown as its number; 8 and 255 are the two
  // ends.
  for (int16_t i : {8, 9, 10, 100, 249, 250, 255}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(OdCmColor::fromIndex(i).colorNameForDisplay(), OdString::format("%d", i));
  }
  EXPECT_EQ(OdCmColor(kByLayer).colorNameForDisplay(), "ByLayer");
  EXPECT_EQ(OdCmColor(kByBlock).colorNameForDisplay(), "ByBlock");
  EXPECT_EQ(OdCmColor(kForeground).colorNameForDisplay(), "Foreground");
  EXPECT_EQ(OdCmColor(kNone).colorNameForDisplay(), "None");
  EXPECT_EQ(OdCmColor::fromRGB(10, 20, 30).colorNameForDisplay(), "10,20,30");
  OdCmColor book = OdCmColor::fromRGB(1, 2, 3);
  book.setNames("Blue 5", "GUIDE");
  // The order turns round: setNames takes the colour first and the book second, while the display
  // puts the book before the $.
  EXPECT_EQ(book.colorNameForDisplay(), "GUIDE$Blue 5");
}

TEST(OdCmColorTest, PackedColourWordsRoundTrip) {
  const OdCmColor colours[] = {OdCmColor(kByLayer), OdCmColor(kByBlock), OdCmColor::fromIndex(42),
                               OdCmColor::fromRGB(54, 117, 66), OdCmColor(kNone)};
  for (const OdCmColor& c : colours) {
    SCOPED_TRACE(c.colorNameForDisplay().c_str());
    OdCmColor back;
    // back starts as by layer, so the word alone has to bring over both the method and the value.
    back.setColor(c.color());
    EXPECT_EQ(back, c);
  }
  // The top byte is the method and the rest the RGB: 54, 117 and 66 are 36, 75 and 42 in hex.
  EXPECT_EQ(OdCmColor::fromRGB(54, 117, 66).color(), 0xC2367542u);
  // An index colour has another top byte, C3, which is how setColor can tell an index from an RGB
  // value.
  EXPECT_EQ(OdCmColor::fromIndex(1).color() >> 24, 0xC3u);
}

}  // namespace
