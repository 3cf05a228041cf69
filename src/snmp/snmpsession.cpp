#include "snmpsession.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "snmperror.h"

// net-snmp last, since its headers define many macros, and in this order: the configuration and
// the main header before the library's own.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/keytools.h>
#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/snmpusm.h>
#include <net-snmp/library/transform_oids.h>
// clang-format on

namespace {

// How long one wait for an answer lasts at most before the cancel flag is looked at again.
constexpr long kCancelPollMicroseconds = 50'000;
// OIDs per GET request: small enough for any agent's message size, large enough to save requests.
constexpr std::size_t kOidsPerGet = 32;

// The user-based security model's user list is one list for the whole process, and net-snmp is
// built without its own locking; every v3 exchange and every change of the list happens under
// this lock. `owner` records which session's keys are in the list for a user name.
struct UsmUsers {
  std::mutex mutex;
  std::map<QByteArray, const void *> owner;
};

UsmUsers &usmUsers() {
  static UsmUsers users;
  return users;
}

void removeUsmUsersNamed(const QByteArray &name) {
  struct usmUser *user = usm_get_userList();
  while (user) {
    struct usmUser *next = user->next;
    if (user->name && name == user->name) {
      usm_remove_user(user);
      usm_free_user(user);
    }
    user = next;
  }
}

// Restores an environment variable on scope exit.
class EnvironmentOverride {
public:
  EnvironmentOverride(const char *name, const char *value) : m_name(name) {
    if (const char *old = std::getenv(name)) m_old = QByteArray(old);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentOverride() {
    if (m_old)
      ::setenv(m_name, m_old->constData(), 1);
    else
      ::unsetenv(m_name);
  }
  EnvironmentOverride(const EnvironmentOverride &) = delete;
  EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
  const char *m_name;
  std::optional<QByteArray> m_old;
};

struct PduDeleter {
  void operator()(netsnmp_pdu *pdu) const { snmp_free_pdu(pdu); }
};
using PduPtr = std::unique_ptr<netsnmp_pdu, PduDeleter>;

std::vector<oid> toNetSnmpOid(const Oid &arcs) {
  return std::vector<oid>(arcs.begin(), arcs.end());
}

Oid fromNetSnmpOid(const oid *arcs, size_t length) {
  Oid out;
  out.reserve(qsizetype(length));
  for (size_t i = 0; i < length; ++i) out.append(quint32(arcs[i]));
  return out;
}

SnmpValue valueOf(const netsnmp_variable_list &var) {
  SnmpValue value;
  const auto octets = [&] {
    return QByteArray(reinterpret_cast<const char *>(var.val.string), qsizetype(var.val_len));
  };
  switch (var.type) {
    case ASN_INTEGER:
      value.type = SnmpType::Integer;
      value.integer = var.val.integer ? qint64(*var.val.integer) : 0;
      break;
    case ASN_OCTET_STR:
    case ASN_BIT_STR:
      value.type = SnmpType::OctetString;
      value.octets = octets();
      break;
    case ASN_OBJECT_ID:
      value.type = SnmpType::ObjectId;
      value.oid = fromNetSnmpOid(var.val.objid, var.val_len / sizeof(oid));
      break;
    case ASN_IPADDRESS:
      value.type = SnmpType::IpAddress;
      value.octets = octets();
      break;
    case ASN_COUNTER:
      value.type = SnmpType::Counter32;
      value.number = quint32(*var.val.integer);
      break;
    case ASN_GAUGE:  // also v1's UInteger32, which has the same tag
      value.type = SnmpType::Gauge32;
      value.number = quint32(*var.val.integer);
      break;
    case ASN_TIMETICKS:
      value.type = SnmpType::TimeTicks;
      value.number = quint32(*var.val.integer);
      break;
    case ASN_COUNTER64:
      value.type = SnmpType::Counter64;
      value.number = (quint64(var.val.counter64->high) << 32) | quint64(var.val.counter64->low & 0xffffffffU);
      break;
    case SNMP_NOSUCHOBJECT:
      value.type = SnmpType::NoSuchObject;
      break;
    case SNMP_NOSUCHINSTANCE:
      value.type = SnmpType::NoSuchInstance;
      break;
    case SNMP_ENDOFMIBVIEW:
      value.type = SnmpType::EndOfMibView;
      break;
    case ASN_NULL:
      value.type = SnmpType::Null;
      break;
    default:  // Opaque and the opaque-wrapped float, double and 64-bit forms
      value.type = SnmpType::Opaque;
      value.octets = octets();
      break;
  }
  return value;
}

std::vector<VarBind> varBindsOf(const netsnmp_pdu &pdu) {
  std::vector<VarBind> out;
  for (const netsnmp_variable_list *var = pdu.variables; var; var = var->next_variable)
    out.push_back(VarBind{fromNetSnmpOid(var->name, var->name_length), valueOf(*var)});
  return out;
}

bool oidLess(const Oid &a, const Oid &b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

QString seconds(double value) {
  return QString::number(value, 'g', 6);
}

const oid *authProtocolOid(SnmpTarget::AuthProtocol protocol, size_t *length) {
  switch (protocol) {
    case SnmpTarget::AuthProtocol::None:
      *length = OID_LENGTH(usmNoAuthProtocol);
      return usmNoAuthProtocol;
    case SnmpTarget::AuthProtocol::MD5:
      *length = OID_LENGTH(usmHMACMD5AuthProtocol);
      return usmHMACMD5AuthProtocol;
    case SnmpTarget::AuthProtocol::SHA:
      *length = OID_LENGTH(usmHMACSHA1AuthProtocol);
      return usmHMACSHA1AuthProtocol;
    case SnmpTarget::AuthProtocol::SHA224:
      *length = OID_LENGTH(usmHMAC128SHA224AuthProtocol);
      return usmHMAC128SHA224AuthProtocol;
    case SnmpTarget::AuthProtocol::SHA256:
      *length = OID_LENGTH(usmHMAC192SHA256AuthProtocol);
      return usmHMAC192SHA256AuthProtocol;
    case SnmpTarget::AuthProtocol::SHA384:
      *length = OID_LENGTH(usmHMAC256SHA384AuthProtocol);
      return usmHMAC256SHA384AuthProtocol;
    case SnmpTarget::AuthProtocol::SHA512:
      *length = OID_LENGTH(usmHMAC384SHA512AuthProtocol);
      return usmHMAC384SHA512AuthProtocol;
  }
  return nullptr;
}

const oid *privProtocolOid(SnmpTarget::PrivProtocol protocol, size_t *length) {
  switch (protocol) {
    case SnmpTarget::PrivProtocol::None:
      *length = OID_LENGTH(usmNoPrivProtocol);
      return usmNoPrivProtocol;
    case SnmpTarget::PrivProtocol::DES:
      *length = OID_LENGTH(usmDESPrivProtocol);
      return usmDESPrivProtocol;
    case SnmpTarget::PrivProtocol::AES:
      *length = OID_LENGTH(usmAESPrivProtocol);
      return usmAESPrivProtocol;
    case SnmpTarget::PrivProtocol::AES192:
      *length = OID_LENGTH(usmAES192PrivProtocol);
      return usmAES192PrivProtocol;
    case SnmpTarget::PrivProtocol::AES256:
      *length = OID_LENGTH(usmAES256PrivProtocol);
      return usmAES256PrivProtocol;
  }
  return nullptr;
}

}  // namespace

QString targetAddress(const SnmpTarget &target) {
  const QString port = QString::number(target.port);
  if (target.host.contains(u':')) return u'[' + target.host + u"]:" + port;
  return target.host + u':' + port;
}

void initializeSnmpLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without an enabled handler net-snmp falls back to printing on the error stream.
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_set_mib_directory("");
    // Even without persistent state net-snmp makes a certificate index folder in its persistent
    // folder at start (/var/lib/snmp/cert_indexes). A path below /dev/null can never be created,
    // by root neither, so nothing is written.
    set_persistent_directory("/dev/null/net-snmp-persistent");
    // MIB names are resolved by this program, never by net-snmp. The variables are set only while
    // net-snmp starts, since the MIB import reads MIBDIRS too.
    const EnvironmentOverride mibs("MIBS", "");
    const EnvironmentOverride mibDirs("MIBDIRS", "");
    const EnvironmentOverride mibFiles("MIBFILES", nullptr);
    init_snmp("tolvane");
  });
}

