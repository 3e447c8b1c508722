// The DWG reader against DXF twins of the same drawings: records, references, associations
// and ignore marks as the checks see them; read-only drawings; files it cannot read.
#include "db/DbIntegrityCheck.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdError.h"
#include "dwg/DwgReader.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string sample(const std::string& name) {
  return kt::test::sourcePath("tests/data/dwg/" + name);
}

// Per record of a table: the values the layer, line style and text style checks compare.
std::map<std::string, std::string> records(OdDbDatabase* db, OdDbObjectId tableId) {
  std::map<std::string, std::string> out;
  OdSmartPtr<OdDbSymbolTable> table = tableId.openObject();
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    OdDbSymbolTableRecordPtr r = it->getRecord();
    std::string v;
    if (auto layer = OdDbLayerTableRecord::cast(r.get())) {
      OdSmartPtr<OdDbSymbolTableRecord> lt = layer->linetypeObjectId().openObject();
      v = std::to_string(layer->color().colorIndex()) + "/" +
          (lt.isNull() ? std::string("?") : lt->getName().utf8()) + "/" +
          std::to_string(static_cast<int>(layer->lineWeight())) + "/" +
          (layer->isOff() ? "off" : "on");
    } else if (auto ltype = OdDbLinetypeTableRecord::cast(r.get())) {
      v = std::to_string(ltype->numDashes()) + "/" + std::to_string(ltype->patternLength());
    } else if (auto style = OdDbTextStyleTableRecord::cast(r.get())) {
      OdString typeface;
      bool bold = false, italic = false;
      int charset = 0, pitch = 0;
      style->font(typeface, bold, italic, charset, pitch);
      v = style->fileName().utf8() + "/" + std::to_string(style->textSize()) + "/" +
          std::to_string(style->xScale()) + "/" + typeface.utf8();
    }
    out[r->getName().utf8()] = v;
  }
  (void)db;
  return out;
}

