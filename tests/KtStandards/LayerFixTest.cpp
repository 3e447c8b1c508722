// Fixing layer violations on drawings saved to and read from DXF files.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>

using namespace kt::test;

namespace {

// Layers of every entity, by block ("*Model_Space", "*Paper_Space", "BLK", "XR").
std::map<std::string, std::vector<std::string>> entityLayers(OdDbDatabase* db) {
  // Blocks come out keyed by name, and the layers inside a block stand in the order forEachEntity
  // visits them, so callers can compare whole lists. A block without entities gets no key, and
  // looking it up with [] yields an empty list.
  std::map<std::string, std::vector<std::string>> out;
  forEachEntity(db, [&](const std::string& block, OdDbEntity& ent) {
    out[block].push_back(ent.layer().utf8());
  });
  return out;
}

// Relies on layerId giving a null id for a name the layer table lacks.
bool hasLayer(OdDbDatabase* db, const char* name) { return !layerId(db, name).isNull(); }
bool hasLinetype(OdDbDatabase* db, const char* name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject();
  return t->has(OdString(name));
}

// Prints the audit result first, as "errors N", then one "layer name colour linetype" line per
// layer. Tests search this text, so the wording matters: "errors 0" is not found in "errors 10",
// and "layer OLD" finds a layer that survived.
const char* const kEzdxfCheck =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "a = doc.audit()\n"
    "print('errors', len(a.errors))\n"
    "for l in doc.layers: print('layer', l.dxf.name, l.dxf.color, l.dxf.linetype)\n";

// A test usually builds a standards file, takes a drawing from drawingOnDisk(), gets a violation
// and its candidates from violationOf(), hands one candidate to FixError and ends with
// checkSound(). The plug-in stays the same throughout, because the fix follows on from the pass
// that found the violation.
class LayerFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name goes into the directory name, so tests that all write office.dxf and
    // drawing.dxf do not meet each other's files.
    dir = scratchDir(std::string("layerfix-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Set before the support folders are changed below, with a settings file inside this test's
    // scratch directory. The variable belongs to the whole process, so it keeps its value until
    // the next SetUp replaces it.
    qputenv("KTCAD_SETTINGS", QByteArray::fromStdString(dir + "/settings.ini"));
    GetKtSystemServices()->standardsSettings()->setSupportFolders(
        {QString::fromStdString(sourcePath("data/linetypes"))});
    plugin = CKtLayerPluginImpl::createObject();
  }
  // detach() makes the smart pointer give up the object first, so it no longer holds the pointer
  // that is deleted here.
  void TearDown() override { delete plugin.detach(); }

  // A drawing with OLD (current, DASHED) and A, entities on OLD in model space, paper
  // space, a block definition and (optionally) an attached external reference.
  OdDbDatabasePtr drawingOnDisk(bool withXref, const std::vector<LayerSpec>& extra = {}) {
    // The fields are name, colour and linetype. A starts with colour 5, which differs from the
    // colour 2 that most standards in these tests give it, so a changed colour shows that the fix
    // reached A.
    std::vector<LayerSpec> layers = {{"OLD", 3, "DASHED"}, {"A", 5}};
    layers.insert(layers.end(), extra.begin(), extra.end());
    OdDbDatabasePtr db = makeDrawing(layers);
    // The order OLD, OLD, A is what the model space expectations rest on: a merge into A gives A,
    // A, A and a rename to B gives B, B, A.
    addLine(db, "OLD");
    addLine(db, "OLD");
    addLine(db, "A");
    addLine(db, "OLD", db->getPaperSpaceId());
    addBlock(db, "BLK", "OLD", 2);
    // The last argument makes this block an external reference. Its single entity is on OLD too,
    // so it differs from BLK in that flag and not in its layer.
    if (withXref) addBlock(db, "XR", "OLD", 1, true);
    // OLD is made current so that a fix also has to deal with CLAYER: a merge must point it at
    // another record, a rename can leave it.
    db->setCLAYER(layerId(db, "OLD"));
    std::string path = save(db, dir, "drawing.dxf");
    // The drawing returned is a second database read from the file. Ids taken from the one built
    // above do not belong to it, so tests look layers up again by name.
    return OdDbDatabase::readDxfFile(OdString(path));
  }

  // Runs the check and returns the violation of the layer named `name`, with its fixes.
  OdSmartPtr<CKtStdsError> violationOf(OdDbDatabasePtr db, const std::string& standards,
                                       const std::string& name,
                                       OdArray<OdSmartPtr<CKtStdsFix>>& fixes, int& rec) {
    std::vector<CKtString> full{CKtString(standards.c_str())};
    std::vector<CKtString> names{CKtString(QFileInfo(QString::fromStdString(standards)).fileName())};
    // State from an earlier pass is cleared before the context and the standards files are set,
    // and these must be in place before Start(). Tests that loop over cases reuse one plug-in and
    // depend on this.
    plugin->Clear();
    plugin->SetContext(OdArray<OdDbObjectId>(), true);
    plugin->SetupForAudit(db, CKtString(), names, full);
    // The null error passed to Start() names no violation to begin at, so the walk covers the pass
    // from its beginning.
    for (plugin->Start(OdSmartPtr<CKtStdsError>()); !plugin->Done(); plugin->Next()) {
      OdSmartPtr<CKtStdsError> e = plugin->GetError();
      // Both out-parameters are reset for each violation, so on a match they describe the returned
      // one alone. The name comparison is exact in case: "walls" is found under the drawing's
      // spelling, not the standard's.
      fixes.clear();
      rec = -1;
      plugin->GetAllFixes(e, fixes, rec);
      if (e->objectName().toUtf8() == name) return e;
    }
    // With no match, fixes and rec still hold what the last visited violation left there, so
    // callers must test the returned pointer before they use either.
    return OdSmartPtr<CKtStdsError>();
  }

  // Fixes the violation of layer `name` with the recommended candidate; false when the
  // check offered none.
  bool fixWithRecommended(OdDbDatabasePtr db, const std::string& standards, const std::string& name) {
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int rec = -1;
    OdSmartPtr<CKtStdsError> e = violationOf(db, standards, name, fixes, rec);
    // A name violation leaves rec at -1 and ends here, before rec is used as an index.
    if (e.isNull() || rec < 0) return false;
    CKtString message;
    plugin->FixError(e, fixes[static_cast<unsigned>(rec)], message);
    // True means that a fix was tried. The message is not passed on, so the caller has to look at
    // the drawing to see what came of it.
    return true;
  }

  // Gives a null pointer when the drawing has no such linetype, which LinetypeSourceTable uses to
  // show that nothing was loaded.
  static OdDbLinetypeTableRecordPtr linetypeNamed(OdDbDatabasePtr db, const char* name) {
    return OdSmartPtr<OdDbSymbolTable>(db->getLinetypeTableId().openObject())
        ->getAt(name, OdDb::kForRead);
  }

  // Returns the first candidate of that name. When several standards files offer the same layer
  // name, the earlier candidate in the list wins.
  OdSmartPtr<CKtStdsFix> fixNamed(const OdArray<OdSmartPtr<CKtStdsFix>>& fixes, const char* name) {
    for (const auto& f : fixes) {
      if (f->fixObjectName().toUtf8() == name) return f;
    }
    return OdSmartPtr<CKtStdsFix>();
  }

  // After a fix: no fault, and the saved file reads in ezdxf without audit errors.
  std::string checkSound(OdDbDatabasePtr db) {
    // Faults are reported one by one without ending the test, so the ezdxf check still runs after
    // them. The two look at different things: the database in memory and the file written from it.
    std::vector<OdString> faults = odDbCheckIntegrity(db);
    for (const OdString& f : faults) ADD_FAILURE() << f.c_str();
    std::string path = save(db, dir, "fixed.dxf");
    std::string out = runPython(kEzdxfCheck, path);
    EXPECT_NE(std::string::npos, out.find("errors 0")) << out;
    return out;
  }

  std::string dir;
  OdSmartPtr<CKtLayerPluginImpl> plugin;
};

}  // namespace

