// The rows of ktstandards' commands and options, and the texts made from them.
#include "OptionTable.h"

#include <QDir>
#include <QFileInfo>

namespace kt::batch {

// Turns the text of one option value into fields of BatchOptions, and makes the usage texts and
// the example [check] section from the same rows. Each row of the option table holds an apply
// function, which receives an OptionValue, refuses bad text through expects() or stores the
// result. Command line and check file values take the same path; they differ in `where` and
// `folder`, which set the wording of errors and the base of relative paths. The setters check
// before they store, so a refused value leaves the options as they were. Both tables are static,
// so pointers and references to their rows stay valid.
QString OptionValue::path() const {
  if (folder.isEmpty() || QFileInfo(text).isAbsolute()) return text;
  return QDir::cleanPath(folder + QLatin1Char('/') + text);
}

// `what` has to read on after "expects". It often quotes the user's own text, so the pieces go
// into one arg() call: that replaces all markers in a single pass, and a "%1" typed by the user is
// not taken for a marker.
Failure OptionValue::expects(const QString& what) const {
  if (where.isEmpty()) return Failure(QStringLiteral("--%1 expects %2").arg(option, what));
  return Failure(QStringLiteral("%1: %2 expects %3").arg(where, option, what));
}

namespace {

Result<> setFile(const OptionValue& v, QString& slot) {
  // Refused before path() is asked: with a check file's folder, empty text would come out as the
  // folder itself.
  if (v.text.isEmpty()) return v.expects(QStringLiteral("a file name"));
  slot = v.path();
  return {};
}

Result<> setFlag(const OptionValue& v, bool& slot) {
  // Lower-cased for the comparison only, so "Yes" is accepted while the message below quotes the
  // text as written. A switch on the command line comes through here too, as "true".
  const QString t = v.text.toLower();
  if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1")) {
    slot = true;
  } else if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0")) {
    slot = false;
  } else {
    return v.expects(QStringLiteral("true or false, not \"%1\"").arg(v.text));
  }
  return {};
}

Result<> setFormat(const OptionValue& v, BatchOptions& o) {
  static const struct {
    const char* name;
    Format format;
  } kFormats[] = {{"text", Format::Text},   {"json", Format::Json},  {"html", Format::Html},
                  {"junit", Format::Junit}, {"sarif", Format::Sarif}};
  for (const auto& k : kFormats) {
    // Case counts here, unlike in setFlag(): "json" is accepted, "JSON" is refused.
    if (v.text == QLatin1String(k.name)) {
      o.format = k.format;
      return {};
    }
  }
  return v.expects(QStringLiteral("text, json, html, junit or sarif, not \"%1\"").arg(v.text));
}

Result<> setJobs(const OptionValue& v, BatchOptions& o) {
  bool ok = false;
  const int n = v.text.toInt(&ok);
  // toInt() clears `ok` for empty text, for anything but a whole number and for one too large for
  // an int; the second test refuses 0 and negative numbers.
  if (!ok || n < 1) {
    return v.expects(QStringLiteral("a whole number of at least 1, not \"%1\"").arg(v.text));
  }
  o.jobs = n;
  return {};
}

Result<> setCandidates(const OptionValue& v, BatchOptions& o) {
  if (v.text != QLatin1String("all") && v.text != QLatin1String("recommended")) {
    return v.expects(QStringLiteral("all or recommended, not \"%1\"").arg(v.text));
  }
  // Only the two accepted words get this far, so anything but "all" means "recommended".
  o.allCandidates = v.text == QLatin1String("all");
  return {};
}

