// Parsing the command line of ktstandards, with the check file it may name.
#include "BatchOptions.h"

#include <sched.h>

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "CheckFile.h"

namespace kt::batch {

QString usageText() {
  return QStringLiteral(
      "usage: ktstandards check [options] DRAWING|FOLDER...\n"
      "       ktstandards fix   [options] DRAWING|FOLDER...\n"
      "       ktstandards merge [--format F] [--output FILE] REPORT.json...\n"
      "       ktstandards init-config [FILE]\n"
      "  --config FILE         read the settings and the name rules from a check file\n"
      "  --standards FILE      use these standards files (repeatable, in order) instead of\n"
      "                        each drawing's own associations\n"
      "  --preferred FILE      the preferred standards file (as the host setting)\n"
      "  --category NAME       check only these categories (\"Layers\", ...; repeatable)\n"
      "  --format text|json|html|junit|sarif   report format (default text)\n"
      "  --output FILE         write the report there (default standard output)\n"
      "  --jobs N              check N drawings at once (default: the number of cores)\n"
      "  --candidates all|recommended   json and html reports list every candidate of\n"
      "                        every violation, or (default) the recommended one and their\n"
      "                        number\n"
      "  --exclude GLOB        drop what folders and patterns bring in (repeatable)\n"
      "  --keep-going          report a drawing that cannot be checked and check the others\n"
      "  --baseline FILE       count only violations this earlier json report does not list\n"
      "  --write-baseline FILE write this run's violations as a baseline (a json report)\n"
      "  --shard K/N           check the K-th of N parts of the drawings (by sorted path)\n"
      "fix only:\n"
      "  --in-place            overwrite each drawing with its fixed version\n"
      "  --output-dir DIR      write the fixed drawings into DIR (default: NAME.fixed.dxf\n"
      "                        beside each drawing)\n"
      "Exit status: 0 no violation left that is not ignored, 1 violations left, 2 a drawing\n"
      "or standards file could not be read or an argument is wrong (nothing is written,\n"
      "unless --keep-going).\n");
}

int availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return 1;
}

namespace {

bool parseFormat(const QString& f, Format& format) {
  static const struct {
    const char* name;
    Format format;
  } kFormats[] = {{"text", Format::Text},   {"json", Format::Json},  {"html", Format::Html},
                  {"junit", Format::Junit}, {"sarif", Format::Sarif}};
  for (const auto& k : kFormats) {
    if (f == QLatin1String(k.name)) {
      format = k.format;
      return true;
    }
  }
  return false;
}

const char* const kFormatError = "expects text, json, html, junit or sarif, not \"%1\"";

// Settings of the check file that the command line did not give.
void applyCheckFile(const CheckFile& file, const QCommandLineParser& p, BatchOptions& o,
                    QStringList& errors) {
  o.rules = file.rules;
  if (!p.isSet(QStringLiteral("standards"))) {
    o.standards = file.standards;
    o.standardsWhere = file.standardsWhere;
  }
  if (!p.isSet(QStringLiteral("preferred")) && file.preferred) o.preferred = *file.preferred;
  if (!p.isSet(QStringLiteral("category"))) o.categories = file.categories;
  if (!p.isSet(QStringLiteral("jobs")) && file.jobs) o.jobs = *file.jobs;
  if (!p.isSet(QStringLiteral("format")) && file.format && !parseFormat(*file.format, o.format)) {
    errors << QStringLiteral("%1: format %2")
                  .arg(file.path, QString(kFormatError).arg(*file.format));
  }
  if (!p.isSet(QStringLiteral("output")) && file.output) o.output = *file.output;
  if (!p.isSet(QStringLiteral("exclude"))) o.exclude = file.exclude;
  if (!p.isSet(QStringLiteral("candidates")) && file.candidates) {
    o.allCandidates = *file.candidates == QLatin1String("all");
  }
  if (!p.isSet(QStringLiteral("keep-going")) && file.keepGoing) o.keepGoing = *file.keepGoing;
  if (!p.isSet(QStringLiteral("baseline")) && file.baseline) o.baseline = *file.baseline;
}

// A pattern is matched against the path as shown, the path inside the folder walked, and
// the file name.
bool excluded(const QVector<QRegularExpression>& patterns, const QString& path,
              const QString& inFolder) {
  const QString name = QFileInfo(path).fileName();
  for (const QRegularExpression& re : patterns) {
    if (re.match(path).hasMatch() || re.match(inFolder).hasMatch() || re.match(name).hasMatch())
      return true;
  }
  return false;
}

bool isDrawingName(const QString& name) {
  return name.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".dws"), Qt::CaseInsensitive);
}

}  // namespace

