// Times what the live standards check costs while a command runs: one command that changes
// 100,000 entities and 10,000 layer records, run with the module loaded (its reactor
// collecting every change) and without it, in alternating rounds; then the check of what
// was collected.
#include "BenchClock.h"
#include "KtStandards/CKtStdsManagerImpl.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtModuleLoader.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <set>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// With 10,000 layer records, each layer carries ten of these lines, since makeDrawing deals them
// out in turn.
constexpr int kEntities = 100000;
constexpr int kRecords = 10000;
// Must stay at least 1: the summary reads the first and last round of each list without checking
// that there is one.
constexpr int kRounds = 5;

// The command: every entity and every record gets another colour.
class ChangeEverything : public CKtCommand {
 public:
  // Filled once by makeDrawing and reused by every run, so the ids must stay valid for as long as
  // the document is open.
  std::vector<OdDbObjectId> entities, records;
  // Kept between runs, so that no run sets the colour the run before it left.
  int16_t colour = 1;
  const OdString globalName() const override { return "_BENCHCHANGE"; }
  const OdString groupName() const override { return "KT_BENCH"; }
  int Execute(CKtCommandContext*) override {
    // Steps through 1 to 250 and wraps: the first run paints 2, the next 3, and 250 is followed by
    // 1. The index thus never reaches 0 or 256, which stand for ByBlock and ByLayer rather than a
    // colour.
    colour = static_cast<int16_t>(colour % 250 + 1);
    for (const OdDbObjectId& id : entities) {
      OdDbEntityPtr e = OdDbEntity::cast(id.openObject(OdDb::kForWrite));
      e->setColor(OdCmColor::fromIndex(colour), false);
    }
    for (const OdDbObjectId& id : records) {
      OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::cast(id.openObject(OdDb::kForWrite));
      l->setColor(OdCmColor::fromIndex(colour));
    }
    return kKtCmdNormal;
  }
};

// Builds the drawing and hands its ids to the command. The layers come first because each line is
// put on one of them by id. The lists are appended to, not reset, so a second call with the same
// command would mix the ids of two drawings.
OdDbDatabasePtr makeDrawing(ChangeEverything& command, const std::string& standards) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  {
    OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
    for (int i = 0; i < kRecords; ++i) {
      OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
      l->setName(OdString::format("L%05d", i));
      command.records.push_back(t->add(l));
    }
  }
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (int i = 0; i < kEntities; ++i) {
    OdDbEntityPtr line = OdDbEntity::createObject();
    // Layer "0" is only a start value here; setLayer below replaces it.
    line->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"), kt::dxf::Tag(330, "0"),
                    kt::dxf::Tag(100, "AcDbEntity"), kt::dxf::Tag(8, "0"),
                    kt::dxf::Tag(100, "AcDbLine"), kt::dxf::Tag(10, "0.0"),
                    kt::dxf::Tag(20, "0.0"), kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, "1.0"),
                    kt::dxf::Tag(21, "1.0"), kt::dxf::Tag(31, "0.0")};
    command.entities.push_back(space->appendOdDbEntity(line));
    line->setLayer(command.records[static_cast<std::size_t>(i) % command.records.size()]);
  }
  space.release();
  CKtStandardsAssociations::write(db.get(), {QString::fromStdString(standards)});
  return db;
}

using kt::bench::since;

// What one round measured.
struct Round {
  double command = 0;    // the command, with whatever the module collects meanwhile
  double check = 0;      // the verification pass over what was collected, without dialogs
  std::size_t collected = 0;
  unsigned violations = 0;
};