// The part of a job of a runner of many machines, from its environment: `total` is the
// part count given as auto/N (0: from the environment too).
Result<> shardFromEnvironment(const OptionValue& v, int total, BatchOptions& o) {
  // An unset or blank variable leaves `ok` false, just as text that is no number does.
  auto number = [](const char* name, bool& ok) {
    return qEnvironmentVariable(name).trimmed().toInt(&ok);
  };
  struct Source {
    const char* index;  // the part's variable
    const char* count;  // the number of parts' (nullptr: it must be given as auto/N)
    int firstIndex;     // what the index of the first part is
    const char* said;   // how the note names it
  };
  // In this order: the pair a job sets itself wins over what its runner sets.
  static const Source kSources[] = {
      {"KT_SHARD_INDEX", "KT_SHARD_TOTAL", 0, "KT_SHARD_INDEX and KT_SHARD_TOTAL"},
      {"CI_NODE_INDEX", "CI_NODE_TOTAL", 1, "GitLab's CI_NODE_INDEX and CI_NODE_TOTAL"},
      {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT", 0,
       "Slurm's SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT"},
      {"JOB_COMPLETION_INDEX", nullptr, 0, "the Kubernetes Job's JOB_COMPLETION_INDEX"},
  };
  // The first source whose index variable is set decides. If its values are bad the function fails
  // there and does not try the next source.
  for (const Source& source : kSources) {
    // A variable that is set but empty counts as set, and is then refused below as not being a
    // whole number.
    if (!qEnvironmentVariableIsSet(source.index)) continue;
    // Without a count variable there is nothing to parse, so okCount starts true and the count is
    // `total`.
    bool okIndex = false, okCount = source.count == nullptr;
    // From here on the index counts from 0 whatever the source: CI_NODE_INDEX=1 becomes 0.
    int index = number(source.index, okIndex) - source.firstIndex;
    int count = source.count ? number(source.count, okCount) : total;
    if (qstrcmp(source.index, "SLURM_ARRAY_TASK_ID") == 0) {
      // An array's ids run from its first one in steps: --array=1-16 or 0-30:2.
      bool okMin = true, okStep = true;
      const int min = qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_MIN")
                          ? number("SLURM_ARRAY_TASK_MIN", okMin) : 0;
      const int step = qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_STEP")
                           ? number("SLURM_ARRAY_TASK_STEP", okStep) : 1;
      // A step of 0 or less is refused here, ahead of the division by it.
      okIndex = okIndex && okMin && okStep && step > 0;
      // For --array=0-30:2 the id 6 gives (6 - 0) / 2 = 3, the fourth part of 16; for --array=1-16
      // the id 1 gives 0, the first part.
      if (okIndex) index = (index - min) / step;
    }
    if (!okIndex || !okCount) {
      return v.expects(QStringLiteral("whole numbers in %1, not \"%2\" and \"%3\"")
                           .arg(QLatin1String(source.said),
                                qEnvironmentVariable(source.index),
                                source.count ? qEnvironmentVariable(source.count)
                                             : QString::number(total)));
    }
    // A plain "auto" has total 0, so a source without a count variable ends here unless N was
    // given. A count variable that says 0 ends here too.
    if (count == 0) {
      return v.expects(QStringLiteral("the number of parts as auto/N with %1")
                           .arg(QLatin1String(source.said)));
    }
    // An N given along with a count variable is a cross-check and does not override it: auto/8
    // with CI_NODE_TOTAL=4 fails.
    if (total > 0 && count != total) {
      return v.expects(QStringLiteral("auto/%1 to agree with %2, which say %3 parts")
                           .arg(total)
                           .arg(QLatin1String(source.said))
                           .arg(count));
    }
    // Also catches a negative count, since no index is below it. The message adds 1 to the index,
    // as parts are counted from 1 for the user.
    if (index < 0 || index >= count) {
      return v.expects(QStringLiteral("a part between 1 and %1 from %2, not %3")
                           .arg(count)
                           .arg(QLatin1String(source.said))
                           .arg(index + 1));
    }
    // Stored counting from 1, the same form setShard() stores for K/N.
    o.shard = index + 1;
    o.shards = count;
    o.shardSource = QStringLiteral("part %1 of %2, from %3")
                        .arg(o.shard)
                        .arg(o.shards)
                        .arg(QLatin1String(source.said));
    return {};
  }
  // Reached only when none of the index variables is set.
  return v.expects(QStringLiteral(
      "a runner's part in the environment: GitLab's CI_NODE_INDEX and CI_NODE_TOTAL, Slurm's "
      "SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT, a Kubernetes indexed Job's "
      "JOB_COMPLETION_INDEX (with auto/N), or KT_SHARD_INDEX and KT_SHARD_TOTAL (from 0)"));
}

