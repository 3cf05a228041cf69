#include "parsedmodulestore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cachefile.h"
#include "parsersourceshash.h"

// Entry layout, integers little-endian:
//   header: magic "TLVPMODS", version (u32), payload length (u32), build fingerprint (20 bytes),
//   file size (i64), file modification time (i64), checksum of the payload (u64);
//   payload: path (text), cost (i64), module name (text), import count (u32) and per import:
//   module, symbol, file (texts), position (i32); type count (u32) and per type: table name,
//   name (texts), type (type reference), member count (u32) and per member: name (text), type,
//   element type (type references); named numbers; element type, convention syntax (type
//   references), flags (u8);
//   value count (u32) and per value: table name, name (texts), flags (u8), arc count (u32) and
//   per arc: name (text), number (u32); clause count (u32) and per clause: keyword, text
//   (texts); type, syntax, syntax element (type references), lookups (named numbers, only when
//   the flags say so), augments (text); whether status texts follow (u8), and when they do,
//   their length in bytes (u32) and their list, last so that a load without them skips it.
//   A type reference is one byte, the built-in type (BuiltinType) with the top bit set when the
//   name (text) follows; a null name is not written. Named numbers are their count (u32) and per
//   number its label (text) and number (i64). Most values have no lookups and most type
//   references no name or a repeated one, which keeps a value's fixed part small.
//   A list is its count (u32) and its texts. A text is one u32 word, its top two bits the kind:
//   0 Latin-1 with the low bits its length and that many bytes following, 1 UTF-16 with the
//   length in code units and twice as many bytes, 2 the same text as the earlier text numbered
//   by the low bits (texts are numbered as they first occur), 3 (no other bits) a null text.
//   Most texts are ASCII and many repeat (import files, arc names, type names), so entries stay
//   about as large as the module's source and load with one allocation per distinct text.

namespace {

constexpr char kMagic[] = "TLVPMODS";
constexpr qsizetype kMagicSize = 8;
// 2: typed imports, type references, members and named numbers; 3: a convention's syntax
constexpr quint32 kVersion = 3;
constexpr qsizetype kFingerprintSize = 20;
constexpr qsizetype kFingerprintAt = kMagicSize + 4 + 4;
constexpr qsizetype kStampAt = kFingerprintAt + kFingerprintSize;
constexpr qsizetype kChecksumAt = kStampAt + 16;
constexpr qsizetype kHeaderSize = kChecksumAt + 8;

constexpr quint32 kKindShift = 30;
constexpr quint32 kLengthMask = (1u << kKindShift) - 1;
constexpr quint32 kLatin1 = 0;
constexpr quint32 kUtf16 = 1;
constexpr quint32 kReference = 2;
constexpr quint32 kNull = 3;

// Fewest payload bytes of a list item, an arc, a type and a value: counts read from the file
// are checked against the bytes left before anything is reserved for them.
constexpr qsizetype kMinTextSize = 4;
constexpr qsizetype kMinTypeRefSize = 1;
constexpr qsizetype kMinImportSize = 3 * kMinTextSize + 4;
constexpr qsizetype kMinArcSize = kMinTextSize + 4;
constexpr qsizetype kMinClauseSize = 2 * kMinTextSize;
constexpr qsizetype kMinMemberSize = kMinTextSize + 2 * kMinTypeRefSize;
constexpr qsizetype kMinNamedNumberSize = kMinTextSize + 8;
constexpr qsizetype kMinTypeSize = 2 * kMinTextSize + 3 * kMinTypeRefSize + 2 * 4 + 1;
constexpr qsizetype kMinValueSize = 3 * kMinTextSize + 3 * kMinTypeRefSize + 2 * 4 + 1;

enum TypeFlag : quint8 { TypeUnsigned = 1, Type64Bit = 2, ConventionUnsigned = 4, Convention64Bit = 8 };
enum ValueFlag : quint8 { ValueImported = 1, ValueUnsigned = 2, Value64Bit = 4, ValueHasLookups = 8 };
constexpr quint8 kTypeRefNamed = 0x80;

// What makes this build's parses differ from another's: the parser's sources, the entry format
// and the Qt library (its case folding is part of the parse).
const QByteArray &buildFingerprint() {
  static const QByteArray fingerprint = [] {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(TOLVANE_PARSER_SOURCES_HASH));
    hash.addData(QByteArrayView(qVersion()));
    return hash.result();
  }();
  return fingerprint;
}

