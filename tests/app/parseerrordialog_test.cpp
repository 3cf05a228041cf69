#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "linenumberview.h"
#include "parseerrordialog.h"
#include "testapplication.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The dialog over a file of numbered comment lines: the error line becomes the active line with
// the caret at its start and, from line 12 on, the tenth line shown.
TEST(ParseErrorDialog, ShowsTheErrorLineAsTheTenthVisibleLine) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char *name;
    int lines;
    int errorLine;  // 0: a position past the end of the text
    int expectedLine;
    int firstVisible;
    QByteArray lineBreak = "\n";
    int separatorLine = 0;  // a line that holds U+2029, which must not start a new line
  };
  const Case cases[] = {
      {"near the top", 300, 5, 5, 1},
      {"line 11 is not scrolled", 300, 11, 11, 1},
      {"line 12", 300, 12, 12, 3},
      {"line 200", 300, 200, 200, 191},
      {"past the end", 5, 0, 5, 1},
      {"CR line breaks", 300, 200, 200, 191, "\r"},
      {"paragraph separator in a line", 300, 200, 200, 191, "\r\n", 150},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes;
    qsizetype position = 0;
    qsizetype loaded = 0;  // length of the text as loaded, lines ended with CR LF
    for (int line = 1; line <= c.lines; ++line) {
      if (line == c.errorLine) position = loaded + 1;
      QByteArray text = "-- line " + QByteArray::number(line);
      if (line == c.separatorLine) text += "\xE2\x80\xA9 same line";
      bytes += text + c.lineBreak;
      loaded += QString::fromUtf8(text).size() + 2;
    }
    if (c.errorLine == 0) position = loaded + 5;
    const QString file = dir.filePath(QStringLiteral("numbered.mib"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    ParseErrorDialog dialog;
    dialog.setError(file, QStringLiteral("Identifier or Type expected."), position);
    dialog.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parse Error"));
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Identifier or Type expected."));
    EXPECT_EQ(dialog.lineText(), QString::number(c.expectedLine));
    LineNumberView *view = dialog.view();
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->blockCount(), c.lines);
    EXPECT_EQ(view->activeLine(), c.expectedLine);
    EXPECT_EQ(view->textCursor().blockNumber() + 1, c.expectedLine);
    EXPECT_EQ(view->textCursor().positionInBlock(), 0);
    EXPECT_EQ(view->textCursor().block().text(),
              QStringLiteral("-- line ") + QString::number(c.expectedLine));
    EXPECT_EQ(view->firstVisibleLine(), c.firstVisible);
    EXPECT_EQ(view->fontMetrics().horizontalAdvance(u'i'), view->fontMetrics().horizontalAdvance(u'W'));
    EXPECT_GE(view->gutterWidth(), view->fontMetrics().horizontalAdvance(QStringLiteral("9999")));
  }
}

TEST(ParseErrorDialog, AnUnreadableFileIsSaidInTheStatusBar) {
  ParseErrorDialog dialog;
  dialog.setError(QStringLiteral("/nonexistent/folder/X-MIB.mib"), QStringLiteral("Missing import module: X"),
                  10);
  EXPECT_EQ(dialog.lineText(), QStringLiteral("1"));
  EXPECT_TRUE(dialog.view()->toPlainText().isEmpty());
  EXPECT_FALSE(dialog.statusBar()->currentMessage().isEmpty());
}

}  // namespace