Result<> setShard(const OptionValue& v, BatchOptions& o) {
  // split() gives at least one piece even for empty text, so first() below has something to
  // return.
  const QStringList parts = v.text.split(QLatin1Char('/'));
  // "auto/8/2" has three pieces, so it falls through to the K/N check and is refused there.
  if (parts.first() == QLatin1String("auto") && parts.size() <= 2) {
    bool ok = true;
    const int total = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
    // "auto/0" is refused because a total of 0 tells shardFromEnvironment() that no N was given.
    if (!ok || (parts.size() == 2 && total < 1)) {
      return v.expects(QStringLiteral("auto/N with N of at least 1, not \"%1\"").arg(v.text));
    }
    return shardFromEnvironment(v, total, o);
  }
  // Both flags start false, so text without exactly two pieces fails the same test as bad numbers.
  // "3/8" passes as part 3 of 8; "0/8" and "9/8" do not.
  bool okK = false, okN = false;
  const int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
  const int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
  if (!okK || !okN || n < 1 || k < 1 || k > n) {
    return v.expects(QStringLiteral("K/N with 1 <= K <= N, auto or auto/N, not \"%1\"")
                         .arg(v.text));
  }
  o.shard = k;
  o.shards = n;
  return {};
}

Result<> addStandards(const OptionValue& v, BatchOptions& o) {
  QString file;
  // Resolved into a local first, so that a refused value adds nothing to the list.
  Result<> r = setFile(v, file);
  if (!r) return r;
  o.standards << file;
  // Keyed by the resolved path, the same text as in `standards`. A file from the command line gets
  // no entry of its own here.
  if (!v.where.isEmpty()) o.standardsWhere.insert(file, v.where);
  return {};
}

Result<> addCategory(const OptionValue& v, BatchOptions& o) {
  if (v.text.isEmpty()) return v.expects(QStringLiteral("a category"));
  // Kept as written; whether such a category exists is not checked at this point.
  o.categories << v.text;
  return {};
}

Result<> addExclude(const OptionValue& v, BatchOptions& o) {
  if (v.text.isEmpty()) return v.expects(QStringLiteral("a pattern"));
  // Kept as written: unlike file names, a pattern is not joined to the check file's folder.
  o.exclude << v.text;
  return {};
}

}  // namespace

const QVector<CommandSpec>& commandTable() {
  // The order matters beyond the usage: modeNames() lists commands in it, hence "check and fix".
  static const QVector<CommandSpec> kCommands = {
      {Mode::Check, "check", "DRAWING|FOLDER...",
       "Checks drawings against their standards files and reports every violation."},
      {Mode::Fix, "fix", "DRAWING|FOLDER...",
       "Checks drawings, fixes what a translation rule or a recommended candidate settles, "
       "and reports what is left."},
      {Mode::Merge, "merge", "REPORT.json...",
       "Joins the json reports of the parts of a sharded run into the report of one run."},
      {Mode::InitConfig, "init-config", "[FILE]",
       "Writes a commented example check file (never over a file; without FILE it prints "
       "it)."},
  };
  return kCommands;
}

