// The Verify Standards dialog's ignore box: the mark it writes for other programs to read,
// how marks are read, and the entries of other programs it leaves as they are.
#include "db/OdDbDictionary.h"
#include "kernel/CKtUtils.h"
#include "support/TestData.h"
#include "support/VerifyDialogHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QStringList>
#include <QTest>

using namespace kt::test;

namespace {

// The xrecords of a layer's ignore mark, as (key, chain of "code=value").
std::vector<std::pair<std::string, std::string>> marks(OdDbDatabase* db, const char* name) {
  std::vector<std::pair<std::string, std::string>> out;
  OdDbObjectPtr layer = layerId(db, name).openObject();
  // A layer without an extension dictionary gives an empty list, and so does one where
  // AcStStandard is absent or is not a dictionary, as the cast then gives null.
  if (layer->extensionDictionary().isNull()) return out;
  OdDbDictionaryPtr xd = layer->extensionDictionary().openObject();
  OdDbDictionaryPtr st = OdDbDictionary::cast(xd->getAt("AcStStandard", OdDb::kForRead));
  if (st.isNull()) return out;
  for (OdDbDictionaryIteratorPtr it = st->newIterator(); !it->done(); it->next()) {
    OdDbXrecordPtr x = OdDbXrecord::cast(it->getObject());
    // An entry of another kind is listed with this text and not skipped, so a test can notice when
    // it is replaced.
    std::string chain = x.isNull() ? "(not an xrecord)" : "";
    OdResBufPtr first = x.isNull() ? OdResBufPtr() : x->rbChain();
    for (OdResBufPtr rb = first; !rb.isNull(); rb = rb->next()) {
      // Code 90 holds an integer and the other codes used here hold text, so an ignored violation
      // reads like "1=;300=anna;90=1;".
      chain += std::to_string(rb->restype()) + "=" +
               (rb->restype() == 90 ? std::to_string(rb->getInt32()) : rb->getString().utf8()) + ";";
    }
    out.emplace_back(it->name().utf8(), chain);
  }
  return out;
}

}  // namespace

// Follows one mark from the click on the box, through the next pass over the same drawing, to a
// saved file read by another library.
TEST_F(VerifyDialogTest, IgnoreBoxWritesTheMarkOtherProgramsRead) {
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  // Asked for at run time, as the name depends on the account that runs the tests.
  std::string user = CKtUtilsBase::getUserName().toUtf8();
  QCheckBox* box = d.form()->IgnoreViolationCheckBox;
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(d.getErrorInfoList()[0].getIsIgnored());
  using Marks = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + user + ";90=1;"}}), marks(doc->database(), "A"));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  // Clearing the box keeps the record: the name is emptied and the flag set to 0, so a reader
  // still finds an entry of the same form.
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=;90=0;"}}), marks(doc->database(), "A"));
  // Three clicks from the cleared state go on, off and on again. The mark must end up set, and
  // still as a single record.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + user + ";90=1;"}}), marks(doc->database(), "A"));
  // The next pass reads it; other programs read it after a save.
  OdArray<CKtVerifyStandardsInfo> again;
  // Collects the violations anew from the database, so the flag and the name can only come from
  // the stored mark and not from the dialog's own list.
  manager()->collectViolations(doc->database(), {}, again);
  EXPECT_TRUE(again[0].getIsIgnored());
  EXPECT_EQ(user, again[0].getIgnoredByUserName().toUtf8());
  std::string path = save(doc->database(), dir, "marked.dxf");
  std::string out = runPython(
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "print('errors', len(doc.audit().errors))\n"
      "layer = doc.layers.get('A')\n"
      "xd = layer.get_extension_dict()\n"
      "st = xd['AcStStandard']\n"
      "x = st['AcStFlags']\n"
      "print(len(st), [(t.code, t.value) for t in x.tags])\n",
      path);
  // No audit errors, one entry in the dictionary, and the three items in the order in which they
  // were written, with 90 as a number.
  EXPECT_EQ("errors 0\n1 [(1, ''), (300, '" + user + "'), (90, 1)]\n", out);
}

