// The command line of ktstandards: what to do, to which drawings, and how to report it.
#pragma once

#include <QString>
#include <QStringList>

namespace kt::batch {

enum class Mode { Check, Fix };
enum class Format { Text, Json, Html };

struct BatchOptions {
  Mode mode = Mode::Check;
  QStringList drawings;
  /// Standards files to use instead of each drawing's associations (in order).
  QStringList standards;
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
  // fix only
  bool fixAll = false;
  bool inPlace = false;
  QString outputDir;
};

/// The usage text (for --help and after argument errors).
QString usageText();

/// Parses the arguments after the program name. False with `error` set when they are wrong;
/// `help` is set (and true returned) when help was asked for.
bool parseOptions(const QStringList& args, BatchOptions& options, bool& help, QString& error);

/// The cores this process may run on (at least 1).
int availableCores();

}  // namespace kt::batch
