#include "diagnostic.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mibtext.h"

namespace cli {

namespace {

// How a character of a MIB line is shown: control characters (other than the tab) as \xHH, so
// that a line cannot move the cursor or change the terminal's colours; everything else as it is.
QString shown(QChar c) {
  const char16_t u = c.unicode();
  if ((u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f))
    return QStringLiteral("\\x") + QString::number(int(u), 16).rightJustified(2, u'0');
  return QString(c);
}

}  // namespace

QString formatDiagnostic(const QString &file, const QString &text, qsizetype position,
                         const QString &message) {
  const mibtext::Location loc = mibtext::locate(text, position);
  QString shownMessage;
  for (QChar c : message) shownMessage += shown(c);
  // Plain concatenation: a "%1" in a file name or message must not be taken for a placeholder.
  QString out = file + u':' + QString::number(loc.line) + u':' + QString::number(loc.column) +
                QStringLiteral(": error: ") + shownMessage + u'\n';
  if (text.isEmpty()) return out;

  // A long line (a file without line breaks, say) is shown as a window around the column.
  const qsizetype lineLength = loc.lineLength;
  const qsizetype column = loc.column - 1;  // 0-based, may lie past the line's end
  qsizetype from = 0, to = lineLength;
  if (lineLength > kMaxShownColumns) {
    from = std::clamp<qsizetype>(column - kMaxShownColumns / 2, 0, lineLength - kMaxShownColumns);
    to = from + kMaxShownColumns;
  }
  const QStringView line = QStringView(text).mid(loc.lineStart, lineLength);
  QString shownLine, caret;
  const QString ellipsis = QStringLiteral("\u2026");
  if (from > 0) {
    shownLine += ellipsis;
    caret += u' ';
  }
  for (qsizetype i = from; i < to; ++i) {
    const QString piece = shown(line.at(i));
    shownLine += piece;
    // Tabs stay tabs so the caret lines up however the terminal expands them.
    if (i < column) caret += piece == u"\t" ? QString(u'\t') : QString(piece.size(), u' ');
  }
  if (to < lineLength) shownLine += ellipsis;
  for (qsizetype i = std::max(to, from); i < column; ++i) caret += u' ';
  out += shownLine + u'\n' + caret + u"^\n";
  return out;
}

void printText(std::FILE *out, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void printLine(std::FILE *out, const QString &text) {
  printText(out, text + u'\n');
}

bool finishOutput(std::FILE *out, const QString &command) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(out)) return true;
  // errno of the failed write when the flush was that write; an earlier one leaves no cause.
  const QString cause =
      reason ? QString::fromLocal8Bit(std::strerror(reason)) : QStringLiteral("some of it was not written");
  printLine(stderr, command + QStringLiteral(": cannot write the output: ") + cause);
  return false;
}

void printDiagnostic(std::FILE *out, const QString &file, const QString &text, qsizetype position,
                     const QString &message) {
  printText(out, formatDiagnostic(file, text, position, message));
}

}  // namespace cli
