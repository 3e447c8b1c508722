// Tests of dictionaries, xrecords, extension dictionaries and XDATA, and of erasing what
// owns other objects.
#include "DbTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kt::test::addLayer;
using kt::test::raisedBy;

// Builds small trees under a new drawing's named objects dictionary with addDictionary and
// addXrecord, changes them, and checks the result in memory and, in several tests, in a second
// drawing read from the DXF text of the first. Ids belong to one drawing, so after such a round
// trip the tests find their objects again by key or record name. expectSound reports each finding
// of the integrity check as a failure of its own without stopping the test. It is called after
// structural changes, where a wrong owner or a dangling entry would otherwise go unnoticed.
void expectSound(OdDbDatabase* db) {
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// The new dictionary enters the drawing through setAt on its parent, which also supplies the id.
// The parent must therefore be in the drawing already, and trees are built from the top down.
OdDbObjectId addDictionary(OdDbDatabase*, OdDbObjectId parent, const OdString& key) {
  OdDbDictionaryPtr p = parent.openObject(OdDb::kForWrite);
  OdDbDictionaryPtr d = OdDbDictionary::createObject();
  return p->setAt(key, d);
}

// Stores one text in group 1. The record joins its parent before it is filled, and a key that is
// already present, in whatever case, replaces the old entry.
OdDbObjectId addXrecord(OdDbDatabase* db, OdDbObjectId parent, const OdString& key,
                        const OdString& text) {
  OdDbDictionaryPtr p = parent.openObject(OdDb::kForWrite);
  OdDbXrecordPtr x = OdDbXrecord::createObject();
  OdDbObjectId id = p->setAt(key, x);
  x->setFromRbChain(OdResBuf::newRb(1, text), db);
  return id;
}

// Returns the names in the iterator's own order, with no sorting here, so comparing the result
// with a list checks that order too.
std::vector<OdString> keys(OdDbObjectId dict) {
  OdDbDictionaryPtr d = dict.openObject();
  std::vector<OdString> out;
  for (OdDbDictionaryIteratorPtr it = d->newIterator(); !it->done(); it->next()) {
    out.push_back(it->name());
  }
  return out;
}

TEST(DictionaryTest, EntriesIterateInKeyOrderAndAreFoundIgnoringCase) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId root = addDictionary(db, db->getNamedObjectsDictionaryId(), "KT_ROOT");
  // Keys go in unsorted, and each also serves as its record's text.
  for (const char* k : {"delta", "Alpha", "charlie", "Bravo"}) addXrecord(db, root, k, k);
  EXPECT_EQ(keys(root), (std::vector<OdString>{"Alpha", "Bravo", "charlie", "delta"}));
  OdDbDictionaryPtr d = root.openObject();
  OdDbObjectId bravo = d->getAt("BRAVO");
  ASSERT_FALSE(bravo.isNull());
  // The lookup ignores case, but the entry keeps the spelling it was stored with.
  EXPECT_EQ(d->nameAt(bravo), "Bravo");
  EXPECT_TRUE(d->has(bravo));
  EXPECT_EQ(d->numEntries(), 4);
  EXPECT_TRUE(d->getAt("echo").isNull());
  EXPECT_EQ(bravo.openObject()->ownerId(), root);

  // The same after a save.
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  OdDbDictionaryPtr nod = back->getNamedObjectsDictionaryId().openObject();
  // Asks in lower case for what was stored as "KT_ROOT", so the drawing read back must ignore case
  // as well.
  OdDbObjectId again = nod->getAt("kt_root");
  EXPECT_EQ(keys(again), (std::vector<OdString>{"Alpha", "Bravo", "charlie", "delta"}));
  expectSound(back);
}

TEST(DictionaryTest, SetAtReplacesAndEraseTheOldEntryWithWhatItOwns) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId root = addDictionary(db, db->getNamedObjectsDictionaryId(), "KT_ROOT");
  OdDbObjectId inner = addDictionary(db, root, "Inner");
  OdDbObjectId leaf = addXrecord(db, inner, "Leaf", "x");
  // "INNER" matches "Inner", so this replaces the dictionary instead of adding a second entry. The
  // erased dictionary takes its leaf along, and root is left with one entry.
  OdDbObjectId replacement = addXrecord(db, root, "INNER", "new");
  EXPECT_TRUE(inner.isErased());
  EXPECT_TRUE(leaf.isErased());
  OdDbDictionaryPtr d = root.openObject();
  EXPECT_EQ(d->getAt("Inner"), replacement);
  EXPECT_EQ(d->numEntries(), 1);
  expectSound(db);
}

