#pragma once

#include <QString>

#include <functional>
#include <vector>

class OidEntry;
class OidLibrary;

// The filter over the tree: which entries of the library hold a text in their name, OID,
// indicator or description, letter case ignored (Unicode case folding). The folded texts of the
// entries are kept until the library changes, so a keystroke only searches; the matches of the
// last texts searched are kept too, so that a text that extends one of them searches only its
// matches and a text typed before (Backspace) is not searched again.
class EntryFilter final {
public:
  // The fields of an entry, in the order they are searched.
  enum class Field { None, Name, Oid, Indicator, Description };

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
  // The library's entries changed: the kept texts and matches are read again when needed.
  void invalidate();

  // Reads the library's texts if they are not kept yet, so that the first key typed only
  // searches (done when the filter box gets the focus).
  void prepare(const OidLibrary &library);
  // Finds the matches among the library's entries for the present text.
  void update(const OidLibrary &library);
  // How many entries hold `text`, searched (and kept) without changing the present text.
  int countMatches(const OidLibrary &library, const QString &text);
  // Whether the entry at `position` matched at the last update.
  bool matches(int position) const {
    return size_t(position) < m_matches.size() && m_matches[size_t(position)];
  }
  int matchCount() const { return m_matchCount; }
  int entryCount() const { return static_cast<int>(m_folded.size()); }
  // The first field of `entry` that holds the present text; None when none does.
  Field matchedField(const OidEntry &entry) const;

private:
  struct Search {
    QString needle;  // folded
    std::vector<bool> matches;
    int count = 0;
  };
  // The search for a folded needle, from the kept ones or made now.
  const Search &search(const QString &needle);
  // Per entry, whether it holds `text` (every entry does an empty one) and meets the condition;
  // `count` is set to how many do.
  std::vector<bool> matchesOf(const OidLibrary &library, const QString &text, int &count);

  QString m_text;
  Condition m_condition;
  std::vector<QString> m_folded;  // per entry: its four fields, folded, one per line
  bool m_foldedValid = false;
  std::vector<bool> m_matches;
  int m_matchCount = 0;
  std::vector<Search> m_searches;  // the last ones, newest last
};
