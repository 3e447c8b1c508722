// Tests of saving: the file is replaced only when the new one is complete, an unchanged
// drawing is written as read, and a change shows only where it was made.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/FileSave.h"
#include "db/OdDbEntity.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbLayerTableRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kt::test::changedLines;
using kt::test::raisedBy;
using kt::test::readFile;

const std::string kSample = kt::test::corpusPath("openscad/example009.dxf");

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DxfSaveTest, ASaveReplacesTheFileOnlyWhenTheNewOneIsComplete) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.replace");
  std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, "old contents");
  ::chmod(path.c_str(), 0640);
  // A second name for the old file: a file written in place would change it too.
  ASSERT_EQ(::link(path.c_str(), (dir + "/old-link").c_str()), 0);

  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kSample);
  db->writeDxfFile(path);
  EXPECT_TRUE(readFile(path) == readFile(kSample));
  EXPECT_EQ(readFile(dir + "/old-link"), "old contents");
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"drawing.dxf", "old-link"}))
      << "no temporary file is left";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions are kept";
}

TEST(DxfSaveTest, AFailedWriteLeavesTheOldFile) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.full");
  std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, "old contents");
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kSample);
  // A file size limit makes the write fail part way, as a full disk would.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  kt::test::Raised r = raisedBy([&] { db->writeDxfFile(path); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(r.code, eFileWriteError) << r.text;
  EXPECT_NE(r.text.find(path), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("(File too large)"), std::string::npos) << "the system's reason";
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"drawing.dxf"});
}

TEST(DxfSaveTest, ADrawingThatCannotBeSavedLeavesNoFileBehind) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.r12");
  std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, "old contents");
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(kt::test::corpusPath("ezdxf/POLI-ALL210_12.DXF"));
  // Asking for the root dictionary changes nothing; storing in it does, and R12 files have
  // no place for dictionaries.
  OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
  EXPECT_EQ(db->writeDxf(),
            kt::test::readFile(kt::test::corpusPath("ezdxf/POLI-ALL210_12.DXF")));
  nod->setAt("KT_TEST", OdDbXrecord::createObject());
  nod.release();
  kt::test::Raised r = raisedBy([&] { db->writeDxfFile(path); });
  EXPECT_EQ(r.code, eNotImplemented) << r.text;
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"drawing.dxf"});
}

TEST(DxfSaveTest, ASaveIntoAFolderThatCannotBeWrittenFails) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.readonly");
  std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, "old contents");
  ::chmod(dir.c_str(), 0555);
  bool enforced = ::access(dir.c_str(), W_OK) != 0;
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kSample);
  kt::test::Raised r = raisedBy([&] { db->writeDxfFile(path); });
  ::chmod(dir.c_str(), 0755);
  if (!enforced) GTEST_SKIP() << "this user may write into read-only folders";
  EXPECT_EQ(r.code, eFileWriteError) << r.text;
  EXPECT_EQ(readFile(path), "old contents");

  // A folder that does not exist.
  r = raisedBy([&] { db->writeDxfFile(dir + "/missing/drawing.dxf"); });
  EXPECT_EQ(r.code, eFileWriteError) << r.text;
}

TEST(DxfSaveTest, ReadingNeverWrites) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.read");
  std::string path = dir + "/drawing.dxf";
  kt::test::writeFile(path, readFile(kSample));
  ::chmod(path.c_str(), 0444);
  struct stat before {};
  ::stat(path.c_str(), &before);
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) it->entity();
  db.release();
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_mtime, after.st_mtime);
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"drawing.dxf"});
  EXPECT_EQ(raisedBy([&] { OdDbDatabase::readDxfFile(dir + "/none.dxf"); }).code,
            eFileNotFound);
  EXPECT_EQ(raisedBy([&] { OdDbDatabase::readDxfFile(dir); }).code, eFileAccessErr);
}

