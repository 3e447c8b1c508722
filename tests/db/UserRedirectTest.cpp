// Tests of redirectUsers: every use of one record becomes a use of another, by name or by
// handle as DXF writes it, for the kinds of users asked, once per object, and nothing
// changes when the records do not fit.
#include "DbTestSupport.h"
#include "UsersTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/DbReferences.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbTextEntities.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kt::test::addEntity;
using kt::test::addLayer;
using kt::test::addLinetype;
using kt::test::addTextStyle;
using kt::test::expectUsersMatchScan;
using kt::test::layerId;
using kt::test::recordId;

// Tests here take a record, call redirectUsers to send its users to a second record, and look at
// the outcome from several sides. They compare the returned count, the references of single
// objects, the database's index of users against a walk of the drawing, and a copy that was saved
// and read again. Where the former users matter, they are collected with usersOf beforehand,
// because the old record's list is empty once all have moved. The later tests limit the redirect
// to some kinds of users, leave external references out, listen with a reactor, and pass records
// that must be refused.
OdDbDatabasePtr readData(const std::string& name) {
  return OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath(name)));
}

// What a saved and re-read copy says: the former users of `from` now use `to`, none uses
// `from`, and the integrity check finds nothing.
void expectSavedRedirect(OdDbDatabase* db, const OdDbObjectIdArray& users,
                         const OdDbObjectId& from, const OdDbObjectId& to) {
  // The open database is checked first, so a failure without "saved" in its message comes from the
  // redirect itself and not from writing or reading.
  for (const OdDbObjectId& u : users) {
    EXPECT_TRUE(odDbRefersTo(u, to)) << u.getHandle().ascii().c_str();
    EXPECT_FALSE(odDbRefersTo(u, from)) << u.getHandle().ascii().c_str();
  }
  OdDbDatabasePtr back = OdDbDatabase::readDxf(db->writeDxf(), "saved.dxf");
  // Ids belong to one database, so the objects are found again in the copy by their handles, which
  // a save keeps.
  OdDbObjectId bFrom = back->getOdDbObjectId(from.getHandle());
  OdDbObjectId bTo = back->getOdDbObjectId(to.getHandle());
  for (const OdDbObjectId& u : users) {
    OdDbObjectId bu = back->getOdDbObjectId(u.getHandle());
    EXPECT_TRUE(odDbRefersTo(bu, bTo)) << "saved " << u.getHandle().ascii().c_str();
    EXPECT_FALSE(odDbRefersTo(bu, bFrom)) << "saved " << u.getHandle().ascii().c_str();
  }
  // Each finding becomes a failure of its own with its text, so one run shows them all.
  for (const OdString& f : odDbCheckIntegrity(back)) ADD_FAILURE() << f.c_str();
  expectUsersMatchScan(back);
}

// Sub-entities, records, handles and the implied style, each redirected on a real drawing.
struct RedirectCase {
  const char* id;
  const char* file;  // under tests/data
  // Picks the table that `from` is looked up in, and through addLike also the table that the new
  // record goes into.
  OdDbObjectId (OdDbDatabase::*table)() const;
  const char* from;
  // With 0 the exact number is not checked, only that it is at least the number of users found; it
  // does not mean that nothing changes.
  int changed;  // objects, the header counting as one
};

const RedirectCase kRedirects[] = {
    // 30 POLYLINEs, their 101 VERTEXes and 30 SEQENDs, each for itself (R12).
    {"polyline-vertices", "corpus/ezdxf/POLI-ALL210_12.DXF", &OdDbDatabase::getLayerTableId,
     "T-2DPLINE-ALL", 161},
    // Block definitions, entities, the INSERT with its ATTRIB and SEQEND, the header.
    {"layer-0-with-attributes", "db/entities_refs_r2018.dxf", &OdDbDatabase::getLayerTableId,
     "0", 0},
    // An MTEXT of a block names it, dimension styles refer to it by handle.
    {"text-style-by-name-and-handle", "db/entities_refs_r2018.dxf",
     &OdDbDatabase::getTextStyleTableId, "OpenSansCondensed-Light", 0},
    // A LEADER and a DIMENSION name it, and $DIMSTYLE.
    {"dimension-style", "db/entities_refs_r2018.dxf", &OdDbDatabase::getDimStyleTableId,
     "EZDXF", 3},
    // Dimension styles refer to arrow blocks by handle, an INSERT names its block.
    {"arrow-block", "db/entities_refs_r2018.dxf", &OdDbDatabase::getBlockTableId,
     "_ARCHTICK", 0},
    {"linetype-of-layers", "db/entities_refs_r2018.dxf", &OdDbDatabase::getLinetypeTableId,
     "Continuous", 0},
    {"dimension-style-records", "db/dimstyle_xdata_r2000.dxf",
     &OdDbDatabase::getLinetypeTableId, "Continuous", 0},
};

