// The Verify Standards dialog: showing a violation, stepping, fixing, ignoring, options.
#include "KtStandards/dialogs/CKtVerifyStandards.h"

#include "KtStandards/CKtStandardReactors.h"
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdError.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtUtils.h"
#include "ui_CKtVerifyStandards.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Returns null when the system services are not there, so callers test the pointer first; canStep
// and whatIsNext then treat ignored violations as hidden.
CKtStandardsSettings* settings() {
  CKtSystemServices* s = GetKtSystemServices();
  return s ? s->standardsSettings() : nullptr;
}

// Reuses the header item when the column has one, so the titles can be changed again and again, as
// enableHeaders does. The tooltip repeats the title because a narrow column elides it.
void setHeader(QTableWidget* table, int column, const QString& text) {
  QTableWidgetItem* item = table->horizontalHeaderItem(column);
  if (!item) {
    item = new QTableWidgetItem;
    table->setHorizontalHeaderItem(column, item);
  }
  item->setText(text);
  item->setToolTip(text);
}

// A table tall enough for `rows` rows below its header, whatever the style's frame.
void showRowsAtLeast(QTableWidget* table, int rows) {
  // The size hint is used because the constructor calls this before the dialog has been laid out,
  // when the header has no final height yet.
  int header = table->horizontalHeader()->sizeHint().height();
  int frame = 2 * table->frameWidth();
  // The default row height must be set before this call. With 6 rows of 16 pixels the rows take
  // 96, and the header and both frame edges are added to that.
  table->setMinimumHeight(header + rows * table->verticalHeader()->defaultSectionSize() + frame);
}

// Gives a button or label an access key unless its text has one: the first letter that no
// other control of the dialog uses, marked with '&'.
void markAccessKey(QString text, QList<QChar>& taken, const std::function<void(QString)>& set) {
  // A doubled "&&" is a literal ampersand, not an access key, so such a text goes on to the letter
  // search.
  int at = text.indexOf(QLatin1Char('&'));
  if (at >= 0 && at + 1 < text.size() && text[at + 1] != QLatin1Char('&')) {
    taken << text[at + 1].toUpper();
    return;
  }
  for (int i = 0; i < text.size(); ++i) {
    QChar c = text[i].toUpper();
    if (!text[i].isLetter() || taken.contains(c)) continue;
    taken << c;
    text.insert(i, QLatin1Char('&'));
    set(text);
    return;
  }
}

// The dictionary's entry of that key opened for writing, added when there is none; false
// when the key holds an object of another kind, which is left alone.
template <class T>
bool ownEntry(const OdDbDictionaryPtr& dictionary, const char* key, OdSmartPtr<T>& entry) {
  // Three outcomes follow: no object under the key leads to a new entry, an object of type T is
  // handed back, and an object of another type gives a null cast and false. Whenever the result is
  // true, entry is set and can be written.
  OdDbObjectPtr existing = dictionary->getAt(key, OdDb::kForWrite);
  entry = T::cast(existing);
  if (!existing.isNull()) return !entry.isNull();
  entry = T::createObject();
  dictionary->setAt(key, entry);
  return true;
}

}  // namespace

// Builds the form and both tables but shows no violation yet: the list arrives through
// setErrorInfoList, and the walk starts from showEvent. The controls are reset before the signals
// are connected, so that this does not run the slots.
CKtVerifyStandards::CKtVerifyStandards(QWidget* parent)
    : CKtDialog(parent, true,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::CKtVerifyStandards) {
  ui->setupUi(this);
  resetControls();
  // This is the class's own update(), which refreshes the controls from the current entry; it
  // hides QWidget::update() and is no repaint request. With the list still empty it only clears
  // the progress text.
  update();

  connect(ui->NextIssueButton, &QPushButton::clicked, this, &CKtVerifyStandards::clickedNext);
  connect(ui->FixIssueButton, &QPushButton::clicked, this, &CKtVerifyStandards::clickedFix);
  connect(ui->OptionsButton, &QPushButton::clicked, this, &CKtVerifyStandards::clickedOptionsBtn);
  connect(ui->ReplaceWithTableWidget, &QTableWidget::itemSelectionChanged, this,
          &CKtVerifyStandards::FixSelectionChanged);
  connect(ui->IgnoreViolationCheckBox, &QCheckBox::clicked, this,
          &CKtVerifyStandards::ViolationIgnoredClicked);
  if (QAbstractButton* close = ui->buttonBox->button(QDialogButtonBox::Close)) {
    connect(close, &QAbstractButton::clicked, this, &CKtVerifyStandards::clickedClose);
  }
  if (QAbstractButton* help = ui->buttonBox->button(QDialogButtonBox::Help)) {
    connect(help, &QAbstractButton::clicked, this, &CKtDialog::Help);
  }
  // Enter walks on; every control has an access key (the form's texts stay as they are).
  for (QPushButton* b : {ui->OptionsButton, ui->FixIssueButton, ui->NextIssueButton}) {
    // Push buttons in a dialog are auto-default unless told otherwise, and one that has the focus
    // would then take Enter away from Next.
    b->setAutoDefault(false);
  }
  giveAccessKeys();
  ui->NextIssueButton->setDefault(true);

  QTableWidget* replace = ui->ReplaceWithTableWidget;
  replace->setColumnCount(3);
  setHeader(replace, 0, QString());
  setHeader(replace, 1, tr("Object Name"));
  setHeader(replace, 2, tr("Standards File"));
  QHeaderView* rh = replace->horizontalHeader();
  rh->setDefaultSectionSize(100);
  rh->setMinimumSectionSize(25);
  rh->setSectionResizeMode(0, QHeaderView::Fixed);
  // Column 0 only holds the check mark, so it is fixed at the minimum width of 25 set just above;
  // that minimum has to be set first.
  rh->resizeSection(0, rh->minimumSectionSize());
  rh->setSectionResizeMode(1, QHeaderView::Interactive);
  rh->setSectionResizeMode(2, QHeaderView::Interactive);
  rh->setHighlightSections(false);
  rh->setTextElideMode(Qt::ElideRight);
  replace->setSelectionMode(QAbstractItemView::SingleSelection);
  replace->setSelectionBehavior(QAbstractItemView::SelectRows);
  replace->verticalHeader()->hide();
  replace->verticalHeader()->setDefaultSectionSize(16);
  // Room for six candidates at least; the list grows with the dialog.
  showRowsAtLeast(replace, 6);

  QTableWidget* preview = ui->PreviewChangesTableWidget;
  preview->setColumnCount(3);
  setHeader(preview, 0, tr("Property"));
  setHeader(preview, 1, tr("Current Value"));
  setHeader(preview, 2, tr("Standard Value"));
  preview->horizontalHeader()->setHighlightSections(false);
  preview->horizontalHeader()->setTextElideMode(Qt::ElideRight);
  preview->setSelectionMode(QAbstractItemView::NoSelection);
  preview->verticalHeader()->hide();
  preview->verticalHeader()->setDefaultSectionSize(16);
  preview->verticalHeader()->setMinimumSectionSize(14);
  showRowsAtLeast(preview, 4);
  fitPreviewColumns();
  // The preview is a read-only view: it keeps the greyed background of disabled widgets.
  QPalette pal = preview->palette();
  // The disabled colour is read once and given to both the active and the inactive group, so that
  // the background does not change when the window loses the focus.
  QColor greyed = pal.color(QPalette::Disabled, QPalette::Base);
  pal.setColor(QPalette::Active, QPalette::Base, greyed);
  pal.setColor(QPalette::Inactive, QPalette::Base, greyed);
  preview->setPalette(pal);
}

