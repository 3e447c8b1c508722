// Times the dimension style check and its fix: 500 drawing styles against a standards file
// with 500, and 500 merges in a drawing of 500,000 entities (50,000 of them dimensions),
// beside the time of reading and saving that drawing.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The dimensions are counted within the entities, leaving 450,000 lines. Names are built with
// three digits and the first check splits the styles into halves, so kStyles should stay even and
// at most 1000.
constexpr int kStyles = 500;
constexpr int kEntities = 500000;
constexpr int kDimensions = 50000;

double seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

OdDbObjectId addStyle(OdDbDatabase* db, const OdString& name, double arrow) {
  OdSmartPtr<OdDbSymbolTable> t = db->getDimStyleTableId().openObject(OdDb::kForWrite);
  OdDbDimStyleTableRecordPtr s = OdDbDimStyleTableRecord::createObject();
  s->setName(name);
  OdDbObjectId id = t->add(s);
  s->setDimasz(arrow);
  return id;
}

// Standards: S000..S499 with 2.5 arrows.
std::string writeStandards(const std::string& dir) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  for (int i = 0; i < kStyles; ++i) addStyle(db, OdString::format("S%03d", i), 2.5);
  std::string path = dir + "/bench-dimstyles-standards.dxf";
  db->writeDxfFile(OdString(path));
  return path;
}

// The two vectors run in parallel: fixes[i] holds the candidates offered for errors[i], and
// violations equals the length of both. Times are in seconds.
struct Pass {
  int violations = 0;
  double setup = 0, walk = 0;
  std::vector<OdSmartPtr<CKtStdsError>> errors;
  std::vector<OdArray<OdSmartPtr<CKtStdsFix>>> fixes;
};

// One verification pass as the manager runs it, candidates included.
Pass check(CKtDimStylePluginImpl& plugin, OdDbDatabasePtr db, const std::string& standards) {
  Pass p;
  auto t0 = std::chrono::steady_clock::now();
  // Both checks in main share one plugin object, so every pass starts by clearing it. The clearing
  // counts towards the setup time.
  plugin.Clear();
  plugin.SetContext(OdArray<OdDbObjectId>(), true);
  plugin.SetupForAudit(db, CKtString(), {CKtString("s.dxf")}, {CKtString(standards.c_str())});
  p.setup = seconds(t0);
  auto t1 = std::chrono::steady_clock::now();
  for (plugin.Start(OdSmartPtr<CKtStdsError>()); !plugin.Done(); plugin.Next()) {
    // Declared inside the loop so that each violation starts with an empty list. The recommended
    // index is received but not kept, because main picks a candidate by name.
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int rec = -1;
    p.errors.push_back(plugin.GetError());
    plugin.GetAllFixes(p.errors.back(), fixes, rec);
    p.fixes.push_back(fixes);
    ++p.violations;
  }
  p.walk = seconds(t1);
  return p;
}

// Builds an aligned dimension directly from DXF groups, measuring 10 units from x to x + 10: for x
// = 7 the points 13 and 14 lie at 7 and 17. The object is returned after being appended, so that
// the caller can replace the "Standard" style named in group 3.
OdDbEntityPtr makeDimension(OdDbBlockTableRecord& space, double x) {
  OdDbEntityPtr d = OdDbEntity::cast(OdDbDimension::desc()->create());
  std::string xs = std::to_string(x), xe = std::to_string(x + 10);
  // The order matters: each 100 marker opens a subclass part and the groups after it belong to
  // that part. The 33 in group 70 is 32 + 1, where 1 is the aligned type and so fits the last
  // marker.
  d->tags() = {kt::dxf::Tag(0, "DIMENSION"), kt::dxf::Tag(5, "0"), kt::dxf::Tag(330, "0"),
               kt::dxf::Tag(100, "AcDbEntity"), kt::dxf::Tag(8, "0"),
               kt::dxf::Tag(100, "AcDbDimension"), kt::dxf::Tag(3, "Standard"),
               kt::dxf::Tag(10, xs), kt::dxf::Tag(20, "5.0"), kt::dxf::Tag(30, "0.0"),
               kt::dxf::Tag(11, xs), kt::dxf::Tag(21, "6.0"), kt::dxf::Tag(31, "0.0"),
               kt::dxf::Tag(70, "33"), kt::dxf::Tag(1, ""),
               kt::dxf::Tag(100, "AcDbAlignedDimension"), kt::dxf::Tag(13, xs),
               kt::dxf::Tag(23, "0.0"), kt::dxf::Tag(33, "0.0"), kt::dxf::Tag(14, xe),
               kt::dxf::Tag(24, "0.0"), kt::dxf::Tag(34, "0.0")};
  space.appendOdDbEntity(d);
  return d;
}

