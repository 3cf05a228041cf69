/*
 * Checks library entries against a device by walking subtrees rather than asking for each
 * variable. plan parses and sorts the entries' OIDs and groups them under walk roots that do not
 * nest. run walks each group once, and each entry's finding is read from those rows. Groups with
 * Difference entries are then walked again after the interval, giving each row a second reading.
 * Last, every row gets its shown value from showValue, and every unreached entry gets a reason. A
 * timeout before any answer, a third timeout in a row, or any error but a timeout or protocol
 * error stops the check.
 */
#include "librarycheck.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

namespace {

using Rows = std::vector<VarBind>;

// The subtree walked for an entry: a table column's row (all columns at once), a scalar's
// parent (its siblings at once), or the parent of an OID given without its instance.
Oid groupRoot(const Oid &oid, EntryKind kind) {
  // A Direct OID ending in 0 drops two arcs: 1.3.6.1.2.1.1.3.0 gives 1.3.6.1.2.1.1, so its sibling
  // scalars come in the same walk. Any other OID drops one arc, e.g. column 1.3.6.1.2.1.2.2.1.10
  // gives 1.3.6.1.2.1.2.2.1; a one-arc OID stays whole.
  if (kind == EntryKind::Direct && oid.size() >= 3 && oid.last() == 0) return oid.first(oid.size() - 2);
  return oid.first(std::max<qsizetype>(oid.size() - 1, 1));
}

// First row at or after `oid`; `rows` must be sorted by OID, which walk ensures.
Rows::const_iterator lowerBound(const Rows &rows, const Oid &oid) {
  return std::lower_bound(rows.begin(), rows.end(), oid,
                          [](const VarBind &row, const Oid &key) { return row.oid < key; });
}

// First row strictly after `oid`, which is what GETNEXT would answer.
Rows::const_iterator upperBound(const Rows &rows, const Oid &oid) {
  return std::upper_bound(rows.begin(), rows.end(), oid,
                          [](const Oid &key, const VarBind &row) { return key < row.oid; });
}

// Why the walk of `root` stopped short of the subtree's end, or nothing when it did not: entries
// past its last row were not seen.
QString cutShortReason(const Oid &root, const WalkResult &walked, int maxRows) {
  // Only RowCap and NotIncreasing count as cut short. An empty text means the walk reached its
  // subtree's end.
  if (walked.end == WalkEnd::RowCap)
    return QStringLiteral("the walk of %1 stopped at the cap of %2 rows").arg(oidToString(root)).arg(maxRows);
  if (walked.end == WalkEnd::NotIncreasing)
    return QStringLiteral(
               "the walk of %1 stopped where the device answered %2, an OID not after the one "
               "asked for (OID not increasing)")
        .arg(oidToString(root), oidToString(walked.notIncreasingAt));
  return QString();
}

// The first walk of a group, as its entries read it.
struct FirstReading {
  // References into readFirst's walk result, so a FirstReading is used only within that call.
  const Oid &root;
  const Rows &rows;
  QString cutShort;  // see cutShortReason

