#include "lookupsync.h"

#include "asciitext.h"
#include "entrytext.h"
#include "xmldocument.h"

namespace {

bool sameContent(const NamedLookup &a, const NamedLookup &b) {
  if (a.rowCount() != b.rowCount())
    return false;
  for (int i = 0; i < a.rowCount(); ++i)
    if (a.value(i) != b.value(i) || asciitext::toLower(a.description(i)) != asciitext::toLower(b.description(i)))
      return false;
  return true;
}

QString usageOf(const NamedLookup &prop) { return prop.usageText(); }

}  // namespace

QString lookupNameFor(OidLibrary &library, const OidEntry &entry, const MibValue &value,
                         NamedLookup &prop, LookupIndex *index) {
  QString path = entry.name;
  const qsizetype bar = path.lastIndexOf(u'|');
  if (bar >= 0)
    path.truncate(bar + 1);
  path = withoutIndexMark(path);
  path.replace(u'|', u'.');
  path.remove(u' ');

  std::optional<QString> match;
  if (index) {
    match = index->find(prop);
  } else {
    const LookupStore &map = library.lookups();
    for (int i = 0; i < map.count() && !match; ++i)
      if (sameContent(*map.lookupAt(i), prop))
        match = map.keyAt(i);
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

void syncLookups(OidLibrary &library, OidEntry &entry, const MibValue &value, const MibReader &reader,
                 LookupIndex *index) {
  const int t = reader.types().indexOf(value.clause(u"SYNTAX"));
  syncLookups(library, entry, value, t < 0 ? nullptr : reader.type(t), index);
}

void syncLookups(OidLibrary &library, OidEntry &entry, const MibValue &value, const AsnType *syntaxType,
                 LookupIndex *index) {
  const QString lookups = value.clause(u"LOOKUPS");
  QStringList items;
  if (lookups.isEmpty()) {
    if (!syntaxType)
      return;
    items = syntaxType->namedNumbers;
    if (items.isEmpty())
      return;
  } else {
    items = splitCommaText(lookups);
  }

  NamedLookup prop(1);
  for (int i = 0; i < items.size(); ++i) {
    prop.addRow();
    const QString &item = items[i];
    const qsizetype open = item.indexOf(u'(');
    const qsizetype close = item.indexOf(u')');
    if (open >= 0 && close >= 0) {
      prop.setValue(i, item.mid(open + 1, std::max<qsizetype>(0, close - open - 1)));
      prop.setDescription(i, item.left(open));
    }
  }

  const QString name = lookupNameFor(library, entry, value, prop, index);
  entry.lookupName = name;
  LookupStore &map = library.lookups();
  if (map.contains(name)) {
    const QString usage = usageOf(prop);
    if (!usage.isEmpty()) {
      NamedLookup *stored = map.lookup(name);
      stored->usage().setValue(0, usageOf(*stored) + usage);
      if (index)
        index->usageChanged();
    }
    return;
  }
  NamedLookup *stored = map.lookup(name);
  stored->assign(prop);
  if (index)
    index->added(name, *stored);
}
