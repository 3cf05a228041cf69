/*
 * Wraps a LookupTable of cells together with an optional usage list, a flag set and a used mark,
 * and reads and writes them as one XML element: a "flags" child naming the set bits, followed by
 * the table's own form. Errors from either list name the table's key through errorNamePart, which
 * asks the owning LookupStore. saveToXml writes only the cells and flags, so the usage list never
 * reaches the file.
 */
#include "namedlookup.h"

#include <iterator>

#include "asciitext.h"
#include "lookupstore.h"
#include "xmlelement.h"

namespace {

// A flag's bit is its position in this list, matching LookupFlag.
constexpr const char *kFlagNames[] = {"encrypted", "inherited", "empty", "dontsave", "revert", "masked"};

}  // namespace

NamedLookup::NamedLookup(int columns) : m_data(this, columns) {
  // Only the usual one-column list is left to be made on demand.
  if (columns != 1) {
    // Tables of any other width get a usage list of the same width at once.
    m_usage = std::make_unique<LookupTable>(this, columns);
    m_usage->setUsageList(true);
  }
  // Creating the lists touches nothing; a new table is unused until written.
  m_unused = true;
}

const LookupTable &NamedLookup::emptyUsage() {
  // A single shared, ownerless usage list: its changes are counted nowhere and its errors carry no
  // name. It is a one-column usage list, so it compares equal to a list that was made on demand
  // and left empty.
  static LookupTable empty(nullptr, 1);
  static const bool marked = (empty.setUsageList(true), true);
  Q_UNUSED(marked);
  return empty;
}

LookupTable &NamedLookup::madeUsage() const {
  if (!m_usage) {
    // This is const so that readers can make the list; the owner pointer is cast back because the
    // list reports its changes to this table.
    m_usage = std::make_unique<LookupTable>(const_cast<NamedLookup *>(this), 1);
    m_usage->setUsageList(true);
  }
  return *m_usage;
}

LookupTable &NamedLookup::usage() {
  return madeUsage();
}

const LookupTable &NamedLookup::usage() const {
  // Made here too, so that the list's errors name this table.
  return madeUsage();
}

QString NamedLookup::usageText() const {
  // value(0) of an empty list gives an empty string, so a table without a usage list reads as
  // having no sharers.
  return usageOrEmpty().value(0);
}

void NamedLookup::assign(const NamedLookup &prop) {
  // The table's assign marks this table used and counts the change; the used mark is then
  // overwritten with the source's, so this order matters.
  m_data.assign(prop.m_data);
  if (prop.m_usage) {
    usage().assign(*prop.m_usage);
  } else {
    m_usage.reset();  // the copied list is the empty one (the copy of the table counted the change)
  }
  m_flags = prop.m_flags;
  m_unused = prop.m_unused;
}

bool NamedLookup::sameContent(const NamedLookup &other) const {
  return m_flags == other.m_flags && m_unused == other.m_unused && m_data.sameContent(other.m_data) &&
         usageOrEmpty().sameContent(other.usageOrEmpty());
}

bool NamedLookup::hasNoData() const {
  // A table that was never written or read has no data. Any flag counts as data, because flags are
  // saved; otherwise only stored cells count, not rows.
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
  // Nonzero flags also make the table write its cell form.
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
  // Only the first "flags" child is read; later ones, and unknown names inside it, are ignored.
  if (!m_flagsLoaded && asciitext::equalsNoCase(child->name(), QStringLiteral("flags"))) {
    m_flagsLoaded = true;
    for (int i = 0; i < child->childCount(); ++i) {
      const QString &name = child->childAt(i)->name();
      for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
        if (asciitext::equalsNoCase(name, QString::fromLatin1(kFlagNames[bit]))) m_flags |= 1u << bit;
    }
  }
  // Every child, "flags" included, also goes to the table, which ignores all but "cell" children
  // yet notes that a child was read.
  m_data.loadChild(child);
}

void NamedLookup::endLoad(const QString &text) {
  m_data.endLoad(text);
  // Set after the table's endLoad, which has already marked the owner used through touchOwner.
  m_unused = false;
}

bool NamedLookup::isFlagName(const QString &name) {
  for (const char *flag : kFlagNames)
    if (asciitext::equalsNoCase(name, QString::fromLatin1(flag))) return true;
  return false;
}
