#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class SettingsStore;
class UserDialogs;

// "MIB Folders": the editor's list of extra folders in which an import looks for the modules
// that neither the folder of the chosen file nor the standard folder holds, from top to bottom.
// "Add..." asks for a folder through the UserDialogs it is given; "Remove", "Move Up" and
// "Move Down" act on the selected folder. The net-snmp folders searched after the list are shown
// for information only. The dialog edits its own copy; the caller takes folders() on "Ok".
class MibFoldersDialog final : public QDialog {
  Q_OBJECT

public:
  // dialogs must outlive the dialog.
  explicit MibFoldersDialog(UserDialogs &dialogs, QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(MibFoldersDialog)

  // Shows the dialog modally with the stored folders and this process's net-snmp folders and,
  // when it is accepted, stores the list; a store that cannot be written is reported.
  static void edit(SettingsStore &settings, UserDialogs &dialogs, QWidget *parent);

  void setFolders(const QStringList &folders);
  QStringList folders() const;
  // The net-snmp folders searched after the list, shown below it.
  void setNetSnmpFolders(const QStringList &folders);

  // The buttons' commands.
  void addFolder();
  void removeFolder();
  void moveFolder(int step);

  QListWidget *list() const { return m_list; }
  QLabel *netSnmpLabel() const { return m_netSnmp; }

private:
  void updateButtons();

  UserDialogs &m_dialogs;
  QListWidget *m_list;
  QLabel *m_netSnmp;
  QPushButton *m_remove;
  QPushButton *m_up;
  QPushButton *m_down;
  QString m_lastAdded;
};
