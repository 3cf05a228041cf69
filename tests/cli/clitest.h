#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

#include "qtprinters.h"

// What one run of the built tolvane-cli left behind.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs `tolvane-cli COMMAND ARGS...` and waits for it.
inline Outcome runCli(const QString &command, const QStringList &args) {
  QProcess process;
  process.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), QStringList{command} + args);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// A test with a temporary folder to write its input files into.
class CliTest : public testing::Test {
protected:
  QString write(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};
