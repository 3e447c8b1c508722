// The standards configuration dialog: filling the pages and writing the choices on OK.
#include "kernel/CKtDwgStandardsDialog.h"

#include "ui_CKtDwgStandardsDialog.h"

#include "db/OdError.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtKernelCommands.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>

#include <list>

namespace {

// Only a stored 0 turns notification off. A missing variable or a failed read counts as on. The
// database must not be null.
bool notificationOn(OdDbDatabase* db) {
  try {
    OdResBufPtr v = db->getSysVar("STANDARDSVIOLATION");
    return v.isNull() || v->getInt16() != 0;
  } catch (const OdError&) {
    return true;
  }
}

}  // namespace

// Loads the drawing's file list and the host's settings into the pages; from then on the edits
// live in the widgets and in m_files until apply(). The document may be null: the file list then
// starts empty, and OK stores only the categories and settings.
CKtDwgStandardsDialog::CKtDwgStandardsDialog(CKtDocument* doc, int page, QWidget* parent)
    : CKtDialog(parent, true,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(new Ui_CKtDwgStandardsDialog),
      m_doc(doc) {
  m_ui->setupUi(this);
  if (m_doc) {
    setWindowTitle(tr("Configure Standards - %1").arg(m_doc->title().toQString()));
    // One copy is edited and the other stays as read, so apply() can tell whether the list
    // changed.
    m_files = m_initialFiles = CKtStandardsAssociations::read(m_doc->database());
  }
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  m_preferred = settings->preferredStandardsFile().toQString();
  m_ui->automaticFixCheck->setChecked(settings->automaticFix());
  m_ui->showIgnoredCheck->setChecked(settings->showIgnoredProblems());
  m_ui->notifyCheck->setChecked(m_doc && notificationOn(m_doc->database()));
  // Kept as stored, since apply() compares against it. The word "None" in any case means no rules;
  // it is shown as the checkbox and not as a path in the edit field.
  m_checkFile = settings->checkFile().toQString();
  const bool noRules = m_checkFile.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
  m_ui->noRulesCheck->setChecked(noRules);
  m_ui->checkFileEdit->setText(noRules ? QString() : m_checkFile);
  m_ui->filesList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_ui->categoriesList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

  // Connected after the widgets have their first values, so that setting those does not run the
  // slots on pages that are only half filled. The fill calls below bring the buttons and the label
  // up to date.
  connect(m_ui->addButton, &QPushButton::clicked, this, &CKtDwgStandardsDialog::addClicked);
  connect(m_ui->removeButton, &QPushButton::clicked, this, &CKtDwgStandardsDialog::removeClicked);
  connect(m_ui->moveUpButton, &QPushButton::clicked, this, &CKtDwgStandardsDialog::moveUpClicked);
  connect(m_ui->moveDownButton, &QPushButton::clicked, this,
          &CKtDwgStandardsDialog::moveDownClicked);
  connect(m_ui->filesList, &QTreeWidget::itemSelectionChanged, this,
          &CKtDwgStandardsDialog::updateButtons);
  connect(m_ui->checkFileBrowse, &QPushButton::clicked, this,
          &CKtDwgStandardsDialog::browseCheckFile);
  connect(m_ui->checkFileEdit, &QLineEdit::textChanged, this,
          &CKtDwgStandardsDialog::updateCheckFileInUse);
  connect(m_ui->noRulesCheck, &QCheckBox::toggled, this,
          &CKtDwgStandardsDialog::updateCheckFileInUse);
  connect(m_ui->preferredCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CKtDwgStandardsDialog::updateCheckFileInUse);

  fillFiles(0);
  fillCategories();
  // Pages count from 1 and the widget from 0: page 3 opens index 2, while 0 or 7 opens index 0.
  m_ui->pages->setCurrentIndex(page >= kFilesPage && page <= kOptionsPage ? page - 1 : 0);
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
CKtDwgStandardsDialog::~CKtDwgStandardsDialog() = default;

// Rebuilds the list from m_files, so row numbers equal indexes into m_files; the button slots rely
// on that. Each change to m_files ends here, which also refreshes what depends on it.
void CKtDwgStandardsDialog::fillFiles(int select) {
  QTreeWidget* list = m_ui->filesList;
  list->clear();
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  for (const QString& path : m_files) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QFileInfo(path).fileName());
    // The row keeps the path as stored, even when the file turns up elsewhere. The place where it
    // was found goes only into the tooltip, so looking at the list does not change what OK writes.
    QString found = CKtStandardsAssociations::resolve(db, path);
    if (found.isEmpty()) {
      item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
      item->setText(1, tr("%1 (not found)").arg(path));
      item->setToolTip(0, tr("This file cannot be found, neither at its path nor through the "
                             "file search."));
    } else {
      item->setText(1, path);
      if (QFileInfo(found) != QFileInfo(path)) {
        item->setToolTip(1, tr("Found at %1").arg(found));
      }
    }
  }
  if (!m_files.isEmpty()) {
    // The wanted row may lie outside the list: after the last of three files is removed, row 2
    // becomes 1, and -1 for no selection becomes 0.
    int row = qBound(0, select, m_files.size() - 1);
    list->setCurrentItem(list->topLevelItem(row));
  }
  updateButtons();
  fillPreferred();
  // The label depends on the file list as well as on the combo, so it is worked out again once
  // both are rebuilt.
  updateCheckFileInUse();
}

