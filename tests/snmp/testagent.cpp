/*
 * Runs a private snmpd for tests. start() picks a random loopback UDP port, has writeFiles() put a
 * config and a pass_persist shell script in a temporary folder, forks and execs snmpd, then polls
 * it with GETs of sysUpTime.0 until it answers. Most fixed values are served by override lines in
 * the config. Counter64 and IpAddress values, the table, a counter that grows on each answer, a
 * subtree whose GETNEXT answers loop, and a slow subtree are served by the script. The static
 * accessors give the OIDs and values tests compare against, and writeFiles builds the config and
 * script from those same lists. stop() ends the child with SIGTERM, then SIGKILL; the destructor
 * and each start() call it.
 */
#include "testagent.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "snmperror.h"
#include "snmpsession.h"

extern char **environ;

namespace {

// Callers pass only literal OIDs that must parse, since the parse result is dereferenced without a
// check.
Oid oid(const char *text) {
  return *oidFromString(QString::fromLatin1(text));
}

// Appends to the by-value copy and leaves the caller's OID unchanged, e.g. child(1.3.6, {2, 0})
// gives 1.3.6.2.0.
Oid child(Oid parent, std::initializer_list<quint32> arcs) {
  for (quint32 arc : arcs) parent.append(arc);
  return parent;
}

SnmpValue integer(qint64 v) {
  SnmpValue value{SnmpType::Integer};
  value.integer = v;
  return value;
}

SnmpValue number(SnmpType type, quint64 v) {
  SnmpValue value{type};
  value.number = v;
  return value;
}

SnmpValue octets(SnmpType type, QByteArray bytes) {
  SnmpValue value{type};
  value.octets = std::move(bytes);
  return value;
}

SnmpValue objectId(Oid o) {
  SnmpValue value{SnmpType::ObjectId};
  value.oid = std::move(o);
  return value;
}

QByteArray dotted(const Oid &o) {
  return '.' + oidToString(o).toLatin1();
}

// Whether a UDP port is free on an address; the socket is closed again at once.
bool udpPortFree(int family, quint16 port) {
  // A failed socket() counts as a taken port. Any family other than AF_INET is treated as IPv6.
  const int fd = ::socket(family, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  bool ok;
  if (family == AF_INET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  } else {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    ok = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }
  ::close(fd);
  return ok;
}

// Truncates any existing file and returns false on a failed open, a short write or a failed
// permission change. Permissions are set after close.
bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
    return false;
  file.close();
  return file.setPermissions(permissions);
}

// Type word for the second line of a pass_persist reply. Types not listed fall back to string.
QByteArray snmpdTypeName(SnmpType type) {
  switch (type) {
    case SnmpType::Integer:
      return "integer";
    case SnmpType::OctetString:
      return "string";
    case SnmpType::ObjectId:
      return "objectid";
    case SnmpType::IpAddress:
      return "ipaddress";
    case SnmpType::Counter32:
      return "counter";
    case SnmpType::Gauge32:
      return "gauge";
    case SnmpType::TimeTicks:
      return "timeticks";
    case SnmpType::Counter64:
      return "counter64";
    default:
      return "string";
  }
}

// Value text for the third reply line. IpAddress reads the first four octets and prints them
// dotted, e.g. bytes 10 0 0 1 give 10.0.0.1. OctetString bytes go out raw, and the other unsigned
// types print their number field.
QByteArray snmpdValueText(const SnmpValue &value) {
  switch (value.type) {
    case SnmpType::Integer:
      return QByteArray::number(value.integer);
    case SnmpType::ObjectId:
      return dotted(value.oid);
    case SnmpType::IpAddress:
      return QByteArray::number(quint8(value.octets[0])) + '.' + QByteArray::number(quint8(value.octets[1])) +
             '.' + QByteArray::number(quint8(value.octets[2])) + '.' +
             QByteArray::number(quint8(value.octets[3]));
    case SnmpType::OctetString:
      return value.octets;
    default:
      return QByteArray::number(value.number);
  }
}

// The variables the script serves with plain answers, in OID order (fixed values that `override`
// cannot give, and the table).
std::vector<VarBind> scriptedValues() {
  // Takes only Counter64 and IpAddress from fixedValues, since the rest become override lines.
  // writeFiles sorts these OIDs itself before chaining GETNEXT answers.
  std::vector<VarBind> out;
  for (const VarBind &var : TestAgent::fixedValues())
    if (var.value.type == SnmpType::Counter64 || var.value.type == SnmpType::IpAddress) out.push_back(var);
  for (const VarBind &var : TestAgent::tableRows()) out.push_back(var);
  return out;
}

}  // namespace

