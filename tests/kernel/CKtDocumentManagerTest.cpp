// The document manager: ownership, the current document and the order of its events.
#include "kernel/CKtDocument.h"

#include "KernelTestSupport.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each event as "Event:title".
class Recorder : public CKtDocumentManagerReactor {
 public:
  // The title must still be readable during this event, since add() follows the pointer. The same
  // holds for the other events that go through add().
  void DocumentCreated(CKtDocument* d) override { add("Created", d); }
  void DocumentToBeDestroyed(CKtDocument* d) override { add("ToBeDestroyed", d); }
  // By now the document can't be asked for its title, so the file name that comes with the event
  // is recorded instead. A drawing that was never saved has none and gives just "Destroyed:".
  void DocumentDestroyed(CKtDocument*, const CKtString& file) override {
    events.push_back("Destroyed:" + file.toUtf8());
  }
  void DocumentToBeDeactivated(CKtDocument* d) override { add("ToBeDeactivated", d); }
  void DocumentBecameCurrent(CKtDocument* d) override { add("BecameCurrent", d); }
  // Swapping empties the log, so each expectation sees only what happened since the last take().
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
  std::vector<std::string> events;

 private:
  void add(const char* what, CKtDocument* d) {
    events.push_back(std::string(what) + ":" + d->title().toUtf8());
  }
};

using Events = std::vector<std::string>;

class CKtDocumentManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager.addReactor(&recorder); }
  CKtDocumentManager manager;
  Recorder recorder;
};

// The first document has no predecessor to deactivate, hence two events. The second is announced
// as created while the first is still current; only then does the hand-over start.
TEST_F(CKtDocumentManagerTest, NewDocumentsAreCreatedThenMadeCurrent) {
  CKtDocument* a = manager.newDocument();
  EXPECT_EQ(recorder.take(), (Events{"Created:Drawing1", "BecameCurrent:Drawing1"}));
  CKtDocument* b = manager.newDocument();
  EXPECT_EQ(recorder.take(), (Events{"Created:Drawing2", "ToBeDeactivated:Drawing1",
                                     "BecameCurrent:Drawing2"}));
  EXPECT_EQ(manager.current(), b);
  EXPECT_EQ(manager.documents(), (std::vector<CKtDocument*>{a, b}));
  EXPECT_EQ(manager.documentOf(a->database()), a);
  // A null database belongs to no document and gives null, even with documents open.
  EXPECT_EQ(manager.documentOf(nullptr), nullptr);

  manager.setCurrent(a);
  EXPECT_EQ(recorder.take(), (Events{"ToBeDeactivated:Drawing2", "BecameCurrent:Drawing1"}));
  manager.setCurrent(a);
  EXPECT_TRUE(recorder.take().empty()) << "making the current document current again";
}

TEST_F(CKtDocumentManagerTest, ClosingTheCurrentDocumentHandsOverToItsNeighbour) {
  manager.newDocument();
  CKtDocument* middle = manager.newDocument();
  CKtDocument* last = manager.newDocument();
  // The middle one of three is made current so that it has a neighbour on either side. The close
  // then has to choose, and Drawing3, the next one, wins over Drawing1.
  manager.setCurrent(middle);
  recorder.take();

  manager.closeDocument(middle);
  // The successor becomes current only after the closed document is gone, so a reactor can't rely
  // on a current document during the two destroy events.
  EXPECT_EQ(recorder.take(), (Events{"ToBeDeactivated:Drawing2", "ToBeDestroyed:Drawing2",
                                     "Destroyed:", "BecameCurrent:Drawing3"}));
  EXPECT_EQ(manager.current(), last);

  // The last tab hands over to the one before it.
  manager.closeDocument(last);
  EXPECT_EQ(recorder.take(), (Events{"ToBeDeactivated:Drawing3", "ToBeDestroyed:Drawing3",
                                     "Destroyed:", "BecameCurrent:Drawing1"}));
  manager.closeDocument(manager.current());
  // With no document left to take over, the sequence ends at "Destroyed:" without a BecameCurrent
  // event.
  EXPECT_EQ(recorder.take(),
            (Events{"ToBeDeactivated:Drawing1", "ToBeDestroyed:Drawing1", "Destroyed:"}));
  EXPECT_EQ(manager.current(), nullptr);
}

