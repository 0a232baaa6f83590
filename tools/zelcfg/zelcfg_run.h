// zelcfg from its arguments to its exit code: global options, then one sub-command.
// Kept apart from main() so tests can run it in-process against a scoped world.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zelcfg {

// args excludes the program name. Exit codes: 0 done, 1 failed, 2 usage error.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zelcfg