TEST(DictionaryTest, ErasingADictionaryErasesTheEntriesItOwns) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId root = addDictionary(db, db->getNamedObjectsDictionaryId(), "KT_ROOT");
  // The tree is root > A > (B, C > D). Only root is erased below, so D is reached only if erasing
  // passes down through each level.
  OdDbObjectId a = addDictionary(db, root, "A");
  OdDbObjectId b = addXrecord(db, a, "B", "b");
  OdDbObjectId c = addDictionary(db, a, "C");
  OdDbObjectId d = addXrecord(db, c, "D", "d");
  root.openObject(OdDb::kForWrite)->erase();
  // An id can still be asked for its state and handle after its object is erased.
  for (const OdDbObjectId& id : {root, a, b, c, d}) EXPECT_TRUE(id.isErased()) << id.getHandle().ascii().c_str();
  OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject();
  EXPECT_TRUE(nod->getAt("KT_ROOT").isNull());
  expectSound(db);
  // Nothing of the erased tree is written.
  std::string text = db->writeDxf();
  EXPECT_EQ(text.find("KT_ROOT"), std::string::npos);
  expectSound(kt::test::readText(text));

  // The drawing's root dictionary cannot go.
  kt::test::Raised r = raisedBy([&] {
    // raisedBy turns the error into a value, so the refusal can be checked by its code.
    db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite)->erase();
  });
  EXPECT_EQ(r.code, eCannotBeErased);
}

TEST(DictionaryTest, ErasingAnObjectErasesItsExtensionDictionary) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId layer = addLayer(db, "WithData");
  OdDbObjectId xdict, entry;
  {
    // The inner scope lets go of the layer opened for writing before its dictionary is opened and
    // filled.
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    EXPECT_TRUE(rec->createExtensionDictionary());
    EXPECT_FALSE(rec->createExtensionDictionary()) << "one is enough";
    xdict = rec->extensionDictionary();
  }
  ASSERT_FALSE(xdict.isNull());
  EXPECT_EQ(xdict.openObject()->ownerId(), layer);
  entry = addXrecord(db, xdict, "KT_NOTE", "checked");
  expectSound(db);
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  {
    // The ids above belong to db, so the path starts afresh from the layer's name in the reread
    // drawing: layer, extension dictionary, entry.
    OdDbObjectId l2 = kt::test::recordId(back, &OdDbDatabase::getLayerTableId, "WithData");
    OdDbObjectPtr rec = l2.openObject();
    OdDbDictionaryPtr xd = rec->extensionDictionary().openObject();
    OdDbXrecordPtr x = xd->getAt("KT_NOTE", OdDb::kForRead);
    ASSERT_FALSE(x.isNull());
    EXPECT_EQ(x->rbChain()->getString(), "checked");
  }

  layer.openObject(OdDb::kForWrite)->erase();
  EXPECT_TRUE(xdict.isErased());
  EXPECT_TRUE(entry.isErased());
  expectSound(db);
  // Unerasing the layer and giving it a new dictionary reuses the group.
  {
    // The second argument allows an erased object to be opened; erase(false) then brings it back.
    // Its old dictionary does not return with it, so the link is null and a new dictionary with
    // another id can be made.
    OdDbObjectPtr rec = layer.openObject(OdDb::kForWrite, true);
    rec->erase(false);
    EXPECT_TRUE(rec->extensionDictionary().isNull());
    EXPECT_TRUE(rec->createExtensionDictionary());
    EXPECT_NE(rec->extensionDictionary(), xdict);
  }
  expectSound(db);
}

TEST(DictionaryTest, RemovingAnEntryKeepsTheObjectAndTheDrawingSound) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId root = addDictionary(db, db->getNamedObjectsDictionaryId(), "KT_ROOT");
  OdDbObjectId x = addXrecord(db, root, "X", "x");
  {
    OdDbDictionaryPtr d = root.openObject(OdDb::kForWrite);
    // remove only drops the entry and does not erase the object, so x stays valid. The second call
    // finds nothing and returns false.
    EXPECT_TRUE(d->remove("x"));
    EXPECT_FALSE(d->remove("x"));
    EXPECT_FALSE(d->has(x));
  }
  EXPECT_FALSE(x.isErased());
  expectSound(db);
  // Put under another key, it belongs there.
  {
    OdDbDictionaryPtr d = root.openObject(OdDb::kForWrite);
    // The object is already in the drawing, so it keeps its id, and x can be used below to check
    // the owner.
    d->setAt("Y", x.openObject(OdDb::kForWrite));
  }
  EXPECT_EQ(x.openObject()->ownerId(), root);
  expectSound(db);
}