void CKtDwgStandardsDialog::fillPreferred() {
  QComboBox* combo = m_ui->preferredCombo;
  // Must be read before the combo is cleared. While the combo is empty the stored preference is
  // used; on later rebuilds the user's present choice is carried over, so adding or moving files
  // does not reset it.
  QString chosen = combo->count() ? combo->currentData().toString() : m_preferred;
  combo->clear();
  // The text is translated but the data is not. The other code reads only the data, so the stored
  // word is the same in every language.
  combo->addItem(tr("None"), QStringLiteral("None"));
  bool listed = chosen.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
  for (const QString& path : m_files) {
    combo->addItem(path, path);
    listed = listed || path.compare(chosen, Qt::CaseInsensitive) == 0;
  }
  // A preference set for other drawings stays selectable, so OK does not drop it silently.
  if (!listed && !chosen.isEmpty()) {
    combo->addItem(tr("%1 (not associated with this drawing)").arg(chosen), chosen);
  }
  // Entry 0, "None", is the fallback when nothing was chosen. A preferred file that has just been
  // removed from the list is still found, through the extra entry added above.
  int index = 0;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemData(i).toString().compare(chosen, Qt::CaseInsensitive) == 0) index = i;
  }
  combo->setCurrentIndex(index);
}

// Keeps m_plugins in the same order as the rows, because apply() matches them by index; sorting
// the rows would give a check mark to the wrong plugin. Without a manager the list stays empty and
// the label for no categories shows.
void CKtDwgStandardsDialog::fillCategories() {
  m_plugins.clear();
  if (CKtStdsManager* manager = GetKtStandardManager()) {
    std::list<CKtStdsPluginsPtr> plugins;
    manager->getPluginList(plugins);
    m_plugins.assign(plugins.begin(), plugins.end());
  }
  QTreeWidget* list = m_ui->categoriesList;
  list->clear();
  for (const CKtStdsPluginsPtr& plugin : m_plugins) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, plugin->Name().toQString());
    item->setText(1, plugin->Description().toQString());
    item->setToolTip(1, plugin->Description().toQString());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The check mark is only a pending choice: the plugin itself is switched in apply().
    item->setCheckState(0, plugin->Enabled() ? Qt::Checked : Qt::Unchecked);
  }
  m_ui->noCategoriesLabel->setVisible(m_plugins.empty());
  // The description column is cut on narrow dialogs: the chosen one is shown whole below.
  connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    m_ui->categoryDescription->setText(item ? item->text(1) : QString());
  });
  // Chosen after the connection is made, so the first category's description appears at once.
  if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

