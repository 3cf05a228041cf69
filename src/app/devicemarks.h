#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "checkentry.h"
#include "librarycheck.h"

class OidEntry;

// What the last check of the library against a device or a saved walk found for each entry, by
// the entry's name: whether the source answers it, and the value as shown or the reason. The
// tree shows them as an icon and a tooltip on the entry's node (see data()).
class DeviceMarks final {
public:
  struct Mark {
    EntryMark mark = EntryMark::NotChecked;
    QString text;  // the value as shown, or why not
  };

  // The marks of a check by entry name: plain data, built on the check's thread (50,000 entries
  // take tens of milliseconds the window need not wait for).
  using Table = QHash<QString, Mark>;
  static std::shared_ptr<const Table> tableOf(const std::vector<CheckEntry> &entries,
                                              const LibraryCheckResult &result);

  DeviceMarks();

  // Takes the marks of a check against `source`.
  void setResult(std::shared_ptr<const Table> table, const QString &source);
  void clear();
  bool isEmpty() const { return !m_marks || m_marks->isEmpty(); }
  int answeringCount() const { return m_answering; }
  int count() const { return m_marks ? int(m_marks->size()) : 0; }
  const Mark *find(const QString &entryName) const;
  bool answers(const OidEntry &entry) const;
  // The icon (Qt::DecorationRole) or tooltip (Qt::ToolTipRole) of an entry's node.
  QVariant data(const OidEntry &entry, int role) const;

private:
  std::shared_ptr<const Table> m_marks;
  QString m_source;
  int m_answering = 0;
  QIcon m_answersIcon;
  QIcon m_silentIcon;
  QIcon m_uncheckedIcon;
};