// The order is the order of the usage text; a new option is one row here.
const QVector<OptionSpec>& optionTable() {
  // The lambdas capture nothing, which lets them convert to the plain function pointer `apply`;
  // whatever they need has to come through their two arguments. The third entry is the check file
  // key and may differ from the option's name, as "categories" does for --category.
  static const QVector<OptionSpec> kOptions = {
      {"config", "FILE", nullptr, kRunModes, false,
       "read the settings and the name rules from a check file", nullptr,
       [](const OptionValue& v, BatchOptions& o) { return setFile(v, o.configFile); }},
      {"standards", "FILE", "standards", kRunModes, true,
       "use these standards files (repeatable, in order) instead of each drawing's own "
       "associations",
       "standards/office.dws, standards/site.dws", addStandards},
      {"preferred", "FILE", "preferred", kRunModes, false,
       "the preferred standards file (as the host setting)", "standards/office.dws",
       [](const OptionValue& v, BatchOptions& o) { return setFile(v, o.preferred); }},
      {"category", "KEY", "categories", kRunModes, true,
       "check only these categories, by key or name (\"layers\", \"Text Styles\", ...; "
       "repeatable; default all)",
       "Layers, Text Styles", addCategory},
      {"format", "text|json|html|junit|sarif", "format", kReportModes, false,
       "report format (default text)", "junit", setFormat},
      {"output", "FILE", "output", kReportModes, false,
       "write the report there, making its folder if need be (default standard output)",
       "reports/standards.xml",
       [](const OptionValue& v, BatchOptions& o) { return setFile(v, o.output); }},
      {"jobs", "N", "jobs", kRunModes, false,
       "check N drawings at once (default: the number of cores)", "8", setJobs},
      {"candidates", "all|recommended", "candidates", kRunModes, false,
       "json and html reports list every candidate of every violation, or (default) the "
       "recommended one and their number",
       "recommended", setCandidates},
      {"exclude", "GLOB", "exclude", kRunModes, true,
       "drop what folders and patterns bring in (repeatable; patterns of the path or the "
       "name)",
       "archive/*, *.bak.dxf", addExclude},
      {"keep-going", nullptr, "keep-going", kRunModes, false,
       "report a drawing that cannot be checked and check the others", "true",
       [](const OptionValue& v, BatchOptions& o) { return setFlag(v, o.keepGoing); }},
      {"baseline", "FILE", "baseline", kRunModes, false,
       "count only violations this earlier json report does not list",
       "reports/accepted.json",
       [](const OptionValue& v, BatchOptions& o) { return setFile(v, o.baseline); }},
      {"cache", "DIR", "cache", modeBit(Mode::Check), false,
       "keep each drawing's check in DIR, and take it from there while the drawing, its "
       "standards files, the check file and the program are unchanged (the drawing is not "
       "read then); DIR may be shared by runs on many machines",
       "cache/ktstandards",
       [](const OptionValue& v, BatchOptions& o) -> Result<> {
         // As in setFile(), empty text would otherwise name the check file's own folder. The
         // return type is spelled out because the two returns differ in type.
         if (v.text.isEmpty()) return v.expects(QStringLiteral("a folder"));
         o.cache = v.path();
         return {};
       }},
      {"write-baseline", "FILE", nullptr, kRunModes, false,
       "write this run's violations as a baseline (a json report)", nullptr,
       [](const OptionValue& v, BatchOptions& o) { return setFile(v, o.writeBaseline); }},
      {"shard", "K/N|auto[/N]", nullptr, kRunModes, false,
       "check the K-th of N parts of the drawings (by sorted path); auto takes the part from "
       "the runner (GitLab, Slurm, a Kubernetes indexed Job with auto/N, or KT_SHARD_INDEX "
       "and KT_SHARD_TOTAL)",
       nullptr, setShard},
      {"in-place", nullptr, nullptr, modeBit(Mode::Fix), false,
       "overwrite each drawing with its fixed version", nullptr,
       [](const OptionValue& v, BatchOptions& o) { return setFlag(v, o.inPlace); }},
      {"output-dir", "DIR", nullptr, modeBit(Mode::Fix), false,
       "write the fixed drawings into DIR (default: NAME.fixed.dxf beside each drawing)",
       nullptr,
       [](const OptionValue& v, BatchOptions& o) -> Result<> {
         if (v.text.isEmpty()) return v.expects(QStringLiteral("a folder"));
         o.outputDir = v.path();
         return {};
       }},
      // Gone: it merged every misnamed record into the first candidate (layer 0 for layers).
      {"all", nullptr, nullptr, kRunModes, false, nullptr, nullptr,
       [](const OptionValue&, BatchOptions&) -> Result<> {
         // The row has no help, so the usage texts skip it, and no check key, so the example file
         // does too. Applying it always fails with this advice.
         return Failure(QStringLiteral(
             "--all is gone: name violations are fixed by the translation rules of a check "
             "file (--config; ktstandards init-config writes an example)"));
       }},
      {"help", nullptr, nullptr, kAllModes, false,
       "print the options of the command (without one: of every command)", nullptr,
       [](const OptionValue&, BatchOptions& o) -> Result<> {
         o.help = true;
         return {};
       }},
  };
  return kOptions;
}

