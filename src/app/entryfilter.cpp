#include "entryfilter.h"

#include <algorithm>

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

// Finds a short needle in long texts. Most texts do not hold it, so the scan of their characters
// is what costs: it looks for the needle's rarest character with the vectorised single
// character search and compares the whole needle only there.
class NeedleFinder final {
public:
  explicit NeedleFinder(QStringView needle) : m_needle(needle) {
    // Letters ordered from rare to common in English text; digits and punctuation count as rare.
    static const QString kCommonness = QStringLiteral("etaoinsrhldcumfpgwybvkxjqz");
    qsizetype best = -1;
    for (qsizetype i = 0; i < needle.size(); ++i) {
      const qsizetype rank = kCommonness.indexOf(needle[i]);
      if (rank < best || best == -1 || (rank == -1 && best != -1)) {
        best = rank;
        m_anchor = i;
      }
      if (rank == -1) break;  // not a common letter: as rare as it gets
    }
  }

  bool isIn(QStringView text) const {
    const QChar anchor = m_needle[m_anchor];
    const qsizetype last = text.size() - m_needle.size() + m_anchor;
    for (qsizetype at = text.indexOf(anchor, m_anchor); at >= 0 && at <= last;
         at = text.indexOf(anchor, at + 1)) {
      if (text.sliced(at - m_anchor, m_needle.size()) == m_needle) return true;
    }
    return false;
  }

private:
  QStringView m_needle;
  qsizetype m_anchor = 0;
};

}  // namespace

void EntryFilter::setText(const QString &text) {
  // The folded texts stay while the library is the same: the first key after the box was
  // emptied must not read them all again.
  m_text = text;
}

void EntryFilter::setCondition(Condition condition) {
  // The kept searches are of the text alone: they stay good.
  m_condition = std::move(condition);
}

void EntryFilter::invalidate() {
  m_foldedValid = false;
  m_searches.clear();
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
  m_searches.clear();
}

const EntryFilter::Search &EntryFilter::search(const QString &needle) {
  constexpr size_t kKept = 32;
  for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
    if (it->needle != needle) continue;
    // Used again: it goes last, to be kept longest.
    std::rotate(it, it + 1, m_searches.end());
    return m_searches.back();
  }
  // A longer text only matches where a shorter one it holds did: the narrowest such search is
  // the start.
  const Search *start = nullptr;
  for (const Search &kept : m_searches) {
    if (needle.contains(kept.needle) && (!start || kept.count < start->count)) start = &kept;
  }
  Search made;
  made.needle = needle;
  made.matches = start ? start->matches : std::vector<bool>(m_folded.size(), true);
  const NeedleFinder finder(needle);
  for (size_t i = 0; i < m_folded.size(); ++i) {
    if (!made.matches[i]) continue;
    const bool found = finder.isIn(m_folded[i]);
    made.matches[i] = found;
    made.count += found ? 1 : 0;
  }
  if (m_searches.size() >= kKept) m_searches.erase(m_searches.begin());
  m_searches.push_back(std::move(made));
  return m_searches.back();
}

void EntryFilter::update(const OidLibrary &library) {
  prepare(library);
  m_matches = matchesOf(library, m_text, m_matchCount);
}

int EntryFilter::countMatches(const OidLibrary &library, const QString &text) {
  prepare(library);
  int count = 0;
  matchesOf(library, text, count);
  return count;
}

std::vector<bool> EntryFilter::matchesOf(const OidLibrary &library, const QString &text, int &count) {
  std::vector<bool> matches;
  const QString needle = folded(text);
  if (needle.isEmpty()) {
    matches.assign(m_folded.size(), true);
    count = int(m_folded.size());
  } else {
    const Search &found = search(needle);
    matches = found.matches;
    count = found.count;
  }
  if (m_condition) {
    for (size_t i = 0; i < matches.size(); ++i) {
      if (matches[i] && !m_condition(*library.entry(int(i)))) {
        matches[i] = false;
        --count;
      }
    }
  }
  return matches;
}

EntryFilter::Field EntryFilter::matchedField(const OidEntry &entry) const {
  if (m_text.isEmpty()) return Field::None;
  const QString needle = folded(m_text);
  const struct {
    const QString &text;
    Field field;
  } fields[] = {{entry.name, Field::Name},
                {entry.oid, Field::Oid},
                {entry.indicator, Field::Indicator},
                {entry.description, Field::Description}};
  for (const auto &f : fields) {
    if (folded(f.text).contains(needle)) return f.field;
  }
  return Field::None;
}
