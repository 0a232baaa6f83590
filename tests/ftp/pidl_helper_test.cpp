// Item-id list helpers: walking, measuring, copying and joining lists.
#include "ftp/pidl_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Two items, "a" (3 bytes) and "bcd" (5 bytes), and the terminator.
const std::vector<BYTE> kTwoItems = {3, 0, 'a', 5, 0, 'b', 'c', 'd', 0, 0};
// The leading size counts its own two bytes: 2 + 2 = 4.
const std::vector<BYTE> kOneItem = {4, 0, 'x', 'y', 0, 0};
// An empty list is just the terminator, which is not the same as a null list.
const std::vector<BYTE> kEmpty = {0, 0};

LPCITEMIDLIST AsList(const std::vector<BYTE>& bytes) { return reinterpret_cast<LPCITEMIDLIST>(bytes.data()); }

// Takes the terminator along, since GetSize counts it. A null list has size 0 and gives an empty
// vector.
std::vector<BYTE> Bytes(LPCITEMIDLIST pidl) {
  const BYTE* p = reinterpret_cast<const BYTE*>(pidl);
  return std::vector<BYTE>(p, p + CPidlHelper::GetSize(pidl));
}

TEST(PidlHelper, WalksAndMeasuresLists) {
  // 3 + 5 for the items and 2 for the terminator.
  EXPECT_EQ(CPidlHelper::GetSize(AsList(kTwoItems)), 10u);
  EXPECT_EQ(CPidlHelper::GetSize(AsList(kEmpty)), 2u);
  EXPECT_EQ(CPidlHelper::GetSize(nullptr), 0u);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(CPidlHelper::GetNextItem(AsList(kTwoItems))), kTwoItems.data() + 3);
  EXPECT_EQ(CPidlHelper::GetNextItem(nullptr), nullptr);
  // The last item is the one followed by the terminator, here the second, at offset 3.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(CPidlHelper::GetLastItem(AsList(kTwoItems))), kTwoItems.data() + 3);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(CPidlHelper::GetLastItem(AsList(kOneItem))), kOneItem.data());
  EXPECT_EQ(CPidlHelper::GetLastItem(AsList(kEmpty)), nullptr);
  EXPECT_EQ(CPidlHelper::GetLastItem(nullptr), nullptr);
}

TEST(PidlHelper, CopiesAndJoinsWithTheShellAllocator) {
  CPidlHelper helper;
  LPITEMIDLIST copy = helper.Copy(AsList(kTwoItems));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Bytes(copy), kTwoItems);
  EXPECT_EQ(helper.Copy(nullptr), nullptr);

  LPITEMIDLIST joined = helper.Concatenate(AsList(kTwoItems), AsList(kOneItem));
  // The terminator of the first list is dropped and that of the second one kept: 8 + 6 = 14 bytes.
  EXPECT_EQ(Bytes(joined), (std::vector<BYTE>{3, 0, 'a', 5, 0, 'b', 'c', 'd', 4, 0, 'x', 'y', 0, 0}));
  // With one side null the result is still a new list, which is why it can be freed below like the
  // others.
  LPITEMIDLIST onlySecond = helper.Concatenate(nullptr, AsList(kOneItem));
  EXPECT_EQ(Bytes(onlySecond), kOneItem);
  LPITEMIDLIST onlyFirst = helper.Concatenate(AsList(kOneItem), nullptr);
  EXPECT_EQ(Bytes(onlyFirst), kOneItem);
  EXPECT_EQ(helper.Concatenate(nullptr, nullptr), nullptr);
  // An empty first list adds no bytes, so the second one comes out unchanged.
  LPITEMIDLIST emptyFirst = helper.Concatenate(AsList(kEmpty), AsList(kOneItem));
  EXPECT_EQ(Bytes(emptyFirst), kOneItem);

  // Every list returned belongs to the caller and goes back through Free, which also accepts null.
  for (LPITEMIDLIST pidl : {copy, joined, onlySecond, onlyFirst, emptyFirst}) helper.Free(pidl);
  helper.Free(nullptr);
}

}  // namespace
