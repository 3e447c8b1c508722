// Tests of database reactors: the events the live check relies on, when they come and
// what the object looks like then.
#include "DbTestSupport.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kt::test::addLayer;

// Records every event as "kind TYPE handle" plus, for layers, the off state at that moment.
class Recorder : public OdStaticRxObject<OdDbDatabaseReactor> {
 public:
  std::vector<std::string> events;
  // The database named by the last event, kept as a plain pointer for comparison; it may outlive
  // the database.
  const OdDbDatabase* lastDb = nullptr;

  void objectAppended(const OdDbDatabase* db, const OdDbObject* obj) override {
    add("appended", db, obj);
  }
  void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* obj) override {
    add("modifying", db, obj);
  }
  void objectModified(const OdDbDatabase* db, const OdDbObject* obj) override {
    add("modified", db, obj);
  }
  void objectErased(const OdDbDatabase* db, const OdDbObject* obj, bool erased) override {
    add(erased ? "erased" : "unerased", db, obj);
  }
  // The variable's name is recorded without its value.
  void headerSysVarChanged(const OdDbDatabase* db, const OdString& name) override {
    lastDb = db;
    events.push_back("sysvar " + name.utf8());
  }
  void goodbye(const OdDbDatabase* db) override {
    lastDb = db;
    events.push_back("goodbye");
  }
  // Returns the events so far and leaves the list empty, so each call sees what came since the one
  // before.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

 private:
  void add(const char* kind, const OdDbDatabase* db, const OdDbObject* obj) {
    lastDb = db;
    std::string e = std::string(kind) + " " + obj->dxfName().utf8();
    // The name and off state are read while the event is being delivered, not when the test looks
    // at the list. That is how "on" or "off" in the text shows whether the event came before or
    // after a change.
    if (auto* layer = dynamic_cast<const OdDbLayerTableRecord*>(obj)) {
      e += " " + layer->getName().utf8() + (layer->isOff() ? " off" : " on");
    }
    events.push_back(e);
  }
};

class ReactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = OdDbDatabase::createObject();
    // Added before the reactor, so the recorder starts empty and the tests see no "appended" event
    // for this layer.
    layer = addLayer(db, "Walls");
    db->addReactor(&recorder);
  }
  void TearDown() override {
    // The recorder is declared after db and so is destroyed first; left attached, it would be told
    // of the database's end when it no longer exists. One test releases db itself, hence the null
    // check.
    if (!db.isNull()) db->removeReactor(&recorder);
  }
  OdDbDatabasePtr db;
  OdDbObjectId layer;
  Recorder recorder;
};

TEST_F(ReactorTest, OpenedForModifyComesOnceBeforeTheFirstChange) {
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    EXPECT_TRUE(recorder.events.empty()) << "opening alone tells nothing";
    // The first of three changes under one opening. Just this one sends "modifying"; locking and
    // freezing add no further event.
    rec->setIsOff(true);
    rec->setIsLocked(true);
    rec->setIsFrozen(true);
    // The object was still on when the reactor was told.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"modifying LAYER Walls on"}));
  }
  // "modified" comes when the pointer's scope closes the object, once for all three changes, and
  // by then the layer reads as off.
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"modified LAYER Walls off"}));
  EXPECT_EQ(recorder.lastDb, db.get());

  // Each new opening tells again.
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->setIsOff(false);
  }
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"modifying LAYER Walls off",
                                                       "modified LAYER Walls on"}));
}

TEST_F(ReactorTest, ModifiedComesOnlyForChangedObjects) {
  { OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite); }
  { OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForRead); }
  EXPECT_TRUE(recorder.take().empty());
  {
    // Two pointers from the same opening: the event comes when the last one goes.
    OdDbLayerTableRecordPtr a = layer.openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr b = layer.openObject(OdDb::kForWrite);
    a->setIsLocked(true);
    // The object stays open because b shares the opening, so "modified" has not been sent yet.
    a.release();
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"modifying LAYER Walls on"}));
  }
  // Locking doesn't touch the off state, so the text still ends in "on".
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"modified LAYER Walls on"}));
}

TEST_F(ReactorTest, AppendedComesForRecordsEntitiesAndDictionaryEntries) {
  addLayer(db, "Doors");
  kt::test::addEntity(db, "Doors");
  {
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    nod->setAt("KT_TEST", x);
  }
  std::vector<std::string> events = recorder.take();
  std::vector<std::string> appended;
  for (const std::string& e : events) {
    // True for events that start with "appended". Other events sent on the way are left out, so
    // the comparison covers the order of the appended ones alone.
    if (e.rfind("appended", 0) == 0) appended.push_back(e);
  }
  EXPECT_EQ(appended, (std::vector<std::string>{"appended LAYER Doors on", "appended POINT",
                                                "appended XRECORD"}));
}

