// ktstandards on a project: check files, folders, name rules, baselines, --keep-going,
// shards and their merge.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

// Each row is a golden file's name, the arguments and the exit status. The rows run in this order
// in one folder that is not renewed between them, so a row has to be a command that writes no
// file. The status is 1 for the rows without broken.dxf, and 2 where --keep-going carries the run
// past a drawing it cannot check; the last row meets broken.dxf through the folder ".".
const GoldenCase kProject[] = {
    // The check file's standards (from its own folder), its exclusion of old/*, its
    // translation rules of two categories and naming rules; the folder walk takes B.DXF
    // and leaves out the standards file inside the project.
    {"project.txt", {"check", "--config", "project/check.ini", "project"}, 1},
    {"project.json", {"check", "--config", "project/check.ini", "--format", "json", "project"}, 1},
    // The command line overrides the check file: other standards, categories, exclusion.
    {"project-override.txt",
     {"check", "--config", "project/check.ini", "--standards", "office.dxf", "--category",
      "Layers", "--exclude", "sub/*", "--exclude", "*.dws", "project"},
     1},
    // A pattern the shell did not expand.
    {"project-pattern.txt", {"check", "--config", "project/check.ini", "project/*.dxf"}, 1},
    // A drawing that cannot be checked is a row of the report; the others are checked.
    {"keep-going.txt", {"check", "--keep-going", "plan.dxf", "broken.dxf", "nostandards.dxf"}, 2},
    {"keep-going.json",
     {"check", "--keep-going", "--format", "json", "plan.dxf", "broken.dxf", "nostandards.dxf"},
     2},
    {"project.junit.xml",
     {"check", "--config", "project/check.ini", "--format", "junit", "--keep-going", "project",
      "ignored-only.dxf", "broken.dxf"},
     2},
    {"project.sarif.json",
     {"check", "--config", "project/check.ini", "--format", "sarif", "--keep-going", "project",
      "ignored-only.dxf", "broken.dxf"},
     2},
    // The overview of a project: a row per drawing, counts per category, the error row.
    {"project.html",
     {"check", "--config", "project/check.ini", "--format", "html", "--keep-going", "project",
      "ignored-only.dxf", "broken.dxf"},
     2},
    // Standards files associated by drawings of the run are not checked as drawings.
    {"folder-keep-going.txt", {"check", "--keep-going", "--exclude", "project/*", "."}, 2},
};

TEST(BatchProjectTest, ReportsMatchTheirGoldenFiles) {
  std::string dir = freshInputs("project-golden");
  // Listed once before the first row and compared once after the last: a file left behind by one
  // row fails the test, though the failure does not say which row wrote it.
  std::vector<std::string> before = filesUnder(dir);
  for (const GoldenCase& c : kProject) {
    SCOPED_TRACE(c.golden);
    ToolRun r = ktstandards(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Only standard output is held against the golden file; standard error is shown when the
    // status differs.
    expectGolden(c.golden, r.out);
  }
  EXPECT_EQ(filesUnder(dir), before) << "check writes nothing";
}

// The JUnit schema CI systems read (testsuites > testsuite > testcase > failure | error |
// skipped), written out as assertions: counts that agree, a failing case per violation
// left, a skipped one per ignored violation, a passing case for a drawing with none left,
// an erroring one for a drawing not checked.
TEST(BatchProjectTest, JunitReportHasTheStructureCiSystemsRead) {
  std::string dir = freshInputs("project-junit");
  ToolRun r = ktstandards(dir, {"check", "--config", "project/check.ini", "--format", "junit",
                                "--keep-going", "project", "ignored-only.dxf", "broken.dxf"});
  // Status 2 comes from broken.dxf. A run that stopped with another status has no report worth
  // parsing, so the test ends here.
  ASSERT_EQ(r.status, 2);
  QXmlStreamReader x(QByteArray::fromStdString(r.out));
  // The first row of members holds what the testsuite element states, the second what the loop
  // counts from the elements inside it. They are compared pair by pair once the whole report is
  // read: tests with cases, failures with failed, errors with erred, skips with skipped.
  struct Suite {
    int tests = 0, failures = 0, errors = 0, skips = 0;
    int cases = 0, failed = 0, erred = 0, skipped = 0;
  };
  std::map<std::string, Suite> suites;
  // The name of the suite last opened. The testcase, failure, error and skipped elements that
  // follow are counted under it until the next testsuite begins.
  std::string suite;
  // They start at -1, which no sum of counts equals, so a report without a testsuites element
  // fails the comparison of totals instead of passing as 0 against 0.
  int totalTests = -1, totalFailures = -1, totalSkipped = -1;
  // Both conditions are needed: after an error the reader keeps returning Invalid and does not
  // reach EndDocument, so without hasError() malformed XML would loop forever. The error itself is
  // reported after the loop.
  while (x.readNext() != QXmlStreamReader::EndDocument && !x.hasError()) {
    if (!x.isStartElement()) continue;
    const QString name = x.name().toString();
    // Reads a number from the element the reader stands on, so it has to be called before the
    // reader moves. A missing or non-numeric attribute reads as 0.
    auto attr = [&](const char* a) { return x.attributes().value(QLatin1String(a)).toInt(); };
    if (name == QLatin1String("testsuites")) {
      totalTests = attr("tests");
      totalFailures = attr("failures");
      totalSkipped = attr("skipped");
    } else if (name == QLatin1String("testsuite")) {
      suite = x.attributes().value(QLatin1String("name")).toString().toStdString();
      // Sets the four stated counts and leaves the four tallies at 0. A second suite of the same
      // name would replace the first and drop its counts from the sums, which the totals of
      // testsuites would then no longer match.
      suites[suite] = Suite{attr("tests"), attr("failures"), attr("errors"), attr("skipped")};
    } else if (name == QLatin1String("testcase")) {
      ++suites[suite].cases;
      EXPECT_FALSE(x.attributes().value(QLatin1String("classname")).isEmpty());
      EXPECT_FALSE(x.attributes().value(QLatin1String("name")).isEmpty());
    } else if (name == QLatin1String("failure") || name == QLatin1String("error") ||
               name == QLatin1String("skipped")) {
      // The conditional yields the member itself, not a copy, so the increment lands in the suite.
      // The element's name picks one of failed, erred and skipped.
      ++(name == QLatin1String("failure") ? suites[suite].failed
         : name == QLatin1String("error") ? suites[suite].erred
                                          : suites[suite].skipped);
      // The attribute is read before the text because readElementText() moves the reader to the
      // end tag, where the start tag's attributes are gone.
      EXPECT_FALSE(x.attributes().value(QLatin1String("message")).isEmpty());
      // With its default behaviour readElementText() raises a reader error on a child element, so
      // these three elements may hold text only; such an error ends the loop and shows in the
      // assertion after it.
      EXPECT_FALSE(x.readElementText().isEmpty()) << "the message and the candidates";
    } else {
      // The elements named in the branches are the only ones accepted. When the report gains
      // another, such as properties, it needs a branch of its own here.
      ADD_FAILURE() << "unexpected element " << name.toStdString();
    }
  }
  // The tallies mean something only if the document was read to its end, so a parse error stops
  // the test before they are compared.
  ASSERT_FALSE(x.hasError()) << x.errorString().toStdString() << " at line " << x.lineNumber();
  // Sums over the suites for the attributes of testsuites. Errors are compared suite by suite
  // only, as no total of them is read.
  int tests = 0, failures = 0, skipped = 0;
  for (const auto& [name, s] : suites) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.tests, s.cases);
    EXPECT_EQ(s.failures, s.failed);
    EXPECT_EQ(s.errors, s.erred);
    EXPECT_EQ(s.skips, s.skipped);
    tests += s.tests;
    failures += s.failures;
    skipped += s.skips;
  }
  EXPECT_EQ(totalTests, tests);
  EXPECT_EQ(totalFailures, failures);
  EXPECT_EQ(totalSkipped, skipped);
  // Named from the check file's folder.
  EXPECT_EQ(suites["a.dxf"].failed, 5);
  // Its only violation is ignored: a passing case for the drawing, a skipped one for it.
  EXPECT_EQ(suites["../ignored-only.dxf"].cases, 2);
  EXPECT_EQ(suites["../ignored-only.dxf"].skipped, 1);
  // Zero would also hold for a suite the report does not have, since operator[] makes an empty
  // one; the 2 cases and 1 skipped case expected just before rule that out.
  EXPECT_EQ(suites["../ignored-only.dxf"].failed, 0);
  // The suite's name begins with "../" because names count from the folder of project/check.ini,
  // and broken.dxf lies one level higher.
  EXPECT_EQ(suites["../broken.dxf"].erred, 1);
}