// The first row cannot move up and the last cannot move down: with three files, row 0 has only
// Down and row 2 only Up. Without a current row, all three buttons are off.
void CKtDwgStandardsDialog::updateButtons() {
  int row = m_ui->filesList->currentIndex().row();
  bool selected = m_ui->filesList->currentItem() && row >= 0;
  m_ui->removeButton->setEnabled(selected);
  m_ui->moveUpButton->setEnabled(selected && row > 0);
  m_ui->moveDownButton->setEnabled(selected && row < m_files.size() - 1);
}

void CKtDwgStandardsDialog::addClicked() {
  QStringList chosen;
  if (m_picker) {
    chosen = m_picker(this);
  } else {
    QString start = m_doc ? QFileInfo(m_doc->fileName().toQString()).absolutePath() : QString();
    chosen = QFileDialog::getOpenFileNames(
        this, tr("Add Standards Files"), start,
        tr("Standards files (*.dws *.dxf *.dwg);;All files (*)"));
  }
  // A cancelled dialog gives an empty list, which leaves m_files as it is.
  addFiles(chosen);
}

// Stores absolute paths and skips empty ones. A file already listed is selected instead of added
// twice, and the last path handled decides the selection: adding b and c to a, b selects the new c
// at row 2.
void CKtDwgStandardsDialog::addFiles(const QStringList& paths) {
  int select = m_ui->filesList->currentIndex().row();
  for (const QString& p : paths) {
    if (p.isEmpty()) continue;
    QString path = QFileInfo(p).absoluteFilePath();
    if (m_files.contains(path)) {
      select = m_files.indexOf(path);
      continue;
    }
    m_files << path;
    select = m_files.size() - 1;
  }
  fillFiles(select);
}

void CKtDwgStandardsDialog::removeClicked() {
  int row = m_ui->filesList->currentIndex().row();
  if (row < 0 || row >= m_files.size()) return;
  m_files.removeAt(row);
  // The same row now holds the file that followed the removed one; fillFiles() cuts it to the last
  // row when there is none.
  fillFiles(row);
}

void CKtDwgStandardsDialog::moveUpClicked() {
  int row = m_ui->filesList->currentIndex().row();
  if (row <= 0 || row >= m_files.size()) return;
  m_files.swapItemsAt(row, row - 1);
  // The selection follows the moved file, so repeated clicks keep moving the same one.
  fillFiles(row - 1);
}

void CKtDwgStandardsDialog::moveDownClicked() {
  int row = m_ui->filesList->currentIndex().row();
  // The last row has no neighbour below, and swapping there would reach past the end of the list.
  if (row < 0 || row >= m_files.size() - 1) return;
  m_files.swapItemsAt(row, row + 1);
  fillFiles(row + 1);
}

// The checkbox outranks the text. The text stays in the disabled field, so clearing the checkbox
// brings the path back.
QString CKtDwgStandardsDialog::checkFileSetting() const {
  if (m_ui->noRulesCheck->isChecked()) return QStringLiteral("None");
  return m_ui->checkFileEdit->text().trimmed();
}

void CKtDwgStandardsDialog::browseCheckFile() {
  QString chosen;
  if (m_checkFilePicker) {
    chosen = m_checkFilePicker(this);
  } else {
    QString start = m_ui->checkFileEdit->text();
    if (start.isEmpty() && m_doc) start = QFileInfo(m_doc->fileName().toQString()).absolutePath();
    chosen = QFileDialog::getOpenFileName(this, tr("Choose the Check File"), start,
                                          tr("Check files (*.ini);;All files (*)"));
  }
  // Cancelling keeps both the checkbox and the path as they were.
  if (chosen.isEmpty()) return;
  // The checkbox has to be off for the chosen file to count in checkFileSetting().
  m_ui->noRulesCheck->setChecked(false);
  m_ui->checkFileEdit->setText(QFileInfo(chosen).absoluteFilePath());
}