CKtVerifyStandards::~CKtVerifyStandards() = default;

// All controls share one list of taken keys, so the order of the calls decides who gets a letter
// first: a later control has to make do with what the earlier ones left.
void CKtVerifyStandards::giveAccessKeys() {
  QList<QChar> taken;
  // Buttons first, in the order a user meets them, then the check box and the two lists
  // (their labels take the key and give the focus to the list).
  QList<QAbstractButton*> buttons{ui->OptionsButton, ui->FixIssueButton, ui->NextIssueButton};
  for (QAbstractButton* b : ui->buttonBox->buttons()) buttons << b;
  buttons << ui->IgnoreViolationCheckBox;
  for (QAbstractButton* b : buttons) {
    markAccessKey(b->text(), taken, [b](const QString& t) { b->setText(t); });
  }
  // A label's access key works only when the label has a buddy, which then receives the focus.
  ui->label_2->setBuddy(ui->ReplaceWithTableWidget);
  ui->label_3->setBuddy(ui->PreviewChangesTableWidget);
  for (QLabel* l : {ui->label_2, ui->label_3}) {
    markAccessKey(l->text(), taken, [l](const QString& t) { l->setText(t); });
  }
}

void CKtVerifyStandards::fitPreviewColumns() {
  // Values and titles readable: each column as wide as its title and values, the last one
  // taking what is left.
  QTableWidget* p = ui->PreviewChangesTableWidget;
  QHeaderView* h = p->horizontalHeader();
  // Stretching is switched off while measuring, because a stretched last section takes the
  // leftover width instead of its contents' width.
  h->setStretchLastSection(false);
  p->resizeColumnsToContents();
  h->setStretchLastSection(true);
}

void CKtVerifyStandards::showProgress() {
  // The index counts from 0 and the text from 1: index 2 of 5 entries reads "3 of 5". Between
  // walks the text is empty.
  ui->ProgressLabel->setText(isValid() ? tr("%1 of %2")
                                             .arg(currentIndex + 1)
                                             .arg(static_cast<int>(errorInfoList.size()))
                                       : QString());
}

// Starts a new verification. An index of -1 stands before the first entry, so the first
// clickedNext lands on entry 0. foundCount keeps the original size because the list shrinks later,
// when clickedNext removes fixed entries, and done() still has to report how many were found.
void CKtVerifyStandards::setErrorInfoList(OdArray<CKtVerifyStandardsInfo> list) {
  errorInfoList.clear();
  currentIndex = -1;
  for (const CKtVerifyStandardsInfo& e : list) errorInfoList.append(e);
  foundCount = static_cast<int>(errorInfoList.size());
  fixedAutomatically = fixedManually = 0;
}

// False before the first step, after a walk has ended (index -1) and for an empty list. Code that
// indexes errorInfoList with currentIndex depends on this test.
bool CKtVerifyStandards::isValid() const {
  return currentIndex >= 0 && currentIndex < static_cast<int>(errorInfoList.size());
}

