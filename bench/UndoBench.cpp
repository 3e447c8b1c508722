// Times undo and redo of a fix that changes a big drawing, beside the fix: undoing must cost
// about what the fix did, and the undo journal must hold what the fix changed, not a copy.
//
//   kt_bench_undo DRAWING STANDARDS
//
// Every layer violation is fixed with its recommended candidate, else its first one (on the
// generated 100 MB drawing: 3,000 layers merged, nearly every entity re-pointed), once with
// undo off and once as one undo step; then the step is undone and redone, and each result is
// compared byte for byte with the save it must give.
#include "BenchClock.h"
#include "BenchFixes.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDatabaseReactor.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using kt::bench::Clock;
using kt::bench::since;
using kt::bench::peakMb;

// Told of every change by id, as ktcad's document, drawing view and live check are.
class ById : public OdDbDatabaseReactor {
 public:
  void addRef() const override {}
  void release() const override {}
  bool takesChangesById() const override { return true; }
  void entityModifiedById(const OdDbDatabase*, const OdDbObjectId&) override { ++told; }
  void objectModified(const OdDbDatabase*, const OdDbObject*) override { ++told; }
  long told = 0;
};

// Every layer violation fixed; the seconds it took.
double fixAll(OdDbDatabase* db, const std::string& standards, long& fixed) {
  OdSmartPtr<CKtStdsPlugins> plugin(CKtLayerPluginImpl::createObject());
  kt::bench::Violations v = kt::bench::findViolations(*plugin, db, standards);
  auto t = Clock::now();
  fixed = 0;
  for (std::size_t i = 0; i < v.errors.size(); ++i) {
    OdSmartPtr<CKtStdsFix> fix = kt::bench::candidateOf(*plugin, v, i);
    if (fix.isNull()) continue;
    CKtString message;
    plugin->FixError(v.errors[i], fix, message);
    ++fixed;
  }
  double seconds = since(t);
  v = kt::bench::Violations();
  delete plugin.detach();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kt_bench_undo DRAWING STANDARDS\n");
    return 2;
  }
  const std::string drawing = argv[1], standards = argv[2];
  long fixed = 0;
  double plain = 0;
  {
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawing));
    db->usersOf(db->getLayerZeroId());  // the users index, built before the fix as ktcad has it
    plain = fixAll(db.get(), standards, fixed);
  }
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawing));
  ById reactor;
  db->addReactor(&reactor);
  db->usersOf(db->getLayerZeroId());
  db->enableUndo(true);
  long before = peakMb();
  std::string original = db->writeDxf();
  db->beginUndoStep("VERIFYSTANDARDS");
  double journaled = fixAll(db.get(), standards, fixed);
  db->endUndoStep();
  std::size_t journal = db->undoMemory();
  std::string fixedBytes = db->writeDxf();

  auto t = Clock::now();
  bool undone = db->undo();
  double undo = since(t);
  bool undoSame = db->writeDxf() == original;
  t = Clock::now();
  bool redone = db->redo();
  double redo = since(t);
  bool redoSame = db->writeDxf() == fixedBytes;
  db->removeReactor(&reactor);

  std::printf("%ld layer violations fixed in %s\n", fixed, drawing.c_str());
  std::printf("%-36s %10s\n", "step", "seconds");
  std::printf("%-36s %10.3f\n", "fix all, undo off", plain);
  std::printf("%-36s %10.3f\n", "fix all as one undo step", journaled);
  std::printf("%-36s %10.3f  (%s)\n", "undo", undo,
              undone && undoSame ? "the save before, byte for byte" : "DIFFERS");
  std::printf("%-36s %10.3f  (%s)\n", "redo", redo,
              redone && redoSame ? "the save after, byte for byte" : "DIFFERS");
  std::printf("undo / fix: %.2f; journal %.1f MB (drawing %.1f MB); peak %ld MB (%ld before "
              "the fix); %ld changes told by id or object\n",
              undo / journaled, journal / 1e6, original.size() / 1e6, peakMb(), before,
              reactor.told);
  return undone && undoSame && redone && redoSame ? 0 : 1;
}
