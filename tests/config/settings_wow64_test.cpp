// Under WOW64 every open and create of the store asks for the 64-bit view; the answer comes
// from "IsWow64Process" looked up in the always-loaded "kernel32" and is asked only once.
#include <gtest/gtest.h>

#include "config/device_settings.h"
#include "config/settings_helpers.h"
#include "platform/registry/test_registry.h"
#include "platform/system/system_info.h"

namespace {

TEST(Wow64Access, ReadsAndWritesAskForThe64BitViewAndTheAnswerIsCached) {
  zel::system::SetWow64(true);
  zel::registry::ScopedTestRegistry reg;

  CBTDevCfg record(u"00:11:22:33:44:55");
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  ASSERT_EQ(record.Read(), ERROR_SUCCESS);
  bool sawWrite = false, sawRead = false;
  for (const auto& call : reg.Calls()) {
    if (call.call == zel::registry::RegCall::CreateKey && call.access == 0x20106) sawWrite = true;
    if (call.call == zel::registry::RegCall::OpenKey && call.access == 0x20119) sawRead = true;
  }
  EXPECT_TRUE(sawWrite);
  EXPECT_TRUE(sawRead);

  zel::system::SetWow64(false);
  EXPECT_TRUE(IsWow64Cached());  // a second question would now answer false
}

}  // namespace
