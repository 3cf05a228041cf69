#include "entrygeneration.h"

#include <QHash>
#include <QSet>

#include <vector>

#include "asciitext.h"
#include "importerror.h"
#include "lookupsync.h"

namespace {

const QString kIso = QStringLiteral("ISO");
// How reports and entry names show an arc without a name (a bare number).
const QString kNoName = QStringLiteral("???");

const QString &arcName(const OidArc &arc) {
  return arc.hasName() ? arc.name : kNoName;
}

// A value's SYNTAX as messages show it: the type's name or built-in tag, "|" and the element's
// for a SEQUENCE OF written in place.
QString syntaxText(const MibValue &value) {
  QString text = typeRefText(value.m_syntax);
  if (!value.m_syntaxElement.isEmpty()) text += u'|' + typeRefText(value.m_syntaxElement);
  return text;
}

bool isObjectType(const MibValue &value) {
  return value.m_type.builtin == BuiltinType::None && value.m_type.name == u"OBJECT-TYPE";
}

QString trimControls(const QString &text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 32) ++begin;
  while (end > begin && text[end - 1].unicode() <= 32) --end;
  return text.mid(begin, end - begin);
}

// The name of a value's parent: the first arc of its OID value.
const QString &parentName(const MibValue &value) {
  if (value.m_oid.isEmpty())
    throw ImportError(QStringLiteral("The OID value of \"%1\" is empty.").arg(value.m_name));
  return arcName(value.m_oid.first());
}

// Appends "." + each arc number from the second arc on.
void appendArcs(QString &oid, const MibValue &value) {
  for (qsizetype i = 1; i < value.m_oid.size(); ++i) {
    oid += u'.';
    appendArcText(oid, value.m_oid[i].number);
  }
}

// An OID has at most 128 sub-identifiers, so no chain that can be polled is longer; a longer
// one is cut there and counts as not rooted, which keeps every walk short on hostile input.
constexpr size_t kMaxChain = 128;

// A value and its ancestors, parent by parent while the parent is a value; a value met a
// second time ends the walk.
struct Chain {
  std::vector<const MibValue *> values;  // the value first
  bool rooted = false;                   // a parent name read on the way is "iso"
  bool cycle = false;                    // ended at a value met twice, or cut at kMaxChain
  QString stoppingName;                  // the last parent name read
};

// Whether `value` is already on the chain: a scan while chains are short, a set beyond.
class SeenValues {
public:
  bool contains(const MibValue *value) const {
    if (m_set.isEmpty()) return std::find(m_list.begin(), m_list.end(), value) != m_list.end();
    return m_set.contains(value);
  }
  void insert(const MibValue *value) {
    if (m_set.isEmpty() && m_list.size() < 64) {
      m_list.push_back(value);
      return;
    }
    if (m_set.isEmpty())
      for (const MibValue *v : m_list) m_set.insert(v);
    m_set.insert(value);
  }

private:
  std::vector<const MibValue *> m_list;
  QSet<const MibValue *> m_set;
};

Chain walkChain(const ImportModel &reader, const MibValue *value) {
  Chain chain;
  chain.values.reserve(16);
  SeenValues seen;
  const MibValue *current = value;
  for (;;) {
    chain.values.push_back(current);
    seen.insert(current);
    const QString &parent = parentName(*current);
    chain.stoppingName = parent;
    if (asciitext::equalsNoCase(parent, kIso)) chain.rooted = true;
    const MibValue *next = reader.parentOf(current);
    if (!next) break;
    if (seen.contains(next) || chain.values.size() >= kMaxChain) {
      chain.cycle = true;
      break;
    }
    current = next;
  }
  if (chain.cycle) chain.rooted = false;
  return chain;
}

// "1" followed by the arcs of the chain from the element nearest the root to the value.
QString chainOid(const Chain &chain) {
  QString oid = QStringLiteral("1");
  for (auto it = chain.values.crbegin(); it != chain.values.crend(); ++it) appendArcs(oid, **it);
  return oid;
}

QString chainText(const Chain &chain) {
  QString text;
  for (auto it = chain.values.crbegin(); it != chain.values.crend(); ++it) {
    QStringList names;
    for (const OidArc &arc : (*it)->m_oid) names.append(arcName(arc));
    text += (*it)->m_name + u'(' + joinCommaText(names) + QStringLiteral(") -> ");
  }
  return text;
}