// The required members of SARIF 2.1.0 and the links between them, written out as
// assertions: version, a driver with rules, results pointing at their rule by id and index,
// the drawing as the artifact, the record as a logical location; ignored ones suppressed.
TEST(BatchProjectTest, SarifReportHasTheRequiredStructure) {
  std::string dir = freshInputs("project-sarif");
  ToolRun r = ktstandards(dir, {"check", "--config", "project/check.ini", "--format", "sarif",
                                "--keep-going", "project", "ignored-only.dxf", "broken.dxf"});
  ASSERT_EQ(r.status, 2);
  QJsonParseError error;
  QJsonObject log = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error).object();
  // A text that does not parse gives an empty object, and the checks that follow would then fail
  // one by one without saying why; the parse error is asserted first.
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  EXPECT_EQ(log["version"].toString(), "2.1.0");
  EXPECT_TRUE(log["$schema"].toString().contains("sarif-2.1.0"));
  QJsonArray runs = log["runs"].toArray();
  ASSERT_EQ(runs.size(), 1);
  QJsonObject run = runs[0].toObject();
  QJsonObject driver = run["tool"].toObject()["driver"].toObject();
  EXPECT_EQ(driver["name"].toString(), "ktstandards");
  QJsonArray rules = driver["rules"].toArray();
  // Ids are kept in the order of the rules array, since a result's ruleIndex is used as a position
  // in this list. Sorting it or leaving out an entry would break the comparison of ruleId with
  // ids[index].
  QStringList ids;
  for (const QJsonValue& rule : rules) {
    QString id = rule.toObject()["id"].toString();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_FALSE(id.contains(' ')) << id.toStdString();
    // Asked before the id is appended, or each id would find itself.
    EXPECT_FALSE(ids.contains(id)) << "rule ids are unique";
    EXPECT_FALSE(rule.toObject()["shortDescription"].toObject()["text"].toString().isEmpty());
    ids << id;
  }
  // By the categories' keys, the same in every language.
  EXPECT_TRUE(ids.contains("layers/name"));
  EXPECT_TRUE(ids.contains("layers/properties"));
  EXPECT_TRUE(ids.contains("text-styles/name"));
  int suppressed = 0;
  QJsonArray results = run["results"].toArray();
  // Five of the seven belong to project/a.dxf, the number the schema test also places in that
  // file. broken.dxf adds none: it appears as a notification of the invocation instead.
  EXPECT_EQ(results.size(), 7);
  for (const QJsonValue& value : results) {
    QJsonObject result = value.toObject();
    // A result without ruleIndex reads as -1 and fails the range check; with toInt()'s own default
    // of 0 it would pass as a reference to the first rule. The two assertions also keep ids[index]
    // within the list.
    int index = result["ruleIndex"].toInt(-1);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, ids.size());
    EXPECT_EQ(result["ruleId"].toString(), ids[index]);
    EXPECT_FALSE(result["message"].toObject()["text"].toString().isEmpty());
    QJsonObject location = result["locations"].toArray()[0].toObject();
    QString uri = location["physicalLocation"].toObject()["artifactLocation"].toObject()["uri"]
                      .toString();
    EXPECT_TRUE(uri == "project/a.dxf" || uri == "project/sub/B.DXF" || uri == "ignored-only.dxf")
        << uri.toStdString();
    // The files a message names (a candidate's standards file, a rule's line of the check
    // file) are found from where the uri is: the run's folder, not the check file's.
    const QString text = result["message"].toObject()["text"].toString();
    // Captures a file name that follows " from " or " at " and ends in .dws, .dxf or .ini. Spaces,
    // commas, colons and parentheses end a name, so " at project/check.ini:4" gives
    // project/check.ini without its line number. A name that itself contains a space is not
    // captured whole.
    static const QRegularExpression named(R"((?: from | at )([^ ,:()]+\.(?:dws|dxf|ini)))");
    // A message that names no file gives no match and passes; each name found is looked up from
    // dir, the folder the run was started in.
    for (auto m = named.globalMatch(text); m.hasNext();) {
      const std::string file = m.next().captured(1).toStdString();
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / file))
          << file << " in " << text.toStdString();
    }
    QJsonObject logical = location["logicalLocations"].toArray()[0].toObject();
    EXPECT_FALSE(logical["name"].toString().isEmpty());
    EXPECT_TRUE(logical["fullyQualifiedName"].toString().endsWith(logical["name"].toString()));
    // Counted by the presence of the member alone; its contents are checked by checkSarif in the
    // schema test.
    if (result.contains("suppressions")) ++suppressed;
  }
  EXPECT_EQ(suppressed, 1) << "the ignored violation";
  QJsonObject invocation = run["invocations"].toArray()[0].toObject();
  EXPECT_FALSE(invocation["executionSuccessful"].toBool()) << "broken.dxf was not checked";
  // One notification for the one drawing that could not be checked.
  EXPECT_EQ(invocation["toolExecutionNotifications"].toArray().size(), 1);
}