// The target must come from the same table as the source, as redirectUsers refuses a layer
// replaced by a linetype. The dimension style table is what remains at the end, so a further table
// needs its own line before that.
OdDbObjectId addLike(OdDbDatabase* db, OdDbObjectId (OdDbDatabase::*table)() const) {
  if (table == &OdDbDatabase::getLayerTableId) return addLayer(db, "KT_TO");
  if (table == &OdDbDatabase::getLinetypeTableId) return addLinetype(db, "KT_TO");
  if (table == &OdDbDatabase::getTextStyleTableId) return addTextStyle(db, "KT_TO");
  if (table == &OdDbDatabase::getBlockTableId) return kt::test::addBlock(db, "KT_TO");
  return kt::test::addDimStyle(db, "KT_TO");
}

TEST(UserRedirectTest, EveryUserFollowsBySiteAndKind) {
  for (const RedirectCase& c : kRedirects) {
    SCOPED_TRACE(c.id);
    // Each case reads its drawing afresh, so KT_TO is new every time and no case sees another's
    // redirects.
    OdDbDatabasePtr db =
        OdDbDatabase::readDxfFile(OdString(kt::test::sourcePath(std::string("tests/data/") + c.file)));
    OdDbObjectId from = recordId(db, c.table, c.from);
    ASSERT_FALSE(from.isNull());
    OdDbObjectId to = addLike(db, c.table);
    OdDbObjectIdArray users = db->usersOf(from);
    ASSERT_FALSE(users.isEmpty());
    // The last argument is the one that skips external references; false lets users inside such
    // blocks move too, so that none is left on the old record.
    int changed = db->redirectUsers(from, to, kAllUsers, false);
    if (c.changed) {
      EXPECT_EQ(changed, c.changed);
    }
    // The result can be larger than the list, because the header counts as one change but is not
    // an object with an id. For the dimension style the 3 are a LEADER, a DIMENSION and the
    // header.
    EXPECT_GE(changed, static_cast<int>(users.size()));
    EXPECT_TRUE(db->usersOf(from).isEmpty());
    for (const OdDbObjectId& u : users) EXPECT_TRUE(db->usersOf(to).contains(u));
    expectUsersMatchScan(db);
    expectSavedRedirect(db, users, from, to);
  }
}

TEST(UserRedirectTest, NamesTakeTheNewNameAndHandlesTheNewHandle) {
  OdDbDatabasePtr db = readData("entities_refs_r2018.dxf");
  OdDbObjectId from =
      recordId(db, &OdDbDatabase::getTextStyleTableId, "OpenSansCondensed-Light");
  OdDbObjectId to = addTextStyle(db, "KT_TO");
  OdDbObjectId mtext;
  // The MTEXT has to be found before the redirect, while it is still listed as a user of the old
  // style.
  for (const OdDbObjectId& u : db->usersOf(from)) {
    if (u.openObject()->dxfName() == "MTEXT") mtext = u;
  }
  db->redirectUsers(from, to);
  OdSmartPtr<OdDbMText> text = mtext.openObject();
  EXPECT_EQ(text->textStyle(), to);
  int named = 0;
  for (const kt::dxf::Tag& t : text->tags()) named += t.code == 7 && t.value == "KT_TO";
  // Exactly one group 7 with the new name means the style was written once, not repeated in a
  // second group.
  EXPECT_EQ(named, 1);
  OdDbDimStyleTableRecordPtr ds =
      recordId(db, &OdDbDatabase::getDimStyleTableId, "EZDXF").openObject();
  EXPECT_EQ(ds->dimtxsty(), to);
  bool byHandle = false;
  for (const kt::dxf::Tag& t : ds->tags()) {
    // A dimension style holds its text style by handle, so the tag must carry the new record's
    // handle, where the MTEXT above carries its name.
    byHandle = byHandle || (t.code == 340 && t.value == to.getHandle().ascii().view());
  }
  EXPECT_TRUE(byHandle);
}

