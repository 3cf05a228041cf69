/*
 * Tests the settings store, the folder list kept in it and the recent-file list read from it. Key
 * paths and value names are matched without regard to letter case. Each test writes through one
 * store inside an inner scope, then reads the same file through a second store, so the checks see
 * what was written to the file rather than the writer's own state. MIB folders are kept as one
 * value of the program's key, and the recent-file list takes only values short enough to be a
 * path.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "mibfoldersettings.h"
#include "recentfiles.h"
#include "settingsstore.h"

namespace {

// The two writes spell both the path and the value name differently. The reopened store holds one
// key whose value is the later text "/mibs2", so the second write updated the first value instead
// of adding a new one.
TEST(SettingsStore, KeyPathsAndValueNamesIgnoreLetterCase) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.ini"));
  {
    SettingsStore store(file);
    EXPECT_FALSE(store.keyExists(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane")));
    EXPECT_EQ(store.readValue(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane"), QStringLiteral("mibpath")),
              std::nullopt);
    ASSERT_TRUE(store.writeValue(QStringLiteral("\\software\\quandrel\\Tolvane"), QStringLiteral("mibpath"),
                                 QStringLiteral("/mibs")));
    // A second spelling finds the same key and value instead of making another.
    ASSERT_TRUE(store.writeValue(QStringLiteral("\\Software\\QUANDREL\\tolvane"), QStringLiteral("MibPath"),
                                 QStringLiteral("/mibs2")));
  }
  SettingsStore reopened(file);
  EXPECT_TRUE(reopened.keyExists(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane")));
  EXPECT_EQ(reopened.readValue(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane"), QStringLiteral("mibpath")),
            QStringLiteral("/mibs2"));
  // A key that exists without the value reads as an empty text, not as a missing key.
  EXPECT_EQ(reopened.readValue(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane"), QStringLiteral("oidpath")),
            QString());
  // A parent of a written key counts as existing, but a value name added as a last path part is
  // not a key.
  EXPECT_TRUE(reopened.keyExists(QStringLiteral("\\SOFTWARE\\Quandrel")));
  EXPECT_FALSE(reopened.keyExists(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane\\mibpath")));
}

TEST(SettingsStore, EnvironmentNamesTheSettingsFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("other.ini"));
  {
    SettingsStore store(file);
    ASSERT_TRUE(store.writeValue(QStringLiteral("\\a\\b"), QStringLiteral("v"), QStringLiteral("x")));
  }
  // The variable is set only around openDefault and removed right after, so it cannot reach later
  // tests in the same binary.
  qputenv("TOLVANE_SETTINGS", file.toLocal8Bit());
  const std::unique_ptr<SettingsStore> store = SettingsStore::openDefault();
  qunsetenv("TOLVANE_SETTINGS");
  EXPECT_EQ(store->location(), file);
  // The path and value name were written in lower case and are read here in upper case, so the
  // default-opened store follows the same case rule.
  EXPECT_EQ(store->readValue(QStringLiteral("\\A\\B"), QStringLiteral("V")), QStringLiteral("x"));
}

TEST(MibFolderSettings, ListRoundTripsAsOneValueOfTheProgramsKey) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.ini"));
  const QString key = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");
  // The folders hold a backslash, a space and an equals sign, so the round trip covers characters
  // beyond plain path letters.
  const QStringList folders{QStringLiteral("/a/"), QStringLiteral("C:\\b c\\"), QStringLiteral("/d=e/")};
  {
    SettingsStore store(file);
    EXPECT_EQ(readMibFolders(store), QStringList());
    // An existing key in another spelling receives the value.
    ASSERT_TRUE(store.writeValue(QStringLiteral("\\SOFTWARE\\QUANDREL\\TOLVANE"), QStringLiteral("mibpath"),
                                 QStringLiteral("/mibs/")));
    // The list is written into the key that already exists under another spelling, and its mibpath
    // value is checked as unchanged after reopening.
    ASSERT_TRUE(writeMibFolders(store, folders));
  }
  {
    SettingsStore store(file);
    EXPECT_EQ(readMibFolders(store), folders);
    // The list is one value, read here as MIBDIRS, with its items joined by ';': "/a/;C:\b
    // c\;/d=e/".
    EXPECT_EQ(store.readValue(key, QStringLiteral("MIBDIRS")), folders.join(u';'));
    EXPECT_EQ(store.readValue(key, QStringLiteral("mibpath")), QStringLiteral("/mibs/"));
    // Empty parts of a value written by hand are skipped.
    ASSERT_TRUE(store.writeValue(key, QStringLiteral("mibdirs"), QStringLiteral(";/a/;;/b/;")));
    // ";/a/;;/b/;" splits into five parts, three of them empty; dropping those leaves the two
    // folders.
    EXPECT_EQ(readMibFolders(store), (QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}));
    // An empty list reads back as an empty list after reopening, while mibpath is kept.
    ASSERT_TRUE(writeMibFolders(store, {}));
  }
  SettingsStore reopened(file);
  EXPECT_EQ(readMibFolders(reopened), QStringList());
  EXPECT_EQ(reopened.readValue(key, QStringLiteral("mibpath")), QStringLiteral("/mibs/"));
}

// The recent-file list reads its own values only, and drops a value longer than any path: a
// damaged settings file with a 10 MB entry must not reach the menu (it froze the window).
TEST(RecentFiles, ValuesLongerThanAnyPathAreIgnored) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.ini"));
  const QString key = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");
  // longest is exactly kMaxPathLength characters, a slash plus kMaxPathLength-1 letters.
  // recentfile3 is one character longer and is dropped, while recentfile4 is kept, so a value at
  // the limit still counts.
  const QString longest = u'/' + QString(RecentFiles::kMaxPathLength - 1, u'p');
  {
    SettingsStore store(file);
    // This value has 10,000,001 characters, far beyond the limit.
    ASSERT_TRUE(store.writeValue(key, QStringLiteral("recentfile1"), u'/' + QString(10'000'000, u'x')));
    ASSERT_TRUE(store.writeValue(key, QStringLiteral("recentfile2"), QStringLiteral("/b.vqlib")));
    ASSERT_TRUE(store.writeValue(key, QStringLiteral("recentfile3"), longest + u'p'));
    ASSERT_TRUE(store.writeValue(key, QStringLiteral("recentfile4"), longest));
    // recentfile9 has a normal length, yet it is missing from the expected result, so the list
    // does not read this far.
    ASSERT_TRUE(
        store.writeValue(key, QStringLiteral("recentfile9"), QStringLiteral("/beyond-the-list.vqlib")));
  }
  SettingsStore store(file);
  const RecentFiles recent(store, key);
  // The order follows the value numbers, 2 then 4; 1 and 3 are dropped for their length.
  EXPECT_EQ(recent.files(), (QStringList{QStringLiteral("/b.vqlib"), longest}));
}

}  // namespace
