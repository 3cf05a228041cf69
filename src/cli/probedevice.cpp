/*
 * Turns the device options into an SnmpTarget and opens an SnmpSession on it. Protocol names are
 * compared after upper-casing and dropping hyphens, and an unknown name throws SnmpError before
 * the SNMP library is initialized. Any version text other than "1" or "3" selects v2c, so "2",
 * "v3" or an empty text all give V2c.
 */
#include "probedevice.h"

#include "snmperror.h"
#include "snmpsession.h"

namespace cli {

namespace {

// "SHA-256", "sha256" and "SHA256" name the same protocol.
QString protocolKey(const QString &name) {
  QString key = name.toUpper();
  // For example "sha-256" becomes "SHA-256" and then "SHA256", matching "SHA256" as typed.
  key.remove(u'-');
  return key;
}

}  // namespace

std::optional<SnmpTarget::AuthProtocol> authProtocolNamed(const QString &name) {
  using A = SnmpTarget::AuthProtocol;
  const QString key = protocolKey(name);
  // An empty name means no protocol; a name made only of hyphens, such as "-", also becomes None
  // here.
  if (key.isEmpty()) return A::None;
  if (key == u"MD5") return A::MD5;
  if (key == u"SHA" || key == u"SHA1") return A::SHA;
  if (key == u"SHA224") return A::SHA224;
  if (key == u"SHA256") return A::SHA256;
  if (key == u"SHA384") return A::SHA384;
  if (key == u"SHA512") return A::SHA512;
  return std::nullopt;
}

std::optional<SnmpTarget::PrivProtocol> privProtocolNamed(const QString &name) {
  using P = SnmpTarget::PrivProtocol;
  const QString key = protocolKey(name);
  if (key.isEmpty()) return P::None;
  if (key == u"DES") return P::DES;
  if (key == u"AES" || key == u"AES128") return P::AES;
  if (key == u"AES192") return P::AES192;
  if (key == u"AES256") return P::AES256;
  return std::nullopt;
}

std::unique_ptr<VariableSource> openDevice(const DeviceOptions &options) {
  SnmpTarget target;
  target.host = options.host;
  target.port = options.port;
  target.version = options.version == u"1"   ? SnmpTarget::Version::V1
                   : options.version == u"3" ? SnmpTarget::Version::V3
                                             : SnmpTarget::Version::V2c;
  target.community = options.community;
  target.user = options.user;
  const auto auth = authProtocolNamed(options.authProtocol);
  const auto priv = privProtocolNamed(options.privProtocol);
  // Only the protocol name goes into the message, never a passphrase, so the error text holds no
  // secret.
  if (!auth)
    throw SnmpError(SnmpError::Kind::Session,
                    u"unknown authentication protocol \"" + options.authProtocol + u'"');
  if (!priv)
    throw SnmpError(SnmpError::Kind::Session, u"unknown privacy protocol \"" + options.privProtocol + u'"');
  target.authProtocol = *auth;
  target.authPassphrase = options.authPassphrase;
  target.privProtocol = *priv;
  target.privPassphrase = options.privPassphrase;
  target.timeoutSeconds = options.timeoutSeconds;
  target.retries = options.retries;
  target.maxRepetitions = options.maxRepetitions;
  target.useGetBulk = options.useGetBulk;
  // Reached only once both names are known, so a bad name throws without initializing the library.
  initializeSnmpLibrary();
  return std::make_unique<SnmpSession>(target);
}

}  // namespace cli