// Each change shows in the saved file as the lines of that change and nothing else.
TEST(DxfSaveTest, AChangedDrawingDiffersOnlyInWhatChanged) {
  const std::string original = readFile(kSample);
  struct Case {
    const char* id;
    void (*change)(OdDbDatabase*);
    std::vector<std::string> diff;
  };
  const Case cases[] = {
      {"DIFF-layer-colour",
       [](OdDbDatabase* db) {
         OdDbLayerTableRecordPtr l = db->getLayerZeroId().openObject(OdDb::kForWrite);
         l->setColor(OdCmColor::fromIndex(1));
       },
       {"-7", "+1"}},
      {"DIFF-layer-off",
       [](OdDbDatabase* db) {
         OdDbLayerTableRecordPtr l = db->getLayerZeroId().openObject(OdDb::kForWrite);
         l->setIsOff(true);
       },
       {"-7", "+-7"}},
      {"DIFF-opened-not-changed",
       [](OdDbDatabase* db) {
         OdDbLayerTableRecordPtr l = db->getLayerZeroId().openObject(OdDb::kForWrite);
         l->setColor(l->color());
       },
       {}},
      {"DIFF-read-only",
       [](OdDbDatabase* db) {
         OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
         for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
           (void)it->entity()->layer();
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = kt::test::readText(original);
    c.change(db);
    std::string saved = db->writeDxf();
    EXPECT_EQ(changedLines(original, saved), c.diff);
  }
}

// Openings share one object: a change made through one pointer is saved while another
// pointer still holds the object.
TEST(DxfSaveTest, AChangeIsSavedWhileTheObjectIsStillHeld) {
  const std::string original = readFile(kSample);
  OdDbDatabasePtr db = kt::test::readText(original);
  OdDbLayerTableRecordPtr reader = db->getLayerZeroId().openObject();
  {
    OdDbLayerTableRecordPtr writer = db->getLayerZeroId().openObject(OdDb::kForWrite);
    writer->setColor(OdCmColor::fromIndex(1));
  }
  EXPECT_EQ(changedLines(original, db->writeDxf()), (std::vector<std::string>{"-7", "+1"}));
}

TEST(DxfSaveTest, MovingAnEntityToAnotherLayerChangesOneLine) {
  const std::string original = readFile(kSample);
  OdDbDatabasePtr db = kt::test::readText(original);
  OdDbObjectId dims = kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "dim");
  ASSERT_FALSE(dims.isNull());
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  // The first entity that names its layer (one without a layer group gains one).
  OdDbEntityPtr e;
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done() && e.isNull(); it->step()) {
    OdDbEntityPtr candidate = it->entity();
    for (const auto& t : candidate->tags()) {
      if (t.code == 8 && candidate->layer() != "dim") e = it->entity(OdDb::kForWrite);
    }
  }
  ASSERT_FALSE(e.isNull());
  std::string oldLayer = e->layer().utf8();
  e->setLayer(dims);
  e.release();
  EXPECT_EQ(changedLines(original, db->writeDxf()),
            (std::vector<std::string>{"-" + oldLayer, "+dim"}));
}

TEST(DxfSaveTest, ANewLayerAddsItsRecordTheCountAndTheSeed) {
  const std::string original = readFile(kSample);
  OdDbDatabasePtr db = kt::test::readText(original);
  kt::test::addLayer(db, "KT_NEW");
  std::vector<std::string> diff = changedLines(original, db->writeDxf());
  std::vector<std::string> removed;
  for (const std::string& l : diff) {
    if (l[0] == '-') removed.push_back(l);
  }
  // The layer count and $HANDSEED change; everything else is added.
  EXPECT_EQ(removed.size(), 2u) << ::testing::PrintToString(diff);
  EXPECT_NE(std::find(diff.begin(), diff.end(), "+KT_NEW"), diff.end());
  EXPECT_LT(diff.size(), 30u) << ::testing::PrintToString(diff);
}