// The SARIF 2.1.0 schema's rules for every object the report writes, as data (the schema's
// licence keeps it out of this repository): the members each object may have (its objects
// allow no others), those it must have, and the values of its enumerations.
struct SarifObject {
  // The name that checkSarif looks a row up by, and that the children maps of other rows refer to.
  // It is the table's own key and is not read from the report.
  const char* kind;
  std::set<std::string> allowed;
  std::set<std::string> required;
  std::map<std::string, const char*> children;  // member -> kind of its object(s)
};

// A kind named in a children map needs a row here, or checkSarif stops at that object. Where an
// allowed member holds objects but is not in children, such as a region's snippet, its name is
// accepted and its contents are not examined. To have a new part of the report checked, add its
// row and the link to it from its parent.
const SarifObject kSarif[] = {
    {"sarifLog", {"$schema", "version", "runs", "inlineExternalProperties", "properties"},
     {"version", "runs"}, {{"runs", "run"}}},
    {"run",
     {"tool", "invocations", "conversion", "language", "versionControlProvenance",
      "originalUriBaseIds", "artifacts", "logicalLocations", "graphs", "results",
      "automationDetails", "runAggregates", "baselineGuid", "redactionTokens",
      "defaultEncoding", "defaultSourceLanguage", "newlineSequences", "columnKind",
      "externalPropertyFileReferences", "threadFlowLocations", "taxonomies", "addresses",
      "translations", "policies", "webRequests", "webResponses", "specialLocations",
      "properties"},
     {"tool"},
     {{"tool", "tool"}, {"invocations", "invocation"}, {"results", "result"}}},
    {"tool", {"driver", "extensions", "properties"}, {"driver"}, {{"driver", "toolComponent"}}},
    {"toolComponent",
     {"guid", "name", "organization", "product", "productSuite", "shortDescription",
      "fullDescription", "fullName", "version", "semanticVersion", "dottedQuadFileVersion",
      "releaseDateUtc", "downloadUri", "informationUri", "globalMessageStrings",
      "notifications", "rules", "taxa", "locations", "language", "contents",
      "isComprehensive", "localizedDataSemanticVersion",
      "minimumRequiredLocalizedDataSemanticVersion", "associatedComponent",
      "translationMetadata", "supportedTaxonomies", "properties"},
     {"name"},
     {{"rules", "reportingDescriptor"}}},
    {"reportingDescriptor",
     {"id", "deprecatedIds", "guid", "deprecatedGuids", "name", "deprecatedNames",
      "shortDescription", "fullDescription", "messageStrings", "defaultConfiguration",
      "helpUri", "help", "relationships", "properties"},
     {"id"},
     {{"shortDescription", "multiformatMessageString"},
      {"defaultConfiguration", "reportingConfiguration"}}},
    {"multiformatMessageString", {"text", "markdown", "properties"}, {"text"}, {}},
    {"reportingConfiguration", {"enabled", "level", "rank", "parameters", "properties"}, {}, {}},
    {"result",
     {"ruleId", "ruleIndex", "rule", "kind", "level", "message", "analysisTarget", "locations",
      "guid", "correlationGuid", "occurrenceCount", "partialFingerprints", "fingerprints",
      "stacks", "codeFlows", "graphs", "graphTraversals", "relatedLocations", "suppressions",
      "baselineState", "rank", "attachments", "hostedViewerUri", "workItemUris",
      "provenance", "fixes", "taxa", "webRequest", "webResponse", "properties"},
     {"message"},
     {{"message", "message"}, {"locations", "location"}, {"suppressions", "suppression"}}},
    {"message", {"text", "markdown", "id", "arguments", "properties"}, {}, {}},
    {"location",
     {"id", "physicalLocation", "logicalLocations", "message", "annotations", "relationships",
      "properties"},
     {},
     {{"physicalLocation", "physicalLocation"}, {"logicalLocations", "logicalLocation"}}},
    {"physicalLocation", {"address", "artifactLocation", "region", "contextRegion", "properties"},
     {}, {{"artifactLocation", "artifactLocation"}, {"region", "region"}}},
    {"artifactLocation", {"uri", "uriBaseId", "index", "description", "properties"}, {}, {}},
    {"region",
     {"startLine", "startColumn", "endLine", "endColumn", "charOffset", "charLength",
      "byteOffset", "byteLength", "snippet", "message", "sourceLanguage", "properties"},
     {}, {}},
    {"logicalLocation",
     {"name", "index", "fullyQualifiedName", "decoratedName", "parentIndex", "kind",
      "properties"},
     {}, {}},
    {"invocation",
     {"commandLine", "arguments", "responseFiles", "startTimeUtc", "endTimeUtc", "exitCode",
      "ruleConfigurationOverrides", "notificationConfigurationOverrides",
      "toolExecutionNotifications", "toolConfigurationNotifications", "exitCodeDescription",
      "exitSignalName", "exitSignalNumber", "processStartFailureMessage",
      "executionSuccessful", "machine", "account", "processId", "executableLocation",
      "workingDirectory", "environmentVariables", "stdin", "stdout", "stderr",
      "stdoutStderr", "properties"},
     {"executionSuccessful"},
     {{"toolExecutionNotifications", "notification"}}},
    {"notification",
     {"locations", "message", "level", "threadId", "timeUtc", "exception", "descriptor",
      "associatedRule", "properties"},
     {"message"},
     {{"message", "message"}, {"locations", "location"}}},
    {"suppression", {"guid", "kind", "status", "justification", "location", "properties"},
     {"kind"}, {}},
};

