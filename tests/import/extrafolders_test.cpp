#include "importtestsupport.h"

#include <QRegularExpression>

#include "missingmoduleerror.h"

namespace {

QString q(const char *s) {
  return QString::fromUtf8(s);
}

class ExtraFolders : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    observer.onStatus = [this](const QString &s) { status.append(s); };
  }
  bool importWith(const char *path, const QStringList &extra) {
    status.clear();
    return importMibFile(library, q(path), ImportFolders{q("/u/"), q("/prog/stdmib/"), extra}, session,
                         observer)
        .complete;
  }
  QStringList loads() const { return status.filter(QRegularExpression(q("^Load: "))); }

  QStringList status;
};

// A module with one object under enterprises.<number>.
QString node(const char *name, int number) {
  const QString n = QString::number(number);
  return q(name) + q(" DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\nn") + n +
         q(" OBJECT IDENTIFIER ::= { enterprises ") + n + q(" }\nEND\n");
}

TEST_F(ExtraFolders, AreSearchedInOrderOnlyForModulesTheFirstTwoFoldersLack) {
  put("/u/MAIN-MIB.mib",
      module("MAIN-MIB", "", "\n    n1 FROM ALPHA-MIB n2 FROM BETA-MIB n3 FROM GAMMA-MIB n4 FROM DELTA-MIB"));
  // The user folder holds ALPHA-MIB only for the header scan of "*.txt", its last rule; the
  // standard folder holds BETA-MIB.
  put("/u/alpha.txt", node("ALPHA-MIB", 1));
  put("/prog/stdmib/BETA-MIB.mib", node("BETA-MIB", 2));
  // Every extra folder offers those under their first file name; loading one would fail.
  const QString broken = q("broken {");
  for (const char *folder : {"/x1/", "/x2/"})
    for (const char *name : {"ALPHA-MIB.mib", "BETA-MIB.mib", "SNMPv2-SMI.mib", "SNMPv2-TC.mib"})
      put(QByteArray(QByteArray(folder) + name).constData(), broken);
  // GAMMA-MIB: by header in the first extra folder, by name in the second; DELTA-MIB in the second.
  put("/x1/gamma.my", node("GAMMA-MIB", 3));
  put("/x2/GAMMA-MIB.mib", broken);
  put("/x2/DELTA-MIB.mib", node("DELTA-MIB", 4));

  // Folders given twice, or as the user folder, and without a trailing separator are all fine.
  ASSERT_TRUE(importWith("/u/MAIN-MIB.mib", {q("/x1"), q("/u/"), q("/x2/"), q("/x1/")}));
  EXPECT_EQ(loads(), (QStringList{q("Load: /u/MAIN-MIB.mib"), q("Load: /prog/stdmib/SNMPv2-SMI.mib"),
                                  q("Load: /prog/stdmib/SNMPv2-TC.mib"), q("Load: /u/alpha.txt"),
                                  q("Load: /prog/stdmib/BETA-MIB.mib"), q("Load: /x1/gamma.my"),
                                  q("Load: /x2/DELTA-MIB.mib")}));

  // A module that later reaches the user folder is taken from there by the next import.
  put("/u/DELTA-MIB.my", node("DELTA-MIB", 4));
  ASSERT_TRUE(importWith("/u/MAIN-MIB.mib", {q("/x1/"), q("/x2/")}));
  EXPECT_EQ(loads().last(), q("Load: /u/DELTA-MIB.my"));
}

TEST_F(ExtraFolders, AMissingModuleKeepsItsMessageAndNamesTheFoldersSearched) {
  put("/u/MAIN-MIB.mib", module("MAIN-MIB", "", "\n    a FROM NOWHERE-MIB"));
  put("/x1/other.mib", node("OTHER-MIB", 5));
  struct Case {
    const char *name;
    QStringList extra;
    QStringList searched;
  } cases[] = {
      {"the two folders alone", {}, {q("/u/"), q("/prog/stdmib/")}},
      {"extra folders, each once",
       {q("/x1/"), q("/prog/stdmib"), q("/x2"), q("/x1/")},
       {q("/u/"), q("/prog/stdmib/"), q("/x1/"), q("/x2/")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    try {
      importWith("/u/MAIN-MIB.mib", c.extra);
      ADD_FAILURE() << "no error";
    } catch (const MissingModuleError &e) {
      EXPECT_EQ(e.message(), q("Missing import module: NOWHERE-MIB"));
      EXPECT_EQ(e.fileName(), q("/u/MAIN-MIB.mib"));
      EXPECT_EQ(e.module(), q("NOWHERE-MIB"));
      EXPECT_EQ(e.searchedFolders(), c.searched);
    }
    // The log ends with the folders, one a line.
    QStringList expected{q("Folders searched for NOWHERE-MIB:")};
    for (const QString &folder : c.searched) expected.append(q("  ") + folder);
    EXPECT_EQ(status.mid(status.size() - expected.size()), expected);
  }
}

}  // namespace