TEST_F(CKtDocumentManagerTest, ClosingAnotherDocumentLeavesTheCurrentOneAlone) {
  CKtDocument* first = manager.newDocument();
  manager.newDocument();
  recorder.take();
  manager.closeDocument(first);
  EXPECT_EQ(recorder.take(), (Events{"ToBeDestroyed:Drawing1", "Destroyed:"}));
  // The manager has already destroyed this document, so it may compare the pointer with its open
  // documents but must not follow it.
  manager.closeDocument(first);  // no longer open
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(CKtDocumentManagerTest, OpeningAFileNamesTheDocumentAndReopeningSwitchesToIt) {
  kt::test::LogCatcher log;
  std::string path = kt::test::sourcePath("data/samples/office-drawing.dxf");
  CKtDocument* doc = manager.openDocument(CKtString(path.c_str()));
  ASSERT_NE(doc, nullptr) << log.all().toStdString();
  // The title is the last part of the path with its extension, not the whole path.
  EXPECT_EQ(doc->title().toUtf8(), "office-drawing.dxf");
  EXPECT_FALSE(doc->isModified());
  manager.newDocument();
  recorder.take();
  EXPECT_EQ(manager.openDocument(CKtString(path.c_str())), doc);
  // The untitled document is still Drawing1, so opening a file uses up no drawing number.
  // Reopening gives the same pointer and only the switch events, with no second "Created".
  EXPECT_EQ(recorder.take(),
            (Events{"ToBeDeactivated:Drawing1", "BecameCurrent:office-drawing.dxf"}));

  manager.closeAllDocuments();
  Events events = recorder.take();
  // The opened file is the last to go, and its destroy event carries the full path, whereas its
  // title was the bare file name.
  EXPECT_EQ(events.back(), "Destroyed:" + path);
  EXPECT_TRUE(manager.documents().empty());

  EXPECT_EQ(manager.openDocument(CKtString("/nonexistent/drawing.dxf")), nullptr);
  // A failed open leaves no trace in the events: nothing is announced before the file has been
  // read.
  EXPECT_TRUE(recorder.take().empty());
  EXPECT_TRUE(log.contains("no such file"));
}

TEST_F(CKtDocumentManagerTest, ChangesMarkTheDocumentModified) {
  CKtDocument* doc = manager.newDocument();
  EXPECT_FALSE(doc->isModified());
  OdResBufPtr v = OdResBuf::newRb(OdResBuf::kRtInt16, 0);
  // The change goes straight to the database, so the document has to learn of it from there and
  // not through a call of its own.
  doc->database()->setSysVar("STANDARDSVIOLATION", v.get());
  EXPECT_TRUE(doc->isModified());
}

TEST_F(CKtDocumentManagerTest, AReactorMayRemoveItselfWhileHandlingAnEvent) {
  struct Leaver : CKtDocumentManagerReactor {
    CKtDocumentManager* m = nullptr;
    int calls = 0;
    void DocumentCreated(CKtDocument*) override {
      ++calls;
      // The manager is in the middle of telling its reactors when this call changes the list it is
      // going through.
      m->removeReactor(this);
    }
  } leaver;
  leaver.m = &manager;
  manager.addReactor(&leaver);
  manager.newDocument();
  manager.newDocument();
  EXPECT_EQ(leaver.calls, 1);
  // Two events come from the first document and three from the second, which also deactivates the
  // first. All five arriving shows that the removal cost the other reactor nothing.
  EXPECT_EQ(recorder.events.size(), 5u);
}

}  // namespace
