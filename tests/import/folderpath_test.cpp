/*
 * Tests two folder helpers. withTrailingSeparator appends a separator to a folder name unless a
 * slash or backslash already ends it, and maps an empty name by the caller's EmptyFolder rule.
 * extraMibFolders returns the named folders as given, then the folders listed in the MIBDIRS
 * environment variable, each with a trailing separator. The second test sets MIBDIRS and restores
 * it afterwards, so other tests in the same process see the environment unchanged.
 */
#include <gtest/gtest.h>

#include "filesource.h"
#include "folderpath.h"
#include "qtprinters.h"

namespace {

QString q(const char *s) {
  return QString::fromUtf8(s);
}

TEST(FolderPath, TrailingSeparatorIsAddedOnceAndEmptyNamesFollowTheCallersRule) {
  // A backslash at the end counts as a separator even when a slash is asked for, but one inside
  // the name does not. So "C:\\mibs" with '/' gives "C:\\mibs/".
  struct Case {
    const char *what;
    const char *folder;
    EmptyFolder empty;
    QChar separator;
    const char *expected;
  } cases[] = {
      {"a name gets a slash", "/u/mibs", EmptyFolder::Current, u'/', "/u/mibs/"},
      {"a slash at the end stays alone", "/u/mibs/", EmptyFolder::Current, u'/', "/u/mibs/"},
      {"so does a backslash", "C:\\mibs\\", EmptyFolder::Current, u'/', "C:\\mibs\\"},
      {"a backslash inside is not an end", "C:\\mibs", EmptyFolder::Current, u'/', "C:\\mibs/"},
      {"the root stays the root", "/", EmptyFolder::Root, u'/', "/"},
      {"a relative name", "mibs", EmptyFolder::Root, u'/', "mibs/"},
      {"the separator asked for is appended", "C:\\mibs", EmptyFolder::Root, u'\\', "C:\\mibs\\"},
      {"but never after a slash", "C:/mibs/", EmptyFolder::Root, u'\\', "C:/mibs/"},
      // The import's own folders: an empty user folder is the current folder.
      {"empty, current folder", "", EmptyFolder::Current, u'/', ""},
      // The command line's --mib-dir "" and a MIBDIRS "$HOME" without home: the root folder.
      {"empty, root folder", "", EmptyFolder::Root, u'/', "/"},
      {"empty, root folder on Windows", "", EmptyFolder::Root, u'\\', "\\"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(folderpath::withTrailingSeparator(q(c.folder), c.empty, c.separator), q(c.expected));
  }
}

TEST(FolderPath, ExtraFoldersAreTheNamedOnesThenNetSnmps) {
  MemoryFileSource files;
  // Both the value and whether the variable existed are kept. An unset MIBDIRS and an empty one
  // are restored in different ways at the end.
  const QByteArray saved = qgetenv("MIBDIRS");
  const bool wasSet = qEnvironmentVariableIsSet("MIBDIRS");
#ifdef Q_OS_WIN
  // The list separator follows the platform: a semicolon on Windows, a colon elsewhere.
  qputenv("MIBDIRS", "/n1;/n2");
#else
  qputenv("MIBDIRS", "/n1:/n2");
#endif
  // The named folders are taken as given: completing them is the import's part.
  EXPECT_EQ(folderpath::extraMibFolders({q("/x"), q(""), q("/n1/")}, files),
            (QStringList{q("/x"), q(""), q("/n1/"), q("/n1/"), q("/n2/")}));
  // An empty MIBDIRS adds no folders, so only the named one comes back.
  qputenv("MIBDIRS", "");
  EXPECT_EQ(folderpath::extraMibFolders({q("/x/")}, files), QStringList{q("/x/")});
  if (wasSet)
    qputenv("MIBDIRS", saved);
  else
    qunsetenv("MIBDIRS");
}

}  // namespace