// Empties the cells but keeps the row counts. Unchecking the box from code does not emit clicked,
// so no ignore mark is written to the drawing here.
void CKtVerifyStandards::resetControls() {
  ui->ObjectTypeLabel->clear();
  ui->ObjectNameLabel->clear();
  ui->ProblemDescLabel->clear();
  ui->ReplaceWithTableWidget->clearContents();
  ui->PreviewChangesTableWidget->clearContents();
  ui->IgnoreViolationCheckBox->setChecked(false);
  ui->IgnoredByLoginNameLabel->clear();
}

// The order matters: the candidates are listed first, then the preview of the recommended one, and
// update() comes last because it reads the selected row and the check box that the earlier steps
// set.
void CKtVerifyStandards::fillControls() {
  resetControls();
  FillReplaceWithTable();
  if (isValid()) {
    // Needed even though selecting a row fills the preview too: without a recommended candidate no
    // row is selected, and the index -1 passed here empties the preview.
    FillPropertyDiffTable(errorInfoList[static_cast<unsigned>(currentIndex)].getChosenFixIdx());
  }
  update();
}

// Brings labels, buttons and enabled states in line with the current entry, the selected candidate
// and the check box. It does not fill the tables, so it can be called after any small change. With
// an empty list only the progress text changes.
void CKtVerifyStandards::update() {
  showProgress();
  if (errorInfoList.isEmpty()) return;
  if (!isValid()) {
    resetControls();
    ui->FixIssueButton->setEnabled(false);
    ui->ObjectNameLabel->setEnabled(false);
    ui->ProblemDescLabel->setEnabled(false);
    ui->ReplaceWithTableWidget->setEnabled(false);
    ui->PreviewChangesTableWidget->setEnabled(false);
    ui->IgnoreViolationCheckBox->setEnabled(false);
    ui->IgnoredByLoginNameLabel->clear();
    ui->label_5->clear();
    return;
  }
  const CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  OdSmartPtr<CKtStdsError> error = entry.getError();
  if (!error.isNull()) {
    ui->ObjectTypeLabel->setText(QString("  %1:").arg(error->objectType().toQString()));
    ui->ObjectNameLabel->setText(error->objectName().toQString());
    QString description = QStringLiteral("  ") + error->errorMessage().toQString();
    const QString rule = ruleNote(entry);
    if (!rule.isEmpty()) description += QStringLiteral("\n  ") + rule;
    // The failure text belongs to the entry it arose on, so it is shown only while that entry is
    // current; clickedNext clears it.
    if (fixFailureIndex == currentIndex && !fixFailure.isEmpty()) {
      description += QStringLiteral("\n  ") + fixFailure;
    }
    ui->ProblemDescLabel->setText(description);
    QTableWidget* t = ui->ReplaceWithTableWidget;
    // With no current cell, item() returns null and the Fix button stays off: a fix needs a
    // selected candidate.
    QTableWidgetItem* item = t->item(t->currentRow(), t->currentColumn());
    bool selected = item && item->isSelected();
    if (!ui->IgnoreViolationCheckBox->isChecked()) {
      ui->IgnoredByLoginNameLabel->clear();
      ui->label_5->clear();
      ui->FixIssueButton->setEnabled(selected);
    } else {
      CKtString user = entry.getIgnoredByUserName();
      // ViolationIgnoredClicked hands the entry no user name, so a mark just set may have none;
      // the current user is shown then.
      if (user.isEmpty()) user = CKtUtilsBase::getUserName();
      ui->IgnoredByLoginNameLabel->setText(user.toQString());
      ui->label_5->setText(tr("Ignored by:"));
      ui->FixIssueButton->setEnabled(selected);
    }
  }
  // The Fix button is missing from this list on purpose, as its state was just set from the
  // selection.
  for (QWidget* w : {static_cast<QWidget*>(ui->ObjectTypeLabel), static_cast<QWidget*>(ui->ObjectNameLabel),
                     static_cast<QWidget*>(ui->ProblemDescLabel),
                     static_cast<QWidget*>(ui->ReplaceWithTableWidget),
                     static_cast<QWidget*>(ui->PreviewChangesTableWidget),
                     static_cast<QWidget*>(ui->IgnoreViolationCheckBox), static_cast<QWidget*>(ui->label_3),
                     static_cast<QWidget*>(ui->label_2), static_cast<QWidget*>(ui->label)}) {
    w->setEnabled(true);
  }
  // Has to come last: the loop above has just enabled the ignore box, which must be off again in a
  // read-only drawing.
  applyReadOnly();
}

// An empty text means that the drawing can be changed; it is also the answer when no document is
// active. Callers use it as the test, not only as a message.
QString CKtVerifyStandards::readOnlyText() const {
  CKtDocument* doc = ACTIVE_DOCUMENT();
  return doc ? doc->readOnlyText() : QString();
}

// Turns off just the two controls that change the drawing. Stepping, choosing a candidate and the
// preview stay usable, so the violations can still be looked through.
void CKtVerifyStandards::applyReadOnly() {
  const QString why = readOnlyText();
  if (why.isEmpty()) return;
  const QString tip = tr("This drawing is read-only: %1.").arg(why);
  for (QWidget* w : {static_cast<QWidget*>(ui->FixIssueButton),
                     static_cast<QWidget*>(ui->IgnoreViolationCheckBox)}) {
    w->setEnabled(false);
    w->setToolTip(tip);
  }
}