// What entry generation needs of a value's chain (walkChain, chainOid).
struct ChainInfo {
  const MibValue *value = nullptr;
  const MibValue *parent = nullptr;  // the second value of the chain, if it has one
  size_t length = 0;
  bool rooted = false;
  QString stoppingName;
  QString oid;
  bool cycle = false;
};

ChainInfo infoOf(const Chain &chain) {
  ChainInfo info;
  info.value = chain.values[0];
  info.parent = chain.values.size() > 1 ? chain.values[1] : nullptr;
  info.length = chain.values.size();
  info.rooted = chain.rooted;
  info.stoppingName = chain.stoppingName;
  info.oid = chainOid(chain);
  info.cycle = chain.cycle;
  return info;
}

// The columns of a table share their row's chain, and the scalars of a group their group's: a
// parent's chain is walked once, and each child adds itself to it where that gives what a walk
// of its own would.
class ChainCache {
public:
  explicit ChainCache(const ImportModel &reader) : m_reader(reader) {}

  ChainInfo chainOf(const MibValue *value) {
    const QString &name = parentName(*value);  // an empty OID value fails here, as in a walk
    const MibValue *parent = m_reader.parentOf(value);
    if (parent && parent != value) {
      const ChainInfo &up = parentChain(parent);
      // A parent's chain that met no value twice and stayed under the limit goes on as the
      // value's own walk would: the value is not on it, or its parent would have followed.
      if (!up.cycle && up.length < kMaxChain) {
        ChainInfo info;
        info.value = value;
        info.parent = parent;
        info.length = up.length + 1;
        info.rooted = up.rooted || asciitext::equalsNoCase(name, kIso);
        info.stoppingName = up.stoppingName;
        info.oid = up.oid;
        appendArcs(info.oid, *value);
        return info;
      }
    }
    return infoOf(walkChain(m_reader, value));
  }

  const ChainInfo &parentChain(const MibValue *parent) {
    auto it = m_parents.find(parent);
    if (it == m_parents.end()) it = m_parents.insert(parent, infoOf(walkChain(m_reader, parent)));
    return *it;
  }

private:
  const ImportModel &m_reader;
  QHash<const MibValue *, ChainInfo> m_parents;
};

QString cutAfterLastDot(const QString &oid) {
  return oid.left(oid.lastIndexOf(u'.') + 1);
}

// The OID of a borrowed index column: its arcs and those of its ancestors, "1." in front.
// Empty when the column is not a value.
QString borrowedColumnOid(const ImportModel &reader, const QString &column) {
  const MibValue *value = reader.findValue(column);
  if (!value) return QString();
  QString text;
  SeenValues seen;
  QString arcs;
  for (size_t steps = 0; value && !seen.contains(value) && steps < kMaxChain; ++steps) {
    seen.insert(value);
    arcs.clear();
    for (qsizetype i = 1; i < value->m_oid.size(); ++i) {
      appendArcText(arcs, value->m_oid[i].number);
      arcs += u'.';
    }
    text.prepend(arcs);
    value = reader.findValue(parentName(*value));
  }
  if (text.endsWith(u'.')) text.chop(1);
  return QStringLiteral("1.") + text;
}

// The column of a borrowed index's own row that stands for the index: the first column of
// string type, else the first column. Unknown type names are recorded as not found.
QString representativeColumn(ImportStatistics &statistics, const ImportModel &reader, const AsnType &row) {
  for (const TypeMember &member : row.members) {
    if (member.type.isBuiltin(BuiltinType::OctetString)) return member.name;
    if (member.type.builtin != BuiltinType::None) continue;
    const AsnType *named = reader.findType(member.type.name);
    if (!named) {
      statistics.addObject(member.type.name, member.type.name, ObjectOutcome::UnknownType);
      continue;
    }
    if (named->m_type.isBuiltin(BuiltinType::OctetString)) return member.name;
  }
  return row.members.isEmpty() ? QString() : row.members.first().name;
}

struct Placement {
  bool make = true;  // false: the object yields no entry
  EntryKind kind = EntryKind::Direct;
  QString group;
  QString extra;  // additional index marks, after the name
};

// Scalar or table column, with the group text and index marks of a column.
// Borrowed column OIDs by column name: the same for every column of a table, and the model
// does not change while entries are made.
using BorrowedOids = QHash<QString, QString>;

