#include "entryfilter.h"

#include <QStringMatcher>

#include "oidentry.h"
#include "oidlibrary.h"

void EntryFilter::setText(const QString &text) {
  m_text = text;
  if (text.isEmpty()) {
    // Nothing to search until the next text: the folded copies are not worth their memory.
    m_folded.clear();
    m_foldedValid = false;
    m_matchedText.clear();
  }
}

void EntryFilter::invalidate() {
  m_foldedValid = false;
  m_matchedText.clear();
}

void EntryFilter::update(const OidLibrary &library) {
  if (!m_foldedValid || m_folded.size() != size_t(library.count())) {
    m_folded.assign(size_t(library.count()), QString());
    for (int i = 0; i < library.count(); ++i) {
      const OidEntry &entry = *library.entry(i);
      QString text;
      text.reserve(entry.name.size() + entry.oid.size() + entry.indicator.size() + entry.description.size() + 3);
      text += entry.name;
      text += u'\n';
      text += entry.oid;
      text += u'\n';
      text += entry.indicator;
      text += u'\n';
      text += entry.description;
      m_folded[size_t(i)] = std::move(text).toCaseFolded();
    }
    m_foldedValid = true;
    m_matchedText.clear();
  }

  const QString folded = m_text.toCaseFolded();
  // A longer text only matches where the shorter one did.
  const bool narrowing = !m_matchedText.isEmpty() && folded.contains(m_matchedText);
  if (!narrowing) m_matches.assign(m_folded.size(), true);
  const QStringMatcher matcher(folded, Qt::CaseSensitive);
  m_matchCount = 0;
  for (size_t i = 0; i < m_folded.size(); ++i) {
    if (!m_matches[i]) continue;
    const bool found = matcher.indexIn(m_folded[i]) >= 0;
    m_matches[i] = found;
    m_matchCount += found ? 1 : 0;
  }
  m_matchedText = folded;
}
