#pragma once

class EntryEditor;
class FilterBox;
class LibraryTreeView;
class PartialSelectionBox;
class QLabel;
class QMainWindow;
class QSplitter;

// The main window's widgets, laid out as the user sees them: the filter box over the tree with
// the partial-selection box under it (hidden until partial selection starts), the entry editor
// beside them in a splitter, and the status bar's two labels. The window owns them all.
struct MainWindowWidgets {
  // Builds the widgets into `window`'s central widget and status bar and gives the window its
  // first size.
  static MainWindowWidgets build(QMainWindow &window);

  FilterBox *filterBox = nullptr;
  LibraryTreeView *tree = nullptr;
  EntryEditor *editor = nullptr;
  PartialSelectionBox *partialBox = nullptr;
  QSplitter *splitter = nullptr;  // the tree's side and the editor
  QLabel *status = nullptr;       // the tree's counts and what the commands report
  QLabel *matches = nullptr;      // the filter's matches, shown while a filter is set
};