Placement place(const ImportState &state, const ImportModel &reader, ChainCache &chains,
                const ChainInfo &chain, QString &oid, bool &result, BorrowedOids &borrowedOids) {
  Placement placement;
  const MibValue *object = chain.value;
  const MibValue *parent = chain.parent;
  if (reader.resolveSyntax(parent) != BuiltinType::Sequence) {
    oid += QStringLiteral(".0");
    placement.group = parent->m_name;
    return placement;
  }

  placement.kind = EntryKind::Table;
  placement.group = parentName(*parent);
  const qsizetype table = placement.group.indexOf(QStringLiteral("table"), 0, Qt::CaseInsensitive);
  if (table >= 0) placement.group.remove(table, 5);

  const MibValue *row = parent;
  if (!parent->m_augments.isEmpty()) {
    if (const MibValue *base = reader.findValue(parent->m_augments)) {
      row = base;
    } else {
      state.observer.status(QStringLiteral("base table ") + parent->m_augments + QStringLiteral("not found"));
      result = false;
    }
  }

  const AsnType *rowType = reader.syntaxType(row);
  if (!rowType)
    throw ImportError(
        QStringLiteral("The row \"%1\" of table column \"%2\" has the type \"%3\", which no module "
                       "defines.")
            .arg(row->m_name, object->m_name, syntaxText(*row)));

  const QString indexClause = row->clause(u"INDEX");
  const qsizetype comma = indexClause.indexOf(u',');
  const QString firstIndex = comma < 0 ? indexClause : indexClause.left(comma);
  const QString remaining = comma < 0 ? QString() : indexClause.mid(comma + 1, 1024);

  const int c = rowType->indexOfMember(firstIndex);
  if (c >= 0) {
    QString mark;
    if (row == parent) {
      mark = cutAfterLastDot(oid) + QString::number(c + 1);
    } else {
      mark = chains.parentChain(row).oid + u'.' + QString::number(c + 1);
    }
    placement.group += QStringLiteral(": #[") + mark + u']';
  } else {
    const MibValue *indexObject = reader.findValue(firstIndex);
    if (!indexObject) {
      placement.make = false;
      return placement;
    }
    const QString &indexRowName = parentName(*indexObject);
    const MibValue *indexRow = reader.findValue(indexRowName);
    if (!indexRow)
      throw ImportError(
          QStringLiteral("The index \"%1\" of table column \"%2\" belongs to the row \"%3\", which no "
                         "module defines.")
              .arg(firstIndex, object->m_name, indexRowName));
    if (const AsnType *indexRowType = reader.syntaxType(indexRow)) {
      const QString column = representativeColumn(state.statistics, reader, *indexRowType);
      auto known = borrowedOids.constFind(column);
      if (known == borrowedOids.cend())
        known = borrowedOids.insert(column, borrowedColumnOid(reader, column));
      const QString &columnOid = *known;
      if (!columnOid.isEmpty()) placement.group += QStringLiteral(": #[") + columnOid + u']';
    }
  }

  if (!remaining.isEmpty()) {
    const QString base = cutAfterLastDot(oid);
    for (const QString &name : splitCommaText(remaining)) {
      const int e = rowType->indexOfMember(name);
      if (e < 0) continue;
      if (placement.extra.isEmpty()) placement.extra = u':';
      placement.extra += QStringLiteral(" #[") + base + QString::number(e + 1) + u']';
    }
  }
  return placement;
}

ValueMode valueModeOf(BuiltinType type) {
  if (type == BuiltinType::Counter) return ValueMode::Difference;
  if (type == BuiltinType::OctetString) return ValueMode::String;
  return ValueMode::Absolute;
}

UnitType unitTypeOf(UnitKind kind) {
  switch (kind) {
    case UnitKind::Bytes:
      return UnitType::Bytes;
    case UnitKind::Percent:
      return UnitType::Percent;
    case UnitKind::Custom:
      break;
  }
  return UnitType::Custom;
}

// What an object's SYNTAX comes to when conventions are followed to the type their SYNTAX names
// (where the reader reads a convention as @integer or @string) and type assignments to theirs.
struct SyntaxBase {
  BuiltinType builtin = BuiltinType::None;  // None: a chain that leaves the types or runs in a circle
  bool bits = false;                        // the chain ends at BITS, which no type defines
  bool isUnsigned = false;
  bool is64Bit = false;
};