  // Whether the walk went past `oid`, so that a missing variable is missing from the device.
  bool seenPast(const Oid &oid) const {
    // A walk that was not cut short has seen past everything. For a cut walk whose last row is
    // 1.3.6.1.2.1.2.2.1.2.5, the OID 1.3.6.1.2.1.2.2.1.2.3 counts as seen past, while
    // 1.3.6.1.2.1.2.2.1.3.1 does not.
    return cutShort.isEmpty() || (!rows.empty() && oid < rows.back().oid);
  }
};

// A table column: every row under it.
void readTableColumn(const FirstReading &reading, const Oid &oid, EntryCheck &check) {
  const Rows &rows = reading.rows;
  // Rows under the column are contiguous from lowerBound. The length test excludes a row equal to
  // the column itself, and each row's index is what follows the column, e.g. ...1.2.5 under ...1.2
  // gives 5.
  for (auto it = lowerBound(rows, oid); it != rows.end() && oidStartsWith(it->oid, oid); ++it)
    if (it->oid.size() > oid.size()) check.rows.push_back({it->oid, it->oid.sliced(oid.size()), it->value});
  if (!check.rows.empty()) {
    check.mark = EntryMark::Answering;
    // Noted only when the cut walk's last row is still in this column, since only then may its
    // later rows be missing.
    if (!reading.cutShort.isEmpty() && oidStartsWith(rows.back().oid, oid))
      check.note = QStringLiteral("more rows may follow: ") + reading.cutShort;
  } else if (reading.seenPast(oid)) {
    check.mark = EntryMark::NotAnswering;
    check.reason = QStringLiteral("the device has no object %1 (no rows)").arg(oidToString(oid));
  } else {
    check.reason = reading.cutShort;
  }
}

// An entry polled with GETNEXT: the variable after its OID, within the subtree walked.
void readNextVariable(const FirstReading &reading, const Oid &oid, EntryCheck &check) {
  // Unlike the other readers, an OID past the walk's last row is judged by cutShort alone: with no
  // cut it is NotAnswering, otherwise unmarked with the cut's reason.
  const auto it = upperBound(reading.rows, oid);
  if (it != reading.rows.end()) {
    check.mark = EntryMark::Answering;
    check.rows.push_back({it->oid, Oid(), it->value});
  } else if (reading.cutShort.isEmpty()) {
    check.mark = EntryMark::NotAnswering;
    check.reason = QStringLiteral("the device has no variable after %1 under %2")
                       .arg(oidToString(oid), oidToString(reading.root));
  } else {
    check.reason = reading.cutShort;
  }
}

// Any other entry: the variable of its OID; when it is missing, whether the object has other
// instances.
void readVariable(const FirstReading &reading, const Oid &oid, EntryCheck &check) {
  const Rows &rows = reading.rows;
  const auto it = lowerBound(rows, oid);
  // Only an exact match answers. Otherwise the entry is judged NotAnswering only when the walk
  // went past the OID.
  if (it != rows.end() && it->oid == oid) {
    check.mark = EntryMark::Answering;
    check.rows.push_back({oid, Oid(), it->value});
  } else if (reading.seenPast(oid)) {
    check.mark = EntryMark::NotAnswering;
    // The object is the OID less its last arc, e.g. ...1.3.0 gives ...1.3. Any row under it other
    // than the object itself means the object exists with other instances.
    const Oid object = oid.first(oid.size() - 1);
    const auto sibling = lowerBound(rows, object);
    if (oid.size() > 1 && sibling != rows.end() && oidStartsWith(sibling->oid, object) &&
        sibling->oid != object)
      check.reason = QStringLiteral("the device has no instance %1 of object %2")
                         .arg(oidToString(oid), oidToString(object));
    else
      check.reason = QStringLiteral("the device has no object %1").arg(oidToString(object));
  } else {
    check.reason = reading.cutShort;
  }
}

// A walk root and the run of m_order it covers; hasDifference marks a group that may need a second
// walk.
struct Group {
  Oid root;
  size_t begin = 0, end = 0;  // positions in the sorted order of entries
  bool hasDifference = false;
  double readAt = 0;  // seconds since the check began, when the first walk returned
};

// One run of a check, started once through run. It holds references to the entries, source and
// options, and checkLibrary keeps them alive for the whole run. m_result.entries has one slot per
// given entry, in the given order.
class Checker {
public:
  Checker(const std::vector<CheckEntry> &entries, VariableSource &source, const CheckOptions &options)
      : m_entries(entries), m_source(source), m_options(options) {}

  LibraryCheckResult run();

private:
  void plan();
  std::optional<WalkResult> walk(const Group &group, bool firstReading);
  void readFirst(Group &group);
  void readSecond(const Group &group);
  // Polled before each walk and while waiting, never during a walk.
  bool cancelled() const { return m_options.cancel && m_options.cancel->load(); }
  bool waitUntil(double seconds);
  void stop(const SnmpError &error) { m_result.stoppedBy = error; }
  double now() const { return double(m_clock.nsecsElapsed()) / 1e9; }
  void reportProgress() {
    if (m_options.progress) m_options.progress(m_result.walks, m_plannedWalks);
  }

