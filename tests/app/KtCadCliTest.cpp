// ktcad --script run headless: the saved drawing read back by our database and by ezdxf,
// and the exit status and line number of a failing script.
#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtString.h"
#include "support/TestData.h"
#include "tests/app/KtCadProcess.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Outcome = kt::test::KtCadOutcome;

// Runs ktcad as a separate process on scripts written to a scratch directory, and judges it by its
// exit code, its error output and the files it leaves. SetUp names the directory after the running
// test, script() writes into it and ktcad() runs the program with it, so relative names in scripts
// and arguments refer to that place. Saved drawings and images are then read back in the test
// process.
class KtCadCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = QString::fromStdString(kt::test::scratchDir(std::string("cli-") + info->name()));
  }
  Outcome ktcad(const QStringList& args) { return kt::test::runKtCad(dir, args); }
  void script(const char* name, const std::string& text) {
    kt::test::writeFile((dir + "/" + name).toStdString(), text);
  }
  QString dir;
};

TEST_F(KtCadCliTest, AScriptMakesALayerAssociatesAStandardsFileAndSaves) {
  std::string standards = kt::test::sourcePath("data/samples/office-standards.dxf");
  // Each blank line is the empty answer that ends the command before it. The quotes make Site Plan
  // one answer, given once to create the layer and once to colour it.
  script("make.scr",
         "; a layer the standards do not have, and the standards file\n"
         "-LAYER N \"Site Plan\" C 1 \"Site Plan\"\n\n"
         "-DWGSTANDARDS Clear Add " + standards + "\n\n"
         "SAVEAS result.dxf\n");
  Outcome r = ktcad({"--script", "make.scr",
                 QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"))});
  // Stops the test here, as a failed run leaves no result to read.
  ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_TRUE(r.errors.contains("test module started")) << "the module is loaded";
  EXPECT_TRUE(r.errors.contains("test module stopped")) << "and stopped at the end";

  QString result = dir + "/result.dxf";
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(CKtString(result).toOdString());
  OdSmartPtr<OdDbSymbolTable> layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
  OdDbLayerTableRecordPtr layer =
      OdDbLayerTableRecord::cast(layers->getAt("Site Plan", OdDb::kForRead));
  ASSERT_FALSE(layer.isNull());
  EXPECT_EQ(layer->color().colorIndex(), 1);
  // Clear comes before Add in the script, so the list holds exactly the one added file.
  EXPECT_EQ(CKtStandardsAssociations::read(db.get()),
            QStringList{QString::fromStdString(standards)});

  // An independent reader sees the same.
  QProcess probe;
  // Tried on its own first, so that a machine without ezdxf gets a clear message and not what
  // looks like a faulty drawing.
  probe.start("/usr/bin/python3", {"-c", "import ezdxf"});
  ASSERT_TRUE(probe.waitForFinished(30000));
  ASSERT_EQ(probe.exitCode(), 0) << "/usr/bin/python3 cannot import ezdxf: install python3-ezdxf";
  // Prints the colour number and the first value of each XRECORD in key order, joined by a bar.
  // With one standards file that is "1 " and its path.
  const char* check =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "layer = doc.layers.get('Site Plan')\n"
      "assoc = doc.rootdict['AcStStandard']\n"
      "paths = [x.tags[0].value for k, x in sorted(assoc.items()) if x.dxftype() == 'XRECORD']\n"
      "print(layer.dxf.color, '|'.join(paths))\n";
  QProcess python;
  python.start("/usr/bin/python3", {"-c", check, result});
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
            "1 " + standards);
}

TEST_F(KtCadCliTest, AFailingLineStopsTheScriptWithItsNumberAndStatusOne) {
  script("bad.scr", "-LAYER N FIRST\n\n-LAYER C 999 FIRST\n\nSAVEAS never.dxf\n");
  Outcome r = ktcad({"--script", "bad.scr",
                 QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"))});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errors.contains("line 3")) << r.errors.toStdString();
  // The script stops at the failing line, so the SAVEAS after it must not have run.
  EXPECT_FALSE(QFile::exists(dir + "/never.dxf"));
}

TEST_F(KtCadCliTest, AScriptWritesImagesOfTheDrawingWithoutADisplay) {
  QString sample = QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"));
  script("images.scr",
         "EXPORTIMAGE before.png 400 300\n"
         "-LAYER C 1 A-WALL\n\n"
         "EXPORTIMAGE after\n\n");
  Outcome r = ktcad({"--no-module", "--script", "images.scr", sample});
  ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
  QImage before(dir + "/before.png"), after(dir + "/after.png");
  // The first export names its size; the second answers the size prompt with a blank line and gets
  // the default.
  ASSERT_EQ(before.size(), QSize(400, 300));
  EXPECT_EQ(after.size(), QSize(1600, 1200)) << "the default size, and .png added";
  // Counts exact, opaque matches only, so pixels blended at the edge of a line are left out.
  auto count = [](const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == (rgb | 0xFF000000u);
    }
    return n;
  };
  EXPECT_GT(count(before, qRgb(0, 0, 255)), 0) << "the walls in their layer's blue";
  // No blue may remain at all, which holds only if nothing else visible in the sample is drawn in
  // pure blue.
  EXPECT_EQ(count(after, qRgb(0, 0, 255)), 0);
  EXPECT_GT(count(after, qRgb(255, 0, 0)), 0) << "then red";

  // The directory nowhere does not exist and must not be created; the message gives the full path
  // although the script used a relative one.
  script("bad.scr", "EXPORTIMAGE nowhere/plan.png\n\n");
  r = ktcad({"--no-module", "--script", "bad.scr", sample});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errors.contains("Cannot write the image " + dir + "/nowhere/plan.png"))
      << r.errors.toStdString();
}

TEST_F(KtCadCliTest, ABinaryDrawingIsRefusedWithTheAdviceToSaveItAsDxf) {
  // The length is given because the text contains zero bytes: 6 characters, 3 zeros and a final 1
  // make 10. Without it the string would end after AC1032.
  kt::test::writeFile((dir + "/plan.dwg").toStdString(), std::string("AC1032\0\0\0\x01", 10));
  // A script with nothing to do, so the failure can come only from opening the drawing.
  script("noop.scr", "\n");
  Outcome r = ktcad({"--script", "noop.scr", "plan.dwg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errors.contains("must be saved as DXF")) << r.errors.toStdString();
  // No drawing is named this time, so the error has to be about the script file.
  r = ktcad({"--script", "missing.scr"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errors.contains("missing.scr")) << r.errors.toStdString();
}

}  // namespace