bool parseOptions(const QStringList& args, BatchOptions& o, bool& help, QStringList& errors) {
  help = false;
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption helpOpt({"h", "help"}, "help");
  const QCommandLineOption config("config", "", "FILE");
  const QCommandLineOption standards("standards", "", "FILE");
  const QCommandLineOption preferred("preferred", "", "FILE");
  const QCommandLineOption category("category", "", "NAME");
  const QCommandLineOption format("format", "", "FORMAT");
  const QCommandLineOption output("output", "", "FILE");
  const QCommandLineOption jobs("jobs", "", "N");
  const QCommandLineOption candidates("candidates", "", "WHICH");
  const QCommandLineOption exclude("exclude", "", "GLOB");
  const QCommandLineOption keepGoing("keep-going", "");
  const QCommandLineOption baseline("baseline", "", "FILE");
  const QCommandLineOption writeBaseline("write-baseline", "", "FILE");
  const QCommandLineOption shard("shard", "", "K/N");
  const QCommandLineOption all("all", "");
  const QCommandLineOption inPlace("in-place", "");
  const QCommandLineOption outputDir("output-dir", "", "DIR");
  p.addOptions({helpOpt, config, standards, preferred, category, format, output, jobs, candidates,
                exclude, keepGoing, baseline, writeBaseline, shard, all, inPlace, outputDir});
  auto fail = [&errors](const QString& e) {
    errors << e;
    return false;
  };
  // QCommandLineParser skips the first argument as the program's name.
  if (!p.parse(QStringList{QStringLiteral("ktstandards")} + args)) return fail(p.errorText());
  if (p.isSet(helpOpt)) {
    help = true;
    return true;
  }
  QStringList positional = p.positionalArguments();
  if (positional.isEmpty()) return fail(QStringLiteral("a command is expected: check or fix"));
  const QString command = positional.takeFirst();
  if (command == QLatin1String("check")) {
    o.mode = Mode::Check;
  } else if (command == QLatin1String("fix")) {
    o.mode = Mode::Fix;
  } else if (command == QLatin1String("merge")) {
    o.mode = Mode::Merge;
  } else if (command == QLatin1String("init-config")) {
    o.mode = Mode::InitConfig;
  } else {
    return fail(QStringLiteral("unknown command \"%1\": check, fix, merge or init-config expected")
                    .arg(command));
  }
  o.inputs = positional;
  if (p.isSet(all)) {
    return fail(QStringLiteral(
        "--all is gone: name violations are fixed by the translation rules of a check file "
        "(--config; ktstandards init-config writes an example)"));
  }
  if (o.mode == Mode::InitConfig) {
    if (positional.size() > 1) return fail(QStringLiteral("init-config writes one file"));
    return true;
  }
  if (positional.isEmpty()) {
    return fail(o.mode == Mode::Merge ? QStringLiteral("no report given")
                                      : QStringLiteral("no drawing given"));
  }
  for (const QCommandLineOption* once :
       {&config, &preferred, &format, &output, &jobs, &candidates, &baseline, &writeBaseline,
        &shard, &outputDir}) {
    if (p.values(*once).size() > 1) {
      return fail(QStringLiteral("--%1 is given more than once").arg(once->names().first()));
    }
  }
  if (p.isSet(config)) {
    o.configFile = p.value(config);
    CheckFile file;
    if (!readCheckFile(o.configFile, file, errors)) return false;
    applyCheckFile(file, p, o, errors);
    if (!errors.isEmpty()) return false;
  }
  if (p.isSet(standards)) o.standards = p.values(standards);
  for (const QString& s : o.standards) {
    if (s.isEmpty()) return fail(QStringLiteral("--standards expects a file name"));
  }
  if (p.isSet(preferred)) {
    o.preferred = p.value(preferred);
    if (o.preferred.isEmpty()) return fail(QStringLiteral("--preferred expects a file name"));
  }
  if (p.isSet(category)) o.categories = p.values(category);
  if (p.isSet(format) && !parseFormat(p.value(format), o.format)) {
    return fail(QStringLiteral("--format ") + QString(kFormatError).arg(p.value(format)));
  }
  if (p.isSet(output)) {
    o.output = p.value(output);
    if (o.output.isEmpty()) return fail(QStringLiteral("--output expects a file name"));
  }
  if (p.isSet(jobs)) {
    bool ok = false;
    int n = p.value(jobs).toInt(&ok);
    if (!ok || n < 1) {
      return fail(QStringLiteral("--jobs expects a whole number of at least 1, not \"%1\"")
                      .arg(p.value(jobs)));
    }
    o.jobs = n;
  }
  if (p.isSet(candidates)) {
    QString c = p.value(candidates);
    if (c != QLatin1String("all") && c != QLatin1String("recommended")) {
      return fail(QStringLiteral("--candidates expects all or recommended, not \"%1\"").arg(c));
    }
    o.allCandidates = c == QLatin1String("all");
  }
  if (p.isSet(exclude)) o.exclude = p.values(exclude);
  if (p.isSet(keepGoing)) o.keepGoing = true;
  if (p.isSet(baseline)) o.baseline = p.value(baseline);
  o.writeBaseline = p.value(writeBaseline);
  for (const QCommandLineOption* file : {&baseline, &writeBaseline}) {
    if (p.isSet(*file) && p.value(*file).isEmpty()) {
      return fail(QStringLiteral("--%1 expects a file name").arg(file->names().first()));
    }
  }
  if (p.isSet(shard)) {
    const QStringList parts = p.value(shard).split(QLatin1Char('/'));
    bool okK = false, okN = false;
    int k = parts.size() == 2 ? parts[0].toInt(&okK) : 0;
    int n = parts.size() == 2 ? parts[1].toInt(&okN) : 0;
    if (!okK || !okN || n < 1 || k < 1 || k > n) {
      return fail(QStringLiteral("--shard expects K/N with 1 <= K <= N, not \"%1\"")
                      .arg(p.value(shard)));
    }
    o.shard = k;
    o.shards = n;
  }
  o.inPlace = p.isSet(inPlace);
  o.outputDir = p.value(outputDir);
  if (o.mode != Mode::Fix) {
    for (const QCommandLineOption* fixOnly : {&inPlace, &outputDir}) {
      if (p.isSet(*fixOnly)) {
        return fail(QStringLiteral("--%1 belongs to fix, not %2")
                        .arg(fixOnly->names().first(), command));
      }
    }
  }
  if (o.mode == Mode::Merge) {
    for (const QCommandLineOption* runOnly : {&config, &standards, &preferred, &category, &jobs,
                                              &exclude, &keepGoing, &shard, &candidates}) {
      if (p.isSet(*runOnly)) {
        return fail(QStringLiteral("--%1 belongs to check and fix, not merge")
                        .arg(runOnly->names().first()));
      }
    }
  }
  if (o.inPlace && p.isSet(outputDir)) {
    return fail(QStringLiteral("--in-place and --output-dir exclude each other"));
  }
  if (p.isSet(outputDir) && o.outputDir.isEmpty()) {
    return fail(QStringLiteral("--output-dir expects a folder"));
  }
  return true;
}