struct SnmpSession::Private {
  SnmpTarget target;  // without its secrets
  QString address;
  netsnmp_session settings;  // what every (re)open of the handle starts from; holds the keys
  QByteArray peerName;
  QByteArray community;
  QByteArray user;
  void *handle = nullptr;
  std::atomic<bool> cancelRequested{false};
  int requests = 0;
  bool answeredOnce = false;
  bool bulkBroken = false;
  int bulkRepetitions = 0;  // the target's max-repetitions, halved after each tooBig

  // The request in flight.
  int pendingRequestId = 0;
  bool waiting = false;
  enum class Outcome : quint8 { Answer, Timeout, Failure } outcome = Outcome::Answer;
  int failureCode = 0;
  PduPtr answer;

  // Where a walk stands and how it asks for the next rows.
  struct WalkProgress {
    Oid last;  // the last OID read, or the subtree before the first
    bool useBulk = false;
    bool bulkFailed = false;  // this walk went on with GETNEXT after a GETBULK failed
  };

  bool isV3() const { return target.version == SnmpTarget::Version::V3; }

  void setUpPeer();
  void setUpCommunity(const SnmpTarget &withSecrets);
  void setUpUser(const SnmpTarget &withSecrets);
  void makeMasterKey(const QString &passphrase, const QString &what, u_char *key, size_t *keyLength);
  void open();
  void close();
  void installOwnKeys();
  void lockUsm(std::unique_lock<std::mutex> &usmLock);
  PduPtr exchange(netsnmp_pdu *request);
  void send(PduPtr requestPdu);
  void waitForAnswer();
  int waitForSocket(netsnmp_large_fd_set &fds);
  PduPtr takeAnswer();
  PduPtr nextBulk(WalkProgress &walk, int wanted);
  PduPtr nextGetNext(WalkProgress &walk);
  PduPtr request(int command, const std::vector<Oid> &oids, int maxRepetitions = 0);
  void getInto(const std::vector<Oid> &oids, std::vector<std::size_t> indices, std::vector<VarBind> &out);
  [[noreturn]] void throwCancelled();
  [[noreturn]] void throwFailure(int code);
  [[noreturn]] void throwErrorStatus(const netsnmp_pdu &answer, const char *request, const Oid &asked);
  QString timeoutMessage() const;

