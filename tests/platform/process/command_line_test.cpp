// Command-line splitting with the C run time's quoting and backslash rules.
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace zel::process {
namespace {

TEST(SplitCommandLine, FollowsTheRunTimeRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {u"", {}},
      {u"prog", {u"prog"}},
      {u"\"C:\\Program Files\\x.exe\" a", {u"C:\\Program Files\\x.exe", u"a"}},
      {u"C:\\dir\\x.exe  a\t b ", {u"C:\\dir\\x.exe", u"a", u"b"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},        // 3 backslashes and a quote: one and a quote
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},        // 2 backslashes and a quote: one, quoting on
      {u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},        // backslashes before other characters stay
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},            // two quotes inside quoting: one quote
      {u"p \"\"", {u"p", u""}},                      // an empty quoted argument
      {u"\"C:\\a\\\"b c", {u"C:\\a\\b", u"c"}},      // the program name takes no escapes
      {u"C:\\\"Program Files\"\\x.exe y", {u"C:\\Program Files\\x.exe", u"y"}},
      {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
}

}  // namespace
}  // namespace zel::process
