#include "mibreader.h"

#include <QRegularExpression>
#include <QSet>

#include "mibtext.h"

MibReader::MibReader() = default;

MibReader::~MibReader() {
  clear();
}

void MibReader::clear() {
  m_types.clear();
  m_values.clear();
  m_imports.clear();
}

void MibReader::loadFile(const QString &name) {
  const ReadResult<QString> read = mibtext::readFile(name);
  if (!read) throw FileError(read.error());
  loadText(*read, name);
}

void MibReader::loadText(const QString &text, const QString &name) {
  m_lexer.load(text, name);
  checkModuleCount();
}

void MibReader::loadBytes(const QByteArray &bytes, const QString &name) {
  loadText(mibtext::decode(bytes), name);
}

namespace {

// Whether `c` equals the small ASCII letter `letter` without regard to case, as a case-insensitive
// QString search compares (simple case folding: the long s, U+017F, is an "s").
bool foldsTo(char16_t c, char16_t letter) {
  if (c < 0x80) return char16_t(c | 0x20) == letter;
  return QChar::toCaseFolded(char32_t(c)) == letter;
}

// How many times "DEFINITIONS" occurs in `text` without regard to case (as QString::indexOf with
// Qt::CaseInsensitive finds it, each search going on past the last find), counting up to `limit`.
int countKeyword(const QString &text, int limit) {
  static constexpr char16_t kKeyword[] = u"definitions";
  constexpr qsizetype length = 11;
  const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
  const qsizetype last = text.size() - length;
  int count = 0;
  for (qsizetype i = 0; i <= last && count < limit; ++i) {
    if ((s[i] | 0x20) != u'd')  // only "D" and "d" fold to "d"
      continue;
    qsizetype k = 1;
    while (k < length && foldsTo(s[i + k], kKeyword[k])) ++k;
    if (k == length) {
      ++count;
      i += length - 1;
    }
  }
  return count;
}

}  // namespace

void MibReader::checkModuleCount() {
  // Every match of the pattern holds the word DEFINITIONS, so a text with fewer than two of
  // them cannot hold two headers; most files are settled without running the expression.
  const QString &source = m_lexer.text();
  if (countKeyword(source, 2) < 2) return;

  // A header may name a tag default and extensibility, as the parser allows after DEFINITIONS.
  static const QRegularExpression header(
      QStringLiteral("(\\S+)\\s+DEFINITIONS\\s*(?:(?:EXPLICIT|IMPLICIT|AUTOMATIC)\\s+TAGS\\s*)?"
                     "(?:EXTENSIBILITY\\s+IMPLIED\\s*)?::=\\s*BEGIN\\s*"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption);
  int matches = 0;
  QRegularExpressionMatchIterator it = header.globalMatch(source);
  while (it.hasNext() && matches < 2) {
    it.next();
    ++matches;
  }
  if (matches > 1) m_lexer.raiseErrorAt(1, ParseMessage::MoreThanOneModule);
}

void MibReader::status(const QString &s) const {
  if (m_statusHandler) m_statusHandler(this, s);
}

MibValue *MibReader::findValue(const QString &s) const {
  const int index = indexOfValue(s);
  return index < 0 ? nullptr : value(index);
}

BuiltinType MibReader::resolveSyntax(const MibValue *v) const {
  if (!v->m_syntaxElement.isEmpty()) return BuiltinType::None;
  TypeRef t = v->m_syntax;
  QSet<int> seen;
  while (t.builtin == BuiltinType::None && !t.name.isEmpty()) {
    const int index = findType(t.name);
    if (index < 0 || seen.contains(index)) return BuiltinType::None;
    seen.insert(index);
    t = type(index)->type();
  }
  return t.builtin;
}
