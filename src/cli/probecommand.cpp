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
#include <optional>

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

// The probe command's arguments.
struct Options {
  DeviceOptions device;
  QString walkFile;
  QString library;
  QString output;
  QString format = QStringLiteral("text");
  double interval = 5;
  int maxRows = 100'000;
  bool keep = false;
  // The files the secrets are read from; the secrets themselves go into `device`.
  QString communityFile, authPassFile, privPassFile;
  bool deviceOption = false;  // an option that only a device takes
};

// The arguments of the command, taken one at a time, with the values their options need.
class ArgumentCursor {
public:
  explicit ArgumentCursor(const QStringList &args) : m_args(args) {}

  bool atEnd() const { return m_next >= m_args.size(); }
  const QString &next() { return m_args[m_next++]; }

  bool value(QString &into) {
    if (atEnd()) return false;
    into = next();
    return true;
  }
  bool number(double &into, double min) {
    QString text;
    bool ok = value(text);
    if (ok) into = text.toDouble(&ok);
    return ok && into >= min && std::isfinite(into);
  }
  bool integer(int &into, int min) {
    QString text;
    bool ok = value(text);
    if (ok) into = text.toInt(&ok);
    return ok && into >= min;
  }

private:
  const QStringList &m_args;
  qsizetype m_next = 0;
};

bool isDeviceOnlyOption(const QString &arg) {
  static const QStringList deviceOnly = {u"--port"_s,          u"--snmp-version"_s,    u"--community-file"_s,
                                         u"--user"_s,          u"--auth-protocol"_s,   u"--auth-pass-file"_s,
                                         u"--priv-protocol"_s, u"--priv-pass-file"_s,  u"--timeout"_s,
                                         u"--retries"_s,       u"--max-repetitions"_s, u"--no-getbulk"_s};
  return deviceOnly.contains(arg);
}

// Reads the device option `arg` and its value: whether the value is valid, or nothing when `arg`
// is no device option.
std::optional<bool> readDeviceOption(const QString &arg, ArgumentCursor &args, Options &o) {
  DeviceOptions &device = o.device;
  if (arg == u"--host") return args.value(device.host);
  if (arg == u"--port") {
    int n = 0;
    const bool ok = args.integer(n, 1) && n <= 65535;
    device.port = quint16(n);
    return ok;
  }
  if (arg == u"--snmp-version")
    return args.value(device.version) &&
           (device.version == u"1" || device.version == u"2c" || device.version == u"3");
  if (arg == u"--community-file") return args.value(o.communityFile);
  if (arg == u"--user") return args.value(device.user);
  if (arg == u"--auth-protocol") return args.value(device.authProtocol);
  if (arg == u"--auth-pass-file") return args.value(o.authPassFile);
  if (arg == u"--priv-protocol") return args.value(device.privProtocol);
  if (arg == u"--priv-pass-file") return args.value(o.privPassFile);
  if (arg == u"--timeout") return args.number(device.timeoutSeconds, 0.01);
  if (arg == u"--retries") return args.integer(device.retries, 0);
  if (arg == u"--max-repetitions") return args.integer(device.maxRepetitions, 1);
  if (arg == u"--no-getbulk") {
    device.useGetBulk = false;
    return true;
  }
  return std::nullopt;
}

// Reads the option `arg` of the check and its output, as readDeviceOption does.
std::optional<bool> readCheckOption(const QString &arg, ArgumentCursor &args, Options &o) {
  if (arg == u"--walk") return args.value(o.walkFile);
  if (arg == u"--interval") return args.number(o.interval, 0);
  if (arg == u"--max-rows") return args.integer(o.maxRows, 1);
  if (arg == u"--format") return args.value(o.format) && (o.format == u"text" || o.format == u"json");
  if (arg == u"--keep") {
    o.keep = true;
    return true;
  }
  if (arg == u"-o" || arg == u"--output") return args.value(o.output);
  return std::nullopt;
}

// Takes `arg`, which is no known option, as the library file; or says why it cannot be used.
QString readOtherArgument(const QString &arg, Options &o) {
  if (arg == u"--community" || arg == u"--auth-pass" || arg == u"--priv-pass" || arg == u"-c")
    return QStringLiteral("secrets are not taken from the command line (other users see it): use ") + arg +
           QStringLiteral("-file or the environment");
  if (arg.startsWith(u'-') && arg.size() > 1) return QStringLiteral("unknown option \"") + arg + u'"';
  if (!o.library.isEmpty()) return QStringLiteral("one library file only");
  o.library = arg;
  return QString();
}

