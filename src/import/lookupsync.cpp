#include "lookupsync.h"

#include "asciitext.h"
#include "entrytext.h"
#include "xmldocument.h"

namespace {

bool sameContent(const NamedLookup &a, const NamedLookup &b) {
  if (a.rowCount() != b.rowCount()) return false;
  for (int i = 0; i < a.rowCount(); ++i)
    if (a.value(i) != b.value(i) ||
        asciitext::toLower(a.description(i)) != asciitext::toLower(b.description(i)))
      return false;
  return true;
}

QString usageOf(const NamedLookup &prop) {
  return prop.usageText();
}

// Row `i` of an enumeration table: the number and its label. A label that holds parentheses
// (a comment read between a label and its number stands in for the label) has always been cut
// at the first "(" and ")" of label(number), and still is.
void setLookupRow(NamedLookup &prop, int i, const NamedNumber &named) {
  const QString number = QString::number(named.number);
  if (!named.label.contains(u'(') && !named.label.contains(u')')) {
    prop.setValue(i, number);
    prop.setDescription(i, named.label);
    return;
  }
  const QString item = named.label + u'(' + number + u')';
  const qsizetype open = item.indexOf(u'(');
  const qsizetype close = item.indexOf(u')');
  prop.setValue(i, item.mid(open + 1, std::max<qsizetype>(0, close - open - 1)));
  prop.setDescription(i, item.left(open));
}

}  // namespace

QString lookupNameFor(OidLibrary &library, const OidEntry &entry, const MibValue &value, NamedLookup &prop,
                      LookupIndex *index) {
  QString path = entry.name;
  const qsizetype bar = path.lastIndexOf(u'|');
  if (bar >= 0) path.truncate(bar + 1);
  path = withoutIndexMark(path);
  path.replace(u'|', u'.');
  path.remove(u' ');

  std::optional<QString> match;
  if (index) {
    match = index->find(prop);
  } else {
    const LookupStore &map = library.lookups();
    for (int i = 0; i < map.count() && !match; ++i)
      if (sameContent(*map.lookupAt(i), prop)) match = map.keyAt(i);
  }
  if (match) {
    const QString object = asciitext::toLower(value.m_name);
    if (!match->startsWith(QStringLiteral("volq.")) && !match->contains(object))
      prop.usage().setValue(0, usageOf(prop) + object + u'-');
    return *match;
  }
  // Tables are written as elements named by their key: a replacement such as "In/Out" must
  // not make a name the file could not be read back with.
  return XmlDocument::toElementName(asciitext::toLower(QStringLiteral("oid.") + path + value.m_name));
}

void syncLookups(OidLibrary &library, OidEntry &entry, const MibValue &value, const AsnType *syntaxType,
                 LookupIndex *index) {
  const QList<NamedNumber> &items =
      !value.m_lookups.isEmpty() || !syntaxType ? value.m_lookups : syntaxType->namedNumbers;
  if (items.isEmpty()) return;

  NamedLookup prop(1);
  for (int i = 0; i < items.size(); ++i) {
    prop.addRow();
    setLookupRow(prop, i, items[i]);
  }

  const QString name = lookupNameFor(library, entry, value, prop, index);
  entry.lookupName = name;
  LookupStore &map = library.lookups();
  if (map.contains(name)) {
    const QString usage = usageOf(prop);
    if (!usage.isEmpty()) {
      NamedLookup *stored = map.lookup(name);
      stored->usage().setValue(0, usageOf(*stored) + usage);
      if (index) index->usageChanged();
    }
    return;
  }
  NamedLookup *stored = map.lookup(name);
  stored->assign(prop);
  if (index) index->added(name, *stored);
}