// A text without a style group uses Standard: redirected, it names its new style.
TEST(UserRedirectTest, TheImpliedStandardStyleBecomesAGroup) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId to = addTextStyle(db, "KT_TO");
  OdDbObjectId textId;
  {
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbTextPtr text = OdDbText::createObject();
    textId = ms->appendOdDbEntity(text);
    // Makes sure that the text starts without a style group; otherwise this would be an ordinary
    // replacement of a name.
    for (const kt::dxf::Tag& t : text->tags()) ASSERT_NE(t.code, 7);
  }
  OdDbObjectId standard = recordId(db, &OdDbDatabase::getTextStyleTableId, "Standard");
  EXPECT_TRUE(db->usersOf(standard).contains(textId));
  // Limited to entities, because the header of a new drawing also names Standard as its current
  // text style. The only entity user is the text, hence 1.
  EXPECT_EQ(db->redirectUsers(standard, to, kEntityUsers), 1);
  OdDbTextPtr text = textId.openObject();
  EXPECT_EQ(text->textStyle(), to);
  EXPECT_FALSE(db->usersOf(standard).contains(textId));
  expectSavedRedirect(db, db->usersOf(to), standard, to);
}

TEST(UserRedirectTest, OnlyTheKindsAsked) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId dashed = addLinetype(db, "DASHED");
  OdDbObjectId center = addLinetype(db, "CENTER");
  OdDbObjectId layer = addLayer(db, "L");
  {
    // DASHED gets three users of different kinds: this layer record, the entity below and the
    // header's CELTYPE. Each call further down may move only its own kind.
    OdDbLayerTableRecordPtr l = layer.openObject(OdDb::kForWrite);
    l->setLinetypeObjectId(dashed);
  }
  OdDbObjectId e = addEntity(db, "L");
  {
    OdDbEntityPtr ent = e.openObject(OdDb::kForWrite);
    ent->setLinetype(dashed);
  }
  db->setCELTYPE(dashed);
  EXPECT_EQ(db->redirectUsers(dashed, center, kEntityUsers), 1);
  EXPECT_EQ(OdDbEntityPtr(e.openObject())->linetypeId(), center);
  EXPECT_EQ(OdDbLayerTableRecordPtr(layer.openObject())->linetypeObjectId(), dashed);
  EXPECT_EQ(db->getCELTYPE(), dashed);
  // None of the remaining users is of this kind, so the count is 0 and the layer and header stay
  // as they were.
  EXPECT_EQ(db->redirectUsers(dashed, center, kObjectUsers), 0);
  EXPECT_EQ(db->redirectUsers(dashed, center, kRecordUsers), 1);
  EXPECT_EQ(OdDbLayerTableRecordPtr(layer.openObject())->linetypeObjectId(), center);
  EXPECT_EQ(db->getCELTYPE(), dashed);
  // The header alone is enough to keep a linetype referenced, so this turns false only after the
  // last call.
  EXPECT_TRUE(db->isReferenced(dashed));
  EXPECT_EQ(db->redirectUsers(dashed, center, kHeaderUsers), 1);
  EXPECT_EQ(db->getCELTYPE(), center);
  EXPECT_FALSE(db->isReferenced(dashed));
  expectUsersMatchScan(db);
}

// The xref block of the fixture holds BLOCK and ENDBLK on layer 0, and here an entity.
TEST(UserRedirectTest, ExternalReferencesAreLeftAloneWhenAsked) {
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skip" : "all");
    OdDbDatabasePtr db = readData("xref_r2018.dxf");
    OdDbObjectId site = recordId(db, &OdDbDatabase::getBlockTableId, "SITE");
    OdDbObjectId inXref;
    {
      OdDbBlockTableRecordPtr b = site.openObject(OdDb::kForWrite);
      ASSERT_TRUE(b->isFromExternalReference());
      OdDbEntityPtr e = OdDbEntity::createObject();
      // The entity is given no layer and is expected to count as a user of layer 0, like the
      // block's own BLOCK and ENDBLK.
      inXref = b->appendOdDbEntity(e);
    }
    OdDbObjectId zero = layerId(db, "0");
    OdDbObjectId to = addLayer(db, "KT_TO");
    OdDbObjectId insert = kt::test::firstOfType(db, "INSERT");
    db->redirectUsers(zero, to, kAllUsers, skip);
    // The flag is itself the expected answer: with skip the entity still refers to layer 0,
    // without it the entity has moved.
    EXPECT_EQ(odDbRefersTo(inXref, zero), skip);
    EXPECT_EQ(odDbRefersTo(OdDbBlockTableRecordPtr(site.openObject())->getBlockBeginId(), zero),
              skip);
    // This INSERT must move in both rounds, which shows that skipping leaves out what is inside
    // the external block and not users elsewhere.
    EXPECT_TRUE(odDbRefersTo(insert, to));
    expectUsersMatchScan(db);
  }
}