  const std::vector<CheckEntry> &m_entries;
  VariableSource &m_source;
  const CheckOptions &m_options;
  LibraryCheckResult m_result;
  std::vector<Oid> m_oids;      // each entry's OID, parsed
  std::vector<size_t> m_order;  // the entries with an OID to check, by OID
  std::vector<Group> m_groups;
  QElapsedTimer m_clock;
  // Timeouts since the last answered walk. Three in a row stop the check.
  int m_timeoutsInRow = 0;
  // The total passed to progress: one walk per group, plus one per Difference group when an
  // interval is set, even if that second walk is later skipped.
  int m_plannedWalks = 0;
};

// Trap entries and OIDs that do not parse get a reason and join no group. The rest go into
// m_order, sorted by parsed OID.
void Checker::plan() {
  m_oids.resize(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const CheckEntry &entry = m_entries[i];
    EntryCheck &check = m_result.entries[i];
    if (entry.display.mode == ValueMode::Trap) {
      check.reason =
          QStringLiteral("a trap entry: the device sends it in a notification, it cannot be polled");
      continue;
    }
    std::optional<Oid> oid = entryOid(entry.oid);
    if (!oid) {
      check.reason = QStringLiteral("the OID \"") + entry.oid + QStringLiteral("\" is not a numeric OID");
      continue;
    }
    m_oids[i] = std::move(*oid);
    m_order.push_back(i);
  }
  std::sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) { return m_oids[a] < m_oids[b]; });

  // Roots sorted, then those inside an earlier root dropped: that root's walk brings them.
  std::vector<Oid> roots;
  roots.reserve(m_order.size());
  for (size_t i : m_order) roots.push_back(groupRoot(m_oids[i], m_entries[i].kind));
  std::sort(roots.begin(), roots.end());
  std::vector<Oid> outer;
  // A root inside another comes right after it in sorted order, so comparing with outer.back() is
  // enough. E.g. of 1.3.6.1.2.1.1 and 1.3.6.1.2.1.1.9.1 only the first is kept.
  for (Oid &root : roots)
    if (outer.empty() || !oidStartsWith(root, outer.back())) outer.push_back(std::move(root));

  // The entries under one root lie together in OID order: one pass assigns them.
  size_t next = 0;
  for (Oid &root : outer) {
    Group group;
    group.root = std::move(root);
    group.begin = next;
    // Every OID starts with its own root and so with the outer root holding it. With entries and
    // roots sorted alike, each root's entries form one run, and the assertion below checks that
    // none is left over.
    while (next < m_order.size() && oidStartsWith(m_oids[m_order[next]], group.root)) {
      group.hasDifference =
          group.hasDifference || m_entries[m_order[next]].display.mode == ValueMode::Difference;
      ++next;
    }
    group.end = next;
    m_groups.push_back(std::move(group));
  }
  Q_ASSERT(next == m_order.size());
  m_plannedWalks = int(m_groups.size());
  // The second walks count only when an interval is set, one per group holding a Difference entry.
  if (m_options.intervalSeconds > 0)
    m_plannedWalks +=
        int(std::count_if(m_groups.begin(), m_groups.end(), [](const Group &g) { return g.hasDifference; }));
}

