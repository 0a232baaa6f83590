// Runs zelcfg in-process for the command tests, its two streams caught in strings, and checks
// tables of failing arguments.
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

#include <sstream>

#include "tools/zelcfg/zelcfg_run.h"

namespace zelcfg_test {

Outcome ZelcfgWorldTest::Run(std::vector<std::string> args) const {
  std::ostringstream out, err;
  const int code = zelcfg::Run(args, out, err);
  return {code, out.str(), err.str()};
}

void ZelcfgWorldTest::ExpectOneLineFailures(std::span<const FailureCase> cases) const {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace zelcfg_test