// Checks one object against the row of its kind, then goes down into the members that row lists as
// children, depth first. seen counts the objects visited per kind, so that the caller can tell a
// checked kind from an absent one. It returns void because the ASSERT macros need that; a failed
// one leaves only the current call, and the calling level goes on with its next member.
void checkSarif(const QJsonObject& o, const std::string& kind, const std::string& at,
                std::map<std::string, int>& seen) {
  // The traces of the nested calls add up, and the innermost gives the path from the root: the
  // third result of the first run is "/runs/0/results/2".
  SCOPED_TRACE(at);
  const SarifObject* spec = nullptr;
  // Keeps spec unless this row's kind is the one asked for, so it stays null when no row matches.
  // kind is a std::string, so the comparison is by characters and not by pointer.
  for (const SarifObject& s : kSarif) spec = kind == s.kind ? &s : spec;
  ASSERT_NE(spec, nullptr) << kind;
  ++seen[kind];
  for (const std::string& r : spec->required) {
    EXPECT_TRUE(o.contains(QString::fromStdString(r))) << r;
  }
  for (auto it = o.begin(); it != o.end(); ++it) {
    const std::string key = it.key().toStdString();
    // A member the schema does not list fails here by name, which also catches a misspelt one that
    // is not required and would otherwise go unnoticed.
    EXPECT_TRUE(spec->allowed.count(key)) << kind << " has no member " << key;
    if (key == "properties") EXPECT_TRUE(it->isObject()) << "a property bag";
    auto child = spec->children.find(key);
    // Members that are not children are done at this point: plain values, property bags and
    // objects the table does not follow.
    if (child == spec->children.end()) continue;
    // A child member may be one object or an array of them. In an array each element has to be an
    // object and its index becomes part of the path; an empty array passes.
    if (it->isArray()) {
      int i = 0;
      for (const QJsonValue& v : it->toArray()) {
        ASSERT_TRUE(v.isObject());
        checkSarif(v.toObject(), child->second, at + "/" + key + "/" + std::to_string(i++), seen);
      }
    } else {
      ASSERT_TRUE(it->isObject()) << key;
      checkSarif(it->toObject(), child->second, at + "/" + key, seen);
    }
  }
  // Applies to whichever object has a level, which by the table can be a result, a notification or
  // a reportingConfiguration. An object without one passes, as no row requires it.
  const std::set<QString> levels{"none", "note", "warning", "error"};
  if (o.contains("level")) EXPECT_TRUE(levels.count(o["level"].toString())) << "level";
  if (kind == "sarifLog") EXPECT_EQ(o["version"].toString(), "2.1.0");
  // Either member will do, which a list of required members cannot express; the row of message
  // therefore requires nothing and the rule stands here.
  if (kind == "message") EXPECT_TRUE(o.contains("text") || o.contains("id"));
  // The schema's lowest index is -1, for none. A missing ruleIndex reads as -2 and fails, so the
  // report has to write the member even though the row of result does not require it.
  if (kind == "result") EXPECT_GE(o["ruleIndex"].toInt(-2), -1);
  if (kind == "suppression") {
    EXPECT_TRUE(o["kind"] == "inSource" || o["kind"] == "external") << "kind";
  }
  if (kind == "region") {
    // The schema also knows regions given by offsets; this check accepts only those given by
    // lines. The value has to be a JSON number, so "12" in quotes fails, and lines count from 1.
    ASSERT_TRUE(o.contains("startLine")) << "a region starts somewhere";
    EXPECT_TRUE(o["startLine"].isDouble());
    EXPECT_GE(o["startLine"].toInt(), 1);
  }
  if (kind == "physicalLocation") {
    EXPECT_TRUE(o.contains("artifactLocation") || o.contains("address"));
  }
}