// Walks the group's root unless the check was cancelled, then tidies the rows. On an SnmpError it
// returns nothing. A fatal error stops the check; otherwise, on the first reading only, the
// error's message becomes the reason of every entry in the group.
std::optional<WalkResult> Checker::walk(const Group &group, bool firstReading) {
  try {
    if (cancelled()) throw SnmpError(SnmpError::Kind::Cancelled, QStringLiteral("the check was cancelled"));
    WalkResult result = m_source.walk(group.root, m_options.maxRowsPerWalk);
    ++m_result.walks;
    m_result.sourceAnswered = true;
    m_timeoutsInRow = 0;
    // Rows as a source sends them are in order; a source that breaks the order would break the
    // binary searches, so drop what is out of place rather than trust it.
    std::erase_if(result.rows, [](const VarBind &row) { return row.value.isException(); });
    if (!std::is_sorted(result.rows.begin(), result.rows.end(),
                        [](const VarBind &a, const VarBind &b) { return a.oid < b.oid; })) {
      std::stable_sort(result.rows.begin(), result.rows.end(),
                       [](const VarBind &a, const VarBind &b) { return a.oid < b.oid; });
      // After the stable sort, rows sharing an OID collapse to the one the source sent first.
      result.rows.erase(std::unique(result.rows.begin(), result.rows.end(),
                                    [](const VarBind &a, const VarBind &b) { return a.oid == b.oid; }),
                        result.rows.end());
    }
    reportProgress();
    return result;
  } catch (const SnmpError &error) {
    // Timeouts and protocol errors are not fatal in themselves. A timeout still stops the check
    // when no walk has answered yet, or when it is the third in a row. Any other kind, such as
    // Cancelled, stops it at once.
    bool fatal = error.kind() != SnmpError::Kind::Timeout && error.kind() != SnmpError::Kind::Protocol;
    if (error.kind() == SnmpError::Kind::Timeout) {
      ++m_timeoutsInRow;
      fatal = !m_result.sourceAnswered || m_timeoutsInRow >= 3;
    }
    if (fatal) {
      stop(error);
    } else if (firstReading) {
      // A failed second walk leaves the entries as their first reading marked them.
      for (size_t k = group.begin; k < group.end; ++k) m_result.entries[m_order[k]].reason = error.message();
    }
    return std::nullopt;
  }
}

void Checker::readFirst(Group &group) {
  std::optional<WalkResult> walked = walk(group, true);
  if (!walked) return;
  // Taken after the walk returns, so the interval to the second reading counts from the end of the
  // first walk.
  group.readAt = now();
  const FirstReading reading{group.root, walked->rows,
                             cutShortReason(group.root, *walked, m_options.maxRowsPerWalk)};
  for (size_t k = group.begin; k < group.end; ++k) {
    const size_t i = m_order[k];
    const CheckEntry &entry = m_entries[i];
    EntryCheck &check = m_result.entries[i];
    if (entry.kind == EntryKind::Table)
      readTableColumn(reading, m_oids[i], check);
    else if (entry.useGetNext)
      readNextVariable(reading, m_oids[i], check);
    else
      readVariable(reading, m_oids[i], check);
  }
}

// Every Difference row gets the elapsed seconds even when the second walk failed. Only rows found
// again get a second value, so a row gone between walks is later shown raw with a note.
void Checker::readSecond(const Group &group) {
  std::optional<WalkResult> walked = walk(group, false);
  const double at = now();
  for (size_t k = group.begin; k < group.end; ++k) {
    const size_t i = m_order[k];
    if (m_entries[i].display.mode != ValueMode::Difference) continue;
    EntryCheck &check = m_result.entries[i];
    for (CheckedRow &row : check.rows) {
      row.seconds = at - group.readAt;
      if (!walked) continue;
      const auto it = lowerBound(walked->rows, row.oid);
      if (it != walked->rows.end() && it->oid == row.oid) row.second = it->value;
    }
  }
}

// Sleeps in steps of 1 to 50 ms, checking for cancellation between them, and returns false if
// cancelled. E.g. with 0.12 s left it sleeps 50 ms, 50 ms, then about 20 ms.
bool Checker::waitUntil(double seconds) {
  while (now() < seconds) {
    if (cancelled()) return false;
    const double left = seconds - now();
    // The lower bound of 1 ms keeps the loop sleeping when less than a millisecond is left and
    // int() gives 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(int(left * 1000), 1, 50)));
  }
  return !cancelled();
}