TestAgent::TestAgent() = default;

// Kills and reaps the child, if one is running, when the agent is destroyed.
TestAgent::~TestAgent() {
  stop();
}

namespace {

// Looks in /usr/sbin and /sbin first, then in PATH. An empty result means snmpd was not found.
QString snmpdPath() {
  const QString path = QStandardPaths::findExecutable(QStringLiteral("snmpd"),
                                                      {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
  return path.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("snmpd")) : path;
}

}  // namespace

// An empty result means the tests can run. REQUIRE_TEST_AGENT skips on any non-empty text.
QString TestAgent::skipReason() {
  if (snmpdPath().isEmpty()) return QStringLiteral("snmpd is not installed (Debian package snmpd)");
  return {};
}

QString TestAgent::community() {
  return QStringLiteral("tolvane-test-community");
}

// Three v3 users, one per auth/priv pairing. writeFiles creates each with createUser and grants
// read access only at priv level, so a target needs both passphrases.
const std::vector<TestAgent::User> &TestAgent::users() {
  using A = SnmpTarget::AuthProtocol;
  using P = SnmpTarget::PrivProtocol;
  static const std::vector<User> list = {
      {QStringLiteral("sha-aes"), A::SHA, QStringLiteral("sha-aes-auth-pass"), P::AES,
       QStringLiteral("sha-aes-priv-pass")},
      {QStringLiteral("sha256-aes"), A::SHA256, QStringLiteral("sha256-aes-auth-pass"), P::AES,
       QStringLiteral("sha256-aes-priv-pass")},
      {QStringLiteral("md5-des"), A::MD5, QStringLiteral("md5-des-auth-pass"), P::DES,
       QStringLiteral("md5-des-priv-pass")},
  };
  return list;
}

// The short timeout and zero retries make a silent agent fail fast. m_port is the one start()
// picked, so this is meaningful only after a successful start().
SnmpTarget TestAgent::target(SnmpTarget::Version version, const QString &host) const {
  SnmpTarget t;
  t.host = host;
  t.port = m_port;
  t.version = version;
  t.community = community();
  t.timeoutSeconds = 0.5;
  t.retries = 0;
  return t;
}

SnmpTarget TestAgent::target(const User &user, const QString &host) const {
  // Builds on the v3 base target, then replaces the community with the user's name, protocols and
  // passphrases.
  SnmpTarget t = target(SnmpTarget::Version::V3, host);
  t.community.clear();
  t.user = user.name;
  t.authProtocol = user.authProtocol;
  t.authPassphrase = user.authPassphrase;
  t.privProtocol = user.privProtocol;
  t.privPassphrase = user.privPassphrase;
  return t;
}

Oid TestAgent::testRoot() {
  return oid("1.3.6.1.4.1.99999");
}

const std::vector<VarBind> &TestAgent::fixedValues() {
  // base is recomputed on every call but only read during the first, when the static list is
  // built.
  const Oid base = child(testRoot(), {1});
  static const std::vector<VarBind> values = {
      {child(base, {1, 0}), integer(-42)},
      {child(base, {2, 0}), octets(SnmpType::OctetString, "Tolvane test agent")},
      {child(base, {3, 0}), number(SnmpType::Gauge32, 4000000000U)},
      {child(base, {4, 0}), number(SnmpType::TimeTicks, 123456)},
      {child(base, {5, 0}), objectId(child(testRoot(), {42, 7}))},
      {child(base, {6, 0}), number(SnmpType::Counter32, 3000000000U)},
      {child(base, {7, 0}), octets(SnmpType::OctetString, QByteArray("\x00\xff\x10", 3))},
      // `override` has no Counter64 or IpAddress: the script serves these two.
      {child(testRoot(), {2, 8, 0}), number(SnmpType::Counter64, 12345678901234567ULL)},
      {child(testRoot(), {2, 9, 0}), octets(SnmpType::IpAddress, QByteArray("\xc0\x00\x02\x07", 4))},
  };
  return values;
}

Oid TestAgent::tableRoot() {
  return child(testRoot(), {2, 1});
}

const std::vector<VarBind> &TestAgent::tableRows() {
  static const std::vector<VarBind> rows = [] {
    std::vector<VarBind> out;
    const Oid entry = child(tableRoot(), {1});
    for (quint32 row = 1; row <= 3; ++row) out.push_back({child(entry, {1, row}), integer(row)});
    for (quint32 row = 1; row <= 3; ++row)
      out.push_back(
          {child(entry, {2, row}), octets(SnmpType::OctetString, "row " + QByteArray::number(row))});
    for (quint32 row = 1; row <= 3; ++row)
      out.push_back({child(entry, {3, row}), number(SnmpType::Gauge32, row * 10)});
    return out;
  }();
  return rows;
}

// The script keeps this counter in a shell variable starting at 1000. It adds counterStep() each
// time the OID is answered, by get or getnext, so two reads differ by counterStep().
Oid TestAgent::growingCounter() {
  return child(testRoot(), {2, 2, 0});
}

// GETNEXT here answers First, then Second, then First again, so a walk in this subtree sees OIDs
// that stop increasing.
Oid TestAgent::outOfOrderRoot() {
  return child(testRoot(), {3});
}

Oid TestAgent::outOfOrderFirst() {
  return child(outOfOrderRoot(), {1});
}

Oid TestAgent::outOfOrderSecond() {
  return child(outOfOrderRoot(), {2});
}

Oid TestAgent::slowRoot() {
  // Far from the other test subtrees: a GETBULK that runs past their end must not wait here.
  return oid("1.3.6.1.6.3.99999");
}

// Empty when there is no folder yet or the file cannot be read. start() appends this text to its
// error messages.
QString TestAgent::log() const {
  if (!m_folder) return {};
  QFile file(m_folder->filePath(QStringLiteral("snmpd.log")));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Writes snmpd.conf and the pass_persist script; returns an error text or an empty one.
QString TestAgent::writeFiles() {
  // Needs m_folder, m_port and m_ipv6 already set. start() calls it once per attempt, each time
  // with a fresh folder.
  const QByteArray port = QByteArray::number(m_port);
  const QByteArray script = m_folder->filePath(QStringLiteral("subtrees.sh")).toUtf8();
  const QByteArray persistent = m_folder->filePath(QStringLiteral("persistent")).toUtf8();

  QByteArray conf;
  conf += "agentAddress udp:127.0.0.1:" + port;
  // IPv6 is added only when start() found the same port free on ::1, so a taken IPv6 port does not
  // stop the IPv4 agent.
  if (m_ipv6) conf += ",udp6:[::1]:" + port;
  // Keeps snmpd's stored state inside the temporary folder rather than the system's.
  conf += "\n[snmp] persistentDir " + persistent + "\n";
  conf += "rocommunity " + community().toUtf8() + " 127.0.0.1\n";
  if (m_ipv6) conf += "rocommunity6 " + community().toUtf8() + " ::1\n";
  for (const User &user : users()) {
    const auto auth = [&]() -> QByteArray {
      switch (user.authProtocol) {
        case SnmpTarget::AuthProtocol::MD5:
          return "MD5";
        case SnmpTarget::AuthProtocol::SHA256:
          return "SHA-256";
        default:
          return "SHA";
      }
    }();
    const QByteArray priv = user.privProtocol == SnmpTarget::PrivProtocol::DES ? "DES" : "AES";
    conf += "createUser " + user.name.toUtf8() + ' ' + auth + " \"" + user.authPassphrase.toUtf8() + "\" " +
            priv + " \"" + user.privPassphrase.toUtf8() + "\"\n";
    // priv grants read-only access only to requests that are both authenticated and encrypted.
    conf += "rouser " + user.name.toUtf8() + " priv\n";
  }
  // Each override line makes snmpd answer that OID with a fixed value. Octet strings are written
  // as 0x hex so bytes such as NUL and 0xff pass through the config parser.
  for (const VarBind &var : fixedValues()) {
    QByteArray type;
    QByteArray text;
    switch (var.value.type) {
      case SnmpType::Integer:
        type = "integer";
        text = QByteArray::number(var.value.integer);
        break;
      case SnmpType::OctetString:
        type = "octet_str";
        text = "0x" + var.value.octets.toHex();
        break;
      case SnmpType::Gauge32:
        type = "uinteger";
        text = QByteArray::number(var.value.number);
        break;
      case SnmpType::TimeTicks:
        type = "timeticks";
        text = QByteArray::number(var.value.number);
        break;
      case SnmpType::Counter32:
        type = "counter";
        text = QByteArray::number(var.value.number);
        break;
      case SnmpType::ObjectId:
        type = "object_id";
        text = dotted(var.value.oid);
        break;
      default:
        continue;  // override has no Counter64 or IpAddress: the script serves them
    }
    conf += "override " + dotted(var.oid) + ' ' + type + ' ' + text + '\n';
  }
  // Registers the script for three subtrees: testRoot.2 (Counter64, IpAddress, table, counter),
  // the out-of-order subtree and the slow one.
  for (const Oid &root : {child(testRoot(), {2}), outOfOrderRoot(), slowRoot()})
    conf += "pass_persist " + dotted(root) + ' ' + script + '\n';

  // The script: plain answers from a list in OID order, the growing counter, the out-of-order
  // pair and the slow rows. `lt A B` compares two dotted OIDs arc by arc.
  QByteArray sh = R"(#!/bin/sh
counter=1000
lt() {
  a=${1#.}; b=${2#.}
  while :; do
    if [ -z "$a" ]; then [ -n "$b" ]; return; fi
    if [ -z "$b" ]; then return 1; fi
    x=${a%%.*}; y=${b%%.*}
    if [ "$x" -lt "$y" ]; then return 0; fi
    if [ "$x" -gt "$y" ]; then return 1; fi
    case $a in *.*) a=${a#*.} ;; *) a= ;; esac
    case $b in *.*) b=${b#*.} ;; *) b= ;; esac
  done
}
answer() {
  case $1 in
)";
  // One case arm per scripted value. Each arm prints the three-line pass_persist reply: OID, type
  // word, value in single quotes.
  for (const VarBind &var : scriptedValues())
    sh += "    " + dotted(var.oid) + ") printf '%s\\n%s\\n%s\\n' " + dotted(var.oid) + ' ' +
          snmpdTypeName(var.value.type) + " '" + snmpdValueText(var.value) + "' ;;\n";
  // The counter increment happens in the long-running script, so its value persists between
  // requests.
  sh += "    " + dotted(growingCounter()) + ") counter=$((counter + " + QByteArray::number(counterStep()) +
        ")); printf '%s\\n%s\\n%s\\n' " + dotted(growingCounter()) + " counter $counter ;;\n";
  sh += "    " + dotted(outOfOrderFirst()) + ") printf '%s\\n%s\\n%s\\n' " + dotted(outOfOrderFirst()) +
        " integer 1 ;;\n";
  sh += "    " + dotted(outOfOrderSecond()) + ") printf '%s\\n%s\\n%s\\n' " + dotted(outOfOrderSecond()) +
        " integer 2 ;;\n";
  // Any OID under slowRoot sleeps slowDelayMs() converted to seconds (e.g. 1500 becomes sleep
  // 1.5), then answers an integer equal to its last arc.
  sh += "    " + dotted(slowRoot()) + ".*) sleep " + QByteArray::number(slowDelayMs() / 1000.0) +
        "; printf '%s\\n%s\\n%s\\n' $1 integer ${1##*.} ;;\n";
  // Any OID without an arm gets NONE, the pass_persist reply for no value.
  sh += "    *) echo NONE ;;\n  esac\n}\n";
  // The OIDs each registration answers, in OID order; a GETNEXT never leaves its registration.
  const auto oidLess = [](const Oid &a, const Oid &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  };
  std::vector<Oid> fast;
  // The fast list is the scripted values plus the growing counter, sorted so each entry's
  // successor is the next OID in order.
  for (const VarBind &var : scriptedValues()) fast.push_back(var.oid);
  fast.push_back(growingCounter());
  std::sort(fast.begin(), fast.end(), oidLess);
  std::vector<Oid> slow;
  // The slow list holds rows 1 to slowRowCount() directly under slowRoot.
  for (int row = 1; row <= slowRowCount(); ++row) slow.push_back(child(slowRoot(), {quint32(row)}));
  const auto list = [](const std::vector<Oid> &oids) {
    QByteArray text;
    for (const Oid &o : oids) text += ' ' + dotted(o);
    return text;
  };
  // Both lists are space-separated dotted OIDs, which the getnext fallback scans in order.
  sh += "fast='" + list(fast) + "'\nslow='" + list(slow) + "'\n";
  // The main loop reads pass_persist commands on stdin. PING gets PONG, get and getnext read one
  // OID line, and set reads two lines and refuses.
  sh += R"(while read -r command; do
  case $command in
    PING) echo PONG ;;
    get) read -r oid; answer "$oid" ;;
    getnext)
      read -r oid
      case $oid in
)";
  // The out-of-order subtree: the first answers the second, the second the first again.
  sh += "        " + dotted(outOfOrderRoot()) + "|" + dotted(outOfOrderRoot()) + ".0) answer " +
        dotted(outOfOrderFirst()) + " ;;\n";
  // The second's successor is the first again, which makes a walk loop back.
  sh += "        " + dotted(outOfOrderFirst()) + ") answer " + dotted(outOfOrderSecond()) + " ;;\n";
  sh += "        " + dotted(outOfOrderSecond()) + ") answer " + dotted(outOfOrderFirst()) + " ;;\n";
  // Any other OID in this subtree has no successor.
  sh += "        " + dotted(outOfOrderRoot()) + ".*) echo NONE ;;\n";
  // Walks ask for the OID just answered: those go straight to the next one.
  for (const std::vector<Oid> *oids : {&fast, &slow}) {
    // Exact matches chain each OID to the next in its list, e.g. with fast = A B C: A answers B, B
    // answers C, and C gets NONE.
    for (std::size_t i = 0; i + 1 < oids->size(); ++i)
      sh += "        " + dotted((*oids)[i]) + ") answer " + dotted((*oids)[i + 1]) + " ;;\n";
    sh += "        " + dotted(oids->back()) + ") echo NONE ;;\n";
  }
  // A request inside the slow subtree searches only the slow list, so the scan never answers with
  // a fast OID from another registration.
  sh += "        " + dotted(slowRoot()) + "|" + dotted(slowRoot()) + ".*) list=$slow ;;\n";
  // Everything else searches the fast list and answers the first listed OID greater than the
  // requested one, or NONE. For example, getnext of testRoot.2.1 answers tableRoot.1.1.1.
  sh += R"(        *) list=$fast ;;
      esac
      case $list in
        '') ;;
        *)
          next=
          for o in $list; do
            if lt "$oid" "$o"; then next=$o; break; fi
          done
          if [ -n "$next" ]; then answer "$next"; else echo NONE; fi ;;
      esac
      list= ;;
    set) read -r oid; read -r value; echo not-writable ;;
    *) echo NONE ;;
  esac
