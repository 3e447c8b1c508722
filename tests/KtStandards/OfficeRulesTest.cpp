// The office's check file in the module: which names it allows, which candidate its rules
// recommend in the Verify Standards dialog, automatic fix and the live check, and what a
// faulty or changed check file does.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "ui_CKtVerfiyCompleteMessage.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

using namespace kt::test;

namespace {

const char* const kRules =
    "[Layers]\n"
    "WALL* = A-WALL\n"
    "GH* = A-GONE\n"
    "allow = X-??\n";

// What the pass says of one record, told by values.
struct Seen {
  // Told as UTF-8 text, so that a list of these can be compared whole and holds on to no violation
  // or fix of the module.
  std::string name;
  bool allowed;
  std::string rule;    // the translation rule's text, empty for none
  std::string chosen;  // the candidate a fix takes, empty for none
  bool operator==(const Seen& o) const {
    return name == o.name && allowed == o.allowed && rule == o.rule && chosen == o.chosen;
  }
};
// Google Test prints both lists through this when a comparison fails; without it the records would
// show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << s.name << (s.allowed ? " allowed" : "") << " rule=" << s.rule
             << " chosen=" << s.chosen;
}

// Keeps the order of the entries, since the tests pick records by position (found[1] is WALLS,
// found[2] is X-12). A violation without a candidate has a null fix, which becomes an empty name.
std::vector<Seen> seen(const OdArray<CKtVerifyStandardsInfo>& entries) {
  std::vector<Seen> out;
  for (const CKtVerifyStandardsInfo& e : entries) {
    OdSmartPtr<CKtStdsFix> fix = e.getChosenFix();
    out.push_back({e.getError()->objectName().toUtf8(), e.getIsAllowed(),
                   e.getRuleText().toUtf8(), fix.isNull() ? "" : fix->fixObjectName().toUtf8()});
  }
  return out;
}

class OfficeRulesTest : public ::testing::Test {
 protected:
  // The order matters: the settings are in place before the module loads, and the standards and
  // check files are written before the drawing that refers to them is opened.
  void SetUp() override {
    ensureApplication();
    dir = scratchDir(std::string("rules-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    useFreshSettings(dir);
    // Off, so that a pass leaves the drawing as it was and can be repeated; the automatic fix test
    // turns it on for itself.
    settings()->setAutomaticFix(false);
    module.reset(new LoadedModule);
    standards = saveStandards(dir, "office.dxf", {{"A-WALL", 1}, {"A-ANNO", 2}});
    rulesFile = dir + "/office.ini";  // found beside the standards file
    writeFile(rulesFile, kRules);
    // Each layer stands for one case: A-WALL has a standard name but colour 3 instead of 1, WALLS
    // has a rule with a candidate, X-12 is allowed, TEMP has no rule, and GHOST has a rule whose
    // record office.dxf lacks.
    OdDbDatabasePtr db =
        makeDrawing({{"A-WALL", 3}, {"WALLS", 4}, {"X-12", 5}, {"TEMP", 6}, {"GHOST", 7}});
    // Something drawn on WALLS, so that the automatic fix test can follow it to the layer that
    // replaces WALLS.
    lineOnWalls = addLine(db, "WALLS");
    associate(db, {standards});
    doc = openDocument(db);
    log.clear();
    // Set last, so that the log holds nothing said while the module loaded and the drawing opened.
    GetKtSystemServices()->setMessageSink([this](const QString& line) { log << line; });
  }
  // The sink captures this fixture, so it goes before anything that might still write a message.
  // The commands and documents go before the module is unloaded.
  void TearDown() override {
    GetKtSystemServices()->setMessageSink(nullptr);
    for (auto& c : commands) odedRegCmds()->removeCmd(c.get());
    closeAllDocuments();
    module.reset();
  }
  // Runs the verification without its dialog. It initialises the manager anew each time, so a
  // changed setting or check file has its chance to take effect between two calls. It leaves the
  // log alone, so messages add up over several passes. The checks are EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  std::vector<Seen> pass() {
    EXPECT_TRUE(manager()->init(doc));
    OdArray<CKtVerifyStandardsInfo> entries;
    EXPECT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), {}, entries));
    return seen(entries);
  }
  // The "file:line" form in which the module's messages point at a rule.
  std::string where(int line) const { return rulesFile + ":" + std::to_string(line); }

  std::string dir, standards, rulesFile;
  std::unique_ptr<LoadedModule> module;
  CKtDocument* doc = nullptr;
  OdDbObjectId lineOnWalls;
  QStringList log;
  std::vector<OdSmartPtr<CKtCommand>> commands;
};

}  // namespace

