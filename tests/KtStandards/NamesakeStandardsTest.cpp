// A standards file with two records whose names differ only in letter case: the fault is
// told once, and a fix takes the record the user chose, not the first of that name.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "support/DimStyleFixtures.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "support/TextStyleFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

using namespace kt::test;

namespace {

struct Category {
  const char* id;
  std::function<OdSmartPtr<CKtStdsPlugins>()> make;
  /// Adds a record of the category whose values are told apart by `variant`.
  std::function<void(OdDbDatabase*, const std::string&, int)> add;
};

const Category kCategories[] = {
    {"NAMESAKE-layers",
     [] { return OdSmartPtr<CKtStdsPlugins>(CKtLayerPluginImpl::createObject()); },
     [](OdDbDatabase* db, const std::string& name, int v) {
       OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
       OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
       layer->setName(OdString(name));
       layer->setColor(OdCmColor::fromIndex(static_cast<int16_t>(v)));
       t->add(layer);
     }},
    {"NAMESAKE-linetypes",
     [] { return OdSmartPtr<CKtStdsPlugins>(CKtLineStylePluginImpl::createObject()); },
     [](OdDbDatabase* db, const std::string& name, int v) { addLinetype(db, name, 0.25 * v); }},
    {"NAMESAKE-textstyles",
     [] { return OdSmartPtr<CKtStdsPlugins>(CKtTextStylePluginImpl::createObject()); },
     [](OdDbDatabase* db, const std::string& name, int v) {
       StyleSpec spec;
       spec.name = name;
       spec.height = 0.5 * v;
       addStyles(db, {spec});
     }},
    {"NAMESAKE-dimstyles",
     [] { return OdSmartPtr<CKtStdsPlugins>(CKtDimStylePluginImpl::createObject()); },
     [](OdDbDatabase* db, const std::string& name, int v) {
       addDimStyle(db, {name, {{"DIMASZ", 0.5 * v}}});
     }},
};

/// A standards file holding "Shared" (variant 1) and "SHARED" (variant 2). Tables refuse
/// a second name of one key, so the file says it as another program wrote it.
std::string namesakeStandards(const Category& c, const std::string& dir) {
  OdDbDatabasePtr s = makeDrawing({});
  c.add(s, "Shared", 1);
  c.add(s, "SHAREX", 2);
  std::string text = s->writeDxf();
  for (std::size_t at = text.find("\nSHAREX\n"); at != std::string::npos;
       at = text.find("\nSHAREX\n", at)) {
    text.replace(at, 8, "\nSHARED\n");
  }
  std::string path = dir + "/namesakes.dxf";
  writeFile(path, text);
  return path;
}

}  // namespace

TEST(NamesakeStandardsTest, TheFaultIsToldOnceAndAFixTakesTheChosenNamesake) {
  for (const Category& c : kCategories) {
    SCOPED_TRACE(c.id);
    std::string dir = scratchDir(std::string("namesakes-") + c.id);
    std::string standards = namesakeStandards(c, dir);
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    OdDbDatabasePtr db = makeDrawing({});
    c.add(db, "shared", 3);
    OdSmartPtr<CKtStdsPlugins> check = c.make();
    std::vector<Found> found = runPlugin(*check, db, {standards});
    // A second pass (another drawing of the run) tells nothing new.
    runPlugin(*check, db, {standards});
    found = runPlugin(*check, db, {standards});
    ASSERT_EQ(1u, log.size()) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains("namesakes.dxf")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("\"Shared\"") && log[0].contains("\"SHARED\""))
        << log[0].toStdString();

    const Found* shared = nullptr;
    for (const Found& f : found) {
      if (f.name == "shared") shared = &f;
    }
    ASSERT_NE(nullptr, shared);
    EXPECT_FALSE(shared->nameViolation);
    unsigned second = 0;
    for (unsigned i = 0; i < shared->fixes.size(); ++i) {
      if (shared->fixes[i]->fixObjectName().toUtf8() == "SHARED") second = i;
    }
    ASSERT_EQ("SHARED", shared->fixes[second]->fixObjectName().toUtf8());
    std::vector<std::string> preview = previewRows(*check, *shared, second);
    ASSERT_FALSE(preview.empty());
    CKtString message;
    check->FixError(shared->error, shared->fixes[second], message);
    EXPECT_EQ("", message.toUtf8());
    // Now the record is the second namesake: nothing of its preview is left to change, and
    // the first (which the check compares with) still differs.
    bool sawFirst = false;
    for (const Found& f : runPlugin(*check, db, {standards})) {
      for (unsigned i = 0; i < f.fixes.size(); ++i) {
        std::string name = f.fixes[i]->fixObjectName().toUtf8();
        if (name == "SHARED") {
          EXPECT_TRUE(previewRows(*check, f, i).empty());
        }
        if (name != "Shared") continue;
        sawFirst = true;
        EXPECT_FALSE(previewRows(*check, f, i).empty());
      }
    }
    EXPECT_TRUE(sawFirst);
    GetKtSystemServices()->setMessageSink(nullptr);
    found.clear();
    delete check.detach();
  }
}
