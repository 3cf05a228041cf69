/*
 * Converts entry enumerations to and from their stored names, and writes and reads an OidEntry as
 * sixteen named child elements, one per stored field. fieldOf maps a child's name to its field
 * with A-Z folded; loadFromXml uses it once per child and then applies the unit rule to byte
 * entries. The carried texts live in an optional block that is copied deeply, compared through
 * carried() and freed once all its texts are null.
 */
#include "oidentry.h"

#include <array>
#include <cstring>
#include <tuple>

#include "asciitext.h"
#include "xmlelement.h"

namespace {

constexpr std::array<const char *, 2> kKindNames = {"mkDirect", "mkTable"};
constexpr std::array<const char *, 4> kModeNames = {"vmAbsolute", "vmDiff", "vmString", "vmTrap"};
constexpr std::array<const char *, 3> kUnitNames = {"sutBytes", "sutPercent", "sutCustom"};

template <size_t N>
int indexOfName(const std::array<const char *, N> &names, const QString &name) {
  // An unknown or empty name gives index 0, the first name of the table.
  for (size_t i = 0; i < N; ++i)
    if (asciitext::equalsNoCase(name, QLatin1StringView(names[i]))) return int(i);
  return 0;
}

QString yesNo(bool on) {
  return on ? QStringLiteral("yes") : QStringLiteral("no");
}
bool isYes(const QString &text) {
  // Only "yes", in any A-Z case, is true; texts such as "true" or "1" read as false.
  return asciitext::equalsNoCase(text, u"yes");
}

// The sixteen children of an entry, in the order they are written.
enum Field {
  fName,
  fLookupname,
  fOid,
  fType,
  fKind,
  fUnittype,
  fUnits,
  fIndicator,
  fScale,
  fMultiply,
  fMax,
  fUsegetnext,
  fIs64bit,
  fIsunsigned,
  fIsfloat,
  fDescription,
  kFieldCount
};
constexpr std::array<const char *, kFieldCount> kFieldNames = {
    "name",  "lookupname", "oid", "type",       "kind",    "unittype",   "units",   "indicator",
    "scale", "multiply",   "max", "usegetnext", "is64bit", "isunsigned", "isfloat", "description"};

int fieldOf(const QString &elementName) {
  // The name lengths are computed once, and a length mismatch skips a field before any character
  // is compared. Only the element name is folded, which works because every field name is
  // lower-case: "OID" has length 3, folds to "oid" and gives fOid.
  static const auto lengths = [] {
    std::array<qsizetype, kFieldCount> out{};
    for (int i = 0; i < kFieldCount; ++i) out[size_t(i)] = qsizetype(std::strlen(kFieldNames[size_t(i)]));
    return out;
  }();
  const qsizetype n = elementName.size();
  const QChar *s = elementName.constData();
  for (int i = 0; i < kFieldCount; ++i) {
    if (lengths[size_t(i)] != n) continue;
    const char *field = kFieldNames[size_t(i)];
    qsizetype j = 0;
    while (j < n && asciitext::lower(s[j].unicode()) == char16_t(field[j])) ++j;
    if (j == n) return i;
  }
  // -1 marks a name that is not a stored field.
  return -1;
}

}  // namespace

namespace {
// Shared copies of the fixed texts, so saving and reading many entries allocates none of them.
template <const auto &Names>
const QString &fixedText(size_t index) {
  // One array of QStrings is built per names table, on first use.
  static const auto texts = [] {
    std::array<QString, Names.size()> out;
    for (size_t i = 0; i < Names.size(); ++i) out[i] = QString::fromLatin1(Names[i]);
    return out;
  }();
  // at() throws std::out_of_range for an index outside the table, such as an enum value that has
  // no name.
  return texts.at(index);
}
}  // namespace

QString kindName(EntryKind kind) {
  return fixedText<kKindNames>(size_t(kind));
}
QString valueModeName(ValueMode mode) {
  return fixedText<kModeNames>(size_t(mode));
}
QString unitTypeName(UnitType type) {
  return fixedText<kUnitNames>(size_t(type));
}
EntryKind kindFromName(const QString &name) {
  return EntryKind(indexOfName(kKindNames, name));
}
ValueMode valueModeFromName(const QString &name) {
  return ValueMode(indexOfName(kModeNames, name));
}
UnitType unitTypeFromName(const QString &name) {
  return UnitType(indexOfName(kUnitNames, name));
}

// The carried block is copied deeply, so two entries never share one.
OidEntry::OidEntry(const OidEntry &other)
    : name(other.name),
      oid(other.oid),
      units(other.units),
      indicator(other.indicator),
      scale(other.scale),
      description(other.description),
      lookupName(other.lookupName),
      max(other.max),
      valueMode(other.valueMode),
      unitType(other.unitType),
      kind(other.kind),
      scaleMultiply(other.scaleMultiply),
      useGetNext(other.useGetNext),
      is64Bit(other.is64Bit),
      isUnsigned(other.isUnsigned),
      isFloat(other.isFloat),
      m_carried(other.m_carried ? std::make_unique<Carried>(*other.m_carried) : nullptr) {}

