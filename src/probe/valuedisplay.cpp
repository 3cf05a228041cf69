/*
 * Turns a value read from a device into the text, number and note the monitor would show, driven
 * by the entry's display fields. showValue picks a path by mode: string and trap entries go
 * straight to text, while absolute and difference entries first pass through readNumber, which
 * turns each SNMP type into an exact long double or refuses it. Notes from lookups, scale parsing,
 * Counter64 width and a missing second reading are chained with joinNotes into one
 * semicolon-separated string. rawValueText and formatNumber are the shared fallbacks whenever a
 * value cannot be computed with.
 */
#include "valuedisplay.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A raw value read as a number: exact for every integer SNMP carries (long double holds 64 bits).
struct RawNumber {
  long double value = 0;
  // The SNMP type the number came from: difference() uses it to choose the wrap width, and
  // showValue compares it between the two readings.
  SnmpType type = SnmpType::Integer;
};

// The text of octets when they are printable UTF-8 (line ends and tabs allowed), trailing NULs
// dropped; nullopt otherwise.
std::optional<QString> printableText(const QByteArray &octets) {
  // The chop works on a view, so the caller's octets are untouched; octets of only NULs become
  // empty and come back as an empty, printable text.
  QByteArrayView bytes(octets);
  while (bytes.endsWith('\0')) bytes.chop(1);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  for (QChar c : text) {
    if (c == u'\n' || c == u'\r' || c == u'\t') continue;
    // Unassigned code points are refused too, so valid UTF-8 holding reserved characters still
    // falls back to hex pairs.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_NotAssigned) return std::nullopt;
  }
  return text;
}

QString hexPairs(const QByteArray &octets) {
  // Example: octets 00 1a 2b give "00 1A 2B".
  return QString::fromLatin1(octets.toHex(' ').toUpper());
}

