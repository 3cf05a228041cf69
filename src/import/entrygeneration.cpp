#include "entrygeneration.h"

#include <QSet>

#include <vector>

#include "asciitext.h"
#include "importerror.h"
#include "lookupsync.h"

namespace {

const QString kIso = QStringLiteral("ISO");

QString trimControls(const QString &text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 32)
    ++begin;
  while (end > begin && text[end - 1].unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

// The name of a value's parent: the first arc of its OID value.
const QString &parentName(const tmibentry &value) {
  if (value.fvalue.isEmpty())
    throw ImportError(QStringLiteral("The OID value of \"%1\" is empty.").arg(value.fname));
  return value.fvalue.first().name;
}

// Appends "." + each arc number from the second arc on.
void appendArcs(QString &oid, const tmibentry &value) {
  for (qsizetype i = 1; i < value.fvalue.size(); ++i) {
    oid += u'.';
    oid += arcText(quint32(value.fvalue[i].number));
  }
}

// An OID has at most 128 sub-identifiers, so no chain that can be polled is longer; a longer
// one is cut there and counts as not rooted, which keeps every walk short on hostile input.
constexpr size_t kMaxChain = 128;

// A value and its ancestors, parent by parent while the parent is a value; a value met a
// second time ends the walk.
struct Chain {
  std::vector<const tmibentry *> values;  // the value first
  bool rooted = false;                    // a parent name read on the way is "iso"
  bool cycle = false;                     // ended at a value met twice, or cut at kMaxChain
  QString stoppingName;                   // the last parent name read
};

// Whether `value` is already on the chain: a scan while chains are short, a set beyond.
class SeenValues {
public:
  bool contains(const tmibentry *value) const {
    if (m_set.isEmpty())
      return std::find(m_list.begin(), m_list.end(), value) != m_list.end();
    return m_set.contains(value);
  }
  void insert(const tmibentry *value) {
    if (m_set.isEmpty() && m_list.size() < 64) {
      m_list.push_back(value);
      return;
    }
    if (m_set.isEmpty())
      for (const tmibentry *v : m_list)
        m_set.insert(v);
    m_set.insert(value);
  }

private:
  std::vector<const tmibentry *> m_list;
  QSet<const tmibentry *> m_set;
};

Chain walkChain(const ImportModel &reader, const tmibentry *value) {
  Chain chain;
  SeenValues seen;
  const tmibentry *current = value;
  for (;;) {
    chain.values.push_back(current);
    seen.insert(current);
    const QString &parent = parentName(*current);
    chain.stoppingName = parent;
    if (asciitext::toUpper(parent) == kIso)
      chain.rooted = true;
    const tmibentry *next = reader.parentOf(current);
    if (!next)
      break;
    if (seen.contains(next) || chain.values.size() >= kMaxChain) {
      chain.cycle = true;
      break;
    }
    current = next;
  }
  if (chain.cycle)
    chain.rooted = false;
  return chain;
}

// "1" followed by the arcs of the chain from the element nearest the root to the value.
QString chainOid(const Chain &chain) {
  QString oid = QStringLiteral("1");
  for (auto it = chain.values.crbegin(); it != chain.values.crend(); ++it)
    appendArcs(oid, **it);
  return oid;
}

QString chainText(const Chain &chain) {
  QString text;
  for (auto it = chain.values.crbegin(); it != chain.values.crend(); ++it) {
    QStringList names;
    for (const tarc &arc : (*it)->fvalue)
      names.append(arc.name);
    text += (*it)->fname + u'(' + joinCommaText(names) + QStringLiteral(") -> ");
  }
  return text;
}

QString cutAfterLastDot(const QString &oid) { return oid.left(oid.lastIndexOf(u'.') + 1); }

// The OID of a borrowed index column: its arcs and those of its ancestors, "1." in front.
// Empty when the column is not a value.
QString borrowedColumnOid(const ImportModel &reader, const QString &column) {
  const tmibentry *value = reader.searchvalue(column);
  if (!value)
    return QString();
  QString text;
  QSet<const tmibentry *> seen;
  for (size_t steps = 0; value && !seen.contains(value) && steps < kMaxChain; ++steps) {
    seen.insert(value);
    QString arcs;
    for (qsizetype i = 1; i < value->fvalue.size(); ++i)
      arcs += arcText(quint32(value->fvalue[i].number)) + u'.';
    text.prepend(arcs);
    value = reader.searchvalue(parentName(*value));
  }
  if (text.endsWith(u'.'))
    text.chop(1);
  return QStringLiteral("1.") + text;
}

// The column of a borrowed index's own row that stands for the index: the first column of
// string type, else the first column. Unknown type names are recorded as not found.
QString representativeColumn(TOidFile &library, const ImportModel &reader, const tasntype &row) {
  for (const QString &line : row.choice) {
    const qsizetype eq = line.indexOf(u'=');
    const QString type = eq < 0 ? QString() : line.mid(eq + 1);
    if (type == QStringLiteral("@string"))
      return line.left(eq);
    if (type.startsWith(u'@'))
      continue;
    const tasntype *named = reader.findtype(type);
    if (!named) {
      library.importstat().addoid(type, type, -1);
      continue;
    }
    if (named->ftyp == QStringLiteral("@string"))
      return line.left(eq);
  }
  if (row.choice.isEmpty())
    return QString();
  const QString &first = row.choice.first();
  const qsizetype eq = first.indexOf(u'=');
  return eq < 0 ? first : first.left(eq);
}

struct Placement {
  bool make = true;  // false: the object yields no entry
  TMIBDataKind kind = mkDirect;
  QString group;
  QString extra;  // additional index marks, after the name
};

// Scalar or table column, with the group text and index marks of a column.
Placement place(TOidFile &library, const ImportModel &reader, const Chain &chain, QString &oid, bool &result) {
  Placement placement;
  const tmibentry *object = chain.values[0];
  const tmibentry *parent = chain.values[1];
  if (reader.findsyntax(parent) != QStringLiteral("@sequence")) {
    oid += QStringLiteral(".0");
    placement.group = parent->fname;
    return placement;
  }

  placement.kind = mkTable;
  placement.group = parentName(*parent);
  const qsizetype table = placement.group.indexOf(QStringLiteral("table"), 0, Qt::CaseInsensitive);
  if (table >= 0)
    placement.group.remove(table, 5);

  const tmibentry *row = parent;
  if (!parent->faugments.isEmpty()) {
    if (const tmibentry *base = reader.searchvalue(parent->faugments)) {
      row = base;
    } else {
      library.status(QStringLiteral("base table ") + parent->faugments + QStringLiteral("not found"));
      result = false;
    }
  }

  const QString syntax = row->param(u"SYNTAX");
  const tasntype *rowType = reader.findtype(syntax);
  if (!rowType)
    throw ImportError(QStringLiteral("The row \"%1\" of table column \"%2\" has the type \"%3\", which no module "
                                     "defines.")
                          .arg(row->fname, object->fname, syntax));

  const QString indexClause = row->param(u"INDEX");
  const qsizetype comma = indexClause.indexOf(u',');
  const QString firstIndex = comma < 0 ? indexClause : indexClause.left(comma);
  const QString remaining = comma < 0 ? QString() : indexClause.mid(comma + 1, 1024);

  const int c = rowType->findchoice(firstIndex);
  if (c >= 0) {
    QString mark;
    if (row == parent) {
      mark = cutAfterLastDot(oid) + QString::number(c + 1);
    } else {
      const Chain base = walkChain(reader, row);
      mark = chainOid(base) + u'.' + QString::number(c + 1);
    }
    placement.group += QStringLiteral(": #[") + mark + u']';
  } else {
    const tmibentry *indexObject = reader.searchvalue(firstIndex);
    if (!indexObject) {
      placement.make = false;
      return placement;
    }
    const QString &indexRowName = parentName(*indexObject);
    const tmibentry *indexRow = reader.searchvalue(indexRowName);
    if (!indexRow)
      throw ImportError(QStringLiteral("The index \"%1\" of table column \"%2\" belongs to the row \"%3\", which no "
                                       "module defines.")
                            .arg(firstIndex, object->fname, indexRowName));
    if (const tasntype *indexRowType = reader.findtype(indexRow->param(u"SYNTAX"))) {
      const QString column = representativeColumn(library, reader, *indexRowType);
      const QString columnOid = borrowedColumnOid(reader, column);
      if (!columnOid.isEmpty())
        placement.group += QStringLiteral(": #[") + columnOid + u']';
    }
  }

  if (!remaining.isEmpty()) {
    const QString base = cutAfterLastDot(oid);
    for (const QString &name : splitCommaText(remaining)) {
      const int e = rowType->findchoice(name);
      if (e < 0)
        continue;
      if (placement.extra.isEmpty())
        placement.extra = u':';
      placement.extra += QStringLiteral(" #[") + base + QString::number(e + 1) + u']';
    }
  }
  return placement;
}

TValueMode valueModeOf(const QString &tag) {
  if (tag == QStringLiteral("@counter"))
    return vmDiff;
  if (tag == QStringLiteral("@string"))
    return vmString;
  return vmAbsolute;
}

TUnitType unitTypeOf(UnitKind kind) {
  switch (kind) {
    case UnitKind::Bytes:
      return sutBytes;
    case UnitKind::Percent:
      return sutPercent;
    case UnitKind::Custom:
      break;
  }
  return sutCustom;
}

bool isPolledTag(const QString &tag) {
  return tag == QStringLiteral("@integer") || tag == QStringLiteral("@gauge") || tag == QStringLiteral("@counter") ||
         tag == QStringLiteral("@string");
}

}  // namespace

bool generateEntries(TOidFile &library, const ImportModel &reader, const ImportState &state) {
  bool result = true;
  timportstat &stat = library.importstat();
  LookupIndex lookupIndex(library.Lookups());
  const int count = reader.getvaluecount();
  const QString total = QString::number(count);
  const QString objectType = QStringLiteral("OBJECT-TYPE");
  for (int p = 0; p < count; ++p) {
    if (library.onprogress())
      library.progress(QStringLiteral("counterprog"),
                       QStringLiteral("raw counter ") + QString::number(p + 1) + u'/' + total);
    const tmibentry *object = reader.getvalue(p);
    if (reader.imported(p) || object->ftyp != objectType)
      continue;
    const QString tag = reader.findsyntax(object);
    if (!isPolledTag(tag))
      continue;

    const Chain chain = walkChain(reader, object);
    stat.addoid(object->fname, objectType, chain.rooted ? 1 : 0);
    if (!chain.rooted)
      result = false;
    if (chain.values.size() < 2)
      continue;

    QString oid = chainOid(chain);
    if (chain.rooted)
      stat.addoid(object->fname, oid, 1);
    else
      stat.addoid(object->fname, chain.stoppingName + u'.' + oid, 0);

    const Placement placement = place(library, reader, chain, oid, result);
    if (!placement.make)
      continue;

    auto entry = std::make_unique<TOidData>();
    entry->oid = oid;
    entry->kind = placement.kind;
    entry->typ = valueModeOf(tag);
    entry->isunsigned = object->fisunsigned;
    entry->is64bit = object->fis64bit;
    entry->description = truncateDescription(object->param(u"DESCRIPTION"));
    const QStringList acronyms = collectacronyms(entry->description);
    const UnitInfo units = unitsForName(object->fname);
    entry->indicator = nicename(units.indicator, true, acronyms, state.replacements);
    entry->units = units.units;
    entry->unittype = unitTypeOf(units.unittype);
    entry->scale = units.scale;
    entry->scalemultiply = units.scalemultiply;
    entry->max = entry->unittype == sutPercent ? 100 : 0;
    entry->name = trimControls(state.mainModule + u'|' + nicename(placement.group, false, acronyms, state.replacements) +
                               u'|' + nicename(object->fname, true, acronyms, state.replacements) + placement.extra);

    TOidData *added = entry.release();
    library.add(added);
    syncLookups(library, *added, *object, reader.findtype(object->param(u"SYNTAX")), &lookupIndex);
    stat.addoid(added->name, added->oid, 2);
    if (library.verbose() > 1)
      library.status(object->fname + QStringLiteral(":  ") + chainText(chain));
  }
  return result;
}
