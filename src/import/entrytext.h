#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The text rules of entry generation: readable names, acronyms, units, descriptions, and the
// list texts the reader stores (comma text, arcs).

// The lines of replacelist.txt: key=value pairs, split at the first "=", in file order.
class ReplacementList {
public:
  static ReplacementList fromText(const QString &text);

  bool isEmpty() const { return m_pairs.isEmpty(); }
  const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }
  // The value of the first pair whose key equals `key` without regard to case.
  QString valueOf(const QString &key) const;

private:
  QList<QPair<QString, QString>> m_pairs;
};

// The words of a description that hold at least two capitals A-Z, sorted alphabetically
// without regard to case, duplicates (ignoring case) dropped.
QStringList collectAcronyms(const QString &description);

// The readable, lower-case form of an object or group name: acronyms split off (when asked),
// blanks between a small letter and a following capital-then-small, a single leading letter
// kept attached, replacement-list words replaced.
QString readableName(const QString &text, bool splitAcronyms, const QStringList &acronyms,
                     const ReplacementList &replacements);

enum class UnitKind { Bytes, Percent, Custom };

// What the unit word table makes of an object name.
struct UnitInfo {
  QString indicator;  // the name without its unit word, not yet made readable
  UnitKind unitType = UnitKind::Custom;
  QString units;
  QString scale = QStringLiteral("1");
  bool scaleMultiply = false;
};
UnitInfo unitsForName(const QString &objectName);

// The description as stored in an entry: longer than 4096 characters, it is cut to 3800 and a
// notice is appended.
QString truncateDescription(const QString &description);

// `name` without its first table index mark: ": #[" then whole numbers joined by single dots,
// then "]" (": #[1.3]"). Marks of further indexes after it (" [2]") stay.
QString withoutIndexMark(const QString &name);

// Items of a comma text: commas, blanks and control characters separate items outside double
// quotes; a doubled double quote inside quotes stands for one.
QStringList splitCommaText(const QString &text);
// The comma text of a list: items joined by ",", quoted when they hold a blank, comma, double
// quote or control character.
QString joinCommaText(const QStringList &items);

// Appends an OID arc as entry OIDs write it, an unsigned 32-bit decimal, to `out`, without a
// text of its own: OIDs are built arc by arc for every entry an import makes.
inline void appendArcText(QString &out, quint32 arc) {
  char16_t digits[10];
  int count = 0;
  do {
    digits[count++] = char16_t(u'0' + arc % 10);
    arc /= 10;
  } while (arc != 0);
  while (count > 0) out += QChar(digits[--count]);
}
