// CIconIndexStorage: group positions learnt once per library, unnumbered groups counted, and
// libraries that do not load not remembered.
#include "desktop/icon_index_storage.h"

#include <gtest/gtest.h>

#include "icon_world.h"
#include "platform/module/module.h"

namespace desktop_test {
namespace {

class IconIndexStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CIconIndexStorage::Clear();
    zel::module::Resources resources;
    for (UINT id : {5u, 2001u, 2033u}) resources.icons[id] = {0};
    const zel::module::ResourceId group(zel::module::kGroupIconType);
    resources.data.push_back({group, zel::module::ResourceId(u"ALPHA"), {0}});
    resources.data.push_back({group, zel::module::ResourceId(u"BETA"), {0}});
    resources.data.push_back({group, zel::module::ResourceId(u"#77"), {0}});  // the number 77
    zel::module::RegisterModule(u"DDORes.dll", {}, resources);
  }
  void TearDown() override { CIconIndexStorage::Clear(); }
  IconWorld m_machine;
};

TEST_F(IconIndexStorageTest, IndexIsThePositionAmongAllGroups) {
  // Enumeration order: ALPHA, BETA, then 5, 77, 2001, 2033.
  struct Case {
    UINT id;
    bool found;
    UINT index;
  } cases[] = {{5, true, 2}, {77, true, 3}, {2001, true, 4}, {2033, true, 5}, {2034, false, 0}};
  for (const auto& c : cases) {
    UINT index = 0xdeadbeef;
    EXPECT_EQ(GetIconIndexForDeviceIcon(u"C:\\Windows\\System32\\DDORes.dll", c.id, &index), c.found) << c.id;
    EXPECT_EQ(index, c.found ? c.index : 0xdeadbeef) << c.id;
  }
}

TEST_F(IconIndexStorageTest, ASecondLookupDoesNotLoadTheLibraryAgain) {
  UINT index = 0;
  zel::module::ClearLoadRequests();
  ASSERT_TRUE(GetIconIndexForDeviceIcon(u"DDORes.dll", 2001, &index));
  ASSERT_TRUE(GetIconIndexForDeviceIcon(u"DDORes.dll", 2033, &index));
  EXPECT_EQ(index, 5u);
  ASSERT_EQ(zel::module::LoadRequests().size(), 1u);
  EXPECT_EQ(zel::module::LoadRequests()[0].flags, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // The path is the key as given: another spelling is another entry.
  ASSERT_TRUE(GetIconIndexForDeviceIcon(u"ddores.dll", 2033, &index));
  EXPECT_EQ(zel::module::LoadRequests().size(), 2u);
}

TEST_F(IconIndexStorageTest, ALibraryThatDoesNotLoadIsTriedAgain) {
  UINT index = 0;
  EXPECT_FALSE(GetIconIndexForDeviceIcon(u"missing.dll", 1, &index));
  EXPECT_FALSE(GetIconIndexForDeviceIcon(u"DDORes.dll", 1, nullptr));
  zel::module::RegisterModule(u"missing.dll", {}, {.icons = {{1, {0}}}});
  EXPECT_TRUE(GetIconIndexForDeviceIcon(u"missing.dll", 1, &index));
  EXPECT_EQ(index, 0u);
}

}  // namespace
}  // namespace desktop_test
