#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <ostream>
#include <vector>

#include "editorpanel.h"
#include "filechooser.h"
#include "librarydocument.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "lookupstore.h"
#include "mainwindow.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "qtprinters.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "treedump.h"
#include "treesearch.h"

// The main window on a program folder of its own in a temporary folder, with scripted dialogs
// and its own settings file. The program folder holds the standard modules, unless a suite that
// imports nothing leaves them out (copying them is most of a test's set-up time).
class WindowTest : public ::testing::Test {
protected:
  enum class StandardModules { Copied, LeftOut };
  explicit WindowTest(StandardModules modules = StandardModules::Copied) : m_modules(modules) {}

  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(programPath(QStringLiteral("stdmib"))));
    if (m_modules == StandardModules::Copied) {
      // The modules of the source tree, not those beside the binaries: set-up may add more there.
      const QDir stdmib(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
      const QStringList modules = stdmib.entryList({QStringLiteral("*.mib")}, QDir::Files);
      ASSERT_FALSE(modules.isEmpty()) << "no standard modules in the source tree";
      for (const QString &name : modules)
        ASSERT_TRUE(QFile::copy(stdmib.filePath(name), programPath(QStringLiteral("stdmib/") + name)));
    }
    settings = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
  }

  void TearDown() override {
    if (m_window) {
      m_window->document().setChanged(false);
      m_window.reset();
    }
    EXPECT_TRUE(dialogs.answers.empty()) << "unused answers";
    EXPECT_TRUE(dialogs.files.empty()) << "unused file choices";
    EXPECT_TRUE(dialogs.fileLists.empty()) << "unused file choices";
    EXPECT_TRUE(dialogs.folders.empty()) << "unused folder choices";
  }

  QString path(const QString &name) const { return m_dir.filePath(name); }
  QString programPath(const QString &name) const { return m_dir.filePath(QStringLiteral("program/") + name); }
  // The program's folder, ending in a separator.
  QString programFolder() const { return programPath(QString()); }

  QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
  }

  // A library file whose entries have these names and fields (description, units, lookup
  // name: every lookup name gets a table of two rows, "up(1)" and "down(2)").
  struct Entry {
    QString name;
    QString description = {};
    QString units = {};
    QString lookupName = {};
  };
  QString writeLibrary(const std::vector<Entry> &entries) {
    return writeLibrary(QStringLiteral("lib.vqlib"), entries);
  }
  QString writeLibrary(const QString &name, const std::vector<Entry> &entries) {
    OidLibrary library;
    for (const Entry &e : entries) {
      auto *entry = new OidEntry;
      entry->name = e.name;
      entry->oid = QStringLiteral("1.3.6.1.4.1.99990.") + QString::number(library.count() + 1);
      entry->description = e.description;
      entry->units = e.units;
      // Only a custom unit keeps its text when the file is read back.
      if (!e.units.isEmpty()) entry->unitType = UnitType::Custom;
      entry->lookupName = e.lookupName;
      library.add(std::unique_ptr<OidEntry>(entry));
      if (!e.lookupName.isEmpty()) addLookupTable(library, e.lookupName);
    }
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    library.saveToFile(file);
    return file;
  }
  static void addLookupTable(OidLibrary &library, const QString &name) {
    NamedLookup *table = library.lookups().lookup(name);
    table->table().setValue(0, QStringLiteral("1"));
    table->table().setDescription(0, QStringLiteral("up"));
    table->table().addRow();
    table->table().setValue(1, QStringLiteral("2"));
    table->table().setDescription(1, QStringLiteral("down"));
  }

  void start(const QString &commandLineFile = {}) {
    m_window = std::make_unique<MainWindow>(ProgramFolder(path(QStringLiteral("program"))), *settings,
                                            dialogs, commandLineFile);
    m_window->resize(1100, 700);
    m_window->show();
    idle();
  }

  // Starts the program with a library of these entries named on the command line.
  void startWith(const std::vector<Entry> &entries) { start(writeLibrary(entries)); }

  // Restarts the program on the same settings, as a user closing and starting it again.
  void restart(const QString &commandLineFile = {}) {
    if (m_window) m_window->document().setChanged(false);
    m_window.reset();
    settings = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
    start(commandLineFile);
  }

  static void idle() { QCoreApplication::processEvents(); }

  MainWindow &window() { return *m_window; }
  LibraryTreeView *tree() { return m_window->tree(); }
  LibraryTreeModel *model() { return m_window->tree()->libraryModel(); }
  QAction *action(const char *name) {
    auto *a = m_window->findChild<QAction *>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  void trigger(const char *name) {
    QAction *a = action(name);
    ASSERT_TRUE(a->isEnabled()) << name << " is disabled";
    a->trigger();
    idle();
  }

  QStringList names() {
    QStringList result;
    for (int i = 0; i < m_window->document().library().count(); ++i)
      result << m_window->document().library().entry(i)->name;
    return result;
  }

  // The tree as "agent(group(entry entry) ...) ...".
  QString dumpTree() { return ::dumpTree(*model()); }

  // The node at a path of rows from the top, e.g. {0, 1, 2}.
  QModelIndex node(std::initializer_list<int> rows) {
    QModelIndex index;
    for (int row : rows) index = model()->index(row, 0, index);
    return index;
  }
  // A node as its captions from the top, "agent/group/entry"; empty for none.
  QString pathOf(QModelIndex index) {
    QStringList parts;
    for (; index.isValid(); index = index.parent()) parts.prepend(model()->caption(index));
    return parts.join(u'/');
  }
  // The first node with this path of captions, whether expanded or not; invalid when none.
  QModelIndex find(const QString &path) {
    QModelIndex parent;
    for (const QString &caption : path.split(u'/')) {
      QModelIndex found;
      for (int row = 0; row < model()->rowCount(parent) && !found.isValid(); ++row) {
        if (model()->caption(model()->index(row, 0, parent)) == caption)
          found = model()->index(row, 0, parent);
      }
      if (!found.isValid()) return {};
      parent = found;
    }
    return parent;
  }
  // The paths of the expanded nodes, in tree order.
  QStringList expandedNodes(const QModelIndex &parent = {}) {
    QStringList paths;
    for (int row = 0; row < model()->rowCount(parent); ++row) {
      const QModelIndex child = model()->index(row, 0, parent);
      if (tree()->isExpanded(child)) paths << pathOf(child);
      paths << expandedNodes(child);
    }
    return paths;
  }
  // Whether the node's row lies within the tree's viewport (all its parents expanded).
  bool inView(const QModelIndex &index) {
    const QRect rect = tree()->visualRect(index);
    return rect.isValid() && tree()->viewport()->rect().contains(rect.center());
  }

  void click(const QModelIndex &index) {
    tree()->scrollTo(index);
    const QRect rect = tree()->visualRect(index);
    EXPECT_TRUE(rect.isValid());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    idle();
  }
  template <typename T>
  T *widget(const char *name) {
    auto *w = m_window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit *edit(const char *name) { return widget<QLineEdit>(name); }
  void type(QLineEdit *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    idle();
  }
  // A key pressed in the tree, with the main window active.
  void treeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    m_window->activateWindow();
    tree()->setFocus();
    idle();
    QTest::keyClick(tree(), key, modifiers);
    idle();
  }

  // The caption as the window system shows it: "[*]" becomes "*" while the library has
  // unsaved changes and disappears otherwise.
  QString caption() { return m_window->windowHandle()->title(); }
  // The library as a file holds it.
  QByteArray libraryBytes() { return m_window->document().library().saveToBytes(); }
  static QByteArray fileBytes(const QString &file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  ScriptedDialogs dialogs;
  std::unique_ptr<SettingsStore> settings;

private:
  StandardModules m_modules;
  QTemporaryDir m_dir;
  std::unique_ptr<MainWindow> m_window;
};