const CommandSpec* commandNamed(const QString& name) {
  for (const CommandSpec& c : commandTable()) {
    // An exact match, case included.
    if (name == QLatin1String(c.name)) return &c;
  }
  return nullptr;
}

const CommandSpec& commandOf(Mode mode) {
  for (const CommandSpec& c : commandTable()) {
    if (c.mode == mode) return c;
  }
  // Every Mode needs a row in commandTable(): running past the loop with one that has none is
  // undefined behaviour.
  Q_UNREACHABLE();
}

const OptionSpec* optionOfCheckKey(const QString& key) {
  for (const OptionSpec& o : optionTable()) {
    // The null test comes first because command line only options have no key to compare.
    if (o.checkKey && key == QLatin1String(o.checkKey)) return &o;
  }
  return nullptr;
}

QStringList checkKeys() {
  QStringList keys;
  for (const OptionSpec& o : optionTable()) {
    // The same condition as in optionOfCheckKey(), so the message lists exactly the keys that the
    // lookup finds.
    if (o.checkKey) keys << QLatin1String(o.checkKey);
  }
  return keys;
}

QString modeNames(Modes modes) {
  QStringList names;
  for (const CommandSpec& c : commandTable()) {
    if (modes & modeBit(c.mode)) names << QLatin1String(c.name);
  }
  // No name gives empty text and one name gives itself. With more, the last is split off:
  // kReportModes reads "check, fix and merge".
  if (names.size() < 2) return names.join(QString());
  const QString last = names.takeLast();
  return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

namespace {

constexpr int kWidth = 92;   // the usage's lines
constexpr int kColumn = 24;  // where an option's help starts

// `text` broken into lines of at most kWidth, the first after `first`, the others after
// `continuation`.
QString wrapped(const QString& first, const QString& text, const QString& continuation) {
  QString out = first;
  int column = first.size();
  // True while the line holds only its prefix. The first word then follows without a space, and a
  // word too long for any line goes on its own line whole instead of causing endless breaks.
  bool lineStart = true;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // The 1 is the space before the word: at column 90 a word of one letter still fits in 92, one
    // of two letters starts a new line.
    if (!lineStart && column + 1 + word.size() > kWidth) {
      out += QLatin1Char('\n') + continuation;
      column = continuation.size();
      lineStart = true;
    }
    if (!lineStart) {
      out += QLatin1Char(' ');
      ++column;
    }
    out += word;
    column += word.size();
    lineStart = false;
  }
  return out + QLatin1Char('\n');
}

QString optionLine(const OptionSpec& o) {
  QString left = QStringLiteral("  --") + QLatin1String(o.name);
  if (o.value) left += QLatin1Char(' ') + QLatin1String(o.value);
  // Leaves at least two spaces before the help. "  --jobs N" is 10 characters and gets 14 spaces;
  // from 23 characters on, the help follows after two spaces and only its later lines start at
  // kColumn.
  left += left.size() < kColumn - 1 ? QString(kColumn - left.size(), QLatin1Char(' '))
                                    : QStringLiteral("  ");
  return wrapped(left, QLatin1String(o.help), QString(kColumn, QLatin1Char(' ')));
}

QString synopsis(const CommandSpec& c, bool aligned) {
  QString name = QLatin1String(c.name);
  const bool options = c.mode != Mode::InitConfig;
  // Five is the length of "check" and "merge"; "fix" is padded to it so that "[options]" lines up
  // in the list of commands.
  if (aligned && options) name = name.leftJustified(5);
  return QStringLiteral("ktstandards %1%2 %3")
      .arg(name, options ? QStringLiteral(" [options]") : QString(), QLatin1String(c.operands));
}

const char* const kExitStatus =
    "Exit status: 0 no violation left that is not ignored, 1 violations left, 2 a drawing or "
    "standards file could not be read or an argument is wrong (nothing is written, unless "
    "--keep-going).";

}  // namespace

