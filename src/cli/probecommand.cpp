// tolvane-cli probe: which entries of a library a device (or a saved walk of it) answers, and
// what the monitor would show for them.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "commands.h"
#include "diagnostic.h"
#include "librarycheck.h"
#include "libraryerror.h"
#include "oidlibrary.h"
#include "probedevice.h"
#include "selectioncopy.h"
#include "snmperror.h"
#include "walkfile.h"
#include "walkfilesource.h"

using namespace Qt::Literals::StringLiterals;

namespace cli {
namespace {

constexpr char kProbeUsage[] =
    "usage: tolvane-cli probe (--host H [--port P] [--snmp-version 1|2c|3] [--community-file F]\n"
    "                          [--user U --auth-protocol P --auth-pass-file F --priv-protocol P "
    "--priv-pass-file F]\n"
    "                          [--timeout S] [--retries N] [--max-repetitions N] [--no-getbulk] | --walk "
    "FILE)\n"
    "                         [--interval S] [--max-rows N] [--format text|json] [--keep -o OUT.vqlib] "
    "LIB.vqlib\n"
    "secrets come from the files named or from TOLVANE_SNMP_COMMUNITY, TOLVANE_SNMP_AUTH_PASS and\n"
    "TOLVANE_SNMP_PRIV_PASS, never from the command line\n";

// Where the walk-file messages stop: the rest is counted.
constexpr int kShownWalkMessages = 50;

int usageError(const QString &problem) {
  printText(stderr, QStringLiteral("tolvane-cli probe: ") + problem + u'\n' + QLatin1StringView(kProbeUsage));
  return 2;
}

// A secret from the first line of `file`, or else from the environment variable `variable`.
// Empty when neither gives one; `error` says why a named file could not be read. The secret's
// text is never part of a message.
QString readSecret(const QString &file, const char *variable, QString &error) {
  if (!file.isEmpty()) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("cannot read \"") + file + QStringLiteral("\": ") + in.errorString();
      return QString();
    }
    QByteArray line = in.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty())
      error = QStringLiteral("\"") + file + QStringLiteral("\" holds no secret on its first line");
    return QString::fromUtf8(line);
  }
  return qEnvironmentVariable(variable);
}

QString markText(const EntryCheck &check) {
  switch (check.mark) {
    case EntryMark::Answering:
      return QStringLiteral("answers");
    case EntryMark::NotAnswering:
      return check.reason;
    case EntryMark::NotChecked:
      return QStringLiteral("not checked: ") + check.reason;
  }
  return QString();
}

QString markName(EntryMark mark) {
  switch (mark) {
    case EntryMark::Answering:
      return QStringLiteral("answering");
    case EntryMark::NotAnswering:
      return QStringLiteral("not answering");
    case EntryMark::NotChecked:
      return QStringLiteral("not checked");
  }
  return QString();
}

// Tabs and line ends inside a value would break the columns.
QString oneLine(QString text) {
  text.replace(u'\t', u' ');
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  text.replace(u'\n', QStringLiteral("\\n"));
  text.replace(u'\r', QStringLiteral("\\n"));
  return text;
}

QString shownWithNote(const ShownValue &shown) {
  return oneLine(shown.note.isEmpty() ? shown.text : shown.text + QStringLiteral(" [") + shown.note + u']');
}