  static int onAnswer(int operation, netsnmp_session *session, int requestId, netsnmp_pdu *pdu, void *magic);
};

SnmpSession::SnmpSession(const SnmpTarget &target) : d(std::make_unique<Private>()) {
  initializeSnmpLibrary();
  d->target = target;
  d->target.community.clear();
  d->target.authPassphrase.clear();
  d->target.privPassphrase.clear();
  d->address = targetAddress(target);
  d->bulkRepetitions = target.maxRepetitions;

  if (target.host.isEmpty()) throw SnmpError(SnmpError::Kind::Session, QStringLiteral("no host given"));
  d->setUpPeer();
  switch (target.version) {
    case SnmpTarget::Version::V1:
    case SnmpTarget::Version::V2c:
      d->setUpCommunity(target);
      break;
    case SnmpTarget::Version::V3:
      d->setUpUser(target);
      break;
  }
  d->open();
}

// The settings every version shares: the peer's address, the timeout and the retries.
void SnmpSession::Private::setUpPeer() {
  // An IPv6 address always holds a colon, a host name never.
  const bool ipv6 = target.host.contains(u':');
  const QString peer =
      ipv6 ? QString(u"udp6:[" + target.host + u"]:") : QString(u"udp:" + target.host + u':');
  peerName = peer.toUtf8() + QByteArray::number(target.port);

  netsnmp_session &s = settings;
  snmp_sess_init(&s);
  s.peername = peerName.data();
  s.timeout = long(std::max(0.0, target.timeoutSeconds) * 1e6);
  s.retries = std::max(0, target.retries);
}

void SnmpSession::Private::setUpCommunity(const SnmpTarget &withSecrets) {
  netsnmp_session &s = settings;
  s.version = target.version == SnmpTarget::Version::V1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
  community = withSecrets.community.toUtf8();
  s.community = reinterpret_cast<u_char *>(community.data());
  s.community_len = size_t(community.size());
}