// Every object the SARIF report writes, checked against what the 2.1.0 schema asks of it;
// each result's region starts on the line of its record in the drawing's file.
TEST(BatchProjectTest, SarifLogMeetsTheSchemaAndPointsAtTheRecordsLines) {
  std::string dir = freshInputs("project-sarif-schema");
  ToolRun r = ktstandards(dir, {"check", "--config", "project/check.ini", "--format", "sarif",
                                "--keep-going", "project", "ignored-only.dxf", "broken.dxf"});
  ASSERT_EQ(r.status, 2);
  // The parse error is not asked for: a text that does not parse becomes an empty object, and
  // checkSarif reports its missing version and runs.
  const QJsonObject log = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  std::map<std::string, int> seen;
  checkSarif(log, "sarifLog", "", seen);
  // checkSarif says nothing about objects that are not there, so a report without a single region
  // would pass it. These counts make sure that the kinds named were met at least once.
  for (const char* kind :
       {"result", "region", "suppression", "notification", "logicalLocation"}) {
    EXPECT_GT(seen[kind], 0) << "the report has no " << kind << " to check";
  }
  const std::string a = readFile(dir + "/project/a.dxf");
  int placed = 0;
  for (const QJsonValue& value : log["runs"].toArray()[0].toObject()["results"].toArray()) {
    const QJsonObject location = value.toObject()["locations"].toArray()[0].toObject();
    const QString uri = location["physicalLocation"].toObject()["artifactLocation"]
                            .toObject()["uri"].toString();
    // Only a.dxf is loaded as text, so only its results can be compared with their lines. The
    // count after the loop makes sure that this filter did not skip them all.
    if (uri != "project/a.dxf") continue;
    const int line = location["physicalLocation"].toObject()["region"].toObject()["startLine"]
                         .toInt();
    const std::string name =
        location["logicalLocations"].toArray()[0].toObject()["name"].toString().toStdString();
    SCOPED_TRACE(name);
    // The record that starts there has that name.
    std::size_t at = 0;
    for (int i = 1; i < line && at != std::string::npos; ++i) at = a.find('\n', at) + 1;
    ASSERT_NE(at, std::string::npos);
    // The record runs up to the newline before the next group code 0, which begins the next record
    // in DXF. Its own opening "  0" is not found, because the pattern starts with a newline and
    // the search starts after it. In the last record find() gives npos and substr() takes the rest
    // of the text.
    const std::string record = a.substr(at, a.find("\n  0\n", at) - at);
    // rfind() with position 0 asks whether the record starts with this text: startLine has to be
    // the line of the group code 0, not the line of the type name after it.
    EXPECT_EQ(record.rfind("  0\n", 0), 0u) << record;
    // Group code 2 carries a table record's name. The newlines on both sides make it the whole
    // value, so a result for WALL is not satisfied by a record named WALLS.
    EXPECT_NE(record.find("\n  2\n" + name + "\n"), std::string::npos) << record;
    ++placed;
  }
  EXPECT_EQ(placed, 5) << "the results of a.dxf";
}

TEST(BatchProjectTest, FixAppliesTheRulesAndLeavesSoundDrawings) {
  std::string dir = freshInputs("project-fix");
  // Without --in-place the fixed drawings go beside their sources, a.dxf to a.fixed.dxf and
  // sub/B.DXF to sub/B.fixed.dxf, and the recheck reads those copies.
  ToolRun fix = ktstandards(dir, {"fix", "--config", "project/check.ini", "project"});
  EXPECT_EQ(fix.status, 1) << fix.err;
  expectGolden("project-fix.txt", fix.out);
  // The copies are named one by one; the folder would bring in the unfixed originals as well.
  ToolRun recheck = ktstandards(dir, {"check", "--config", "project/check.ini",
                                      "project/a.fixed.dxf", "project/sub/B.fixed.dxf"});
  expectGolden("project-fix-recheck.txt", recheck.out);
  for (const char* file : {"project/a.fixed.dxf", "project/sub/B.fixed.dxf"}) {
    SCOPED_TRACE(file);
    // The result is read by two other programs, ktdxf and then ezdxf, so that a fault shared by
    // the reading and writing of ktstandards would not hide itself.
    ToolRun sound = runProgram("ktdxf", dir, {"check", file});
    EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
    std::string layers = python(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "print(sorted(l.dxf.name for l in doc.layers))\n"
        "print(sorted(s.dxf.name for s in doc.styles))\n",
        dir + "/" + file);
    // The three checks after this one look for names that must be absent and would pass on an
    // error text too, so output that begins with ERROR is ruled out first.
    EXPECT_EQ(layers.rfind("ERROR", 0), std::string::npos) << layers;
    EXPECT_EQ(layers.find("WALLS"), std::string::npos) << layers;
    EXPECT_EQ(layers.find("wall-old"), std::string::npos) << layers;
    // The quotes come from Python's printing of the list and make this an exact name: 'A-NOTES'
    // would pass. The searches for WALLS and wall-old have no quotes and refuse names that merely
    // contain them. All three cover the layers and the text styles, as both lists are in the one
    // output.
    EXPECT_EQ(layers.find("'NOTES'"), std::string::npos) << layers;
  }
}