// Why the options read cannot go together, or nothing.
QString combinationProblem(const Options &o) {
  if (o.library.isEmpty()) return QStringLiteral("no library file");
  if (o.device.host.isEmpty() == o.walkFile.isEmpty()) return QStringLiteral("give either --host or --walk");
  if (!o.walkFile.isEmpty() && o.deviceOption) return QStringLiteral("device options go with --host only");
  if (o.keep != !o.output.isEmpty()) return QStringLiteral("--keep and -o go together");
  return QString();
}

// Reads `args` into `o`; says why they cannot be used, or nothing.
QString readArguments(const QStringList &args, Options &o) {
  ArgumentCursor cursor(args);
  while (!cursor.atEnd()) {
    const QString &arg = cursor.next();
    if (arg == u"--") {  // the argument after it is the library, whatever it starts with
      if (cursor.atEnd()) break;
      if (!o.library.isEmpty()) return QStringLiteral("one library file only");
      o.library = cursor.next();
      if (!cursor.atEnd()) return QStringLiteral("one library file only");
      break;
    }
    o.deviceOption = o.deviceOption || isDeviceOnlyOption(arg);
    std::optional<bool> ok = readDeviceOption(arg, cursor, o);
    if (!ok) ok = readCheckOption(arg, cursor, o);
    if (!ok) {
      const QString problem = readOtherArgument(arg, o);
      if (!problem.isEmpty()) return problem;
      ok = true;
    }
    if (!*ok) return QStringLiteral("option \"") + arg + QStringLiteral("\" needs a valid value");
  }
  return combinationProblem(o);
}

// Reads the SNMPv3 passphrases into `o.device` and checks them with the protocols; says why they
// cannot be used, or nothing.
QString readV3Secrets(Options &o) {
  DeviceOptions &device = o.device;
  if (device.user.isEmpty()) return QStringLiteral("SNMPv3 needs --user");
  QString error;
  device.authPassphrase = readSecret(o.authPassFile, "TOLVANE_SNMP_AUTH_PASS", error);
  if (error.isEmpty()) device.privPassphrase = readSecret(o.privPassFile, "TOLVANE_SNMP_PRIV_PASS", error);
  if (!error.isEmpty()) return error;
  if (!device.authProtocol.isEmpty() && device.authPassphrase.isEmpty())
    return QStringLiteral("--auth-protocol needs --auth-pass-file or TOLVANE_SNMP_AUTH_PASS");
  if (!device.privProtocol.isEmpty() && device.privPassphrase.isEmpty())
    return QStringLiteral("--priv-protocol needs --priv-pass-file or TOLVANE_SNMP_PRIV_PASS");
  if (!device.privProtocol.isEmpty() && device.authProtocol.isEmpty())
    return QStringLiteral("--priv-protocol needs --auth-protocol");
  if (!authProtocolNamed(device.authProtocol))
    return QStringLiteral("unknown authentication protocol \"") + device.authProtocol +
           QStringLiteral("\" (MD5, SHA, SHA-224, SHA-256, SHA-384, SHA-512)");
  if (!privProtocolNamed(device.privProtocol))
    return QStringLiteral("unknown privacy protocol \"") + device.privProtocol +
           QStringLiteral("\" (DES, AES, AES-192, AES-256)");
  // net-snmp refuses shorter ones when it makes the keys.
  if ((!device.authPassphrase.isEmpty() && device.authPassphrase.size() < 8) ||
      (!device.privPassphrase.isEmpty() && device.privPassphrase.size() < 8))
    return QStringLiteral("a passphrase needs at least 8 characters");
  return QString();
}

// Reads the community of SNMPv1 and v2c into `o.device`, as readV3Secrets does.
QString readCommunity(Options &o) {
  DeviceOptions &device = o.device;
  if (!device.user.isEmpty() || !device.authProtocol.isEmpty() || !device.privProtocol.isEmpty() ||
      !o.authPassFile.isEmpty() || !o.privPassFile.isEmpty())
    return QStringLiteral("user and passphrases go with --snmp-version 3");
  QString error;
  device.community = readSecret(o.communityFile, "TOLVANE_SNMP_COMMUNITY", error);
  if (!error.isEmpty()) return error;
  if (device.community.isEmpty())
    return QStringLiteral("no community: give --community-file or set TOLVANE_SNMP_COMMUNITY");
  return QString();
}

// Reads the device's secrets into `o.device`, as readV3Secrets does.
QString readSecrets(Options &o) {
  return o.device.version == u"3" ? readV3Secrets(o) : readCommunity(o);
}

// Loads `file` into `library`; prints why and returns false when it cannot be loaded.
bool loadLibrary(OidLibrary &library, const QString &file) {
  try {
    const QString refused = library.loadFile(file);
    if (!refused.isEmpty()) {
      printLine(stderr, file + QStringLiteral(": error: ") + refused);
      return false;
    }
  } catch (const LibraryError &e) {
    printLine(stderr, file + QStringLiteral(": error: ") + e.message());
    return false;
  }
  return true;
}

