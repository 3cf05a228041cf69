#include "devicesecrets.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Tolvane SNMP devices");
// A keychain that does not answer in this time counts as unreachable.
constexpr int kKeychainWaitMs = 3000;

// Runs `job` to its end; false when it failed or did not end in time.
bool runJob(QKeychain::Job &job) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
  job.start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return finished && job.error() == QKeychain::NoError;
}

}  // namespace

DeviceSecrets::DeviceSecrets(bool useKeychain)
    : m_keychainState(useKeychain ? KeychainState::Unknown : KeychainState::Unreachable) {}

std::optional<QString> DeviceSecrets::secret(const QString &account) {
  if (auto it = m_memory.constFind(account); it != m_memory.constEnd()) return *it;
  if (!keychainUsable()) return std::nullopt;
  QKeychain::ReadPasswordJob job(kService);
  job.setAutoDelete(false);
  job.setKey(account);
  if (runJob(job)) {
    m_keychainState = KeychainState::Reachable;
    m_memory.insert(account, job.textData());
    return job.textData();
  }
  // "Not found" is an answer; any other failure means there is no keychain to ask.
  m_keychainState =
      job.error() == QKeychain::EntryNotFound ? KeychainState::Reachable : KeychainState::Unreachable;
  return std::nullopt;
}

void DeviceSecrets::setSecret(const QString &account, const QString &secret) {
  m_memory.insert(account, secret);
  if (!keychainUsable()) return;
  QKeychain::WritePasswordJob job(kService);
  job.setAutoDelete(false);
  job.setKey(account);
  job.setTextData(secret);
  m_keychainState = runJob(job) ? KeychainState::Reachable : KeychainState::Unreachable;
}