TEST(DwgReader, RecordsMatchTheDxfTwin) {
  struct Case {
    const char* id;
    const char* dwg;
    const char* dxf;
    std::set<std::string> twinOnly;  // layers the twin has and the DWG has not
  } cases[] = {
      {"DWG-twin-r2.10", "r2.10_block.dwg", "r2.10_block.dxf", {}},
      {"DWG-twin-r9", "r9_entities.dwg", "r9_entities.dxf", {}},
      {"DWG-twin-r11", "r11_entities-2d.dwg", "r11_entities-2d.dxf", {}},
      {"DWG-twin-r2000", "sample_2000.dwg", "sample_2000.dxf", {}},
      {"DWG-twin-r2018", "2018_Constraints.dwg", "2018_Constraints.dxf", {}},
      // Made as the twin was written: its handle (9EC) is above the DWG's handle seed (838).
      // (Neither file has a layer Defpoints: ezdxf makes one when it loads the twin.)
      {"DWG-twin-r2018-later-layer", "2018_Leader.dwg", "2018_Leader.dxf", {"0 @ 1"}},
      {"DWG-twin-dws", "office-standards.dws", "office-standards.dxf", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr dwg = kt::dwg::readDrawingFile(sample(c.dwg));
    OdDbDatabasePtr dxf = kt::dwg::readDrawingFile(sample(c.dxf));
    EXPECT_EQ(records(dxf.get(), dxf->getLinetypeTableId()),
              records(dwg.get(), dwg->getLinetypeTableId()));
    EXPECT_EQ(records(dxf.get(), dxf->getTextStyleTableId()),
              records(dwg.get(), dwg->getTextStyleTableId()));
    auto layers = records(dwg.get(), dwg->getLayerTableId());
    auto twin = records(dxf.get(), dxf->getLayerTableId());
    for (const std::string& name : c.twinOnly) {
      EXPECT_EQ(0u, layers.count(name)) << name;
      EXPECT_EQ(1u, twin.erase(name)) << name;
    }
    EXPECT_EQ(twin, layers);
  }
}

// The association and the ignore mark of a DWG read as a DXF's: the keys of R2000
// dictionaries are re-decoded from their bytes.
TEST(DwgReader, AssociationAndIgnoreMark) {
  OdDbDatabasePtr db =
      kt::dwg::readDwgFile(sample("office-drawing-marked.dwg"));
  OdSmartPtr<OdDbDictionary> nod = db->getNamedObjectsDictionaryId().openObject();
  OdSmartPtr<OdDbDictionary> assoc = nod->getAt("AcStStandard").openObject();
  ASSERT_FALSE(assoc.isNull());
  OdSmartPtr<OdDbXrecord> entry = assoc->getAt("000").openObject();
  ASSERT_FALSE(entry.isNull());
  EXPECT_EQ("office-standards.dxf", entry->rbChain()->getString().utf8());

  OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject();
  OdDbObjectPtr text = layers->getAt("TEXT").openObject();
  OdSmartPtr<OdDbDictionary> ext = text->extensionDictionary().openObject();
  ASSERT_FALSE(ext.isNull());
  OdSmartPtr<OdDbDictionary> std = ext->getAt("AcStStandard").openObject();
  ASSERT_FALSE(std.isNull());
  OdSmartPtr<OdDbXrecord> flags = std->getAt("AcStFlags").openObject();
  ASSERT_FALSE(flags.isNull());
  std::string chain;
  for (OdResBufPtr p = flags->rbChain(); !p.isNull(); p = p->next()) {
    if (p->restype() == 300) chain += "300=" + p->getString().utf8() + " ";
    if (p->restype() == 90) chain += "90=" + std::to_string(p->getInt32());
  }
  EXPECT_EQ("300=tester 90=1", chain);
}

// What a DWG's objects refer to is there: the objects the checks do not read (table styles,
// materials, scales, an application's data) come with what every object has.
TEST(DwgReader, EveryReferenceFindsItsObject) {
  for (const char* name : {"2000_TS1.dwg", "2018_Leader.dwg", "2018_Constraints.dwg",
                           "sample_2000.dwg", "office-drawing-marked.dwg", "r11_entities-2d.dwg",
                           "r9_entities.dwg"}) {
    SCOPED_TRACE(name);
    OdDbDatabasePtr db = kt::dwg::readDwgFile(sample(name));
    std::string faults;
    for (const OdString& f : odDbCheckIntegrity(db.get())) faults += f.utf8() + "\n";
    EXPECT_EQ("", faults);
  }
}

// A drawing read from DWG holds only what checking needs: it is never written, over the
// DWG nor elsewhere.
TEST(DwgReader, ReadOnly) {
  std::string dir = kt::test::scratchDir("dwg-readonly");
  std::string copy = dir + "/plan.dwg";
  kt::test::writeFile(copy, kt::test::readFile(sample("office-drawing-marked.dwg")));
  OdDbDatabasePtr db = kt::dwg::readDrawingFile(copy);
  EXPECT_FALSE(db->readOnlyReason().isEmpty());
  for (std::string target : {copy, dir + "/plan.dxf"}) {
    SCOPED_TRACE(target);
    try {
      db->writeDxfFile(target);
      ADD_FAILURE() << "written";
    } catch (const OdError& e) {
      EXPECT_EQ(eFileWriteError, e.code());
      EXPECT_NE(std::string::npos, e.description().utf8().find("save the drawing as DXF"));
    }
  }
  EXPECT_EQ(kt::test::readFile(sample("office-drawing-marked.dwg")),
            kt::test::readFile(copy));
  struct stat st {};
  EXPECT_NE(0, ::stat((dir + "/plan.dxf").c_str(), &st));
}

// Files the reader cannot read give an error that says why, and the next file reads.
TEST(DwgReader, Unreadable) {
  std::string dir = kt::test::scratchDir("dwg-unreadable");
  struct Case {
    const char* id;
    std::string bytes;
  } cases[] = {
      {"DWG-cut-header", std::string("AC1032\0\0\0\0\x1f\x8b", 12)},
      {"DWG-cut-r2000", kt::test::readFile(sample("sample_2000.dwg")).substr(0, 3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string path = dir + "/" + c.id + ".dwg";
    kt::test::writeFile(path, c.bytes);
    try {
      kt::dwg::readDrawingFile(path);
      ADD_FAILURE() << "read";
    } catch (const OdError& e) {
      EXPECT_EQ(eUnsupportedFileFormat, e.code());
      EXPECT_NE(std::string::npos, e.description().utf8().find(path));
    }
    OdDbDatabasePtr good = kt::dwg::readDrawingFile(sample("office-standards.dws"));
    EXPECT_FALSE(good.isNull());
  }
}

// A pipe or a device where a drawing was expected (a path from a drawing may name one) is
// refused at once: looking for a DWG file's version must not wait for a writer that never
// comes.
TEST(DwgReader, WhatIsNoFileIsRefusedWithoutWaiting) {
  std::string dir = kt::test::scratchDir("dwg-nofile");
  const std::string fifo = dir + "/standards.dws";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(kt::dwg::isDwgFile(path));
    try {
      kt::dwg::readDrawingFile(path);
      ADD_FAILURE() << "read";
    } catch (const OdError& e) {
      EXPECT_NE(std::string::npos, e.description().utf8().find(
                                       path + ": is not a file but a device, a pipe or a socket"))
          << e.description().utf8();
    }
  }
}

}  // namespace
