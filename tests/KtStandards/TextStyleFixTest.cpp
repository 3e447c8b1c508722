// Fixing text style violations on drawings written by another program, R12 and R2018:
// merges, renames, a fix on the style itself, and a font style written back.
#include <gtest/gtest.h>

#include <map>

#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbTextEntities.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/dxf/DxfTag.h"
#include "kernel/CKtUtils.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "support/TextStyleFixtures.h"

using namespace kt::test;

namespace {

std::string nameOf(const OdDbObjectId& id) {
  OdDbSymbolTableRecordPtr r = OdDbSymbolTableRecord::cast(id.openObject());
  return r.isNull() ? std::string("?") : r->getName().utf8();
}

// The text style every text object names, by block: texts, multiline texts, attribute
// definitions, the attributes of block references ("ATTRIB"), and the styles a table
// names by name (7) and by handle (340, its content formats).
std::map<std::string, std::vector<std::string>> styleUses(OdDbDatabase* db) {
  std::map<std::string, std::vector<std::string>> out;
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    std::vector<std::string>& uses = out[btr->getName().utf8()];
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      if (auto t = OdDbText::cast(ent); !t.isNull()) uses.push_back(nameOf(t->textStyle()));
      if (auto m = OdDbMText::cast(ent); !m.isNull()) uses.push_back(nameOf(m->textStyle()));
      for (const OdDbObjectId& sub : ent->subEntityIds()) {
        if (auto a = OdDbAttribute::cast(sub.openObject()); !a.isNull()) {
          uses.push_back("ATTRIB " + nameOf(a->textStyle()));
        }
      }
      if (!OdDbTable::cast(ent).isNull()) {
        for (const kt::dxf::Tag& g : ent->tags()) {
          if (g.code == 7) uses.push_back("TABLE7 " + g.value);
          if (g.code == 340) {
            uses.push_back("TABLE340 " +
                           nameOf(db->getOdDbObjectId(OdDbHandle(OdString(g.value)))));
          }
        }
      }
    }
  }
  return out;
}

const char* const kEzdxfCheck =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "a = doc.audit()\n"
    "print('errors', len(a.errors))\n"
    "for s in doc.styles:\n"
    "  x = s.get_xdata('ACAD') if s.has_xdata('ACAD') else []\n"
    "  print('style', s.dxf.name, s.dxf.font, s.dxf.width, [v for c, v in x])\n";

class TextStyleFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratchDir(std::string("textstylefix-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtTextStylePluginImpl::createObject();
    standards = sourcePath("tests/data/textstyles/textstyle_standards.dxf");
  }
  void TearDown() override {
    found.clear();  // the violations refer to the plug-in
    delete plugin.detach();
  }

  static OdDbDatabasePtr fixture(const char* file) {
    return OdDbDatabase::readDxfFile(
        OdString(sourcePath(std::string("tests/data/textstyles/") + file)));
  }

  // Runs the check; the violation of style `name` with its candidates (null when none).
  const Found* violationOf(OdDbDatabasePtr db, const std::string& name) {
    found = runPlugin(*plugin, db, {standards});
    for (const Found& f : found) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }

  // Fixes the violation of `name` with the candidate named `candidate`.
  void fix(OdDbDatabasePtr db, const std::string& name, const std::string& candidate) {
    const Found* f = violationOf(db, name);
    ASSERT_NE(nullptr, f) << name;
    OdSmartPtr<CKtStdsFix> chosen;
    for (const auto& c : f->fixes) {
      if (c->fixObjectName().toUtf8() == candidate) chosen = c;
    }
    ASSERT_FALSE(chosen.isNull()) << candidate << " is not offered for " << name;
    CKtString message;
    plugin->FixError(f->error, chosen, message);
    EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
  }

  // After fixes: no fault, ezdxf reads the saved file without audit errors, and a second
  // check of the saved file reports none of `fixed`. Returns ezdxf's listing of styles.
  std::string checkSaved(OdDbDatabasePtr db, const std::vector<std::string>& fixed) {
    for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
    std::string path = save(db, dir, "fixed.dxf");
    std::string out = runPython(kEzdxfCheck, path);
    EXPECT_NE(std::string::npos, out.find("errors 0")) << out;
    OdDbDatabasePtr again = OdDbDatabase::readDxfFile(OdString(path));
    for (const OdString& f : odDbCheckIntegrity(again)) ADD_FAILURE() << "saved: " << f.c_str();
    std::string report = describe(runPlugin(*plugin, again, {standards}));
    for (const std::string& name : fixed) {
      EXPECT_EQ(std::string::npos, report.find(name + ":")) << report;
    }
    return out;
  }

  std::string dir, standards;
  std::vector<Found> found;
  OdSmartPtr<CKtTextStylePluginImpl> plugin;
};

