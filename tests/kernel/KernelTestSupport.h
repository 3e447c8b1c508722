// What the kernel and application tests share: the Qt application, a log catcher, scratch files.
#pragma once

#include <QString>
#include <QStringList>

namespace kt::test {

/// Makes sure a QApplication exists (widgets need one); created once per test program.
void ensureApplication();

/// Collects the host's message log while it lives (standard error gets it afterwards).
class LogCatcher {
 public:
  LogCatcher();
  ~LogCatcher();
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;
  const QStringList& lines() const { return m_lines; }
  /// True when some line contains the text.
  bool contains(const QString& text) const;
  QString all() const { return m_lines.join(QLatin1Char('\n')); }
  void clear() { m_lines.clear(); }

 private:
  QStringList m_lines;
};

/// Points KTCAD_SETTINGS at a fresh ini file of the scratch folder; returns its path.
QString useFreshSettings(const QString& scratch);

}  // namespace kt::test
