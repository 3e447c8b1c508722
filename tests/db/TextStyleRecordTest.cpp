// Tests of text style records: the font-file test and the TrueType description's bits.
#include "DbTestSupport.h"

#include "db/OdDbTextStyleTableRecord.h"

#include <gtest/gtest.h>

namespace {

// Each test adds text styles to a new database and describes fonts through setFont, then opens the
// record again to read the result. One runs isShxFont over combinations of font file and typeface;
// the other checks the packed flag word in the "ACAD" extended data and that font() takes it apart
// again.
struct ShxCase {
  const char* id;
  const char* file;
  const char* typeface;  // TrueType description; empty for none
  bool shx;
};

TEST(TextStyleRecordTest, ShxFontsAreFontFilesWithoutATrueTypeDescription) {
  const ShxCase cases[] = {
      {"TXS-shx-lower", "romans.shx", "", true},
      {"TXS-shx-upper", "ROMANS.SHX", "", true},
      {"TXS-no-extension", "txt", "", true},
      {"TXS-empty-file", "", "", true},
      {"TXS-dot-in-folder-only", "fonts.d/romans", "", true},
      {"TXS-ttf-file", "arial.ttf", "", false},
      {"TXS-ttf-with-typeface", "arial.ttf", "Arial", false},
      {"TXS-typeface-only", "", "Arial", false},
      {"TXS-shx-file-with-typeface", "romans.shx", "Arial", false},
  };
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  int n = 0;
  for (const ShxCase& c : cases) {
    SCOPED_TRACE(c.id);
    // All cases share one database, so the counter gives each style its own name: S0, S1 and so
    // on.
    OdDbObjectId id = kt::test::addTextStyle(db, OdString::format("S%d", n++), c.file);
    if (*c.typeface) {
      // The write pointer ends with this block, so the record is closed before it is opened for
      // reading below.
      OdDbTextStyleTableRecordPtr w = id.openObject(OdDb::kForWrite);
      w->setFont(c.typeface, false, false, 0, 34);
    }
    OdDbTextStyleTableRecordPtr rec = id.openObject();
    EXPECT_EQ(rec->isShxFont(), c.shx);
  }
}

// The description's flag word: italic 0x01000000, bold 0x02000000, charset and pitch below.
TEST(TextStyleRecordTest, BoldAndItalicKeepTheirOwnBits) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId id = kt::test::addTextStyle(db, "T", "arial.ttf");
  {
    OdDbTextStyleTableRecordPtr w = id.openObject(OdDb::kForWrite);
    w->setFont("Arial", true, false, 0, 34);
  }
  OdDbTextStyleTableRecordPtr rec = id.openObject();
  OdResBufPtr rb = rec->xData("ACAD");
  ASSERT_FALSE(rb.isNull());
  int flags = 0;
  for (OdResBufPtr p = rb; !p.isNull(); p = p->next()) {
    // If the chain held several 32-bit integers, the last would win.
    if (p->restype() == OdResBuf::kDxfXdInteger32) flags = p->getInt32();
  }
  // Bold gives 0x02000000, pitch 34 is 0x22 and charset 0 adds nothing, which makes 0x02000022.
  EXPECT_EQ(static_cast<unsigned>(flags), 0x02000022u);
  OdString face;
  // The starting values are the opposite of what is expected, so an output that font() left
  // untouched would fail.
  bool bold = false, italic = true;
  int charset = -1, pitch = -1;
  rec->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(face, "Arial");
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(pitch, 34);
}

}  // namespace
