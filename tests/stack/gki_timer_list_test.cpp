// Delta timer lists: insertion keeps deltas, removal gives a delta back, updates count expiries,
// and entries of another list or inserted twice leave the lists whole.
#include <gtest/gtest.h>

#include <vector>

#include "stack/gki.h"

namespace {

struct List {
  TIMER_LIST_Q q;
  TIMER_LIST_ENT e[4];
  List() {
    GKI_init_timer_list(&q);
    for (auto& x : e) GKI_init_timer_entry(&x);
  }
  INT32 Add(int i, INT32 absolute) {
    e[i].ticks = absolute;
    return GKI_add_to_timer_list(&q, &e[i]);
  }
  std::vector<INT32> Deltas() const {
    std::vector<INT32> out;
    for (const TIMER_LIST_ENT* p = q.p_first; p && out.size() < 10; p = p->p_next) out.push_back(p->ticks);
    return out;
  }
};

TEST(GkiTimerListTest, InsertionsKeepDeltasAndTheTotal) {
  List l;
  EXPECT_EQ(l.Add(0, 10), 10);
  EXPECT_EQ(l.Add(1, 5), 5);
  EXPECT_EQ(l.Add(2, 20), 10);
  EXPECT_EQ(l.Deltas(), (std::vector<INT32>{5, 5, 10}));
  EXPECT_EQ(l.q.last_ticks, 20);
  EXPECT_EQ(GKI_get_remaining_ticks(&l.q, &l.e[0]), 10);
  EXPECT_EQ(GKI_get_remaining_ticks(&l.q, &l.e[2]), 20);
  GKI_remove_from_timer_list(&l.q, &l.e[0]);  // the middle one
  EXPECT_EQ(l.Deltas(), (std::vector<INT32>{5, 15}));
  EXPECT_EQ(l.e[0].ticks, GKI_UNUSED_LIST_ENTRY);
  EXPECT_EQ(GKI_get_remaining_ticks(&l.q, &l.e[0]), 0);
  GKI_remove_from_timer_list(&l.q, &l.e[2]);  // the last gives its delta back to the total
  EXPECT_EQ(l.q.last_ticks, 5);
  GKI_remove_from_timer_list(&l.q, &l.e[1]);
  EXPECT_EQ(l.q.p_first, nullptr);
  EXPECT_EQ(l.q.p_last, nullptr);
}

TEST(GkiTimerListTest, UpdatesCountEntriesThatRanOut) {
  struct Case {
    INT32 elapsed;
    UINT16 expired;
    std::vector<INT32> deltas;
  } cases[] = {
      {3, 0, {2, 5, 10}},
      {5, 1, {0, 5, 10}},
      {10, 2, {0, 0, 10}},
      {100, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    List l;
    l.Add(0, 5);
    l.Add(1, 10);
    l.Add(2, 20);
    EXPECT_EQ(GKI_update_timer_list(&l.q, c.elapsed), c.expired) << c.elapsed;
    EXPECT_EQ(l.Deltas(), c.deltas) << c.elapsed;
    EXPECT_EQ(l.q.last_ticks, std::max(0, 20 - c.elapsed));
    // Entries already at 0 count again on the next update.
    EXPECT_GE(GKI_update_timer_list(&l.q, 0), c.expired);
  }
}

TEST(GkiTimerListTest, AForeignEntryChangesNoList) {
  List a, b;
  a.Add(0, 10);
  a.Add(1, 20);
  a.Add(2, 30);
  b.Add(0, 7);
  GKI_remove_from_timer_list(&b.q, &a.e[1]);
  EXPECT_EQ(a.Deltas(), (std::vector<INT32>{10, 10, 10}));
  EXPECT_EQ(b.Deltas(), (std::vector<INT32>{7}));
  EXPECT_EQ(b.q.last_ticks, 7);
  EXPECT_EQ(a.e[1].ticks, 10);
}

TEST(GkiTimerListTest, AddingAnEntryAgainMovesIt) {
  List l;
  l.Add(0, 10);
  l.Add(1, 20);
  EXPECT_EQ(l.Add(0, 30), 10);
  EXPECT_EQ(l.Deltas(), (std::vector<INT32>{20, 10}));
  EXPECT_EQ(l.q.last_ticks, 30);
  EXPECT_EQ(GKI_get_remaining_ticks(&l.q, &l.e[0]), 30);
}

TEST(GkiTimerListTest, NullsAndUnusedEntriesAreIgnored) {
  List l;
  GKI_remove_from_timer_list(&l.q, nullptr);
  GKI_remove_from_timer_list(&l.q, &l.e[0]);
  EXPECT_EQ(GKI_add_to_timer_list(nullptr, &l.e[0]), 0);
  EXPECT_EQ(GKI_update_timer_list(&l.q, 5), 0);
  EXPECT_EQ(l.q.last_ticks, 0);
}

}  // namespace
