#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "editorpanel.h"
#include "entryeditor.h"
#include "importfixtures.h"
#include "importlogwindow.h"
#include "importprogresswindow.h"
#include "linenumberview.h"
#include "mibimportcommand.h"
#include "parseerrordialog.h"
#include "searchdialog.h"
#include "testapplication.h"
#include "treesearch.h"
#include "vetoselectionmodel.h"
#include "windowtestfixture.h"

namespace {

using namespace importfixtures;

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// What the import's modal windows showed.
struct Shown {
  QString errorFile;
  QString errorMessage;
  int errorLine = 0;
  int activeLine = 0;
  bool progressHiddenForError = false;
  QStringList logTexts;
};

class ImportCommandTest : public WindowTest {
protected:
  // Answers the parse-error dialog with the given button and closes the log window, recording
  // both. The dialogs are shown modally for real and answered by clicks.
  void answerWith(const char *errorButton) {
    dialogs.onModal = [this, errorButton](QDialog &dialog) {
      dialog.setWindowModality(Qt::ApplicationModal);
      dialog.show();
      idle();
      if (auto *error = qobject_cast<ParseErrorDialog *>(&dialog)) {
        shown.errorFile = error->fileText();
        shown.errorMessage = error->errorText();
        shown.errorLine = error->lineText().toInt();
        shown.activeLine = error->view()->activeLine();
        shown.progressHiddenForError = !window().progressWindow()->isVisible();
        click(error, errorButton);
      } else if (auto *log = qobject_cast<ImportLogWindow *>(&dialog)) {
        shown.logTexts << log->text();
        click(log, "LogCloseButton");
      } else {
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
      }
      EXPECT_FALSE(dialog.isVisible());
    };
  }

  static void click(QDialog *dialog, const char *button) {
    auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  void importFiles(const QStringList &files) {
    dialogs.fileLists.push_back(files);
    trigger("importMibAction");
  }

  QStringList logLines(int index = -1) const {
    return shown.logTexts.value(index < 0 ? shown.logTexts.size() - 1 : index).split(u'\n');
  }

  Shown shown;
};

TEST_F(ImportCommandTest, RetryGoesOnWithTheNextFileAndCancelStopsTheImport) {
  struct Case {
    const char *button;
    bool cancelled;
  };
  for (const Case c : {Case{"RetryButton", false}, Case{"CancelImportButton", true}}) {
    SCOPED_TRACE(c.button);
    shown = {};
    const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
    const QString b = writeFile(QStringLiteral("mibs/B-MIB.mib"), kBrokenModule);
    const QString cFile = writeFile(QStringLiteral("mibs/C-MIB.mib"), module("C-MIB", "c", 99992));
    start();
    answerWith(c.button);
    importFiles({a, b, cFile});

    EXPECT_EQ(shown.errorFile, QDir::toNativeSeparators(b));
    EXPECT_EQ(shown.errorMessage, QStringLiteral("\"EXPORTS\", \"IMPORTS\" or assignment expected."));
    EXPECT_EQ(shown.errorLine, 5);
    EXPECT_EQ(shown.activeLine, 5);
    EXPECT_TRUE(shown.progressHiddenForError);
    ASSERT_EQ(shown.logTexts.size(), 1);
    const QStringList log = logLines();
    EXPECT_FALSE(window().progressWindow()->isVisible());
    EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);
    EXPECT_TRUE(window().document().isChanged());
    EXPECT_FALSE(window().importCommand().running());

    const qsizetype notice = log.indexOf(kFailureNotice);
    ASSERT_GE(notice, 1);
    EXPECT_EQ(log.at(notice - 1), QString());
    if (c.cancelled) {
      // The first file's entries; the third file is never read.
      EXPECT_EQ(names(), QStringList{QStringLiteral("A-MIB|astats|ain octets")});
      EXPECT_EQ(log.filter(QStringLiteral("Report for ")),
                QStringList{QStringLiteral("Report for ") + a + u':'});
      EXPECT_EQ(log.at(notice + 1), shown.errorMessage);
      EXPECT_EQ(log.at(notice + 2), QStringLiteral("Adding Importlog:"));
      EXPECT_TRUE(log.contains(QStringLiteral("MIB: A-MIB")));
      EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("C-MIB")));
    } else {
      EXPECT_EQ(names(), (QStringList{QStringLiteral("A-MIB|astats|ain octets"),
                                      QStringLiteral("C-MIB|cstats|cin octets")}));
      EXPECT_EQ(log.filter(QStringLiteral("Report for ")),
                (QStringList{QStringLiteral("Report for ") + a + u':',
                             QStringLiteral("Report for ") + cFile + u':'}));
      EXPECT_EQ(log.at(notice + 1), QStringLiteral("Adding Importlog:"));
      EXPECT_TRUE(log.contains(QStringLiteral("MIB: C-MIB")));
    }
    EXPECT_EQ(dumpTree().count(QStringLiteral("in octets")), c.cancelled ? 1 : 2);

