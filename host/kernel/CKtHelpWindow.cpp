// The help window: Markdown rendered by Qt, scrolled to the topic's heading.
#include "kernel/CKtHelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Shows a Markdown page in a text browser with a Close button, or one line naming the page when it
// is not a file. After loading, scrollTo looks for the topic's heading, records it in m_shown and
// moves it to the top.
CKtHelpWindow::CKtHelpWindow(const QString& page, const QString& section, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CKtHelpWindow"));
  setWindowTitle(tr("Help"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  m_browser = new QTextBrowser;
  m_browser->setOpenLinks(true);
  m_browser->setOpenExternalLinks(true);
  // Relative links and pictures in the page are looked up in the page's own folder.
  m_browser->setSearchPaths({QFileInfo(page).absolutePath()});
  layout->addWidget(m_browser);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 640);
  if (QFileInfo(page).isFile()) {
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()),
                         QTextDocument::MarkdownResource);
    // Has to follow setSource, because it searches the blocks of the loaded document.
    scrollTo(section);
  } else {
    m_browser->setPlainText(tr("The help page %1 cannot be read.").arg(page));
  }
}

void CKtHelpWindow::scrollTo(const QString& section) {
  if (section.isEmpty()) return;
  QTextDocument* doc = m_browser->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // Level 0 is ordinary text, so a paragraph that starts with the section's words is not taken
    // for its heading.
    if (b.blockFormat().headingLevel() == 0) continue;
    // Headings may carry code spans ("Verifying: `VERIFYSTANDARDS`"): compare the words.
    if (!b.text().startsWith(section, Qt::CaseInsensitive)) continue;
    m_shown = b.text();
    const int position = b.position();
    // Once laid out at its size, the heading comes to the top of the window.
    auto place = [this, position] {
      QTextCursor cursor(m_browser->document());
      cursor.setPosition(position);
      m_browser->setTextCursor(cursor);
      QRectF r = m_browser->document()->documentLayout()->blockBoundingRect(
          m_browser->document()->findBlock(position));
      m_browser->verticalScrollBar()->setValue(static_cast<int>(r.top()));
    };
    place();
    // Placed once more from the event loop, when the window can have its final size and line
    // breaks. With this as context, the call is dropped if the window is gone by then.
    QTimer::singleShot(0, this, place);
    return;
  }
}
