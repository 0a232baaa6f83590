// libFuzzer target for command-line splitting: the arguments never hold more characters than
// the line, and an argument quoted back by the rules splits to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/process/command_line.h"

namespace {

// The quoting that SplitCommandLine undoes: backslashes doubled before a quote, quotes escaped.
std::u16string Quote(const std::u16string& argument) {
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  size_t total = 0;
  for (const auto& a : zel::process::SplitCommandLine(line)) total += a.size();
  if (total > line.size()) std::abort();
  const auto round = zel::process::SplitCommandLine(u"prog " + Quote(line));
  if (round.size() != 2 || round[1] != line) std::abort();
  return 0;
}
