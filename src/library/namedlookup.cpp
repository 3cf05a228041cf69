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

bool NamedLookup::sameContent(const NamedLookup &other) const {
  return m_flags == other.m_flags && m_unused == other.m_unused && m_data.sameContent(other.m_data) &&
         m_usage.sameContent(other.m_usage);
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
  beginLoad();
  for (int i = 0; i < node->childCount(); ++i) loadChild(node->childAt(i));
  endLoad(node->text());
}

void NamedLookup::beginLoad() {
  m_flags = 0;
  m_flagsLoaded = false;
  m_data.beginLoad();
}

void NamedLookup::loadChild(const XmlElement *child) {
  if (!m_flagsLoaded && asciitext::equalsNoCase(child->name(), QStringLiteral("flags"))) {
    m_flagsLoaded = true;
    for (int i = 0; i < child->childCount(); ++i) {
      const QString &name = child->childAt(i)->name();
      for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
        if (asciitext::equalsNoCase(name, QString::fromLatin1(kFlagNames[bit]))) m_flags |= 1u << bit;
    }
  }
  m_data.loadChild(child);
}

void NamedLookup::endLoad(const QString &text) {
  m_data.endLoad(text);
  m_unused = false;
}

bool NamedLookup::isFlagName(const QString &name) {
  for (const char *flag : kFlagNames)
    if (asciitext::equalsNoCase(name, QString::fromLatin1(flag))) return true;
  return false;
}