    // Afterwards the log holds the status texts alone.
    trigger("showLogAction");
    EXPECT_TRUE(window().logWindow()->isVisible());
    const QString later = window().logWindow()->text();
    EXPECT_TRUE(later.split(u'\n').contains(QStringLiteral("MIB: A-MIB")));
    EXPECT_FALSE(later.contains(QStringLiteral("Import successful!")));
    EXPECT_FALSE(later.contains(QStringLiteral("Report for")));
    EXPECT_FALSE(later.contains(kFailureNotice));
    window().logWindow()->hide();
    TearDown();
  }
}

TEST_F(ImportCommandTest, SuccessShowsTheReportsStoresTheFolderAndShowsTheReplacingEntry) {
  const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
  const QString cFile = writeFile(QStringLiteral("mibs/C-MIB.mib"), module("C-MIB", "c", 99992));
  // The shown entry is the one the import replaces.
  start(writeLibrary({{QStringLiteral("A-MIB|astats|ain octets")}, {QStringLiteral("Z|z|z")}}));
  tree()->vetoSelection()->moveTo(model()->indexOfEntry(window().document().library().entry(0)));
  ASSERT_EQ(window().panel().mode(), EditorPanel::Mode::Entry);
  answerWith("");
  importFiles({a, cFile});

  const QStringList log = logLines();
  // A run of several files starts with its summary; the outcome follows.
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("Summary: 2 of 2 files imported, 0 failed, 0 skipped;")))
      << log[0].toStdString();
  const qsizetype outcome = log.indexOf(QStringLiteral("Import successful!"));
  ASSERT_GE(outcome, 1);
  EXPECT_EQ(log.mid(outcome, 4), (QStringList{QStringLiteral("Import successful!"), QString(), QString(),
                                              QStringLiteral("Report for ") + a + u':'}));
  EXPECT_EQ(log.filter(QStringLiteral("Report for ")).size(), 2);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Z|z|z"), QStringLiteral("A-MIB|astats|ain octets"),
                                  QStringLiteral("C-MIB|cstats|cin octets")}));
  // The shown entry was discarded: its node's place and the panel go to the entry that replaced it.
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Entry);
  EXPECT_EQ(window().panel().entry(), window().document().library().entry(1));
  EXPECT_EQ(tree()->selectedNode(), model()->indexOfEntry(window().document().library().entry(1)));
  EXPECT_EQ(window().progressWindow()->windowTitle(), QStringLiteral("Importing C-MIB.mib"));

  const QString folder = QDir::toNativeSeparators(QFileInfo(a).absolutePath()) + QDir::separator();
  EXPECT_EQ(window().fileChooser().mibFolder(), folder);
  EXPECT_EQ(settings->readValue(QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane"), QStringLiteral("mibpath")),
            folder);
  // The next import starts in that folder; cancelling it changes nothing.
  window().document().setChanged(false);
  importFiles({});
  EXPECT_EQ(dialogs.fileRequests.back().folder, folder);
  EXPECT_FALSE(window().document().isChanged());
  EXPECT_EQ(shown.logTexts.size(), 1);
}