const char* const kFiles[] = {"textstyle_merge_r12.dxf", "textstyle_merge_r2018.dxf"};

}  // namespace

TEST_F(TextStyleFixTest, PropertiesFixOnTheStyleItself) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    OdDbDatabasePtr db = fixture(file);
    OdDbObjectId a = styleId(db, "A");
    auto before = styleUses(db);
    fix(db, "A", "A");
    OdDbTextStyleTableRecordPtr rec = a.openObject();
    EXPECT_DOUBLE_EQ(1.0, rec->xScale());
    EXPECT_EQ(a, styleId(db, "A"));
    EXPECT_EQ(before, styleUses(db));
    EXPECT_EQ("OLD", nameOf(db->getTEXTSTYLE()));
    checkSaved(db, {"A"});
  }
}

TEST_F(TextStyleFixTest, RenameWhenTheStandardNameIsAbsent) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    OdDbDatabasePtr db = fixture(file);
    OdDbObjectId old = styleId(db, "RENAMEME");
    fix(db, "RENAMEME", "B");
    EXPECT_EQ(old, styleId(db, "B"));  // the same record, renamed
    EXPECT_TRUE(styleId(db, "RENAMEME").isNull());
    OdDbTextStyleTableRecordPtr b = old.openObject();
    EXPECT_EQ(OdString("romans.shx"), b->fileName());
    EXPECT_DOUBLE_EQ(2.5, b->textSize());
    auto uses = styleUses(db);
    EXPECT_NE(uses["*Model_Space"].end(),
              std::find(uses["*Model_Space"].begin(), uses["*Model_Space"].end(), "B"));
    checkSaved(db, {"B", "RENAMEME"});
  }
}

TEST_F(TextStyleFixTest, BoldWrittenIntoTheTrueTypeDescription) {
  OdDbDatabasePtr db = fixture("textstyle_merge_r2018.dxf");
  fix(db, "NOTES", "NOTES");
  OdDbTextStyleTableRecordPtr rec = styleId(db, "NOTES").openObject();
  OdString face;
  bool bold = false, italic = true;
  int charset = -1, pitch = -1;
  rec->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(OdString("Arial"), face);  // the standard's typeface for the same font file
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(34, pitch);
  EXPECT_EQ("Bold", CKtTextStylePluginImpl::fontStyleOf(*rec).toUtf8());
  std::string out = checkSaved(db, {"NOTES"});
  // ezdxf reads the description as written: typeface, then the flags with bold's bit.
  EXPECT_NE(std::string::npos, out.find("style NOTES arial.ttf 1.0 ['Arial', 33554466]")) << out;
}

// A fix that comes from no standards record this pass read (a stored one, say) still
// sets bold on a style known by its font file only: the typeface comes from the file.
TEST_F(TextStyleFixTest, BoldOnAStyleGivenByItsFontFileOnly) {
  OdDbDatabasePtr db = fixture("textstyle_merge_r2018.dxf");
  const Found* f = violationOf(db, "NOTES");
  ASSERT_NE(nullptr, f);
  ASSERT_LE(0, f->recommended);
  OdSmartPtr<CKtStdsFix> own = f->fixes[static_cast<unsigned>(f->recommended)];
  OdSmartPtr<CKtStdsFix> stored = CKtStdsFix::createObject();
  stored->setFixObjectName(own->fixObjectName());
  stored->setStandardsFile(CKtString(L"elsewhere.dws"));
  for (const auto& kv : f->error->properties())
    stored->addProperty(kv.first, own->property(kv.first));
  CKtString message;
  plugin->FixError(f->error, stored, message);
  OdDbTextStyleTableRecordPtr rec = styleId(db, "NOTES").openObject();
  OdString face;
  bool bold = false, italic = true;
  int charset = 0, pitch = 0;
  rec->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(OdString("arial"), face);
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  checkSaved(db, {"NOTES"});
}