// The v3 user, its security level and protocols, and its keys.
void SnmpSession::Private::setUpUser(const SnmpTarget &withSecrets) {
  netsnmp_session &s = settings;
  s.version = SNMP_VERSION_3;
  if (target.user.isEmpty())
    throw SnmpError(SnmpError::Kind::Session, QStringLiteral("an SNMPv3 target needs a user name"));
  if (target.authProtocol == SnmpTarget::AuthProtocol::None &&
      target.privProtocol != SnmpTarget::PrivProtocol::None)
    throw SnmpError(SnmpError::Kind::Session,
                    u"user " + target.user + u": privacy needs an authentication protocol");
  user = target.user.toUtf8();
  s.securityName = user.data();
  s.securityNameLen = size_t(user.size());
  s.securityModel = SNMP_SEC_MODEL_USM;
  s.securityLevel = target.authProtocol == SnmpTarget::AuthProtocol::None   ? SNMP_SEC_LEVEL_NOAUTH
                    : target.privProtocol == SnmpTarget::PrivProtocol::None ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                                                            : SNMP_SEC_LEVEL_AUTHPRIV;
  size_t length = 0;
  s.securityAuthProto = const_cast<oid *>(authProtocolOid(target.authProtocol, &length));
  s.securityAuthProtoLen = length;
  s.securityPrivProto = const_cast<oid *>(privProtocolOid(target.privProtocol, &length));
  s.securityPrivProtoLen = length;
  // The master keys (Ku) are made once here; the passphrases are not kept.
  if (s.securityLevel != SNMP_SEC_LEVEL_NOAUTH)
    makeMasterKey(withSecrets.authPassphrase, QStringLiteral("authentication"), s.securityAuthKey,
                  &s.securityAuthKeyLen);
  if (s.securityLevel == SNMP_SEC_LEVEL_AUTHPRIV)
    makeMasterKey(withSecrets.privPassphrase, QStringLiteral("privacy"), s.securityPrivKey,
                  &s.securityPrivKeyLen);
}

// Makes the master key of `passphrase` with the authentication protocol; `what` names the
// passphrase in the messages.
void SnmpSession::Private::makeMasterKey(const QString &passphrase, const QString &what, u_char *key,
                                         size_t *keyLength) {
  QByteArray utf8 = passphrase.toUtf8();
  if (utf8.size() < USM_LENGTH_P_MIN)
    throw SnmpError(SnmpError::Kind::Session, u"the " + what + u" passphrase of user " + target.user +
                                                  u" is shorter than 8 characters");
  *keyLength = USM_AUTH_KU_LEN;
  const int rc =
      generate_Ku(settings.securityAuthProto, u_int(settings.securityAuthProtoLen),
                  reinterpret_cast<const u_char *>(utf8.constData()), size_t(utf8.size()), key, keyLength);
  utf8.fill('\0');
  if (rc != SNMPERR_SUCCESS)
    throw SnmpError(SnmpError::Kind::Session,
                    u"the " + what + u" key of user " + target.user + u" could not be made");
}

SnmpSession::~SnmpSession() {
  d->close();
  if (d->isV3()) {
    UsmUsers &users = usmUsers();
    const std::lock_guard lock(users.mutex);
    const auto it = users.owner.find(d->user);
    if (it != users.owner.end() && it->second == d.get()) {
      removeUsmUsersNamed(d->user);  // no localized keys left behind
      users.owner.erase(it);
    }
  }
  std::memset(d->settings.securityAuthKey, 0, sizeof d->settings.securityAuthKey);
  std::memset(d->settings.securityPrivKey, 0, sizeof d->settings.securityPrivKey);
  d->community.fill('\0');
}

void SnmpSession::Private::open() {
  netsnmp_session copy = settings;
  // A v3 session learns the agent's engine ID with its first request, not here, so that opening
  // sends nothing and the old keys of its user can be cleared first (installOwnKeys).
  if (isV3()) copy.flags |= SNMP_FLAGS_DONT_PROBE;
  handle = snmp_sess_open(&copy);
  if (!handle) {
    const char *reason = snmp_api_errstring(copy.s_snmp_errno);
    throw SnmpError(SnmpError::Kind::Session,
                    u"cannot open a session to " + address + u": " + QString::fromUtf8(reason));
  }
}

void SnmpSession::Private::close() {
  if (!handle) return;
  if (isV3()) {
    const std::lock_guard lock(usmUsers().mutex);
    snmp_sess_close(handle);
  } else {
    snmp_sess_close(handle);
  }
  handle = nullptr;
}