// 500 styles D000..D499 used by 100 dimensions each, their standard namesakes S000..S499
// present too, and lines up to 500,000 entities.
std::string writeBigDrawing(const std::string& dir) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Holds the ids of the D styles alone, in order, so that used[i] is the style named D plus i.
  std::vector<OdDbObjectId> used;
  for (int i = 0; i < kStyles; ++i) {
    used.push_back(addStyle(db, OdString::format("D%03d", i), 3.0));
    addStyle(db, OdString::format("S%03d", i), 2.5);
  }
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (int i = 0; i < kDimensions; ++i) {
    OdDbDimensionPtr d = OdDbDimension::cast(makeDimension(*space, i));
    // The remainder deals the styles out in turn: dimensions 0, 500, 1000 and so on up to 49,500
    // get D000, which makes 100 for each style.
    d->setDimensionStyle(used[static_cast<std::size_t>(i % kStyles)]);
  }
  // Counting on from kDimensions makes the total kEntities rather than the sum of both. The x
  // values repeat from 0 to 999.
  for (int i = kDimensions; i < kEntities; ++i) {
    OdDbEntityPtr line = OdDbEntity::createObject();
    std::string x = std::to_string(i % 1000);
    line->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"), kt::dxf::Tag(330, "0"),
                    kt::dxf::Tag(100, "AcDbEntity"), kt::dxf::Tag(8, "0"),
                    kt::dxf::Tag(100, "AcDbLine"), kt::dxf::Tag(10, x), kt::dxf::Tag(20, "0.0"),
                    kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, x), kt::dxf::Tag(21, "1.0"),
                    kt::dxf::Tag(31, "0.0")};
    space->appendOdDbEntity(line);
  }
  // Lets go of the model space, opened for writing, before the database is saved.
  space.release();
  std::string path = dir + "/bench-dimstyles-drawing.dxf";
  db->writeDxfFile(OdString(path));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  std::string standards = writeStandards(dir);
  OdSmartPtr<CKtDimStylePluginImpl> plugin = CKtDimStylePluginImpl::createObject();

  // Check: half the drawing's styles differ from their namesakes, half have no namesake.
  {
    // The braces end the lifetime of this small drawing and its pass before the large drawing is
    // built.
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    for (int i = 0; i < kStyles / 2; ++i) addStyle(db, OdString::format("S%03d", i), 3.0);
    for (int i = 0; i < kStyles / 2; ++i) addStyle(db, OdString::format("M%03d", i), 2.5);
    Pass p = check(*plugin, db, standards);
    std::printf("check: %d drawing styles against %d standards styles\n", kStyles, kStyles);
    // Seconds become microseconds per drawing style: a walk of 0.05 s over 500 styles prints as
    // 100 us.
    std::printf("  setup %.3f s, detection with candidates %.3f s (%.0f us per style), "
                "%d violations\n\n", p.setup, p.walk, p.walk * 1e6 / kStyles, p.violations);
  }

  // Fix: every D style merged into its S namesake, its 100 dimensions moved.
  std::string path = writeBigDrawing(dir);
  auto t0 = std::chrono::steady_clock::now();
  // The drawing is read back from its file instead of being kept from writeBigDrawing, so that
  // reading can be timed and the fixes work on a loaded database.
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
  double read = seconds(t0);
  Pass p = check(*plugin, db, standards);
  auto t1 = std::chrono::steady_clock::now();
  int fixed = 0, failed = 0;
  for (std::size_t i = 0; i < p.errors.size(); ++i) {
    CKtString name = p.errors[i]->objectName();
    // Violations on other styles are left alone, so that the count and the time cover the D
    // styles.
    if (name.toUtf8()[0] != 'D') continue;
    // Swaps the first letter and keeps the number: D042 is to become S042.
    CKtString target(("S" + name.toUtf8().substr(1)).c_str());
    OdSmartPtr<CKtStdsFix> fix;
    // The merge target is found by name among the candidates collected during the check. The
    // pointer stays null if none has that name.
    for (const auto& f : p.fixes[i]) {
      if (f->fixObjectName() == target) fix = f;
    }
    CKtString message;
    plugin->FixError(p.errors[i], fix, message);
    // An empty message counts as a fix made; text in it counts as a refusal.
    if (message.isEmpty()) ++fixed;
    else ++failed;
  }
  // Covers choosing the candidate by name as well as FixError, but not gathering the candidates,
  // which the check's walk time includes.
  double fix = seconds(t1);
  auto t2 = std::chrono::steady_clock::now();
  std::string out = dir + "/bench-dimstyles-fixed.dxf";
  db->writeDxfFile(OdString(out));
  double save = seconds(t2);
  // Counts D styles still in the table after the fixes. When every merge succeeds this is 0, with
  // 500 fixed and 50,000 dimensions moved.
  int left = 0;
  OdSmartPtr<OdDbSymbolTable> t = db->getDimStyleTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    if (it->getRecord()->getName().utf8()[0] == 'D') ++left;
  }
  // The walk below is not timed: it only shows that every dimension moved.
  int moved = 0;
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
    OdDbDimensionPtr d = OdDbDimension::cast(it->entity());
    // The cast gives null for the lines, which are skipped.
    if (d.isNull()) continue;
    OdDbSymbolTableRecordPtr st = OdDbSymbolTableRecord::cast(d->dimensionStyle().openObject());
    if (!st.isNull() && st->getName().utf8()[0] == 'S') ++moved;
  }
  std::printf("fix: %d styles merged in a drawing of %d entities (%d dimensions)\n", kStyles,
              kEntities, kDimensions);
  std::printf("  %-28s %10s\n", "step", "seconds");
  std::printf("  %-28s %10.3f\n", "read the drawing", read);
  std::printf("  %-28s %10.3f\n", "check (setup and walk)", p.setup + p.walk);
  std::printf("  %-28s %10.3f  (%.2f ms per fix)\n", "fix 500 styles", fix, fix * 1e3 / kStyles);
  std::printf("  %-28s %10.3f\n", "save the drawing", save);
  std::printf("  %d fixed, %d refused, %d old styles left, %d dimensions on standard styles\n",
              fixed, failed, left, moved);
  // The order matters: the pass holds smart pointers to errors and fixes obtained from the plugin,
  // so they go first. Then detach takes the plugin away from its smart pointer, which would
  // otherwise release an already deleted object when main ends.
  p = Pass();
  plugin->Clear();
  delete plugin.detach();
  for (const std::string& f : {standards, path, out}) ::unlink(f.c_str());
  return 0;
}
