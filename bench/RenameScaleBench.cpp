// Times renaming and merging every layer of drawings with ever more layers: each rename or
// merge must cost what it touches (the record and its users), not the size of the table.
//
//   kt_bench_renames [--layers N,N,...] [--users K]
//
// For each N: a drawing with N layers and K lines on each, written and read again (so that
// the entities are bytes nobody has open, as in a file read); then every layer renamed, and
// in a second copy every layer but one merged into that one (users re-pointed, the old
// layer purged and erased). Prints the time per operation and the ratio to the first N.
#include "BenchClock.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kt::bench::Clock;
using kt::bench::since;

OdDbDatabasePtr drawing(int layers, int users) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  {
    OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
    for (int i = 0; i < layers; ++i) {
      OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
      l->setName(OdString::format("L%07d", i));
      t->add(l);
    }
  }
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (int i = 0; i < layers; ++i) {
    for (int k = 0; k < users; ++k) {
      OdDbEntityPtr e = OdDbEntity::createObject();
      e->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"), kt::dxf::Tag(330, "0"),
                   kt::dxf::Tag(100, "AcDbEntity"), kt::dxf::Tag(8, "0"),
                   kt::dxf::Tag(100, "AcDbLine"), kt::dxf::Tag(10, "0.0"),
                   kt::dxf::Tag(20, "0.0"), kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, "1.0"),
                   kt::dxf::Tag(21, "1.0"), kt::dxf::Tag(31, "0.0")};
      ms->appendOdDbEntity(e);
      e->setLayer(OdString::format("L%07d", i));
    }
  }
  ms.release();
  return OdDbDatabase::readDxf(db->writeDxf(), "renames.dxf");
}

std::vector<OdDbObjectId> layerIds(OdDbDatabase* db) {
  std::vector<OdDbObjectId> ids;
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    OdDbSymbolTableRecordPtr r = it->getRecord();
    if (OdString(r->getName()).c_str()[0] == 'L') ids.push_back(it->getRecordId());
  }
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes{10000, 30000, 100000};
  int users = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--users")) users = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--layers")) {
      sizes.clear();
      for (const char* p = argv[i + 1]; *p;) {
        sizes.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p) ++p;
      }
    }
  }
  std::printf("%10s %12s %12s %14s %12s %12s %14s\n", "layers", "rename s", "us each",
              "vs first", "merge s", "us each", "vs first");
  double firstRename = 0, firstMerge = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const int n = sizes[k];
    OdDbDatabasePtr db = drawing(n, users);
    std::vector<OdDbObjectId> ids = layerIds(db);
    auto t = Clock::now();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      OdDbSymbolTableRecordPtr r = ids[i].openObject(OdDb::kForWrite);
      r->setName(OdString::format("RENAMED-%07zu", i));
    }
    double rename = since(t);

    db = drawing(n, users);
    ids = layerIds(db);
    t = Clock::now();
    for (std::size_t i = 1; i < ids.size(); ++i) {
      db->redirectUsers(ids[i], ids[0]);
      OdDbObjectIdArray purge;
      purge.append(ids[i]);
      db->purge(purge);
      for (const OdDbObjectId& id : purge) {
        OdDbObjectPtr gone = id.openObject(OdDb::kForWrite);
        gone->erase();
      }
    }
    double merge = since(t);
    double rPer = rename / n * 1e6, mPer = merge / n * 1e6;
    if (k == 0) {
      firstRename = rename;
      firstMerge = merge;
    }
    std::printf("%10d %12.3f %12.2f %13.2fx %12.3f %12.2f %13.2fx\n", n, rename, rPer,
                rename / firstRename, merge, mPer, merge / firstMerge);
  }
  return 0;
}