TEST(DictionaryTest, XrecordDataKeepsEveryKindOfValue) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId layer = addLayer(db, "Target");
  OdResBufPtr head = OdResBuf::newRb(1, OdString("Text ÄЖ"));
  OdResBufPtr t = head;
  // setNext returns the item just linked, so t follows the tail while head keeps the start of the
  // chain.
  t = t->setNext(OdResBuf::newRb(40, 2.5));
  t = t->setNext(OdResBuf::newRb(70, 7));
  t = t->setNext(OdResBuf::newRb(90, 123456789));
  t = t->setNext(OdResBuf::newRb(290, 1));
  OdResBufPtr pt = OdResBuf::newRb(10);
  pt->setPoint3d(OdGePoint3d(1, 2, 3));
  t = t->setNext(pt);
  OdResBufPtr ref = OdResBuf::newRb(340);
  ref->setObjectId(layer);
  t = t->setNext(ref);
  t = t->setNext(OdResBuf::newRb(1, OdString("last")));

  OdDbObjectId id;
  {
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    // As in addXrecord, the record joins the dictionary before it takes its chain.
    id = nod->setAt("KT_DATA", x);
    x->setFromRbChain(head);
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  OdDbDictionaryPtr nod = back->getNamedObjectsDictionaryId().openObject();
  OdDbXrecordPtr x = nod->getAt("KT_DATA", OdDb::kForRead);
  ASSERT_FALSE(x.isNull());
  OdResBufPtr got = x->rbChain();
  std::vector<int> types;
  for (OdResBufPtr p = got; !p.isNull(); p = p->next()) types.push_back(p->restype());
  // Group 1 occurs at both ends, so the whole sequence is compared: order and repeats must
  // survive, not just the set of codes. The getters below rely on this order as p steps along.
  EXPECT_EQ(types, (std::vector<int>{1, 40, 70, 90, 290, 10, 340, 1}));
  OdResBufPtr p = got;
  EXPECT_EQ(p->getString(), "Text ÄЖ");
  p = p->next();
  EXPECT_EQ(p->getDouble(), 2.5);
  p = p->next();
  EXPECT_EQ(p->getInt16(), 7);
  p = p->next();
  EXPECT_EQ(p->getInt32(), 123456789);
  p = p->next();
  EXPECT_TRUE(p->getBool());
  p = p->next();
  EXPECT_EQ(p->getPoint3d(), OdGePoint3d(1, 2, 3));
  p = p->next();
  // The reference is resolved in the reread drawing and must give that drawing's own "Target"
  // layer, not the id held by db.
  EXPECT_EQ(p->getObjectId(back),
            kt::test::recordId(back, &OdDbDatabase::getLayerTableId, "Target"));
  // A reference into another drawing is refused.
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  OdResBufPtr foreign = OdResBuf::newRb(340);
  foreign->setObjectId(other->getLayerZeroId());
  OdDbXrecordPtr w = id.openObject(OdDb::kForWrite);
  EXPECT_EQ(raisedBy([&] { w->setFromRbChain(foreign); }).code, eWrongDatabase);
}

TEST(DictionaryTest, XdataIsKeptPerApplicationAndRegistersItsName) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId layer = addLayer(db, "Tagged");
  {
    OdDbObjectPtr rec = layer.openObject(OdDb::kForWrite);
    OdResBufPtr a = OdResBuf::newRb(1001, OdString("KT_APP_A"));
    a->setNext(OdResBuf::newRb(1000, OdString("first")));
    // last() finds the tail, so the chain becomes 1001 A, 1000 "first", 1001 B, 1070 5. Each 1001
    // opens another application's group.
    a->last()->setNext(OdResBuf::newRb(1001, OdString("KT_APP_B")));
    a->last()->setNext(OdResBuf::newRb(1070, 5));
    rec->setXData(a);
    // Replacing one application's group leaves the other alone.
    OdResBufPtr a2 = OdResBuf::newRb(1001, OdString("KT_APP_A"));
    a2->setNext(OdResBuf::newRb(1040, 1.5));
    // Afterwards A holds only the 1040 value, its old 1000 text being gone, and B still holds 5.
    rec->setXData(a2);
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  OdDbObjectPtr rec =
      kt::test::recordId(back, &OdDbDatabase::getLayerTableId, "Tagged").openObject();
  // The name is matched ignoring case. The returned chain starts with the 1001 item, so the data
  // begins at next().
  OdResBufPtr a = rec->xData("kt_app_a");
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->next()->restype(), 1040);
  EXPECT_EQ(a->next()->getDouble(), 1.5);
  EXPECT_TRUE(a->next()->next().isNull()) << "only the asked application's data";
  OdResBufPtr b = rec->xData("KT_APP_B");
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(b->next()->getInt16(), 5);
  // The test never adds these names to the table itself; storing the data must have done it.
  OdSmartPtr<OdDbSymbolTable> apps = back->getRegAppTableId().openObject();
  EXPECT_TRUE(apps->has("KT_APP_A"));
  EXPECT_TRUE(apps->has("KT_APP_B"));
  // A chain not starting with an application name is refused; a bare name removes.
  OdDbObjectPtr w = rec->objectId().openObject(OdDb::kForWrite);
  EXPECT_EQ(raisedBy([&] { w->setXData(OdResBuf::newRb(1000, OdString("x"))); }).code,
            eInvalidInput);
  w->setXData(OdResBuf::newRb(1001, OdString("KT_APP_B")));
  EXPECT_TRUE(w->xData("KT_APP_B").isNull());
  EXPECT_FALSE(w->xData("KT_APP_A").isNull());
}

}  // namespace