TEST_F(OfficeRulesTest, ThePassAppliesTheRulesOfTheCheckFileThatApplies) {
  // The lists are compared in order, which is the order the layers were added in. GHOST keeps its
  // rule text but has no candidate, because A-GONE is in none of the standards. A-WALL needs no
  // rule: the standard of the same name is its candidate.
  const std::vector<Seen> withRules{{"A-WALL", false, "", "A-WALL"},
                                    {"WALLS", false, "WALL* = A-WALL", "A-WALL"},
                                    {"X-12", true, "", ""},
                                    {"TEMP", false, "", ""},
                                    {"GHOST", false, "GH* = A-GONE", ""}};
  // With no check file X-12 becomes an ordinary violation, and A-WALL alone still has a candidate,
  // by its own name.
  const std::vector<Seen> without{{"A-WALL", false, "", "A-WALL"},
                                  {"WALLS", false, "", ""},
                                  {"X-12", false, "", ""},
                                  {"TEMP", false, "", ""},
                                  {"GHOST", false, "", ""}};
  const std::string other = dir + "/other.ini";
  // The section is in small letters on purpose: it must still be taken for the Layers category.
  writeFile(other, "[layers]\nTE* = A-ANNO\n");
  // An empty setting finds office.ini beside the standards file, "None" turns the rules off, and a
  // path takes the place of office.ini altogether: in the last case WALLS loses its rule and X-12
  // is no longer allowed.
  struct Case {
    const char* id;
    std::string setting;
    std::vector<Seen> expected;
  } cases[] = {
      {"RULES-beside-the-standards", "", withRules},
      {"RULES-none", "None", without},
      {"RULES-named-by-the-setting",
       other,
       {{"A-WALL", false, "", "A-WALL"},
        {"WALLS", false, "", ""},
        {"X-12", false, "", ""},
        {"TEMP", false, "TE* = A-ANNO", "A-ANNO"},
        {"GHOST", false, "", ""}}},
  };
  // All cases run over the one open document, so each pass must drop the rules of the case before
  // it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    settings()->setCheckFile(CKtString(c.setting.c_str()));
    EXPECT_EQ(pass(), c.expected);
  }
  // The log was never cleared between the cases, so this covers all three. It also shows that a
  // pass does not log the GH* rule for naming a missing record.
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// A module started while a drawing is open reads its check file before its checks are
// registered; that is no reason to call every section unknown.
TEST_F(OfficeRulesTest, AModuleStartedOverAnOpenDrawingTellsNoFalseFaults) {
  // Reset on its own first: reset(new LoadedModule) builds the new module before it destroys the
  // old one, so two would be loaded at once.
  module.reset();
  module.reset(new LoadedModule);
  std::vector<Seen> found = pass();
  ASSERT_EQ(found.size(), 5u);
  // X-12 is allowed only if the [Layers] section was matched to its category and its rules
  // applied.
  EXPECT_TRUE(found[2].allowed);
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// A drafter in German sees German category names; the check file's [Layers] still holds.
TEST_F(OfficeRulesTest, RulesHoldInEveryLanguage) {
  CKtTranslations german;
  ASSERT_GE(german.install(QStringLiteral("de_DE")), 2);
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager()->getPluginList(plugins);
  ASSERT_FALSE(plugins.empty());
  std::vector<Seen> found = pass();
  ASSERT_EQ(found.size(), 5u);
  EXPECT_TRUE(found[2].allowed);
  EXPECT_EQ(found[1].chosen, "A-WALL");
}

TEST_F(OfficeRulesTest, TheDialogRecommendsTheRulesCandidateAndSaysWhy) {
  ASSERT_TRUE(manager()->init(doc));
  // Filled while the dialog is open and checked after it has closed, so that a failed expectation
  // cannot leave the dialog standing.
  struct Shown {
    std::vector<std::string> names;
    std::map<std::string, std::string> description, selected, marked;
  } shown;
  // Must be set up before checkForErrors, which opens the dialog. An ASSERT in here leaves just
  // this handler, not the test.
  onNextModal([&shown](QWidget* w) {
    auto* d = qobject_cast<CKtVerifyStandards*>(w);
    ASSERT_NE(d, nullptr);
    // The dialog shows its first violation once it is on screen: on a busy machine that comes
    // later than any fixed wait, and a walk begun before it stops one violation short.
    if (!QTest::qWaitFor([d] { return d->getCurrentIndex() >= 0; }, 5000)) {
      ADD_FAILURE() << "the dialog showed no violation";
      // The dialog has to be closed on this path too, or the call that opened it would not return.
      clickButton(w, QDialogButtonBox::Close);
      return;
    }
    for (const CKtVerifyStandardsInfo& e : d->getErrorInfoList()) {
      shown.names.push_back(e.getError()->objectName().toUtf8());
    }
    // The last Next opens the summary.
    onNextModal([](QWidget* s) { clickButton(s, QDialogButtonBox::Close); }, 5000, false);
    // One click of Next for each violation: with four of them the fourth click leaves the list and
    // meets the summary, for which the handler above is already waiting. The texts are filed under
    // the name the dialog shows, so a dialog out of step with its list shows up as missing
    // entries.
    for (std::size_t i = 0; i < shown.names.size(); ++i) {
      const std::string name = d->form()->ObjectNameLabel->text().toStdString();
      shown.description[name] = d->form()->ProblemDescLabel->text().toStdString();
      QTableWidget* t = d->form()->ReplaceWithTableWidget;
      auto sel = t->selectedItems();
      shown.selected[name] =
          sel.isEmpty() ? "" : t->item(sel.first()->row(), 1)->text().toStdString();
      // The recommended candidate is the row with an icon in column 0; its name is in column 1.
      // This is kept apart from the selection, as the two are separate in the table.
      for (int row = 0; row < t->rowCount(); ++row) {
        if (!t->item(row, 0)->icon().isNull()) {
          shown.marked[name] = t->item(row, 1)->text().toStdString();
        }
      }
      QTest::mouseClick(d->form()->NextIssueButton, Qt::LeftButton);
    }
    clickButton(w, QDialogButtonBox::Close);
  });
  EXPECT_TRUE(manager()->checkForErrors(doc->database(), {}, true));
  QTest::qWait(50);
  // The allowed name is no violation.
  EXPECT_EQ(shown.names, (std::vector<std::string>{"A-WALL", "WALLS", "TEMP", "GHOST"}));
  EXPECT_EQ(shown.marked["WALLS"], "A-WALL");
  EXPECT_EQ(shown.selected["WALLS"], "A-WALL");
  EXPECT_NE(shown.description["WALLS"].find("Recommended by the office rule WALL* = A-WALL (" +
                                            where(2) + ")."),
            std::string::npos)
      << shown.description["WALLS"];
  // A rule whose record the standards lack recommends nothing, and the dialog says why.
  EXPECT_EQ(shown.selected["GHOST"], "");
  // Asked by count, since operator[] would give an empty string both for no marked row and for a
  // marked row without a name.
  EXPECT_EQ(shown.marked.count("GHOST"), 0u);
  EXPECT_NE(shown.description["GHOST"].find("The office rule GH* = A-GONE (" + where(3) +
                                            ") names A-GONE, which none of the standards files "
                                            "has."),
            std::string::npos)
      << shown.description["GHOST"];
  // Without a rule nothing is added.
  EXPECT_EQ(shown.description["TEMP"], "  Layer name is non-standard.");
  EXPECT_EQ(shown.selected["TEMP"], "");
}

TEST_F(OfficeRulesTest, AutomaticFixTakesTheRulesCandidate) {
  // Set before init, so that the manager starts the check with it on.
  settings()->setAutomaticFix(true);
  ASSERT_TRUE(manager()->init(doc));
  QString violations, fixed;
  onNextModal([&](QWidget* w) {
    ASSERT_NE(qobject_cast<CKtVerifyStandards*>(w), nullptr);
    // The summary opens on top of the verification dialog, so its handler is set from within that
    // dialog's handler.
    onNextModal([&, w](QWidget* s) {
      auto* summary = qobject_cast<CKtVerfiyCompleteMessage*>(s);
      ASSERT_NE(summary, nullptr);
      violations = summary->form()->num_violations->text();
      fixed = summary->form()->num_autoFix->text();
      clickButton(s, QDialogButtonBox::Close);
      // Queued rather than clicked at once, so that the summary can finish closing before the
      // dialog beneath it is told to close. It captures w by value, because the handler has
      // returned by then.
      QTimer::singleShot(0, [w] { clickButton(w, QDialogButtonBox::Close); });
    });
  });
  EXPECT_TRUE(manager()->checkForErrors(doc->database(), {}, true));
  QTest::qWait(50);
  // Five layers less the allowed X-12 make four violations. TEMP and GHOST have no candidate, so
  // two of the four are fixed.
  EXPECT_EQ(violations, "4");
  EXPECT_EQ(fixed, "2") << "A-WALL's properties and WALLS by its rule";
  OdDbDatabase* db = doc->database();
  EXPECT_TRUE(layerId(db, "WALLS").isNull()) << "merged into A-WALL";
  // The line must have moved with the merge, not been left on a layer that is gone.
  EXPECT_EQ(OdDbEntity::cast(lineOnWalls.openObject())->layerId(), layerId(db, "A-WALL"));
  for (const char* kept : {"X-12", "TEMP", "GHOST"}) {
    EXPECT_FALSE(layerId(db, kept).isNull()) << kept;
  }
}

namespace {

// Adds one layer from inside a command, so that the live check meets the change as it would a
// drafter's own. The layer gets a name and otherwise keeps its defaults.
class AddLayerCommand : public CKtCommand {
 public:
  AddLayerCommand(const char* command, const char* layer) : m_name(command), m_layer(layer) {}
  const OdString globalName() const override { return m_name; }
  const OdString groupName() const override { return "KT_TEST"; }
  int Execute(CKtCommandContext* ctx) override {
    OdSmartPtr<OdDbSymbolTable> t = ctx->database()->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName(m_layer);
    t->add(l);
    return kKtCmdNormal;
  }

 private:
  OdString m_name, m_layer;
};

}  // namespace

TEST_F(OfficeRulesTest, TheLiveCheckLetsAllowedNamesPassAndNamesTheRulesCandidate) {
  ASSERT_TRUE(manager()->init(doc));
  struct Case {
    const char* id;
    const char* layer;
    int notifications;
    // Compared as the start of the line. The WALL-NEW text stops at the bracket because the path
    // of the check file follows, and that depends on the scratch folder.
    const char* logged;  // the line the command line keeps, null for none
  } cases[] = {
      {"LIVE-allowed", "X-34", 0, nullptr},
      {"LIVE-rule", "WALL-NEW", 1, "Standard violation: Layer \"WALL-NEW\": Layer name is "
                                   "non-standard. Recommended: A-WALL from office.dxf, by the "
                                   "office rule WALL* = A-WALL ("},
      {"LIVE-no-rule", "ROGUE", 1, "Standard violation: Layer \"ROGUE\": Layer name is "
                                   "non-standard."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A name of its own for each case (_TESTADD0, _TESTADD1 and so on), because the earlier
    // commands stay registered until TearDown.
    std::string name = std::string("_TESTADD") + std::to_string(n++);
    commands.emplace_back(new AddLayerCommand(name.c_str(), c.layer));
    odedRegCmds()->addCommand(commands.back().get());
    log.clear();
    int notified = 0;
    onNextModal([&notified](QWidget* w) {
      // Another modal window is not counted as a notification.
      if (!qobject_cast<CKtStandardViolationMessage*>(w)) return;
      ++notified;
      clickButton(w, QDialogButtonBox::Ok);  // keep the object unchanged
    }, 1500, false);
    CKtCommandProcessor::instance()->run(CKtString(name.c_str()));
    // Gives a late notification time to appear, so that a count of zero for the allowed name means
    // something.
    QTest::qWait(300);
    EXPECT_EQ(notified, c.notifications);
    QStringList lines = log.filter(QStringLiteral("Standard violation: "));
    if (!c.logged) {
      EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.logged))) << lines[0].toStdString();
  }
}