// Switching on enables the Fix button whatever is selected; the fillControls that follows in
// clickedNext narrows that through update(). Switching off also empties the controls and titles,
// and takes Next with it, so a caller that wants another walk must enable Next again.
void CKtVerifyStandards::enableControls(bool on) {
  if (on) {
    for (QWidget* w : {static_cast<QWidget*>(ui->FixIssueButton), static_cast<QWidget*>(ui->NextIssueButton),
                       static_cast<QWidget*>(ui->ObjectNameLabel), static_cast<QWidget*>(ui->ProblemDescLabel),
                       static_cast<QWidget*>(ui->ReplaceWithTableWidget),
                       static_cast<QWidget*>(ui->PreviewChangesTableWidget),
                       static_cast<QWidget*>(ui->IgnoreViolationCheckBox)}) {
      w->setEnabled(true);
    }
    if (!ui->IgnoreViolationCheckBox->isChecked()) {
      ui->label_5->clear();
      ui->IgnoredByLoginNameLabel->clear();
    }
    ui->label_3->setEnabled(true);
    ui->label_2->setEnabled(true);
    ui->label->setEnabled(true);
    enableHeaders(true);
    applyReadOnly();
    return;
  }
  resetControls();
  for (QWidget* w : {static_cast<QWidget*>(ui->FixIssueButton), static_cast<QWidget*>(ui->NextIssueButton),
                     static_cast<QWidget*>(ui->ObjectNameLabel),
                     static_cast<QWidget*>(ui->ReplaceWithTableWidget),
                     static_cast<QWidget*>(ui->PreviewChangesTableWidget),
                     static_cast<QWidget*>(ui->IgnoreViolationCheckBox), static_cast<QWidget*>(ui->label_3),
                     static_cast<QWidget*>(ui->label_2), static_cast<QWidget*>(ui->label)}) {
    w->setEnabled(false);
  }
  ui->label_5->clear();
  ui->IgnoredByLoginNameLabel->clear();
  enableHeaders(false);
}

// FillReplaceWithTable puts the object type over the "Object Name" title, so this has to run
// before it; clickedNext keeps that order.
void CKtVerifyStandards::enableHeaders(bool on) {
  setHeader(ui->ReplaceWithTableWidget, 1, on ? tr("Object Name") : QString());
  setHeader(ui->ReplaceWithTableWidget, 2, on ? tr("Standards File") : QString());
  setHeader(ui->PreviewChangesTableWidget, 0, on ? tr("Property") : QString());
  setHeader(ui->PreviewChangesTableWidget, 1, on ? tr("Current Value") : QString());
  setHeader(ui->PreviewChangesTableWidget, 2, on ? tr("Standard Value") : QString());
}

// True means that the entry is to be stepped over: it is fixed, or ignored while ignored ones are
// hidden. The range check reads currentIndex, so callers pass currentIndex as the index. Past the
// last entry the answer is false, which ends the loop in clickedNext.
bool CKtVerifyStandards::canStep(int index) const {
  if (currentIndex >= static_cast<int>(errorInfoList.size())) return false;
  if (index < 0) return false;
  const CKtVerifyStandardsInfo& e = errorInfoList[static_cast<unsigned>(index)];
  CKtStandardsSettings* s = settings();
  bool showIgnored = s && s->showIgnoredProblems();
  return e.getIsFixed() || e.getIsManualFixed() || (e.getIsIgnored() && !showIgnored);
}

// The one way forward through the list, used by the Next button, after a successful fix, by the
// automatic fixing and for the first step. It shows the next open entry or, when there is none,
// ends the walk with the summary and rewinds.
void CKtVerifyStandards::clickedNext() {
  fixFailure.clear();
  fixFailureIndex = -1;
  // The index moves before the test, so the current entry is always left. From -1 with a fixed, a
  // hidden ignored and an open entry, it passes 0 and 1 and stops at 2.
  do {
    ++currentIndex;
  } while (canStep(currentIndex));
  enableControls(true);
  if (isValid()) {
    fillControls();
    return;
  }
  // Rewinds, so that the next press of Next begins again at the first entry.
  currentIndex = -1;
  resetControls();
  update();
  enableControls(false);
  // Counted before the fixed entries are removed below, as the summary needs the numbers of the
  // walk just ended. An entry that is both ignored and fixed counts in both numbers.
  int fixed = 0, ignored = 0, manual = 0;
  int violations = static_cast<int>(errorInfoList.size());
  for (const CKtVerifyStandardsInfo& e : errorInfoList) {
    if (e.getIsFixed()) ++fixed;
    if (e.getIsIgnored()) ++ignored;
    if (e.getIsManualFixed()) ++manual;
  }
  if (!statusReportDisabled) {
    CKtVerfiyCompleteMessage summary(this);
    summary.setFixed(fixed);
    summary.setIgnored(ignored);
    summary.setViolation(violations);
    summary.setManualFixed(manual);
    summary.setUnreadStandardsFiles(unreadStandardsFiles);
    // Goes backwards so that a removal shifts only entries already visited: taking out index 1 of
    // 4 moves 2 and 3, which are done. Ignored entries stay in the list.
    for (int i = violations - 1; i >= 0; --i) {
      const CKtVerifyStandardsInfo& e = errorInfoList[static_cast<unsigned>(i)];
      if (e.getIsFixed() || e.getIsManualFixed()) errorInfoList.removeAt(static_cast<unsigned>(i));
    }
    // Blocks until the user closes the summary; an automatic run that reaches the end waits here
    // as well.
    summary.exec();
  }
  if (noStandardsAttached) {
    ui->ProblemDescLabel->setText(tr("There are no standards files associated with the current drawing."));
  } else {
    ui->ProblemDescLabel->setText(QStringLiteral("  ") + whatIsNext());
  }
  ui->ProblemDescLabel->setEnabled(true);
  // enableControls(false) switched Next off, but it must work here, since the text above may offer
  // another walk.
  ui->NextIssueButton->setEnabled(true);
}

