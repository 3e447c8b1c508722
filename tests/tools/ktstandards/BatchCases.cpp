// Building the batch checker's test drawings: layers, linetypes, lines, marks, associations.
#include "BatchCases.h"

#include <filesystem>
#include <vector>

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "kernel/CKtStandardsAssociations.h"
#include "support/TestData.h"

namespace kt::test::batch {

namespace {

struct Layer {
  const char* name;
  int aci;
  const char* linetype;
  int lineweight;  // hundredths of a millimetre, -3 for the default
};

void ensureLinetype(OdDbDatabase* db, const std::string& name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject(OdDb::kForWrite);
  if (t->has(OdString(name))) return;
  if (name == "OFFICE-DASH") {
    // A linetype of the office only: no linetype file has it, a fix copies it over.
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    lt->setName(OdString(name));
    lt->setComments(OdString("Office dash __ . __ ."));
    OdDbLinetypeDash dash, gap, dot, gap2;
    dash.length = 6.0;
    gap.length = -1.5;
    dot.length = 0.0;
    gap2.length = -1.5;
    lt->setDashes({dash, gap, dot, gap2});
    t->add(lt);
    return;
  }
  db->loadLineTypeFile(OdString(name), OdString(sourcePath("data/linetypes/mm.lin")));
}

OdDbDatabasePtr drawing(const std::vector<Layer>& layers) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  db->setMEASUREMENT(OdDb::kMetric);
  for (const Layer& l : layers) {
    ensureLinetype(db.get(), l.linetype);
    OdSmartPtr<OdDbSymbolTable> table = db->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbObjectId id = table->getAt(OdString(l.name));
    OdDbLayerTableRecordPtr layer = id.isNull()
                                        ? OdDbLayerTableRecord::createObject()
                                        : OdDbLayerTableRecordPtr(id.openObject(OdDb::kForWrite));
    if (id.isNull()) layer->setName(OdString(l.name));
    layer->setColor(OdCmColor::fromIndex(static_cast<int16_t>(l.aci)));
    OdSmartPtr<OdDbSymbolTable> linetypes = db->getLinetypeTableId().openObject();
    layer->setLinetypeObjectId(linetypes->getAt(OdString(l.linetype)));
    layer->setLineWeight(static_cast<OdDb::LineWeight>(l.lineweight));
    if (id.isNull()) table->add(layer);
  }
  return db;
}

OdDbObjectId layerId(OdDbDatabase* db, const char* name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
  return t->getAt(OdString(name));
}

void addLines(OdDbDatabase* db, const char* layer, int count) {
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (int i = 0; i < count; ++i) {
    OdDbEntityPtr line = OdDbEntity::createObject();
    std::string y = std::to_string(5 * i) + ".0";
    line->tags() = {dxf::Tag(0, "LINE"),         dxf::Tag(5, "0"), dxf::Tag(330, "0"),
                    dxf::Tag(100, "AcDbEntity"), dxf::Tag(8, "0"), dxf::Tag(100, "AcDbLine"),
                    dxf::Tag(10, "0.0"),         dxf::Tag(20, y),  dxf::Tag(30, "0.0"),
                    dxf::Tag(11, "100.0"),       dxf::Tag(21, y),  dxf::Tag(31, "0.0")};
    space->appendOdDbEntity(line);
    line->setLayer(layerId(db, layer));
  }
}

// The mark the Verify Standards dialog leaves on a violation the user chose to ignore.
void markIgnored(OdDbDatabase* db, const char* layer, const char* user) {
  OdDbObjectPtr record = layerId(db, layer).openObject(OdDb::kForWrite);
  record->createExtensionDictionary();
  OdDbDictionaryPtr xdict = record->extensionDictionary().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr marks = OdDbDictionary::createObject();
  xdict->setAt("AcStStandard", marks);
  OdResBufPtr chain = OdResBuf::newRb(1, OdString(""));
  chain->last()->setNext(OdResBuf::newRb(300, OdString(user)));
  chain->last()->setNext(OdResBuf::newRb(90, 1));
  OdDbXrecordPtr flags = OdDbXrecord::createObject();
  flags->setFromRbChain(chain.get());
  marks->setAt("AcStFlags", flags);
}

void addTextStyle(OdDbDatabase* db, const char* name, const char* font, double height) {
  OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(OdString(name));
  style->setFileName(OdString(font));
  style->setTextSize(height);
  t->add(style);
}

// A dimension style with its own arrow size.
void addDimStyle(OdDbDatabase* db, const char* name, double arrow) {
  OdSmartPtr<OdDbSymbolTable> t = db->getDimStyleTableId().openObject(OdDb::kForWrite);
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
  style->setName(OdString(name));
  t->add(style);
  style->setDimasz(arrow);
}

void associate(OdDbDatabase* db, const QStringList& paths) {
  CKtStandardsAssociations::write(db, paths);
}

void save(const OdDbDatabasePtr& db, const std::string& dir, const char* name) {
  db->writeDxfFile(OdString(dir + "/" + name));
}

// A project folder checked with a check file: name rules of two categories, a naming
// scheme, a sub-folder, an old folder the check file excludes and the standards file inside.
void writeProject(const std::string& dir) {
  const std::string project = dir + "/project";
  for (const char* sub : {"/sub", "/old", "/standards"}) {
    std::filesystem::create_directories(project + sub);
  }
  OdDbDatabasePtr standards = drawing({{"0", 7, "Continuous", -3},
                                       {"A-WALL", 1, "Continuous", 50},
                                       {"A-DOOR", 2, "Continuous", 25},
                                       {"A-ANNO", 4, "Continuous", 18}});
  addTextStyle(standards.get(), "A-NOTES", "romans.shx", 2.5);
  save(standards, project, "standards/office.dws");

  // Each layer shows one rule: a translation, a quoted pattern, a wildcard scheme, a
  // regular expression, and one that no rule covers.
  OdDbDatabasePtr a = drawing({{"0", 7, "Continuous", -3},
                               {"A-WALL", 3, "Continuous", 50},
                               {"WALLS", 1, "Continuous", 50},
                               {"TEXT", 4, "Continuous", 18},
                               {"X-AB-12", 2, "Continuous", -3},
                               {"X-LONGER", 2, "Continuous", -3},
                               {"Z-42", 2, "Continuous", -3}});
  addLines(a.get(), "WALLS", 2);
  addTextStyle(a.get(), "NOTES", "romans.shx", 2.5);
  save(a, project, "a.dxf");

  OdDbDatabasePtr b = drawing({{"0", 7, "Continuous", -3},
                               {"wall-old", 1, "Continuous", 50},
                               {"A-DOOR", 2, "Continuous", 25}});
  addLines(b.get(), "wall-old", 1);
  save(b, project, "sub/B.DXF");

  save(drawing({{"0", 7, "Continuous", -3}, {"JUNK", 1, "Continuous", -3}}), project,
       "old/c.dxf");

  writeFile(project + "/check.ini",
            "; The check file of the test project.\n"
            "[check]\n"
            "standards = standards/office.dws\n"
            "exclude = old/*\n"
            "\n"
            "[Layers]\n"
            "WALL* = A-WALL\n"
            "\"TE?T\" = A-ANNO\n"
            "allow = X-??-??\n"
            "allow-regex = Z-[0-9]+\n"
            "\n"
            "[text styles]\n"
            "NOTE* = A-NOTES\n");
}

}  // namespace

