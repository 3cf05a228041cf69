#include "walkfile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

namespace {

using Bytes = QByteArrayView;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

Bytes trimmed(Bytes text) {
  while (!text.isEmpty() && isBlank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && (isBlank(text.back()) || text.back() == '\r')) text.chop(1);
  return text;
}

// The text up to the first blank, and what follows it with leading blanks dropped.
std::pair<Bytes, Bytes> firstWord(Bytes text) {
  text = trimmed(text);
  qsizetype end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  return {text.first(end), trimmed(text.sliced(end))};
}

// A piece of the line for a message: long enough to recognise, short enough that a file of
// broken lines cannot make the messages large.
QString quoted(Bytes text) {
  constexpr qsizetype kShown = 60;
  QString shown = QString::fromUtf8(text.first(std::min(text.size(), kShown)));
  if (text.size() > kShown) shown += QStringLiteral("...");
  return u'"' + shown + u'"';
}

std::optional<quint64> parseUnsigned(Bytes text, quint64 max) {
  if (text.isEmpty() || text.size() > 20) return std::nullopt;
  quint64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const quint64 digit = quint64(c - '0');
    if (value > (std::numeric_limits<quint64>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value > max) return std::nullopt;
  return value;
}

std::optional<qint64> parseSigned(Bytes text) {
  const bool negative = text.startsWith('-');
  if (negative) text = text.sliced(1);
  const std::optional<quint64> magnitude =
      parseUnsigned(text, quint64(std::numeric_limits<qint64>::max()) + 1);
  if (!magnitude) return std::nullopt;
  if (!negative) {
    if (*magnitude > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(*magnitude);
  }
  return qint64(0 - *magnitude);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "4C 69 6E" (snmpwalk's Hex-STRING, blanks between pairs) appended to `out`. Returns the text
// after the last pair when `stopAtWord` lets a word end the pairs (BITS: "80 00 linkDown(0)"),
// nullopt when a word that is not a pair comes and `stopAtWord` is false.
std::optional<Bytes> appendHexPairs(Bytes text, QByteArray &out, bool stopAtWord) {
  while (true) {
    text = trimmed(text);
    if (text.isEmpty()) return text;
    auto [word, rest] = firstWord(text);
    if (word.size() != 2 || hexDigit(word[0]) < 0 || hexDigit(word[1]) < 0) {
      if (stopAtWord) return text;
      return std::nullopt;
    }
    out.append(char(hexDigit(word[0]) * 16 + hexDigit(word[1])));
    text = rest;
  }
}

// "4c696e" (snmprec's hex values, no blanks).
std::optional<QByteArray> parseHexRun(Bytes text) {
  if (text.size() % 2 != 0) return std::nullopt;
  QByteArray out;
  out.reserve(text.size() / 2);
  for (qsizetype i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.append(char(high * 16 + low));
  }
  return out;
}

// A numeric OID as snmpwalk prints it with -On (".1.3.6"), without a leading dot, or starting
// with the root's name as snmpwalk prints it when it loads no MIBs ("iso.3.6").
std::optional<Oid> parseOid(Bytes text) {
  for (const auto &[name, number] : {std::pair{"iso", "1"}, {"ccitt", "0"}, {"joint-iso-ccitt", "2"}}) {
    const Bytes root(name);
    if (text.startsWith(root) && (text.size() == root.size() || text[root.size()] == '.')) {
      return oidFromString(QString::fromLatin1(QByteArray(number) + text.sliced(root.size()).toByteArray()));
    }
  }
  if (text.isEmpty() || text.size() > 128 * 11) return std::nullopt;
  return oidFromString(QString::fromLatin1(text));
}

std::optional<QByteArray> parseIpAddress(Bytes text) {
  QByteArray out;
  qsizetype start = 0;
  for (int part = 0; part < 4; ++part) {
    qsizetype end = start;
    while (end < text.size() && text[end] != '.') ++end;
    if ((part < 3) != (end < text.size())) return std::nullopt;
    const std::optional<quint64> octet = parseUnsigned(text.sliced(start, end - start), 255);
    if (!octet) return std::nullopt;
    out.append(char(*octet));
    start = end + 1;
  }
  return out;
}

// net-snmp's encoding of a float or double inside an Opaque (an ASN.1 extension tag, then the
// IEEE value in network order); the value display reads the same form.
QByteArray opaqueFloat(double value, bool isDouble) {
  QByteArray out;
  if (isDouble) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    out = QByteArray("\x9f\x79\x08", 3);
    for (int shift = 56; shift >= 0; shift -= 8) out.append(char((bits >> shift) & 0xff));
  } else {
    const float narrow = float(value);
    quint32 bits;
    std::memcpy(&bits, &narrow, sizeof bits);
    out = QByteArray("\x9f\x78\x04", 3);
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((bits >> shift) & 0xff));
  }
  return out;
}

SnmpValue numberValue(SnmpType type, quint64 number) {
  SnmpValue value;
  value.type = type;
  value.number = number;
  return value;
}

SnmpValue octetValue(SnmpType type, QByteArray octets) {
  SnmpValue value;
  value.type = type;
  value.octets = std::move(octets);
  return value;
}

// Whether a line starts a new variable of snmpwalk's output ("OID = ..."): used to end a quoted
// string that never closed instead of swallowing the rest of the file into it.
bool startsWalkAssignment(Bytes line) {
  line = trimmed(line);
  const qsizetype equals = line.indexOf(" = ");
  if (equals <= 0) return false;
  return parseOid(trimmed(line.first(equals))).has_value();
}

// Appends a quoted string's text, up to its closing quote, to `out`; whether the quote came. Past
// `maxBytes` the text is dropped and `tooLong` set, so a string that never closes costs nothing.
bool appendQuoted(Bytes text, QByteArray &out, bool &tooLong, qsizetype maxBytes) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char c = text[i];
    // snmpwalk writes a quote or backslash inside a string with a backslash before it.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
      c = text[++i];
    else if (c == '"')
      return true;
    if (tooLong) continue;
    out.append(c);
    if (out.size() > maxBytes) {
      tooLong = true;
      out.clear();
    }
  }
  return false;
}

// What a value of a walk file gave: a row, nothing (the end-of-view line), a problem, or a value
// that goes on in the next lines.
enum class Continues : quint8 { No, QuotedString, HexString };
struct ParsedValue {
  std::optional<SnmpValue> value;
  std::optional<WalkFileProblem> problem;
  QString problemArgs[2];
  Continues continues = Continues::No;
  bool tooLong = false;
};

ParsedValue parsedAs(SnmpValue value) {
  ParsedValue result;
  result.value = std::move(value);
  return result;
}

ParsedValue failure(WalkFileProblem problem, const QString &a = QString(), const QString &b = QString()) {
  ParsedValue result;
  result.problem = problem;
  result.problemArgs[0] = a;
  result.problemArgs[1] = b;
  return result;
}

ParsedValue badValue(Bytes type, Bytes value) {
  return failure(WalkFileProblem::BadValue, QString::fromUtf8(type), quoted(value));
}

// The values snmpwalk writes without a type, or nothing when `text` is none of them.
std::optional<ParsedValue> parseUntypedValue(Bytes text) {
  if (text == "\"\"") return parsedAs(octetValue(SnmpType::OctetString, {}));
  if (text.startsWith("No Such Object")) return parsedAs(SnmpValue{SnmpType::NoSuchObject});
  if (text.startsWith("No Such Instance")) return parsedAs(SnmpValue{SnmpType::NoSuchInstance});
  if (text.startsWith("No more variables left")) return ParsedValue();  // the end of the walk
  if (text == "NULL") return parsedAs(SnmpValue{SnmpType::Null});
  return std::nullopt;
}

ParsedValue parseString(Bytes value) {
  if (!value.startsWith('"'))  // a display hint's form, unquoted
    return parsedAs(octetValue(SnmpType::OctetString, value.toByteArray()));
  ParsedValue result;
  QByteArray octets;
  const bool closed = appendQuoted(value.sliced(1), octets, result.tooLong, WalkFileReader::kMaxValueBytes);
  result.value = octetValue(SnmpType::OctetString, std::move(octets));
  result.continues = closed ? Continues::No : Continues::QuotedString;
  return result;
}

ParsedValue parseHexString(Bytes type, Bytes value) {
  QByteArray octets;
  if (!appendHexPairs(value, octets, false)) return badValue(type, value);
  ParsedValue result = parsedAs(octetValue(SnmpType::OctetString, std::move(octets)));
  result.continues = Continues::HexString;  // snmpwalk breaks long ones into lines of 16 bytes
  return result;
}

ParsedValue parseBits(Bytes value) {
  QByteArray octets;
  appendHexPairs(value, octets, true);
  return parsedAs(octetValue(SnmpType::OctetString, std::move(octets)));
}

ParsedValue parseInteger(Bytes type, Bytes value, Bytes word) {
  // "5", "-5", "up(1)" with the enumeration's label, "300 seconds" with the object's units.
  Bytes number = word;
  if (const qsizetype open = word.indexOf('('); open > 0 && word.endsWith(')'))
    number = word.sliced(open + 1, word.size() - open - 2);
  const std::optional<qint64> parsed = parseSigned(number);
  if (!parsed) return badValue(type, value);
  return parsedAs(SnmpValue{SnmpType::Integer, *parsed});
}

// The counters and gauges, or nothing when `type` is none of them.
std::optional<ParsedValue> parseUnsignedValue(Bytes type, Bytes value, Bytes word) {
  struct Unsigned {
    const char *name;
    SnmpType type;
    quint64 max;
  };
  static const Unsigned unsignedTypes[] = {
      {"Counter32", SnmpType::Counter32, 0xffffffffu}, {"Gauge32", SnmpType::Gauge32, 0xffffffffu},
      {"UInteger32", SnmpType::Gauge32, 0xffffffffu},  {"Unsigned32", SnmpType::Gauge32, 0xffffffffu},
      {"Counter64", SnmpType::Counter64, ~quint64(0)},
  };
  for (const Unsigned &u : unsignedTypes) {
    if (type == u.name) {
      const std::optional<quint64> parsed = parseUnsigned(word, u.max);
      if (!parsed) return badValue(type, value);
      return parsedAs(numberValue(u.type, *parsed));
    }
  }
  return std::nullopt;
}

ParsedValue parseTimeticks(Bytes type, Bytes value, Bytes word) {
  // "(123) 0:00:01.23", or the bare number of snmpwalk -Ot.
  Bytes number = word;
  if (word.startsWith('(') && word.endsWith(')')) number = word.sliced(1, word.size() - 2);
  const std::optional<quint64> parsed = parseUnsigned(number, 0xffffffffu);
  if (!parsed) return badValue(type, value);
  return parsedAs(numberValue(SnmpType::TimeTicks, *parsed));
}

ParsedValue parseIpAddressValue(Bytes type, Bytes value, Bytes word) {
  std::optional<QByteArray> address = parseIpAddress(word);
  if (!address) return badValue(type, value);
  return parsedAs(octetValue(SnmpType::IpAddress, std::move(*address)));
}

// SNMPv1's form of an address: "AC:10:00:01".
ParsedValue parseNetworkAddress(Bytes type, Bytes value, Bytes word) {
  QByteArray address;
  for (Bytes part = word; !part.isEmpty();) {
    const qsizetype end = part.indexOf(':');
    const Bytes pair = end < 0 ? part : part.first(end);
    if (pair.size() != 2 || hexDigit(pair[0]) < 0 || hexDigit(pair[1]) < 0) return badValue(type, value);
    address.append(char(hexDigit(pair[0]) * 16 + hexDigit(pair[1])));
    part = end < 0 ? Bytes() : part.sliced(end + 1);
  }
  if (address.size() != 4) return badValue(type, value);
  return parsedAs(octetValue(SnmpType::IpAddress, std::move(address)));
}

ParsedValue parseOidValue(Bytes word) {
  std::optional<Oid> oid = parseOid(word);
  if (!oid) return failure(WalkFileProblem::ValueOidNotNumeric, quoted(word));
  SnmpValue v{SnmpType::ObjectId};
  v.oid = std::move(*oid);
  return parsedAs(std::move(v));
}

ParsedValue parseOpaque(Bytes type, Bytes value) {
  // "Opaque: Float: 1.500000", "Opaque: Double: ...", or the bytes in hex.
  const qsizetype inner = value.indexOf(':');
  if (inner > 0) {
    const Bytes innerType = value.first(inner);
    const Bytes number = firstWord(value.sliced(inner + 1)).first;
    if (innerType == "Float" || innerType == "Double") {
      bool ok = false;
      const double parsed = QByteArray(number.toByteArray()).toDouble(&ok);
      if (!ok) return badValue(type, value);
      return parsedAs(octetValue(SnmpType::Opaque, opaqueFloat(parsed, innerType == "Double")));
    }
  }
  QByteArray octets;
  if (!appendHexPairs(value, octets, false)) return badValue(type, value);
  return parsedAs(octetValue(SnmpType::Opaque, std::move(octets)));
}

// The value after "TYPE:", read by the form of its type.
ParsedValue parseTypedValue(Bytes type, Bytes value) {
  const Bytes word = firstWord(value).first;
  if (type == "STRING") return parseString(value);
  if (type == "Hex-STRING") return parseHexString(type, value);
  if (type == "BITS") return parseBits(value);
  if (type == "INTEGER") return parseInteger(type, value, word);
  if (std::optional<ParsedValue> parsed = parseUnsignedValue(type, value, word)) return std::move(*parsed);
  if (type == "Timeticks") return parseTimeticks(type, value, word);
  if (type == "IpAddress") return parseIpAddressValue(type, value, word);
  if (type == "Network Address") return parseNetworkAddress(type, value, word);
  if (type == "OID") return parseOidValue(word);
  if (type == "Opaque") return parseOpaque(type, value);
  return failure(WalkFileProblem::UnknownType, quoted(type));
}

// The value of a line of snmpwalk's output, after its " = ".
ParsedValue parseWalkValue(Bytes text) {
  if (std::optional<ParsedValue> untyped = parseUntypedValue(text)) return std::move(*untyped);
  // "Wrong Type (should be INTEGER): Gauge32: 5": the agent's type is the one that counts.
  if (text.startsWith("Wrong Type")) {
    const qsizetype close = text.indexOf("): ");
    if (close < 0) return failure(WalkFileProblem::ValueWithoutType, quoted(text));
    text = trimmed(text.sliced(close + 3));
  }
  const qsizetype colon = text.indexOf(':');
  if (colon <= 0) return failure(WalkFileProblem::ValueWithoutType, quoted(text));
  return parseTypedValue(text.first(colon), trimmed(text.sliced(colon + 1)));
}

// A record's tag (snmprec's "OID|TAG|VALUE"): its number, and whether the value is in hex ("4x").
struct RecordTag {
  Bytes text;    // as written between the bars
  Bytes number;  // the digits, without the "x"
  quint64 value = 0;
  bool hex = false;
};

ParsedValue badTagValue(const RecordTag &tag, Bytes value) {
  return failure(WalkFileProblem::BadTagValue, QString::fromLatin1(tag.number) + (tag.hex ? u"x" : u""),
                 quoted(value));
}

ParsedValue recordInteger(const RecordTag &tag, Bytes value) {
  const std::optional<qint64> parsed = parseSigned(value);
  if (!parsed) return badTagValue(tag, value);
  return parsedAs(SnmpValue{SnmpType::Integer, *parsed});
}

ParsedValue recordOctetString(Bytes value, std::optional<QByteArray> octets) {
  if (!octets && value.size() > WalkFileReader::kMaxValueBytes)
    return failure(WalkFileProblem::ValueTooLong, QString::number(WalkFileReader::kMaxValueBytes));
  return parsedAs(octetValue(SnmpType::OctetString, octets ? std::move(*octets) : value.toByteArray()));
}

ParsedValue recordOid(const RecordTag &tag, Bytes value) {
  std::optional<Oid> target = parseOid(value);
  if (!target) return badTagValue(tag, value);
  SnmpValue v{SnmpType::ObjectId};
  v.oid = std::move(*target);
  return parsedAs(std::move(v));
}

ParsedValue recordIpAddress(const RecordTag &tag, Bytes value, std::optional<QByteArray> octets) {
  if (!octets) octets = parseIpAddress(value);
  if (!octets || octets->size() != 4) return badTagValue(tag, value);
  return parsedAs(octetValue(SnmpType::IpAddress, std::move(*octets)));
}

// Tags 65, 66, 67 and 70: Counter32, Gauge32, TimeTicks and Counter64.
ParsedValue recordUnsigned(const RecordTag &tag, Bytes value) {
  const std::optional<quint64> parsed = parseUnsigned(value, tag.value == 70 ? ~quint64(0) : 0xffffffffu);
  if (!parsed) return badTagValue(tag, value);
  const SnmpType type = tag.value == 65   ? SnmpType::Counter32
                        : tag.value == 66 ? SnmpType::Gauge32
                        : tag.value == 67 ? SnmpType::TimeTicks
                                          : SnmpType::Counter64;
  return parsedAs(numberValue(type, *parsed));
}

// The value of a record by its tag's number; `octets` holds it already when it was written in hex.
ParsedValue recordValue(const RecordTag &tag, Bytes value, std::optional<QByteArray> octets) {
  switch (tag.value) {
    case 2:
      return recordInteger(tag, value);
    case 4:
      return recordOctetString(value, std::move(octets));
    case 5:
      return parsedAs(SnmpValue{SnmpType::Null});
    case 6:
      return recordOid(tag, value);
    case 64:
      return recordIpAddress(tag, value, std::move(octets));
    case 65:
    case 66:
    case 67:
    case 70:
      return recordUnsigned(tag, value);
    case 68:
      return parsedAs(octetValue(SnmpType::Opaque, octets ? std::move(*octets) : value.toByteArray()));
    case 128:
      return parsedAs(SnmpValue{SnmpType::NoSuchObject});
    case 129:
      return parsedAs(SnmpValue{SnmpType::NoSuchInstance});
    case 130:
      return ParsedValue();  // endOfMibView: the end of the walk, not a variable
    default:
      return failure(WalkFileProblem::UnknownTag, quoted(tag.text));
  }
}

// A record's tag and value, after the bar that ends its OID.
ParsedValue parseRecordValue(Bytes rest) {
  const qsizetype bar = rest.indexOf('|');
  if (bar < 0) return failure(WalkFileProblem::RecordWithoutValue);
  RecordTag tag;
  tag.text = rest.first(bar);
  tag.number = trimmed(tag.text);
  const Bytes value = rest.sliced(bar + 1);
  if (tag.number.contains(':')) return failure(WalkFileProblem::VariationModule, quoted(tag.number));
  tag.hex = tag.number.endsWith('x');
  if (tag.hex) tag.number.chop(1);
  const std::optional<quint64> number = parseUnsigned(tag.number, 255);
  if (!number) return failure(WalkFileProblem::UnknownTag, quoted(tag.text));
  tag.value = *number;
  if (!tag.hex) return recordValue(tag, value, std::nullopt);
  if (tag.value != 4 && tag.value != 64 && tag.value != 68)
    return failure(WalkFileProblem::TagWithoutHexForm, QString::number(tag.value));
  if (value.size() > 2 * WalkFileReader::kMaxValueBytes)
    return failure(WalkFileProblem::ValueTooLong, QString::number(WalkFileReader::kMaxValueBytes));
  std::optional<QByteArray> octets = parseHexRun(value);
  if (!octets) return badTagValue(tag, value);
  return recordValue(tag, value, std::move(octets));
}

// The sentence of each problem. %1 and %2 stand for what the line held; both are filled in by
// one QString::arg call, so a "%" in a file's text stays as it is.
QString problemText(WalkFileProblem problem) {
  switch (problem) {
    case WalkFileProblem::NotAVariable:
      return QStringLiteral("not a variable of a walk (\"OID = TYPE: VALUE\" or \"OID|TAG|VALUE\"): %1");
    case WalkFileProblem::OidNotNumeric:
      return QStringLiteral("the OID %1 is not numeric (save walks with snmpwalk -On)");
    case WalkFileProblem::ValueOidNotNumeric:
      return QStringLiteral("the OID value %1 is not numeric (save walks with snmpwalk -On)");
    case WalkFileProblem::ValueWithoutType:
      return QStringLiteral("a value without its type: %1");
    case WalkFileProblem::UnknownType:
      return QStringLiteral("unknown type %1");
    case WalkFileProblem::BadValue:
      return QStringLiteral("not a value of type %1: %2");
    case WalkFileProblem::RecordWithoutValue:
      return QStringLiteral("a record without its value (\"OID|TAG|VALUE\")");
    case WalkFileProblem::UnknownTag:
      return QStringLiteral("unknown tag %1");
    case WalkFileProblem::TagWithoutHexForm:
      return QStringLiteral("tag %1 has no hex form");
    case WalkFileProblem::BadTagValue:
      return QStringLiteral("not a value of tag %1: %2");
    case WalkFileProblem::VariationModule:
      return QStringLiteral("the tag %1 names a variation module, which a saved walk cannot run: skipped");
    case WalkFileProblem::UnclosedString:
      return QStringLiteral("a string without its closing quote: skipped");
    case WalkFileProblem::ValueTooLong:
      return QStringLiteral("a value longer than %1 bytes: skipped");
    case WalkFileProblem::LineTooLong:
      return QStringLiteral("a line longer than %1 bytes: skipped");
    case WalkFileProblem::RepeatedOid:
      return QStringLiteral("the OID %1 was given before, on line %2: skipped");
    case WalkFileProblem::FileTooLarge:
      return QStringLiteral("more than %1 variables or %2 MB of values: the rest of the file is not read");
  }
  return QString();
}

}  // namespace

