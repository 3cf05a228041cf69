/*
 * Keeps the per-entry results of the latest check as a shared, read-only hash keyed by entry name,
 * and turns them into an icon and a tooltip for a tree node. tableOf() builds the hash from
 * entries and results paired by position, off the window's thread. setResult() adopts it and
 * counts the answering entries. data() looks an entry up by name and picks one of three dot icons,
 * or a tooltip that names the source.
 */
#include "devicemarks.h"

#include <QPainter>
#include <QPixmap>

#include "oidentry.h"

namespace {

// A filled dot, the mark's colour, drawn here so that every style shows the same marks.
QIcon dot(const QColor &colour) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker(140));
  painter.setBrush(colour);
  // The 9-pixel circle inset by 1.5 keeps the 1-pixel outline inside the 12-pixel pixmap, so the
  // antialiased edge is not clipped.
  painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  return QIcon(pixmap);
}

// The first rows' shown values: "up (1)", or "3 rows: 1, 2, 3".
QString shownText(const EntryCheck &check) {
  // A single row shows its value alone. More rows show a count and at most three values, so 5 rows
  // give "5 rows: a, b, c, ..."; no rows give "0 rows: ".
  if (check.rows.size() == 1) return check.rows.front().shown.text;
  QStringList values;
  for (size_t i = 0; i < check.rows.size() && i < 3; ++i) values << check.rows[i].shown.text;
  if (check.rows.size() > 3) values << QStringLiteral("...");
  return QStringLiteral("%1 rows: %2").arg(check.rows.size()).arg(values.join(QStringLiteral(", ")));
}

}  // namespace

DeviceMarks::DeviceMarks()
    : m_answersIcon(dot(QColor(0x2e, 0xa0, 0x43))),
      m_silentIcon(dot(QColor(0xc8, 0x32, 0x32))),
      m_uncheckedIcon(dot(QColor(0xa0, 0xa0, 0xa0))) {}

std::shared_ptr<const DeviceMarks::Table> DeviceMarks::tableOf(const std::vector<CheckEntry> &entries,
                                                               const LibraryCheckResult &result) {
  auto table = std::make_shared<Table>();
  table->reserve(qsizetype(entries.size()));
  // Entries and results are paired by index, and the extra items of the longer vector get no mark.
  // A repeated entry name keeps the mark of its last occurrence, because insert replaces.
  for (size_t i = 0; i < entries.size() && i < result.entries.size(); ++i) {
    const EntryCheck &check = result.entries[i];
    table->insert(entries[i].name,
                  {check.mark, check.mark == EntryMark::Answering ? shownText(check) : check.reason});
  }
  return table;
}

void DeviceMarks::setResult(std::shared_ptr<const Table> table, const QString &source) {
  m_marks = std::move(table);
  m_source = source;
  m_answering = 0;
  // Counted once here, so answeringCount() needs no pass over the table.
  if (m_marks)
    for (const Mark &mark : *m_marks) m_answering += mark.mark == EntryMark::Answering ? 1 : 0;
}

void DeviceMarks::clear() {
  m_marks.reset();
  m_source.clear();
  m_answering = 0;
}

const DeviceMarks::Mark *DeviceMarks::find(const QString &entryName) const {
  if (!m_marks) return nullptr;
  const auto it = m_marks->constFind(entryName);
  // The pointer points into the shared table and stays valid while this object holds that table.
  return it == m_marks->constEnd() ? nullptr : &*it;
}

bool DeviceMarks::answers(const OidEntry &entry) const {
  const Mark *mark = find(entry.name);
  return mark && mark->mark == EntryMark::Answering;
}

QVariant DeviceMarks::data(const OidEntry &entry, int role) const {
  const Mark *mark = find(entry.name);
  // An entry without a mark gets neither an icon nor a tooltip.
  if (!mark) return {};
  if (role == Qt::DecorationRole) {
    switch (mark->mark) {
      case EntryMark::Answering:
        return m_answersIcon;
      case EntryMark::NotAnswering:
        return m_silentIcon;
      case EntryMark::NotChecked:
        return m_uncheckedIcon;
    }
  }
  // Any role other than decoration and tooltip gets an empty variant.
  if (role != Qt::ToolTipRole) return {};
  switch (mark->mark) {
    case EntryMark::Answering:
      return QStringLiteral("%1 answers: %2").arg(m_source, mark->text);
    case EntryMark::NotAnswering:
      return QStringLiteral("%1 does not answer: %2").arg(m_source, mark->text);
    case EntryMark::NotChecked:
      return QStringLiteral("Not checked against %1: %2").arg(m_source, mark->text);
  }
  return {};
}