TEST_F(LayerFixTest, MergeIntoExistingLayerMovesEntitiesAndPurges) {
  // OLD is absent from this standard, so it violates by name, while A is present in the drawing
  // with another colour. Choosing A therefore has to merge two layers and also bring A to the
  // standard's colour 2 and lineweight 35.
  std::string s = saveStandards(dir, "office.dxf", {{"A", 2, "Continuous", 35}});
  OdDbDatabasePtr db = drawingOnDisk(false);
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  int rec = -1;
  OdSmartPtr<CKtStdsError> e = violationOf(db, s, "OLD", fixes, rec);
  ASSERT_FALSE(e.isNull());
  EXPECT_EQ(-1, rec);  // a name violation has no recommendation
  CKtString message;
  plugin->FixError(e, fixNamed(fixes, "A"), message);
  EXPECT_TRUE(message.isEmpty());
  auto layers = entityLayers(db);
  // Two lines came from OLD and the third was on A already. Paper space and the block definition
  // are checked as well, since a fix limited to model space would leave OLD in use.
  EXPECT_EQ((std::vector<std::string>{"A", "A", "A"}), layers["*Model_Space"]);
  EXPECT_EQ((std::vector<std::string>{"A"}), layers["*Paper_Space"]);
  EXPECT_EQ((std::vector<std::string>{"A", "A"}), layers["BLK"]);
  // OLD was current, and it could not be removed while CLAYER still pointed at it.
  EXPECT_EQ(layerId(db, "A"), db->getCLAYER());
  EXPECT_FALSE(hasLayer(db, "OLD"));
  EXPECT_FALSE(hasLinetype(db, "DASHED"));  // nothing refers to it any more
  OdDbLayerTableRecordPtr a = layerId(db, "A").openObject();
  EXPECT_EQ(2, a->color().colorIndex());
  EXPECT_EQ(OdDb::kLnWt035, a->lineWeight());
  std::string out = checkSound(db);
  EXPECT_EQ(std::string::npos, out.find("layer OLD"));
}