TEST_F(ImportCommandTest, AMissingModuleIsShownWhereItIsImported) {
  // The chosen file's own import, and the import of a module it needs.
  const QByteArray missing = "\n  Nothing FROM NOPE-MIB";
  struct Case {
    const char *name;
    QByteArray chosen;
    QByteArray helper;
    const char *errorFile;
  };
  const Case cases[] = {
      {"in the chosen file", module("A-MIB", "a", 99991, missing), {}, "mibs/A-MIB.mib"},
      {"in an imported module", module("A-MIB", "a", 99991, "\n  hStats FROM H-MIB"),
       module("H-MIB", "h", 99994, missing), "mibs/H-MIB.mib"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    shown = {};
    const QString chosen = writeFile(QStringLiteral("mibs/A-MIB.mib"), c.chosen);
    if (!c.helper.isEmpty()) writeFile(QStringLiteral("mibs/H-MIB.mib"), c.helper);
    start();
    answerWith("CancelImportButton");
    importFiles({chosen});
    EXPECT_EQ(shown.errorFile, QDir::toNativeSeparators(path(QString::fromLatin1(c.errorFile))));
    EXPECT_EQ(shown.errorMessage, QStringLiteral("Missing import module: NOPE-MIB"));
    // "  Nothing FROM NOPE-MIB" is line 4.
    EXPECT_EQ(shown.errorLine, 4);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Missing import module: NOPE-MIB")));
    EXPECT_TRUE(names().isEmpty());
    TearDown();
  }
}

TEST_F(ImportCommandTest, WithoutTheStandardFolderTheFirstFileFailsAndTheRestIsSkipped) {
  const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
  const QString cFile = writeFile(QStringLiteral("mibs/C-MIB.mib"), module("C-MIB", "c", 99992));
  ASSERT_TRUE(QDir(programPath(QStringLiteral("stdmib"))).removeRecursively());
  start();
  answerWith("");
  // The progress window stays on top of everything: it must not cover the warning.
  std::vector<bool> progressShownAtMessage;
  dialogs.onMessage = [&](const ScriptedDialogs::Message &) {
    progressShownAtMessage.push_back(window().progressWindow()->isVisible());
  };
  importFiles({a, cFile});

  EXPECT_EQ(progressShownAtMessage, std::vector<bool>{false});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Missing directory with standard mib files: ") +
                                          QDir::toNativeSeparators(programPath(QStringLiteral("stdmib/"))));
  // The unreadable standard module ends the command: no report, the error's message, no second file.
  const QStringList log = logLines();
  ASSERT_GE(log.size(), 4);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("Summary: 0 of 2 files imported, 1 failed, 0 skipped;")))
      << log[0].toStdString();
  const qsizetype notice = log.indexOf(kFailureNotice);
  ASSERT_GE(notice, 1);
  ASSERT_GE(log.size(), notice + 3);
  EXPECT_EQ(log.at(notice - 1), QString());
  EXPECT_TRUE(log.at(notice + 1).contains(QStringLiteral("QUANDREL-STANDARD-MIB.mib")))
      << log.at(notice + 1).toStdString();
  EXPECT_EQ(log.at(notice + 2), QStringLiteral("Adding Importlog:"));
  EXPECT_TRUE(log.filter(QStringLiteral("Report for ")).isEmpty());
  EXPECT_TRUE(shown.errorFile.isEmpty());
  EXPECT_TRUE(names().isEmpty());
  EXPECT_TRUE(window().document().isChanged());
}

// The history stays still while an import writes the library: Undo is off until the import is
// over, then it takes the import back.
TEST_F(ImportCommandTest, UndoWaitsUntilTheImportIsOver) {
  const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
  startWith({{QStringLiteral("Z|z|first")}, {QStringLiteral("Z|z|second")}});
  trigger("deleteAction");  // the agent node is selected: a step to undo
  ASSERT_TRUE(action("undoAction")->isEnabled());
  std::optional<bool> undoWhileRunning;
  dialogs.onModal = [&](QDialog &dialog) {
    // The log window ends the import.
    ASSERT_NE(qobject_cast<ImportLogWindow *>(&dialog), nullptr);
    undoWhileRunning = action("undoAction")->isEnabled();
  };
  importFiles({a});
  EXPECT_EQ(undoWhileRunning, false);
  EXPECT_EQ(names(), QStringList{QStringLiteral("A-MIB|astats|ain octets")});
  EXPECT_TRUE(action("undoAction")->isEnabled());
  EXPECT_EQ(action("undoAction")->text(), QStringLiteral("&Undo Import MIB File"));
  trigger("undoAction");
  EXPECT_EQ(names(), QStringList());
}

// As a file manager starts the program: a library and MIB files on the command line. The
// library opens first, then the MIB files are imported into it.
TEST_F(ImportCommandTest, MibFilesNamedAtStartAreImportedIntoTheLibraryNamedThere) {
  const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
  answerWith("RetryButton");
  startWith({{QStringLiteral("Z|z|kept")}});
  window().importFilesAtStart({a});
  idle();
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Z|z|kept"), QStringLiteral("A-MIB|astats|ain octets")}));
  EXPECT_EQ(shown.logTexts.size(), 1);
  EXPECT_TRUE(window().document().isChanged());
}

TEST_F(ImportCommandTest, TheLogIsSavedInTheLogsFolderUnderTheProposedName) {
  const QString a = writeFile(QStringLiteral("mibs/A-MIB.mib"), module("A-MIB", "a", 99991));
  start();
  window().logWindow()->setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)); });
  const QString proposed = programPath(QStringLiteral("logs/MIB-Import-20260304-070809"));
  dialogs.files.push_back(proposed);
  QString saved, note;
  dialogs.onModal = [&](QDialog &dialog) {
    auto *log = qobject_cast<ImportLogWindow *>(&dialog);
    ASSERT_NE(log, nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("LogSaveButton")), Qt::LeftButton);
    saved = log->text();
    note = log->savedNote();
    log->accept();
  };
  importFiles({a});

  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  const FileDialogRequest &request = dialogs.fileRequests.back();
  EXPECT_EQ(QFileInfo(request.folder), QFileInfo(programPath(QStringLiteral("logs"))));
  EXPECT_TRUE(QFileInfo(request.folder).isDir());
  EXPECT_EQ(QFileInfo(request.fileName).fileName(), QStringLiteral("MIB-Import-20260304-070809"));
  EXPECT_EQ(request.filter, QStringLiteral("Tolvane log files (*.log)"));
  QFile file(proposed + QStringLiteral(".log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.startsWith(QStringLiteral("Import successful!")));
  EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), saved + u'\n');
  EXPECT_EQ(note, QStringLiteral("Saved to ") + QDir::toNativeSeparators(proposed + QStringLiteral(".log")));
}

