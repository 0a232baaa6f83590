// Splitting a command line into arguments with the C run time's rules, which every program of
// the original platform applies to its own command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel::process {

// The first argument (the program) runs to the first blank or tab outside quotes; its quotes
// are dropped and it has no escapes. In the others, 2n backslashes before a quote give n
// backslashes and the quote opens or closes quoting, 2n+1 give n and a literal quote, two
// quotes inside quoting give one literal quote, and other backslashes stay as they are.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

}  // namespace zel::process
