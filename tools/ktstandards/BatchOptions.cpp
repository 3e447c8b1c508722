// Parsing the command line of ktstandards, with the check file it may name.
#include "BatchOptions.h"

#include <sched.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "CheckFile.h"
#include "OptionTable.h"

namespace kt::batch {

std::pair<int, int> shardRange(int count, int part, int parts) {
  const long long n = count;
  return {static_cast<int>(n * (part - 1) / parts), static_cast<int>(n * part / parts)};
}

// Counts the CPUs in the affinity mask of the caller (pid 0), so a process pinned to 2 of 16 cores
// gets 2. When the mask cannot be read the answer is 1.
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

// A pattern is matched against the path as shown, the path inside the folder walked, and
// the file name.
bool excluded(const QVector<QRegularExpression>& patterns, const QString& path,
              const QString& inFolder) {
  const QString name = QFileInfo(path).fileName();
  // For proj/old/a.dxf found by walking proj, the three texts tried are "proj/old/a.dxf",
  // "old/a.dxf" and "a.dxf". One match of one pattern is enough.
  for (const QRegularExpression& re : patterns) {
    if (re.match(path).hasMatch() || re.match(inFolder).hasMatch() || re.match(name).hasMatch())
      return true;
  }
  return false;
}

bool isDrawingName(const QString& name) {
  return name.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".dws"), Qt::CaseInsensitive);
}

// An argument error: its one line, and where to find what is right.
Failure usageError(const QString& what, const QString& command) {
  return Failure(QStringList{
      what, QStringLiteral("see ktstandards %1--help")
                .arg(command.isEmpty() ? QString() : command + QLatin1Char(' '))});
}

QCommandLineOption parserOption(const OptionSpec& spec) {
  QStringList names{QLatin1String(spec.name)};
  if (qstrcmp(spec.name, "help") == 0) names.prepend(QStringLiteral("h"));
  return spec.value ? QCommandLineOption(names, QString(), QLatin1String(spec.value))
                    : QCommandLineOption(names, QString());
}