// Entities inside an external reference are not the drawing's to change. BLK moves to A, XR stays
// on OLD, and that one remaining use keeps the layer and, through it, DASHED.
TEST_F(LayerFixTest, ExternalReferenceKeepsItsEntitiesAndTheOldLayer) {
  std::string s = saveStandards(dir, "office.dxf", {{"A", 2}});
  OdDbDatabasePtr db = drawingOnDisk(true);
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  int rec = -1;
  OdSmartPtr<CKtStdsError> e = violationOf(db, s, "OLD", fixes, rec);
  ASSERT_FALSE(e.isNull());
  CKtString message;
  plugin->FixError(e, fixNamed(fixes, "A"), message);
  auto layers = entityLayers(db);
  EXPECT_EQ((std::vector<std::string>{"OLD"}), layers["XR"]);
  EXPECT_EQ((std::vector<std::string>{"A", "A"}), layers["BLK"]);
  // Still used by the reference's entity: neither the layer nor its linetype goes.
  EXPECT_TRUE(hasLayer(db, "OLD"));
  EXPECT_TRUE(hasLinetype(db, "DASHED"));
  checkSound(db);
}

TEST_F(LayerFixTest, RenameWhenTheDrawingLacksTheStandardLayer) {
  std::string s = saveStandards(dir, "office.dxf", {{"B", 4, "CENTER", 50}});
  OdDbDatabasePtr db = drawingOnDisk(false);
  // Taken before the fix, because a rename is told from a new layer plus moved entities by the id
  // alone: the names would look the same either way.
  OdDbObjectId oldId = layerId(db, "OLD");
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  int rec = -1;
  OdSmartPtr<CKtStdsError> e = violationOf(db, s, "OLD", fixes, rec);
  CKtString message;
  plugin->FixError(e, fixNamed(fixes, "B"), message);
  EXPECT_EQ(oldId, layerId(db, "B"));  // the same record, renamed
  EXPECT_FALSE(hasLayer(db, "OLD"));
  auto layers = entityLayers(db);
  // The entities were not rewritten. They refer to the layer record, and so show its new name.
  EXPECT_EQ((std::vector<std::string>{"B", "B", "A"}), layers["*Model_Space"]);
  EXPECT_EQ(oldId, db->getCLAYER());
  OdDbLayerTableRecordPtr b = oldId.openObject();
  EXPECT_EQ(4, b->color().colorIndex());
  EXPECT_EQ(OdString("CENTER"), b->linetypeName());  // loaded from mm.lin
  EXPECT_TRUE(hasLinetype(db, "DASHED"));  // a rename purges nothing
  checkSound(db);
}