// Called with the USM lock held. Before this session's engine is known the probe for it will
// create the user from this session's keys, once older entries of the name are gone; afterwards
// the entry is made again from this session whenever another session replaced it.
void SnmpSession::Private::installOwnKeys() {
  UsmUsers &users = usmUsers();
  const void *&owner = users.owner[user];
  if (owner == this) return;
  removeUsmUsersNamed(user);
  owner = this;
  netsnmp_session *live = snmp_sess_session(handle);
  if (live->securityEngineIDLen > 0) {
    live->flags &= ~SNMP_FLAGS_USER_CREATED;
    usm_create_user_from_session(live);
  }
}

int SnmpSession::Private::onAnswer(int operation, netsnmp_session *, int requestId, netsnmp_pdu *pdu,
                                   void *magic) {
  auto *self = static_cast<Private *>(magic);
  // A v3 report may carry another request id (an agent that cannot read a request cannot copy
  // its id); it still ends the request in flight, as in net-snmp's own synchronous exchange.
  const bool report =
      operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu && pdu->command == SNMP_MSG_REPORT;
  if (!self->waiting || (requestId != self->pendingRequestId && !report))
    return 1;  // a late answer to a cancelled request
  switch (operation) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
      if (pdu && pdu->command == SNMP_MSG_REPORT) {
        const int type = snmpv3_get_report_type(pdu);
        if (type == SNMPERR_NOT_IN_TIME_WINDOW) return 1;  // net-snmp sends again with the agent's time
        self->outcome = Outcome::Failure;
        self->failureCode = type;
      } else if (pdu && pdu->command == SNMP_MSG_RESPONSE) {
        self->outcome = Outcome::Answer;
        self->answer.reset(snmp_clone_pdu(pdu));
      } else {
        self->outcome = Outcome::Failure;
        self->failureCode = SNMPERR_PROTOCOL;
      }
      break;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
      self->outcome = Outcome::Timeout;
      break;
    case NETSNMP_CALLBACK_OP_RESEND:
      return 1;  // a retry went out; still waiting
    case NETSNMP_CALLBACK_OP_SEC_ERROR:
      self->outcome = Outcome::Failure;
      self->failureCode = SNMPERR_AUTHENTICATION_FAILURE;
      break;
    default:
      self->outcome = Outcome::Failure;
      self->failureCode = SNMPERR_ABORT;
      break;
  }
  self->waiting = false;
  return 1;
}

void SnmpSession::Private::throwCancelled() {
  cancelRequested = false;
  throw SnmpError(SnmpError::Kind::Cancelled, u"the query of " + address + u" was cancelled");
}

QString SnmpSession::Private::timeoutMessage() const {
  const int tries = std::max(0, target.retries) + 1;
  QString message = u"no answer from " + address + u" in " + seconds(target.timeoutSeconds) + u" s (" +
                    QString::number(tries) +
                    (tries == 1 ? QStringLiteral(" try)") : QStringLiteral(" tries)"));
  // With privacy, an agent that cannot decrypt a request drops it without a word; it did answer
  // the engine discovery, which goes unencrypted.
  if (isV3() && target.privProtocol != SnmpTarget::PrivProtocol::None && handle &&
      snmp_sess_session(handle)->securityEngineIDLen > 0)
    message +=
        u"; the agent answers, so a wrong privacy passphrase for user " + target.user + u" may be the cause";
  return message;
}

void SnmpSession::Private::throwFailure(int code) {
  using Kind = SnmpError::Kind;
  switch (code) {
    case SNMPERR_TIMEOUT:
      throw SnmpError(Kind::Timeout, timeoutMessage());
    case SNMPERR_AUTHENTICATION_FAILURE:
    case SNMPERR_USM_AUTHENTICATIONFAILURE:
      throw SnmpError(Kind::Authentication, u"authentication failure for user " + target.user);
    case SNMPERR_UNKNOWN_USER_NAME:
    case SNMPERR_USM_UNKNOWNSECURITYNAME:
      throw SnmpError(Kind::Authentication, u"unknown user " + target.user + u" at " + address);
    case SNMPERR_DECRYPTION_ERR:
    case SNMPERR_USM_DECRYPTIONERROR:
      throw SnmpError(Kind::Authentication, u"decryption failure for user " + target.user +
                                                u": a wrong privacy passphrase may be the cause");
    case SNMPERR_UNSUPPORTED_SEC_LEVEL:
      throw SnmpError(Kind::Authentication,
                      u"user " + target.user + u" is not allowed this security level at " + address);
    default:
      throw SnmpError(Kind::Protocol,
                      u"query of " + address + u" failed: " + QString::fromUtf8(snmp_api_errstring(code)));
  }
}

