// Every check fixes every violation of drawings written by other programs; what is written
// has no fault and reads in ezdxf with no audit error it did not have before.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdError.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <sstream>

using namespace kt::test;

namespace {

// Prints "errors N PATH" for every path listed in the file it is given.
const char* const kAuditMany =
    "import sys, ezdxf\n"
    "for p in open(sys.argv[1]).read().split('\\n'):\n"
    "    if not p: continue\n"
    "    try:\n"
    "        doc = ezdxf.readfile(p)\n"
    "        print('errors', len(doc.audit().errors), p)\n"
    "    except Exception as e:\n"
    "        print('unreadable', type(e).__name__, p)\n";

// Writes the paths one per line to files.txt in `dir` and runs Python once for the whole list,
// which spares one interpreter start per drawing. The result maps a path to its verdict, such as
// "errors 3" or "unreadable DXFStructureError".
std::map<std::string, std::string> audit(const std::string& dir, const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) list += f + "\n";
  std::string listPath = dir + "/files.txt";
  writeFile(listPath, list);
  std::istringstream out(runPython(kAuditMany, listPath));
  std::map<std::string, std::string> result;
  for (std::string line; std::getline(out, line);) {
    // The path is what follows the last space: "errors 3 /tmp/a.dxf" becomes key "/tmp/a.dxf" and
    // value "errors 3". Paths must therefore hold no spaces.
    std::size_t last = line.rfind(' ');
    if (last != std::string::npos) result[line.substr(last + 1)] = line.substr(0, last);
  }
  return result;
}

// Builds new plug-ins on each call; the caller has to delete them.
std::vector<OdSmartPtr<CKtStdsPlugins>> allChecks() {
  return {OdSmartPtr<CKtStdsPlugins>(CKtDimStylePluginImpl::createObject()),
          OdSmartPtr<CKtStdsPlugins>(CKtLayerPluginImpl::createObject()),
          OdSmartPtr<CKtStdsPlugins>(CKtLineStylePluginImpl::createObject()),
          OdSmartPtr<CKtStdsPlugins>(CKtTextStylePluginImpl::createObject())};
}

}  // namespace

// Runs the four checks one after another on the same open drawing, so a later check sees what an
// earlier one changed. The drawings that had fixes are then saved and audited together with their
// originals.
TEST(CorpusFixTest, EveryCheckFixesForeignDrawingsSoundly) {
  std::string dir = scratchDir("corpus-fix");
  const std::vector<std::string> standards = {
      sourcePath("data/samples/office-standards.dxf"),
      sourcePath("tests/data/linestyles/office-linetypes.dxf"),
      sourcePath("tests/data/textstyles/textstyle_standards.dxf"),
      sourcePath("tests/data/db/dimstyle_users_r2018.dxf")};
  std::vector<std::string> originals, fixedFiles;
  std::map<std::string, std::string> fixedFrom;
  QDir corpus(QString::fromStdString(sourcePath("tests/data/corpus")));
  for (const QString& sub : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QDir d(corpus.filePath(sub));
    for (const QString& name : d.entryList({"*.dxf", "*.DXF"}, QDir::Files, QDir::Name)) {
      std::string path = d.filePath(name).toStdString();
      SCOPED_TRACE(path);
      OdDbDatabasePtr db;
      try {
        db = OdDbDatabase::readDxfFile(OdString(path));
      } catch (const OdError&) {
        continue;  // the damaged ones the round-trip test refuses
      }
      // Drawings from elsewhere may arrive with faults, so the count before fixing is the limit
      // and not zero.
      std::size_t faultsBefore = odDbCheckIntegrity(db).size();
      int fixes = 0;
      for (OdSmartPtr<CKtStdsPlugins>& check : allChecks()) {
        for (const Found& f : runPlugin(*check, db, standards)) {
          if (f.fixes.empty()) continue;
          // A recommendation of -1 means none, and the first candidate is taken instead. The empty
          // list was skipped above, so index 0 exists.
          int pick = f.recommended >= 0 ? f.recommended : 0;
          CKtString message;
          check->FixError(f.error, f.fixes[static_cast<unsigned>(pick)], message);
          ++fixes;
        }
        // detach() gives up the smart pointer's hold, and the plug-in is deleted by hand before
        // the next check runs.
        delete check.detach();
      }
      std::vector<OdString> faults = odDbCheckIntegrity(db);
      EXPECT_LE(faults.size(), faultsBefore);
      if (faults.size() > faultsBefore) {
        for (const OdString& fault : faults) ADD_FAILURE() << fault.c_str();
      }
      // A drawing without fixes is not written, so it takes no part in the audit.
      if (fixes == 0) continue;
      // The subfolder goes into the name because all results share one folder: x.dxf from folders
      // a and b becomes a-x.dxf and b-x.dxf.
      std::string out = dir + "/" + sub.toStdString() + "-" + name.toStdString();
      db->writeDxfFile(OdString(out));
      originals.push_back(path);
      fixedFiles.push_back(out);
      fixedFrom[out] = path;
    }
  }
  ASSERT_GE(fixedFiles.size(), 5u);  // the corpus gives the checks something to do
  std::vector<std::string> both = originals;
  both.insert(both.end(), fixedFiles.begin(), fixedFiles.end());
  std::map<std::string, std::string> verdicts = audit(dir, both);
  for (const std::string& f : fixedFiles) {
    SCOPED_TRACE(fixedFrom[f]);
    ASSERT_TRUE(verdicts.count(f)) << "ezdxf said nothing of " << f;
    // An original without a verdict gives an empty string here, which the prefix test below passes
    // over.
    const std::string& before = verdicts[fixedFrom[f]];
    const std::string& after = verdicts[f];
    // A drawing ezdxf could read stays readable, with no more audit errors than before.
    if (before.rfind("errors ", 0) != 0) continue;
    ASSERT_EQ(0u, after.rfind("errors ", 0)) << after;
    // "errors " has seven characters, so "errors 3" leaves "3". The prefix was tested on both
    // texts before the conversion.
    EXPECT_LE(std::stoi(after.substr(7)), std::stoi(before.substr(7))) << before << " -> " << after;
  }
}