namespace {

// The text of one object in a saved file, from its "  0" line to the next one.
std::string objectText(const std::string& file, const OdDbObjectId& id) {
  std::string dxf = readFile(file);
  // The handle is matched as a whole line after its group code 5, so looking for 2A does not stop
  // at 12A.
  std::string start = "\n  5\n" + id.getHandle().ascii().utf8() + "\n";
  std::size_t at = dxf.find(start);
  if (at == std::string::npos) return std::string();
  std::size_t begin = dxf.rfind("  0\n", at);
  // The closing "  0" line belongs to the next object and is left out, so the text does not depend
  // on what follows it in the file.
  std::size_t end = dxf.find("\n  0\n", at + 1);
  return dxf.substr(begin, end - begin);
}

}  // namespace

// Puts another program's record beside the place of our mark, then sets and clears the mark and
// checks that the record is the same in the drawing and in the saved file.
TEST_F(VerifyDialogTest, IgnoreBoxKeepsOtherProgramsEntries) {
  OdDbObjectId foreign;
  {
    // The inner block lets go of the objects opened for writing before the drawing is saved and
    // read below.
    OdDbObjectPtr layer = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    layer->createExtensionDictionary();
    OdDbDictionaryPtr xd = layer->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr st = OdDbDictionary::createObject();
    xd->setAt("AcStStandard", st);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    OdResBufPtr chain = OdResBuf::newRb(300, OdString("reviewed"));
    chain->setNext(OdResBuf::newRb(90, 7));
    x->setFromRbChain(chain);
    // The id is kept to find the record in both saved files by its handle.
    foreign = st->setAt("OtherApp", x);
  }
  std::string before = objectText(save(doc->database(), dir, "before.dxf"), foreign);
  // objectText gives an empty string for an object it cannot find, and two empty strings would
  // pass the comparison further down.
  ASSERT_FALSE(before.empty());
  // Alone, the other program's entry does not make the violation ignored.
  OdSmartPtr<CKtStdsError> error = entries[0].getError();
  manager()->UpdateErrorIgnoredFlag(error);
  // Starts as true, so the false expected below has to come from getIgnored.
  bool ignored = true;
  CKtString user;
  error->getIgnored(ignored, user);
  EXPECT_FALSE(ignored);

  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QCheckBox* box = d.form()->IgnoreViolationCheckBox;
  std::string name = CKtUtilsBase::getUserName().toUtf8();
  using Marks = std::vector<std::pair<std::string, std::string>>;
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + name + ";90=1;"}, {"OtherApp", "300=reviewed;90=7;"}}),
            marks(doc->database(), "A"));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=;90=0;"}, {"OtherApp", "300=reviewed;90=7;"}}),
            marks(doc->database(), "A"));
  std::string path = save(doc->database(), dir, "after.dxf");
  // Compares the record's whole text, including its handle, so writing it again as a new object
  // would be noticed too.
  EXPECT_EQ(before, objectText(path, foreign));
  std::string out = runPython(
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "print('errors', len(doc.audit().errors))\n"
      "st = doc.layers.get('A').get_extension_dict()['AcStStandard']\n"
      "for key in sorted(st.keys()):\n"
      "  print(key, [(t.code, t.value) for t in st[key].tags])\n",
      path);
  EXPECT_EQ("errors 0\nAcStFlags [(1, ''), (300, ''), (90, 0)]\n"
            "OtherApp [(300, 'reviewed'), (90, 7)]\n", out);
}