// net-snmp's encoding of a float (9F 78 04, four bytes) or a double (9F 79 08, eight bytes) in
// an Opaque, network order.
std::optional<double> opaqueFloat(const QByteArray &octets) {
  // Builds `count` bytes starting at `from`, most significant first; the payload starts at 3,
  // after the three header bytes.
  auto bigEndian = [&](int from, int count) {
    quint64 bits = 0;
    for (int i = 0; i < count; ++i) bits = (bits << 8) | quint8(octets[from + i]);
    return bits;
  };
  // Seven bytes is the header plus four payload bytes; a longer buffer with the same prefix is not
  // taken as a float.
  if (octets.size() == 7 && octets.startsWith("\x9f\x78\x04")) {
    const quint32 bits = quint32(bigEndian(3, 4));
    float value;
    // memcpy moves the assembled bits into the float unchanged, where a cast would convert the
    // integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return double(value);
  }
  if (octets.size() == 11 && octets.startsWith("\x9f\x79\x08")) {
    const quint64 bits = bigEndian(3, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return std::nullopt;
}

// A decimal number written as text: digits with an optional sign, fraction and exponent.
std::optional<long double> numberInText(const QByteArray &octets) {
  const QByteArray text = octets.trimmed();
  // Whitespace around the number is allowed; more than 64 characters is refused before any
  // parsing.
  if (text.isEmpty() || text.size() > 64) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  // Whole numbers are read again exactly: a double holds only 53 bits.
  if (const qlonglong whole = text.toLongLong(&ok); ok) return (long double)whole;
  if (const qulonglong whole = text.toULongLong(&ok); ok) return (long double)whole;
  return value;
}

std::optional<RawNumber> readNumber(const ValueDisplay &display, const SnmpValue &value) {
  switch (value.type) {
    case SnmpType::Integer:
      // Example: with isUnsigned, an INTEGER of -1 reads as 4294967295, or 18446744073709551615
      // with is64Bit; non-negative values and signed entries keep the value as sent.
      if (display.isUnsigned && value.integer < 0) {
        const quint64 bits = display.is64Bit ? quint64(value.integer) : quint64(quint32(value.integer));
        return RawNumber{(long double)bits, value.type};
      }
      return RawNumber{(long double)value.integer, value.type};
    case SnmpType::Counter32:
    case SnmpType::Gauge32:
    case SnmpType::TimeTicks:
    case SnmpType::Counter64:
      // These types take value.number whatever isUnsigned or is64Bit say.
      return RawNumber{(long double)value.number, value.type};
    case SnmpType::OctetString:
      if (const std::optional<long double> number = numberInText(value.octets))
        return RawNumber{*number, value.type};
      return std::nullopt;
    case SnmpType::Opaque:
      if (const std::optional<double> number = opaqueFloat(value.octets))
        return RawNumber{*number, value.type};
      return std::nullopt;
    // Null, OID, IpAddress and the exception types are no number; the caller shows their raw text
    // with a note.
    default:
      return std::nullopt;
  }
}

// A factor of 1 means unscaled; the note says why a scale was not applied and is empty when it
// was.
struct Scale {
  long double factor = 1;
  bool multiply = false;
  QString note;
};

Scale scaleOf(const ValueDisplay &display) {
  Scale scale;
  scale.multiply = display.scaleMultiply;
  const QString text = display.scale.trimmed();
  bool ok = false;
  // Example: scale "100" with division turns 2350 into 23.5; "0", "-5" or "abc" keep the factor at
  // 1 and set a note.
  const double factor = text.toDouble(&ok);
  if (text.isEmpty())
    scale.note = QStringLiteral("the entry has no scale: shown unscaled");
  else if (!ok || !std::isfinite(factor) || factor <= 0)
    scale.note =
        QStringLiteral("the scale \"") + text + QStringLiteral("\" is not a number above 0: shown unscaled");
  else
    scale.factor = factor;
  return scale;
}

long double applyScale(long double number, const Scale &scale) {
  return scale.multiply ? number * scale.factor : number / scale.factor;
}

QString joinNotes(const QString &a, const QString &b) {
  // Either side may be empty, so callers add notes without checking what is already there.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QStringLiteral("; ") + b;
}

QString withUnits(const QString &number, const QString &units) {
  return units.isEmpty() ? number : number + u' ' + units;
}

// "up (1)" when the lookup table holds a text for `number`; nullopt when the entry has none.
std::optional<QString> lookupText(const ValueDisplay &display, qint64 number, QString &note) {
  // No lookup name means no table and no note; the note parameter is appended to, never replaced,
  // so earlier notes such as the Counter64 one survive.
  if (display.lookupName.isEmpty()) return std::nullopt;
  if (!display.lookup) {
    note = joinNotes(note, QStringLiteral("the lookup table \"") + display.lookupName +
                               QStringLiteral("\" is not in the library"));
    return std::nullopt;
  }
  // The key is the number's plain decimal text, so a table key matches only when written the same
  // way ("1", not "01").
  const QString key = QString::number(number);
  const auto it = display.lookup->constFind(key);
  if (it == display.lookup->constEnd()) {
    note = joinNotes(note, key + QStringLiteral(" is not in the lookup table"));
    return std::nullopt;
  }
  // Example: a table mapping "1" to "up" gives "up (1)".
  return it.value() + QStringLiteral(" (") + key + u')';
}

// The difference of two readings of one type, wrapped where the type wraps.
long double difference(const RawNumber &a, const RawNumber &b) {
  // Example: Counter32 readings 4294967290 then 5 give -4294967285, plus 2^32 makes 11; a single
  // wrap is assumed, and Gauge32 and INTEGER stay negative.
  long double change = b.value - a.value;
  if (change < 0) {
    if (a.type == SnmpType::Counter32 || a.type == SnmpType::TimeTicks)
      change += 4294967296.0L;
    else if (a.type == SnmpType::Counter64)
      change += 18446744073709551616.0L;
  }
  return change;
}

QString counter64Note(const ValueDisplay &display, const SnmpValue &value) {
  if (value.type == SnmpType::Counter64 && !display.is64Bit)
    return QStringLiteral(
        "a Counter64 in an entry not marked 64-bit: a 32-bit poller keeps only its low 32 bits");
  return QString();
}

ShownValue showString(const ValueDisplay &display, const SnmpValue &value) {
  ShownValue shown;
  // Only an INTEGER can go through the lookup table; a number the table lacks gets a note and
  // falls through to its raw text.
  if (value.type == SnmpType::Integer) {
    if (const std::optional<QString> text = lookupText(display, value.integer, shown.note)) {
      shown.text = *text;
      shown.number = double(value.integer);
      return shown;
    }
  }
  shown.text = rawValueText(value);
  return shown;
}

}  // namespace

QString formatNumber(long double value) {
  // NaN and both infinities print as "nan".
  if (!std::isfinite(value)) return QStringLiteral("nan");
  // Whole numbers under 2^64 in size print exactly through an integer conversion, with no
  // decimals.
  if (value == std::floor(value) && std::fabs(value) < 18446744073709551616.0L) {
    if (value < 0) return QString::number(qint64(value));
    return QString::number(quint64(value));
  }
  QString text;
  // Example: 0.004567 shows as "0.00457"; 1234.5678 as "1234.57"; 23.50 as "23.5".
  if (std::fabs(value) < 0.01L)
    text = QString::number(double(value), 'g', 3);
  else {
    text = QString::number(double(value), 'f', 2);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

QString snmpTypeName(SnmpType type) {
  switch (type) {
    case SnmpType::Integer:
      return QStringLiteral("INTEGER");
    case SnmpType::OctetString:
      return QStringLiteral("STRING");
    case SnmpType::Null:
      return QStringLiteral("NULL");
    case SnmpType::ObjectId:
      return QStringLiteral("OID");
    case SnmpType::IpAddress:
      return QStringLiteral("IpAddress");
    case SnmpType::Counter32:
      return QStringLiteral("Counter32");
    case SnmpType::Gauge32:
      return QStringLiteral("Gauge32");
    case SnmpType::TimeTicks:
      return QStringLiteral("Timeticks");
    case SnmpType::Opaque:
      return QStringLiteral("Opaque");
    case SnmpType::Counter64:
      return QStringLiteral("Counter64");
    case SnmpType::NoSuchObject:
      return QStringLiteral("noSuchObject");
    case SnmpType::NoSuchInstance:
      return QStringLiteral("noSuchInstance");
    case SnmpType::EndOfMibView:
      return QStringLiteral("endOfMibView");
  }
  // Reached only for a value outside the enum's listed types.
  return QString();
}

QString rawValueText(const SnmpValue &value) {
  switch (value.type) {
    case SnmpType::Integer:
      return QString::number(value.integer);
    case SnmpType::Counter32:
    case SnmpType::Gauge32:
    case SnmpType::TimeTicks:
    case SnmpType::Counter64:
      return QString::number(value.number);
    case SnmpType::OctetString:
      if (const std::optional<QString> text = printableText(value.octets)) return *text;
      return hexPairs(value.octets);
    case SnmpType::Opaque:
      if (const std::optional<double> number = opaqueFloat(value.octets)) return formatNumber(*number);
      return hexPairs(value.octets);
    case SnmpType::IpAddress:
      // Four octets print dotted; any other length falls back to hex pairs.
      if (value.octets.size() == 4)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(quint8(value.octets[0]))
            .arg(quint8(value.octets[1]))
            .arg(quint8(value.octets[2]))
            .arg(quint8(value.octets[3]));
      return hexPairs(value.octets);
    case SnmpType::ObjectId:
      return oidToString(value.oid);
    case SnmpType::Null:
      return QString();
    case SnmpType::NoSuchObject:
    case SnmpType::NoSuchInstance:
    case SnmpType::EndOfMibView:
      return snmpTypeName(value.type);
  }
  return QString();
}

ShownValue showValue(const ValueDisplay &display, const SnmpValue &first, const SnmpValue *second,
                     double seconds) {
  // String and Trap return at once; Absolute and Difference leave the switch and share the numeric
  // path below.
  switch (display.mode) {
    case ValueMode::String:
      return showString(display, first);
    case ValueMode::Trap: {
      ShownValue shown{rawValueText(first)};
      shown.note =
          QStringLiteral("a trap entry: the device sends it in a notification, the monitor does not poll it");
      return shown;
    }
    case ValueMode::Absolute:
    case ValueMode::Difference:
      break;
  }

  ShownValue shown;
  const std::optional<RawNumber> raw = readNumber(display, first);
  if (!raw) {
    shown.text = rawValueText(first);
    shown.note =
        snmpTypeName(first.type) + QStringLiteral(" is not a number: the monitor cannot compute with it");
    return shown;
  }
  // Set first so that lookup, scale and reading notes are appended after it.
  shown.note = counter64Note(display, first);

  if (display.mode == ValueMode::Absolute) {
    // The lookup comes before the scale, so a matched text ignores scale and units; an entry
    // without a table gets nullopt and no note.
    if (first.type == SnmpType::Integer) {
      if (const std::optional<QString> text = lookupText(display, first.integer, shown.note)) {
        shown.text = *text;
        shown.number = double(first.integer);
        return shown;
      }
    }
    const Scale scale = scaleOf(display);
    const long double number = applyScale(raw->value, scale);
    shown.text = withUnits(formatNumber(number), display.units);
    shown.number = double(number);
    shown.note = joinNotes(shown.note, scale.note);
    return shown;
  }

  // A difference.
  std::optional<RawNumber> later;
  // A second reading with zero or negative seconds is treated as absent.
  if (second && seconds > 0) {
    later = readNumber(display, *second);
    // Readings of different types are not subtracted, since the wrap width depends on the type
    // (Counter32 then Counter64, say).
    if (later && later->type != raw->type) {
      shown.note = joinNotes(shown.note, QStringLiteral("the type changed between the readings (") +
                                             snmpTypeName(first.type) + QStringLiteral(", then ") +
                                             snmpTypeName(second->type) + QStringLiteral(")"));
      later.reset();
    }
  }
  if (!later) {
    shown.text = formatNumber(raw->value);
    shown.number = double(raw->value);
    QString why;
    if (!second || seconds <= 0)
      why = QStringLiteral("one reading: a difference needs two, this is the raw first reading");
    else if (!shown.note.contains(QStringLiteral("type changed")))
      why = QStringLiteral("the second reading is not a number: this is the raw first reading");
    else
      why = QStringLiteral("this is the raw first reading");
    shown.note = joinNotes(shown.note, why);
    return shown;
  }
  const Scale scale = scaleOf(display);
  // The scale is applied after dividing by the seconds. Example: Counter32 readings 1000 and 7250
  // five seconds apart give 1250, shown as "1250 bytes/s" with units "bytes".
  const long double perSecond = applyScale(difference(*raw, *later) / (long double)seconds, scale);
  // Without units the rate still carries "/s", as in "1250/s".
  shown.text = display.units.isEmpty()
                   ? formatNumber(perSecond) + QStringLiteral("/s")
                   : withUnits(formatNumber(perSecond), display.units + QStringLiteral("/s"));
  shown.number = double(perSecond);
  shown.note = joinNotes(shown.note, scale.note);
  return shown;
}