QString formatWalkFileMessage(const QString &fileName, const WalkFileMessage &message) {
  return fileName + u':' + QString::number(message.line) + QStringLiteral(": ") + message.text;
}

class WalkFileReader::Impl {
public:
  void addLine(Bytes line, int lineNumber);
  void message(int line, WalkFileProblem problem, const QString &a = QString(), const QString &b = QString());
  void store(Oid oid, SnmpValue value, int line);
  void closeOpenValue();
  WalkFileContents finish();

  bool full = false;

private:
  void readWalkLine(Bytes oidText, Bytes valueText, int lineNumber);
  void readRecordLine(Bytes oidText, Bytes rest, int lineNumber);
  void checkOpenLength();

  std::vector<VarBind> m_rows;
  std::vector<int> m_lines;  // the line of each row, for the messages about duplicates
  std::vector<WalkFileMessage> m_messages;
  int m_messageCount = 0;
  qsizetype m_storedBytes = 0;

  // A value running over several lines.
  struct Open {
    Continues kind = Continues::No;
    Oid oid;
    SnmpValue value;
    int line = 0;
    bool tooLong = false;
  } m_open;
};

void WalkFileReader::Impl::message(int line, WalkFileProblem problem, const QString &a, const QString &b) {
  ++m_messageCount;
  if (m_messages.size() >= size_t(kMaxMessages)) return;
  const QString text = problemText(problem);
  m_messages.push_back({line, problem,
                        text.contains(u"%2")   ? text.arg(a, b)
                        : text.contains(u"%1") ? text.arg(a)
                                               : text});
}