TEST_F(LayerFixTest, PropertiesOnlyKeepsNameSpellingAndObjects) {
  std::string s = saveStandards(dir, "office.dxf", {{"A", 2, "Continuous", 25}});
  OdDbDatabasePtr db = drawingOnDisk(false, {{"walls", 1}});
  // Overwrites the file saved above, and this second version is what the check reads. WALLS
  // matches the drawing's "walls" when case is ignored, so the violation concerns properties and
  // has a recommendation.
  s = saveStandards(dir, "office.dxf", {{"A", 2, "Continuous", 25}, {"WALLS", 6}});
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  int rec = -1;
  OdSmartPtr<CKtStdsError> e = violationOf(db, s, "walls", fixes, rec);
  ASSERT_FALSE(e.isNull());
  ASSERT_GE(rec, 0);
  EXPECT_EQ("WALLS", fixes[static_cast<unsigned>(rec)]->fixObjectName().toUtf8());
  CKtString message;
  plugin->FixError(e, fixes[static_cast<unsigned>(rec)], message);
  EXPECT_TRUE(hasLayer(db, "walls"));
  OdDbLayerTableRecordPtr w = layerId(db, "walls").openObject();
  // The candidate is spelled WALLS, yet the record keeps the drawing's spelling while its colour
  // goes from 1 to 6.
  EXPECT_EQ(OdString("walls"), w->getName());
  EXPECT_EQ(6, w->color().colorIndex());
  // OLD violates by name in the same pass, but FixError acts on the violation it is given and
  // leaves the others.
  EXPECT_TRUE(hasLayer(db, "OLD"));
  checkSound(db);
}

