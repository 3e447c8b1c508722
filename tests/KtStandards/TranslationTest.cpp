// The check and the Verify Standards dialog in German: German texts, the same results.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/CKtStdsProperty.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "kernel/CKtUtils.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace kt::test;

namespace {

// What a verification found, told by values only: what a translation must not change.
struct Found {
  CKtStdsError::Kind kind;
  QString object;
  // Index of the recommended fix within the entry's fix array. An index, like the candidate count,
  // carries no words, so it can be compared across languages.
  int recommended;
  int candidates;
  // Lets EXPECT_EQ compare two whole vectors of Found. The vectors are compared element by
  // element, so the order of the violations must agree as well.
  bool operator==(const Found& o) const {
    return kind == o.kind && object == o.object && recommended == o.recommended &&
           candidates == o.candidates;
  }
};

// Reduces each entry to its language-free part. The error message is left out on purpose, since it
// differs between the English and the German run.
std::vector<Found> found(const OdArray<CKtVerifyStandardsInfo>& entries) {
  std::vector<Found> out;
  for (const CKtVerifyStandardsInfo& e : entries) {
    out.push_back({e.getError()->kind(), e.getError()->objectName().toQString(),
                   e.getRecommendedFixIdx(), static_cast<int>(e.getFixArray().size())});
  }
  return out;
}

class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    dir = scratchDir("translation");
    useFreshSettings(dir);
    // The test presses the fix button itself and expects a manual fix, so A's violation must still
    // be open when the dialog shows.
    GetKtSystemServices()->standardsSettings()->setAutomaticFix(false);
    module.reset(new LoadedModule);
    // Layer names with their colour numbers. A is in both files but has colour 2 in the drawing
    // and 1 in the standard, which gives the properties violation. The drawing's B has no namesake
    // in the standard, which gives the name violation.
    std::string standards = saveStandards(dir, "office.dxf", {{"A", 1}, {"E", 4}});
    OdDbDatabasePtr db = makeDrawing({{"A", 2}, {"B", 5}});
    associate(db, {standards});
    doc = openDocument(db);
  }
  // The documents are closed while the module is still loaded; only then is the module released.
  void TearDown() override {
    closeAllDocuments();
    module.reset();
  }
  // Runs a new check on the open drawing at each call, so a call made after a translation is
  // installed returns messages in that language. The result is checked with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  OdArray<CKtVerifyStandardsInfo> verify() {
    OdArray<CKtVerifyStandardsInfo> entries;
    auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
    EXPECT_EQ(CKtPassResult::Ran, manager->collectViolations(doc->database(), {}, entries));
    return entries;
  }

  std::string dir;
  std::unique_ptr<LoadedModule> module;
  CKtDocument* doc = nullptr;
};

}  // namespace

