#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "importfixtures.h"
#include "importlogwindow.h"
#include "importprogresswindow.h"
#include "mibimportcommand.h"
#include "parseerrordialog.h"
#include "testapplication.h"
#include "windowtestfixture.h"

// Importing many files at once: the progress window counts them and can cancel the run, a failure
// can be skipped for the rest of the run, and the log starts with what the run came to.

namespace {

using namespace importfixtures;

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

class BulkImportTest : public WindowTest {
protected:
  // Answers each parse-error dialog with the next button of `errorButtons` and closes the log,
  // recording what they showed.
  void answer(QStringList errorButtons) {
    dialogs.onModal = [this, errorButtons](QDialog &dialog) mutable {
      dialog.setWindowModality(Qt::ApplicationModal);
      dialog.show();
      idle();
      if (auto *error = qobject_cast<ParseErrorDialog *>(&dialog)) {
        errorFiles << QFileInfo(error->fileText()).fileName();
        ASSERT_FALSE(errorButtons.isEmpty()) << "unexpected error in " << error->fileText().toStdString();
        click(error, errorButtons.takeFirst());
      } else if (auto *log = qobject_cast<ImportLogWindow *>(&dialog)) {
        logText = log->text();
        click(log, QStringLiteral("LogCloseButton"));
      }
    };
  }