class PayloadWriter : public CacheWriter {
public:
  // False when a text was too long to describe; the bytes are then not an entry.
  bool ok() const { return m_ok; }

  void text(const QString &text) {
    if (text.isNull()) {
      u32(kNull << kKindShift);
      return;
    }
    if (const auto it = m_numbers.constFind(text); it != m_numbers.cend()) {
      u32(kReference << kKindShift | *it);
      return;
    }
    const qsizetype length = text.size();
    if (quint64(length) > kLengthMask || quint64(m_numbers.size()) >= kLengthMask) {
      m_ok = false;
      return;
    }
    m_numbers.insert(text, quint32(m_numbers.size()));
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const bool latin1 = std::all_of(units, units + length, [](char16_t c) { return c < 0x100; });
    u32((latin1 ? kLatin1 : kUtf16) << kKindShift | quint32(length));
    if (latin1)
      CacheWriter::latin1(text);
    else
      utf16(text);
  }

  void list(const QStringList &texts) {
    u32(quint32(texts.size()));
    for (const QString &item : texts) text(item);
  }

  void typeRef(const TypeRef &type) {
    const bool named = !type.name.isNull();
    u8(quint8(type.builtin) | (named ? kTypeRefNamed : 0));
    if (named) text(type.name);
  }

  void namedNumbers(const QList<NamedNumber> &numbers) {
    u32(quint32(numbers.size()));
    for (const NamedNumber &number : numbers) {
      text(number.label);
      i64(number.number);
    }
  }

private:
  QHash<QString, quint32> m_numbers;
  bool m_ok = true;
};

// The payload's texts: as written, or by number when they repeat an earlier one.
class PayloadReader : public CacheReader {
public:
  using CacheReader::CacheReader;

  QString text() {
    const quint32 word = u32();
    if (!ok()) return QString();
    const quint32 kind = word >> kKindShift;
    const quint32 low = word & kLengthMask;
    if (kind == kReference) return low < m_texts.size() ? m_texts[low] : fail();
    if (kind == kNull) return low == 0 ? QString() : fail();
    QString text = kind == kUtf16 ? utf16(qsizetype(low)) : latin1(qsizetype(low));
    if (ok()) m_texts.push_back(text);
    return text;
  }

  QStringList list() {
    const qsizetype n = count(kMinTextSize);
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n && ok(); ++i) out.append(text());
    return out;
  }

  TypeRef typeRef() {
    TypeRef type;
    const quint8 byte = u8();
    const quint8 builtin = byte & ~kTypeRefNamed;
    if (builtin > quint8(kLastBuiltinType)) {
      fail();
      return type;
    }
    type.builtin = BuiltinType(builtin);
    if (byte & kTypeRefNamed) type.name = text();
    return type;
  }

  QList<NamedNumber> namedNumbers() {
    const qsizetype n = count(kMinNamedNumberSize);
    QList<NamedNumber> out;
    if (n > 0)  // most values have none; an empty list then costs nothing
      out.reserve(n);
    for (qsizetype i = 0; i < n && ok(); ++i) {
      QString label = text();
      out.append({std::move(label), i64()});
    }
    return out;
  }

private:
  std::vector<QString> m_texts;
};

