/*
 * Builds the find-and-replace dialog: two text fields above two group boxes of check boxes, with
 * OK and Cancel below, in a layout fixed to its size hint. prepareFind and prepareReplace switch
 * the single dialog between modes by hiding or showing the replace row and renaming the window and
 * the OK button. Texts and check marks are left untouched by the switch. options reads every
 * control into a SearchOptions, including the replace text in find mode, so each caller takes what
 * its mode needs. Each time the dialog is shown it is centred on its screen and the find text is
 * selected.
 */
#include "searchdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The check box has no parent until a layout takes it; the object name lets it be found by name.
QCheckBox *checkBox(const QString &text, const char *objectName, bool checked) {
  auto *box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(objectName));
  box->setChecked(checked);
  return box;
}

}  // namespace

SearchDialog::SearchDialog(QWidget *parent)
    : QDialog(parent),
      m_find(new QLineEdit),
      m_replaceLabel(new QLabel(QStringLiteral("R&eplace:"))),
      m_replace(new QLineEdit),
      m_name(checkBox(QStringLiteral("Agent/Group/&Name"), "SearchNameBox", true)),
      m_description(checkBox(QStringLiteral("&Description"), "SearchDescriptionBox", false)),
      m_indicator(checkBox(QStringLiteral("&Indicator"), "SearchIndicatorBox", false)),
      m_unit(checkBox(QStringLiteral("&Unit"), "SearchUnitBox", false)),
      m_oid(checkBox(QStringLiteral("&OID"), "SearchOidBox", false)),
      m_case(checkBox(QStringLiteral("&Case Sensitive"), "CaseSensitiveBox", false)),
      m_ok(new QPushButton(QStringLiteral("OK"))) {
  setObjectName(QStringLiteral("searchdlg"));
  setWindowTitle(QStringLiteral("Search"));
  m_find->setObjectName(QStringLiteral("FindEdit"));
  m_replace->setObjectName(QStringLiteral("ReplaceEdit"));
  m_ok->setObjectName(QStringLiteral("SearchOkButton"));
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("SearchCancelButton"));
  // As the default button, OK is pressed by Enter in either text field.
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *texts = new QGridLayout;
  auto *findLabel = new QLabel(QStringLiteral("&Find: "));
  // The buddies make the mnemonics Alt+F and Alt+E move focus into the text fields.
  findLabel->setBuddy(m_find);
  m_replaceLabel->setBuddy(m_replace);
  texts->addWidget(findLabel, 0, 0);
  texts->addWidget(m_find, 0, 1);
  texts->addWidget(m_replaceLabel, 1, 0);
  texts->addWidget(m_replace, 1, 1);

  auto *fields = new QGroupBox(QStringLiteral("Search in..."));
  auto *fieldLayout = new QVBoxLayout(fields);
  for (QCheckBox *box : {m_name, m_description, m_indicator, m_unit, m_oid}) fieldLayout->addWidget(box);
  auto *options = new QGroupBox(QStringLiteral("Options"));
  auto *optionLayout = new QVBoxLayout(options);
  optionLayout->addWidget(m_case);
  optionLayout->addStretch(1);
  auto *groups = new QHBoxLayout;
  groups->addWidget(fields, 1);
  groups->addWidget(options, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(texts);
  layout->addLayout(groups);
  layout->addLayout(buttons);
  // SetFixedSize makes the dialog shrink or grow as the replace row is hidden or shown, and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_find->setMinimumWidth(280);
  // Starts in find mode, with the replace row hidden until prepareReplace.
  prepareFind();
}

void SearchDialog::prepareFind() {
  m_replaceLabel->hide();
  m_replace->hide();
  setWindowTitle(QStringLiteral("Search"));
  m_ok->setText(QStringLiteral("Find"));
}

void SearchDialog::prepareReplace() {
  m_replaceLabel->show();
  m_replace->show();
  setWindowTitle(QStringLiteral("Replace"));
  m_ok->setText(QStringLiteral("Replace"));
}

SearchOptions SearchDialog::options() const {
  SearchOptions result;
  result.findText = m_find->text();
  result.replaceText = m_replace->text();
  result.inName = m_name->isChecked();
  result.inDescription = m_description->isChecked();
  result.inIndicator = m_indicator->isChecked();
  result.inUnits = m_unit->isChecked();
  result.inOid = m_oid->isChecked();
  result.caseSensitive = m_case->isChecked();
  return result;
}

void SearchDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Recentred on every show; with no screen the dialog stays where the system placed it.
  if (QScreen *shown = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
  }
  m_find->setFocus(Qt::OtherFocusReason);
  // The previous text is selected, so typing a new search replaces it.
  m_find->selectAll();
}
