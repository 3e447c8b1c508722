// Every command and option of ktstandards, one row each: the command line, the check file's
// [check] section, the usage texts and the example check file are all read from here.
#pragma once

#include <QString>

#include "BatchOptions.h"
#include "Result.h"

namespace kt::batch {

/// A set of commands, one bit per Mode.
using Modes = unsigned;
constexpr Modes modeBit(Mode m) { return 1u << static_cast<unsigned>(m); }
constexpr Modes kRunModes = modeBit(Mode::Check) | modeBit(Mode::Fix);
constexpr Modes kReportModes = kRunModes | modeBit(Mode::Merge);
constexpr Modes kAllModes = kReportModes | modeBit(Mode::InitConfig);

struct CommandSpec {
  Mode mode;
  const char* name;      // "check"
  const char* operands;  // "DRAWING|FOLDER..."
  const char* summary;   // what it does, one sentence
};

/// One value of an option as it was given: on the command line, or on a line of a check
/// file (whose folder relative paths are taken from).
struct OptionValue {
  QString option;  // the option's name, without dashes
  QString text;
  QString where;   // "office.ini:4"; empty on the command line
  QString folder;  // the check file's folder; empty on the command line

  /// The value as a path: from the check file's folder when it is relative there.
  QString path() const;
  /// "--jobs expects WHAT" on the command line, "office.ini:4: jobs expects WHAT" in a file.
  Failure expects(const QString& what) const;
};

struct OptionSpec {
  const char* name;      // --NAME on the command line
  const char* value;     // what it takes ("FILE"); nullptr for a switch
  const char* checkKey;  // its key in a check file's [check]; nullptr: command line only
  Modes modes;           // the commands it belongs to
  /// Given several times (in a check file: a list separated by commas, lines adding up);
  /// otherwise once at most.
  bool repeatable;
  const char* help;     // nullptr: left out of the usage (an option that is gone)
  const char* example;  // the value the example check file shows
  /// Takes one value into the options; a switch is given "true" on the command line.
  Result<> (*apply)(const OptionValue& value, BatchOptions& options);
};

/// The commands, in the order the usage lists them.
const QVector<CommandSpec>& commandTable();
/// The options, in the order the usage lists them.
const QVector<OptionSpec>& optionTable();
/// The command of that name; null when there is none.
const CommandSpec* commandNamed(const QString& name);
const CommandSpec& commandOf(Mode mode);
/// The option of a check file's [check] key; null when there is none.
const OptionSpec* optionOfCheckKey(const QString& key);
/// The check file's keys, in the table's order, for a message.
QStringList checkKeys();
/// "check and fix": the commands an option belongs to, for a message.
QString modeNames(Modes modes);

/// The [check] section of the example check file: every key, commented out, with its help.
QString exampleCheckSection();

}  // namespace kt::batch
