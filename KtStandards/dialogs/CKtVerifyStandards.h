// The Verify Standards dialog: walks the violations, fixes, ignores, options and summary.
#pragma once

#include "KtStandards/CKtVerifyStandardsInfo.h"
#include "KtStandards/KtStandardsExport.h"
#include "kernel/CKtDialog.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace Ui {
class CKtVerifyStandards;
}

class KT_STANDARDS_EXPORT CKtVerifyStandards : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtVerifyStandards(QWidget* parent);
  ~CKtVerifyStandards() override;

  /// Takes a copy of the list; nothing is shown until the dialog is on screen.
  void setErrorInfoList(OdArray<CKtVerifyStandardsInfo> list);
  const OdArray<CKtVerifyStandardsInfo>& getErrorInfoList() const { return errorInfoList; }
  int getCurrentIndex() const { return currentIndex; }

  void update();
  void fillControls();
  void resetControls();
  void enableControls(bool on);
  void enableHeaders(bool on);
  bool isValid() const;
  void disableStatusReport(bool on) { statusReportDisabled = on; }
  void setNoStandardsAttached(bool on) { noStandardsAttached = on; }
  /// Standards files the pass could not read, one line each, for the summary.
  void setUnreadStandardsFiles(const QStringList& lines) { unreadStandardsFiles = lines; }

  /// True when Next must skip the entry at the index.
  bool canStep(int index) const;
  void FillReplaceWithTable();
  /// Sizes the replacement columns to their contents within the table's width.
  void fitReplaceColumns();
  /// Sizes the preview's columns to their titles and values, the last one stretching.
  void fitPreviewColumns();
  void FillPropertyDiffTable(int candidate);
  /// The display text of one property value.
  CKtString GetString(OdSmartPtr<OdResBuf> value) const;
  void AutoFixAllErrors();
  void startAutoFix() { AutoFixAllErrors(); }

  // Options: snapshots of the configuration taken around the host's options page.
  void getDwsArray(std::vector<CKtString>& out) const;
  static bool isEqualDwsArray(std::vector<CKtString> a, std::vector<CKtString> b);
  static bool isEqualPluginList(std::map<CKtStdsPlugins*, bool> a, std::map<CKtStdsPlugins*, bool> b);

  int GetHelpId() const override { return 3072; }
  /// Ends the dialog, first writing what was found and done to the message log.
  void done(int result) override;
  Ui::CKtVerifyStandards* form() const { return ui.get(); }

 public slots:
  void clickedNext();
  void clickedFix();
  void clickedClose();
  void clickedOptionsBtn();
  void FixSelectionChanged();
  void ViolationIgnoredClicked(bool checked);
  void OnTimer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  /// What the office's rules say about the entry's candidates, for its description: the
  /// rule that recommends one, or that names a record no standards file has; empty
  /// without a rule.
  QString ruleNote(const CKtVerifyStandardsInfo& entry) const;
  int chosenCandidate() const;
  void giveAccessKeys();
  /// "n of N" for the violation shown; empty when none is.
  void showProgress();
  /// What the user can do once a walk has ended.
  QString whatIsNext() const;
  /// Applies a candidate of the current entry; false, with why in `failure`, when the
  /// plug-in finds that the violation is still there.
  bool applyFix(int candidate, QString& failure);
  std::map<CKtStdsPlugins*, bool> categoriesSnapshot() const;
  /// Why the drawing is read-only (translated); empty when it is not. Its violations are
  /// walked and previewed, neither fixed nor ignored.
  QString readOnlyText() const;
  /// Keeps Fix and the ignore box off for a read-only drawing, their tooltips saying why.
  void applyReadOnly();

  std::unique_ptr<Ui::CKtVerifyStandards> ui;
  int currentIndex = 0;
  OdArray<CKtVerifyStandardsInfo> errorInfoList;
  bool statusReportDisabled = false;
  bool noStandardsAttached = false;
  // Why the last Fix of the entry at fixFailureIndex did not take; shown with its problem.
  QString fixFailure;
  int fixFailureIndex = -1;
  QStringList unreadStandardsFiles;
  // For the counts written when the dialog ends: the list as given, and the fixes that took.
  int foundCount = 0;
  int fixedAutomatically = 0;
  int fixedManually = 0;
};
