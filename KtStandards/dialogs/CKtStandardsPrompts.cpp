// The three start-up prompts, built from their forms.
#include "KtStandards/dialogs/CKtStandardsPrompts.h"

#include "kernel/CKtSystemServices.h"
#include "ui_CKtMissingStandardsFileDlg.h"
#include "ui_CKtNoDwgCategoriesSelectedDlg.h"
#include "ui_CKtNoStandardsFileDlg.h"

#include <QStyle>

namespace {

// Builds three warning prompts, each with one check box that the caller reads after the prompt has
// closed. The constructors share setUp for the title, icon and button box, then connect their own
// check box. The answer is held in the check box itself, so it can be read only while the dialog
// object exists.
constexpr Qt::WindowFlags kPromptFlags =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A template because the form classes have no common base; a form only needs members named label_4
// and buttonBox.
template <class Dialog, class Form>
void setUp(Dialog* dialog, Form* ui) {
  // This must come first: it creates the widgets used below, and a title set by the form is then
  // replaced by the application's name.
  ui->setupUi(dialog);
  if (CKtSystemServices* s = GetKtSystemServices()) {
    dialog->setWindowTitle(s->applicationDisplayName().toQString());
  }
  QIcon icon = dialog->style()->standardIcon(QStyle::SP_MessageBoxWarning);
  ui->label_4->setPixmap(icon.pixmap(QSize(50, 50), QIcon::Normal, QIcon::Off));
  QObject::connect(ui->buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(ui->buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

}  // namespace

CKtMissingStandardsFileDlg::CKtMissingStandardsFileDlg(QWidget* parent)
    : CKtDialog(parent, true, kPromptFlags), ui(new Ui::CKtMissingStandardsFileDlg) {
  setUp(this, ui.get());
  connect(ui->RunStdFileAssocChkBox, &QCheckBox::clicked, this,
          &CKtMissingStandardsFileDlg::clickedRunStds);
}
// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
CKtMissingStandardsFileDlg::~CKtMissingStandardsFileDlg() = default;
bool CKtMissingStandardsFileDlg::IsRunStdsDlgChecked() const {
  return ui->RunStdFileAssocChkBox->isChecked();
}
// The box has already changed when clicked arrives, so this sets the same state again; a direct
// call from code can also set it.
void CKtMissingStandardsFileDlg::clickedRunStds(bool checked) {
  ui->RunStdFileAssocChkBox->setChecked(checked);
}

CKtNoStandardsFileDlg::CKtNoStandardsFileDlg(QWidget* parent)
    : CKtDialog(parent, true, kPromptFlags), ui(new Ui::CKtNoStandardsFileDlg) {
  setUp(this, ui.get());
  connect(ui->RunStdFileAssocChkBox, &QCheckBox::clicked, this,
          &CKtNoStandardsFileDlg::clickedRunStds);
}
CKtNoStandardsFileDlg::~CKtNoStandardsFileDlg() = default;
bool CKtNoStandardsFileDlg::IsRunStdsDlgChecked() const {
  return ui->RunStdFileAssocChkBox->isChecked();
}
void CKtNoStandardsFileDlg::clickedRunStds(bool checked) {
  ui->RunStdFileAssocChkBox->setChecked(checked);
}

CKtNoDwgCategoriesSelectedDlg::CKtNoDwgCategoriesSelectedDlg(QWidget* parent)
    : CKtDialog(parent, true, kPromptFlags), ui(new Ui::CKtNoDwgCategoriesSelectedDlg) {
  setUp(this, ui.get());
  connect(ui->RunDwgCategoryChkBox, &QCheckBox::clicked, this,
          &CKtNoDwgCategoriesSelectedDlg::clickedRunDwgCategories);
}
CKtNoDwgCategoriesSelectedDlg::~CKtNoDwgCategoriesSelectedDlg() = default;
bool CKtNoDwgCategoriesSelectedDlg::IsRunDwgCategoriesChecked() const {
  return ui->RunDwgCategoryChkBox->isChecked();
}
void CKtNoDwgCategoriesSelectedDlg::clickedRunDwgCategories(bool checked) {
  ui->RunDwgCategoryChkBox->setChecked(checked);
}