PduPtr SnmpSession::Private::exchange(netsnmp_pdu *requestPdu) {
  PduPtr owned(requestPdu);
  if (cancelRequested) throwCancelled();
  if (!handle) open();
  send(std::move(owned));
  waitForAnswer();
  return takeAnswer();
}

// For a v3 session: takes the USM lock and puts this session's keys in place.
void SnmpSession::Private::lockUsm(std::unique_lock<std::mutex> &usmLock) {
  if (isV3()) {
    usmLock.lock();
    installOwnKeys();
  }
}

// Sends the request without waiting for its answer; net-snmp owns the PDU once it is sent.
void SnmpSession::Private::send(PduPtr requestPdu) {
  std::unique_lock<std::mutex> usmLock(usmUsers().mutex, std::defer_lock);
  answer.reset();
  outcome = Outcome::Answer;
  failureCode = 0;
  waiting = true;
  lockUsm(usmLock);
  // The request id is known before sending, and an answer can only arrive in snmp_sess_read2
  // (waitForAnswer).
  pendingRequestId = int(requestPdu->reqid);
  const int sent = snmp_sess_async_send(handle, requestPdu.get(), &Private::onAnswer, this);
  if (sent == 0) {
    waiting = false;
    int code = snmp_sess_session(handle)->s_snmp_errno;
    if (usmLock.owns_lock()) usmLock.unlock();
    throwFailure(code == SNMPERR_SUCCESS ? SNMPERR_GENERR : code);
  }
  requestPdu.release();  // net-snmp owns it now
  pendingRequestId = sent;
  if (usmLock.owns_lock()) usmLock.unlock();
  ++requests;
}

// Reads what arrives and handles the timeouts until onAnswer ends the wait, looking at the cancel
// flag at least every kCancelPollMicroseconds.
void SnmpSession::Private::waitForAnswer() {
  netsnmp_large_fd_set fds;
  netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
  struct FdSetCleanup {
    netsnmp_large_fd_set *fds;
    ~FdSetCleanup() { netsnmp_large_fd_set_cleanup(fds); }
  } cleanup{&fds};

  std::unique_lock<std::mutex> usmLock(usmUsers().mutex, std::defer_lock);
  while (waiting) {
    if (cancelRequested) {
      waiting = false;
      close();  // drops the request, so it is not sent again
      throwCancelled();
    }
    const int ready = waitForSocket(fds);
    lockUsm(usmLock);
    if (ready > 0)
      snmp_sess_read2(handle, &fds);
    else if (ready == 0)
      snmp_sess_timeout(handle);  // handles only the requests whose time is up
    if (usmLock.owns_lock()) usmLock.unlock();
  }
}

// Waits until the session's socket has something to read or its next timeout is due, at most
// kCancelPollMicroseconds; returns what select returned.
int SnmpSession::Private::waitForSocket(netsnmp_large_fd_set &fds) {
  int count = 0;
  int block = 1;
  timeval wait{};
  NETSNMP_LARGE_FD_ZERO(&fds);
  snmp_sess_select_info2_flags(handle, &count, &fds, &wait, &block, NETSNMP_SELECT_NOALARMS);
  if (block == 1) {
    // No request left in the session, yet no answer came through onAnswer: net-snmp dropped it.
    waiting = false;
    throwFailure(SNMPERR_ABORT);
  }
  const timeval cap{0, kCancelPollMicroseconds};
  if (timercmp(&wait, &cap, >)) wait = cap;
  const int ready = netsnmp_large_fd_set_select(count, &fds, nullptr, nullptr, &wait);
  if (ready < 0 && errno != EINTR) {
    waiting = false;
    throwFailure(SNMPERR_GENERR);
  }
  return ready;
}

// The answer that ended the wait; a timeout or a failure is thrown.
PduPtr SnmpSession::Private::takeAnswer() {
  switch (outcome) {
    case Outcome::Answer:
      answeredOnce = true;
      return std::move(answer);
    case Outcome::Timeout:
      throwFailure(SNMPERR_TIMEOUT);
    case Outcome::Failure:
      answeredOnce = true;
      throwFailure(failureCode);
  }
  return {};
}