  static void click(QWidget *dialog, const QString &button) {
    auto *b = dialog->findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Records the progress window's counter and caption whenever it shows a report.
  void watchProgress(const std::function<void()> &onReport = {}) {
    ImportProgressWindow *progress = window().progressWindow();
    QObject::connect(progress, &ImportProgressWindow::eventsProcessed, progress, [this, progress, onReport] {
      const QString counter = progress->fileCounterText();
      if (!counter.isEmpty() && !counters.contains(counter)) counters << counter;
      if (!captions.contains(progress->windowTitle())) captions << progress->windowTitle();
      if (onReport) onReport();
    });
  }

  void importFiles(const QStringList &files) {
    dialogs.fileLists.push_back(files);
    trigger("importMibAction");
  }

  QStringList errorFiles;
  QStringList counters;
  QStringList captions;
  QString logText;
};

TEST_F(BulkImportTest, AFailureSkippedForTheRunIsNotAskedAgainAndTheLogLeadsWithASummary) {
  const QString longName = QStringLiteral("CISCO-A-VERY-LONG-MODULE-NAME-THAT-NEVER-FITS-A-TITLE-BAR-MIB.my");
  const QStringList files = {
      writeFile(QStringLiteral("mibs/") + longName, module("A-MIB", "a", 99991)),
      writeFile(QStringLiteral("mibs/B-MIB.mib"), module("B-MIB", "b", 99992, " thing FROM GONE-MIB")),
      writeFile(QStringLiteral("mibs/C-MIB.mib"), module("C-MIB", "c", 99993, " thing FROM GONE-MIB")),
      writeFile(QStringLiteral("mibs/D-MIB.mib"), kBrokenModule),
      writeFile(QStringLiteral("mibs/E-MIB.mib"), module("E-MIB", "e", 99995, " thing FROM GONE-MIB")),
      writeFile(QStringLiteral("mibs/F-MIB.mib"), module("F-MIB", "f", 99996)),
  };
  start();
  watchProgress();
  answer({QStringLiteral("SkipAllButton"), QStringLiteral("RetryButton")});
  importFiles(files);

  // The missing module is asked about once; the syntax error, a failure of another kind, too.
  EXPECT_EQ(errorFiles, (QStringList{"B-MIB.mib", "D-MIB.mib"}));
  EXPECT_EQ(names(), (QStringList{"A-MIB|astats|ain octets", "F-MIB|fstats|fin octets"}));
  // Every file that reports progress shows its number (the broken file fails before any report).
  QStringList expectedCounters;
  for (int n : {1, 2, 3, 5, 6}) expectedCounters << QStringLiteral("File %1 of 6").arg(n);
  EXPECT_EQ(counters, expectedCounters);

  const QStringList log = logText.split(u'\n');
  ASSERT_GE(log.size(), 6);
  EXPECT_EQ(log[0], QStringLiteral("Summary: 2 of 6 files imported, 2 failed, 2 skipped; 2 entries added."));
  EXPECT_EQ(log[1], QStringLiteral("Files that failed or were skipped:"));
  EXPECT_TRUE(log[2].startsWith(QStringLiteral("  B-MIB.mib: Missing import module: GONE-MIB")))
      << log[2].toStdString();
  EXPECT_TRUE(log[3].startsWith(QStringLiteral("  C-MIB.mib: Missing import module: GONE-MIB")));
  EXPECT_TRUE(log[3].endsWith(QStringLiteral("(skipped)")));
  EXPECT_TRUE(log[4].startsWith(QStringLiteral("  D-MIB.mib: ")));
  EXPECT_TRUE(log[5].startsWith(QStringLiteral("  E-MIB.mib: ")));
  EXPECT_TRUE(log.contains(kFailureNotice));
  // The log opens at its summary.
  EXPECT_EQ(window().logWindow()->memo()->textCursor().position(), 0);

  // The caption names the long file by its start and its end, within the window's width.
  const QString *longCaption = nullptr;
  for (const QString &caption : std::as_const(captions)) {
    if (caption.startsWith(QStringLiteral("Importing CISCO-A"))) longCaption = &caption;
  }
  ASSERT_NE(longCaption, nullptr) << captions.join(u',').toStdString();
  EXPECT_TRUE(longCaption->endsWith(QStringLiteral("-MIB.my"))) << longCaption->toStdString();
  EXPECT_LT(QFontMetrics(window().progressWindow()->font()).horizontalAdvance(*longCaption),
            window().progressWindow()->width());
}

TEST_F(BulkImportTest, CancelInTheProgressWindowEndsTheImportAfterTheFileItReads) {
  QStringList files;
  for (int i = 0; i < 4; ++i) {
    const QByteArray name = "M" + QByteArray::number(i) + "-MIB";
    files << writeFile(QStringLiteral("mibs/%1.mib").arg(QString::fromLatin1(name)),
                       module(name, "m" + QByteArray::number(i), 99991 + i));
  }
  start();
  bool clicked = false;
  watchProgress([&] {
    ImportProgressWindow *progress = window().progressWindow();
    if (clicked || progress->fileCounterText() != QStringLiteral("File 2 of 4")) return;
    clicked = true;
    // A real click, delivered while the import guards the other windows against input.
    click(progress, QStringLiteral("ProgressCancelButton"));
  });
  answer({});
  importFiles(files);

  ASSERT_TRUE(clicked);
  EXPECT_EQ(names(), (QStringList{"M0-MIB|m0stats|m0in octets", "M1-MIB|m1stats|m1in octets"}));
  EXPECT_FALSE(counters.contains(QStringLiteral("File 3 of 4")));
  EXPECT_FALSE(window().progressWindow()->isVisible());
  EXPECT_FALSE(window().importCommand().running());
  const QStringList log = logText.split(u'\n');
  ASSERT_GE(log.size(), 3);
  EXPECT_EQ(log[0], QStringLiteral("Summary: 2 of 4 files imported, 0 failed, 0 skipped; 2 entries added."));
  EXPECT_EQ(log[1], QStringLiteral("2 files were not read: the import ended early."));
  // As Cancel in the parse-error dialog ends an import: the notice, then why.
  const qsizetype notice = log.indexOf(kFailureNotice);
  ASSERT_GE(notice, 0);
  EXPECT_EQ(log.value(notice + 1), QStringLiteral("The import was cancelled before file 3 of 4."));

  // The next import starts afresh, without Cancel pressed.
  counters.clear();
  importFiles({files[2]});
  EXPECT_EQ(window().document().library().count(), 3);
  EXPECT_TRUE(logText.startsWith(QStringLiteral("Import successful!")));
}

}  // namespace