void WalkFileReader::Impl::store(Oid oid, SnmpValue value, int line) {
  if (full) return;
  if (qsizetype(m_rows.size()) >= kMaxRows || m_storedBytes >= kMaxStoredBytes) {
    message(line, WalkFileProblem::FileTooLarge, QString::number(kMaxRows),
            QString::number(kMaxStoredBytes / (1024 * 1024)));
    full = true;
    return;
  }
  // An estimate of what the row costs, allocation overhead included.
  m_storedBytes += 96 + oid.size() * qsizetype(sizeof(quint32)) + value.octets.size() +
                   value.oid.size() * qsizetype(sizeof(quint32));
  m_rows.push_back({std::move(oid), std::move(value)});
  m_lines.push_back(line);
}

void WalkFileReader::Impl::checkOpenLength() {
  if (m_open.value.octets.size() > kMaxValueBytes) {
    m_open.tooLong = true;
    m_open.value.octets.clear();
  }
}

void WalkFileReader::Impl::closeOpenValue() {
  if (m_open.kind == Continues::No) return;
  if (m_open.tooLong)
    message(m_open.line, WalkFileProblem::ValueTooLong, QString::number(kMaxValueBytes));
  else
    store(std::move(m_open.oid), std::move(m_open.value), m_open.line);
  m_open = Open();
}

