#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

#include "snmptarget.h"
#include "variablesource.h"

// Prepares net-snmp for this program's sessions: no MIB modules loaded, no configuration or
// persistent-state files read or written, nothing printed to the error stream or to log files.
// Call once per process before the first SnmpSession (further calls do nothing); the
// environment variables MIBS, MIBDIRS and MIBFILES are left as they were.
void initializeSnmpLibrary();

// A conversation with one agent over UDP (IPv4 or IPv6), SNMP v1, v2c or v3 (USM). The session
// belongs to the thread that uses it: walk() and get() must not run on two threads at once, while
// cancel() may be called from any thread. Every failure of the whole exchange (no answer, refused
// credentials, cancel) raises SnmpError; an object the agent does not have comes back as a value
// whose type is an exception (NoSuchObject, NoSuchInstance).
//
// v3 keys: net-snmp 5.9.3 keeps one USM user per (engine ID, user name) for the whole process and
// keeps the keys of the first session that created it. A session therefore puts its own keys in
// place before each of its requests, so a right passphrase works after a wrong one and a wrong one
// fails after a right one, also with several sessions of the same user open at once.
class SnmpSession final : public VariableSource {
public:
  // Checks the target and opens the UDP socket; no packet is sent yet (a v3 session discovers the
  // agent's engine with its first request). Throws SnmpError (Kind::Session) for a host that
  // cannot be resolved, a v3 target without user, or a passphrase shorter than 8 characters.
  explicit SnmpSession(const SnmpTarget &target);
  ~SnmpSession() override;
  SnmpSession(const SnmpSession &) = delete;
  SnmpSession &operator=(const SnmpSession &) = delete;

  // The variables of `subtree` in the agent's order, with GETBULK (v2c, v3, useGetBulk) or
  // GETNEXT. Ends at endOfMibView or the first variable outside the subtree (SubtreeDone), at an
  // OID not greater than the one before it (NotIncreasing, with that OID), or after `maxRows`
  // rows (RowCap). A GETBULK that fails or answers nothing usable is retried with GETNEXT, and
  // this session then walks with GETNEXT only.
  WalkResult walk(const Oid &subtree, int maxRows) override;
  // One value per OID, in order. v1 agents refuse a whole request for one missing object
  // (noSuchName); the request is then split so the other values still arrive and the missing
  // object reads NoSuchObject. Large lists go out in several requests.
  std::vector<VarBind> get(const std::vector<Oid> &oids) override;
  // Requests sent by walk() and get() so far (retries of one request and v3 engine discovery
  // not counted).
  int requestCount() const override;
  // The agent's address, "127.0.0.1:16161" or "[::1]:16161".
  QString describe() const override;

  // Makes the walk() or get() running on another thread throw SnmpError (Kind::Cancelled) within
  // a few tens of milliseconds, also while it waits for an answer; with no call running, the next
  // one throws. Only a v3 session's engine discovery, inside its first request, runs to its end
  // (at most timeout × tries) before the cancel is seen. Thread-safe.
  void cancel();

private:
  struct Private;
  std::unique_ptr<Private> d;
};