SyntaxBase syntaxBaseOf(const ImportModel &reader, const MibValue &object) {
  SyntaxBase base;
  if (!object.m_syntaxElement.isEmpty()) return base;
  TypeRef ref = object.m_syntax;
  bool isUnsigned = object.m_unsigned, is64Bit = object.m_64Bit;
  std::vector<const AsnType *> seen;  // type chains are short
  while (ref.builtin == BuiltinType::None && !ref.name.isEmpty()) {
    const AsnType *type = reader.findType(ref.name);
    if (!type) {
      base.bits = ref.name == u"BITS";
      return base;
    }
    if (std::find(seen.begin(), seen.end(), type) != seen.end()) return base;
    seen.push_back(type);
    if (!type->m_conventionSyntax.isEmpty()) {
      ref = type->m_conventionSyntax;
      isUnsigned = type->m_conventionUnsigned;
      is64Bit = type->m_convention64Bit;
    } else {
      ref = type->m_type;
      isUnsigned = type->m_unsigned;
      is64Bit = type->m_64Bit;
    }
  }
  base.builtin = ref.builtin;
  base.isUnsigned = isUnsigned;
  base.is64Bit = is64Bit;
  return base;
}

bool isPolled(BuiltinType type) {
  return type == BuiltinType::Integer || type == BuiltinType::Gauge || type == BuiltinType::Counter ||
         type == BuiltinType::OctetString;
}

}  // namespace

bool generateEntries(OidLibrary &library, const ImportModel &reader, const ImportState &state) {
  bool result = true;
  ImportStatistics &stat = state.statistics;
  LookupIndex &lookupIndex = library.lookupIndex();
  const int count = reader.valueCount();
  const QString total = QString::number(count);
  const QString objectType = QStringLiteral("OBJECT-TYPE");
  BorrowedOids borrowedOids;
  ChainCache chains(reader);
  for (int p = 0; p < count; ++p) {
    if (state.observer.wantsProgress())
      state.observer.progress(ProgressKind::Processing,
                              QStringLiteral("raw counter ") + QString::number(p + 1) + u'/' + total);
    const MibValue *object = reader.value(p);
    if (reader.imported(p) || !isObjectType(*object)) continue;
    const BuiltinType syntax = reader.resolveSyntax(object);
    if (!isPolled(syntax)) continue;
    // A convention over BITS (an octet string of flags) or OBJECT IDENTIFIER yields what the type
    // written in place yields: nothing to poll.
    const SyntaxBase base = syntaxBaseOf(reader, *object);
    if (base.bits || base.builtin == BuiltinType::ObjectIdentifier) continue;

    const ChainInfo chain = chains.chainOf(object);
    stat.addObject(object->m_name, objectType,
                   chain.rooted ? ObjectOutcome::ValidOid : ObjectOutcome::UnresolvedOid);
    if (!chain.rooted) result = false;
    if (chain.length < 2) continue;

    QString oid = chain.oid;
    if (!chain.rooted) {
      // Listed in the report with the arcs it has, and not written: its OID would be made up.
      stat.addObject(object->m_name, chain.stoppingName + u'.' + oid, ObjectOutcome::UnresolvedOid);
      continue;
    }
    stat.addObject(object->m_name, oid, ObjectOutcome::ValidOid);

    const Placement placement = place(state, reader, chains, chain, oid, result, borrowedOids);
    if (!placement.make) continue;

    auto entry = std::make_unique<OidEntry>();
    entry->oid = oid;
    entry->kind = placement.kind;
    entry->valueMode = valueModeOf(syntax);
    entry->isUnsigned = base.isUnsigned;
    entry->is64Bit = base.is64Bit;
    entry->description = truncateDescription(object->clause(u"DESCRIPTION"));
    const QStringList acronyms = collectAcronyms(entry->description);
    UnitInfo units = unitsForName(object->m_name);
    entry->indicator = readableName(units.indicator, true, acronyms, state.replacements);
    if (state.options.unitsFromClause) {
      // The name's unit word still comes off the indicator: the quantity is the same.
      if (const QString clause = object->clause(u"UNITS"); !clause.trimmed().isEmpty())
        units = unitsForClause(clause);
    }
    entry->units = units.units;
    entry->unitType = unitTypeOf(units.unitType);
    entry->scale = units.scale;
    entry->scaleMultiply = units.scaleMultiply;
    entry->max = entry->unitType == UnitType::Percent ? 100 : 0;
    entry->name = trimControls(
        state.mainModule + u'|' + readableName(placement.group, false, acronyms, state.replacements) + u'|' +
        readableName(object->m_name, true, acronyms, state.replacements) + placement.extra);

    OidEntry *added = entry.get();
    library.add(std::move(entry));
    syncLookups(library, *added, *object, reader.syntaxType(object), &lookupIndex);
    stat.addObject(added->name, added->oid, ObjectOutcome::Entry);
    if (state.observer.verbosity > 1)
      state.observer.status(object->m_name + QStringLiteral(":  ") + chainText(walkChain(reader, object)));
  }
  return result;
}