void WalkFileReader::Impl::addLine(Bytes line, int lineNumber) {
  if (full) return;
  if (line.endsWith('\r')) line.chop(1);

  if (m_open.kind == Continues::QuotedString) {
    if (!startsWalkAssignment(line)) {
      if (!m_open.tooLong) m_open.value.octets.append('\n');
      if (appendQuoted(line, m_open.value.octets, m_open.tooLong, kMaxValueBytes)) closeOpenValue();
      return;
    }
    message(m_open.line, WalkFileProblem::UnclosedString);
    m_open = Open();
  } else if (m_open.kind == Continues::HexString) {
    QByteArray more;
    if (!trimmed(line).isEmpty() && appendHexPairs(line, more, false)) {
      if (!m_open.tooLong) {
        m_open.value.octets += more;
        checkOpenLength();
      }
      return;
    }
    closeOpenValue();
  }

  const Bytes text = trimmed(line);
  if (text.isEmpty() || text.startsWith('#')) return;

  qsizetype oidEnd = 0;
  while (oidEnd < text.size() && !isBlank(text[oidEnd]) && text[oidEnd] != '|' && text[oidEnd] != '=')
    ++oidEnd;
  const Bytes oidText = text.first(oidEnd);
  const Bytes rest = trimmed(text.sliced(oidEnd));
  if (rest.startsWith('|')) {
    readRecordLine(oidText, rest.sliced(1), lineNumber);
  } else if (rest.startsWith('=')) {
    readWalkLine(oidText, trimmed(rest.sliced(1)), lineNumber);
  } else {
    message(lineNumber, WalkFileProblem::NotAVariable, quoted(text));
  }
}

