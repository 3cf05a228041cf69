#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "programfolder.h"
#include "qtprinters.h"

namespace {

// The layouts an executable finds itself in: a build tree (stdmib/ beside it), an installation
// (bin/ and share/tolvane/stdmib/ under one prefix), and a folder with neither.
TEST(ProgramFolderTest, FindsTheProgramFilesBesideTheExecutableOrUnderTheInstallationPrefix) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString build = root.filePath(QStringLiteral("build/bin"));
  const QString prefix = root.filePath(QStringLiteral("usr"));
  const QString bare = root.filePath(QStringLiteral("bare/bin"));
  ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/stdmib")));
  ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
  ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/tolvane/stdmib")));
  ASSERT_TRUE(QDir().mkpath(bare));
  const QString userData = root.filePath(QStringLiteral("data"));

  const ProgramFolder inBuildTree = ProgramFolder::forExecutable(build);
  EXPECT_EQ(inBuildTree.root(), build);
  EXPECT_FALSE(inBuildTree.isInstalled());
  EXPECT_EQ(inBuildTree.writableLogsDir(userData), build + QStringLiteral("/logs"));

  // The installation's files belong to the package: logs go to the user's data folder even for
  // a user who could write there.
  const ProgramFolder installed = ProgramFolder::forExecutable(prefix + QStringLiteral("/bin"));
  EXPECT_EQ(installed.root(), prefix + QStringLiteral("/share/tolvane"));
  EXPECT_TRUE(installed.isInstalled());
  EXPECT_EQ(installed.stdmibDir(), prefix + QStringLiteral("/share/tolvane/stdmib"));
  EXPECT_EQ(installed.writableLogsDir(userData), userData + QStringLiteral("/logs"));

  const ProgramFolder neither = ProgramFolder::forExecutable(bare);
  EXPECT_EQ(neither.root(), bare);
  EXPECT_FALSE(neither.isInstalled());
}

}  // namespace