OidEntry &OidEntry::operator=(const OidEntry &other) {
  // Copies through a temporary made by the copy constructor, so the carried block is copied deeply
  // here too.
  if (&other != this) *this = OidEntry(other);
  return *this;
}

OidEntry::~OidEntry() = default;

void OidEntry::assign(const OidEntry &source) {
  *this = source;
}

bool OidEntry::operator==(const OidEntry &other) const {
  // The sixteen stored fields are compared as tuples, then the carried texts as carried() returns
  // them.
  auto fields = [](const OidEntry &e) {
    return std::tie(e.name, e.oid, e.units, e.indicator, e.scale, e.description, e.lookupName, e.max,
                    e.valueMode, e.unitType, e.kind, e.scaleMultiply, e.useGetNext, e.is64Bit, e.isUnsigned,
                    e.isFloat);
  };
  return fields(*this) == fields(other) && carried() == other.carried();
}

const OidEntry::Carried &OidEntry::noCarried() {
  // A shared block whose texts are all null.
  static const Carried none;
  return none;
}

// `field` selects which carried text to set. A null text on an entry without a block allocates
// nothing, and the block is freed once all five texts are null again; an empty but non-null text
// keeps it.
void OidEntry::setCarried(QString Carried::*field, const QString &text) {
  if (!m_carried) {
    if (text.isNull()) return;
    m_carried = std::make_unique<Carried>();
  }
  (*m_carried).*field = text;
  const Carried &c = *m_carried;
  if (c.suffix.isNull() && c.interfaceName.isNull() && c.device.isNull() && c.status.isNull() &&
      c.hostAlias.isNull())
    m_carried.reset();
}

void OidEntry::saveToXml(XmlElement *node) const {
  // The texts are in Field order, so texts[i] goes under kFieldNames[i]; max is written as a
  // decimal number.
  const QString texts[kFieldCount] = {name,
                                      lookupName,
                                      oid,
                                      valueModeName(valueMode),
                                      kindName(kind),
                                      unitTypeName(unitType),
                                      units,
                                      indicator,
                                      scale,
                                      yesNo(scaleMultiply),
                                      QString::number(max),
                                      yesNo(useGetNext),
                                      yesNo(is64Bit),
                                      yesNo(isUnsigned),
                                      yesNo(isFloat),
                                      description};
  for (int i = 0; i < kFieldCount; ++i) {
    XmlElement *child = node->addChild();
    child->setName(fixedText<kFieldNames>(size_t(i)));
    child->setText(texts[i]);
  }
}

bool OidEntry::isStoredField(const QString &elementName) {
  return fieldOf(elementName) >= 0;
}

void OidEntry::loadFromXml(XmlElement *node) {
  // One pass over the children; the first child of each name counts, as a lookup by name would.
  const XmlElement *found[kFieldCount] = {};
  for (int i = 0; i < node->childCount(); ++i) {
    // Children with unknown names are skipped, and a later child of an already-found name is
    // ignored.
    const XmlElement *child = node->childAt(i);
    const int field = fieldOf(child->name());
    if (field >= 0 && !found[field]) found[field] = child;
  }
  // A missing child reads as a null string.
  auto text = [&](Field f) { return found[f] ? found[f]->text() : QString(); };

  name = text(fName);
  lookupName = text(fLookupname);
  oid = text(fOid);
  // An unknown or missing name reads as the first value of its enumeration.
  valueMode = valueModeFromName(text(fType));
  kind = kindFromName(text(fKind));
  unitType = unitTypeFromName(text(fUnittype));
  units = text(fUnits);
  indicator = text(fIndicator);
  scale = text(fScale);
  scaleMultiply = isYes(text(fMultiply));
  bool ok = false;
  // A missing or non-numeric max reads as 0.
  max = text(fMax).toLongLong(&ok);
  if (!ok) max = 0;
  useGetNext = isYes(text(fUsegetnext));
  is64Bit = isYes(text(fIs64bit));
  const QString unsignedText = text(fIsunsigned);
  // An empty or missing isunsigned reads as true; any other text counts as true only when it is
  // "yes".
  isUnsigned = unsignedText.isEmpty() || isYes(unsignedText);
  isFloat = isYes(text(fIsfloat));
  description = text(fDescription);

  // Unit rule: byte entries scaled by a binary multiple show it as the unit.
  if (unitType == UnitType::Bytes) {
    bool isInt = false;
    qint64 factor = scale.toLongLong(&isInt);
    if (!isInt) factor = 1;
    // For example, scale "1048576" gives units "MB", scale "1" and scaleMultiply true, while scale
    // "1000" or a non-integer scale keeps the scale and sets the units to "Bytes".
    const char *shortUnit = factor == 1024         ? "KB"
                            : factor == 1048576    ? "MB"
                            : factor == 1073741824 ? "GB"
                                                   : nullptr;
    if (shortUnit) {
      units = QString::fromLatin1(shortUnit);
      scale = QStringLiteral("1");
      scaleMultiply = true;
    } else {
      units = QStringLiteral("Bytes");
    }
  }
}