TEST(DxfSaveTest, NewRecordsOfTablesWithoutHandlesNameNoOwnerTheFileLacks) {
  // A drawing whose TABLE objects have no handle group (their records name owners that are
  // not there: faults the drawing brings along).
  std::string text = readFile(kt::test::dbDataPath("template_r2000.dxf"));
  std::string edited;
  std::istringstream in(text);
  std::string code, value, prev1, prev2;
  while (std::getline(in, code) && std::getline(in, value)) {
    bool tableHandle = code == "  5" && prev2 == "TABLE";
    prev2 = prev1;
    prev1 = value;
    if (tableHandle) continue;
    edited += code + "\n" + value + "\n";
  }
  ASSERT_NE(edited, text);
  OdDbDatabasePtr db = kt::test::readText(edited);
  std::size_t faults = odDbCheckIntegrity(db).size();
  ASSERT_GT(faults, 0u);
  kt::test::addLinetype(db, "NEW-LINETYPE");
  kt::test::addLayer(db, "NEW-LAYER");
  EXPECT_EQ(odDbCheckIntegrity(db).size(), faults);
  OdDbDatabasePtr written = kt::test::readText(db->writeDxf());
  EXPECT_EQ(odDbCheckIntegrity(written).size(), faults) << "the new records added faults";
  EXPECT_FALSE(kt::test::recordId(written, &OdDbDatabase::getLinetypeTableId, "NEW-LINETYPE")
                   .isNull());
}

// Saving over the file read, as an in-place fix does: what the file system knows of the file
// stays, and a file that is no longer the one read is left alone.
struct SaveOverCase {
  const char* id;
  std::function<void(const std::string& path)> between;  // after reading, before saving
  bool saved;
  const char* error;
};

TEST(DxfSaveTest, SavingOverTheFileReadKeepsWhatTheFileSystemKnows) {
  const SaveOverCase cases[] = {
      {"mode-0600-kept", [](const std::string& p) { ::chmod(p.c_str(), 0600); }, true, ""},
      {"mode-0751-kept", [](const std::string& p) { ::chmod(p.c_str(), 0751); }, true, ""},
      {"read-only-refused", [](const std::string& p) { ::chmod(p.c_str(), 0444); }, false,
       "is read-only; it is not written"},
      {"changed-since-read-refused",
       [](const std::string& p) { kt::test::writeFile(p, readFile(kSample) + "\n"); }, false,
       "changed since it was read"},
      {"replaced-since-read-refused",
       [](const std::string& p) {
         kt::test::writeFile(p + ".new", "other");
         ::rename((p + ".new").c_str(), p.c_str());
       },
       false, "changed since it was read"},
      {"stale-temporary-removed",
       [](const std::string& p) {
         char host[256] = {};
         ::gethostname(host, sizeof host - 1);
         std::string h(host);
         for (char& c : h) c = (c == '-' || c == '/') ? '_' : c;
         std::string dir = p.substr(0, p.rfind('/'));
         kt::test::writeFile(dir + "/.drawing.dxf.ktsave-" + h + "-4194305-XyZ123.tmp", "x");
       },
       true, ""},
  };
  for (const SaveOverCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::string dir = kt::test::scratchDir(std::string("DxfSaveTest.over-") + c.id);
    std::string path = dir + "/drawing.dxf";
    kt::test::writeFile(path, readFile(kSample));
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
    kt::test::addLayer(db, "NEW");
    c.between(path);
    struct stat before {};
    ::stat(path.c_str(), &before);
    std::string contents = readFile(path);
    kt::test::Raised r = raisedBy([&] { db->writeDxfFile(path); });
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"drawing.dxf"}) << "no temporary left";
    if (c.saved) {
      EXPECT_EQ(r.code, eOk) << r.text;
      EXPECT_NE(readFile(path).find("\nNEW\n"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.code, eFileWriteError);
    EXPECT_NE(r.text.find(path + ": "), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.error), std::string::npos) << r.text;
    EXPECT_EQ(readFile(path), contents);
  }
}

