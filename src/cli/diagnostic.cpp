#include "diagnostic.h"

#include "mibtext.h"

namespace cli {

QString formatDiagnostic(const QString &file, const QString &text, qsizetype position,
                         const QString &message) {
  const mibtext::Location loc = mibtext::locate(text, position);
  QString out = QStringLiteral("%1:%2:%3: error: %4\n").arg(file).arg(loc.line).arg(loc.column).arg(message);
  if (text.isEmpty()) return out;
  const QString line = text.mid(loc.lineStart, loc.lineLength);
  out += line + u'\n';
  // Tabs stay tabs so the caret lines up however the terminal expands them.
  QString caret;
  for (qsizetype i = 0; i < loc.column - 1 && i < line.size(); ++i)
    caret += line.at(i) == u'\t' ? u'\t' : u' ';
  for (qsizetype i = line.size(); i < loc.column - 1; ++i) caret += u' ';
  out += caret + u"^\n";
  return out;
}

void printDiagnostic(std::FILE *out, const QString &file, const QString &text, qsizetype position,
                     const QString &message) {
  std::fputs(formatDiagnostic(file, text, position, message).toUtf8().constData(), out);
}

}  // namespace cli