// Used for both kinds of round; whether the module is loaded decides how far it gets. Without a
// CKtStdsManagerImpl only the command time is filled in and the other fields keep their zeros.
Round runOnce(CKtCommandProcessor* processor, CKtDocument* doc) {
  Round r;
  auto t0 = std::chrono::steady_clock::now();
  processor->run(CKtString("_BENCHCHANGE"));
  r.command = since(t0);
  // The queued check is not run: it would ask through its notification.
  processor->clearPending();
  auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
  if (!manager) return r;
  // A copy, so the count and the array below don't depend on what the manager does with its own
  // set during the check.
  std::set<OdDbObjectId> pending = manager->getSet();
  r.collected = pending.size();
  OdArray<OdDbObjectId> ids;
  // Done before the second clock starts, so the check time leaves out copying and converting the
  // ids.
  CKtStdsManagerImpl::ConvertSetIntoArray(pending, ids);
  OdArray<CKtVerifyStandardsInfo> entries;
  auto t1 = std::chrono::steady_clock::now();
  manager->init(doc);
  manager->collectViolations(doc->database(), ids, entries);
  r.check = since(t1);
  r.violations = entries.size();
  // Drops the collected ids so that they can't count towards a later round.
  manager->clearSet();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, which chooses its platform plug-in while it is constructed;
  // with this one no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string dir = argc > 1 ? argv[1] : QDir::tempPath().toStdString();
  std::string standards = dir + "/bench-live-standards.dxf";
  {
    // The same layers, white: every layer the command colours breaks the standard.
    OdDbDatabasePtr sdb = OdDbDatabase::createObject();
    OdSmartPtr<OdDbSymbolTable> t = sdb->getLayerTableId().openObject(OdDb::kForWrite);
    for (int i = 0; i < kRecords; ++i) {
      OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
      l->setName(OdString::format("L%05d", i));
      l->setColor(OdCmColor::fromIndex(7));
      t->add(l);
    }
    // Lets go of the table, open for write until here, before the database is saved.
    t.release();
    sdb->writeDxfFile(OdString(standards));
  }

  // This pointer keeps the command alive until it is removed from the registry at the end of main.
  OdSmartPtr<ChangeEverything> registered(new ChangeEverything);
  ChangeEverything& command = *registered;
  odedRegCmds()->addCommand(registered.get());
  CKtDocumentManager* docs = GetKtSystemServices()->documentManager();
  // The command's id lists are filled here, so this must come before the first round.
  CKtDocument* doc = docs->addDocument(makeDrawing(command, standards));
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  QString module = CKtModuleLoader::defaultPath();

  std::vector<Round> without, with;
  for (int round = 0; round < kRounds; ++round) {
    // The bare run goes first in each round, before the loader exists. Alternating the two kinds
    // lets a slow drift of the machine fall on both alike.
    without.push_back(runOnce(processor, doc));
    CKtModuleLoader loader;
    if (!loader.load(module)) {
      std::fprintf(stderr, "cannot load the module %s\n", module.toLocal8Bit().constData());
      return 2;
    }
    with.push_back(runOnce(processor, doc));
    // Needed before the next pass, whose first run must again find no module.
    loader.unload();
  }
  // Takes the smallest value of one field, as the round least disturbed by other work. Each field
  // is searched separately, so the command and check times may come from different rounds.
  auto best = [](const std::vector<Round>& rounds, double Round::*field) {
    double b = rounds.front().*field;
    for (const Round& r : rounds) b = std::min(b, r.*field);
    return b;
  };
  double a = best(without, &Round::command);
  double b = best(with, &Round::command);
  double check = best(with, &Round::check);
  // 110,000 in all, the divisor for each per-object figure.
  int objects = kEntities + kRecords;
  std::printf("one command changing %d entities and %d layer records, best of %d rounds\n",
              kEntities, kRecords, kRounds);
  std::printf("%-28s %10s %16s\n", "", "seconds", "us per object");
  std::printf("%-28s %10.4f %16.3f\n", "command without the module", a, a * 1e6 / objects);
  std::printf("%-28s %10.4f %16.3f\n", "command with the module", b, b * 1e6 / objects);
  // Bests of 0.200 s without and 0.255 s with the module would give 0.055 s, or 0.5 us per object.
  // Noise larger than the real cost can make this negative.
  std::printf("%-28s %10.4f %16.3f\n", "collecting (difference)", b - a, (b - a) * 1e6 / objects);
  std::printf("%-28s %10.4f %16.3f\n", "the check that follows", check, check * 1e6 / objects);
  // Counts from the last round with the module, not from the round that gave the best time.
  std::printf("ids collected: %zu; violations the check found: %u\n", with.back().collected,
              with.back().violations);
  docs->closeDocument(doc);
  odedRegCmds()->removeCmd(registered.get());
  return 0;
}