done
)";

  // The config is readable by all and the script is also executable by all, so a snmpd running as
  // nobody can still use them.
  const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  const auto executable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
  if (!writeFile(m_folder->filePath(QStringLiteral("snmpd.conf")), conf, readable) ||
      !writeFile(QString::fromUtf8(script), sh, executable))
    return QStringLiteral("cannot write the agent's files in ") + m_folder->path();
  ::mkdir(persistent.constData(), 0755);
  // snmpd drops to nobody when started as root; it must still reach the script and its folder.
  ::chmod(QFile::encodeName(m_folder->path()).constData(), 0755);
  // snmpd switches users only when run as root, where start() adds -u and -g. Only then must
  // nobody own the persistent folder snmpd writes to.
  if (::geteuid() == 0) {
    if (const passwd *nobody = ::getpwnam("nobody"))
      if (::chown(persistent.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
        return QStringLiteral("cannot hand the persistent folder to nobody");
  }
  return {};
}

// Returns empty once snmpd answers, otherwise the reason. It makes up to five attempts, each with
// a new folder and a random port from 20000 to 60000. A taken IPv4 port skips to the next attempt,
// snmpd exiting during startup retries, and a timeout ends the loop.
QString TestAgent::start() {
  if (const QString reason = skipReason(); !reason.isEmpty()) return reason;
  // Stops any running child first, so start() can be called again.
  stop();
  std::mt19937 random(std::random_device{}());
  QString lastError;
  for (int attempt = 0; attempt < 5; ++attempt) {
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) return QStringLiteral("cannot create a temporary folder");
    m_port = quint16(std::uniform_int_distribution<int>(20000, 60000)(random));
    if (!udpPortFree(AF_INET, m_port)) continue;
    m_ipv6 = udpPortFree(AF_INET6, m_port);
    if (const QString error = writeFiles(); !error.isEmpty()) return error;

    // Everything the child needs is made before fork().
    const QByteArray snmpd = QFile::encodeName(snmpdPath());
    const QByteArray conf = QFile::encodeName(m_folder->filePath(QStringLiteral("snmpd.conf")));
    const QByteArray pidFile = QFile::encodeName(m_folder->filePath(QStringLiteral("snmpd.pid")));
    const QByteArray logFile = QFile::encodeName(m_folder->filePath(QStringLiteral("snmpd.log")));
    const QByteArray persistentEnv =
        "SNMP_PERSISTENT_DIR=" + QFile::encodeName(m_folder->filePath(QStringLiteral("persistent")));
    // -f keeps snmpd in the foreground, so the forked pid is snmpd itself. -Lo logs to stdout,
    // which goes to the log file. -C reads only this config. -m with an empty list loads no MIBs.
    // -I -smux leaves out the smux module.
    std::vector<QByteArray> args = {snmpd, "-f",    "-Lo", "-C", "-c", conf,
                                    "-p",  pidFile, "-m",  "",   "-I", "-smux"};
    if (::geteuid() == 0) {
      if (const passwd *nobody = ::getpwnam("nobody")) {
        args.insert(args.end(),
                    {"-u", QByteArray::number(nobody->pw_uid), "-g", QByteArray::number(nobody->pw_gid)});
      }
    }
    std::vector<char *> argv;
    for (QByteArray &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    // Copies the environment minus SNMP_PERSISTENT_DIR and MIBS, then points the persistent dir at
    // the temporary folder.
    for (char **e = environ; *e; ++e)
      if (qstrncmp(*e, "SNMP_PERSISTENT_DIR=", 20) != 0 && qstrncmp(*e, "MIBS=", 5) != 0)
        envStore.emplace_back(*e);
    envStore.push_back(persistentEnv);
    std::vector<char *> envp;
    for (QByteArray &e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor out of snmpd itself. The dup2 copies to stdout and stderr do
    // not carry the flag, so they stay open.
    const int logFd = ::open(logFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) return QStringLiteral("cannot create snmpd's log file");
    // The parent's pid is captured before fork, so the child can tell whether it was reparented.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    // Between fork and exec the child makes only plain system calls on data built before fork.
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // best effort: lost once snmpd becomes nobody
      // If the test process died before prctl took effect, the child has already been reparented.
      // It exits rather than run an orphan snmpd.
      if (::getppid() != parent) ::_exit(127);
      ::dup2(logFd, STDOUT_FILENO);
      ::dup2(logFd, STDERR_FILENO);
      const int devNull = ::open("/dev/null", O_RDONLY);
      // stdin comes from /dev/null.
      if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(logFd);
    // A fork failure returns at once instead of trying another port.
    if (pid < 0) return QStringLiteral("cannot start snmpd");
    m_pid = pid;

    // Ready when it answers a GET of sysUpTime.0.
    initializeSnmpLibrary();
    SnmpTarget probe = target(SnmpTarget::Version::V2c);
    probe.timeoutSeconds = 0.2;
    // Polls for up to 10 s. Each round first reaps the child if it exited, then tries a GET with a
    // 0.2 s timeout. An SnmpError waits 50 ms before the next round.
    const QDeadlineTimer deadline(10'000);
    bool exited = false;
    while (!deadline.hasExpired()) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        exited = true;
        m_pid = -1;
        break;
      }
      try {
        SnmpSession session(probe);
        const std::vector<VarBind> values = session.get({oid("1.3.6.1.2.1.1.3.0")});
        // On success m_pid and the folder stay in place for the tests.
        if (!values.empty() && values[0].value.type == SnmpType::TimeTicks) return {};
      } catch (const SnmpError &) {
        QThread::msleep(50);
      }
    }
    // The error includes snmpd's log, so a failing test shows snmpd's own messages.
    lastError =
        (exited ? QStringLiteral("snmpd exited at start: ") : QStringLiteral("snmpd did not answer: ")) +
        log();
    stop();
    if (!exited) break;  // a port taken between the check and the start would make it exit: try another
  }
  // lastError is empty only when no attempt reached fork, meaning every random port was taken on
  // IPv4.
  return lastError.isEmpty() ? QStringLiteral("no free UDP port found for snmpd") : lastError;
}

// Does nothing without a child. Otherwise it sends SIGTERM and polls every 10 ms for up to 5 s,
// then sends SIGKILL and waits blocking. Every path past the guard ends with m_pid at -1.
void TestAgent::stop() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  const QDeadlineTimer deadline(5'000);
  while (!deadline.hasExpired()) {
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    QThread::msleep(10);
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}
