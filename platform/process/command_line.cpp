// Command-line splitting with the C run time's quoting and backslash rules.
#include "platform/process/command_line.h"

namespace zel::process {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program name: quotes switch quoting on and off and are dropped, there are no escapes,
// and a blank outside quoting ends it.
size_t ReadProgramName(std::u16string_view line, std::u16string* out) {
  size_t i = 0;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"')
      quoted = !quoted;
    else
      out->push_back(line[i]);
  }
  return i;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  if (line.empty()) return arguments;
  std::u16string program;
  size_t i = ReadProgramName(line, &program);
  arguments.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') {
          ++backslashes;
          ++i;
        }
        if (i < line.size() && line[i] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument.push_back(u'"');
            ++i;
          }
          continue;  // an even run leaves the quote for the next round
        }
        argument.append(backslashes, u'\\');
        continue;
      }
      if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument.push_back(u'"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument.push_back(line[i++]);
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace zel::process