// The empty list is tested first because walkable is 0 in that case too. With 4 entries of which 1
// is ignored and hidden, the text says 3, the number Next will stop at.
QString CKtVerifyStandards::whatIsNext() const {
  CKtStandardsSettings* s = settings();
  bool showIgnored = s && s->showIgnoredProblems();
  int left = static_cast<int>(errorInfoList.size()), walkable = 0;
  for (const CKtVerifyStandardsInfo& e : errorInfoList) {
    if (!e.getIsIgnored() || showIgnored) ++walkable;
  }
  if (left == 0) return tr("No violations are left. Close ends the verification.");
  if (walkable == 0) return tr("Only ignored violations are left. Close ends the verification.");
  return tr("Violations left: %1. Next walks them again; Close ends the verification.")
      .arg(walkable);
}

// Lists the current entry's candidates, one row each and in the order of the fix array, so that a
// row number is also the index of the fix; chosenCandidate and FixSelectionChanged rely on that.
void CKtVerifyStandards::FillReplaceWithTable() {
  if (!isValid()) return;
  QTableWidget* t = ui->ReplaceWithTableWidget;
  t->clearContents();
  const CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  OdSmartPtr<CKtStdsError> error = entry.getError();
  if (error.isNull()) return;
  OdArray<OdSmartPtr<CKtStdsFix>> fixes = entry.getFixArray();
  t->setRowCount(static_cast<int>(fixes.size()));
  setHeader(t, 1, error->objectType().toQString());
  // An office rule's candidate is the recommended one.
  int recommended = entry.getChosenFixIdx();
  for (int i = 0; i < static_cast<int>(fixes.size()); ++i) {
    const OdSmartPtr<CKtStdsFix>& fix = fixes[static_cast<unsigned>(i)];
    auto* mark = new QTableWidgetItem(QString());
    if (i == recommended) {
      mark->setIcon(QIcon(QStringLiteral(":/images/style/checkmark.png")));
      if (entry.hasRule()) mark->setToolTip(ruleNote(entry));
    }
    t->setItem(i, 0, mark);
    auto* name = new QTableWidgetItem(fix->fixObjectName().toQString());
    name->setToolTip(name->text());
    t->setItem(i, 1, name);
    QString path = fix->standardsFile().toQString();
    auto* file = new QTableWidgetItem(QFileInfo(path).fileName());
    // The cell shows only the file name, so the tooltip carries the whole path, which tells apart
    // files of the same name in different folders.
    file->setToolTip(QDir::toNativeSeparators(path));
    t->setItem(i, 2, file);
  }
  fitReplaceColumns();
  if (recommended >= 0) {
    // Selecting the row emits itemSelectionChanged, so FixSelectionChanged fills the preview at
    // once.
    t->selectRow(recommended);
    t->scrollToItem(t->item(recommended, 1), QAbstractItemView::PositionAtCenter);
  } else {
    t->scrollToTop();
  }
  ui->IgnoreViolationCheckBox->setEnabled(true);
  // Set after the selection has already run update(), so the "Ignored by" text is right only after
  // the update() at the end of fillControls. Setting the box from code does not emit clicked.
  ui->IgnoreViolationCheckBox->setChecked(entry.getIsIgnored());
}

void CKtVerifyStandards::fitReplaceColumns() {
  // The columns take their contents' widths within the table's; the file name keeps what
  // the object name leaves, so that both are readable without scrolling sideways.
  // The last column stretches, so it follows the table's width as the dialog is laid out.
  QTableWidget* t = ui->ReplaceWithTableWidget;
  QHeaderView* h = t->horizontalHeader();
  h->setStretchLastSection(false);
  // The width shared by the two text columns: what the viewport shows less the check mark column.
  int room = t->viewport()->width() - h->sectionSize(0);
  t->resizeColumnToContents(1);
  t->resizeColumnToContents(2);
  int name = h->sectionSize(1), file = h->sectionSize(2);
  // With room 300, name 250 and file 120, the name gets max(150, 180) = 180 and the file its full
  // 120. With file 200 it gets max(150, 100) = 150, so a long file name never pushes the object
  // name below half. A name of 100 stays at 100.
  if (name + file > room) name = std::min(name, std::max(room / 2, room - file));
  // Before the layout is done the room can be tiny or negative; the minimum section size keeps the
  // column usable.
  h->resizeSection(1, std::max(h->minimumSectionSize(), name));
  h->setStretchLastSection(true);
}

void CKtVerifyStandards::FixSelectionChanged() {
  ui->PreviewChangesTableWidget->clearContents();
  QTableWidget* t = ui->ReplaceWithTableWidget;
  int row = t->currentRow();
  // The selected row decides, and the current row only stands in when nothing is selected.
  // Selection is single and by whole rows, so the first item is enough.
  QList<QTableWidgetItem*> sel = t->selectedItems();
  if (!sel.isEmpty()) row = sel.first()->row();
  FillPropertyDiffTable(row);
  update();
}

