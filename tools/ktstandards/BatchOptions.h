// The command line of ktstandards: what to do, to which drawings, and how to report it.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

#include "Result.h"
#include "kernel/CKtOfficeRules.h"

namespace kt::batch {

enum class Mode { Check, Fix, Merge, InitConfig };
enum class Format { Text, Json, Html, Junit, Sarif };

/// The language the reports are worded in, whatever the user's: English, in its plural forms
/// ("1 object still uses the old record.").
inline QString reportLanguage() { return QString(); }

struct BatchOptions {
  Mode mode = Mode::Check;
  /// --help was asked for (the usage of `mode`, or the general one when `generalHelp`).
  bool help = false;
  bool generalHelp = false;
  /// The arguments after the command: drawings, folders and patterns (merge: the reports;
  /// init-config: the file to write, if any).
  QStringList inputs;
  /// The drawings of the run, once expandInputs has walked the folders and patterns.
  QStringList drawings;
  /// The drawings (indices into `drawings`) that a folder or a pattern brought in.
  QSet<int> broughtIn;
  /// What expandInputs has to say that is no fault (a drawing named twice), one line each.
  QStringList notes;
  /// Standards files to use instead of each drawing's associations (in order).
  QStringList standards;
  /// Where a standards file was named in the check file ("office.ini:4").
  QHash<QString, QString> standardsWhere;
  /// The preferred standards file; empty when not given.
  QString preferred;
  /// Categories to check by plug-in name; empty for all.
  QStringList categories;
  Format format = Format::Text;
  /// Where the report goes; empty for standard output.
  QString output;
  int jobs = 0;  // 0: one per core
  /// Reports list every candidate of every violation (--candidates all), not only the
  /// recommended one and their number.
  bool allCandidates = false;
  /// The check file given with --config; empty when none.
  QString configFile;
  /// The folder reports give paths relative to (absolute): the check file's folder, else
  /// the folder the run was started in; for merge, the first part's.
  QString root;
  /// Its translation and naming rules, per category.
  CKtOfficeRules rules;
  /// Patterns of paths or names that folders and patterns do not bring in.
  QStringList exclude;
  /// A drawing that cannot be checked is reported as such and the others are checked.
  bool keepGoing = false;
  /// A json report of an earlier run: only violations it does not list count.
  QString baseline;
  /// --cache: the folder that keeps checks between runs; empty when not asked.
  QString cache;
  /// Where to write the violations of this run as a baseline; empty when not asked.
  QString writeBaseline;
  /// --shard K/N: check the K-th (from 1) of N parts; 0 when not given.
  int shard = 0, shards = 0;
  /// --shard auto: where the part came from ("GitLab's CI_NODE_INDEX and CI_NODE_TOTAL").
  QString shardSource;
  /// With --shard: every drawing of the whole run, in the order the parts are cut from.
  QStringList runDrawings;
  // fix only
  bool inPlace = false;
  QString outputDir;

  /// Whether the run's reports give the line each record starts on in its file (json and
  /// SARIF do; counting them costs a pass over each file's text).
  bool wantsLines() const {
    return format == Format::Json || format == Format::Sarif || !writeBaseline.isEmpty();
  }
};

/// The usage of every command and option (ktstandards --help).
QString usageText();
/// The usage of one command: its operands and the options it takes (ktstandards CMD --help).
QString usageText(Mode mode);

/// Parses the arguments after the program name, reading the check file that --config
/// names (the command line overrides it). A fault of the arguments is one line followed by
/// a line pointing at --help; a fault of the check file names its file and line.
Result<BatchOptions> parseOptions(const QStringList& args);

/// Fills `options.drawings` from `options.inputs`: a folder gives its *.dxf and *.dws files
/// (any case, sub-folders included, sorted; not the NAME.fixed.dxf files fix writes), an
/// argument with * or ? that names no file the files it matches, anything else itself;
/// --exclude patterns drop what folders and patterns bring in; --shard keeps its part of the
/// sorted list. Fails for a folder or pattern that gives no drawing.
Result<> expandInputs(BatchOptions& options);

/// The drawings [first, second) of a run of `count` that part `part` of `parts` checks.
std::pair<int, int> shardRange(int count, int part, int parts);

/// The cores this process may run on (at least 1).
int availableCores();

}  // namespace kt::batch