LibraryCheckResult Checker::run() {
  m_clock.start();
  m_result.entries.resize(m_entries.size());
  plan();
  // Requests are counted as the rise in the source's counter over this run.
  const int requestsBefore = m_source.requestCount();

  for (Group &group : m_groups) {
    // After a stop the remaining groups are not walked; their entries get the stop's message
    // below.
    if (m_result.stoppedBy) break;
    readFirst(group);
  }

  const bool secondReadings = m_options.intervalSeconds > 0;
  for (const Group &group : m_groups) {
    if (!secondReadings || m_result.stoppedBy) break;
    if (!group.hasDifference) continue;
    // A group is walked again only if one of its Difference entries answered the first time, since
    // only those have rows to pair.
    bool answered = false;
    for (size_t k = group.begin; k < group.end && !answered; ++k)
      answered = m_entries[m_order[k]].display.mode == ValueMode::Difference &&
                 m_result.entries[m_order[k]].mark == EntryMark::Answering;
    if (!answered) continue;
    // Each group waits from its own readAt. A group read long enough ago is walked again at once.
    if (!waitUntil(group.readAt + m_options.intervalSeconds)) {
      stop(SnmpError(SnmpError::Kind::Cancelled, QStringLiteral("the check was cancelled")));
      break;
    }
    readSecond(group);
  }

  // What the monitor would show, now that every reading is in.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    EntryCheck &check = m_result.entries[i];
    const ValueDisplay &display = m_entries[i].display;
    for (CheckedRow &row : check.rows) {
      // A pair needs a second value and positive seconds. A row that had a second walk but was not
      // found again is shown raw with a note. A row never walked a second time has seconds 0 and
      // is shown raw without one.
      const bool pair = display.mode == ValueMode::Difference && row.second && row.seconds > 0;
      row.shown = showValue(display, row.first, pair ? &*row.second : nullptr, row.seconds);
      if (display.mode == ValueMode::Difference && !pair && row.seconds > 0)
        row.shown.note = QStringLiteral("no second reading of this row: the raw first reading");
    }
    // An entry neither marked nor given a reason gets the stop's message, or "not reached" if the
    // check did not stop.
    if (check.mark == EntryMark::NotChecked && check.reason.isEmpty())
      check.reason = m_result.stoppedBy ? m_result.stoppedBy->message() : QStringLiteral("not reached");
  }
  m_result.requests = m_source.requestCount() - requestsBefore;
  return std::move(m_result);
}

}  // namespace

// Reads dotted text such as " .1.3.6.1.2.1.1.3.0 ", allowing outer spaces and one leading dot. It
// fails on an empty text, an empty arc as in "1..3", a non-digit, more than 10 digits, more than
// 128 arcs, or a value outside -2147483648 to 4294967295.
std::optional<Oid> entryOid(const QString &text) {
  QStringView rest(text);
  rest = rest.trimmed();
  if (rest.startsWith(u'.')) rest = rest.sliced(1);
  if (rest.isEmpty()) return std::nullopt;
  Oid oid;
  for (QStringView arc : rest.split(u'.')) {
    // Checked before each arc, so 128 arcs pass and a 129th fails.
    if (oid.size() >= 128) return std::nullopt;
    const bool negative = arc.startsWith(u'-');
    const QStringView digits = negative ? arc.sliced(1) : arc;
    if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
    for (QChar c : digits)
      if (c < u'0' || c > u'9') return std::nullopt;
    const qint64 value = digits.toLongLong() * (negative ? -1 : 1);
    if (value < -2147483648LL || value > 4294967295LL) return std::nullopt;
    // A negative arc becomes its 32-bit two's-complement value: -1 gives 4294967295, and
    // -2147483648 gives 2147483648.
    oid.append(quint32(value < 0 ? value + 4294967296LL : value));
  }
  return oid;
}

LibraryCheckResult checkLibrary(const std::vector<CheckEntry> &entries, VariableSource &source,
                                const CheckOptions &options) {
  // The Checker lives only for this expression, while every argument it refers to is still alive.
  return Checker(entries, source, options).run();
}
