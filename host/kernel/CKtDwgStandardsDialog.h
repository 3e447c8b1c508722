// The standards configuration dialog: associated files, drawing categories and options.
#pragma once

#include "kernel/CKtDialog.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/KernelExport.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CKtDocument;
class Ui_CKtDwgStandardsDialog;

/// Edits one document's standards configuration. Nothing changes until OK: then the
/// association dictionary is rewritten (when the list changed), the categories are enabled
/// or disabled and remembered, the settings are stored and STANDARDSVIOLATION is set.
class KT_KERNEL_EXPORT CKtDwgStandardsDialog : public CKtDialog {
  Q_OBJECT

 public:
  enum Page { kFilesPage = 1, kCategoriesPage = 2, kOptionsPage = 3 };
  /// `page` 1 to 3; other values open the first page.
  CKtDwgStandardsDialog(CKtDocument* doc, int page, QWidget* parent = nullptr);
  ~CKtDwgStandardsDialog() override;
  int GetHelpId() const override { return 3070; }

  /// The files as the list shows them now.
  QStringList files() const { return m_files; }
  /// Replaces the file dialog of Add (tests choose files without one).
  void setFilePicker(std::function<QStringList(QWidget*)> picker) { m_picker = std::move(picker); }
  /// Replaces the file dialog of the check file's Browse (tests choose without one).
  void setCheckFilePicker(std::function<QString(QWidget*)> picker) {
    m_checkFilePicker = std::move(picker);
  }
  /// The check file setting as the page shows it: a path, "None", or empty for the one
  /// found beside the standards files.
  QString checkFileSetting() const;
  Ui_CKtDwgStandardsDialog* form() const { return m_ui.get(); }

 public slots:
  void addFiles(const QStringList& paths);
  void accept() override;

 private slots:
  void addClicked();
  void removeClicked();
  void moveUpClicked();
  void moveDownClicked();
  void updateButtons();
  void browseCheckFile();
  /// Says which check file applies to the drawing with the files, preference and check
  /// file setting as they stand on the pages now.
  void updateCheckFileInUse();

 private:
  void fillFiles(int select);
  void fillPreferred();
  void fillCategories();
  /// Writes everything; false (with a warning) when the drawing cannot take it.
  bool apply();

  std::unique_ptr<Ui_CKtDwgStandardsDialog> m_ui;
  CKtDocument* m_doc;
  QStringList m_files;
  QStringList m_initialFiles;
  QString m_preferred;
  std::vector<CKtStdsPluginsPtr> m_plugins;
  std::function<QStringList(QWidget*)> m_picker;
  std::function<QString(QWidget*)> m_checkFilePicker;
  QString m_checkFile;
};
