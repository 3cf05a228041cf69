#include "entryfilter.h"

#include <QStringMatcher>

#include "oidentry.h"
#include "oidlibrary.h"

namespace {

// Case folding as QString::toCaseFolded does it, with a quick way for the ASCII text that MIB
// files are mostly made of.
QString folded(QString text) {
  char16_t *const chars = reinterpret_cast<char16_t *>(text.data());
  for (qsizetype i = 0, n = text.size(); i < n; ++i) {
    const char16_t c = chars[i];
    if (c >= 0x80) return std::move(text).toCaseFolded();
    if (c >= u'A' && c <= u'Z') chars[i] = char16_t(c + (u'a' - u'A'));
  }
  return text;
}

}  // namespace

void EntryFilter::setText(const QString &text) {
  m_text = text;
  if (text.isEmpty()) {
    // Nothing to search until the next text: the folded copies are not worth their memory.
    m_folded.clear();
    m_foldedValid = false;
    m_matchedText.clear();
  }
}

void EntryFilter::setCondition(Condition condition) {
  m_condition = std::move(condition);
  // The matches so far were made with the other condition.
  m_matchedText.clear();
}

void EntryFilter::invalidate() {
  m_foldedValid = false;
  m_matchedText.clear();
  // Read again when needed; until then the copies are not worth their memory.
  if (!isActive()) std::vector<QString>().swap(m_folded);
}

void EntryFilter::prepare(const OidLibrary &library) {
  if (m_foldedValid && m_folded.size() == size_t(library.count())) return;
  m_folded.assign(size_t(library.count()), QString());
  for (int i = 0; i < library.count(); ++i) {
    const OidEntry &entry = *library.entry(i);
    QString text;
    text.reserve(entry.name.size() + entry.oid.size() + entry.indicator.size() + entry.description.size() +
                 3);
    text += entry.name;
    text += u'\n';
    text += entry.oid;
    text += u'\n';
    text += entry.indicator;
    text += u'\n';
    text += entry.description;
    m_folded[size_t(i)] = folded(std::move(text));
  }
  m_foldedValid = true;
  m_matchedText.clear();
}

void EntryFilter::update(const OidLibrary &library) {
  prepare(library);
  const QString needle = m_text.toCaseFolded();
  // A longer text only matches where the shorter one did.
  const bool narrowing = !m_matchedText.isEmpty() && !m_condition && needle.contains(m_matchedText);
  if (!narrowing) m_matches.assign(m_folded.size(), true);
  const QStringMatcher matcher(needle, Qt::CaseSensitive);
  m_matchCount = 0;
  for (size_t i = 0; i < m_folded.size(); ++i) {
    if (!m_matches[i]) continue;
    const bool found = (needle.isEmpty() || matcher.indexIn(m_folded[i]) >= 0) &&
                       (!m_condition || m_condition(*library.entry(int(i))));
    m_matches[i] = found;
    m_matchCount += found ? 1 : 0;
  }
  m_matchedText = needle;
}
