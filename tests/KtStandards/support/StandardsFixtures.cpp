// Drawings for the standards tests.
#include "StandardsFixtures.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdError.h"
#include "support/TestData.h"

#include <cstdio>
#include <fstream>

namespace kt::test {

// Builds small drawings in memory, writes them as DXF and looks into the result, so tests can
// state their layers and entities in code. makeDrawing makes sure of each linetype before the
// layer that uses it, and addLine and addBlock then put entities on layers that are already there.
// associate records the standards files in the drawing, and save writes it out. forEachEntity and
// runPython serve the checks afterwards, one on the open database and the other on a file.
void addLinetype(OdDbDatabase* db, const std::string& name, double dash) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject(OdDb::kForWrite);
  if (t->has(OdString(name))) return;
  OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
  lt->setName(OdString(name));
  OdDbLinetypeDash d;
  d.length = dash;
  OdDbLinetypeDash gap;
  // The gap is negative and half as long as the dash, so a dash of 5.0 gives the pattern 5.0,
  // -2.5.
  gap.length = -dash / 2;
  lt->setDashes({d, gap});
  t->add(lt);
}

// Leaves a name the table already has as it is. Otherwise it tries the .lin file that suits the
// units, and an OdError from loading leads to a made-up pattern with a dash of 5.0.
static void ensureLinetype(OdDbDatabase* db, const std::string& name, bool metric) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject();
  if (t->has(OdString(name))) return;
  std::string file = sourcePath(metric ? "data/linetypes/mm.lin" : "data/linetypes/inch.lin");
  try {
    db->loadLineTypeFile(OdString(name), OdString(file));
  } catch (const OdError&) {
    addLinetype(db, name, 5.0);
  }
}

OdDbDatabasePtr makeDrawing(const std::vector<LayerSpec>& layers, bool metric) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  db->setMEASUREMENT(metric ? OdDb::kMetric : OdDb::kEnglish);
  for (const LayerSpec& s : layers) {
    // Has to come before the lookup by name further down, which finds only what the linetype table
    // holds by then.
    ensureLinetype(db, s.linetype, metric);
    OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer;
    // A layer the drawing already has, or one named twice in the specs, is changed in place
    // instead of being added again.
    OdDbObjectId existing = t->getAt(OdString(s.name));
    if (!existing.isNull()) {
      layer = existing.openObject(OdDb::kForWrite);
    } else {
      layer = OdDbLayerTableRecord::createObject();
      layer->setName(OdString(s.name));
    }
    layer->setColor(OdCmColor::fromIndex(static_cast<int16_t>(s.aci)));
    OdSmartPtr<OdDbSymbolTable> lts = db->getLinetypeTableId().openObject();
    layer->setLinetypeObjectId(lts->getAt(OdString(s.linetype)));
    layer->setLineWeight(static_cast<OdDb::LineWeight>(s.lineweight));
    if (s.off) layer->setIsOff(true);
    if (existing.isNull()) t->add(layer);
    if (s.hidden) layer->setIsHidden(true);
  }
  return db;
}

std::string save(OdDbDatabase* db, const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  db->writeDxfFile(OdString(path));
  return path;
}

std::string saveStandards(const std::string& dir, const std::string& name,
                          const std::vector<LayerSpec>& layers) {
  OdDbDatabasePtr db = makeDrawing(layers);
  return save(db, dir, name);
}

void associate(OdDbDatabase* db, const std::vector<std::string>& paths) {
  OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr assoc = OdDbDictionary::createObject();
  nod->setAt("AcStStandard", assoc);
  int n = 0;
  for (const std::string& p : paths) {
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    x->setFromRbChain(OdResBuf::newRb(1, OdString(p)));
    char key[16];
    // Keys follow the order of the paths, 000, 001 and so on; the zero padding keeps them in that
    // order when sorted as text, up to 999.
    std::snprintf(key, sizeof key, "%03d", n++);
    assoc->setAt(key, x);
  }
}

OdDbObjectId layerId(OdDbDatabase* db, const std::string& name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject();
  return t->getAt(OdString(name));
}

OdDbObjectId addLine(OdDbDatabase* db, const std::string& layer, OdDbObjectId block) {
  if (block.isNull()) block = db->getModelSpaceId();
  OdDbBlockTableRecordPtr btr = block.openObject(OdDb::kForWrite);
  OdDbEntityPtr line = OdDbEntity::createObject();
  // Raw DXF groups for a line from (0, 0, 0) to (10, 5, 0). Group 8 names layer 0 only until
  // setLayer below puts the line on the wanted layer.
  line->tags() = {kt::dxf::Tag(0, "LINE"), kt::dxf::Tag(5, "0"), kt::dxf::Tag(330, "0"),
                  kt::dxf::Tag(100, "AcDbEntity"), kt::dxf::Tag(8, "0"),
                  kt::dxf::Tag(100, "AcDbLine"), kt::dxf::Tag(10, "0.0"), kt::dxf::Tag(20, "0.0"),
                  kt::dxf::Tag(30, "0.0"), kt::dxf::Tag(11, "10.0"), kt::dxf::Tag(21, "5.0"),
                  kt::dxf::Tag(31, "0.0")};
  OdDbObjectId id = btr->appendOdDbEntity(line);
  // layerId only looks the name up, so the layer has to be in the drawing before the line is
  // added.
  line->setLayer(layerId(db, layer));
  return id;
}

OdDbObjectId addBlock(OdDbDatabase* db, const std::string& name, const std::string& layer,
                      int count, bool xref) {
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::createObject();
  btr->setName(OdString(name));
  // The record joins the table before it gets its lines, because addLine opens the block through
  // this id.
  OdDbObjectId id = blocks->add(btr);
  if (xref) {
    OdDbObjectPtr begin = btr->getBlockBeginId().openObject(OdDb::kForWrite);
    begin->assertWriteEnabled();
    for (kt::dxf::Tag& t : begin->tags()) {
      // Group 70 holds the block flags, where 4 stands for an external reference, and group 1
      // holds the path of the referenced file. Only groups already present are changed.
      if (t.code == 70) t.value = "4";
      if (t.code == 1) t.value = "site.dxf";
    }
  }
  for (int i = 0; i < count; ++i) addLine(db, layer, id);
  return id;
}

void forEachEntity(OdDbDatabase* db,
                   const std::function<void(const std::string& block, OdDbEntity& entity)>& visit) {
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    std::string name = btr->getName().utf8();
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      visit(name, *ent);
    }
  }
}

std::string runPython(const std::string& script, const std::string& file) {
  std::string scriptPath = file + ".check.py";
  {
    // The inner scope closes the stream, so the whole script is on disk before python reads it.
    std::ofstream out(scriptPath);
    out << script;
  }
  // Error output joins standard output, so a python traceback ends up in the returned text.
  std::string cmd = "/usr/bin/python3 '" + scriptPath + "' '" + file + "' 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "ERROR: cannot run /usr/bin/python3";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose waits for the script and gives its exit status; a failed import or an uncaught
  // exception makes it nonzero.
  int rc = ::pclose(p);
  if (rc != 0) return "ERROR: " + out;
  return out;
}

}  // namespace kt::test
