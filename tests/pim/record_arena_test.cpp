// The record arena: blocks the list primitives take from it, their release through OSIF_Free,
// nesting, and records that mix arena and heap nodes.
#include <gtest/gtest.h>

#include <cstring>

#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "pim/record_arena.h"

namespace {

TEST(RecordArena, FillScopeSendsAllocationsToTheArenaAndFreeIgnoresThem) {
  RecordArena arena;
  char* fromArena = nullptr;
  {
    RecordArenaFill fill(&arena);
    fromArena = OSIF_StrDup("text");
    auto* zeroed = static_cast<unsigned char*>(OSIF_Alloc(100));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(zeroed[i], 0);
    {
      RecordArenaFill heap(nullptr);  // a nested scope without arena is back on the heap
      char* fromHeap = OSIF_StrDup("heap");
      EXPECT_FALSE(RecordArena::OwnedByAlive(fromHeap));
      OSIF_Free(fromHeap);
    }
    EXPECT_EQ(RecordArena::Filling(), &arena);
  }
  EXPECT_EQ(RecordArena::Filling(), nullptr);
  EXPECT_TRUE(RecordArena::OwnedByAlive(fromArena));
  EXPECT_STREQ(fromArena, "text");
  OSIF_Free(fromArena);  // ignored: the arena reclaims it
  EXPECT_STREQ(fromArena, "text");
  char* outside = OSIF_StrDup("outside");
  EXPECT_FALSE(RecordArena::OwnedByAlive(outside));
  OSIF_Free(outside);
}

// Blocks larger than a chunk, many chunks, and Reset dropping them all.
TEST(RecordArena, LargeBlocksAndResetReuse) {
  RecordArena arena;
  RecordArenaFill fill(&arena);
  void* big = OSIF_Alloc(3 * 1024 * 1024);
  ASSERT_NE(big, nullptr);
  std::memset(big, 0x5A, 3 * 1024 * 1024);
  void* blocks[2000];
  for (void*& block : blocks) {
    block = OSIF_Alloc(64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x33, 64);
  }
  EXPECT_TRUE(RecordArena::OwnedByAlive(big));
  EXPECT_TRUE(RecordArena::OwnedByAlive(blocks[1999]));
  arena.Reset();
  EXPECT_FALSE(RecordArena::OwnedByAlive(big));
  auto* again = static_cast<unsigned char*>(OSIF_Alloc(64));
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(again[i], 0);  // reused memory comes zeroed
  EXPECT_EQ(OSIF_Alloc(0), nullptr);
}

// A parse inside another's callback: the outer arena's blocks stay recognised.
TEST(RecordArena, NestedArenasEachKeepTheirBlocks) {
  RecordArena outer;
  char* outerText = nullptr;
  {
    RecordArenaFill fill(&outer);
    outerText = OSIF_StrDup("outer");
  }
  {
    RecordArena inner;
    RecordArenaFill fill(&inner);
    char* innerText = OSIF_StrDup("inner");
    EXPECT_TRUE(RecordArena::OwnedByAlive(innerText));
    EXPECT_TRUE(RecordArena::OwnedByAlive(outerText));
    OSIF_Free(outerText);
    OSIF_Free(innerText);
  }
  EXPECT_TRUE(RecordArena::OwnedByAlive(outerText));
  EXPECT_STREQ(outerText, "outer");
}

// A property built in the arena and given heap values later (as a callback may) releases
// both kinds with FreeProp; AddressSanitizer's leak check sees the heap ones freed.
TEST(RecordArena, MixedRecordsReleaseTheirHeapNodes) {
  RecordArena arena;
  tagProp* list = nullptr;
  {
    RecordArenaFill fill(&arena);
    tagProp* prop = AppendProp(&list);
    ParsePropParams("WORK;VOICE", prop);
    SplitPropValues("a;b", 2, prop);
  }
  AddPropValue(list, OSIF_StrDup("replaced"), 0);
  AddPropParam(list, "PREF");
  tagProp* second = AppendProp(&list);
  SplitPropValues("heap", 1, second);
  EXPECT_STREQ(list->pValues->pszText, "replaced");
  EXPECT_STREQ(list->pValues->pNext->pszText, "b");
  EXPECT_STREQ(list->pParams->pNext->pNext->pszText, "PREF");
  EXPECT_FALSE(RecordArena::OwnedByAlive(second));
  FreeProp(list);
}

}  // namespace
