// Times the users index on a big drawing: building it against reading the file, then what a
// fix of every layer costs through it (redirecting the users of each layer, purging); and
// the count of entities by type that `ktdxf info` makes, against the same read.
#include "BenchChildProcess.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Measures reading a drawing, counting its entities, building the users index and using it to
// merge and purge layers. Each round runs in a child process, which packs its timings and counts
// into a text note; the parent parses that note back into Figures in the same field order. main
// repeats the round, takes the fastest time of each step separately, and prints a table of ratios
// to the read plus two target verdicts. The steps within a round share one database and depend on
// their order, since the first usersOf call pays for the index.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Times are in seconds. All fields come from the child's note except peakMb, which the child
// runner reports.
struct Figures {
  double read = 0, count = 0, build = 0, usersOfAll = 0, redirect = 0, purge = 0;
  long long users = 0, changed = 0, layers = 0, purgeable = 0;
  double peakMb = 0;
};

// One round in a child of its own, so that no round profits from another's memory.
Figures round(const std::string& path) {
  Figures f;
  // Assignments made in the child would not reach the parent's f, so the job returns its results
  // through the note.
  BenchJob job = [&](BenchStopwatch& w) {
    // Started and stopped at once: the job times its own steps with now().
    w.start();
    w.stop();
    double t0 = now();
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    double tc0 = now();
    // What ktdxf info does after reading: every entity of every block, by type.
    std::map<std::string, long> byType;
    {
      OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
      for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr btr = it->getRecord();
        for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
          ++byType[e->objectId().dxfName().utf8()];
        }
      }
    }
    double t1 = now();
    // Asked before any other layer so that t2 - t1 holds the index build, plus one lookup.
    OdDbObjectIdArray zero = db->usersOf(db->getLayerZeroId());
    double t2 = now();
    std::vector<OdDbObjectId> layers;
    {
      OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
      for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
        OdDbObjectId id = it->getRecordId();
        // Layer zero was already queried and is not to be merged or purged.
        if (id != db->getLayerZeroId()) layers.push_back(id);
      }
    }
    // Starts from layer zero's users, so the total covers every layer; the report prints layers +
    // 1 for the same reason.
    long long users = zero.size();
    for (const OdDbObjectId& l : layers) users += db->usersOf(l).size();
    double t3 = now();
    // A target per layer, as a fix that merges each layer into its standards namesake.
    std::vector<OdDbObjectId> targets;
    {
      // Creating the targets falls between t3 and t4, which no reported step includes.
      OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
      for (std::size_t i = 0; i < layers.size(); ++i) {
        OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
        l->setName(OdString::format("KT_STD_%05d", static_cast<int>(i)));
        // Kept in step with layers: targets[i] receives the users of layers[i].
        targets.push_back(t->add(l));
      }
    }
    double t4 = now();
    long long changed = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      changed += db->redirectUsers(layers[i], targets[i]);
    }
    double t5 = now();
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& l : layers) ids.append(l);
    // Runs after the redirect, when the old layers should have lost their users. The size of ids
    // after this call is what gets reported as purgeable.
    db->purge(ids);
    double t6 = now();
    char note[512];
    // The order and types here must match the sscanf below; a field added to one side only would
    // shift all that follow.
    std::snprintf(note, sizeof note, "%.6f %.6f %.6f %.6f %.6f %.6f %lld %lld %zu %u",
                  tc0 - t0, t1 - tc0, t2 - t1, t3 - t2, t5 - t4, t6 - t5, users, changed, layers.size(),
                  static_cast<unsigned>(ids.size()));
    BenchJobOutput out;
    out.note = note;
    return out;
  };
  BenchRun r = runJobInChild(job);
  if (!r.ok) {
    std::fprintf(stderr, "failed: %s\n", r.error.c_str());
    std::exit(1);
  }
  // Locals of the exact types that %u and %zu write, copied afterwards into the wider long long
  // fields.
  unsigned purgeable = 0;
  std::size_t layers = 0;
  std::sscanf(r.out.note.c_str(), "%lf %lf %lf %lf %lf %lf %lld %lld %zu %u", &f.read,
              &f.count, &f.build,
              &f.usersOfAll, &f.redirect, &f.purge, &f.users, &f.changed, &layers, &purgeable);
  f.layers = static_cast<long long>(layers);
  f.peakMb = r.peakMb;
  f.purgeable = purgeable;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kt_bench_users FILE.dxf [--reps N]\n");
    return 2;
  }
  std::string path = argv[1];
  int reps = 3;
  for (int i = 2; i + 1 < argc; ++i) {
    // At least one round, since runs[0] is read below; "--reps 0" or a word that is no number
    // gives 1.
    if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
  }
  std::vector<Figures> runs;
  for (int i = 0; i < reps; ++i) runs.push_back(round(path));
  // Takes a pointer to member, so one lambda serves every step. Reads of 2.1, 1.9 and 2.0 s give
  // 1.9; steps may take their best from different rounds.
  auto best = [&](double Figures::*m) {
    double b = runs[0].*m;
    for (const Figures& f : runs) b = std::min(b, f.*m);
    return b;
  };
  // Counts are taken from the first round, as each round does the same work on the same file.
  const Figures& any = runs[0];
  double read = best(&Figures::read), build = best(&Figures::build);
  std::printf("users index on %s (best of %d rounds, each in a child)\n\n", path.c_str(), reps);
  std::printf("| step | seconds | vs read |\n|---|---:|---:|\n");
  std::printf("| read | %.3f | 1 |\n", read);
  double count = best(&Figures::count);
  std::printf("| count entities by type, as ktdxf info (read + count) | %.3f | %.2f |\n",
              read + count, (read + count) / read);
  std::printf("| build the users index (first usersOf) | %.3f | %.2f |\n", build, build / read);
  std::printf("| usersOf every layer (%lld layers, %lld users) | %.3f | %.2f |\n", any.layers + 1,
              any.users, best(&Figures::usersOfAll), best(&Figures::usersOfAll) / read);
  std::printf("| redirectUsers of %lld layers (%lld objects changed) | %.3f | %.2f |\n",
              any.layers, any.changed, best(&Figures::redirect), best(&Figures::redirect) / read);
  std::printf("| purge of those layers (%lld purgeable) | %.3f | %.2f |\n", any.purgeable,
              best(&Figures::purge), best(&Figures::purge) / read);
  double peak = runs[0].peakMb;
  // Memory is reported at its worst round, unlike the times.
  for (const Figures& f : runs) peak = std::max(peak, f.peakMb);
  struct stat st {};
  // If the file cannot be examined the size is 0 and the ratio prints as 0 instead of dividing by
  // it.
  double fileMb = ::stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0;
  std::printf("\npeak RSS of a round (all of the above): %.1f MB, %.2f times the file\n", peak,
              fileMb > 0 ? peak / fileMb : 0);
  // For example a read of 3.0 s and a build of 0.9 s: 2.7 <= 3.0, so met. A missed target is only
  // printed; the exit status stays 0.
  std::printf("\ntarget: building the index at most a third of the read: %s\n",
              build * 3 <= read ? "met" : "NOT met");
  std::printf("target: ktdxf info's count within 1.2 times the read: %s\n",
              (read + count) <= 1.2 * read ? "met" : "NOT met");
  return 0;
}
