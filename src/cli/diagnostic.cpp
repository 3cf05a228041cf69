#include "diagnostic.h"

#include "mibtext.h"

namespace cli {

QString formatDiagnostic(const QString &file, const QString &text, qsizetype position,
                         const QString &message) {
  const mibtext::Location loc = mibtext::locate(text, position);
  // Plain concatenation: a "%1" in a file name or message must not be taken for a placeholder.
  QString out = file + u':' + QString::number(loc.line) + u':' + QString::number(loc.column) +
                QStringLiteral(": error: ") + message + u'\n';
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

void printText(std::FILE *out, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void printLine(std::FILE *out, const QString &text) {
  printText(out, text + u'\n');
}

void printDiagnostic(std::FILE *out, const QString &file, const QString &text, qsizetype position,
                     const QString &message) {
  printText(out, formatDiagnostic(file, text, position, message));
}

}  // namespace cli