TEST(DxfSaveTest, ALinkIsWrittenThroughAndStaysALink) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.link");
  fs::create_directories(dir + "/real");
  std::string file = dir + "/real/drawing.dxf";
  kt::test::writeFile(file, readFile(kSample));
  ::chmod(file.c_str(), 0640);
  ASSERT_EQ(::symlink("real/drawing.dxf", (dir + "/link.dxf").c_str()), 0);
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(dir + "/link.dxf");
  kt::test::addLayer(db, "NEW");
  db->writeDxfFile(dir + "/link.dxf");
  struct stat st {};
  ASSERT_EQ(::lstat((dir + "/link.dxf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(readFile(file).find("\nNEW\n"), std::string::npos);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(filesIn(dir + "/real"), std::vector<std::string>{"drawing.dxf"});
}

// An entity changed and closed is written back into bytes and let go; read again from them,
// and saved, it is what it would have been had it stayed in memory, on every file layout
// (CRLF line ends, padded and unpadded codes, R12, code lines as their writer had them).
TEST(DxfSaveTest, EntitiesWrittenBackAfterAChangeSaveAsIfKeptInMemory) {
  for (const char* file : {"db/entities_refs_r2018.dxf", "corpus/openscad/example009.dxf",
                           "corpus/ezdxf/POLI-ALL210_12.DXF", "corpus/freecad/Square.dxf",
                           "corpus/ezdxf/Leica_Disto_S910.dxf"})
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(std::string(file) + (crlf ? " with CRLF" : ""));
    std::string text = readFile(kt::test::sourcePath(std::string("tests/data/") + file));
    if (crlf) {
      std::string withCr;
      for (char c : text) withCr += c == '\n' ? std::string("\r\n") : std::string(1, c);
      text = withCr;
    }
    OdDbDatabasePtr kept = kt::test::readText(text, file);
    OdDbDatabasePtr letGo = kt::test::readText(text, file);
    std::vector<OdDbObjectPtr> holding;  // keeps the changed entities of `kept` in memory
    int changed = 0;
    for (OdDbDatabase* db : {kept.get(), letGo.get()}) {
      OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
      for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr btr = it->getRecord();
        for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
          OdDbEntityPtr ent = e->entity(OdDb::kForWrite);
          ent->setColor(OdCmColor::fromIndex(3), false);
          if (db == kept.get()) holding.push_back(ent);
          else ++changed;
        }
      }
    }
    ASSERT_GT(changed, 0);
    EXPECT_EQ(letGo->writeDxf(), kept->writeDxf());
    // Opened again, the entities read their changed bytes.
    OdDbBlockTableRecordPtr ms = letGo->getModelSpaceId().openObject();
    for (OdDbObjectIteratorPtr e = ms->newIterator(); !e->done(); e->step()) {
      EXPECT_EQ(e->entity()->color().colorIndex(), 3);
    }
    // The integrity check finds what it found in the file, nothing new.
    EXPECT_EQ(odDbCheckIntegrity(letGo), odDbCheckIntegrity(kt::test::readText(text, file)));
  }
}

TEST(DxfSaveTest, AnInterruptedSaveLeavesNoTemporaryFile) {
  std::string dir = kt::test::scratchDir("DxfSaveTest.interrupted");
  std::string target = dir + "/drawing.dxf";
  kt::test::writeFile(target, "old contents");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a save that is interrupted half-way: the temporary is there, not yet renamed.
    kt::save::removeTemporariesOnSignals();
    kt::save::TempFile t = kt::save::createTempBeside(target);
    if (::write(t.fd, "partial", 7) != 7) ::_exit(3);
    ::raise(SIGTERM);
    ::_exit(2);  // not reached: the signal ends the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"drawing.dxf"});
  EXPECT_EQ(readFile(target), "old contents");
}

}  // namespace
