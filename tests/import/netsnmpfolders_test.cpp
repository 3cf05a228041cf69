/*
 * Checks how MIB search folders are built from a MIBDIRS-style value. foldersOfMibDirs splits the
 * value on a given separator and places the results against a list of default folders and a home
 * folder. netSnmpMibFolders takes its defaults from a well-known list, keeping only the folders an
 * existence test accepts. The last test drives the overload that reads the process environment and
 * a file source, and it puts the variable back afterwards.
 */
#include <gtest/gtest.h>

#include "filesource.h"
#include "netsnmpfolders.h"
#include "qtprinters.h"

namespace {

// Converts UTF-8 literals so that the cases below stay short.
QString q(const char *s) {
  return QString::fromUtf8(s);
}

QStringList list(std::initializer_list<const char *> items) {
  QStringList out;
  for (const char *item : items) out.append(q(item));
  return out;
}

// A folder that does not already end in '/' or '\' gains a '/'. $HOME is replaced wherever it
// appears, so '/x/$HOME' becomes '/x//home/me/'.
TEST(MibDirs, ReadsNetSnmpSyntax) {
  const QStringList defaults = list({"/d1/", "/d2/"});
  struct Case {
    const char *value;
    QChar separator;
    QStringList expected;
  } cases[] = {
      {"/a:/b/", u':', list({"/a/", "/b/"})},                  // replaces the defaults
      {"+/a:/b", u':', list({"/d1/", "/d2/", "/a/", "/b/"})},  // "+" adds after them
      {"-/a:/b", u':', list({"/a/", "/b/", "/d1/", "/d2/"})},  // "-" adds before them
      {"", u':', {}},                                          // empty: no folder at all
      {"+", u':', list({"/d1/", "/d2/"})},
      {"::/a:::/b:", u':', list({"/a/", "/b/"})},  // empty parts are skipped
      {"$HOME/mibs:/x/$HOME", u':', list({"/home/me/mibs/", "/x//home/me/"})},
      {"+/a:/d1:/a/", u':', list({"/d1/", "/d2/", "/a/"})},  // each folder once, at its first place
      {"-/d2", u':', list({"/d2/", "/d1/"})},
      {"C:\\mibs\\;D:\\more", u';', list({"C:\\mibs\\", "D:\\more/"})},  // the Windows separator
      {"/a;b:/c", u':', list({"/a;b/", "/c/"})},
  };
  for (const Case &c : cases)
    EXPECT_EQ(foldersOfMibDirs(q(c.value), defaults, q("/home/me"), c.separator), c.expected) << c.value;
}

TEST(MibDirs, DefaultsAreTheExistingWellKnownFolders) {
  const QStringList wellKnown =
      list({"/home/me/.snmp/mibs/", "/usr/share/snmp/mibs/", "/usr/share/mibs/ietf/", "/usr/share/mibs/iana/",
            "/usr/share/mibs/irtf/", "/usr/share/mibs/site/", "/var/lib/mibs/ietf/", "/var/lib/mibs/iana/"});
  const auto all = [](const QString &) { return true; };
  EXPECT_EQ(netSnmpMibFolders(std::nullopt, q("/home/me"), all), wellKnown);
  // With no home folder, the per-user entry, which is first in the list, is dropped.
  EXPECT_EQ(netSnmpMibFolders(std::nullopt, QString(), all), wellKnown.mid(1));

  // Only existing ones are kept, and only of the defaults: a folder MIBDIRS names stays.
  const QStringList present = list({"/usr/share/snmp/mibs/", "/var/lib/mibs/iana/"});
  const auto some = [&](const QString &folder) { return present.contains(folder); };
  EXPECT_EQ(netSnmpMibFolders(std::nullopt, q("/home/me"), some), present);
  // Existence filtering applies only to the defaults, so '/mine/' stays even though `some` rejects
  // it.
  EXPECT_EQ(netSnmpMibFolders(q("+/mine"), q("/home/me"), some), present + list({"/mine/"}));
  EXPECT_EQ(netSnmpMibFolders(q("-/mine"), q("/home/me"), some), list({"/mine/"}) + present);
  EXPECT_EQ(netSnmpMibFolders(q("/mine"), q("/home/me"), some), list({"/mine/"}));
  EXPECT_EQ(netSnmpMibFolders(q(""), q("/home/me"), some), QStringList());
}

TEST(MibDirs, ProcessEnvironmentIsRead) {
  MemoryFileSource files;
  // The value is saved here and restored at the end if it was set, so the test leaves the
  // environment as it found it.
  const QByteArray saved = qgetenv("MIBDIRS");
  const bool wasSet = qEnvironmentVariableIsSet("MIBDIRS");
#ifdef Q_OS_WIN
  qputenv("MIBDIRS", "/one;/two");
#else
  qputenv("MIBDIRS", "/one:/two");
#endif
  EXPECT_EQ(netSnmpMibFolders(files), list({"/one/", "/two/"}));
  qputenv("MIBDIRS", "");
  EXPECT_EQ(netSnmpMibFolders(files), QStringList());
  // Unset: the well-known folders that exist, here none in the empty file source.
  qunsetenv("MIBDIRS");
  EXPECT_EQ(netSnmpMibFolders(files), QStringList());
  // One file under a well-known folder makes that folder, and no other, appear.
  files.setFile(q("/usr/share/snmp/mibs/X.txt"), q("x"));
  EXPECT_EQ(netSnmpMibFolders(files), list({"/usr/share/snmp/mibs/"}));
  if (wasSet) qputenv("MIBDIRS", saved);
}

}  // namespace
