/*
 * Builds the main window's widgets and lays them out, returning raw pointers to the ones the
 * window needs later. The filter box, tree and partial-selection box are stacked in one column,
 * which shares a horizontal splitter with the entry editor. The two status labels go into the
 * window's status bar. Widgets are created without parents; Qt reparents them as they join
 * layouts, the splitter and the central widget, so the window ends up owning them.
 */
#include "mainwindowwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "entryeditor.h"
#include "filterbox.h"
#include "librarytreeview.h"
#include "partialselectionbox.h"

MainWindowWidgets MainWindowWidgets::build(QMainWindow &window) {
  MainWindowWidgets w;
  w.filterBox = new FilterBox;
  w.tree = new LibraryTreeView;
  w.tree->setObjectName(QStringLiteral("libraryTree"));
  w.editor = new EntryEditor;
  w.partialBox = new PartialSelectionBox;
  w.partialBox->setVisible(false);

  auto *left = new QWidget;
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(w.filterBox);
  // Stretch 1 makes the tree the only widget in the column that grows vertically.
  leftLayout->addWidget(w.tree, 1);
  leftLayout->addWidget(w.partialBox);

  // The tree takes what the window gains; the panel starts at its design width.
  auto *splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("mainSplitter"));
  splitter->addWidget(left);
  splitter->addWidget(w.editor);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setChildrenCollapsible(false);
  w.splitter = splitter;

  auto *central = new QWidget;
  auto *layout = new QHBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(splitter);
  window.setCentralWidget(central);

  w.status = new QLabel;
  w.status->setObjectName(QStringLiteral("statusLabel"));
  // Stretch 1 lets the status label fill the bar's left side, while the permanent matches label
  // sits at its right end.
  window.statusBar()->addWidget(w.status, 1);
  w.matches = new QLabel;
  w.matches->setObjectName(QStringLiteral("filterMatchesLabel"));
  w.matches->setVisible(false);
  window.statusBar()->addPermanentWidget(w.matches);
  window.resize(1000, 700);
  return w;
}