TEST_F(ReactorTest, AppendedComesForExtensionDictionariesAndClonedRecords) {
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->createExtensionDictionary();
  }
  std::vector<std::string> events = recorder.take();
  // Looks for the event anywhere in the list, as creating the dictionary may send others around
  // it.
  EXPECT_NE(std::find(events.begin(), events.end(), "appended DICTIONARY"), events.end())
      << ::testing::PrintToString(events);

  OdDbDatabasePtr source = OdDbDatabase::createObject();
  OdDbObjectId lt = kt::test::addLinetype(source, "Dashed");
  OdDbIdMapping map(db);
  OdDbObjectIdArray ids{lt};
  // The reactor is attached to db and not to source, so an "appended" event heard here is about
  // the clone in the receiving drawing.
  source->wblockCloneObjects(ids, db->getLinetypeTableId(), map, OdDb::kDrcIgnore);
  events = recorder.take();
  EXPECT_NE(std::find(events.begin(), events.end(), "appended LTYPE"), events.end())
      << ::testing::PrintToString(events);
}

TEST_F(ReactorTest, ErasedComesForTheObjectAndWhatItOwns) {
  OdDbObjectId dictId;
  {
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr dict = OdDbDictionary::createObject();
    // setAt() returns the entry's id, with which the dictionary can be opened again after this
    // scope has closed it.
    dictId = nod->setAt("KT_OUTER", dict);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    dict->setAt("INNER", x);
  }
  // Drops the events of building the dictionaries, so what follows comes from erasing them.
  recorder.take();
  {
    OdDbObjectPtr dict = dictId.openObject(OdDb::kForWrite);
    // The outer dictionary alone is erased; the xrecord in it is never opened here, yet it must be
    // reported as erased too.
    dict->erase();
  }
  std::vector<std::string> events = recorder.take();
  EXPECT_NE(std::find(events.begin(), events.end(), "erased DICTIONARY"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "erased XRECORD"), events.end());
  {
    OdDbObjectPtr rec = layer.openObject(OdDb::kForWrite);
    rec->erase();
    // Passing false takes the erasure back. Both calls happen under one opening and each sends its
    // own event.
    rec->erase(false);
  }
  events = recorder.take();
  EXPECT_NE(std::find(events.begin(), events.end(), "erased LAYER Walls on"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "unerased LAYER Walls on"), events.end());
}

TEST_F(ReactorTest, HeaderChangesAndTheEndOfTheDatabaseAreTold) {
  db->setCLAYER(layer);
  // The integer 0 is written as a result buffer of the type that the variable takes.
  OdResBufPtr v = OdResBuf::newRb(OdResBuf::kRtInt16, 0);
  db->setSysVar("STANDARDSVIOLATION", v);
  // Our own variables live in an xrecord: its changes are told as well.
  std::vector<std::string> sysvars;
  // Keeps the variable events and drops those sent for the xrecord that stores the second
  // variable.
  for (const std::string& e : recorder.take()) {
    if (e.rfind("sysvar", 0) == 0) sysvars.push_back(e);
  }
  EXPECT_EQ(sysvars, (std::vector<std::string>{"sysvar CLAYER", "sysvar STANDARDSVIOLATION"}));
  // Kept to compare addresses after the release; it must not be dereferenced then.
  const OdDbDatabase* raw = db.get();
  // Gives up the last reference, which ends the database and sends "goodbye". It also leaves db
  // null, so TearDown() doesn't try to remove the reactor.
  db.release();
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"goodbye"}));
  EXPECT_EQ(recorder.lastDb, raw);
}

TEST_F(ReactorTest, ARemovedReactorHearsNothing) {
  EXPECT_TRUE(db->hasReactor(&recorder));
  db->addReactor(&recorder);  // a second add does not double the events
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->setIsOff(true);
  }
  // One change under one opening gives "modifying" and "modified"; a reactor registered twice
  // would have recorded four events.
  EXPECT_EQ(recorder.take().size(), 2u);
  // One removal is enough although addReactor() was called twice, as hasReactor() then confirms.
  db->removeReactor(&recorder);
  EXPECT_FALSE(db->hasReactor(&recorder));
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->setIsOff(false);
  }
  EXPECT_TRUE(recorder.take().empty());
}

}  // namespace