PduPtr SnmpSession::Private::request(int command, const std::vector<Oid> &oids, int maxRepetitions) {
  netsnmp_pdu *pdu = snmp_pdu_create(command);
  for (const Oid &o : oids) {
    const std::vector<oid> arcs = toNetSnmpOid(o);
    snmp_add_null_var(pdu, arcs.data(), arcs.size());
  }
  if (command == SNMP_MSG_GETBULK) {
    pdu->non_repeaters = 0;
    pdu->max_repetitions = std::max(0, maxRepetitions);
  }
  return exchange(pdu);
}

// The next GETBULK answer of the walk, or nothing when the walk asks again: with fewer repetitions
// after a tooBig, or with GETNEXT when the agent gave no usable answer.
PduPtr SnmpSession::Private::nextBulk(WalkProgress &walk, int wanted) {
  PduPtr answer;
  try {
    // One row more than wanted tells a full subtree from a capped one.
    answer = request(SNMP_MSG_GETBULK, {walk.last}, std::min(bulkRepetitions, wanted + 1));
  } catch (const SnmpError &error) {
    // An agent that answered before but not a GETBULK may drop GETBULK requests altogether.
    if (error.kind() != SnmpError::Kind::Timeout || !answeredOnce) throw;
    walk.useBulk = false;
    walk.bulkFailed = true;
    return nullptr;
  }
  if (answer->errstat == SNMP_ERR_TOOBIG && bulkRepetitions > 1) {
    bulkRepetitions /= 2;  // the agent's answer would not fit in a message: ask for fewer rows
    return nullptr;
  }
  const netsnmp_variable_list *first = answer->variables;
  const bool usable = answer->errstat == SNMP_ERR_NOERROR && first &&
                      (first->type == SNMP_ENDOFMIBVIEW ||
                       oidLess(walk.last, fromNetSnmpOid(first->name, first->name_length)));
  if (!usable) {
    walk.useBulk = false;
    walk.bulkFailed = true;
    return nullptr;
  }
  return answer;
}

// The next GETNEXT answer of the walk, or nothing at v1's end of the MIB view (noSuchName).
PduPtr SnmpSession::Private::nextGetNext(WalkProgress &walk) {
  PduPtr answer = request(SNMP_MSG_GETNEXT, {walk.last});
  if (answer->errstat == SNMP_ERR_NOSUCHNAME) return nullptr;
  if (answer->errstat != SNMP_ERR_NOERROR || !answer->variables)
    throwErrorStatus(*answer, "GETNEXT", walk.last);
  if (walk.bulkFailed) {
    const netsnmp_variable_list *first = answer->variables;
    if (first->type == SNMP_ENDOFMIBVIEW ||
        oidLess(walk.last, fromNetSnmpOid(first->name, first->name_length)))
      bulkBroken = true;  // GETNEXT works where GETBULK did not
    walk.bulkFailed = false;
  }
  return answer;
}

namespace {

// Adds the variables of `answer` to the walk's rows while they are in `subtree`, increase and fit
// in `maxRows`; returns how the walk ends, or nothing when it goes on.
std::optional<WalkEnd> takeRows(const netsnmp_pdu &answer, const Oid &subtree, int maxRows, Oid &last,
                                WalkResult &result) {
  for (VarBind &var : varBindsOf(answer)) {
    if (var.value.type == SnmpType::EndOfMibView || !oidStartsWith(var.oid, subtree))
      return WalkEnd::SubtreeDone;
    if (!oidLess(last, var.oid)) {
      result.notIncreasingAt = var.oid;
      return WalkEnd::NotIncreasing;
    }
    if (int(result.rows.size()) == maxRows) return WalkEnd::RowCap;
    last = var.oid;
    result.rows.push_back(std::move(var));
  }
  return std::nullopt;
}

}  // namespace

WalkResult SnmpSession::walk(const Oid &subtree, int maxRows) {
  WalkResult result;
  if (maxRows <= 0) {
    result.end = WalkEnd::RowCap;
    return result;
  }
  const bool v1 = d->target.version == SnmpTarget::Version::V1;
  Private::WalkProgress progress;
  progress.last = subtree;
  progress.useBulk = !v1 && d->target.useGetBulk && !d->bulkBroken;

  for (;;) {
    PduPtr answer;
    if (progress.useBulk) {
      answer = d->nextBulk(progress, maxRows - int(result.rows.size()));
      if (!answer) continue;
    } else {
      answer = d->nextGetNext(progress);
      if (!answer) {
        result.end = WalkEnd::SubtreeDone;
        return result;
      }
    }
    if (const std::optional<WalkEnd> end = takeRows(*answer, subtree, maxRows, progress.last, result)) {
      result.end = *end;
      return result;
    }
    // GETNEXT asks no extra request just to learn whether the subtree ends at the cap.
    if (int(result.rows.size()) == maxRows && !progress.useBulk) {
      result.end = WalkEnd::RowCap;
      return result;
    }
  }
}