// Writes each mark item by item, bypassing the dialog, so that forms the ignore box does not
// produce are read as well.
TEST_F(VerifyDialogTest, IgnoreMarkReaderCases) {
  using Items = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* id;
    std::vector<std::pair<const char*, Items>> xrecords;  // key, items
    bool ignored;
    const char* user;
  };
  // Only AcStFlags counts, and 90 decides whether the violation is ignored. The name in 300 is
  // taken when another item follows it: with 300 before 90 it is "anna", with 300 last it is
  // empty. It is reported even when the violation is not ignored, as in IGN-flags-without-90.
  const Case cases[] = {
      {"IGN-written-form", {{"AcStFlags", {{1, ""}, {300, "anna"}, {90, "1"}}}}, true, "anna"},
      {"IGN-300-then-90", {{"AcStFlags", {{300, "anna"}, {90, "1"}}}}, true, "anna"},
      {"IGN-cleared", {{"AcStFlags", {{1, ""}, {300, ""}, {90, "0"}}}}, false, ""},
      {"IGN-last-item-300", {{"AcStFlags", {{1, ""}, {90, "1"}, {300, "anna"}}}}, true, ""},
      // Other programs' xrecords beside ours say nothing about the violation.
      {"IGN-foreign-alone", {{"OtherApp", {{300, "cara"}, {1, ""}}}}, false, ""},
      {"IGN-foreign-beside",
       {{"AcStFlags", {{300, "anna"}, {90, "0"}}}, {"ZZOtherApp", {{300, "bert"}, {90, "1"}}}},
       false, "anna"},
      {"IGN-flags-without-90", {{"AcStFlags", {{300, "cara"}, {1, ""}}}}, false, "cara"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbObjectPtr layer = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    layer->createExtensionDictionary();
    OdDbDictionaryPtr xd = layer->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr st = OdDbDictionary::createObject();
    // Takes the place of the dictionary from the case before, so no record is carried over.
    xd->setAt("AcStStandard", st);
    for (const auto& record : c.xrecords) {
      // The chain is linked in the order of the row, which matters because the reader treats a 300
      // at the end differently.
      OdResBufPtr head, tail;
      for (const auto& it : record.second) {
        // The table holds each value as text, so the value for 90 is turned into a number here.
        OdResBufPtr rb = it.first == 90 ? OdResBuf::newRb(90, std::stoi(it.second))
                                        : OdResBuf::newRb(it.first, OdString(it.second));
        if (head.isNull()) head = rb;
        else tail->setNext(rb);
        tail = rb;
      }
      OdDbXrecordPtr x = OdDbXrecord::createObject();
      x->setFromRbChain(head);
      st->setAt(record.first, x);
    }
    // Closes the layer, which was open for writing, before the manager reads the mark from it.
    layer.release();
    OdSmartPtr<CKtStdsError> e = entries[0].getError();
    manager()->UpdateErrorIgnoredFlag(e);
    bool ignored = false;
    CKtString user;
    e->getIgnored(ignored, user);
    EXPECT_EQ(c.ignored, ignored);
    EXPECT_EQ(std::string(c.user), user.toUtf8());
  }
}

TEST_F(VerifyDialogTest, IgnoreBoxWritesNothingWhereItCannotWriteItsOwnEntry) {
  // An object of another kind under one of our names belongs to another program: it stays.
  auto foreignUnder = [this](const char* key, bool inStandard) {
    OdDbObjectPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->createExtensionDictionary();
    OdDbDictionaryPtr xd = a->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr owner = xd;
    // Either AcStStandard itself is of the wrong kind, or it is a proper dictionary and the entry
    // inside it is wrong.
    if (inStandard) {
      owner = OdDbDictionary::createObject();
      xd->setAt("AcStStandard", owner);
    }
    // The kind is the opposite of what the mark needs: a dictionary where its xrecord belongs, or
    // an xrecord where its dictionary belongs.
    OdDbObjectPtr foreign = inStandard ? OdDbObjectPtr(OdDbDictionary::createObject())
                                       : OdDbObjectPtr(OdDbXrecord::createObject());
    owner->setAt(key, foreign);
  };
  struct Case {
    const char* id;
    std::function<void()> prepare;
  };
  // The cases run on the same layer one after the other. Each of the first two sets its own
  // AcStStandard, and the erased layer comes last because foreignUnder could not open it
  // afterwards.
  const Case cases[] = {
      {"MARK-standard-is-an-xrecord", [&] { foreignUnder("AcStStandard", false); }},
      {"MARK-flags-is-a-dictionary", [&] { foreignUnder("AcStFlags", true); }},
      {"MARK-erased", [this] {
         OdDbObjectPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
         a->erase(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    c.prepare();
    std::vector<std::pair<std::string, std::string>> before;
    // marks opens the layer in the ordinary way, which gives no object once the layer is erased.
    if (std::string(c.id) != "MARK-erased") before = marks(doc->database(), "A");
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QCheckBox* box = d.form()->IgnoreViolationCheckBox;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    GetKtSystemServices()->setMessageSink(nullptr);
    // The click did reach the box, but as no mark could be written the box goes back, so it does
    // not show a state that the drawing lacks.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(d.getErrorInfoList()[0].getIsIgnored());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("ignore mark")) << log.last().toStdString();
    if (std::string(c.id) != "MARK-erased") {
      // With a dictionary under AcStFlags both lists hold "(not an xrecord)". With an xrecord as
      // AcStStandard both are empty, and a dictionary written in its place with a mark would make
      // the second one differ.
      EXPECT_EQ(before, marks(doc->database(), "A"));
    }
  }
}
