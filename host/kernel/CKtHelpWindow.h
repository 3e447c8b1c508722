// The help window: a page of the installed help (Markdown) shown at the section of a topic.
#pragma once

#include "kernel/KernelExport.h"

#include <QDialog>

class QTextBrowser;

/// Shows one help page (a Markdown file of the installed docs/ folder, with its pictures and
/// links to the other pages) scrolled to the first heading that starts with `section`, or to
/// the top when no heading does (or `section` is empty). A page that cannot be read shows
/// a line naming it instead.
class KT_KERNEL_EXPORT CKtHelpWindow : public QDialog {
  Q_OBJECT

 public:
  CKtHelpWindow(const QString& page, const QString& section, QWidget* parent = nullptr);
  QTextBrowser* browser() const { return m_browser; }
  /// The heading shown at the top; empty when the page opened at its top.
  QString shownSection() const { return m_shown; }

 private:
  void scrollTo(const QString& section);

  QTextBrowser* m_browser;
  QString m_shown;
};
