// tolvane-cli dump: every entry and every lookup table of a library file, as TSV or JSON.
#include <QFile>
#include <QString>

#include <cstdio>

#include "commands.h"
#include "diagnostic.h"
#include "libraryerror.h"
#include "oidlibrary.h"
#include "regularfile.h"

namespace cli {
namespace {

// Printed to the error stream for any argument the parser rejects, with exit code 2.
constexpr char kDumpUsage[] = "usage: tolvane-cli dump [--format tsv|json] FILE.vqlib\n";

// TSV shows the boolean fields as yes or no, while JSON keeps true and false.
QString yesNo(bool on) {
  return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// The stored fields of an entry, in file order: (name, text, is a JSON literal).
struct Field {
  const char *name;
  QString text;
  bool literal;
};
// The order here is the TSV column order and the JSON key order. `literal` marks the booleans and
// max, which JSON writes without quotes.
std::vector<Field> storedFields(const OidEntry &e) {
  auto boolean = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
  return {
      {"name", e.name, false},
      {"lookupname", e.lookupName, false},
      {"oid", e.oid, false},
      {"type", valueModeName(e.valueMode), false},
      {"kind", kindName(e.kind), false},
      {"unittype", unitTypeName(e.unitType), false},
      {"units", e.units, false},
      {"indicator", e.indicator, false},
      {"scale", e.scale, false},
      {"multiply", boolean(e.scaleMultiply), true},
      {"max", QString::number(e.max), true},
      {"usegetnext", boolean(e.useGetNext), true},
      {"is64bit", boolean(e.is64Bit), true},
      {"isunsigned", boolean(e.isUnsigned), true},
      {"isfloat", boolean(e.isFloat), true},
      {"description", e.description, false},
  };
}

// The backslash is escaped too, so a real backslash followed by t (written \\t) cannot be confused
// with an escaped tab (\t), and each row stays one line with a fixed number of columns.
QString tsvField(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString jsonString(const QString &text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'"':
        out += QStringLiteral("\\\"");
        break;
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      default:
        if (u < 0x20)
          out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  return out + u'"';
}

// Writes in pieces so a large library never sits in memory twice.
class Output {
public:
  Output &operator<<(const QString &text) {
    m_buf += text;
    // 1 << 16 = 65536 UTF-16 units.
    if (m_buf.size() > 1 << 16) flush();
    return *this;
  }
  void flush() {
    const QByteArray bytes = m_buf.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    m_buf.clear();
  }
  ~Output() { flush(); }

private:
  QString m_buf;
};

// A table's rows that hold a cell, each with its cells up to its last non-empty one but at
// least as many as the table has columns, up to value and description.
std::vector<LookupTable::FilledRow> dumpedRows(const NamedLookup &table) {
  std::vector<LookupTable::FilledRow> rows = table.table().filledRows();
  // Example: with 3 columns, a row holding only one cell is padded to 2 cells. Rows already longer
  // than the width are left as they are.
  const qsizetype width = std::min(table.columnCount(), 2);
  for (LookupTable::FilledRow &row : rows)
    while (row.cells.size() < width) row.cells.append(QString());
  return rows;
}

void dumpTsv(const OidLibrary &lib) {
  Output out;
  QStringList header;
  // The header comes from a default entry, so its names always match the order of the rows'
  // fields.
  for (const Field &f : storedFields(OidEntry())) header << QString::fromLatin1(f.name);
  out << header.join(u'\t') << QStringLiteral("\n");
  for (int i = 0; i < lib.count(); ++i) {
    QStringList row;
    for (const Field &f : storedFields(*lib.entry(i)))
      row << (f.literal && (f.text == u"true" || f.text == u"false") ? yesNo(f.text == u"true")
                                                                     : tsvField(f.text));
    out << row.join(u'\t') << QStringLiteral("\n");
  }
  // A blank line and a second header separate the entries from the lookup rows.
  out << QStringLiteral("\nlookup\trow\tvalue\tdescription\n");
  const LookupStore &map = lib.lookups();
  for (int t = 0; t < map.count(); ++t) {
    const NamedLookup *table = map.lookupAt(t);
    const QString key = tsvField(map.keyAt(t));
    for (const LookupTable::FilledRow &row : dumpedRows(*table)) {
      QStringList cells{key, QString::number(row.row)};
      for (const QString &cell : row.cells) cells << tsvField(cell);
      out << cells.join(u'\t') << QStringLiteral("\n");
    }
  }
}

void dumpJson(const OidLibrary &lib) {
  Output out;
  out << QStringLiteral("{\n  \"entries\": [");
  for (int i = 0; i < lib.count(); ++i) {
    // The comma goes before every element except the first, so the JSON never has a trailing
    // comma.
    out << (i ? QStringLiteral(",\n    {") : QStringLiteral("\n    {"));
    bool first = true;
    for (const Field &f : storedFields(*lib.entry(i))) {
      out << (first ? QString() : QStringLiteral(", ")) << jsonString(QString::fromLatin1(f.name))
          << QStringLiteral(": ") << (f.literal ? f.text : jsonString(f.text));
      first = false;
    }
    out << QStringLiteral("}");
  }
  // With no entries the array closes on its own line as "[]".
  out << (lib.count() ? QStringLiteral("\n  ],\n  \"lookups\": {") : QStringLiteral("],\n  \"lookups\": {"));
  const LookupStore &map = lib.lookups();
  for (int t = 0; t < map.count(); ++t) {
    const NamedLookup *table = map.lookupAt(t);
    out << (t ? QStringLiteral(",\n    ") : QStringLiteral("\n    ")) << jsonString(map.keyAt(t))
        << QStringLiteral(": {");
    bool first = true;
    for (const LookupTable::FilledRow &row : dumpedRows(*table)) {
      QStringList cells;
      for (const QString &cell : row.cells) cells << jsonString(cell);
      out << (first ? QStringLiteral("\"") : QStringLiteral(", \"")) << QString::number(row.row)
          << QStringLiteral("\": [") << cells.join(QStringLiteral(", ")) << QStringLiteral("]");
      first = false;
    }
    out << QStringLiteral("}");
  }
  out << (map.count() ? QStringLiteral("\n  }\n}\n") : QStringLiteral("}\n}\n"));
}

}  // namespace

int runDump(const QStringList &args) {
  QString format = QStringLiteral("tsv");
  QString file;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    // After "--" only the first argument is taken as the file; any later argument fails in the
    // branch that prints the usage.
    if (optionsEnded && file.isEmpty()) {
      file = arg;
    } else if (arg == u"--" && !optionsEnded) {  // the argument after it is the file
      optionsEnded = true;
    } else if (!optionsEnded && arg == u"--format" && i + 1 < args.size()) {
      format = args[++i];
    } else if (!optionsEnded && arg.startsWith(u"--format=")) {
      // 9 is the length of "--format=".
      format = arg.mid(9);
    } else if (arg.startsWith(u'-') || !file.isEmpty()) {
      std::fputs(kDumpUsage, stderr);
      return 2;
    } else {
      file = arg;
    }
  }
  // The format is checked after the loop, so "--format xml" also gives the usage and exit 2.
  if (file.isEmpty() || (format != u"tsv" && format != u"json")) {
    std::fputs(kDumpUsage, stderr);
    return 2;
  }

  // A file that cannot be read is exit 2 (a FIFO among them: it is never waited for); a file
  // read and refused, whatever the reason, is 1.
  QFile probe;
  // An empty reason means the file opened; the probe is closed at once, and loadFile opens the
  // file again itself.
  if (const QString reason = openRegularFile(probe, file); !reason.isEmpty()) {
    printLine(stderr,
              file + QStringLiteral(": error: Cannot open file \"") + file + QStringLiteral("\": ") + reason);
    return 2;
  }
  probe.close();
  OidLibrary lib;
  try {
    // An empty text means the library loaded; anything else is a refusal and gives exit 1.
    const QString refused = lib.loadFile(file);
    if (!refused.isEmpty()) {
      printLine(stderr, file + QStringLiteral(": error: ") + refused);
      return 1;
    }
  } catch (const LibraryError &e) {
    printLine(stderr, file + QStringLiteral(": error: ") + e.message());
    return 1;
  }
  if (format == u"json")
    dumpJson(lib);
  else
    dumpTsv(lib);
  // By this point the Output of the dump function has written everything, so a write failure is
  // caught here and gives exit 2.
  return finishOutput(stdout, QStringLiteral("tolvane-cli dump")) ? 0 : 2;
}

}  // namespace cli