void CKtDwgStandardsDialog::updateCheckFileInUse() {
  const bool noRules = m_ui->noRulesCheck->isChecked();
  m_ui->checkFileEdit->setEnabled(!noRules);
  m_ui->checkFileBrowse->setEnabled(!noRules);
  // The standards files as the check takes them: where they are found, the preferred first.
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  // Files that are not found are left out. With A, B, C listed, B preferred and C missing, A is
  // appended, B goes in front of it, and the result is B, A.
  QStringList found;
  const QString preferred = m_ui->preferredCombo->currentData().toString();
  for (const QString& path : m_files) {
    const QString at = CKtStandardsAssociations::resolve(db, path);
    if (at.isEmpty()) continue;
    if (path.compare(preferred, Qt::CaseInsensitive) == 0) found.prepend(at);
    else found << at;
  }
  const QString applies = CKtCheckFile::find(checkFileSetting(), found);
  QLabel* label = m_ui->checkFileInUse;
  // Three outcomes are told apart: no file applies, the file named is not there, or it is in use.
  // isFile() is also false for a folder, so a folder is reported as a missing file.
  if (applies.isEmpty()) {
    label->setText(noRules ? tr("No office rules are applied.")
                           : tr("No check file applies to this drawing: there is none beside "
                                "its standards files."));
  } else if (!QFileInfo(applies).isFile()) {
    label->setText(tr("The check file %1 does not exist.").arg(QDir::toNativeSeparators(applies)));
  } else {
    label->setText(tr("Applies to this drawing: %1").arg(QDir::toNativeSeparators(applies)));
  }
}

// The drawing is written first because storing there can fail. A failure returns before the
// categories and settings are touched.
bool CKtDwgStandardsDialog::apply() {
  CKtSystemServices* services = GetKtSystemServices();
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  // Order counts too, so moving a file up or down is a change even when the same files remain.
  bool filesChanged = m_files != m_initialFiles;
  if (db) {
    try {
      if (filesChanged) CKtStandardsAssociations::write(db, m_files);
      int notify = m_ui->notifyCheck->isChecked() ? 1 : 0;
      // Written only when on or off really changes. A stored 2 with the box still checked stays 2
      // and does not become 1.
      if ((notify != 0) != notificationOn(db)) {
        OdResBufPtr v = OdResBuf::newRb(OdResBuf::kRtInt16, notify);
        db->setSysVar("STANDARDSVIOLATION", v.get());
      }
    } catch (const OdError& e) {
      CKtMessageBox::warning(this, services->applicationDisplayName(),
                             tr("The standards configuration cannot be stored in this drawing: "
                                "%1").arg(CKtString(e.description()).toQString()));
      return false;
    }
  }
  CKtStandardsSettings* settings = services->standardsSettings();
  for (int i = 0; i < static_cast<int>(m_plugins.size()); ++i) {
    QTreeWidgetItem* item = m_ui->categoriesList->topLevelItem(i);
    bool on = item && item->checkState(0) == Qt::Checked;
    // The plugin is called only on a real change, but the choice is remembered on every OK, under
    // the plugin's class id.
    if (on != m_plugins[i]->Enabled()) m_plugins[i]->setEnabled(on);
    settings->setCategoryEnabled(m_plugins[i]->classId(), on);
  }
  QString preferred = m_ui->preferredCombo->currentData().toString();
  // Ignores case, as the search in fillPreferred() does, so a path that differs only in case is
  // not a change.
  bool preferredChanged = preferred.compare(m_preferred, Qt::CaseInsensitive) != 0;
  settings->setPreferredStandardsFile(CKtString(preferred));
  settings->setAutomaticFix(m_ui->automaticFixCheck->isChecked());
  settings->setShowIgnoredProblems(m_ui->showIgnoredCheck->isChecked());
  const QString checkFile = checkFileSetting();
  const bool checkFileChanged = checkFile != m_checkFile;
  settings->setCheckFile(CKtString(checkFile));
  // Called after all settings are stored, so whatever it reads is already the new configuration.
  // Changes to the categories, the notification or the fix and display options alone do not
  // trigger it.
  if (filesChanged || preferredChanged || checkFileChanged) ktStandardsConfigurationChanged(m_doc);
  return true;
}

// When the drawing cannot take the changes, the dialog stays open with the user's edits intact.
void CKtDwgStandardsDialog::accept() {
  if (apply()) CKtDialog::accept();
}