void CKtVerifyStandards::FillPropertyDiffTable(int candidate) {
  if (!isValid()) return;
  QTableWidget* p = ui->PreviewChangesTableWidget;
  // -1 stands for no candidate and empties the preview. Other indexes outside the fix array leave
  // the table as it is.
  if (candidate == -1) {
    p->clearContents();
    p->setRowCount(0);
    fitPreviewColumns();
    return;
  }
  const CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  OdArray<OdSmartPtr<CKtStdsFix>> fixes = entry.getFixArray();
  OdSmartPtr<CKtStdsError> error = entry.getError();
  if (candidate < 0 || candidate >= static_cast<int>(fixes.size()) || error.isNull()) return;
  std::vector<CKtString> names, extra;
  OdArray<OdSmartPtr<OdResBuf>> current, standard;
  // The plug-in fills names, current and standard in step: the same index in each belongs to the
  // same property.
  entry.getCurrentPlugin()->GetPropertyDiffs(error, fixes[static_cast<unsigned>(candidate)], names,
                                             current, standard, extra);
  // A candidate of another name renames the record, or merges it into the record of that
  // name: its name changes first, then the values it takes.
  const OdSmartPtr<CKtStdsFix>& fix = fixes[static_cast<unsigned>(candidate)];
  bool renamed = fix->fixObjectName().compareNoCase(error->objectName()) != 0;
  // A change of name takes row 0 and moves the properties down by one: with 3 properties there are
  // 4 rows, and property 0 goes to row 1.
  int first = renamed ? 1 : 0;
  p->setRowCount(first + static_cast<int>(names.size()));
  auto setRow = [p](int row, const QString& name, const QString& from, const QString& to) {
    p->setItem(row, 0, new QTableWidgetItem(name));
    p->setItem(row, 1, new QTableWidgetItem(from));
    p->setItem(row, 2, new QTableWidgetItem(to));
  };
  if (renamed) {
    setRow(0, tr("Name"), error->objectName().toQString(), fix->fixObjectName().toQString());
  }
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    unsigned u = static_cast<unsigned>(i);
    // Only pairs where both values exist and have the same type are shown. The row number comes
    // from i, so skipping one does not move the others.
    if (u >= current.size() || u >= standard.size()) continue;
    const OdSmartPtr<OdResBuf>& a = current[u];
    const OdSmartPtr<OdResBuf>& b = standard[u];
    if (a.isNull() || b.isNull() || a->restype() != b->restype()) continue;
    setRow(first + i, names[u].toQString(), GetString(a).toQString(), GetString(b).toQString());
  }
  fitPreviewColumns();
}

CKtString CKtVerifyStandards::GetString(OdSmartPtr<OdResBuf> value) const {
  return CKtUtils::DisplayText(value.get());
}

// Empty without a rule. A rule with no chosen fix means that the name it asks for is not among the
// candidates; otherwise its candidate is the recommended one. The texts go in with a single arg()
// call, so a percent sign inside a rule's text is not taken for a placeholder.
QString CKtVerifyStandards::ruleNote(const CKtVerifyStandardsInfo& entry) const {
  if (!entry.hasRule()) return QString();
  if (entry.getChosenFixIdx() < 0) {
    return tr("The office rule %1 (%2) names %3, which none of the standards files has.")
        .arg(entry.getRuleText().toQString(), entry.getRuleWhere().toQString(),
             entry.getRuleStandardName().toQString());
  }
  return tr("Recommended by the office rule %1 (%2).")
      .arg(entry.getRuleText().toQString(), entry.getRuleWhere().toQString());
}

// What the user selected comes first, then the current row, then the recommended fix and at last
// the first candidate. Needs a valid currentIndex; clickedFix checks that.
int CKtVerifyStandards::chosenCandidate() const {
  const CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  QTableWidget* t = ui->ReplaceWithTableWidget;
  QList<QTableWidgetItem*> sel = t->selectedItems();
  if (!sel.isEmpty()) return sel.first()->row();
  if (t->currentRow() >= 0) return t->currentRow();
  if (entry.getChosenFixIdx() != -1) return entry.getChosenFixIdx();
  return 0;
}

// Fixes the current entry and reports whether that worked, but sets no flag and no counter: the
// callers do, because manual and automatic fixes are counted apart. failure is written only when
// the result is false.
bool CKtVerifyStandards::applyFix(int candidate, QString& failure) {
  CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  OdSmartPtr<CKtStdsError> error = entry.getError();
  OdArray<OdSmartPtr<CKtStdsFix>> fixes = entry.getFixArray();
  // Stays null when the candidate is out of range, for instance when there are no candidates, and
  // the plug-in is then called with that null fix.
  OdSmartPtr<CKtStdsFix> fix;
  if (candidate >= 0 && candidate < static_cast<int>(fixes.size())) {
    fix = fixes[static_cast<unsigned>(candidate)];
  }
  OdSmartPtr<CKtStdsPlugins> plugin = entry.getCurrentPlugin();
  CKtString message;
  plugin->FixError(error, fix, message);
  // Counted as fixed only when the plug-in finds the violation gone.
  CKtString reason;
  if (!plugin->StillViolates(error, reason)) return true;
  // The reason found by the second check is preferred; the message from FixError is used only when
  // there is none.
  if (reason.isEmpty()) reason = message;
  failure = reason.isEmpty() ? tr("The fix did not take.")
                             : tr("The fix did not take: %1").arg(reason.toQString());
  return false;
}