// The first of the walk file's messages, and how many more there were.
void printWalkMessages(const QString &file, const WalkFileContents &walk) {
  for (size_t i = 0; i < walk.messages.size() && i < size_t(kShownWalkMessages); ++i)
    printLine(stderr, formatWalkFileMessage(file, walk.messages[i]));
  if (walk.messageCount > kShownWalkMessages)
    printLine(stderr,
              file + QStringLiteral(": %1 more lines skipped").arg(walk.messageCount - kShownWalkMessages));
}

// The source the library is checked against, or nothing after printing why; `failure` is then
// the exit code.
std::unique_ptr<VariableSource> openSource(const Options &o, int &failure) {
  if (o.walkFile.isEmpty()) {
    try {
      return openDevice(o.device);
    } catch (const SnmpError &e) {
      // The options were checked before: what is left is a host that cannot be reached.
      printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
      failure = 1;
      return nullptr;
    }
  }
  WalkFileContents walk;
  try {
    walk = readWalkFile(o.walkFile);
  } catch (const WalkFileError &e) {
    printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
    failure = 2;
    return nullptr;
  }
  printWalkMessages(o.walkFile, walk);
  if (walk.rows.empty()) {
    printLine(stderr, o.walkFile + QStringLiteral(": error: the file holds no variable"));
    failure = 1;
    return nullptr;
  }
  return std::make_unique<WalkFileSource>(std::move(walk.rows), o.walkFile);
}

// The closing line on the error stream: how many entries got each mark, and what it took.
void printSummary(const QString &source, const std::vector<CheckEntry> &entries,
                  const LibraryCheckResult &result, qint64 milliseconds) {
  int answering = 0, notAnswering = 0, notChecked = 0;
  for (const EntryCheck &check : result.entries) {
    answering += check.mark == EntryMark::Answering;
    notAnswering += check.mark == EntryMark::NotAnswering;
    notChecked += check.mark == EntryMark::NotChecked;
  }
  printLine(stderr,
            QStringLiteral("%1: %2 entries: %3 answering, %4 not answering, %5 not checked; %6 walks, "
                           "%7 requests in %8 s")
                .arg(source)
                .arg(entries.size())
                .arg(answering)
                .arg(notAnswering)
                .arg(notChecked)
                .arg(result.walks)
                .arg(result.requests)
                .arg(double(milliseconds) / 1000, 0, 'f', 2));
  if (result.stoppedBy) printLine(stderr, source + QStringLiteral(": error: ") + result.stoppedBy->message());
}

// Writes the entries that answered to `output`; prints why and returns false when it cannot.
bool writeAnswering(OidLibrary &library, const std::vector<CheckEntry> &entries,
                    const LibraryCheckResult &result, const QString &output) {
  std::vector<OidEntry *> kept;
  for (size_t i = 0; i < entries.size(); ++i)
    if (result.entries[i].mark == EntryMark::Answering) kept.push_back(library.entry(int(i)));
  OidLibrary partial;
  copyPartialSelection(library, kept, partial);
  try {
    partial.saveToFile(output, SpecialTarget::WriteInto);
  } catch (const LibraryError &e) {
    printLine(stderr, QStringLiteral("tolvane-cli probe: ") + e.message());
    return false;
  }
  return true;
}

}  // namespace

int runProbe(const QStringList &args) {
  Options o;
  QString problem = readArguments(args, o);
  // Secrets and the source's other inputs before the library, so a mistake costs no load.
  if (problem.isEmpty() && !o.device.host.isEmpty()) problem = readSecrets(o);
  if (!problem.isEmpty()) return usageError(problem);

  OidLibrary library;
  if (!loadLibrary(library, o.library)) return 2;
  const std::vector<CheckEntry> entries = checkEntriesOf(library);

  int failure = 0;
  const std::unique_ptr<VariableSource> source = openSource(o, failure);
  if (!source) return failure;
  CheckOptions options;
  options.intervalSeconds = o.walkFile.isEmpty() ? o.interval : 0;  // a saved walk is one reading
  options.maxRowsPerWalk = o.maxRows;

  QElapsedTimer clock;
  clock.start();
  const LibraryCheckResult result = checkLibrary(entries, *source, options);
  if (o.format == u"json")
    printJson(entries, result, source->describe());
  else
    printText(entries, result);
  std::fflush(stdout);
  printSummary(source->describe(), entries, result, clock.elapsed());

  // A source that never answered gives no library: all of it would be left out.
  if (o.keep && result.sourceAnswered && !writeAnswering(library, entries, result, o.output)) return 2;
  return result.sourceAnswered ? 0 : 1;
}

}  // namespace cli