// One line per entry: name, OID, the mark, the value. A table entry's line gives its number of
// rows, and one line per row follows: a tab, the index, a tab, the value.
void printText(const std::vector<CheckEntry> &entries, const LibraryCheckResult &result) {
  QString out;
  auto flush = [&] {
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    out.clear();
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const CheckEntry &entry = entries[i];
    const EntryCheck &check = result.entries[i];
    out += oneLine(entry.name) + u'\t' + oneLine(entry.oid) + u'\t' + oneLine(markText(check)) + u'\t';
    if (entry.kind == EntryKind::Table && check.mark == EntryMark::Answering) {
      out += QString::number(check.rows.size()) +
             (check.rows.size() == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
      if (!check.note.isEmpty()) out += QStringLiteral(" [") + oneLine(check.note) + u']';
      out += u'\n';
      for (const CheckedRow &row : check.rows)
        out += u'\t' + oidToString(row.index) + u'\t' + shownWithNote(row.shown) + u'\n';
    } else {
      if (!check.rows.empty()) out += shownWithNote(check.rows.front().shown);
      out += u'\n';
    }
    if (out.size() > 1 << 16) flush();
  }
  flush();
}

void printJson(const std::vector<CheckEntry> &entries, const LibraryCheckResult &result,
               const QString &source) {
  QJsonArray list;
  for (size_t i = 0; i < entries.size(); ++i) {
    const EntryCheck &check = result.entries[i];
    QJsonObject item{{QStringLiteral("name"), entries[i].name},
                     {QStringLiteral("oid"), entries[i].oid},
                     {QStringLiteral("mark"), markName(check.mark)}};
    if (!check.reason.isEmpty()) item.insert(QStringLiteral("reason"), check.reason);
    if (!check.note.isEmpty()) item.insert(QStringLiteral("note"), check.note);
    QJsonArray rows;
    for (const CheckedRow &row : check.rows) {
      QJsonObject r{{QStringLiteral("oid"), oidToString(row.oid)},
                    {QStringLiteral("type"), snmpTypeName(row.first.type)},
                    {QStringLiteral("raw"), rawValueText(row.first)},
                    {QStringLiteral("shown"), row.shown.text}};
      if (entries[i].kind == EntryKind::Table) r.insert(QStringLiteral("index"), oidToString(row.index));
      if (row.second) {
        r.insert(QStringLiteral("second"), rawValueText(*row.second));
        r.insert(QStringLiteral("seconds"), row.seconds);
      }
      if (row.shown.number) r.insert(QStringLiteral("number"), *row.shown.number);
      if (!row.shown.note.isEmpty()) r.insert(QStringLiteral("note"), row.shown.note);
      rows.append(r);
    }
    item.insert(QStringLiteral("rows"), rows);
    list.append(item);
  }
  QJsonObject top{{QStringLiteral("source"), source},
                  {QStringLiteral("answered"), result.sourceAnswered},
                  {QStringLiteral("walks"), result.walks},
                  {QStringLiteral("requests"), result.requests},
                  {QStringLiteral("entries"), list}};
  if (result.stoppedBy) top.insert(QStringLiteral("stoppedBy"), result.stoppedBy->message());
  const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

struct Options {
  DeviceOptions device;
  QString walkFile;
  QString library;
  QString output;
  QString format = QStringLiteral("text");
  double interval = 5;
  int maxRows = 100'000;
  bool keep = false;
};

}  // namespace

int runProbe(const QStringList &args) {
  Options o;
  QString communityFile, authPassFile, privPassFile;
  bool deviceOption = false;  // an option that only a device takes
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    const auto value = [&](QString &into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    const auto number = [&](double &into, double min) {
      QString text;
      bool ok = value(text);
      if (ok) into = text.toDouble(&ok);
      return ok && into >= min && std::isfinite(into);
    };
    const auto integer = [&](int &into, int min) {
      QString text;
      bool ok = value(text);
      if (ok) into = text.toInt(&ok);
      return ok && into >= min;
    };
    static const QStringList deviceOnly = {
        u"--port"_s,          u"--snmp-version"_s,   u"--community-file"_s,  u"--user"_s,
        u"--auth-protocol"_s, u"--auth-pass-file"_s, u"--priv-protocol"_s,   u"--priv-pass-file"_s,
        u"--timeout"_s,       u"--retries"_s,        u"--max-repetitions"_s, u"--no-getbulk"_s};
    deviceOption = deviceOption || deviceOnly.contains(arg);
    bool ok = true;
    int n = 0;
    if (arg == u"--host") {
      ok = value(o.device.host);
    } else if (arg == u"--port") {
      ok = integer(n, 1) && n <= 65535;
      o.device.port = quint16(n);
    } else if (arg == u"--snmp-version") {
      ok = value(o.device.version) &&
           (o.device.version == u"1" || o.device.version == u"2c" || o.device.version == u"3");
    } else if (arg == u"--community-file") {
      ok = value(communityFile);
    } else if (arg == u"--user") {
      ok = value(o.device.user);
    } else if (arg == u"--auth-protocol") {
      ok = value(o.device.authProtocol);
    } else if (arg == u"--auth-pass-file") {
      ok = value(authPassFile);
    } else if (arg == u"--priv-protocol") {
      ok = value(o.device.privProtocol);
    } else if (arg == u"--priv-pass-file") {
      ok = value(privPassFile);
    } else if (arg == u"--timeout") {
      ok = number(o.device.timeoutSeconds, 0.01);
    } else if (arg == u"--retries") {
      ok = integer(o.device.retries, 0);
    } else if (arg == u"--max-repetitions") {
      ok = integer(o.device.maxRepetitions, 1);
    } else if (arg == u"--no-getbulk") {
      o.device.useGetBulk = false;
    } else if (arg == u"--walk") {
      ok = value(o.walkFile);
    } else if (arg == u"--interval") {
      ok = number(o.interval, 0);
    } else if (arg == u"--max-rows") {
      ok = integer(o.maxRows, 1);
    } else if (arg == u"--format") {
      ok = value(o.format) && (o.format == u"text" || o.format == u"json");
    } else if (arg == u"--keep") {
      o.keep = true;
    } else if (arg == u"-o" || arg == u"--output") {
      ok = value(o.output);
    } else if (arg == u"--community" || arg == u"--auth-pass" || arg == u"--priv-pass" || arg == u"-c") {
      return usageError(
          QStringLiteral("secrets are not taken from the command line (other users see it): use ") + arg +
          QStringLiteral("-file or the environment"));
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      return usageError(QStringLiteral("unknown option \"") + arg + u'"');
    } else if (o.library.isEmpty()) {
      o.library = arg;
    } else {
      return usageError(QStringLiteral("one library file only"));
    }
    if (!ok) return usageError(QStringLiteral("option \"") + arg + QStringLiteral("\" needs a valid value"));
  }
  if (o.library.isEmpty()) return usageError(QStringLiteral("no library file"));
  if (o.device.host.isEmpty() == o.walkFile.isEmpty())
    return usageError(QStringLiteral("give either --host or --walk"));
  if (!o.walkFile.isEmpty() && deviceOption)
    return usageError(QStringLiteral("device options go with --host only"));
  if (o.keep != !o.output.isEmpty()) return usageError(QStringLiteral("--keep and -o go together"));

  // Secrets and the source's other inputs before the library, so a mistake costs no load.
  std::unique_ptr<VariableSource> source;
  if (!o.device.host.isEmpty()) {
    QString error;
    if (o.device.version == u"3") {
      if (o.device.user.isEmpty()) return usageError(QStringLiteral("SNMPv3 needs --user"));
      o.device.authPassphrase = readSecret(authPassFile, "TOLVANE_SNMP_AUTH_PASS", error);
      if (error.isEmpty())
        o.device.privPassphrase = readSecret(privPassFile, "TOLVANE_SNMP_PRIV_PASS", error);
      if (!error.isEmpty()) return usageError(error);
      if (!o.device.authProtocol.isEmpty() && o.device.authPassphrase.isEmpty())
        return usageError(QStringLiteral("--auth-protocol needs --auth-pass-file or TOLVANE_SNMP_AUTH_PASS"));
      if (!o.device.privProtocol.isEmpty() && o.device.privPassphrase.isEmpty())
        return usageError(QStringLiteral("--priv-protocol needs --priv-pass-file or TOLVANE_SNMP_PRIV_PASS"));
      if (!o.device.privProtocol.isEmpty() && o.device.authProtocol.isEmpty())
        return usageError(QStringLiteral("--priv-protocol needs --auth-protocol"));
      if (!authProtocolNamed(o.device.authProtocol))
        return usageError(QStringLiteral("unknown authentication protocol \"") + o.device.authProtocol +
                          QStringLiteral("\" (MD5, SHA, SHA-224, SHA-256, SHA-384, SHA-512)"));
      if (!privProtocolNamed(o.device.privProtocol))
        return usageError(QStringLiteral("unknown privacy protocol \"") + o.device.privProtocol +
                          QStringLiteral("\" (DES, AES, AES-192, AES-256)"));
      // net-snmp refuses shorter ones when it makes the keys.
      if ((!o.device.authPassphrase.isEmpty() && o.device.authPassphrase.size() < 8) ||
          (!o.device.privPassphrase.isEmpty() && o.device.privPassphrase.size() < 8))
        return usageError(QStringLiteral("a passphrase needs at least 8 characters"));
    } else {
      if (!o.device.user.isEmpty() || !o.device.authProtocol.isEmpty() || !o.device.privProtocol.isEmpty() ||
          !authPassFile.isEmpty() || !privPassFile.isEmpty())
        return usageError(QStringLiteral("user and passphrases go with --snmp-version 3"));
      o.device.community = readSecret(communityFile, "TOLVANE_SNMP_COMMUNITY", error);
      if (!error.isEmpty()) return usageError(error);
      if (o.device.community.isEmpty())
        return usageError(
            QStringLiteral("no community: give --community-file or set TOLVANE_SNMP_COMMUNITY"));
    }
  }

  OidLibrary library;
  try {
    const QString refused = library.loadFile(o.library);
    if (!refused.isEmpty()) {
      printLine(stderr, o.library + QStringLiteral(": error: ") + refused);
      return 2;
    }
  } catch (const LibraryError &e) {
    printLine(stderr, o.library + QStringLiteral(": error: ") + e.message());
    return 2;
  }
  const std::vector<CheckEntry> entries = checkEntriesOf(library);

  CheckOptions options;
  options.intervalSeconds = o.interval;
  options.maxRowsPerWalk = o.maxRows;
  if (!o.walkFile.isEmpty()) {
    WalkFileContents walk;
    try {
      walk = readWalkFile(o.walkFile);
    } catch (const WalkFileError &e) {
      printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
      return 2;
    }
    for (size_t i = 0; i < walk.messages.size() && i < size_t(kShownWalkMessages); ++i)
      printLine(stderr, formatWalkFileMessage(o.walkFile, walk.messages[i]));
    if (walk.messageCount > kShownWalkMessages)
      printLine(
          stderr,
          o.walkFile + QStringLiteral(": %1 more lines skipped").arg(walk.messageCount - kShownWalkMessages));
    if (walk.rows.empty()) {
      printLine(stderr, o.walkFile + QStringLiteral(": error: the file holds no variable"));
      return 1;
    }
    source = std::make_unique<WalkFileSource>(std::move(walk.rows), o.walkFile);
    options.intervalSeconds = 0;  // a saved walk is one reading
  } else {
    try {
      source = openDevice(o.device);
    } catch (const SnmpError &e) {
      // The options were checked above: what is left is a host that cannot be reached.
      printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
      return 1;
    }
  }

  QElapsedTimer clock;
  clock.start();
  const LibraryCheckResult result = checkLibrary(entries, *source, options);
  if (o.format == u"json")
    printJson(entries, result, source->describe());
  else
    printText(entries, result);
  std::fflush(stdout);

  int answering = 0, notAnswering = 0, notChecked = 0;
  for (const EntryCheck &check : result.entries) {
    answering += check.mark == EntryMark::Answering;
    notAnswering += check.mark == EntryMark::NotAnswering;
    notChecked += check.mark == EntryMark::NotChecked;
  }
  printLine(stderr,
            QStringLiteral("%1: %2 entries: %3 answering, %4 not answering, %5 not checked; %6 walks, "
                           "%7 requests in %8 s")
                .arg(source->describe())
                .arg(entries.size())
                .arg(answering)
                .arg(notAnswering)
                .arg(notChecked)
                .arg(result.walks)
                .arg(result.requests)
                .arg(double(clock.elapsed()) / 1000, 0, 'f', 2));
  if (result.stoppedBy)
    printLine(stderr, source->describe() + QStringLiteral(": error: ") + result.stoppedBy->message());

  // A source that never answered gives no library: all of it would be left out.
  if (o.keep && result.sourceAnswered) {
    std::vector<OidEntry *> kept;
    for (size_t i = 0; i < entries.size(); ++i)
      if (result.entries[i].mark == EntryMark::Answering) kept.push_back(library.entry(int(i)));
    OidLibrary partial;
    copyPartialSelection(library, kept, partial);
    try {
      partial.saveToFile(o.output);
    } catch (const LibraryError &e) {
      printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
      return 2;
    }
  }
  return result.sourceAnswered ? 0 : 1;
}

}  // namespace cli
