// Times fixing many text style violations in a big drawing, beside reading, checking and
// saving it: 1 000 styles merged into their standards namesakes in a drawing of 500 000
// entities, a tenth of them texts of those styles.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbTextEntities.h"
#include "db/OdDbTextStyleTableRecord.h"

namespace {

// Writes a drawing whose texts use OLD#### styles and a standards file holding the STD#### styles
// they should become, then runs the text style plug-in over them and times each stage. Control
// runs straight through main: read, audit, fix with re-check, save, then a second audit that
// counts what is left. The errors and candidate fixes gathered during the audit are handed back to
// the same plug-in in the fix loop, so they must outlive the first pass and be dropped before the
// plug-in is deleted.
double seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void addStyle(OdDbDatabase* db, const OdString& name, const char* font, double width) {
  OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::createObject();
  s->setName(name);
  s->setFileName(font);
  s->setXScale(width);
  t->add(s);
}

// Builds the entity from raw DXF groups. Both ends share x and the end's y is fixed at 1.0, so
// line(5, 0) runs from (5, 0) to (5, 1).
OdDbEntityPtr line(double x, double y) {
  OdDbEntityPtr e = OdDbEntity::createObject();
  std::string xs = kt::dxf::formatDouble(x), ys = kt::dxf::formatDouble(y);
  e->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"),
               kt::dxf::Tag(330, "0"),  kt::dxf::Tag(100, "AcDbEntity"),
               kt::dxf::Tag(8, "0"),    kt::dxf::Tag(100, "AcDbLine"),
               kt::dxf::Tag(10, xs),    kt::dxf::Tag(20, ys),
               kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, xs),
               kt::dxf::Tag(21, "1.0"), kt::dxf::Tag(31, "0.0")};
  return e;
}

// The drawing: OLD#### (each a name violation with STD#### as its chosen standard) and
// STD#### (standard already); `texts` texts spread over the OLD styles, lines for the rest.
void writeDrawing(const std::string& path, int entities, int styles, int texts) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  std::vector<OdDbObjectId> old;
  for (int i = 0; i < styles; ++i) {
    addStyle(db, OdString::format("OLD%04d", i), "romans.shx", 0.9);
    addStyle(db, OdString::format("STD%04d", i), "txt", 1.0);
    OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject();
    // Looked up in creation order, so old[i] is the id of OLD style i and the loop below can pick
    // a style by index alone.
    old.push_back(t->getAt(OdString::format("OLD%04d", i)));
  }
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (int i = 0; i < entities; ++i) {
    if (i < texts) {
      OdSmartPtr<OdDbText> t = OdDbText::createObject();
      t->setTextString(OdString::format("T%d", i));
      ms->appendOdDbEntity(t);
      // Round robin over the styles: with 1000 styles and 50000 texts each style gets 50 users,
      // and text 1003 uses OLD0003.
      t->setTextStyle(old[static_cast<std::size_t>(i % styles)]);
    } else {
      // Integer division lays the lines out in rows of 1000: i = 50123 gives x = 123, y = 50.
      ms->appendOdDbEntity(line(i % 1000, i / 1000));
    }
  }
  // The block record open for write is let go before the database is written out.
  ms.release();
  db->writeDxfFile(OdString(path));
}