// OLD is the current style and is used everywhere, and in R2018 dimension style KEEP
// names it (R12 dimension styles name no text style); GONE is used by texts only. Both
// merge into A, which the drawing has.
TEST_F(TextStyleFixTest, MergeRepointsEveryTextObjectAndPurgesWhatNothingUses) {
  struct Case {
    const char* file;
    bool oldKept;
  };
  for (const Case& c : {Case{"textstyle_merge_r12.dxf", false},
                        Case{"textstyle_merge_r2018.dxf", true}}) {
    SCOPED_TRACE(c.file);
    OdDbDatabasePtr db = fixture(c.file);
    OdDbObjectId old = styleId(db, "OLD"), gone = styleId(db, "GONE"), a = styleId(db, "A");
    auto expected = styleUses(db);
    for (auto& block : expected) {
      for (std::string& use : block.second) {
        for (const char* from : {"OLD", "GONE"}) {
          std::size_t at = use.rfind(from);
          if (at != std::string::npos && at + std::string(from).size() == use.size()) {
            use.replace(at, std::string::npos, "A");
          }
        }
      }
    }
    fix(db, "OLD", "A");
    fix(db, "GONE", "A");
    EXPECT_EQ(expected, styleUses(db));
    EXPECT_EQ(a, db->getTEXTSTYLE());
    OdDbTextStyleTableRecordPtr rec = a.openObject();
    EXPECT_DOUBLE_EQ(1.0, rec->xScale());
    // GONE had only texts: it goes.
    EXPECT_TRUE(styleId(db, "GONE").isNull());
    EXPECT_TRUE(gone.isErased());
    if (!c.oldKept) {
      EXPECT_TRUE(old.isErased());
      checkSaved(db, {"A", "GONE", "OLD"});
      continue;
    }
    ASSERT_EQ(old, styleId(db, "OLD"));
    OdDbObjectIdArray users = db->usersOf(old);
    ASSERT_EQ(1u, users.size());
    EXPECT_EQ("KEEP", nameOf(users[0]));
    const Found* again = violationOf(db, "OLD");
    ASSERT_NE(nullptr, again) << "the kept style is still non-standard";
    CKtString reason;
    EXPECT_TRUE(plugin->StillViolates(again->error, reason));
    checkSaved(db, {"A", "GONE"});
  }
}

// The TrueType description after a properties fix, when the fix changes the font file too.
TEST_F(TextStyleFixTest, TheDescriptionFollowsTheFontFile) {
  struct Case {
    const char* id;
    StyleSpec drawing, standard;
    const char* typeface;  // expected; empty for no description
    bool bold, italic;
  };
  const Case cases[] = {
      {"TXF-shx-standard-drops-description", {"T", "arial.ttf", "Arial", true},
       {"T", "romans.shx"}, "", false, false},
      {"TXF-new-file-brings-its-typeface", {"T", "arial.ttf", "Arial", true},
       {"T", "times.ttf", "Times New Roman", false, true}, "Times New Roman", false, true},
      {"TXF-same-file-keeps-typeface", {"T", "arial.ttf", "Arial Narrow"},
       {"T", "ARIAL.TTF", "Arial", true, true}, "Arial Narrow", true, true},
      {"TXF-normal-by-file-only-writes-nothing", {"T", "arial.ttf", "Arial", true},
       {"T", "verdana.ttf"}, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    standards = saveStyleStandards(dir, std::string(c.id) + ".dxf", {c.standard});
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    addStyles(db, {c.drawing});
    fix(db, "T", "T");
    OdDbTextStyleTableRecordPtr rec = styleId(db, "T").openObject();
    OdString face;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    rec->font(face, bold, italic, charset, pitch);
    EXPECT_EQ(OdString(c.typeface), face);
    EXPECT_EQ(c.bold, bold);
    EXPECT_EQ(c.italic, italic);
    EXPECT_EQ(std::string::npos, describe(runPlugin(*plugin, db, {standards})).find("T:"));
  }
}

// Every value the standard has reaches the style: flags, reals, big font and the annotative
// state; the oblique angle is radians in the record and degrees in the file.
TEST_F(TextStyleFixTest, EveryValueIsWrittenAsTheStandardHasIt) {
  StyleSpec standard{"T", "romans.shx"};
  standard.bigFont = "bigfont.shx";
  standard.height = 2.5;
  standard.width = 0.8;
  standard.obliqueRadians = 0.2617993877991494;  // 15 degrees
  standard.upsideDown = standard.vertical = standard.backwards = true;
  standard.annotative = standard.matchOrientation = true;
  standards = saveStyleStandards(dir, "all-values.dxf", {standard});
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  addStyles(db, {{"T", "txt"}});
  fix(db, "T", "T");
  OdDbTextStyleTableRecordPtr rec = styleId(db, "T").openObject();
  EXPECT_EQ(OdString("bigfont.shx"), rec->bigFontFileName());
  EXPECT_DOUBLE_EQ(2.5, rec->textSize());
  EXPECT_DOUBLE_EQ(0.8, rec->xScale());
  EXPECT_NEAR(0.2617993877991494, rec->obliquingAngle(), 1e-12);
  EXPECT_TRUE(rec->isUpsideDown() && rec->isVertical() && rec->isBackwards());
  bool orientation = false;
  EXPECT_TRUE(CKtObjectAnnotationContext::IsAnnotative(rec->objectId(), &orientation));
  EXPECT_TRUE(orientation);
  rec.release();
  std::string path = save(db, dir, "fixed.dxf");
  EXPECT_EQ("15.0 errors 0\n",
            runPython("import sys, ezdxf\n"
                      "doc = ezdxf.readfile(sys.argv[1])\n"
                      "print(round(doc.styles.get('T').dxf.oblique, 9), 'errors',"
                      " len(doc.audit().errors))\n",
                      path));
  checkSaved(db, {"T"});
}
