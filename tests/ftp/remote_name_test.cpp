// Names from the device that may become one local path component, and those that may not.
#include "ftp/remote_name.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoteName, OnlyPlainComponentsAreSafe) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"photo.jpg", true},  {u".hidden", true},    {u"a..b", true},     {u"...a", true},
      {u"Фото", true},       {u"C:", true},         {u"x y", true},      {u"", false},
      {u".", false},         {u"..", false},        {u"...", false},     {u".. ", false},
      {u" ", false},         {u". .", false},       {u"a/b", false},     {u"a\\b", false},
      {u"/", false},         {u"..\\x", false},     {u"tab\tname", false}, {u"nl\n", false},
      {u"del\x7F", false},   {u"\x01", false},
  };
  for (const auto& [name, safe] : cases) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_EQ(IsSafeRemoteName(name), safe ? TRUE : FALSE);
  }
}

}  // namespace
