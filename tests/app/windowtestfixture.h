#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "librarydocument.h"
#include "librarydocument.h"
#include "mainwindow.h"
#include "treesearch.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "treedump.h"

// Readable GoogleTest output for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{';
  for (const QString &s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}

// The main window on a program folder of its own (holding the standard modules) in a temporary
// folder, with scripted dialogs and its own settings file.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(programPath(QStringLiteral("stdmib"))));
    // The modules of the source tree, not those beside the binaries: set-up may add more there.
    const QDir stdmib(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
    const QStringList modules = stdmib.entryList({QStringLiteral("*.mib")}, QDir::Files);
    ASSERT_FALSE(modules.isEmpty()) << "no standard modules in the source tree";
    for (const QString &name : modules)
      ASSERT_TRUE(QFile::copy(stdmib.filePath(name), programPath(QStringLiteral("stdmib/") + name)));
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

  QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
  }

  // A library file whose entries have these names and fields (description, units).
  struct Entry {
    QString name;
    QString description = {};
    QString units = {};
  };
  QString writeLibrary(const std::vector<Entry> &entries) {
    OidLibrary library;
    for (const Entry &e : entries) {
      auto *entry = new OidEntry;
      entry->name = e.name;
      entry->oid = QStringLiteral("1.3.6.1.4.1.99990.") + QString::number(library.count() + 1);
      entry->description = e.description;
      entry->units = e.units;
      // Only a custom unit keeps its text when the file is read back.
      if (!e.units.isEmpty()) entry->unitType = UnitType::Custom;
      library.add(entry);
    }
    const QString file = path(QStringLiteral("lib.vqlib"));
    library.saveToFile(file);
    return file;
  }

  void start(const QString &commandLineFile = {}) {
    m_window = std::make_unique<MainWindow>(ProgramFolder(path(QStringLiteral("program"))), *settings, dialogs,
                                      commandLineFile);
    m_window->resize(1100, 700);
    m_window->show();
    idle();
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
    for (int i = 0; i < m_window->document().library().count(); ++i) result << m_window->document().library().entry(i)->name;
    return result;
  }

  // The tree as "agent(group(entry entry) ...) ...".
  QString dumpTree() { return ::dumpTree(*model()); }

  ScriptedDialogs dialogs;
  std::unique_ptr<SettingsStore> settings;

private:
  QTemporaryDir m_dir;
  std::unique_ptr<MainWindow> m_window;
};
