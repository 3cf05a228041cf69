#pragma once

#include <QMenu>

class RecentFiles;

// The File menu's list of recent libraries, "&1 path" newest first; disabled while the list is
// empty. Choosing one reports its path; the window opens it.
class RecentFilesMenu final : public QMenu {
  Q_OBJECT

public:
  // `files` must outlive the menu.
  RecentFilesMenu(const RecentFiles &files, QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(RecentFilesMenu)

  // Fills the menu from the list as it is now.
  void refresh();

Q_SIGNALS:
  void fileChosen(const QString &path);

private:
  const RecentFiles &m_files;
};
