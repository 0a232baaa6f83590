// The set-up every in-process zelcfg command test shares: a private registry, world and stack
// server, Run, which hands the arguments to zelcfg and keeps its exit code and output, and the
// check of a table of one-line failures.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/registry/test_registry.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace zelcfg_test {

// The paired phone, in the built-in world and in the scenarios of these tests alike.
inline constexpr char kPhone[] = "02:5a:11:c0:10:01";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Arguments that must fail: the exit code and the whole of the error output they must give.
struct FailureCase {
  std::vector<std::string> args;
  int code;
  std::string err;
};

class ZelcfgWorldTest : public ::testing::Test {
 protected:
  // Fixtures over a scenario put their own arguments first.
  virtual Outcome Run(std::vector<std::string> args) const;
  // Each case's Run gives its code and error line, and nothing on the output.
  void ExpectOneLineFailures(std::span<const FailureCase> cases) const;

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
};

}  // namespace zelcfg_test