TEST_F(OfficeRulesTest, AFaultyCheckFileIsToldOnceAndAppliesOnlyOnceMended) {
  writeFile(rulesFile, "[Layers]\nWALL* = A-WALL\nallow = \n");
  std::vector<Seen> found = pass();
  ASSERT_EQ(found.size(), 5u);
  EXPECT_FALSE(found[2].allowed) << "no rule of a faulty file applies";
  EXPECT_EQ(found[1].rule, "");
  pass();  // a second verification: the unchanged file is not read nor told again
  EXPECT_EQ(log.filter(QString::fromStdString(where(3) + ": a rule of the form")).size(), 1)
      << log.join('\n').toStdString();
  EXPECT_EQ(log.filter("are not applied until it is mended").size(), 1);

  writeFile(rulesFile, std::string(kRules) + "[Plot Styles]\nP* = STANDARD\n");
  log.clear();
  found = pass();
  EXPECT_TRUE(found[2].allowed) << "the mended file is read again";
  EXPECT_EQ(found[1].chosen, "A-WALL");
  // A section of a category this module lacks is told; the others hold.
  const QString unknown = QString::fromStdString(where(5) + ": unknown category [Plot Styles]");
  EXPECT_EQ(log.filter(unknown).size(), 1) << log.join('\n').toStdString();
  // An unknown section is milder than a faulty rule: it is reported, but does not put the whole
  // file out of use.
  EXPECT_EQ(log.filter("not applied").size(), 0);

  // A named file that does not exist is not replaced by the one beside the standards: office.ini
  // still allows X-12 there, and the pass must nevertheless report it.
  settings()->setCheckFile(CKtString((dir + "/absent.ini").c_str()));
  log.clear();
  found = pass();
  EXPECT_FALSE(found[2].allowed);
  EXPECT_EQ(log.filter("absent.ini: there is no such file").size(), 1)
      << log.join('\n').toStdString();
}
