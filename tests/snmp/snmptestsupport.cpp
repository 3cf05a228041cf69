/*
 * Keeps one TestAgent per test process in a function-local static. The first sharedAgent call
 * starts it, and a global gtest environment destroys it after the last test, so snmpd stops before
 * static destruction.
 */
#include "snmptestsupport.h"

#include <memory>

namespace {

struct SharedAgent {
  std::unique_ptr<TestAgent> agent;
  QString error;
  bool tried = false;
};

SharedAgent &shared() {
  static SharedAgent instance;
  return instance;
}

// Stops the agent after the last test, before static objects go away.
class StopAgentAtEnd : public ::testing::Environment {
public:
  void TearDown() override { shared().agent.reset(); }
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new StopAgentAtEnd);

}  // namespace

TestAgent *sharedAgent(QString *why) {
  SharedAgent &s = shared();
  // Only the first call tries to start the agent. Later calls return the same agent, or the same
  // error, without retrying.
  if (!s.tried) {
    s.tried = true;
    s.agent = std::make_unique<TestAgent>();
    s.error = s.agent->start();
    if (!s.error.isEmpty()) s.agent.reset();
  }
  *why = s.error;
  return s.agent.get();
}