void writeInputs(const std::string& dir) {
  std::filesystem::create_directories(dir + "/standards");

  OdDbDatabasePtr office = drawing({{"0", 7, "Continuous", -3},
                                    {"A-WALL", 1, "Continuous", 50},
                                    {"A-DOOR", 2, "DASHED", 25},
                                    {"A-ANNO", 4, "Continuous", 18},
                                    {"A-HATCH", 8, "OFFICE-DASH", 13},
                                    {"Defpoints", 7, "Continuous", -3}});
  addDimStyle(office.get(), "A-DIMS", 2.5);
  save(office, dir, "office.dxf");
  // A second office file that defines A-WALL differently: the first file listed wins.
  save(drawing({{"0", 7, "Continuous", -3},
                {"A-WALL", 5, "Continuous", 35},
                {"E-POWR", 6, "CENTER", 25}}),
       dir, "extra.dxf");
  save(drawing({{"0", 7, "Continuous", -3},
                {"C-ROAD", 3, "Continuous", 35},
                {"C-TREE", 82, "Continuous", -3}}),
       dir, "standards/site-standards.dxf");

  // Associated with the office file where it lay on the office server; the file search
  // finds it in the drawing's own folder.
  OdDbDatabasePtr plan = drawing({{"0", 7, "Continuous", -3},
                                  {"A-WALL", 1, "Continuous", 25},
                                  {"a-door", 2, "Continuous", 25},
                                  {"A-ANNO", 4, "Continuous", 18},
                                  {"A-HATCH", 8, "Continuous", 13},
                                  {"WALLS", 1, "Continuous", 50},
                                  {"TEMP", 7, "Continuous", -3},
                                  {"Defpoints", 7, "Continuous", -3}});
  addLines(plan.get(), "WALLS", 2);
  addLines(plan.get(), "A-WALL", 1);
  markIgnored(plan.get(), "TEMP", "jdoe");
  associate(plan.get(), {"S:\\Office\\Standards\\office.dxf"});
  save(plan, dir, "plan.dxf");

  // A relative path with "\" separators, and a second file.
  OdDbDatabasePtr site = drawing({{"0", 7, "Continuous", -3},
                                  {"C-ROAD", 1, "Continuous", 35},
                                  {"C-TREE", 82, "Continuous", -3},
                                  {"A-WALL", 1, "Continuous", 50},
                                  {"TREES", 3, "Continuous", -3}});
  addLines(site.get(), "TREES", 3);
  site->setCLAYER(layerId(site.get(), "TREES"));
  associate(site.get(), {"standards\\site-standards.dxf", "office.dxf"});
  save(site, dir, "site.dxf");

  // Dimension styles: one differing from its namesake, one the office lacks.
  OdDbDatabasePtr dims = drawing({{"0", 7, "Continuous", -3}});
  addDimStyle(dims.get(), "A-DIMS", 3.0);
  addDimStyle(dims.get(), "MyDims", 2.5);
  associate(dims.get(), {"office.dxf"});
  save(dims, dir, "dims.dxf");

  // Its only violation is ignored: it passes.
  OdDbDatabasePtr ignored = drawing({{"0", 7, "Continuous", -3}, {"TEMP", 7, "Continuous", -3}});
  markIgnored(ignored.get(), "TEMP", "jdoe");
  associate(ignored.get(), {"office.dxf"});
  save(ignored, dir, "ignored-only.dxf");

  OdDbDatabasePtr loose = drawing({{"0", 7, "Continuous", -3}, {"A-WALL", 5, "Continuous", 35}});
  save(loose, dir, "nostandards.dxf");

  OdDbDatabasePtr lost = drawing({{"0", 7, "Continuous", -3}});
  associate(lost.get(), {"office.dxf", "Q:\\Gone\\missing-standards.dxf"});
  save(lost, dir, "lost.dxf");

  OdDbDatabasePtr badAssoc = drawing({{"0", 7, "Continuous", -3}});
  associate(badAssoc.get(), {"broken.dxf"});
  save(badAssoc, dir, "badassoc.dxf");

  writeProject(dir);

  // A drawing cut short in its header.
  std::string whole = readFile(dir + "/office.dxf");
  writeFile(dir + "/broken.dxf", whole.substr(0, whole.find("$HANDSEED")));
}

}  // namespace kt::test::batch
