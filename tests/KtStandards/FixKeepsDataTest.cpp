// Fixes, renames and merges in every category keep what other programs stored on the
// records they touch: XDATA, extension dictionaries with their xrecords, ignore marks.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <set>
#include <sstream>

using namespace kt::test;

namespace {

/// One category of tests/data/keepdata: the record fixed in place, the one renamed (from,
/// to) and the one merged (from, into a record of the drawing that carries an ignore mark).
struct Category {
  const char* id;
  const char* dxfType;
  std::function<OdSmartPtr<CKtStdsPlugins>()> make;
  std::string fixed, renameFrom, renameTo, mergeFrom, mergeInto;
};

const std::vector<Category>& categories() {
  static const std::vector<Category> all = {
      {"KEEP-layers", "LAYER",
       [] { return OdSmartPtr<CKtStdsPlugins>(CKtLayerPluginImpl::createObject()); }, "WALL",
       "OLDWALL", "NEWWALL", "DUPWALL", "MAINWALL"},
      {"KEEP-linetypes", "LTYPE",
       [] { return OdSmartPtr<CKtStdsPlugins>(CKtLineStylePluginImpl::createObject()); }, "DASHED",
       "OLDDASH", "NEWDASH", "DUPDASH", "MAINDASH"},
      {"KEEP-textstyles", "STYLE",
       [] { return OdSmartPtr<CKtStdsPlugins>(CKtTextStylePluginImpl::createObject()); }, "NOTES",
       "OLDNOTES", "NEWNOTES", "DUPNOTES", "MAINNOTES"},
      {"KEEP-dimstyles", "DIMSTYLE",
       [] { return OdSmartPtr<CKtStdsPlugins>(CKtDimStylePluginImpl::createObject()); }, "DIMS",
       "OLDDIMS", "NEWDIMS", "DUPDIMS", "MAINDIMS"},
  };
  return all;
}

/// What describe_records.py prints of a record that kept the data it had as `original`.
std::string kept(const Category& c, const std::string& name, const std::string& original,
                 bool ignoreMark = false) {
  return std::string(c.dxfType) + " " + name + " OTHERAPP=keep-" + original +
         ",7 STDAPP=no XRECORD=payload-keep-" + original +
         " IGNORED=" + (ignoreMark ? "1,drafter" : "-");
}

/// The lines describe_records.py prints of a saved drawing ("ERROR: ..." when it failed).
std::set<std::string> describeSaved(OdDbDatabase* db, const std::string& dir) {
  std::string path = save(db, dir, "fixed.dxf");
  std::string script = readFile(sourcePath("tests/data/keepdata/describe_records.py"));
  std::istringstream out(runPython(script, path));
  std::set<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.insert(line);
  return lines;
}

OdSmartPtr<CKtStdsFix> candidateNamed(const Found& f, const std::string& name) {
  for (const OdSmartPtr<CKtStdsFix>& fix : f.fixes) {
    if (fix->fixObjectName().toUtf8() == name) return fix;
  }
  return OdSmartPtr<CKtStdsFix>();
}

}  // namespace

