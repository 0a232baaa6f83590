// The installed library as a caller uses it: only the headers of orvapiM/ and the shared
// object, so a public header that needs an internal one, or a member that is not exported,
// fails to build or to link here.
#include <gtest/gtest.h>

#include "orvapiM/zel_config.h"

namespace {

using namespace orvapiM;

// An empty world has no radio: the first step of Initialize stops, and the instance still
// shuts down cleanly.
TEST(PublicInterfaceTest, AnInstanceLivesThroughItsLifeCycleOverTheSharedLibrary) {
  ZELConfig config(0x0012'3456'789AULL);
  EXPECT_EQ(config.Initialize(), CONFIG_ERROR_GETTING_COMPUTERNAME);
  EXPECT_EQ(config.m_dwLastError, CONFIG_ERROR_GETTING_COMPUTERNAME);
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  config.Dispose();
}

}  // namespace
