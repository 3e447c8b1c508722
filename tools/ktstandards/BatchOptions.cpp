// Parsing the command line of ktstandards.
#include "BatchOptions.h"

#include <sched.h>

#include <QCommandLineParser>

namespace kt::batch {

QString usageText() {
  return QStringLiteral(
      "usage: ktstandards check [options] DRAWING...\n"
      "       ktstandards fix   [options] DRAWING...\n"
      "       ktstandards --version\n"
      "  --standards FILE      use these standards files (repeatable, in order) instead of\n"
      "                        each drawing's own associations\n"
      "  --preferred FILE      the preferred standards file (as the host setting)\n"
      "  --category NAME       check only these categories (\"Layers\", ...; repeatable)\n"
      "  --format text|json|html   report format (default text)\n"
      "  --output FILE         write the report there (default standard output)\n"
      "  --jobs N              check N drawings at once (default: the number of cores)\n"
      "  --candidates all|recommended   json and html reports list every candidate of\n"
      "                        every violation, or (default) the recommended one and their\n"
      "                        number\n"
      "fix only:\n"
      "  --all                 also fix violations without a recommended candidate with\n"
      "                        their first candidate\n"
      "  --in-place            overwrite each drawing with its fixed version\n"
      "  --output-dir DIR      write the fixed drawings into DIR (default: NAME.fixed.dxf\n"
      "                        beside each drawing)\n"
      "Exit status: 0 no violation left that is not ignored, 1 violations left, 2 a drawing\n"
      "or standards file could not be read or an argument is wrong (nothing is written).\n");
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

bool parseOptions(const QStringList& args, BatchOptions& o, bool& help, QString& error) {
  help = false;
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption helpOpt({"h", "help"}, "help");
  const QCommandLineOption standards("standards", "", "FILE");
  const QCommandLineOption preferred("preferred", "", "FILE");
  const QCommandLineOption category("category", "", "NAME");
  const QCommandLineOption format("format", "", "FORMAT");
  const QCommandLineOption output("output", "", "FILE");
  const QCommandLineOption jobs("jobs", "", "N");
  const QCommandLineOption candidates("candidates", "", "WHICH");
  const QCommandLineOption all("all", "");
  const QCommandLineOption inPlace("in-place", "");
  const QCommandLineOption outputDir("output-dir", "", "DIR");
  p.addOptions(
      {helpOpt, standards, preferred, category, format, output, jobs, candidates, all, inPlace,
       outputDir});
  // QCommandLineParser skips the first argument as the program's name.
  if (!p.parse(QStringList{QStringLiteral("ktstandards")} + args)) {
    error = p.errorText();
    return false;
  }
  if (p.isSet(helpOpt)) {
    help = true;
    return true;
  }
  QStringList positional = p.positionalArguments();
  if (positional.isEmpty()) {
    error = QStringLiteral("a command is expected: check or fix");
    return false;
  }
  QString command = positional.takeFirst();
  if (command == QLatin1String("check")) {
    o.mode = Mode::Check;
  } else if (command == QLatin1String("fix")) {
    o.mode = Mode::Fix;
  } else {
    error = QStringLiteral("unknown command \"%1\": check or fix expected").arg(command);
    return false;
  }
  if (positional.isEmpty()) {
    error = QStringLiteral("no drawing given");
    return false;
  }
  o.drawings = positional;
  o.standards = p.values(standards);
  for (const QString& s : o.standards) {
    if (s.isEmpty()) {
      error = QStringLiteral("--standards expects a file name");
      return false;
    }
  }
  if (p.values(preferred).size() > 1) {
    error = QStringLiteral("--preferred is given more than once");
    return false;
  }
  o.preferred = p.value(preferred);
  if (p.isSet(preferred) && o.preferred.isEmpty()) {
    error = QStringLiteral("--preferred expects a file name");
    return false;
  }
  o.categories = p.values(category);
  if (p.isSet(format)) {
    QString f = p.value(format);
    if (f == QLatin1String("text")) {
      o.format = Format::Text;
    } else if (f == QLatin1String("json")) {
      o.format = Format::Json;
    } else if (f == QLatin1String("html")) {
      o.format = Format::Html;
    } else {
      error = QStringLiteral("--format expects text, json or html, not \"%1\"").arg(f);
      return false;
    }
  }
  o.output = p.value(output);
  if (p.isSet(output) && o.output.isEmpty()) {
    error = QStringLiteral("--output expects a file name");
    return false;
  }
  if (p.isSet(jobs)) {
    bool ok = false;
    int n = p.value(jobs).toInt(&ok);
    if (!ok || n < 1) {
      error = QStringLiteral("--jobs expects a whole number of at least 1, not \"%1\"")
                  .arg(p.value(jobs));
      return false;
    }
    o.jobs = n;
  }
  if (p.isSet(candidates)) {
    QString c = p.value(candidates);
    if (c != QLatin1String("all") && c != QLatin1String("recommended")) {
      error = QStringLiteral("--candidates expects all or recommended, not \"%1\"").arg(c);
      return false;
    }
    o.allCandidates = c == QLatin1String("all");
  }
  o.fixAll = p.isSet(all);
  o.inPlace = p.isSet(inPlace);
  o.outputDir = p.value(outputDir);
  if (o.mode == Mode::Check) {
    for (const QCommandLineOption* fixOnly : {&all, &inPlace, &outputDir}) {
      if (p.isSet(*fixOnly)) {
        error = QStringLiteral("--%1 belongs to fix, not check").arg(fixOnly->names().first());
        return false;
      }
    }
  }
  if (o.inPlace && p.isSet(outputDir)) {
    error = QStringLiteral("--in-place and --output-dir exclude each other");
    return false;
  }
  if (p.isSet(outputDir) && o.outputDir.isEmpty()) {
    error = QStringLiteral("--output-dir expects a folder");
    return false;
  }
  return true;
}

}  // namespace kt::batch