void CKtVerifyStandards::clickedFix() {
  if (!isValid() || !readOnlyText().isEmpty()) return;
  OdSmartPtr<CKtStdsError> error = errorInfoList[static_cast<unsigned>(currentIndex)].getError();
  if (error.isNull()) return;
  QString failure;
  if (!applyFix(chosenCandidate(), failure)) {
    // The entry stays shown, with why, so that the user can pick another candidate.
    fixFailure = failure;
    fixFailureIndex = currentIndex;
    update();
    return;
  }
  // Marked before clickedNext, which steps over fixed entries and counts them for the summary.
  errorInfoList[static_cast<unsigned>(currentIndex)].setIsManualFixed(true);
  ++fixedManually;
  clickedNext();
}

// Walks from the current entry to the end of the list, so a first clickedNext must have made an
// entry current. Nothing runs in a read-only drawing.
void CKtVerifyStandards::AutoFixAllErrors() {
  if (!readOnlyText().isEmpty()) return;
  int n = static_cast<int>(errorInfoList.size());
  // n is taken before the walk because the last clickedNext may shorten the list. That call also
  // sets currentIndex to -1, which ends the loop, so one pass never runs into a second.
  for (int step = 0; step < n && currentIndex != -1; ++step) {
    if (!isValid()) break;
    const CKtVerifyStandardsInfo& entry = errorInfoList[static_cast<unsigned>(currentIndex)];
    OdSmartPtr<CKtStdsError> error = entry.getError();
    int recommended = entry.getChosenFixIdx();
    // Only a recommended fix (an office rule's candidate is one) is applied unasked: the
    // first candidate of a name violation would merge the record into whatever comes first
    // (for layers "0"). Such violations stay in the list for the user's choice.
    if (!error.isNull() && recommended >= 0 &&
        recommended < static_cast<int>(entry.getFixArray().size())) {
      QString failure;
      if (applyFix(recommended, failure)) {
        errorInfoList[static_cast<unsigned>(currentIndex)].setIsFixed(true);
        ++fixedAutomatically;
      } else if (CKtSystemServices* s = GetKtSystemServices()) {
        // The walk goes on after a failed fix, so the reason goes to the command line, with object
        // type and name; the entry stays unfixed for the user.
        s->message(CKtString(QStringLiteral("%1 \"%2\": %3")
                                 .arg(error->objectType().toQString(),
                                      error->objectName().toQString(), failure)));
      }
    }
    clickedNext();
  }
}

// The box has already changed when this runs, so refusing means setting it back to !checked. That
// does not emit clicked, and the slot is not entered again.
void CKtVerifyStandards::ViolationIgnoredClicked(bool checked) {
  if (!isValid()) return;
  if (!readOnlyText().isEmpty()) {
    ui->IgnoreViolationCheckBox->setChecked(!checked);
    return;
  }
  // Works on a copy, which goes back into the list only once the mark is in the drawing; after a
  // refusal the list still holds the old state.
  CKtVerifyStandardsInfo entry = errorInfoList[static_cast<unsigned>(currentIndex)];
  entry.setIsIgnored(checked);
  OdSmartPtr<CKtStdsError> error = entry.getError();
  OdDbObjectPtr obj = error.isNull() ? OdDbObjectPtr() : error->badObjectId().openObject(OdDb::kForWrite);
  auto refuse = [&](const QString& why) {
    ui->IgnoreViolationCheckBox->setChecked(!checked);
    if (CKtSystemServices* s = GetKtSystemServices()) {
      s->message(CKtString(tr("The ignore mark could not be written: %1").arg(why)));
    }
    update();
  };
  if (obj.isNull()) {
    refuse(tr("the object no longer exists in the drawing"));
    return;
  }
  try {
    // The marks hang on the violating object itself, in its extension dictionary, which has to
    // exist before it can be opened.
    obj->createExtensionDictionary();
    OdDbDictionaryPtr xdict = obj->extensionDictionary().openObject(OdDb::kForWrite);
    // Other programs keep entries of their own beside ours: only our xrecord is written.
    OdDbDictionaryPtr marks;
    OdDbXrecordPtr flags;
    // The second call looks inside the dictionary that the first one supplies, so the order is
    // fixed; if the first fails, the second is not tried.
    if (!ownEntry(xdict, CKtStdsManagerImpl::kIgnoreMarkDictionary, marks) ||
        !ownEntry(marks, CKtStdsManagerImpl::kIgnoreMarkEntry, flags)) {
      refuse(tr("another program keeps an object of another kind under that name"));
      return;
    }
    OdResBufPtr first = OdResBuf::createObject();
    // Taking the mark away does not delete the record: it is written again with 0 and an empty
    // name. Setting it stores 1 and the current user's name.
    first->insert(OdResBuf::newRb(90, checked ? 1 : 0));
    first->insert(OdResBuf::newRb(300, checked ? CKtUtilsBase::getUserName().toOdString() : OdString()));
    flags->setFromRbChain(first);
  } catch (const OdError& e) {
    refuse(QString::fromUtf8(e.what()));
    return;
  }
  errorInfoList[static_cast<unsigned>(currentIndex)] = entry;
  ui->IgnoreViolationCheckBox->setChecked(checked);
  update();
}

// Appends to out, so callers start with an empty vector; without an active document nothing is
// added.
void CKtVerifyStandards::getDwsArray(std::vector<CKtString>& out) const {
  CKtDocument* doc = ACTIVE_DOCUMENT();
  if (!doc) return;
  for (const QString& path : CKtStandardsAssociations::read(doc->database())) {
    out.push_back(CKtString(path));
  }
}

