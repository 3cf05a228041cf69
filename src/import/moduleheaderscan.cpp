#include "moduleheaderscan.h"

#include <optional>
#include <string>

#include "filesource.h"
#include "mibtext.h"
#include "modulesearch.h"

namespace {

// The decoded text with its "--" comments removed, made from the bytes as far as asked for. Each
// ASCII byte stands for the same character in every encoding the decoding picks without a UTF-16
// mark, and every other byte only for characters above ASCII, so ASCII bytes can be handled
// before the encoding is known. Line breaks come out as the decoding writes them (CR LF); a
// comment takes its line's CR with it, as the comment pattern does.
class CommentFreeText {
public:
  CommentFreeText(QByteArrayView bytes, bool whole) : m_bytes(bytes), m_whole(whole) {}

  // Makes the first `count` characters available; false when the text ends before them, or the
  // bytes do (needMore).
  bool ensure(qsizetype count) {
    while (qsizetype(m_text.size()) < count && !m_ended && !m_needMore) step();
    return qsizetype(m_text.size()) >= count;
  }
  char at(qsizetype i) const { return m_text[size_t(i)]; }
  bool needMore() const { return m_needMore; }

private:
  void step() {
    const qsizetype size = m_bytes.size();
    if (m_pos >= size) {
      if (!m_whole) {
        m_needMore = true;
        return;
      }
      if (m_lineOpen) m_text += "\r\n";  // the decoding ends the last line too
      m_lineOpen = false;
      m_ended = true;
      return;
    }
    const char c = m_bytes[m_pos];
    if (c == '-') {
      if (m_pos + 1 >= size && !m_whole) {
        m_needMore = true;
        return;
      }
      if (m_pos + 1 < size && m_bytes[m_pos + 1] == '-') {
        qsizetype end = m_pos + 2;
        while (end < size && m_bytes[end] != '\r' && m_bytes[end] != '\n') ++end;
        if (end >= size && !m_whole) {
          m_needMore = true;
          return;
        }
        m_text += '\n';
        if (end >= size) {
          m_pos = size;
          m_lineOpen = false;
          return;
        }
        m_pos = end;
        skipLineBreak();
        return;
      }
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && m_pos + 1 >= size && !m_whole) {
        m_needMore = true;
        return;
      }
      m_text += "\r\n";
      skipLineBreak();
      return;
    }
    m_text += c;
    m_lineOpen = true;
    ++m_pos;
  }

  // Past the CR LF, CR or LF at m_pos (its CR is known to have its follower in the bytes, or to end them).
  void skipLineBreak() {
    if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
    m_lineOpen = false;
  }

  QByteArrayView m_bytes;
  bool m_whole;
  qsizetype m_pos = 0;
  std::string m_text;
  bool m_lineOpen = false;
  bool m_ended = false;
  bool m_needMore = false;
};

// The comment-free text with its first C-style block comment (one holding no "*", "^" or "/")
// removed, one character at a time.
class HeaderText {
public:
  enum class Next { Char, End, NeedMore };

  explicit HeaderText(CommentFreeText &text) : m_text(text) {}

  Next next(char &c) {
    for (;;) {
      if (!m_text.ensure(m_pos + 1)) return m_text.needMore() ? Next::NeedMore : Next::End;
      c = m_text.at(m_pos);
      if (!m_blockRemoved && c == '/') {
        const qsizetype end = blockCommentEnd(m_pos);
        if (end == kNeedMore) return Next::NeedMore;
        if (end >= 0) {
          m_blockRemoved = true;
          m_pos = end;
          continue;
        }
      }
      ++m_pos;
      return Next::Char;
    }
  }

private:
  static constexpr qsizetype kNeedMore = -2;

  // Where the block comment starting at `start` ends (one past its "*/"), -1 when none starts
  // there. Bytes above ASCII stand only for characters the pattern's class accepts.
  qsizetype blockCommentEnd(qsizetype start) {
    if (!m_text.ensure(start + 2)) return m_text.needMore() ? kNeedMore : -1;
    if (m_text.at(start + 1) != '*') return -1;
    for (qsizetype i = start + 2;; ++i) {
      if (!m_text.ensure(i + 1)) return m_text.needMore() ? kNeedMore : -1;
      const char c = m_text.at(i);
      if (c == '^' || c == '/') return -1;
      if (c == '*') {
        if (!m_text.ensure(i + 2)) return m_text.needMore() ? kNeedMore : -1;
        return m_text.at(i + 1) == '/' ? i + 2 : -1;
      }
    }
  }

