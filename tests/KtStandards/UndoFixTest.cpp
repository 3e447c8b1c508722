// Fixes of all four categories undone: every check fixes every violation of the fixtures of
// the checks and of the foreign drawings, each category as one step; undoing the steps one
// by one gives back, byte for byte, what a save wrote before each, and redoing them what it
// wrote after.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/OdError.h"
#include "support/PluginRun.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>
#include <string>
#include <vector>

using namespace kt::test;

namespace {

struct Category {
  const char* name;
  OdSmartPtr<CKtStdsPlugins> (*make)();
};

template <class T>
OdSmartPtr<CKtStdsPlugins> check() {
  return OdSmartPtr<CKtStdsPlugins>(T::createObject());
}

const Category kCategories[] = {{"Dimension Styles", &check<CKtDimStylePluginImpl>},
                                {"Layers", &check<CKtLayerPluginImpl>},
                                {"Line Styles", &check<CKtLineStylePluginImpl>},
                                {"Text Styles", &check<CKtTextStylePluginImpl>}};

std::vector<std::string> drawings() {
  std::vector<std::string> out = {
      sourcePath("tests/data/layerfix/drawing.dxf"),
      sourcePath("tests/data/linestyles/plan-r12.dxf"),
      sourcePath("tests/data/linestyles/plan-r2018.dxf"),
      sourcePath("tests/data/textstyles/textstyle_merge_r12.dxf"),
      sourcePath("tests/data/textstyles/textstyle_merge_r2018.dxf"),
      sourcePath("tests/data/db/dimstyle_users_r12.dxf"),
      sourcePath("tests/data/db/dimstyle_xdata_r2000.dxf"),
      sourcePath("data/samples/office-drawing.dxf")};
  QDir corpus(QString::fromStdString(sourcePath("tests/data/corpus")));
  for (const QString& sub : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QDir d(corpus.filePath(sub));
    for (const QString& name : d.entryList({"*.dxf", "*.DXF"}, QDir::Files, QDir::Name)) {
      out.push_back(d.filePath(name).toStdString());
    }
  }
  return out;
}

// Where two saves part: the line number and both lines; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return std::string();
  QStringList x = QString::fromStdString(a).split('\n'), y = QString::fromStdString(b).split('\n');
  int i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
  return "line " + std::to_string(i + 1) + ": \"" + x.value(i).toStdString() + "\" then \"" +
         y.value(i).toStdString() + "\"";
}

}  // namespace

TEST(UndoFixTest, FixesOfEveryCategoryUndoToTheBytesBeforeAndRedoToThoseAfter) {
  const std::vector<std::string> standards = {
      sourcePath("tests/data/layerfix/standards.dxf"),
      sourcePath("data/samples/office-standards.dxf"),
      sourcePath("tests/data/linestyles/office-linetypes.dxf"),
      sourcePath("tests/data/textstyles/textstyle_standards.dxf"),
      sourcePath("tests/data/db/dimstyle_users_r2018.dxf")};
  std::map<std::string, int> fixedPerCategory;
  for (const std::string& path : drawings()) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr db;
    try {
      db = OdDbDatabase::readDxfFile(OdString(path));
    } catch (const OdError&) {
      continue;  // the damaged ones of the corpus
    }
    db->enableUndo(true);
    std::vector<std::string> saves{db->writeDxf()};
    for (const Category& category : kCategories) {
      OdSmartPtr<CKtStdsPlugins> plugin = category.make();
      db->beginUndoStep(category.name);
      for (const Found& f : runPlugin(*plugin, db, standards)) {
        if (f.fixes.empty()) continue;
        int pick = f.recommended >= 0 ? f.recommended : 0;
        CKtString message;
        plugin->FixError(f.error, f.fixes[static_cast<unsigned>(pick)], message);
        ++fixedPerCategory[category.name];
      }
      db->endUndoStep();
      delete plugin.detach();
      // A step that changed objects to what they were already is a step all the same.
      if (db->undoSteps() == static_cast<int>(saves.size())) saves.push_back(db->writeDxf());
    }
    ASSERT_EQ(db->undoSteps(), static_cast<int>(saves.size()) - 1);
    for (std::size_t i = saves.size() - 1; i > 0; --i) {
      SCOPED_TRACE("undone down to step " + std::to_string(i - 1));
      ASSERT_TRUE(db->undo());
      EXPECT_EQ(firstDifference(saves[i - 1], db->writeDxf()), "");
    }
    for (std::size_t i = 1; i < saves.size(); ++i) {
      SCOPED_TRACE("redone up to step " + std::to_string(i));
      ASSERT_TRUE(db->redo());
      EXPECT_EQ(firstDifference(saves[i], db->writeDxf()), "");
    }
  }
  for (const Category& category : kCategories) {
    EXPECT_GT(fixedPerCategory[category.name], 0) << category.name << " had something to fix";
  }
}