TEST(FixKeepsDataTest, FixRenameAndMergeKeepOtherProgramsDataInEveryCategory) {
  std::string dir = scratchDir("keepdata-all");
  const std::string standards = sourcePath("tests/data/keepdata/standards.dxf");
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(OdString(sourcePath("tests/data/keepdata/drawing.dxf")));
  std::size_t faultsBefore = odDbCheckIntegrity(db).size();
  for (const Category& c : categories()) {
    SCOPED_TRACE(c.id);
    OdSmartPtr<CKtStdsPlugins> check = c.make();
    std::set<std::string> fixedNames;
    for (const Found& f : runPlugin(*check, db, {standards})) {
      // The merge target's own violation is the one its user ignored.
      if (f.name == c.mergeInto) continue;
      OdSmartPtr<CKtStdsFix> fix = f.name == c.renameFrom  ? candidateNamed(f, c.renameTo)
                                   : f.name == c.mergeFrom ? candidateNamed(f, c.mergeInto)
                                   : f.recommended >= 0    ? f.fixes[f.recommended]
                                                           : OdSmartPtr<CKtStdsFix>();
      ASSERT_FALSE(fix.isNull()) << f.name;
      CKtString message;
      check->FixError(f.error, fix, message);
      EXPECT_EQ("", message.toUtf8()) << f.name;
      fixedNames.insert(f.name);
    }
    EXPECT_EQ((std::set<std::string>{c.fixed, c.renameFrom, c.mergeFrom}), fixedNames);
    // Every fix took: the category has nothing left to report.
    EXPECT_EQ("", describe(runPlugin(*check, db, {standards})));
    delete check.detach();
  }
  EXPECT_EQ(faultsBefore, odDbCheckIntegrity(db).size());

  std::set<std::string> lines = describeSaved(db, dir);
  EXPECT_TRUE(lines.count("audit 0")) << *lines.begin();
  for (const Category& c : categories()) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(lines.count(kept(c, c.fixed, c.fixed)));
    EXPECT_TRUE(lines.count(kept(c, c.renameTo, c.renameFrom)));
    EXPECT_TRUE(lines.count(kept(c, c.mergeInto, c.mergeInto, true)));
    for (const std::string& gone : {c.renameFrom, c.mergeFrom}) {
      for (const std::string& line : lines) {
        EXPECT_NE(0u, line.rfind(std::string(c.dxfType) + " " + gone + " ", 0)) << line;
      }
    }
  }
}

// A fix offered from a standards file that can no longer be read (the walk went on after
// the files changed): a check that needs the standards drawing refuses and says why, the
// others take the fix's own values; either way the record keeps its data.
TEST(FixKeepsDataTest, RenameFromAStandardsFileGoneKeepsTheRecordWhole) {
  struct Case {
    const char* id;
    std::size_t category;
    bool needsStandardsDrawing;
  };
  const Case cases[] = {
      {"GONE-layers", 0, false},
      {"GONE-linetypes", 1, true},
      {"GONE-textstyles", 2, false},
      {"GONE-dimstyles", 3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    const Category& c = categories()[k.category];
    std::string dir = scratchDir(std::string("keepdata-") + k.id);
    std::string gone = dir + "/gone.dxf";
    const std::string standards = sourcePath("tests/data/keepdata/standards.dxf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(standards), QString::fromStdString(gone)));
    OdDbDatabasePtr db =
        OdDbDatabase::readDxfFile(OdString(sourcePath("tests/data/keepdata/drawing.dxf")));
    OdSmartPtr<CKtStdsPlugins> check = c.make();
    Found rename{};
    for (const Found& f : runPlugin(*check, db, {gone})) {
      if (f.name == c.renameFrom) rename = f;
    }
    OdSmartPtr<CKtStdsFix> fix = candidateNamed(rename, c.renameTo);
    ASSERT_FALSE(fix.isNull());
    // The next pass forgets the file, which is then removed.
    runPlugin(*check, db, {standards});
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    CKtString message;
    check->FixError(rename.error, fix, message);
    rename = Found{};  // its error holds the check
    delete check.detach();
    EXPECT_EQ(k.needsStandardsDrawing, !message.isEmpty()) << message.toUtf8();
    if (k.needsStandardsDrawing) {
      EXPECT_NE(std::string::npos, message.toUtf8().find("gone.dxf")) << message.toUtf8();
    }
    std::set<std::string> lines = describeSaved(db, dir);
    EXPECT_TRUE(lines.count("audit 0"));
    const std::string& now = k.needsStandardsDrawing ? c.renameFrom : c.renameTo;
    EXPECT_TRUE(lines.count(kept(c, now, c.renameFrom))) << now;
  }
}
