#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "entrygeneration.h"
#include "lookupsync.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"
#include "qtprinters.h"

// An import over an in-memory folder tree: the program folder /prog with the project's
// stdmib/ modules, a user folder /u/ for the test's own modules.
class ImportFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const QDir stdmib(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
    for (const QString &name : stdmib.entryList(QDir::Files))
      files.setFile(QStringLiteral("/prog/stdmib/") + name, readSource(stdmib.filePath(name)));
  }

  static QString readSource(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
  }

  // A module importing the usual SMIv2 symbols, with `body` as its definitions.
  static QString module(const char *name, const char *body, const char *imports = "") {
    return QString::fromLatin1(name) +
           QStringLiteral(
               " DEFINITIONS ::= BEGIN\n"
               "IMPORTS\n"
               "    MODULE-IDENTITY, OBJECT-TYPE, Gauge32, Counter32, Integer32, enterprises\n"
               "        FROM SNMPv2-SMI\n"
               "    DisplayString\n"
               "        FROM SNMPv2-TC") +
           QString::fromLatin1(imports) + QStringLiteral(";\n") + QString::fromLatin1(body) +
           QStringLiteral("\nEND\n");
  }

  void put(const char *path, const QString &text) { files.setFile(QString::fromLatin1(path), text); }

  // Imports `path` into `library` with `observer`, keeping the statistics in `statistics`.
  bool import(const char *path, const char *user = "/u/", const char *std = "/prog/stdmib/") {
    ImportResult result = importMibFile(
        library, QString::fromLatin1(path),
        ImportFolders{QString::fromLatin1(user), QString::fromLatin1(std), {}}, session, observer, options);
    statistics = std::move(result.statistics);
    return result.complete;
  }

  const OidEntry *entryNamed(const QString &name) const {
    for (int i = 0; i < library.count(); ++i)
      if (library.entry(i)->name == name) return library.entry(i);
    return nullptr;
  }
  const OidEntry *entryWithOid(const char *oid) const {
    for (int i = 0; i < library.count(); ++i)
      if (library.entry(i)->oid == QLatin1String(oid)) return library.entry(i);
    return nullptr;
  }
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < library.count(); ++i) out.append(library.entry(i)->name);
    return out;
  }

  MemoryFileSource files;
  ImportSession session{ProgramFolder(QStringLiteral("/prog")), files};
  OidLibrary library;
  ImportObserver observer;
  ImportOptions options;        // of every import
  ImportStatistics statistics;  // of the last import
};
