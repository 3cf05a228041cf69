#pragma once

#include <QString>

#include <functional>
#include <vector>

class OidEntry;
class OidLibrary;

// The filter over the tree: which entries of the library hold a text in their name, OID,
// indicator or description, letter case ignored (Unicode case folding). The folded texts of the
// entries are kept until the library changes, so a keystroke only searches, and a text that
// extends the previous one searches only the previous matches.
class EntryFilter final {
public:
  EntryFilter() = default;
  Q_DISABLE_COPY_MOVE(EntryFilter)

  const QString &text() const { return m_text; }
  // A condition an entry must meet besides holding the text (say, that a device answers it).
  using Condition = std::function<bool(const OidEntry &entry)>;

  // An empty text and no condition filter nothing.
  bool isActive() const { return !m_text.isEmpty() || bool(m_condition); }
  void setText(const QString &text);
  // An empty condition lets every entry through.
  void setCondition(Condition condition);
  // The library's entries changed: the kept texts are read again at the next update.
  void invalidate();

  // Reads the library's texts if they are not kept yet, so that the first key typed only
  // searches (done when the filter box gets the focus).
  void prepare(const OidLibrary &library);
  // Finds the matches among the library's entries for the present text.
  void update(const OidLibrary &library);
  // Whether the entry at `position` matched at the last update.
  bool matches(int position) const {
    return size_t(position) < m_matches.size() && m_matches[size_t(position)];
  }
  int matchCount() const { return m_matchCount; }
  int entryCount() const { return static_cast<int>(m_folded.size()); }

private:
  QString m_text;
  Condition m_condition;
  std::vector<QString> m_folded;  // per entry: its four fields, folded, one per line
  bool m_foldedValid = false;
  std::vector<bool> m_matches;
  QString m_matchedText;  // folded text of the last update; empty when none is valid
  int m_matchCount = 0;
};
