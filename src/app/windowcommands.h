#pragma once

#include <QtGlobal>

class MainWindow;
class QAction;
class RecentFilesMenu;

// The main window's commands as actions: their texts with mnemonics, their shortcuts, the menu
// bar, and the buttons of the editor panel and the partial-selection box that trigger them.
// Each action runs its MainWindow handler, then lets the window update which commands are
// enabled. The actions belong to the window.
class WindowCommands final {
public:
  // Builds the actions and the menu bar of `window`, whose widgets must exist.
  explicit WindowCommands(MainWindow &window);
  Q_DISABLE_COPY_MOVE(WindowCommands)

  QAction *newFile = nullptr, *open = nullptr, *save = nullptr, *saveAs = nullptr, *saveForMonitor = nullptr,
          *partialPrepare = nullptr, *menuSavePartial = nullptr, *importMib = nullptr, *showLog = nullptr,
          *mibFolders = nullptr, *exit = nullptr, *undo = nullptr, *redo = nullptr, *add = nullptr,
          *remove = nullptr, *find = nullptr, *findNext = nullptr, *findPrevious = nullptr,
          *replace = nullptr, *help = nullptr, *about = nullptr, *apply = nullptr, *cancel = nullptr,
          *partialAll = nullptr, *partialNone = nullptr, *partialCancel = nullptr, *partialSave = nullptr;
  RecentFilesMenu *recentMenu = nullptr;

private:
  void buildMenus(MainWindow &window);
};