  CommentFreeText &m_text;
  qsizetype m_pos = 0;
  bool m_blockRemoved = false;
};

bool isAscii(char c) {
  return (static_cast<unsigned char>(c) & 0x80) == 0;
}
bool isTrimmed(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

bool endsWithKeyword(const std::string &text) {
  static constexpr char kKeyword[] = "DEFINITIONS";
  constexpr size_t length = sizeof kKeyword - 1;
  if (text.size() < length) return false;
  const char *tail = text.data() + text.size() - length;
  for (size_t i = 0; i < length; ++i)
    if (upper(tail[i]) != kKeyword[i]) return false;
  return true;
}

ModuleHeaderScan settled(QString module = QString()) {
  return {ModuleHeaderScan::Outcome::Found, std::move(module)};
}

// The header text after the keyword, kept as it is read so that alternatives can look again.
class Lookahead {
public:
  explicit Lookahead(HeaderText &text) : m_text(text) {}

  HeaderText::Next at(size_t i, char &c) {
    while (m_chars.size() <= i) {
      char next = 0;
      const HeaderText::Next read = m_text.next(next);
      if (read != HeaderText::Next::Char) return read;
      m_chars += next;
    }
    c = m_chars[i];
    return HeaderText::Next::Char;
  }

private:
  HeaderText &m_text;
  std::string m_chars;
};

enum class Match { Yes, No, NeedMore, NotAscii };

// The pattern's \s: ASCII white space only, as it matches without Unicode properties.
bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `word` (in capitals) at `i` without regard to case, moving `i` past it. Any character above
// ASCII leaves the answer to the full decoding (a long s is an "s" to the pattern).
Match matchWord(Lookahead &text, size_t &i, const char *word) {
  for (; *word; ++word, ++i) {
    char c = 0;
    const HeaderText::Next at = text.at(i, c);
    if (at == HeaderText::Next::NeedMore) return Match::NeedMore;
    if (at == HeaderText::Next::End) return Match::No;
    if (!isAscii(c)) return Match::NotAscii;
    if (upper(c) != *word) return Match::No;
  }
  return Match::Yes;
}

// White space at `i` (at least one character when `required`), moving `i` past it.
Match matchSpaces(Lookahead &text, size_t &i, bool required) {
  const size_t from = i;
  for (;; ++i) {
    char c = 0;
    const HeaderText::Next at = text.at(i, c);
    if (at == HeaderText::Next::NeedMore) return Match::NeedMore;
    if (at == HeaderText::Next::End || !isSpace(c)) break;
  }
  return !required || i > from ? Match::Yes : Match::No;
}

// One reading of the assignment: the tag default words if `tags`, the extensibility words if
// `extensibility`, then "::=".
Match matchReading(Lookahead &text, size_t i, bool tags, bool extensibility) {
  Match m = Match::Yes;
  auto then = [&](Match next) {
    if (m == Match::Yes) m = next;
    return m == Match::Yes;
  };
  if (tags) {
    char c = 0;
    const HeaderText::Next at = text.at(i, c);
    if (at != HeaderText::Next::Char) return at == HeaderText::Next::NeedMore ? Match::NeedMore : Match::No;
    const char *word = upper(c) == 'E' ? "EXPLICIT" : upper(c) == 'I' ? "IMPLICIT" : "AUTOMATIC";
    if (!then(matchWord(text, i, word)) || !then(matchSpaces(text, i, true)) ||
        !then(matchWord(text, i, "TAGS")) || !then(matchSpaces(text, i, false)))
      return m;
  }
  if (extensibility) {
    if (!then(matchWord(text, i, "EXTENSIBILITY")) || !then(matchSpaces(text, i, true)) ||
        !then(matchWord(text, i, "IMPLIED")) || !then(matchSpaces(text, i, false)))
      return m;
  }
  then(matchWord(text, i, "::="));
  return m;
}

// Whether the text at `i` begins with the assignment: "::=", optionally after a tag default
// ("EXPLICIT", "IMPLICIT" or "AUTOMATIC" with "TAGS") and "EXTENSIBILITY IMPLIED", without regard
// to case, as declaredModuleName's pattern reads it. The words differ from their first letters
// on, so at most one reading fits; an unsure reading makes the answer unsure only when none fits.
Match matchAssignment(Lookahead &text, size_t i) {
  Match unsure = Match::No;
  for (const bool tags : {true, false})
    for (const bool extensibility : {true, false}) {
      const Match m = matchReading(text, i, tags, extensibility);
      if (m == Match::Yes) return m;
      if (m == Match::NeedMore || (m == Match::NotAscii && unsure == Match::No)) unsure = m;
    }
  return unsure;
}

}  // namespace

