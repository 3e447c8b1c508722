// Check files as the desktop reads them: which file applies to a drawing, the rule sections
// read without a batch run's settings, and which section belongs to which category.
#include "kernel/CKtCheckFile.h"

#include "FakeStandards.h"
#include "support/TestData.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using kt::test::scratchDir;
using kt::test::writeFile;

// A setting that is not blank wins as it stands: elsewhere.ini is never written here, yet its path
// comes back. With a blank setting the standards files are tried in list order, and the first with
// an .ini file of its own base name beside it decides. first.dws is passed over, site.dxf leads to
// b/site.ini.
TEST(CKtCheckFileTest, TheSettingNamesTheFileElseItIsFoundBesideTheStandardsFiles) {
  const QString dir = QString::fromStdString(scratchDir("checkfile-find"));
  for (const char* folder : {"a", "b", "c"}) QDir(dir).mkpath(QString::fromLatin1(folder));
  writeFile((dir + "/b/site.ini").toStdString(), "[Layers]\n");
  writeFile((dir + "/c/office.ini").toStdString(), "[Layers]\n");
  QDir(dir).mkpath(QStringLiteral("a/first.ini"));  // a folder is no check file
  const QString first = dir + "/a/first.dws", site = dir + "/b/site.dxf",
                office = dir + "/c/office.dws";
  struct Case {
    const char* id;
    QString setting;
    QStringList standards;
    QString expected;
  } cases[] = {
      {"setting-wins", dir + "/elsewhere.ini", {site}, dir + "/elsewhere.ini"},
      {"setting-none", QStringLiteral("none"), {site}, QString()},
      {"beside-the-first-that-has-one", QString(), {first, site, office}, dir + "/b/site.ini"},
      {"order-decides", QString(), {office, site}, dir + "/c/office.ini"},
      {"none-beside", QString(), {first}, QString()},
      {"no-standards", QStringLiteral("  "), {}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CKtCheckFile::find(c.setting, c.standards), c.expected);
  }
}

// Two separate questions are put to one section: translationFor gives the first pattern in file
// order that matches, allowedBy the rule that lets a name stand as it is. Either answer is null
// when nothing matches, and wildcard patterns ignore case.
TEST(CKtCheckFileTest, RulesAreReadInOrderWithoutTheRunSettings) {
  const std::string dir = scratchDir("checkfile-read");
  const QString path = QString::fromStdString(dir + "/office.ini");
  writeFile(path.toStdString(),
            "; the office's rules\n"
            "[check]\n"
            "cache = /somewhere   ; a setting of batch runs: the desktop does not look at it\n"
            "[Layers]\n"
            "WALL* = A-WALL\n"
            "W* = A-OTHER\n"
            "\"allow\" = A-ALLOW\n"
            "allow = X-??\n"
            "[layers]\n"
            "allow-regex = Z-[0-9]+\n");
  CKtOfficeRules rules;
  QStringList errors;
  ASSERT_TRUE(CKtCheckFile::read(path, rules, errors)) << errors.join('\n').toStdString();
  ASSERT_EQ(rules.categories.size(), 1) << "a section written twice is one category";
  const CKtCategoryRules* layers = rules.rulesFor(QStringLiteral("LAYERS"));
  ASSERT_NE(layers, nullptr);

  struct Case {
    const char* name;
    const char* translation;  // the rule that chooses, null for none
    const char* allowedAt;    // the line of the rule that allows, null for none
  } cases[] = {
      {"walls", "WALL* = A-WALL", nullptr},  // the first rule in order wins
      {"Window", "W* = A-OTHER", nullptr},
      {"ALLOW", "allow = A-ALLOW", nullptr},  // a quoted key is a pattern
      {"x-12", nullptr, ":8"},
      {"X-123", nullptr, nullptr},
      {"Z-42", nullptr, ":10"},
      {"Z-4a", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CKtNameRule* t = layers->translationFor(QString::fromLatin1(c.name));
    EXPECT_EQ(t ? t->text.toStdString() : std::string("none"),
              c.translation ? c.translation : "none");
    const CKtNameRule* a = layers->allowedBy(QString::fromLatin1(c.name));
    EXPECT_EQ(a ? a->where.toStdString() : std::string("none"),
              c.allowedAt ? path.toStdString() + c.allowedAt : "none");
  }

  // Without the run's settings the syntax still holds, each fault with its line.
  writeFile(path.toStdString(), "[check]\nstandards\n[Layers]\nallow-regex = (\n");
  errors.clear();
  EXPECT_FALSE(CKtCheckFile::read(path, rules, errors));
  // Two messages from one read show that reading goes on after the first fault, so a user sees all
  // of these at once.
  ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(path + ":2: a line of the form KEY = VALUE expected"));
  EXPECT_TRUE(errors[1].startsWith(path + ":4: bad pattern in \"allow-regex = (\""));
}

TEST(CKtCheckFileTest, ASectionBelongsToACategoryByItsNameOrClassId) {
  CKtOfficeRules rules;
  rules.section(QStringLiteral("layers"), QStringLiteral("office.ini:1"));
  rules.section(QStringLiteral("{LT-ID}"), QStringLiteral("office.ini:4"));
  rules.section(QStringLiteral("Plot Styles"), QStringLiteral("office.ini:9"));
  rules.section(QStringLiteral("{layer-id}"), QStringLiteral("office.ini:12"));
  OdStaticRxObject<kt::test::FakePlugin> layers("Layers", "{LAYER-ID}");
  OdStaticRxObject<kt::test::FakePlugin> linetypes("Line Styles", "{lt-id}");
  OdStaticRxObject<kt::test::FakePlugin> text("Text Styles", "{TEXT-ID}");
  // Addresses are compared, so the answer has to be the stored entry and not an equal copy.
  // Sections 0 and 3 both name Layers, one by key and one by class id; the earlier one is
  // returned.
  EXPECT_EQ(rules.rulesFor(layers), &rules.categories[0]);
  EXPECT_EQ(rules.rulesFor(linetypes), &rules.categories[1]);
  EXPECT_EQ(rules.rulesFor(text), nullptr);
  // The list is declared after the plug-ins it points to, so its smart pointers let go before the
  // objects on the stack are destroyed.
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins{OdSmartPtr<CKtStdsPlugins>(&layers),
                                                OdSmartPtr<CKtStdsPlugins>(&linetypes),
                                                OdSmartPtr<CKtStdsPlugins>(&text)};
  // A plug-in without a key of its own is keyed by its class id.
  EXPECT_EQ(rules.unknownCategories(plugins),
            (QStringList{QStringLiteral("office.ini:9: unknown category [Plot Styles]: the "
                                        "categories are Layers, Line Styles, Text Styles "
                                        "(keys: {LAYER-ID}, {lt-id}, {TEXT-ID})"),
                         QStringLiteral("office.ini:12: [{layer-id}] names the category of "
                                        "[layers] at office.ini:1 again")}));
}

// Blanks at the ends are dropped and a run of blanks inside gives a single dash, so " Dimension
// Styles " becomes dimension-styles and not -dimension--styles-.
TEST(CKtCheckFileTest, ACategoryKeyIsItsUntranslatedNameInLowerCaseJoinedByDashes) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {{"Layers", "layers"},
               {"Line Styles", "line-styles"},
               {" Dimension  Styles ", "dimension-styles"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CKtStdsPlugins::keyOf(QLatin1String(c.name)), QLatin1String(c.key));
  }
}

}  // namespace