bool expandInputs(BatchOptions& o, QStringList& errors) {
  QSet<QString> standards;
  for (const QString& s : o.standards) standards.insert(QFileInfo(s).absoluteFilePath());
  // Compiled once: a folder walked may bring in thousands of files.
  QVector<QRegularExpression> exclude;
  for (const QString& pattern : o.exclude) {
    QString unused;
    exclude << CKtOfficeRules::wildcardPattern(pattern, unused);
  }
  // `found`: the paths as shown and as inside the folder walked.
  auto bringIn = [&](QVector<QPair<QString, QString>> found, const QString& from) {
    std::sort(found.begin(), found.end());
    int added = 0;
    for (const auto& [f, inFolder] : found) {
      if (excluded(exclude, f, inFolder) ||
          standards.contains(QFileInfo(f).absoluteFilePath())) {
        continue;
      }
      o.broughtIn.insert(o.drawings.size());
      o.drawings << f;
      ++added;
    }
    if (added == 0) errors << QStringLiteral("%1: no drawing to check there").arg(from);
  };
  o.drawings.clear();
  o.broughtIn.clear();
  for (const QString& input : o.inputs) {
    QFileInfo info(input);
    if (info.isDir()) {
      QVector<QPair<QString, QString>> found;
      const QDir folder(QFileInfo(input).absoluteFilePath());
      QDirIterator it(input, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        it.next();
        // What fix writes beside a drawing is its output, not another drawing of the project.
        if (!isDrawingName(it.fileName()) ||
            it.fileName().endsWith(QLatin1String(".fixed.dxf"), Qt::CaseInsensitive)) {
          continue;
        }
        found.append({QDir::cleanPath(it.filePath()),
                      folder.relativeFilePath(QFileInfo(it.filePath()).absoluteFilePath())});
      }
      bringIn(found, input);
    } else if (!info.exists() &&
               (input.contains(QLatin1Char('*')) || input.contains(QLatin1Char('?')))) {
      // A pattern the shell left alone (quoted): the files of its folder that it matches.
      QDir dir = info.dir();
      QVector<QPair<QString, QString>> found;
      for (const QString& name : dir.entryList({info.fileName()}, QDir::Files)) {
        QString shown =
            info.path() == QLatin1String(".") ? name : dir.path() + QLatin1Char('/') + name;
        found.append({shown, name});
      }
      bringIn(found, input);
    } else {
      o.drawings << input;
    }
  }
  if (o.shards > 0) {
    // Sorted by path, so that every machine cuts the same parts whatever the order given.
    QVector<int> order(o.drawings.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return o.drawings[a] < o.drawings[b]; });
    const int n = order.size();
    const int from = static_cast<int>(static_cast<long long>(n) * (o.shard - 1) / o.shards);
    const int to = static_cast<int>(static_cast<long long>(n) * o.shard / o.shards);
    QStringList part;
    QSet<int> partBroughtIn;
    for (int i = from; i < to; ++i) {
      if (o.broughtIn.contains(order[i])) partBroughtIn.insert(part.size());
      part << o.drawings[order[i]];
    }
    o.drawings = part;
    o.broughtIn = partBroughtIn;
  }
  return errors.isEmpty();
}

}  // namespace kt::batch
