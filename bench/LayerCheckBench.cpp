// Times the layer check's detection on many layers: a drawing and a standards file with N
// layers each, for growing N, so that the cost per layer can be compared across sizes.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "db/OdDbLayerTableRecord.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

OdDbDatabasePtr drawingWithLayers(int n, int colourShift, const char* prefix) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
  for (int i = 0; i < n; ++i) {
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName(OdString::format("%s%06d", prefix, i));
    l->setColor(OdCmColor::fromIndex(static_cast<int16_t>(1 + (i + colourShift) % 250)));
    t->add(l);
  }
  return db;
}

double seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  std::printf("%8s %12s %12s %14s %10s\n", "layers", "setup s", "detect s", "us per layer",
              "violations");
  for (int n : {2000, 5000, 20000}) {
    // Half the drawing's layers exist in the standards file with another colour, half do
    // not exist there: both kinds of violation, and every look-up by name.
    OdDbDatabasePtr standards = drawingWithLayers(n, 0, "L");
    std::string path = dir + "/bench-layers-" + std::to_string(n) + ".dxf";
    standards->writeDxfFile(OdString(path));
    OdDbDatabasePtr drawing = drawingWithLayers(n / 2, 1, "L");
    {
      OdSmartPtr<OdDbSymbolTable> t = drawing->getLayerTableId().openObject(OdDb::kForWrite);
      for (int i = 0; i < n - n / 2; ++i) {
        OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
        l->setName(OdString::format("M%06d", i));
        t->add(l);
      }
    }
    OdSmartPtr<CKtLayerPluginImpl> plugin = CKtLayerPluginImpl::createObject();
    auto t0 = std::chrono::steady_clock::now();
    plugin->SetContext(OdArray<OdDbObjectId>(), true);
    plugin->SetupForAudit(drawing, CKtString(), {CKtString("s.dxf")}, {CKtString(path.c_str())});
    double setup = seconds(t0);
    auto t1 = std::chrono::steady_clock::now();
    int violations = 0;
    for (plugin->Start(OdSmartPtr<CKtStdsError>()); !plugin->Done(); plugin->Next()) ++violations;
    double detect = seconds(t1);
    std::printf("%8d %12.3f %12.3f %14.3f %10d\n", n, setup, detect, detect * 1e6 / n, violations);
    plugin->Clear();
    delete plugin.detach();
    ::unlink(path.c_str());
  }
  return 0;
}
