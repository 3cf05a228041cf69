#include "namedlookup.h"

#include <iterator>

#include "asciitext.h"
#include "lookupstore.h"
#include "xmlelement.h"

namespace {

constexpr const char *kFlagNames[] = {"encrypted", "inherited", "empty", "dontsave", "revert", "masked"};

}  // namespace

NamedLookup::NamedLookup(int columns) : m_data(this, columns), m_usage(this, columns) {
  m_usage.setUsageList(true);
  // Creating the lists touches nothing; a new table is unused until written.
  m_unused = true;
}

void NamedLookup::assign(const NamedLookup &prop) {
  m_data.assign(prop.m_data);
  m_usage.assign(prop.m_usage);
  m_flags = prop.m_flags;
  m_unused = prop.m_unused;
}

bool NamedLookup::hasNoData() const {
  if (m_unused) return true;
  if (m_flags != 0) return false;
  return m_data.allCellsEmpty();
}

QString NamedLookup::errorNamePart() const {
  if (!m_owner) return QString();
  return QStringLiteral("Property \"") + m_owner->keyOf(this) + QStringLiteral("\": ");
}

void NamedLookup::saveToXml(XmlElement *node, bool maskSecrets) const {
  if (m_flags != 0) {
    XmlElement *flags = node->addChild();
    flags->setName(QStringLiteral("flags"));
    for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
      if (m_flags & (1u << bit)) flags->addChild()->setName(QLatin1StringView(kFlagNames[bit]));
  }
  m_data.saveToXml(node, m_flags, maskSecrets);
}

void NamedLookup::loadFromXml(XmlElement *node) {
  m_flags = 0;
  const int flagsAt = node->indexOfChild(QStringLiteral("flags"));
  if (flagsAt >= 0) {
    const XmlElement *flags = node->childAt(flagsAt);
    for (int i = 0; i < flags->childCount(); ++i) {
      const QString &name = flags->childAt(i)->name();
      for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
        if (asciitext::equalsNoCase(name, QString::fromLatin1(kFlagNames[bit]))) m_flags |= 1u << bit;
    }
  }
  m_data.loadFromXml(node, m_flags);
  m_unused = false;
}
