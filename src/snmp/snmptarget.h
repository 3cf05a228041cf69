#pragma once

#include <QString>

// Where and how to reach an agent: address, protocol version, credentials and the patience of a
// session. A plain value; the passphrases and the community are secrets, so nothing that formats
// a target for a user (messages, logs, describe()) ever reads them.
struct SnmpTarget {
  enum class Version : quint8 { V1, V2c, V3 };
  enum class AuthProtocol : quint8 { None, MD5, SHA, SHA224, SHA256, SHA384, SHA512 };
  // AES192 and AES256 are the key-extended forms net-snmp offers as "AES192"/"AES256".
  enum class PrivProtocol : quint8 { None, DES, AES, AES192, AES256 };

  QString host;  // name, IPv4 or IPv6 address (no brackets needed)
  quint16 port = 161;
  Version version = Version::V2c;
  QString community;  // v1, v2c
  QString user;       // v3
  AuthProtocol authProtocol = AuthProtocol::None;
  QString authPassphrase;
  PrivProtocol privProtocol = PrivProtocol::None;
  QString privPassphrase;
  double timeoutSeconds = 1.0;  // per try
  int retries = 1;              // tries after the first
  int maxRepetitions = 25;      // GETBULK rows per request
  bool useGetBulk = true;       // false: walks use GETNEXT only
};

// "127.0.0.1:16161", "[::1]:16161", "router.example:161": the target's address as messages show
// it. Never holds a secret.
QString targetAddress(const SnmpTarget &target);