TEST(BatchProjectTest, KeepGoingWritesTheDrawingsItCouldFix) {
  std::string dir = freshInputs("project-keep-going");
  // The same expectations with one job and with three: a broken drawing between two sound ones
  // must not keep either from being saved, whether they are handled in turn or at the same time.
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    ToolRun r = ktstandards(dir, {"fix", "--keep-going", "--jobs", jobs, "plan.dxf", "broken.dxf",
                                  "site.dxf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("broken.dxf: line "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("plan.dxf: saved as plan.fixed.dxf"), std::string::npos) << r.out;
    // The error is expected twice, as a row of the report on standard output and as a message on
    // standard error.
    EXPECT_NE(r.err.find("broken.dxf: line "), std::string::npos) << r.err;
    for (const char* fixed : {"plan.fixed.dxf", "site.fixed.dxf"}) {
      EXPECT_EQ(runProgram("ktdxf", dir, {"check", fixed}).status, 0) << fixed;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/broken.fixed.dxf"));
    // Removed so that the next round has to write plan.fixed.dxf again and cannot be satisfied by
    // the copy of the first.
    std::filesystem::remove(dir + "/plan.fixed.dxf");
  }
}

struct BadCheckFile {
  const char* id;
  const char* text;
  const char* says;  // on standard error, after "bad.ini:"
  const char* command = "check";
};

// Status 2, the file and line named, nothing written (no report, no fixed drawing).
const BadCheckFile kBad[] = {
    {"unknown-key", "[check]\ncolour = red\n", "bad.ini:2: unknown key \"colour\" in [check]"},
    {"bad-regex", "[Layers]\nallow-regex = A-(\n", "bad.ini:2: bad pattern in \"allow-regex"},
    {"empty-pattern", "[Layers]\n\"\" = A-WALL\n", "bad.ini:2: a rule of the form"},
    {"missing-standards", "\n[check]\nstandards = gone.dws\n",
     "bad.ini:3: standards file gone.dws: there is no such file"},
    {"no-equals", "[Layers]\nWALL* A-WALL\n", "bad.ini:2: a line of the form KEY = VALUE"},
    {"rule-to-missing-record",
     "[check]\nstandards = project/standards/office.dws\n[Layers]\nWALL* = A-WALLS\n",
     "bad.ini:4: the rule \"WALL* = A-WALLS\" names \"A-WALLS\", which none"},
    {"rule-to-missing-record-fix",
     "[check]\nstandards = project/standards/office.dws\n[Layers]\nWALL* = A-WALLS\n",
     "bad.ini:4: the rule \"WALL* = A-WALLS\"", "fix"},
    {"unknown-category", "[Hatches]\nX = Y\n", "bad.ini:1: unknown category [Hatches]"},
    {"one-category-twice", "[Line Styles]\nA = B\n[line-styles]\nC = D\n",
     "bad.ini:3: [line-styles] names the category of [Line Styles] at bad.ini:1 again"},
    {"bad-jobs", "[check]\njobs = many\n", "bad.ini:2: jobs expects a whole number"},
    {"twice", "[check]\nformat = json\nformat = html\n", "bad.ini:3: \"format\" is given twice"},
    {"before-section", "jobs = 2\n", "bad.ini:1: \"jobs\" stands before any section"},
};

TEST(BatchProjectTest, BadCheckFilesStopWithTheirLine) {
  std::string dir = freshInputs("project-bad");
  for (const BadCheckFile& c : kBad) {
    SCOPED_TRACE(c.id);
    writeFile(dir + "/bad.ini", c.text);
    // Taken after bad.ini is written, so that the check file itself does not count as a change,
    // and anew for each row.
    std::vector<std::string> before = filesUnder(dir);
    // --jobs 2 is also given to the row whose file says "jobs = many": a bad value in the check
    // file is refused even when the command line sets that option.
    ToolRun r = ktstandards(dir, {c.command, "--config", "bad.ini", "--jobs", "2", "project"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(filesUnder(dir), before);
  }
  // A check file that does not exist has no line to name, so its message differs in form from
  // those of the table.
  ToolRun missing = ktstandards(dir, {"check", "--config", "absent.ini", "plan.dxf"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("check file absent.ini: there is no such file"), std::string::npos);
}

TEST(BatchProjectTest, TheExampleCheckFileReadsAndIsNeverWrittenOverAFile) {
  std::string dir = freshInputs("project-init");
  ToolRun init = ktstandards(dir, {"init-config", "office.ini"});
  EXPECT_EQ(init.status, 0) << init.err;
  ToolRun shown = ktstandards(dir, {"init-config"});
  // With a FILE the example is written there and without one it goes to standard output; both have
  // to be the same text.
  EXPECT_EQ(readFile(dir + "/office.ini"), shown.out);
  // The file now exists from the first call, and the second has to refuse it with status 2.
  ToolRun again = ktstandards(dir, {"init-config", "office.ini"});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("office.ini: the file exists"), std::string::npos) << again.err;
  // Everything in it is commented out: the run is the one without a check file.
  ToolRun with = ktstandards(dir, {"check", "--config", "office.ini", "plan.dxf"});
  ToolRun without = ktstandards(dir, {"check", "plan.dxf"});
  EXPECT_EQ(with.status, 1) << with.err;
  // Comparing whole outputs shows that no setting of the example takes effect; the status of 1
  // alone would not, since the run finds violations either way.
  EXPECT_EQ(with.out, without.out);
}

// A section is named by the category's key as well as by its name: the same rules apply.
TEST(BatchProjectTest, CheckFileSectionsNameCategoriesByKey) {
  std::string dir = freshInputs("project-section-keys");
  std::string ini = readFile(dir + "/project/check.ini");
  // "[Layers]" becomes a key that differs from the name only in case, and "[text styles]" becomes
  // the key text-styles in capitals, so case is covered along with the hyphen. Both headings have
  // to stand in check.ini exactly as written here: replace() throws when find() returns npos.
  for (const auto& [name, key] : {std::pair{"[Layers]", "[layers]"},
                                  std::pair{"[text styles]", "[TEXT-STYLES]"}}) {
    ini.replace(ini.find(name), std::string(name).size(), key);
  }
  // Written beside check.ini because a check file's relative paths, such as its standards, are
  // taken from its own folder.
  writeFile(dir + "/project/keys.ini", ini);
  ToolRun byName = ktstandards(dir, {"check", "--config", "project/check.ini", "project"});
  ToolRun byKey = ktstandards(dir, {"check", "--config", "project/keys.ini", "project"});
  EXPECT_EQ(byKey.status, 1) << byKey.err;
  std::string expected = byName.out;
  // The report quotes the check file's name, so the expected text gets the new one before the
  // comparison; 9 is the length of "check.ini". The loop ends because "keys.ini" does not contain
  // the text searched for.
  for (std::size_t at; (at = expected.find("check.ini")) != std::string::npos;) {
    expected.replace(at, 9, "keys.ini");
  }
  EXPECT_EQ(byKey.out, expected);
}

TEST(BatchProjectTest, ABaselineCountsOnlyNewViolations) {
  std::string dir = freshInputs("project-baseline");
  const Args project{"--config", "project/check.ini", "project"};
  // Puts "check" in front and the project's own arguments behind, so that the runs of this test
  // differ only in what is passed here. args is a copy, which the two insertions may change.
  auto run = [&](Args args) {
    args.insert(args.begin(), "check");
    args.insert(args.end(), project.begin(), project.end());
    return ktstandards(dir, args);
  };
  // Accepted last month: everything but sub/, which is new since.
  ToolRun old = run({"--exclude", "sub/*", "--write-baseline", "accepted.json"});
  EXPECT_EQ(old.status, 1);
  ToolRun asJson = run({"--exclude", "sub/*", "--format", "json"});
  EXPECT_EQ(readFile(dir + "/accepted.json"), asJson.out) << "a baseline is a json report";

  // The same drawings against their own baseline: nothing is new, so the status drops from 1 to 0.
  ToolRun unchanged = run({"--exclude", "sub/*", "--baseline", "accepted.json"});
  EXPECT_EQ(unchanged.status, 0) << unchanged.out;
  // Without the exclusion sub/ joins the run, and its violations are not in the baseline.
  ToolRun grown = run({"--baseline", "accepted.json"});
  EXPECT_EQ(grown.status, 1);
  expectGolden("baseline-new.txt", grown.out);

  // Fixed since: what the baseline lists and is gone is not reported either.
  ToolRun fixed = ktstandards(dir, {"fix", "--config", "project/check.ini", "--category",
                                    "Layers", "--in-place", "project"});
  // The fix was made in place, so from here on the runs see changed drawings; the comparisons with
  // the untouched project have to come before it. Only the Layers category was fixed, which is why
  // accepted violations are still left.
  EXPECT_EQ(fixed.status, 1) << fixed.err;
  ToolRun after = run({"--baseline", "accepted.json", "--format", "json"});
  // Status 0 although sub/ is included again: what is left is the 2 violations the baseline lists,
  // and nothing new.
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_NE(after.out.find("\"in_baseline\": 2"), std::string::npos) << after.out;

  // A baseline written before categories had keys names them by their names only.
  std::string keyless = readFile(dir + "/accepted.json");
  // Each pass removes one whole line, from the newline before the member up to the one after it,
  // until no category_key is left. This relies on the report having each member on its own line.
  for (std::size_t at; (at = keyless.find("\"category_key\"")) != std::string::npos;) {
    keyless.erase(keyless.rfind('\n', at), keyless.find('\n', at) - keyless.rfind('\n', at));
  }
  writeFile(dir + "/before-keys.json", keyless);
  // The same 2 violations have to be recognised by the category's name alone.
  ToolRun byName = run({"--baseline", "before-keys.json", "--format", "json"});
  EXPECT_EQ(byName.status, 0) << byName.out;
  EXPECT_NE(byName.out.find("\"in_baseline\": 2"), std::string::npos) << byName.out;

  ToolRun bad = run({"--baseline", "project/check.ini"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("baseline project/check.ini:1: not a json report"), std::string::npos)
      << bad.err;
}

// A baseline names drawings from its root, stated relative to the baseline's own folder: it
// matches however the run is started, and says so when it matches nothing.
TEST(BatchProjectTest, ABaselineMatchesFromWhereverTheRunStarts) {
  std::string dir = freshInputs("project-baseline-root");
  ToolRun written = ktstandards(dir + "/project", {"check", "--standards", "standards/office.dws",
                                                   "--write-baseline", "accepted.json", "."});
  EXPECT_EQ(written.status, 1) << written.err;
  EXPECT_NE(readFile(dir + "/project/accepted.json").find("\"root\": \".\""), std::string::npos);
  // Each row reaches the same project from another folder, with its paths written relative to that
  // folder. The last one names the category by its key and takes the standards from the check
  // file.
  const struct {
    const char* id;
    std::string cwd;
    Args args;
  } cases[] = {
      {"from-the-parent", dir,
       {"--standards", "project/standards/office.dws", "--baseline", "project/accepted.json",
        "project"}},
      {"from-a-sub-folder", dir + "/project/sub",
       {"--standards", "../standards/office.dws", "--baseline", "../accepted.json", ".."}},
      {"with-the-check-file", dir,
       {"--config", "project/check.ini", "--category", "layers", "--baseline",
        "project/accepted.json", "project"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Args args{"check", "--format", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun r = ktstandards(c.cwd, args);
    // Standard error has to be empty, which also rules out the note that a baseline accepts
    // nothing.
    EXPECT_EQ(r.err, "");
    // The next check looks for a count of 0 and would pass on a report without the member, so its
    // presence is asked for first.
    EXPECT_NE(r.out.find("\"in_baseline\": "), std::string::npos);
    EXPECT_EQ(r.out.find("\"in_baseline\": 0"), std::string::npos) << r.out;
  }
  // Another project's baseline accepts nothing here, and the run says so.
  writeFile(dir + "/elsewhere.json", readFile(dir + "/project/accepted.json"));
  // In the copy the root "." stands for dir and no longer for project, so its 3 drawings are
  // looked for in the wrong place for them, and plan.dxf is not one of them. All 5 violations
  // therefore count as new.
  ToolRun other = ktstandards(dir, {"check", "--standards", "office.dxf", "--baseline",
                                    "elsewhere.json", "plan.dxf"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("ktstandards: baseline elsewhere.json accepts none of the 5 "
                           "violations found: none of its 3 drawings is among this run's"),
            std::string::npos)
      << other.err;
}

TEST(BatchProjectTest, ShardsMergeIntoTheReportOfOneRun) {
  std::string dir = freshInputs("project-shards");
  const Args drawings{"site.dxf", "plan.dxf", "ignored-only.dxf", "project"};
  for (const char* mode : {"check", "fix"}) {
    SCOPED_TRACE(mode);
    // One run of the current mode with its JSON report written to a file. Whole and partial runs
    // share each argument except shard and output, so a difference after merging can come only
    // from the splitting.
    auto run = [&](const std::string& shard, const std::string& out) {
      Args args{mode, "--config", "project/check.ini", "--category", "Layers", "--format",
                "json", "--standards", "office.dxf", "--shard", shard, "--output", out};
      args.insert(args.end(), drawings.begin(), drawings.end());
      return ktstandards(dir, args);
    };
    ToolRun whole = run("1/1", "whole.json");
    EXPECT_EQ(whole.status, 1) << whole.err;
    Args merge{"merge", "--format", "json"};
    for (int k = 1; k <= 3; ++k) {
      std::string part = "part" + std::to_string(k) + ".json";
      // A part's status is not checked, since it depends on which drawings fall to that shard; the
      // merged status is what has to equal that of the whole run.
      run(std::to_string(k) + "/3", part);
      merge.push_back(part);
    }
    ToolRun merged = ktstandards(dir, merge);
    EXPECT_EQ(merged.status, 1) << merged.err;
    // Compared as text and not as parsed JSON: the order of the drawings has to be that of one run
    // too, although they were spread over three parts.
    EXPECT_EQ(merged.out, readFile(dir + "/whole.json"));
    Args text = merge;
    // Index 2 is the value after --format in the merge arguments; the list of parts behind it
    // stays as it is.
    text[2] = "text";
    ToolRun mergedText = ktstandards(dir, text);
    // Spelled out again because run() asks for JSON in a file, while here the text report is
    // wanted on standard output.
    Args wholeText{mode, "--config", "project/check.ini", "--category", "Layers",
                   "--standards", "office.dxf", "--shard", "1/1"};
    wholeText.insert(wholeText.end(), drawings.begin(), drawings.end());
    EXPECT_EQ(mergedText.out, ktstandards(dir, wholeText).out);
  }
  // A standards file that a folder brings into one shard while the drawing associated with
  // it falls to another is left out of the joined report, as one run leaves it out.
  Args folder{"merge", "--format", "text"};
  for (int k = 1; k <= 4; ++k) {
    std::string part = "folder" + std::to_string(k) + ".json";
    ToolRun r = ktstandards(dir, {"check", "--keep-going", "--exclude", "project/*", "--format",
                                  "json", "--output", part, "--shard",
                                  std::to_string(k) + "/4", "."});
    // Status 1 or 2 is accepted, depending on whether the part met a drawing it could not check; 0
    // would mean a part with nothing to report.
    EXPECT_GE(r.status, 1) << r.err;
    folder.push_back(part);
    // The third part has office.dxf, the fourth plan.dxf, which is associated with it.
    if (k == 3) EXPECT_NE(readFile(dir + "/" + part).find("\"office.dxf\""), std::string::npos);
  }
  ToolRun joined = ktstandards(dir, folder);
  // The joined status is the gravest of the parts: broken.dxf lies in the folder and makes it 2,
  // as it does for a single run over the folder.
  EXPECT_EQ(joined.status, 2);
  EXPECT_EQ(joined.out, ktstandards(dir, {"check", "--keep-going", "--exclude", "project/*",
                                          "--shard", "1/1", "."})
                            .out);
  // The row that office.dxf would get if it were taken for a drawing. The comparison with the
  // single run alone would not notice the row if both reports had it.
  EXPECT_EQ(joined.out.find("office.dxf: no standards file"), std::string::npos) << joined.out;

  // K has to lie between 1 and N: of three shards there is no fourth.
  ToolRun bad = ktstandards(dir, {"check", "--shard", "4/3", "plan.dxf"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--shard expects K/N"), std::string::npos);
}

}  // namespace
}  // namespace kt::test::batch
