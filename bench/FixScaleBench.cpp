// Times fixing every violation of one check in a big drawing, beside reading, checking and
// saving it: a fix must cost in proportion to what it touches, not to the drawing.
//
//   kt_bench_fix DRAWING STANDARDS [--category NAME] [--extra-linetypes N] [--limit N]
//
// --extra-linetypes N adds N line styles that no standards file has and spreads them over the
// drawing's entities before anything is timed (the generated drawings have few of their own).
#include "BenchClock.h"
#include "BenchFixes.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLinetypeTableRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kt::bench::Clock;
using kt::bench::since;
using kt::bench::peakMb;

const std::map<std::string, std::function<OdSmartPtr<CKtStdsPlugins>()>> kChecks = {
    {"Layers", [] { return OdSmartPtr<CKtStdsPlugins>(CKtLayerPluginImpl::createObject()); }},
    {"Line Styles", [] { return OdSmartPtr<CKtStdsPlugins>(CKtLineStylePluginImpl::createObject()); }},
    {"Text Styles", [] { return OdSmartPtr<CKtStdsPlugins>(CKtTextStylePluginImpl::createObject()); }},
};

void addLinetypes(OdDbDatabase* db, int n) {
  std::vector<OdDbObjectId> ids;
  {
    OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject(OdDb::kForWrite);
    for (int i = 0; i < n; ++i) {
      OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
      lt->setName(OdString::format("BENCH_LT_%05d", i));
      OdDbLinetypeDash d, g;
      d.length = 1.0 + i % 7;
      g.length = -0.5;
      lt->setDashes({d, g});
      ids.push_back(t->add(lt));
    }
  }
  long k = 0;
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step(), ++k) {
      if (k % 7 != 0) continue;
      OdDbEntityPtr ent = e->entity(OdDb::kForWrite);
      ent->setLinetype(ids[static_cast<std::size_t>(k / 7) % ids.size()], false);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kt_bench_fix DRAWING STANDARDS [--category NAME] "
                         "[--extra-linetypes N] [--limit N]\n");
    return 2;
  }
  std::string drawingPath = argv[1], standards = argv[2], category = "Layers";
  int extraLinetypes = 0;
  long limit = -1;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--category")) category = argv[i + 1];
    if (!std::strcmp(argv[i], "--extra-linetypes")) extraLinetypes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--limit")) limit = std::atol(argv[i + 1]);
  }
  auto check = kChecks.find(category);
  if (check == kChecks.end()) {
    std::fprintf(stderr, "kt_bench_fix: no check named \"%s\"\n", category.c_str());
    return 2;
  }

  auto t = Clock::now();
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawingPath));
  double read = since(t);
  if (extraLinetypes > 0) addLinetypes(db, extraLinetypes);

  OdSmartPtr<CKtStdsPlugins> plugin = check->second();
  t = Clock::now();
  kt::bench::Violations v = kt::bench::findViolations(*plugin, db, standards);
  double checkTime = since(t);

  // The candidate of each violation: its recommended one, else the first one offered, as a
  // user of the dialog's Fix button would take it.
  std::vector<double> each;
  t = Clock::now();
  long fixed = 0;
  for (std::size_t i = 0; i < v.errors.size() && (limit < 0 || fixed < limit); ++i) {
    OdSmartPtr<CKtStdsFix> fix = kt::bench::candidateOf(*plugin, v, i);
    if (fix.isNull()) continue;
    auto one = Clock::now();
    CKtString message;
    plugin->FixError(v.errors[i], fix, message);
    each.push_back(since(one));
    ++fixed;
  }
  double fixTime = since(t);

  std::string out = drawingPath + ".kt_bench_fix.dxf";
  t = Clock::now();
  db->writeDxfFile(OdString(out));
  double save = since(t);
  ::unlink(out.c_str());

  double first = each.empty() ? 0 : each.front();
  std::vector<double> rest(each.size() > 1 ? each.begin() + 1 : each.end(), each.end());
  std::sort(rest.begin(), rest.end());
  double median = rest.empty() ? 0 : rest[rest.size() / 2];
  double worst = rest.empty() ? 0 : rest.back();
  std::printf("check: %s, %zu violations, %ld fixed\n", category.c_str(), v.errors.size(), fixed);
  std::printf("%-28s %10s\n", "step", "seconds");
  std::printf("%-28s %10.3f\n", "read", read);
  std::printf("%-28s %10.3f\n", "check", checkTime);
  std::printf("%-28s %10.3f\n", "fix all", fixTime);
  std::printf("%-28s %10.3f\n", "save", save);
  std::printf("%-28s %10.4f\n", "first FixError", first);
  std::printf("%-28s %10.4f\n", "median FixError after", median);
  std::printf("%-28s %10.4f\n", "slowest FixError after", worst);
  std::printf("fix all / (check + save): %.2f\n", fixTime / (checkTime + save));
  std::printf("peak memory: %ld MB\n", peakMb());
  return 0;
}
