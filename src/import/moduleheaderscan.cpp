#include "moduleheaderscan.h"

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
    while (qsizetype(m_text.size()) < count && !m_ended && !m_needMore)
      step();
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
      if (m_lineOpen)
        m_text += "\r\n";  // the decoding ends the last line too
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
        while (end < size && m_bytes[end] != '\r' && m_bytes[end] != '\n')
          ++end;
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
    if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n')
      ++m_pos;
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
      if (!m_text.ensure(m_pos + 1))
        return m_text.needMore() ? Next::NeedMore : Next::End;
      c = m_text.at(m_pos);
      if (!m_blockRemoved && c == '/') {
        const qsizetype end = blockCommentEnd(m_pos);
        if (end == kNeedMore)
          return Next::NeedMore;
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
    if (!m_text.ensure(start + 2))
      return m_text.needMore() ? kNeedMore : -1;
    if (m_text.at(start + 1) != '*')
      return -1;
    for (qsizetype i = start + 2;; ++i) {
      if (!m_text.ensure(i + 1))
        return m_text.needMore() ? kNeedMore : -1;
      const char c = m_text.at(i);
      if (c == '^' || c == '/')
        return -1;
      if (c == '*') {
        if (!m_text.ensure(i + 2))
          return m_text.needMore() ? kNeedMore : -1;
        return m_text.at(i + 1) == '/' ? i + 2 : -1;
      }
    }
  }

  CommentFreeText &m_text;
  qsizetype m_pos = 0;
  bool m_blockRemoved = false;
};

bool isAscii(char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; }
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool endsWithKeyword(const std::string &text) {
  static constexpr char kKeyword[] = "DEFINITIONS";
  constexpr size_t length = sizeof kKeyword - 1;
  if (text.size() < length)
    return false;
  const char *tail = text.data() + text.size() - length;
  for (size_t i = 0; i < length; ++i)
    if (upper(tail[i]) != kKeyword[i])
      return false;
  return true;
}

ModuleHeaderScan settled(QString module = QString()) {
  return {ModuleHeaderScan::Outcome::Found, std::move(module)};
}

}  // namespace

ModuleHeaderScan scanModuleHeader(QByteArrayView bytes, bool whole) {
  using Outcome = ModuleHeaderScan::Outcome;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
    return {Outcome::NotAscii, QString()};
  if (!whole && bytes.size() < 3)
    return {Outcome::NeedMore, QString()};
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes = bytes.sliced(3);

  CommentFreeText commentFree(bytes, whole);
  HeaderText text(commentFree);
  // Everything in front of the first "DEFINITIONS", which must be ASCII: characters above it
  // could compare equal to its letters without regard to case.
  std::string before;
  char c = 0;
  for (;;) {
    const HeaderText::Next next = text.next(c);
    if (next == HeaderText::Next::NeedMore)
      return {Outcome::NeedMore, QString()};
    if (next == HeaderText::Next::End)
      return settled();
    if (!isAscii(c))
      return {Outcome::NotAscii, QString()};
    before += c;
    if (endsWithKeyword(before))
      break;
  }
  before.resize(before.size() - 11);

  // The character right after the word is dropped; what follows, past blanks and control
  // characters, must begin with "::=". A character above ASCII is never one of those, but the
  // dropped one may stand for two bytes or two UTF-16 code units.
  HeaderText::Next next = text.next(c);
  if (next == HeaderText::Next::NeedMore)
    return {Outcome::NeedMore, QString()};
  if (next == HeaderText::Next::End)
    return settled();
  if (!isAscii(c))
    return {Outcome::NotAscii, QString()};
  do {
    next = text.next(c);
  } while (next == HeaderText::Next::Char && isTrimmed(c));
  for (const char wanted : {':', ':', '='}) {
    if (next == HeaderText::Next::NeedMore)
      return {Outcome::NeedMore, QString()};
    if (next == HeaderText::Next::End || c != wanted)
      return settled();
    if (wanted != '=')
      next = text.next(c);
  }

  // The last word of the trimmed text: after its last blank, line break or backspace (not a tab).
  size_t start = 0, end = before.size();
  while (end > 0 && isTrimmed(before[end - 1]))
    --end;
  while (start < end && isTrimmed(before[start]))
    ++start;
  size_t begin = end;
  while (begin > start) {
    const char w = before[begin - 1];
    if (w == ' ' || w == '\n' || w == '\r' || w == '\b')
      break;
    --begin;
  }
  QString module(qsizetype(end - begin), Qt::Uninitialized);
  for (size_t i = begin; i < end; ++i)
    module[qsizetype(i - begin)] = QChar(char16_t(upper(before[i])));
  return settled(module);
}

bool readDeclaredModule(FileSource &files, const QString &path, QString &module, QString &error) {
  // Module headers sit near the start; most of them within the first few kilobytes.
  constexpr qint64 kHeadBytes = 16 * 1024;
  QByteArray bytes;
  bool whole = false;
  if (!files.readBytes(path, kHeadBytes, bytes, whole, error))
    return false;
  ModuleHeaderScan scan = scanModuleHeader(bytes, whole);
  if (scan.outcome != ModuleHeaderScan::Outcome::Found && !whole) {
    if (!files.readBytes(path, -1, bytes, whole, error))
      return false;
    scan = scanModuleHeader(bytes, true);
  }
  module = scan.outcome == ModuleHeaderScan::Outcome::NotAscii ? declaredModuleName(mibtext::decode(bytes))
                                                               : scan.module;
  return true;
}