void WalkFileReader::Impl::readWalkLine(Bytes oidText, Bytes valueText, int lineNumber) {
  std::optional<Oid> oid = parseOid(oidText);
  if (!oid) {
    message(lineNumber, WalkFileProblem::OidNotNumeric, quoted(oidText));
    return;
  }
  ParsedValue parsed = parseWalkValue(valueText);
  if (parsed.problem) {
    message(lineNumber, *parsed.problem, parsed.problemArgs[0], parsed.problemArgs[1]);
    return;
  }
  if (!parsed.value) return;
  if (parsed.continues != Continues::No) {
    m_open.kind = parsed.continues;
    m_open.oid = std::move(*oid);
    m_open.value = std::move(*parsed.value);
    m_open.line = lineNumber;
    m_open.tooLong = parsed.tooLong;
    checkOpenLength();
    return;
  }
  if (parsed.tooLong || parsed.value->octets.size() > kMaxValueBytes) {
    message(lineNumber, WalkFileProblem::ValueTooLong, QString::number(kMaxValueBytes));
    return;
  }
  store(std::move(*oid), std::move(*parsed.value), lineNumber);
}

void WalkFileReader::Impl::readRecordLine(Bytes oidText, Bytes rest, int lineNumber) {
  std::optional<Oid> oid = parseOid(oidText);
  if (!oid) {
    message(lineNumber, WalkFileProblem::OidNotNumeric, quoted(oidText));
    return;
  }
  ParsedValue parsed = parseRecordValue(rest);
  if (parsed.problem) {
    message(lineNumber, *parsed.problem, parsed.problemArgs[0], parsed.problemArgs[1]);
    return;
  }
  if (parsed.value) store(std::move(*oid), std::move(*parsed.value), lineNumber);
}