// Compares position by position, ignoring case. The same files in another order count as a change:
// A, B against B, A is not equal.
bool CKtVerifyStandards::isEqualDwsArray(std::vector<CKtString> a, std::vector<CKtString> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].compareNoCase(b[i]) != 0) return false;
  }
  return true;
}

bool CKtVerifyStandards::isEqualPluginList(std::map<CKtStdsPlugins*, bool> a,
                                           std::map<CKtStdsPlugins*, bool> b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->second != y->second) return false;
  }
  return true;
}

// The plug-in pointers serve only as keys to compare two snapshots; the map does not keep the
// plug-ins alive. Without a manager it is empty.
std::map<CKtStdsPlugins*, bool> CKtVerifyStandards::categoriesSnapshot() const {
  std::map<CKtStdsPlugins*, bool> out;
  CKtStdsManager* m = GetKtStandardManager();
  if (!m) return out;
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  m->getPluginList(plugins);
  for (const auto& p : plugins) out[p.get()] = p->Enabled();
  return out;
}

// Files and categories are recorded before and after the settings run, and the verification goes
// on only if both are the same: the violations listed here were found under the earlier settings.
void CKtVerifyStandards::clickedOptionsBtn() {
  std::vector<CKtString> filesBefore, filesAfter;
  getDwsArray(filesBefore);
  std::map<CKtStdsPlugins*, bool> catsBefore = categoriesSnapshot();
  KtRunDwgStandards(3);
  getDwsArray(filesAfter);
  std::map<CKtStdsPlugins*, bool> catsAfter = categoriesSnapshot();
  if (isEqualDwsArray(filesBefore, filesAfter) && isEqualPluginList(catsBefore, catsAfter)) return;
  CKtSystemServices* s = GetKtSystemServices();
  CKtMessageBox::warning(
      s ? s->mainWindow() : nullptr, s ? s->applicationDisplayName().toQString() : QString(),
      tr("VerifyStandards command cannot continue due to changes done under standards files list "
         "or drawing categories to be verified. Restart command to verify drawing using new "
         "standards settings."),
      QMessageBox::Close, QMessageBox::NoButton);
  // Ends the dialog only after the warning has been closed; done() still reports the counts.
  done(1);
}

void CKtVerifyStandards::clickedClose() { done(1); }

// Close, the window's close button and a change of settings all end here, so the counts are
// written whichever way the dialog goes.
void CKtVerifyStandards::done(int result) {
  // What the verification found and did, on the command line: a script run, whose dialog
  // closes at once, reads its counts there too.
  int ignored = 0, left = 0;
  // Fixed entries are skipped first, so one that is also ignored is not counted twice. The fixed
  // numbers come from the counters, as fixed entries may already be gone from the list. Say 5
  // found, 1 fixed automatically, 1 manually and 1 ignored: 2 are left.
  for (const CKtVerifyStandardsInfo& e : errorInfoList) {
    if (e.getIsFixed() || e.getIsManualFixed()) continue;
    if (e.getIsIgnored()) ++ignored;
    else ++left;
  }
  CKtDocument* doc = ACTIVE_DOCUMENT();
  if (CKtSystemServices* s = GetKtSystemServices()) {
    s->message(CKtString(
        tr("Standards verification of %1: %2 found, %3 fixed automatically, %4 fixed manually, "
           "%5 ignored, %6 left.")
            .arg(doc ? doc->title().toQString() : QString())
            .arg(foundCount)
            .arg(fixedAutomatically)
            .arg(fixedManually)
            .arg(ignored)
            .arg(left)));
  }
  CKtDialog::done(result);
}

// Sends the window's close button through done(), so that the counts are reported as with the
// Close button.
void CKtVerifyStandards::closeEvent(QCloseEvent* event) {
  done(1);
  event->accept();
}

// Goes straight to QWidget, past any painting that CKtDialog might add.
void CKtVerifyStandards::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

void CKtVerifyStandards::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; they must not advance the walk. The timer is bound to this dialog and does not fire
  // once it is destroyed.
  CKtDialog::showEvent(event);
  // The first step waits for the dialog to be on screen.
  if (!event->spontaneous()) QTimer::singleShot(0, this, &CKtVerifyStandards::OnTimer);
}

void CKtVerifyStandards::OnTimer() {
  // Closed before its first step (a script run closes every dialog at once): it has said
  // what it did, which is nothing, and must not fix anything after.
  if (!isVisible()) return;
  // Moves from -1 to the first open entry. With no violations at all it goes straight to the end
  // of the walk and its summary.
  clickedNext();
  const QString readOnly = readOnlyText();
  if (!readOnly.isEmpty() && !errorInfoList.isEmpty()) {
    CKtDocument* doc = ACTIVE_DOCUMENT();
    if (CKtSystemServices* services = GetKtSystemServices()) {
      services->message(CKtString(
          tr("%1 is read-only: its violations are shown, none is fixed or ignored (%2).")
              .arg(doc ? doc->title().toQString() : QString(), readOnly)));
    }
    return;
  }
  CKtStandardsSettings* s = settings();
  // Runs after the first step because AutoFixAllErrors starts from the current entry. If that step
  // found nothing to stop at, the index is -1 and its loop does nothing.
  if (!errorInfoList.isEmpty() && s && s->automaticFix()) AutoFixAllErrors();
}