QByteArray payloadOf(const ParsedModule &module) {
  const MibReader &reader = *module.reader;
  PayloadWriter out;
  out.bytes().reserve(qsizetype(std::min<qint64>(module.cost, 64 * 1024 * 1024)));
  out.text(module.path);
  out.i64(module.cost);
  out.text(reader.moduleName());
  out.u32(quint32(reader.imports().size()));
  for (const ModuleImport &import : reader.imports()) {
    out.text(import.module);
    out.text(import.symbol);
    out.text(import.file);
    out.i32(import.position);
  }

  out.u32(quint32(reader.typeCount()));
  for (int i = 0; i < reader.typeCount(); ++i) {
    const AsnType &type = *reader.type(i);
    out.text(reader.types().name(i));
    out.text(type.m_name);
    out.typeRef(type.m_type);
    out.u32(quint32(type.members.size()));
    for (const TypeMember &member : type.members) {
      out.text(member.name);
      out.typeRef(member.type);
      out.typeRef(member.element);
    }
    out.namedNumbers(type.namedNumbers);
    out.typeRef(type.m_elementType);
    out.typeRef(type.m_conventionSyntax);
    out.u8(quint8((type.m_unsigned ? TypeUnsigned : 0) | (type.m_64Bit ? Type64Bit : 0) |
                  (type.m_conventionUnsigned ? ConventionUnsigned : 0) |
                  (type.m_convention64Bit ? Convention64Bit : 0)));
  }

  out.u32(quint32(reader.valueCount()));
  for (int i = 0; i < reader.valueCount(); ++i) {
    const MibValue &value = *reader.value(i);
    out.text(reader.values().name(i));
    out.text(value.m_name);
    out.u8(quint8((value.m_imported ? ValueImported : 0) | (value.m_unsigned ? ValueUnsigned : 0) |
                  (value.m_64Bit ? Value64Bit : 0) | (value.m_lookups.isEmpty() ? 0 : ValueHasLookups)));
    out.u32(quint32(value.m_oid.size()));
    for (const OidArc &arc : value.m_oid) {
      out.text(arc.name);
      out.u32(arc.number);
    }
    out.u32(quint32(value.m_clauses.size()));
    for (const ValueClause &clause : value.m_clauses) {
      out.text(clause.keyword);
      out.text(clause.text);
    }
    out.typeRef(value.m_type);
    out.typeRef(value.m_syntax);
    out.typeRef(value.m_syntaxElement);
    if (!value.m_lookups.isEmpty()) out.namedNumbers(value.m_lookups);
    out.text(value.m_augments);
  }
  out.u8(module.hasStatusTexts ? 1 : 0);
  if (module.hasStatusTexts) {
    const qsizetype lengthAt = out.bytes().size();
    out.u32(0);
    out.list(module.statusTexts);
    qToLittleEndian(quint32(out.bytes().size() - lengthAt - 4), out.bytes().data() + lengthAt);
  }
  return out.ok() ? std::move(out.bytes()) : QByteArray();
}

// The key of an entry: the path as the import names it, and the file it names from here.
QByteArray entryKey(const QString &path) {
  const QString absolute = QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath();
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(absolute.toUtf8());
  hash.addData(QByteArrayView("\n", 1));
  hash.addData(path.toUtf8());
  return hash.result();
}

QString entryName(const QByteArray &key) {
  return QString::fromLatin1(key.toHex()) + QStringLiteral(".pmod");
}

}  // namespace

QByteArray ParsedModuleStore::toBytes(const ParsedModule &module) {
  const QByteArray payload = payloadOf(module);
  if (payload.isEmpty() || quint64(payload.size()) > quint64(kMaxFileBytes - kHeaderSize))
    return QByteArray();
  QByteArray out;
  out.reserve(kHeaderSize + payload.size());
  out.append(kMagic, kMagicSize);
  char word[8];
  qToLittleEndian(kVersion, word);
  out.append(word, 4);
  qToLittleEndian(quint32(payload.size()), word);
  out.append(word, 4);
  out.append(buildFingerprint());
  qToLittleEndian(module.stamp.size, word);
  out.append(word, 8);
  qToLittleEndian(module.stamp.mtime, word);
  out.append(word, 8);
  qToLittleEndian(cacheChecksum(payload), word);
  out.append(word, 8);
  out.append(payload);
  return out;
}

std::shared_ptr<ParsedModule> ParsedModuleStore::fromBytes(QByteArrayView bytes, const QString &path,
                                                           const FileStamp &stamp, bool needStatusTexts) {
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxFileBytes ||
      std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
    return nullptr;
  const char *header = bytes.data();
  if (qFromLittleEndian<quint32>(header + kMagicSize) != kVersion ||
      qFromLittleEndian<quint32>(header + kMagicSize + 4) != quint64(bytes.size() - kHeaderSize) ||
      bytes.sliced(kFingerprintAt, kFingerprintSize) != buildFingerprint())
    return nullptr;
  if (!stamp.exists || qFromLittleEndian<qint64>(header + kStampAt) != stamp.size ||
      qFromLittleEndian<qint64>(header + kStampAt + 8) != stamp.mtime)
    return nullptr;
  const QByteArrayView payload = bytes.sliced(kHeaderSize);
  if (qFromLittleEndian<quint64>(header + kChecksumAt) != cacheChecksum(payload)) return nullptr;
  return fromPayload(payload, path, stamp, needStatusTexts);
}