void writeStandards(const std::string& path, int styles) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Same font and width as the STD styles in the drawing, so those match their standard and only
  // the OLD ones are to be reported.
  for (int i = 0; i < styles; ++i) addStyle(db, OdString::format("STD%04d", i), "txt", 1.0);
  db->writeDxfFile(OdString(path));
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  // A negative texts means the option was not given; the default then follows the final entity
  // count, whatever the order of options.
  int entities = 500000, styles = 1000, texts = -1;
  // Options come in pairs after the directory, so argv[1] must be present before any of them. A
  // last option without a value is ignored.
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--entities")) entities = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--violations")) styles = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--texts")) texts = std::atoi(argv[i + 1]);
  }
  if (texts < 0) texts = entities / 10;
  // At least one style is needed because writeDrawing takes i % styles. atoi gives 0 for text that
  // is no number, so a mistyped --violations also ends here.
  if (styles < 1 || texts > entities) {
    std::fprintf(stderr,
                 "usage: kt_bench_textstyles DIR [--entities N] [--violations V] "
                 "[--texts T]  (V >= 1, T <= N)\n");
    return 2;
  }
  std::string drawingPath = dir + "/bench-textstyles.dxf";
  std::string standardsPath = dir + "/bench-textstyles-standards.dxf";
  std::string outPath = dir + "/bench-textstyles-fixed.dxf";
  writeDrawing(drawingPath, entities, styles, texts);
  writeStandards(standardsPath, styles);

  auto t0 = std::chrono::steady_clock::now();
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(drawingPath));
  double read = seconds(t0);

  OdSmartPtr<CKtTextStylePluginImpl> plugin = CKtTextStylePluginImpl::createObject();
  auto t1 = std::chrono::steady_clock::now();
  // Clearing and setting up the plug-in falls inside the measured check, together with the loop
  // that collects errors and candidates.
  plugin->Clear();
  plugin->SetContext(OdArray<OdDbObjectId>(), true);
  plugin->SetupForAudit(db, CKtString(), {CKtString("s.dxf")}, {CKtString(standardsPath.c_str())});
  std::vector<OdSmartPtr<CKtStdsError>> errors;
  std::map<std::string, OdSmartPtr<CKtStdsFix>> byName;
  for (plugin->Start(OdSmartPtr<CKtStdsError>()); !plugin->Done(); plugin->Next()) {
    OdSmartPtr<CKtStdsError> e = plugin->GetError();
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int rec = -1;
    plugin->GetAllFixes(e, fixes, rec);
    // The candidates are kept from the first error that offers some, keyed by name, and serve all
    // later errors; GetAllFixes is still called for each, as its cost belongs to the check.
    if (byName.empty()) {
      for (const auto& f : fixes) byName[f->fixObjectName().toUtf8()] = f;
    }
    errors.push_back(e);
  }
  double check = seconds(t1);

  // The fix the Verify Standards dialog applies to each: the chosen candidate, then the
  // re-check that decides whether it counts.
  auto t2 = std::chrono::steady_clock::now();
  int fixed = 0;
  double first = 0;
  for (const auto& e : errors) {
    // Swaps the three-letter prefix: OLD0042 becomes STD0042, the name its fix is stored under.
    std::string target = "STD" + e->objectName().toUtf8().substr(3);
    auto it = byName.find(target);
    // An error without a candidate is skipped, which leaves fixed below styles and makes the exit
    // status 1.
    if (it == byName.end()) continue;
    CKtString message, reason;
    plugin->FixError(e, it->second, message);
    if (!plugin->StillViolates(e, reason)) ++fixed;
    // The first fix also builds the drawing's users index, in one pass over the drawing.
    if (first == 0) first = seconds(t2);
  }
  double fix = seconds(t2);

  auto t3 = std::chrono::steady_clock::now();
  db->writeDxfFile(OdString(outPath));
  double save = seconds(t3);

  int left = 0;
  // An untimed second audit with the same context; it should find nothing once every fix has held.
  for (plugin->Start(OdSmartPtr<CKtStdsError>()); !plugin->Done(); plugin->Next()) ++left;
  // References to the plug-in's errors and fixes go first, then its own state, then the object.
  errors.clear();
  byName.clear();
  plugin->Clear();
  // detach takes the object out of the smart pointer, so this delete is the only one.
  delete plugin.detach();

  std::printf("drawing: %d entities (%d texts), %d violating text styles\n", entities, texts,
              styles);
  std::printf("%-34s %10s\n", "step", "seconds");
  std::printf("%-34s %10.3f\n", "read", read);
  std::printf("%-34s %10.3f\n", "check (audit, candidates)", check);
  std::printf("%-34s %10.3f\n", "fix every violation, re-check", fix);
  std::printf("%-34s %10.3f\n", "  of which the first (users index)", first);
  std::printf("%-34s %10.3f\n", "save", save);
  // The first fix is left out of the average: 3 s in all, 1 s for the first and 1001 styles give 2
  // ms. With a single style there is nothing to average and 0 is printed.
  std::printf("fixed %d of %d, %d left; %.3f ms per fix after the first; "
              "fix / (check + save) = %.2f\n",
              fixed, styles, left, styles > 1 ? (fix - first) * 1e3 / (styles - 1) : 0.0,
              fix / (check + save));
  ::unlink(drawingPath.c_str());
  ::unlink(standardsPath.c_str());
  ::unlink(outPath.c_str());
  return fixed == styles && left == 0 ? 0 : 1;
}
