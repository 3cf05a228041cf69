/*
 * Provides the modal dialog that edits the ordered list of extra MIB folders, plus the static
 * edit() that loads the list from the settings, runs the dialog and saves the result. The list
 * widget holds the working copy; row order is search order, and folders() reads it back top to
 * bottom. The add, remove and move handlers change the list and the current row, and
 * updateButtons() re-enables the buttons from the current row, both on every row change and
 * directly after changes that may not emit one.
 */
#include "mibfoldersdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "filesource.h"
#include "mibfoldersettings.h"
#include "netsnmpfolders.h"
#include "settingsstore.h"
#include "userdialogs.h"

namespace {

QPushButton *button(const QString &text, const char *objectName) {
  auto *b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(objectName));
  return b;
}

// A folder as the editor keeps folders: native separators and a separator at the end.
QString keptForm(const QString &folder) {
  const QString native = QDir::toNativeSeparators(folder);
  return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

}  // namespace

MibFoldersDialog::MibFoldersDialog(UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_list(new QListWidget),
      m_netSnmp(new QLabel),
      m_remove(button(QStringLiteral("&Remove"), "MibFolderRemoveButton")),
      m_up(button(QStringLiteral("Move &Up"), "MibFolderUpButton")),
      m_down(button(QStringLiteral("Move &Down"), "MibFolderDownButton")) {
  setObjectName(QStringLiteral("mibfoldersdlg"));
  setWindowTitle(QStringLiteral("MIB Folders"));
  m_list->setObjectName(QStringLiteral("MibFolderList"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumWidth(380);
  m_netSnmp->setObjectName(QStringLiteral("NetSnmpFolderLabel"));
  m_netSnmp->setTextFormat(Qt::PlainText);
  m_netSnmp->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_netSnmp->setIndent(12);

  auto *add = button(QStringLiteral("&Add..."), "MibFolderAddButton");
  // OK and Cancel as the platform spells and orders them.
  auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton *ok = box->button(QDialogButtonBox::Ok);
  QPushButton *cancel = box->button(QDialogButtonBox::Cancel);
  ok->setObjectName(QStringLiteral("MibFoldersOkButton"));
  cancel->setObjectName(QStringLiteral("MibFoldersCancelButton"));
  ok->setDefault(true);
  connect(add, &QPushButton::clicked, this, &MibFoldersDialog::addFolder);
  connect(m_remove, &QPushButton::clicked, this, &MibFoldersDialog::removeFolder);
  connect(m_up, &QPushButton::clicked, this, [this] { moveFolder(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { moveFolder(1); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_list, &QListWidget::currentRowChanged, this, &MibFoldersDialog::updateButtons);

  auto *edits = new QVBoxLayout;
  for (QPushButton *b : {add, m_remove, m_up, m_down}) edits->addWidget(b);
  edits->addStretch(1);
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(m_list, 1);
  listRow->addLayout(edits);

  auto *layout = new QVBoxLayout(this);
  auto *listLabel = new QLabel(
      QStringLiteral("Imported modules that neither the folder of the chosen file nor the standard folder "
                     "holds are searched for in these &folders, from top to bottom:"));
  listLabel->setWordWrap(true);
  listLabel->setBuddy(m_list);
  layout->addWidget(listLabel);
  layout->addLayout(listRow, 1);
  layout->addWidget(new QLabel(QStringLiteral("Then in the folders of net-snmp (MIBDIRS):")));
  layout->addWidget(m_netSnmp);
  layout->addWidget(box);
  // Shows "(none)" until edit() supplies the real folders; the following updateButtons() disables
  // Remove, Move Up and Move Down while the list is empty.
  setNetSnmpFolders({});
  updateButtons();
}

void MibFoldersDialog::edit(SettingsStore &settings, UserDialogs &dialogs, QWidget *parent) {
  MibFoldersDialog dialog(dialogs, parent);
  dialog.setFolders(readMibFolders(settings));
  DiskFileSource files;
  // The net-snmp folders come from the disk at the time the dialog opens and are for display only;
  // they are never written back.
  dialog.setNetSnmpFolders(netSnmpMibFolders(files));
  dialogs.runModal(dialog);
  // A cancelled or closed dialog leaves the stored list untouched.
  if (dialog.result() != QDialog::Accepted) return;
  if (!writeMibFolders(settings, dialog.folders())) {
    dialogs.message(parent, QMessageBox::Warning,
                    QStringLiteral("The MIB folders could not be stored in ") + settings.location(),
                    QMessageBox::Ok);
  }
}

void MibFoldersDialog::setFolders(const QStringList &folders) {
  m_list->clear();
  m_list->addItems(folders);
  // Selecting the first folder lets Remove and the move buttons work without a click first.
  if (!folders.isEmpty()) m_list->setCurrentRow(0);
  updateButtons();
}

QStringList MibFoldersDialog::folders() const {
  QStringList out;
  for (int i = 0; i < m_list->count(); ++i) out.append(m_list->item(i)->text());
  return out;
}

void MibFoldersDialog::setNetSnmpFolders(const QStringList &folders) {
  QStringList shown;
  for (const QString &folder : folders) shown.append(QDir::toNativeSeparators(folder));
  m_netSnmp->setText(shown.isEmpty() ? QStringLiteral("(none)") : shown.join(u'\n'));
}

void MibFoldersDialog::addFolder() {
  const QListWidgetItem *selected = m_list->currentItem();
  // With nothing selected, the folder picker starts at the last folder added in this dialog, which
  // is empty on the first Add.
  const QString start = selected ? selected->text() : m_lastAdded;
  const QString chosen = m_dialogs.existingDirectory(this, {QStringLiteral("Add MIB Folder"), start, {}, {}});
  if (chosen.isEmpty()) return;
  const QString folder = keptForm(chosen);
  // The settings join folders with ";", so a folder containing one would be split into two on the
  // next read.
  if (folder.contains(u';')) {
    m_dialogs.message(this, QMessageBox::Warning,
                      QStringLiteral("A folder whose name holds \";\" cannot be kept in the list: ") + folder,
                      QMessageBox::Ok);
    return;
  }
  // This is remembered even when the folder turns out to be a duplicate, so the next Add starts
  // there.
  m_lastAdded = folder;
  // Duplicates are compared in kept form, so the same folder chosen twice is selected again rather
  // than added a second time.
  const QList<QListWidgetItem *> present = m_list->findItems(folder, Qt::MatchExactly);
  if (!present.isEmpty()) {
    m_list->setCurrentItem(present.first());
    m_list->setFocus(Qt::OtherFocusReason);
    return;
  }
  m_list->addItem(folder);
  m_list->setCurrentRow(m_list->count() - 1);
  // The new folder is where the user goes on (Move Up, Enter for OK), not Add... again.
  m_list->setFocus(Qt::OtherFocusReason);
}

void MibFoldersDialog::removeFolder() {
  const int row = m_list->currentRow();
  if (row < 0) return;
  delete m_list->takeItem(row);
  // Keeps the selection at the same index, or on the new last row. Example: removing row 2 of 3
  // leaves 2 rows, and min(2, 1) selects row 1.
  if (m_list->count() > 0) m_list->setCurrentRow(std::min(row, m_list->count() - 1));
  // Called directly because removing row 0 and then selecting row 0 again may not change the
  // current row number, so no row-change signal need fire.
  updateButtons();
}

void MibFoldersDialog::moveFolder(int step) {
  const int row = m_list->currentRow();
  const int target = row + step;
  // Moves past either end do nothing. Example: row 0 with step -1 gives target -1, and the method
  // returns without changing the list.
  if (row < 0 || target < 0 || target >= m_list->count()) return;
  // The item is taken out and reinserted at the target row; the setCurrentRow that follows
  // triggers updateButtons through currentRowChanged.
  m_list->insertItem(target, m_list->takeItem(row));
  m_list->setCurrentRow(target);
}

void MibFoldersDialog::updateButtons() {
  const int row = m_list->currentRow();
  m_remove->setEnabled(row >= 0);
  m_up->setEnabled(row > 0);
  // Example: with 3 folders and row 2 selected, Remove and Move Up are on and Move Down is off,
  // because 2 < 2 fails.
  m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
}