QString usageText() {
  QString out;
  for (const CommandSpec& c : commandTable()) {
    // The seven spaces are as wide as "usage: ", which only the first command gets.
    out += (out.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
           synopsis(c, true) + QLatin1Char('\n');
  }
  // Those of check first (fix has them all), then those of fix alone.
  QString fixOnly;
  for (const OptionSpec& o : optionTable()) {
    if (!o.help) continue;
    // An option of both commands is listed once, in the first group; only one that check lacks,
    // such as --in-place, is held back for "fix only:".
    if (o.modes & modeBit(Mode::Check)) out += optionLine(o);
    else if (o.modes & modeBit(Mode::Fix)) fixOnly += optionLine(o);
  }
  if (!fixOnly.isEmpty()) out += QStringLiteral("fix only:\n") + fixOnly;
  QStringList others;
  for (const CommandSpec& c : commandTable()) {
    // The remaining commands get a sentence instead of a list: "merge takes --format, --output,
    // --help; init-config takes --help."
    if (c.mode == Mode::Check || c.mode == Mode::Fix) continue;
    QStringList names;
    for (const OptionSpec& o : optionTable()) {
      if (o.help && (o.modes & modeBit(c.mode))) names << QStringLiteral("--") + o.name;
    }
    others << QStringLiteral("%1 takes %2").arg(QLatin1String(c.name),
                                                names.join(QStringLiteral(", ")));
  }
  out += wrapped(QString(), others.join(QStringLiteral("; ")) + QLatin1Char('.'), QString());
  out += QStringLiteral("ktstandards COMMAND --help shows the options of one command.\n");
  return out + wrapped(QString(), QLatin1String(kExitStatus), QString());
}

QString usageText(Mode mode) {
  const CommandSpec& c = commandOf(mode);
  QString out = QStringLiteral("usage: ") + synopsis(c, false) + QLatin1Char('\n');
  out += wrapped(QString(), QLatin1String(c.summary), QString());
  QString options;
  for (const OptionSpec& o : optionTable()) {
    if (o.help && (o.modes & modeBit(mode))) options += optionLine(o);
  }
  if (!options.isEmpty()) out += QStringLiteral("options:\n") + options;
  // The exit status text speaks of violations and drawings, so it goes only with the commands that
  // check drawings.
  if (mode == Mode::Check || mode == Mode::Fix) {
    out += wrapped(QString(), QLatin1String(kExitStatus), QString());
  }
  return out;
}

QString exampleCheckSection() {
  QString out = QStringLiteral("[check]\n");
  for (const OptionSpec& o : optionTable()) {
    if (!o.checkKey) continue;
    // The prefix is repeated on continuation lines, or the rest of a long help text would be read
    // as settings.
    out += wrapped(QStringLiteral("; "), QLatin1String(o.help), QStringLiteral("; "));
    // Gives lines such as ";jobs = 8", which take effect once the semicolon is removed. A row with
    // a check key therefore needs an example value.
    out += QStringLiteral(";%1 = %2\n").arg(QLatin1String(o.checkKey), QLatin1String(o.example));
  }
  return out;
}

}  // namespace kt::batch
