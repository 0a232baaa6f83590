// The shell allocator and the recorder behind SHChangeNotify.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/win_error.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_notify.h"

namespace {

// Checks the reference count of the allocator from SHGetMalloc, then a recorder that keeps
// SHChangeNotify calls made between its start and stop. The recorder is global, so the
// ChangeNotify fixture clears it on entry and stops and clears it on exit.
TEST(ShellMalloc, HandsOutCountedAllocators) {
  EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);
  LPMALLOC pMalloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&pMalloc), S_OK);
  ASSERT_NE(pMalloc, nullptr);
  void* block = pMalloc->Alloc(16);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 16);
  pMalloc->Free(block);
  // Freeing null must be harmless, as it is for free().
  pMalloc->Free(nullptr);
  // SHGetMalloc hands over one reference, so AddRef makes two and two Release calls are needed to
  // reach zero.
  EXPECT_EQ(pMalloc->AddRef(), 2u);
  EXPECT_EQ(pMalloc->Release(), 1u);
  EXPECT_EQ(pMalloc->Release(), 0u);  // the last reference ends it (ASan sees a leak otherwise)
}

class ChangeNotify : public ::testing::Test {
 protected:
  ChangeNotify() { zel::shell::ClearChangeNotifications(); }
  // Recording stops before the clear, so no call can be added to the emptied list.
  ~ChangeNotify() override {
    zel::shell::StopChangeNotifyRecording();
    zel::shell::ClearChangeNotifications();
  }
};

TEST_F(ChangeNotify, RecordsCallsWithTheirItemIdListsOnlyWhileRecording) {
  // Each item starts with a 16-bit little-endian size that counts itself: 3 covers two size bytes
  // and 'a', 4 covers two and "bc". A zero size ends the list, so 3 + 4 + 2 = 9 bytes are copied.
  const BYTE list[] = {3, 0, 'a', 4, 0, 'b', 'c', 0, 0, 0xEE};  // 0xEE lies past the terminator
  SHChangeNotify(SHCNE_MKDIR, SHCNF_IDLIST, list, nullptr);
  EXPECT_TRUE(zel::shell::RecordedChangeNotifications().empty());

  zel::shell::StartChangeNotifyRecording();
  SHChangeNotify(SHCNE_RMDIR, SHCNF_IDLIST | SHCNF_FLUSH, list, nullptr);
  // The list is passed second here, to show that the two items are kept apart and a null one is
  // stored as empty.
  SHChangeNotify(SHCNE_ATTRIBUTES, SHCNF_IDLIST, nullptr, list);
  zel::shell::StopChangeNotifyRecording();
  SHChangeNotify(SHCNE_MKDIR, SHCNF_IDLIST, list, nullptr);

  const auto calls = zel::shell::RecordedChangeNotifications();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].wEventId, SHCNE_RMDIR);
  EXPECT_EQ(calls[0].uFlags, SHCNF_IDLIST | SHCNF_FLUSH);
  EXPECT_EQ(calls[0].item1, (std::vector<BYTE>{3, 0, 'a', 4, 0, 'b', 'c', 0, 0}));
  EXPECT_TRUE(calls[0].item2.empty());
  EXPECT_EQ(calls[1].wEventId, SHCNE_ATTRIBUTES);
  EXPECT_TRUE(calls[1].item1.empty());
  EXPECT_EQ(calls[1].item2, calls[0].item1);
}

TEST_F(ChangeNotify, KeepsAtMost4096Calls) {
  zel::shell::StartChangeNotifyRecording();
  // Four calls more than the limit; the surplus must not make the list grow.
  for (int i = 0; i < 4100; ++i) SHChangeNotify(SHCNE_ATTRIBUTES, SHCNF_IDLIST, nullptr, nullptr);
  EXPECT_EQ(zel::shell::RecordedChangeNotifications().size(), 4096u);
}

}  // namespace
