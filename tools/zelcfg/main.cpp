// zelcfg: the command line a person uses to try the library against the simulated world.
#include <iostream>
#include <string>
#include <vector>

#include "tools/zelcfg/zelcfg_run.h"

int main(int argc, char** argv) {
  return zelcfg::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
