#include "lookupsync.h"

#include <QRegularExpression>

#include "asciitext.h"
#include "entrytext.h"

namespace {

bool sameContent(const TVekProperty &a, const TVekProperty &b) {
  if (a.RowCount() != b.RowCount())
    return false;
  for (int i = 0; i < a.RowCount(); ++i)
    if (a.Strings(i) != b.Strings(i) || asciitext::toLower(a.Descriptions(i)) != asciitext::toLower(b.Descriptions(i)))
      return false;
  return true;
}

QString usageOf(const TVekProperty &prop) { return prop.LookupList().Strings(0); }

}  // namespace

QString LookupIndex::contentKey(const TVekProperty &prop) {
  QString key = QString::number(prop.RowCount());
  for (int i = 0; i < prop.RowCount(); ++i) {
    // Control characters that MIB texts cannot hold keep rows and columns apart.
    key += QChar(0x1e) + prop.Strings(i) + QChar(0x1f) + asciitext::toLower(prop.Descriptions(i));
  }
  return key;
}

void LookupIndex::build() {
  m_built = true;
  m_firstKey.clear();
  // Keys come in ascending order, so the first table of each content is the one to keep.
  for (int i = 0; i < m_map->Count(); ++i) {
    const QString content = contentKey(*m_map->getproperties(i));
    if (!m_firstKey.contains(content))
      m_firstKey.insert(content, m_map->getnames(i));
  }
}

std::optional<QString> LookupIndex::find(const TVekProperty &prop) {
  if (!m_built)
    build();
  auto it = m_firstKey.constFind(contentKey(prop));
  if (it == m_firstKey.cend())
    return std::nullopt;
  return *it;
}

void LookupIndex::added(const QString &key, const TVekProperty &prop) {
  if (!m_built)
    return;  // the next find builds from the map, which holds the new table
  const QString content = contentKey(prop);
  auto it = m_firstKey.find(content);
  if (it == m_firstKey.end())
    m_firstKey.insert(content, key);
  else if (QStringView(key).compare(QStringView(*it), Qt::CaseSensitive) < 0)
    *it = key;
}

QString createLookupname(TOidFile &library, const TOidData &oidentry, const tmibentry &mibentry,
                         TVekProperty &prop, LookupIndex *index) {
  static const QRegularExpression indexMark(
      QStringLiteral("(: #\\[([0-9]+\\.)*[0-9]+\\]( \\[([0-9]+\\.)*[0-9]+\\])*)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption |
          QRegularExpression::MultilineOption);
  QString path = oidentry.name;
  const qsizetype bar = path.lastIndexOf(u'|');
  if (bar >= 0)
    path.truncate(bar + 1);
  const QRegularExpressionMatch mark = indexMark.match(path);
  if (mark.hasMatch())
    path.remove(mark.capturedStart(), mark.capturedLength());
  path.replace(u'|', u'.');
  path.remove(u' ');

  std::optional<QString> match;
  if (index) {
    match = index->find(prop);
  } else {
    const TVekPropertyMap &map = library.Lookups();
    for (int i = 0; i < map.Count() && !match; ++i)
      if (sameContent(*map.getproperties(i), prop))
        match = map.getnames(i);
  }
  if (match) {
    const QString object = asciitext::toLower(mibentry.fname);
    if (!match->startsWith(QStringLiteral("volq.")) && !match->contains(object))
      prop.LookupList().setStrings(0, usageOf(prop) + object + u'-');
    return *match;
  }
  return asciitext::toLower(QStringLiteral("oid.") + path + mibentry.fname);
}

void syncLookups(TOidFile &library, TOidData &oidentry, const tmibentry &mibentry, const tmibfile &mibfile,
                 LookupIndex *index) {
  const int t = mibfile.typelist().indexof(mibentry.param(u"SYNTAX"));
  syncLookups(library, oidentry, mibentry, t < 0 ? nullptr : mibfile.gettype(t), index);
}

void syncLookups(TOidFile &library, TOidData &oidentry, const tmibentry &mibentry, const tasntype *syntaxType,
                 LookupIndex *index) {
  const QString lookups = mibentry.param(u"LOOKUPS");
  QStringList items;
  if (lookups.isEmpty()) {
    if (!syntaxType)
      return;
    items = syntaxType->lookup;
    if (items.isEmpty())
      return;
  } else {
    items = splitCommaText(lookups);
  }

  TVekProperty prop(1);
  for (int i = 0; i < items.size(); ++i) {
    prop.AddRow();
    const QString &item = items[i];
    const qsizetype open = item.indexOf(u'(');
    const qsizetype close = item.indexOf(u')');
    if (open >= 0 && close >= 0) {
      prop.setStrings(i, item.mid(open + 1, std::max<qsizetype>(0, close - open - 1)));
      prop.setDescriptions(i, item.left(open));
    }
  }

  const QString name = createLookupname(library, oidentry, mibentry, prop, index);
  oidentry.lookupname = name;
  TVekPropertyMap &map = library.Lookups();
  if (map.Exists(name)) {
    const QString usage = usageOf(prop);
    if (!usage.isEmpty()) {
      TVekProperty *stored = map.getitem(name);
      stored->LookupList().setStrings(0, usageOf(*stored) + usage);
    }
    return;
  }
  TVekProperty *stored = map.getitem(name);
  stored->Assign(prop);
  if (index)
    index->added(name, *stored);
}