std::shared_ptr<ParsedModule> ParsedModuleStore::fromPayload(QByteArrayView payload, const QString &path,
                                                             const FileStamp &stamp, bool needStatusTexts) {
  PayloadReader in(payload);
  auto module = std::make_shared<ParsedModule>();
  module->stamp = stamp;
  module->path = in.text();
  module->cost = in.i64();
  if (!in.ok() || module->path != path || module->cost < 0) return nullptr;
  module->reader = std::make_unique<MibReader>();
  MibReader &reader = *module->reader;
  reader.setModuleName(in.text());
  // Beyond its checksum, an entry must agree with itself as a parse of the file would: a module
  // name, and import records made by this file within its text (a missing module is shown there).
  if (in.ok() && reader.moduleName().isEmpty()) return nullptr;
  const qint64 textLength = module->cost / qint64(sizeof(QChar));
  const qsizetype importCount = in.count(kMinImportSize);
  for (qsizetype i = 0; i < importCount && in.ok(); ++i) {
    ModuleImport import;
    import.module = in.text();
    import.symbol = in.text();
    import.file = in.text();
    import.position = in.i32();
    if (in.ok() && (import.file != path || import.position < 1 || import.position > textLength + 1))
      return nullptr;
    reader.addImport(std::move(import));
  }

  const qsizetype typeCount = in.count(kMinTypeSize);
  for (qsizetype i = 0; i < typeCount && in.ok(); ++i) {
    const QString name = in.text();
    auto type = std::make_unique<AsnType>();
    type->m_name = in.text();
    type->m_type = in.typeRef();
    const qsizetype members = in.count(kMinMemberSize);
    if (members > 0) type->members.reserve(members);
    for (qsizetype m = 0; m < members && in.ok(); ++m) {
      TypeMember member;
      member.name = in.text();
      member.type = in.typeRef();
      member.element = in.typeRef();
      type->members.append(std::move(member));
    }
    type->namedNumbers = in.namedNumbers();
    type->m_elementType = in.typeRef();
    type->m_conventionSyntax = in.typeRef();
    const quint8 flags = in.u8();
    if (flags & ~(TypeUnsigned | Type64Bit | ConventionUnsigned | Convention64Bit)) return nullptr;
    type->m_unsigned = flags & TypeUnsigned;
    type->m_64Bit = flags & Type64Bit;
    type->m_conventionUnsigned = flags & ConventionUnsigned;
    type->m_convention64Bit = flags & Convention64Bit;
    reader.addType(name, std::move(type));
  }

  const qsizetype valueCount = in.count(kMinValueSize);
  for (qsizetype i = 0; i < valueCount && in.ok(); ++i) {
    const QString name = in.text();
    auto value = std::make_unique<MibValue>();
    value->m_name = in.text();
    const quint8 flags = in.u8();
    if (flags & ~(ValueImported | ValueUnsigned | Value64Bit | ValueHasLookups)) return nullptr;
    value->m_imported = flags & ValueImported;
    value->m_unsigned = flags & ValueUnsigned;
    value->m_64Bit = flags & Value64Bit;
    const qsizetype arcs = in.count(kMinArcSize);
    value->m_oid.reserve(arcs);
    for (qsizetype a = 0; a < arcs && in.ok(); ++a) {
      QString arcName = in.text();
      value->m_oid.append({std::move(arcName), in.u32()});
    }
    const qsizetype clauses = in.count(kMinClauseSize);
    value->m_clauses.reserve(clauses);
    for (qsizetype c = 0; c < clauses && in.ok(); ++c) {
      QString keyword = in.text();
      value->m_clauses.append({std::move(keyword), in.text()});
    }
    value->m_type = in.typeRef();
    value->m_syntax = in.typeRef();
    value->m_syntaxElement = in.typeRef();
    if (flags & ValueHasLookups) value->m_lookups = in.namedNumbers();
    value->m_augments = in.text();
    reader.addValue(name, std::move(value));
  }
  const quint8 hasStatusTexts = in.u8();
  if (hasStatusTexts > 1 || (needStatusTexts && !hasStatusTexts)) return nullptr;
  if (hasStatusTexts) {
    const quint32 length = in.u32();
    const qsizetype start = in.position();
    if (needStatusTexts) {
      module->statusTexts = in.list();
      module->hasStatusTexts = true;
      if (in.position() - start != qsizetype(length)) return nullptr;
    } else {
      in.skip(qsizetype(length));
    }
  }
  if (!in.ok() || !in.atEnd()) return nullptr;
  reader.loadText(QString(), path);  // the state a parse leaves behind: no text, the file's name
  return module;
}