WalkFileContents WalkFileReader::Impl::finish() {
  if (m_open.kind == Continues::QuotedString) {
    message(m_open.line, WalkFileProblem::UnclosedString);
    m_open = Open();
  }
  closeOpenValue();

  // Walk files are nearly always in order already; the sort is of positions, so values never move
  // twice.
  std::vector<qsizetype> order(m_rows.size());
  std::iota(order.begin(), order.end(), 0);
  const auto byOid = [&](qsizetype a, qsizetype b) { return m_rows[size_t(a)].oid < m_rows[size_t(b)].oid; };
  if (!std::is_sorted(order.begin(), order.end(), byOid)) std::stable_sort(order.begin(), order.end(), byOid);
  WalkFileContents contents;
  contents.rows.reserve(m_rows.size());
  for (size_t i = 0; i < order.size(); ++i) {
    VarBind &row = m_rows[size_t(order[i])];
    if (i > 0 && row.oid == contents.rows.back().oid) {
      message(m_lines[size_t(order[i])], WalkFileProblem::RepeatedOid, oidToString(row.oid),
              QString::number(m_lines[size_t(order[i - 1])]));
      continue;
    }
    contents.rows.push_back(std::move(row));
  }
  std::stable_sort(m_messages.begin(), m_messages.end(),
                   [](const WalkFileMessage &a, const WalkFileMessage &b) { return a.line < b.line; });
  contents.messages = std::move(m_messages);
  contents.messageCount = m_messageCount;
  contents.truncated = full;
  *this = Impl();
  return contents;
}

