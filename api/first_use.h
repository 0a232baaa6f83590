// The first use of the library in a process, run by the first Initialize of any instance:
// the resource library, the apps bridge and Winsock. Never undone.
#pragma once

namespace orvapiM {

// Runs once per process; later calls (from any thread) return at once, after the first has
// finished.
void RunFirstUseInitialisation();
// Whether it has run (s_fAppInit).
bool FirstUseDone();

}  // namespace orvapiM
