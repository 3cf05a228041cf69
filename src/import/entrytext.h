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
// The unit word table read against the words of an object name: the first row (in table order)
// whose word starts a word of the name, at the first such place, gives the units, and the
// indicator is the name without that word. A word of the name starts
// - at the start of the name, and after a character that is neither a letter nor a digit;
// - at a capital after a small letter or a digit (ifIn|MBytes, ifHC64|Bytes);
// - at the last capital of a run of capitals that a small letter follows (HTTP|Server,
//   aristaVxlanVtepDecapBUM|Bytes), so no other capital of a run starts a word: "MBytes" is not
//   found in "BUMBytes".
// At the first two kinds of start the word is compared without regard to case ("mbytesFree"),
// at the others with case.
UnitInfo unitsForName(const QString &objectName);

// What a UNITS clause makes of an entry's units (an empty clause is not read: the name's unit word
// applies then):
// - "%", "percent", "percentage": percent;
// - bytes or octets, with a prefix K, kilo, M, mega, G or giga ("KBytes", "kilo-bytes", "MB",
//   "octets"): "bytes", the prefix as the scale (1024, 1048576, 1073741824), multiplied;
// - anything else: the text as a custom unit.
// Each can follow a factor: a number ("0.1 dBm", ".1 mA", "1/100 %", "100 bps"), a fraction word
// ("hundredths of a second", "tenth dB") or a prefix of the unit word ("milliseconds",
// "micro-seconds", "centivolts", "milli-percent"); the factor becomes the scale, divided by when
// it is below 1 ("0.1 degrees Celsius": "degrees Celsius", scale 10, divided), and the text
// after it is the unit. A factor that is neither a whole number nor one divided by a whole
// number leaves the whole text as a custom unit. The indicator is left empty.
UnitInfo unitsForClause(const QString &clause);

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