WalkFileReader::WalkFileReader() : d(std::make_unique<Impl>()) {}
WalkFileReader::~WalkFileReader() = default;

void WalkFileReader::addLine(QByteArrayView line, int lineNumber) {
  if (line.size() > kMaxLineLength) {
    addOverlongLine(lineNumber);
    return;
  }
  d->addLine(line, lineNumber);
}

void WalkFileReader::addOverlongLine(int lineNumber) {
  if (d->full) return;
  d->message(lineNumber, WalkFileProblem::LineTooLong, QString::number(kMaxLineLength));
}

bool WalkFileReader::isFull() const {
  return d->full;
}

WalkFileContents WalkFileReader::finish() {
  return d->finish();
}

WalkFileContents parseWalkText(QByteArrayView text) {
  WalkFileReader reader;
  if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
  int lineNumber = 0;
  while (!text.isEmpty() && !reader.isFull()) {
    const qsizetype end = text.indexOf('\n');
    reader.addLine(end < 0 ? text : text.first(end), ++lineNumber);
    text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
  }
  return reader.finish();
}

WalkFileContents readWalkFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw WalkFileError(QStringLiteral("cannot open \"") + path + QStringLiteral("\": ") +
                        file.errorString());
  WalkFileReader reader;
  // Lines are read into one buffer of at most a line's cap; a longer line is skipped piece by
  // piece, so no line costs more than the cap.
  QByteArray line(WalkFileReader::kMaxLineLength + 2, Qt::Uninitialized);
  int lineNumber = 0;
  while (!reader.isFull()) {
    const qint64 got = file.readLine(line.data(), line.size());
    if (got < 0) {
      if (!file.atEnd())
        throw WalkFileError(QStringLiteral("cannot read \"") + path + QStringLiteral("\": ") +
                            file.errorString());
      break;
    }
    if (got == 0) break;
    ++lineNumber;
    QByteArrayView view(line.constData(), got);
    if (!view.endsWith('\n') && !file.atEnd()) {
      char rest[4096];
      qint64 more;
      while ((more = file.readLine(rest, sizeof rest)) > 0 && rest[more - 1] != '\n') {
      }
      reader.addOverlongLine(lineNumber);
      continue;
    }
    if (view.endsWith('\n')) view.chop(1);
    if (lineNumber == 1 && view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    reader.addLine(view, lineNumber);
  }
  return reader.finish();
}