TEST_F(TranslationTest, InGermanTheCheckAndTheDialogSpeakGermanAndFindTheSame) {
  // Must run before the translation is installed: it is the baseline for the German run.
  OdArray<CKtVerifyStandardsInfo> english = verify();
  ASSERT_EQ(2u, english.size());  // A's colour, B's name
  EXPECT_EQ("Layer properties are non-standard.",
            english[0].getError()->errorMessage().toQString());

  CKtTranslations german;
  // install returns a count of what it loaded. With fewer than two the texts below could not all
  // be German, so the test stops here.
  ASSERT_GE(german.install(QStringLiteral("de_DE")), 2) << "the module's and the host's files";
  OdArray<CKtVerifyStandardsInfo> entries = verify();
  // Same violations, in the same order, with the same recommended index and number of candidates.
  EXPECT_EQ(found(english), found(entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("Layer-Eigenschaften entsprechen nicht dem Standard.",
            entries[0].getError()->errorMessage().toQString());
  EXPECT_EQ("Layer-Name entspricht nicht dem Standard.",
            entries[1].getError()->errorMessage().toQString());

  {
    // The inner scope destroys the dialog before the layer is read back from the drawing.
    CKtVerifyStandards d(nullptr);
    d.setErrorInfoList(entries);
    d.show();
    // Lets the event loop run briefly so that the shown dialog can handle its pending events.
    QTest::qWait(20);
    EXPECT_EQ("Standards überprüfen", d.windowTitle());
    EXPECT_EQ("  Layer-Eigenschaften entsprechen nicht dem Standard.",
              d.form()->ProblemDescLabel->text());
    // The button shows its access key; the text is the translation.
    EXPECT_EQ("&Korrigieren", d.form()->FixIssueButton->text());
    QTableWidget* preview = d.form()->PreviewChangesTableWidget;
    // One row, because A differs from the standard in colour only. The columns hold the property,
    // the drawing's value (2, yellow) and the standard's value (1, red).
    ASSERT_EQ(1, preview->rowCount());
    EXPECT_EQ("Linienfarbe", preview->item(0, 0)->text());
    EXPECT_EQ("gelb", preview->item(0, 1)->text()) << "colours are words: translated";
    EXPECT_EQ("rot", preview->item(0, 2)->text());
    // The fix works on values, not on the texts it shows: A gets the standard colour.
    QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
    // Entry 0 is A's violation, the one the dialog had in front when the button was clicked.
    EXPECT_TRUE(d.getErrorInfoList()[0].getIsManualFixed());
  }
  OdDbLayerTableRecordPtr a = layerId(doc->database(), "A").openObject();
  ASSERT_FALSE(a.isNull());
  // Read from the database, not the dialog: the colour went from 2 to 1 in the drawing itself.
  EXPECT_EQ(1, a->color().colorIndex());
}

TEST(TranslationValueTest, ValuesShownToPeopleSpeakTheirLanguageWhereTheyAreWords) {
  ensureApplication();
  using namespace kt::stds;
  // ByLayer is a colour method, not an index, so it cannot come from fromIndex like the other
  // colours.
  OdCmColor byLayer;
  byLayer.setColorMethod(OdCmEntityColor::kByLayer);
  struct Case {
    const char* id;
    OdResBufPtr value;
    const char* german;
    const char* english;  // what reports write, whatever the language
  } cases[] = {
      {"VAL-colour-named", colorValue(OdCmColor::fromIndex(1)), "rot", "red"},
      {"VAL-colour-white", colorValue(OdCmColor::fromIndex(7)), "weiß", "white"},
      {"VAL-colour-number", colorValue(OdCmColor::fromIndex(42)), "42", "42"},
      {"VAL-colour-bylayer", colorValue(byLayer), "VonLayer", "ByLayer"},
      {"VAL-text-true", textValue(OdString("true")), "Ja", "true"},
      {"VAL-text-false", textValue(OdString("false")), "Nein", "false"},
      {"VAL-text-byblock", textValue(OdString("ByBlock")), "VonBlock", "ByBlock"},
      {"VAL-text-null", textValue(OdString("Null")), "(keine)", "Null"},
      {"VAL-text-colour-word", textValue(OdString("blue")), "blau", "blue"},
      {"VAL-text-name", textValue(OdString("A-WALL")), "A-WALL", "A-WALL"},
      {"VAL-text-word-inside", textValue(OdString("true colour")), "true colour", "true colour"},
      {"VAL-text-case", textValue(OdString("TRUE")), "TRUE", "TRUE"},
      {"VAL-real", realValue(1.5), "1.5000", "1.5000"},
      {"VAL-flag", boolValue(true), "1", "1"},
  };
  CKtTranslations german;
  ASSERT_GE(german.install(QStringLiteral("de")), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Only a whole text that matches exactly is translated: "true" becomes "Ja", while "TRUE" and
    // "true colour" stay as they are.
    EXPECT_EQ(c.german, CKtUtils::DisplayText(c.value.get()).toQString());
    // Checked with German still installed, which shows that the report text ignores the language.
    EXPECT_EQ(c.english, CKtUtils::PropertyText(c.value.get()).toQString());
  }
}

// The first variable that is not empty decides, even when it means no translation: LC_ALL=C gives
// an empty result although LANG is de_DE. Codeset and modifier are cut off, so de_DE@euro becomes
// de_DE, and English also gives an empty result.
TEST(TranslationLanguageTest, TheUserLanguageComesFromKtcadLangElseTheLocale) {
  struct Case {
    const char* id;
    const char* ktcadLang;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"ktcad-lang-wins", "de", "C", "", "", "de"},
      {"region-and-codeset", "de_AT.UTF-8", "", "", "", "de_AT"},
      {"lc-all-before-lang", "", "de_DE.UTF-8", "", "fr_FR", "de_DE"},
      {"lc-messages-before-lang", "", "", "de_CH", "fr_FR", "de_CH"},
      {"lang-last", "", "", "", "de_DE@euro", "de_DE"},
      {"c-none", "", "C", "", "de_DE", ""},
      {"posix-none", "", "POSIX", "", "", ""},
      {"english-none", "en_GB", "", "", "", ""},
      {"nothing-set-none", "", "", "", "", ""},
  };
  const char* names[] = {"KTCAD_LANG", "LC_ALL", "LC_MESSAGES", "LANG"};
  QByteArray saved[4];
  // The environment belongs to the whole process, so the values are kept and put back for the
  // tests that run later.
  for (int i = 0; i < 4; ++i) saved[i] = qgetenv(names[i]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const char* values[] = {c.ktcadLang, c.lcAll, c.lcMessages, c.lang};
    // All four are set for each case, empty ones included; otherwise the machine's locale or the
    // previous case would leak in.
    for (int i = 0; i < 4; ++i) qputenv(names[i], values[i]);
    EXPECT_EQ(c.expected, CKtTranslations::userLanguage());
  }
  for (int i = 0; i < 4; ++i) qputenv(names[i], saved[i]);
}

// A count in a sentence takes its language's plural form, English included: a source text
// gives only one form ("1 objects still use ..." is what a missing English file shows), and
// a German text must still win over the English forms installed beneath it.
TEST(TranslationPluralTest, CountsInSentencesTakeTheLanguagesPluralForm) {
  ensureApplication();
  struct Case {
    const char* id;
    const char* context;
    const char* source;
    // Selects the plural form and also replaces %n in the text.
    int n;
    const char* english;
    const char* german;
  } cases[] = {
      {"PL-users-one", "CKtStandardsPluginImpl", "%n objects still use the old record.", 1,
       "1 object still uses the old record.", "1 Objekt verwendet noch den alten Eintrag."},
      {"PL-users-many", "CKtStandardsPluginImpl", "%n objects still use the old record.", 3,
       "3 objects still use the old record.", "3 Objekte verwenden noch den alten Eintrag."},
      {"PL-users-none", "CKtStandardsPluginImpl", "%n objects still use the old record.", 0,
       "0 objects still use the old record.", "0 Objekte verwenden noch den alten Eintrag."},
      {"PL-host-purged-one", "CKtEditCommands", "%n record(s) purged.", 1, "1 record purged.",
       "1 Eintrag bereinigt."},
      {"PL-host-purged-many", "CKtEditCommands", "%n record(s) purged.", 2, "2 records purged.",
       "2 Einträge bereinigt."},
  };
  auto text = [](const Case& c) {
    // The null argument is Qt's disambiguation, unused here; the count must follow it.
    return QCoreApplication::translate(c.context, c.source, nullptr, c.n).toStdString();
  };
  {
    CKtTranslations english;
    // Nothing is counted for an empty language, yet the loop below shows that the English plural
    // forms are in effect.
    EXPECT_EQ(0, english.install(QString())) << "English's plural forms are no language";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(c.english, text(c));
    }
  }
  CKtTranslations german;
  // The cases draw on two contexts, the plug-in's and the host's edit commands, so one file would
  // not be enough.
  ASSERT_GE(german.install(QStringLiteral("de")), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.german, text(c));
  }
}