// "check, fix, merge or init-config".
QString commandList() {
  QStringList names;
  for (const CommandSpec& c : commandTable()) names << QLatin1String(c.name);
  const QString last = names.takeLast();
  return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace

Result<BatchOptions> parseOptions(const QStringList& args) {
  BatchOptions o;
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QVector<OptionSpec>& table = optionTable();
  for (const OptionSpec& spec : table) p.addOption(parserOption(spec));
  // QCommandLineParser skips the first argument as the program's name.
  if (!p.parse(QStringList{QStringLiteral("ktstandards")} + args)) {
    return usageError(p.errorText(), QString());
  }
  const bool help = p.isSet(QStringLiteral("help"));
  QStringList positional = p.positionalArguments();
  if (positional.isEmpty()) {
    if (help) {
      o.help = o.generalHelp = true;
      return o;
    }
    return usageError(QStringLiteral("a command is expected: %1").arg(commandList()), QString());
  }
  const QString command = positional.takeFirst();
  const CommandSpec* spec = commandNamed(command);
  if (!spec) {
    return usageError(
        QStringLiteral("unknown command \"%1\": %2 expected").arg(command, commandList()),
        QString());
  }
  o.mode = spec->mode;
  o.inputs = positional;
  for (const OptionSpec& option : table) {
    if (!p.isSet(QLatin1String(option.name)) || (option.modes & modeBit(o.mode))) continue;
    return usageError(QStringLiteral("--%1 belongs to %2, not %3")
                          .arg(QLatin1String(option.name), modeNames(option.modes), command),
                      command);
  }
  if (help) {
    o.help = true;
    return o;
  }
  for (const OptionSpec& option : table) {
    if (!option.repeatable && p.values(QLatin1String(option.name)).size() > 1) {
      return usageError(
          QStringLiteral("--%1 is given more than once").arg(QLatin1String(option.name)), command);
    }
  }
  if (o.mode == Mode::InitConfig && o.inputs.size() > 1) {
    return usageError(QStringLiteral("init-config writes one file"), command);
  }
  if (o.mode != Mode::InitConfig && o.inputs.isEmpty()) {
    return usageError(o.mode == Mode::Merge ? QStringLiteral("no report given")
                                            : QStringLiteral("no drawing given"),
                      command);
  }
  auto given = [&p](const OptionSpec& option) {
    QStringList texts = option.value ? p.values(QLatin1String(option.name)) : QStringList();
    if (!option.value && p.isSet(QLatin1String(option.name))) texts << QStringLiteral("true");
    return texts;
  };
  auto take = [&](const OptionSpec& option, const QString& text) -> Result<> {
    Result<> r = option.apply(OptionValue{option.name, text, QString(), QString()}, o);
    if (r) return r;
    return usageError(r.errors().join(QLatin1Char(' ')), command);
  };
  // The check file first: the command line overrides what it sets.
  const OptionSpec& config = *std::find_if(table.begin(), table.end(), [](const OptionSpec& s) {
    return qstrcmp(s.name, "config") == 0;
  });
  CheckFile file;
  for (const QString& text : given(config)) {
    if (Result<> r = take(config, text); !r) return Failure(r.errors());
    Result<CheckFile> read = readCheckFile(o.configFile);
    if (!read) return Failure(read.errors());
    file = std::move(*read);
    o.rules = file.rules;
    o.notes << file.notes;
  }
  for (const OptionSpec& option : table) {
    if (&option == &config) continue;
    const QStringList texts = given(option);
    for (const QString& text : texts) {
      if (Result<> r = take(option, text); !r) return Failure(r.errors());
    }
    if (!texts.isEmpty()) continue;
    // Checked when the file was read, each at its line.
    for (const CheckSetting& s : file.settings) {
      if (s.option == &option) (void)option.apply(s.value, o);
    }
  }
  if (o.inPlace && !o.outputDir.isEmpty()) {
    return usageError(QStringLiteral("--in-place and --output-dir exclude each other"), command);
  }
  o.root = o.configFile.isEmpty() ? QDir::currentPath()
                                  : QFileInfo(o.configFile).absolutePath();
  return o;
}

Result<> expandInputs(BatchOptions& o) {
  QStringList errors;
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
  // A file is known by its device and inode, however it is named (a link, a hard link,
  // "./plan.dxf"); one look at each file tells that and whether it is a folder.
  QHash<QString, QString> identities;
  auto identityOf = [&](const QString& path, const struct stat& st) {
    return identities[path] =
               QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
  };
  for (const QString& input : o.inputs) {
    QFileInfo info(input);
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(input).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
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
    } else if (!exists &&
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
      if (exists) identityOf(input, st);
      o.drawings << input;
    }
  }
  // A drawing named twice (the same file under two names, or brought in twice) is one
  // drawing of the run, checked and counted once.
  {
    QHash<QString, QString> seen;
    QStringList once;
    QSet<int> onceBroughtIn;
    for (int i = 0; i < o.drawings.size(); ++i) {
      const QString& d = o.drawings[i];
      struct stat st;
      auto known = identities.constFind(d);
      const QString key = known != identities.constEnd() ? *known
                          : ::stat(QFile::encodeName(d).constData(), &st) == 0
                              ? identityOf(d, st)
                              : QDir::cleanPath(QFileInfo(d).absoluteFilePath());
      auto first = seen.constFind(key);
      if (first != seen.constEnd()) {
        o.notes << (*first == d ? QStringLiteral("%1 is named twice; it is checked once").arg(d)
                                : QStringLiteral("%1 and %2 are one drawing; it is checked once")
                                      .arg(*first, d));
        continue;
      }
      seen.insert(key, d);
      if (o.broughtIn.contains(i)) onceBroughtIn.insert(once.size());
      once << d;
    }
    o.drawings = once;
    o.broughtIn = onceBroughtIn;
  }
  if (o.shards > 0) {
    // Sorted by path, so that every machine cuts the same parts whatever the order given.
    QVector<int> order(o.drawings.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return o.drawings[a] < o.drawings[b]; });
    o.runDrawings.clear();
    for (int i : order) o.runDrawings << o.drawings[i];
    const auto [from, to] = shardRange(order.size(), o.shard, o.shards);
    QStringList part;
    QSet<int> partBroughtIn;
    for (int i = from; i < to; ++i) {
      if (o.broughtIn.contains(order[i])) partBroughtIn.insert(part.size());
      part << o.drawings[order[i]];
    }
    o.drawings = part;
    o.broughtIn = partBroughtIn;
  }
  if (!errors.isEmpty()) return Failure(errors);
  return {};
}

}  // namespace kt::batch