class ModifiedCounter : public OdStaticRxObject<OdDbDatabaseReactor> {
 public:
  void objectModified(const OdDbDatabase*, const OdDbObject* obj) override {
    // Counted by handle, so an object reported twice shows as 2 instead of disappearing in a
    // total.
    ++modified[obj->getDbHandle().value()];
  }
  void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override {
    vars.push_back(name.utf8());
  }
  std::map<uint64_t, int> modified;
  std::vector<std::string> vars;
};

TEST(UserRedirectTest, ReactorsHearOfEachChangedObjectOnce) {
  OdDbDatabasePtr db = readData("entities_refs_r2018.dxf");
  OdDbObjectId zero = layerId(db, "0");
  OdDbObjectId to = addLayer(db, "KT_TO");
  OdDbObjectIdArray users = db->usersOf(zero);
  ModifiedCounter counter;
  // Attached only after the new layer was added, so the notices of that change are not counted.
  db->addReactor(&counter);
  int changed = db->redirectUsers(zero, to);
  // The counter is a local object, so it is taken off before it goes out of scope and the database
  // is left with no pointer to it.
  db->removeReactor(&counter);
  // However many header variables are reported, they add one to the count, as redirectUsers counts
  // the header once. This comparison has to come before the loop, whose operator[] would add an
  // entry for any user that was not reported and so change the size.
  EXPECT_EQ(counter.modified.size() + (counter.vars.empty() ? 0 : 1),
            static_cast<std::size_t>(changed));
  for (const OdDbObjectId& u : users) {
    EXPECT_EQ(counter.modified[u.getHandle().value()], 1) << u.getHandle().ascii().c_str();
  }
}

TEST(UserRedirectTest, RecordsThatDoNotFitRaiseAndChangeNothing) {
  OdDbDatabasePtr db = readData("entities_refs_r2018.dxf");
  // The same drawing is read twice, so a record of the other database has the same name and handle
  // here and only its database is wrong.
  OdDbDatabasePtr other = readData("entities_refs_r2018.dxf");
  OdDbObjectId zero = layerId(db, "0");
  OdDbObjectId erasedLayer = addLayer(db, "GONE");
  {
    OdDbObjectPtr o = erasedLayer.openObject(OdDb::kForWrite);
    o->erase();
  }
  // Taken after GONE was added and erased, so that the preparation itself does not count as a
  // change.
  const std::string before = db->writeDxf();
  struct Bad {
    const char* id;
    OdDbObjectId from, to;
  };
  // Either side can be at fault: the target is of another table, of another database or erased, or
  // the source is null, foreign or an entity instead of a record.
  const Bad bad[] = {
      {"layer-to-linetype", zero, recordId(db, &OdDbDatabase::getLinetypeTableId, "Continuous")},
      {"other-database", zero, layerId(other, "0")},
      {"from-other-database", layerId(other, "0"), zero},
      {"to-erased", zero, erasedLayer},
      {"null", OdDbObjectId(), zero},
      {"not-a-record", kt::test::firstOfType(db, "TEXT"), zero},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.id);
    kt::test::Raised r = kt::test::raisedBy([&] { db->redirectUsers(b.from, b.to); });
    EXPECT_EQ(r.code, eInvalidInput) << r.text;
  }
  // Redirecting a record to itself is no error; it returns 0, and the comparison below includes it
  // among the calls that change nothing.
  EXPECT_EQ(db->redirectUsers(zero, zero), 0);
  EXPECT_EQ(db->writeDxf(), before);
}

}  // namespace