std::vector<VarBind> SnmpSession::get(const std::vector<Oid> &oids) {
  std::vector<VarBind> out(oids.size());
  for (std::size_t start = 0; start < oids.size(); start += kOidsPerGet) {
    std::vector<std::size_t> indices;
    for (std::size_t i = start; i < std::min(oids.size(), start + kOidsPerGet); ++i) indices.push_back(i);
    d->getInto(oids, std::move(indices), out);
  }
  return out;
}

// GETs oids[indices] into out[indices]. Requests the agent refuses as a whole are split: a
// noSuchName (v1) names the missing object by its index, so it is marked and the rest asked again;
// a tooBig or an error without a usable index is halved.
void SnmpSession::Private::getInto(const std::vector<Oid> &oids, std::vector<std::size_t> indices,
                                   std::vector<VarBind> &out) {
  std::vector<Oid> asked;
  for (std::size_t i : indices) asked.push_back(oids[i]);
  PduPtr answer = request(SNMP_MSG_GET, asked);

  const auto split = [&] {
    const std::size_t half = indices.size() / 2;
    getInto(oids, std::vector<std::size_t>(indices.begin(), indices.begin() + qsizetype(half)), out);
    getInto(oids, std::vector<std::size_t>(indices.begin() + qsizetype(half), indices.end()), out);
  };

  if (answer->errstat == SNMP_ERR_NOERROR) {
    std::vector<VarBind> values = varBindsOf(*answer);
    if (values.size() != indices.size())
      throw SnmpError(SnmpError::Kind::Protocol, u"the agent at " + address + u" answered " +
                                                     QString::number(values.size()) + u" values for " +
                                                     QString::number(indices.size()) + u" objects");
    for (std::size_t k = 0; k < indices.size(); ++k) {
      out[indices[k]] = std::move(values[k]);
      out[indices[k]].oid = oids[indices[k]];
    }
    return;
  }
  if (answer->errstat == SNMP_ERR_NOSUCHNAME) {
    const auto bad = std::size_t(answer->errindex);
    if (bad >= 1 && bad <= indices.size()) {
      const std::size_t missing = indices[bad - 1];
      out[missing] = VarBind{oids[missing], SnmpValue{SnmpType::NoSuchObject}};
      indices.erase(indices.begin() + qsizetype(bad - 1));
      if (!indices.empty()) getInto(oids, std::move(indices), out);
      return;
    }
    if (indices.size() == 1) {
      out[indices[0]] = VarBind{oids[indices[0]], SnmpValue{SnmpType::NoSuchObject}};
      return;
    }
    split();
    return;
  }
  if (indices.size() > 1) {
    split();
    return;
  }
  throwErrorStatus(*answer, "GET", oids[indices[0]]);
}

void SnmpSession::Private::throwErrorStatus(const netsnmp_pdu &answer, const char *request,
                                            const Oid &asked) {
  if (answer.errstat == SNMP_ERR_AUTHORIZATIONERROR) {
    const QString who = isV3() ? u"user " + target.user : QStringLiteral("this community");
    throw SnmpError(SnmpError::Kind::Authentication,
                    who + u" is not allowed to read " + oidToString(asked) + u" at " + address);
  }
  if (answer.errstat == SNMP_ERR_NOERROR)  // no error, but no variable either
    throw SnmpError(SnmpError::Kind::Protocol, u"the agent at " + address + u" answered a " +
                                                   QLatin1StringView(request) + u" of " + oidToString(asked) +
                                                   u" with no value");
  throw SnmpError(SnmpError::Kind::Protocol, u"the agent at " + address + u" answered \"" +
                                                 QString::fromUtf8(snmp_errstring(int(answer.errstat))) +
                                                 u"\" to a " + QLatin1StringView(request) + u" of " +
                                                 oidToString(asked));
}

int SnmpSession::requestCount() const {
  return d->requests;
}

QString SnmpSession::describe() const {
  return d->address;
}

void SnmpSession::cancel() {
  d->cancelRequested = true;
}
