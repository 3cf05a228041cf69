/*
 * Checks the import option that reads UNITS clauses, driven through the main window: where it sits
 * in the File menu, that it starts off, that it persists across restarts, and what units, unit
 * type and scale an imported entry gets with it off and on. The fixture runs each import through
 * the File menu action until its log window. It then looks up the imported entry by OID in the
 * document's library.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "importlogwindow.h"
#include "importoptionsettings.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

class ImportOptionsTest : public WindowTest {
protected:
  // Imports `file` through File > Import MIB File..., closing the log window it ends with.
  void importFile(const QString &file) {
    // The log window is the only modal window an import without errors should show; any other
    // dialog fails the test.
    dialogs.onModal = [](QDialog &dialog) {
      EXPECT_NE(qobject_cast<ImportLogWindow *>(&dialog), nullptr) << dialog.objectName().toStdString();
    };
    dialogs.fileLists.push_back({file});
    trigger("importMibAction");
    // Cleared so this expectation does not apply to dialogs shown by later steps.
    dialogs.onModal = nullptr;
  }
  // Linear scan of the library: returns the first entry whose OID matches exactly, or null when
  // none does.
  const OidEntry *entryWithOid(const QString &oid) {
    const OidLibrary &library = window().document().library();
    for (int i = 0; i < library.count(); ++i)
      if (library.entry(i)->oid == oid) return library.entry(i);
    return nullptr;
  }
};

// The option sits in the File menu right after the import, is off until the user turns it on,
// is remembered across runs, and the import reads UNITS clauses exactly while it is on.
TEST_F(ImportOptionsTest, UnitsFromTheUnitsClauseIsAnImportOptionRememberedInTheSettings) {
  const QString mib = writeFile(
      QStringLiteral("mibs/TEMP-MIB.mib"),
      "TEMP-MIB DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
      "temp OBJECT IDENTIFIER ::= { enterprises 4711 }\n"
      "tempInlet OBJECT-TYPE SYNTAX Integer32 UNITS \"0.1 degrees Celsius\"\n"
      "  MAX-ACCESS read-only STATUS current DESCRIPTION \"d\" ::= { temp 1 }\nEND\n");
  // enterprises 4711, object 1, with the instance suffix .0 that the entry is expected to carry.
  const QString oid = QStringLiteral("1.3.6.1.4.1.4711.1.0");
  start();
  QAction *option = action("unitsFromClauseAction");
  ASSERT_TRUE(option->isCheckable());
  EXPECT_FALSE(option->isChecked());
  const QList<QAction *> file = window().menuBar()->actions().at(0)->menu()->actions();
  // The option must come directly after the import action in the first menu.
  EXPECT_EQ(file.indexOf(option), file.indexOf(action("importMibAction")) + 1);

  importFile(mib);
  const OidEntry *plain = entryWithOid(oid);
  ASSERT_NE(plain, nullptr) << names().join(u'\n').toStdString();
  // With the option off the UNITS clause is ignored, and the entry keeps units "#" and scale "1".
  EXPECT_EQ(plain->units, QStringLiteral("#"));
  EXPECT_EQ(plain->scale, QStringLiteral("1"));

  option->trigger();
  EXPECT_TRUE(option->isChecked());
  EXPECT_TRUE(readImportOptions(*settings).unitsFromClause);
  // restart rebuilds the window from the stored settings, so the action is looked up again below.
  restart();
  option = action("unitsFromClauseAction");
  EXPECT_TRUE(option->isChecked());
  importFile(mib);
  const OidEntry *read = entryWithOid(oid);
  ASSERT_NE(read, nullptr) << names().join(u'\n').toStdString();
  EXPECT_EQ(read->units, QStringLiteral("degrees Celsius"));
  EXPECT_EQ(read->unitType, UnitType::Custom);
  // From "0.1 degrees Celsius" the factor becomes the scale text "10" with scaleMultiply false,
  // and the remaining words become custom units.
  EXPECT_EQ(read->scale, QStringLiteral("10"));
  EXPECT_FALSE(read->scaleMultiply);

  // Turning the option off must be stored too, not just left at the default.
  option->trigger();
  restart();
  EXPECT_FALSE(action("unitsFromClauseAction")->isChecked());
  EXPECT_FALSE(readImportOptions(*settings).unitsFromClause);
}

}  // namespace