ModuleHeaderScan scanModuleHeader(QByteArrayView bytes, bool whole) {
  using Outcome = ModuleHeaderScan::Outcome;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return {Outcome::NotAscii, QString()};
  if (!whole && bytes.size() < 3) return {Outcome::NeedMore, QString()};
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);

  CommentFreeText commentFree(bytes, whole);
  HeaderText text(commentFree);
  // Everything in front of the first "DEFINITIONS", which must be ASCII: characters above it
  // could compare equal to its letters without regard to case.
  // The next character into `c`, or the scan's answer when there is none to take: more bytes
  // needed, the end of the text, or a character that is not ASCII.
  char c = 0;
  const auto nextAscii = [&]() -> std::optional<ModuleHeaderScan> {
    const HeaderText::Next next = text.next(c);
    if (next == HeaderText::Next::NeedMore) return ModuleHeaderScan{Outcome::NeedMore, QString()};
    if (next == HeaderText::Next::End) return settled();
    if (!isAscii(c)) return ModuleHeaderScan{Outcome::NotAscii, QString()};
    return std::nullopt;
  };
  std::string before;
  for (;;) {
    if (const std::optional<ModuleHeaderScan> stop = nextAscii()) return *stop;
    before += c;
    if (endsWithKeyword(before)) break;
  }
  before.resize(before.size() - 11);

  // The character right after the word is dropped (it may stand for two bytes or two UTF-16
  // code units); what follows, past blanks and control characters, must be the assignment.
  if (const std::optional<ModuleHeaderScan> stop = nextAscii()) return *stop;
  Lookahead after(text);
  size_t start = 0;
  for (;; ++start) {
    const HeaderText::Next at = after.at(start, c);
    if (at == HeaderText::Next::NeedMore) return {Outcome::NeedMore, QString()};
    if (at == HeaderText::Next::End || !isTrimmed(c)) break;
  }
  switch (matchAssignment(after, start)) {
    case Match::Yes:
      break;
    case Match::No:
      return settled();
    case Match::NeedMore:
      return {Outcome::NeedMore, QString()};
    case Match::NotAscii:
      return {Outcome::NotAscii, QString()};
  }

  // The last word of the trimmed text: after its last blank, line break or backspace (not a tab).
  size_t first = 0, end = before.size();
  while (end > 0 && isTrimmed(before[end - 1])) --end;
  while (first < end && isTrimmed(before[first])) ++first;
  size_t begin = end;
  while (begin > first) {
    const char w = before[begin - 1];
    if (w == ' ' || w == '\n' || w == '\r' || w == '\b') break;
    --begin;
  }
  QString module(qsizetype(end - begin), Qt::Uninitialized);
  for (size_t i = begin; i < end; ++i) module[qsizetype(i - begin)] = QChar(char16_t(upper(before[i])));
  return settled(module);
}

ReadResult<QString> readDeclaredModule(FileSource &files, const QString &path) {
  // Module headers sit near the start; most of them within the first few kilobytes.
  constexpr qint64 kHeadBytes = 16 * 1024;
  ReadResult<FileBytes> read = files.readBytes(path, kHeadBytes);
  if (!read) return ReadResult<QString>::failure(read.error());
  ModuleHeaderScan scan = scanModuleHeader(read->bytes, read->whole);
  if (scan.outcome != ModuleHeaderScan::Outcome::Found && !read->whole) {
    read = files.readBytes(path, -1);
    if (!read) return ReadResult<QString>::failure(read.error());
    scan = scanModuleHeader(read->bytes, true);
  }
  return scan.outcome == ModuleHeaderScan::Outcome::NotAscii
             ? declaredModuleName(mibtext::decode(read->bytes))
             : scan.module;
}