// Where the standard layer's linetype comes from when the drawing lacks it: always the
// standards drawing's definition (the host's .lin files define other patterns of the same
// names), and nothing at all changes when that drawing cannot be read at fix time.
TEST_F(LayerFixTest, LinetypeSourceTable) {
  struct Case {
    const char* id;
    bool metricDrawing;
    bool metricStandards;
    const char* linetype;  // PHANTOM is in both host files, OFFICE_DASH in neither
    bool standardsReadable;
  };
  const Case cases[] = {
      {"LTSRC-imperial-drawing-metric-standards-in-file", false, true, "PHANTOM", true},
      {"LTSRC-metric-drawing-imperial-standards-in-file", true, false, "PHANTOM", true},
      {"LTSRC-metric-not-in-file", true, true, "OFFICE_DASH", true},
      {"LTSRC-imperial-not-in-file", false, false, "OFFICE_DASH", true},
      {"LTSRC-in-file-standards-unreadable", true, false, "PHANTOM", false},
      {"LTSRC-not-in-file-standards-unreadable", false, true, "OFFICE_DASH", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr sdb = makeDrawing({{"A", 2, c.linetype}}, c.metricStandards);
    std::string s = save(sdb, dir, std::string(c.id) + "-office.dxf");
    // Read from the standards drawing itself, so the expected length needs no number here and
    // differs from a pattern of the same name in a host file.
    double standardPattern = linetypeNamed(sdb, c.linetype)->patternLength();
    OdDbDatabasePtr db = drawingOnDisk(false);
    // Set after reading, so the drawing's units can be paired freely with those of the standards
    // drawing.
    db->setMEASUREMENT(c.metricDrawing ? OdDb::kMetric : OdDb::kEnglish);
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int rec = -1;
    OdSmartPtr<CKtStdsError> e = violationOf(db, s, "A", fixes, rec);
    ASSERT_FALSE(e.isNull());
    ASSERT_GE(rec, 0);
    if (!c.standardsReadable) {
      // The pass's copy is gone (a new pass without that file) and the file is damaged.
      plugin->SetupForAudit(db, CKtString(), {}, {});
      // Opens a section and stops, with neither ENDSEC nor EOF. This must come after
      // violationOf(), which needs the intact file to find the violation and its candidate.
      writeFile(s, "0\nSECTION\n2\nENTITIES\n");
    }
    CKtString message;
    plugin->FixError(e, fixes[static_cast<unsigned>(rec)], message);
    OdDbLinetypeTableRecordPtr lt = linetypeNamed(db, c.linetype);
    OdDbLayerTableRecordPtr a = layerId(db, "A").openObject();
    if (c.standardsReadable) {
      EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
      ASSERT_FALSE(lt.isNull());
      EXPECT_DOUBLE_EQ(standardPattern, lt->patternLength());
      EXPECT_EQ(2, a->color().colorIndex());
      EXPECT_EQ(OdString(c.linetype), a->linetypeName());
    } else {
      EXPECT_FALSE(message.isEmpty());
      EXPECT_TRUE(lt.isNull());
      // The colour could have been set without the linetype, but it stays 5: a fix that fails part
      // way must leave the layer as it was, and the violation then still stands.
      EXPECT_EQ(5, a->color().colorIndex());
      CKtString why;
      EXPECT_TRUE(plugin->StillViolates(e, why));
    }
    checkSound(db);
  }
}

TEST_F(LayerFixTest, LinetypeCopiedFromTheStandardsDrawingWhenTheFileLacksIt) {
  OdDbDatabasePtr sdb = makeDrawing({});
  addLinetype(sdb, "OFFICE_DASH", 7.5);
  {
    // The inner block makes the table and the layer record go out of scope before the drawing is
    // saved.
    OdSmartPtr<OdDbSymbolTable> t = sdb->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName("A");
    l->setColor(OdCmColor::fromIndex(2));
    // The id has to come from the linetype table of the same database that holds the layer.
    l->setLinetypeObjectId(
        OdSmartPtr<OdDbSymbolTable>(sdb->getLinetypeTableId().openObject())->getAt("OFFICE_DASH"));
    t->add(l);
  }
  std::string s = save(sdb, dir, "office.dxf");
  OdDbDatabasePtr db = drawingOnDisk(false);
  ASSERT_TRUE(fixWithRecommended(db, s, "A"));
  OdDbLinetypeTableRecordPtr lt = linetypeNamed(db, "OFFICE_DASH");
  ASSERT_FALSE(lt.isNull());
  // 11.25 is 1.5 times the 7.5 given to addLinetype, so the whole pattern was copied and not just
  // the name.
  EXPECT_DOUBLE_EQ(11.25, lt->patternLength());
  OdDbLayerTableRecordPtr a = layerId(db, "A").openObject();
  EXPECT_EQ(OdString("OFFICE_DASH"), a->linetypeName());
  checkSound(db);
}

namespace {

// Every model-space entity and its sub-entities, as "DXFNAME:layer" in file order.
std::vector<std::string> modelSpaceLayers(OdDbDatabase* db) {
  // Sub-entities directly follow their owner in the list, which lets one comparison cover
  // attributes, vertices and SEQEND records that an iteration of the block alone would not list.
  std::vector<std::string> out;
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  for (OdDbObjectIteratorPtr e = ms->newIterator(); !e->done(); e->step()) {
    OdDbEntityPtr ent = e->entity();
    out.push_back(std::string(ent->dxfName()) + ":" + ent->layer().utf8());
    for (const OdDbObjectId& sub : ent->subEntityIds()) {
      OdDbEntityPtr s = sub.openObject();
      out.push_back(std::string(s->dxfName()) + ":" + s->layer().utf8());
    }
  }
  return out;
}

}  // namespace

// One fixture written by another program: inserts whose attributes sit on other layers, a
// polyline with vertices, an old layer that is off and frozen, a true-colour standard.
TEST_F(LayerFixTest, FixTableOnAForeignDrawing) {
  struct Case {
    const char* id;
    const char* fixName;
    std::vector<std::string> layers;  // modelSpaceLayers() after the fix
    bool oldRecordKept;               // renamed in place (the target was absent)
    bool offAndFrozen;                // the state of the layer of the standard name
  };
  // Each entity moves by its own layer, not by its owner's: ATTRIB:TXT stays beneath a moved
  // insert, and an ATTRIB moves beneath INSERT:TXT. A merge takes the state of the layer already
  // present, while a renamed record stays off and frozen as it was.
  const Case cases[] = {
      {"LFIX-merge-into-present",
       "A",
       {"INSERT:A", "ATTRIB:TXT", "ATTRIB:A", "SEQEND:A", "INSERT:TXT", "ATTRIB:A", "SEQEND:TXT",
        "POLYLINE:A", "VERTEX:A", "VERTEX:A", "VERTEX:A", "SEQEND:A", "LINE:A"},
       false,
       false},
      {"LFIX-rename-absent",
       "B",
       {"INSERT:B", "ATTRIB:TXT", "ATTRIB:B", "SEQEND:B", "INSERT:TXT", "ATTRIB:B", "SEQEND:TXT",
        "POLYLINE:B", "VERTEX:B", "VERTEX:B", "VERTEX:B", "SEQEND:B", "LINE:B"},
       true,
       true},
  };
  std::string standards = sourcePath("tests/data/layerfix/standards.dxf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Read afresh for each case, since the fix changes the drawing. Both cases use the same
    // standards, and whether the drawing has the chosen layer decides between merging and
    // renaming.
    OdDbDatabasePtr db =
        OdDbDatabase::readDxfFile(OdString(sourcePath("tests/data/layerfix/drawing.dxf")));
    // Noted while OLD still exists, for comparison with the record that carries the standard name
    // afterwards.
    OdDbHandle oldHandle = layerId(db, "OLD").getHandle();
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int rec = -1;
    OdSmartPtr<CKtStdsError> e = violationOf(db, standards, "OLD", fixes, rec);
    ASSERT_FALSE(e.isNull());
    CKtString message;
    plugin->FixError(e, fixNamed(fixes, c.fixName), message);
    EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
    CKtString why;
    EXPECT_FALSE(plugin->StillViolates(e, why)) << why.toUtf8();
    EXPECT_EQ(c.layers, modelSpaceLayers(db));
    EXPECT_FALSE(hasLayer(db, "OLD"));
    OdDbLayerTableRecordPtr target = layerId(db, c.fixName).openObject();
    EXPECT_EQ(c.oldRecordKept, target->objectId().getHandle() == oldHandle);
    EXPECT_EQ(c.offAndFrozen, target->isOff());
    EXPECT_EQ(c.offAndFrozen, target->isFrozen());
    checkSound(db);
  }
}