// A real vendor file of about a thousand entries: the progress window repaints while it runs,
// and keys and clicks meanwhile run no command, neither then nor afterwards.
TEST_F(ImportCommandTest, ALargeImportRepaintsAndIgnoresInput) {
  const QString big = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco/AIRESPACE-WIRELESS-MIB.my");
  if (!QFileInfo::exists(big)) GTEST_SKIP() << "no shared MIB files";
  // A first import, which reads the module headers of the whole folder: with the module index of
  // an earlier run it would be over in too few rounds to send input in between.
  const QByteArray cacheBefore = qgetenv("TOLVANE_CACHE_DIR");
  qputenv("TOLVANE_CACHE_DIR", QFile::encodeName(path(QStringLiteral("fresh-cache"))));
  start(writeLibrary({{QStringLiteral("Z|z|first")}, {QStringLiteral("Z|z|second")}}));
  window().searchDialog()->findEdit()->setText(QStringLiteral("first"));
  const QModelIndex first = model()->index(0, 0);
  ASSERT_EQ(tree()->selectedNode(), first);

  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  auto *label = window().progressWindow()->findChild<QLabel *>(QStringLiteral("ProgressLabel"));
  ASSERT_NE(label, nullptr);
  label->installEventFilter(&counter);

  int rounds = 0;
  bool injected = false;
  int injectedInRound = 0;
  QModelIndex selectedMeanwhile;
  QModelIndex foundMeanwhile;
  // Events are handled in rounds while the import runs: input arrives in one, the next shows
  // whether it ran.
  QObject::connect(window().progressWindow(), &ImportProgressWindow::eventsProcessed, [&] {
    ++rounds;
    if (rounds < 2) return;
    if (!injected) {
      // Keys reach shortcuts only in the active window; activation may take a round or more on
      // a busy machine.
      if (QApplication::activeWindow() != &window()) {
        // The progress window takes activation whenever it shows; set it back at once.
        QApplication::setActiveWindow(&window());
        if (QApplication::activeWindow() != &window()) return;
      }
      injected = true;
      injectedInRound = rounds;
      // F3 (Find Next) and Ctrl+F (Find...) sent and queued, a click on another node.
      QTest::keyClick(tree(), Qt::Key_F3);
      QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);
      QCoreApplication::postEvent(tree(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier));
      QCoreApplication::postEvent(tree(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier));
      tree()->expandAll();
      const QModelIndex other = model()->index(1, 0, model()->index(0, 0, first));
      QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(other).center());
    } else if (rounds == injectedInRound + 1) {
      selectedMeanwhile = tree()->selectedNode();
      foundMeanwhile = window().search().position();
    }
  });
  answerWith("");
  const int reportsBefore = window().progressWindow()->reportCount();
  importFiles({big});
  qputenv("TOLVANE_CACHE_DIR", cacheBefore);

  ASSERT_TRUE(injected);
  EXPECT_EQ(selectedMeanwhile, first);
  EXPECT_FALSE(foundMeanwhile.isValid());
  EXPECT_GT(window().progressWindow()->reportCount() - reportsBefore, 1000);
  EXPECT_GT(rounds, injectedInRound);  // a round after the input showed what it did
  EXPECT_GE(counter.paints, 2);
  EXPECT_GT(window().document().library().count(), 900);
  ASSERT_EQ(shown.logTexts.size(), 1);
  EXPECT_TRUE(shown.logTexts[0].startsWith(QStringLiteral("Import successful!")));
  // Neither the search nor its dialog ran, then or afterwards.
  EXPECT_EQ(dialogs.modalRuns, 1);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(window().search().position().isValid());

  // Input reaches the commands again once the import is over.
  window().activateWindow();
  idle();
  QTest::keyClick(tree(), Qt::Key_F3);
  idle();
  ASSERT_TRUE(window().search().position().isValid());
  EXPECT_EQ(model()->caption(window().search().position()), QStringLiteral("first"));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