QString ParsedModuleStore::entryPath(const QString &path) const {
  return m_folder + u'/' + entryName(entryKey(path));
}

std::shared_ptr<ParsedModule> ParsedModuleStore::load(const QString &path, const FileStamp &stamp,
                                                      bool needStatusTexts) const {
  if (!isEnabled() || !stamp.exists) return nullptr;
  const std::optional<QByteArray> bytes = readCacheFile(entryPath(path), kMaxFileBytes);
  return bytes ? fromBytes(*bytes, path, stamp, needStatusTexts) : nullptr;
}

bool ParsedModuleStore::save(const ParsedModule &module) {
  // A file changed just now is parsed again by the next process instead.
  if (!isEnabled() || !module.reader || !module.stamp.exists || !settledForCache(module.stamp)) return false;
  const QByteArray bytes = toBytes(module);
  const QByteArray key = entryKey(module.path);
  if (bytes.isEmpty() || !writeCacheFile(m_folder + u'/' + entryName(key), bytes)) return false;
  // Every writer would list the whole folder otherwise: about one save in 32 looks at its size.
  if ((quint8(key[0]) & 31) == 0) prune();
  return true;
}

void ParsedModuleStore::prune() {
  struct Entry {
    QString path;
    qint64 size;
    qint64 modified;  // milliseconds since the epoch
  };
  std::vector<Entry> entries;
  qint64 total = 0;
  const qint64 abandoned = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
  const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
  for (const QFileInfo &info : files) {
    if (info.fileName().endsWith(QStringLiteral(".pmod"))) {
      entries.push_back({info.filePath(), info.size(), info.lastModified().toMSecsSinceEpoch()});
      total += info.size();
    } else if (info.lastModified().toMSecsSinceEpoch() < abandoned) {
      QFile::remove(info.filePath());  // a temporary file of a writer that never finished
    }
  }
  if (total <= m_limit) return;
  // Oldest written first, down to three quarters of the limit so the next save does not prune.
  std::sort(entries.begin(), entries.end(),
            [](const Entry &a, const Entry &b) { return a.modified < b.modified; });
  for (const Entry &entry : entries) {
    if (total <= m_limit / 4 * 3) break;
    if (QFile::remove(entry.path)) total -= entry.size;
  }
}

QString ParsedModuleStore::defaultFolder() {
  const QString fromEnvironment = qEnvironmentVariable("TOLVANE_CACHE_DIR");
  const QString root = fromEnvironment.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                           : fromEnvironment;
  return root.isEmpty() ? QString() : root + QStringLiteral("/parsed-modules");
}

bool sameParse(const ParsedModule &a, const ParsedModule &b) {
  if (a.path != b.path || !(a.stamp == b.stamp) || a.cost != b.cost || !a.reader != !b.reader ||
      a.hasStatusTexts != b.hasStatusTexts || a.statusTexts != b.statusTexts)
    return false;
  if (!a.reader) return true;
  const MibReader &x = *a.reader;
  const MibReader &y = *b.reader;
  if (x.moduleName() != y.moduleName() || x.imports() != y.imports() || x.typeCount() != y.typeCount() ||
      x.valueCount() != y.valueCount())
    return false;
  for (int i = 0; i < x.typeCount(); ++i)
    if (x.types().name(i) != y.types().name(i) || !(*x.type(i) == *y.type(i))) return false;
  for (int i = 0; i < x.valueCount(); ++i)
    if (x.values().name(i) != y.values().name(i) || !(*x.value(i) == *y.value(i))) return false;
  return true;
}
