// Buffer pools and queues: sizes to pools, exhaustion of a static pool, refused double frees and
// foreign appends with no count changed, buffer starts, and queue order.
#include <vector>

#include "tests/stack/gki_test_support.h"

namespace gki_test {
namespace {

// Exercises the buffer pools and the queues that link their buffers. GKI_getbuf picks a pool by
// size, and GKI_free_buf gives the buffer back unless it is still linked somewhere. Misuse does
// not stop the program: the call is refused and an exception is recorded, so the tests read the
// newest exception and check that counts and links are unchanged. At the start there are two
// pools, 128 buffers of 48 bytes and 100 of 5800.
class GkiBuffersTest : public GkiTest {
 protected:
  UINT16 LastException() const {
    // The newest exception is at count - 1. With none recorded that index would wrap round to
    // 65535, hence the separate answer 0.
    const UINT16 n = GKI_get_exception_count();
    return n == 0 ? 0 : GKI_get_exception(static_cast<UINT16>(n - 1))->type;
  }
};

TEST_F(GkiBuffersTest, SizesGoToTheSmallestPoolThatHoldsThem) {
  // The sizes sit on both sides of the limits: 48 still fits pool 0 and 49 moves to pool 1, 5800
  // is the largest possible and 5801 gets nothing.
  struct Case {
    UINT16 size;
    int pool;  // -1: no buffer
    UINT16 exception;
  } cases[] = {
      {0, -1, GKI_ERROR_BUF_SIZE_ZERO}, {1, 0, 0}, {48, 0, 0},
      {49, 1, 0}, {5800, 1, 0}, {5801, -1, GKI_ERROR_BUF_SIZE_TOOBIG},
  };
  for (const Case& c : cases) {
    // Exceptions add up over the cases, so a success is checked by an unchanged count and not by a
    // count of 0.
    const UINT16 before = GKI_get_exception_count();
    void* buf = GKI_getbuf(c.size);
    if (c.pool < 0) {
      EXPECT_EQ(buf, nullptr) << c.size;
      EXPECT_EQ(LastException(), c.exception) << c.size;
      continue;
    }
    ASSERT_NE(buf, nullptr) << c.size;
    EXPECT_EQ(GKI_get_exception_count(), before) << c.size;
    EXPECT_EQ(GKI_get_buf_size(buf), c.pool == 0 ? 48 : 5800) << c.size;
    EXPECT_EQ(GKI_get_pool_used_count(static_cast<UINT8>(c.pool)), 1) << c.size;
    // Returned at once, so that the used count of 1 holds for the next case too.
    GKI_free_buf(buf);
  }
  EXPECT_EQ(GKI_get_pool_buf_size(0), 48);
  EXPECT_EQ(GKI_get_pool_count(1), 100);
  EXPECT_EQ(GKI_get_pool_buf_size(2), 0);
}

TEST_F(GkiBuffersTest, AStaticPoolRunsOutAtItsCountAndRefills) {
  GKI_set_pool_restricted(1, GKI_RESTRICTED_POOL);  // no fallback to the bigger pool
  std::vector<void*> taken;
  for (int i = 0; i < 128; ++i) taken.push_back(GKI_getbuf(1));
  EXPECT_EQ(std::count(taken.begin(), taken.end(), nullptr), 0);
  EXPECT_EQ(GKI_getbuf(1), nullptr);
  EXPECT_EQ(GKI_get_pool_count(0), 128);
  EXPECT_EQ(GKI_get_pool_used_count(0), 128);
  EXPECT_EQ(GKI_get_pool_free_count(0), 0);
  EXPECT_EQ(GKI_get_pool_usage_percent(0), 100);
  for (void* b : taken) GKI_free_buf(b);
  EXPECT_EQ(GKI_get_pool_used_count(0), 0);
  // The maximum is a high-water mark: it stays at 128 after the buffers are returned.
  EXPECT_EQ(GKI_get_pool_max_used(0), 128);
  EXPECT_NE(GKI_getbuf(1), nullptr);
  // Unrestricted again, pool 0's shortage is met from pool 1.
  GKI_set_pool_restricted(1, GKI_PUBLIC_POOL);
  // One buffer is still out from the check above, so 127 more use up pool 0's 128 and the next
  // request has to come from pool 1.
  for (int i = 0; i < 127; ++i) GKI_getbuf(1);
  void* spill = GKI_getbuf(1);
  ASSERT_NE(spill, nullptr);
  EXPECT_EQ(GKI_get_buf_size(spill), 5800);
  // No pool has this number. It reads as fully used, so a caller that checks the usage first sees
  // no room.
  EXPECT_EQ(GKI_get_pool_usage_percent(7), 100);
}

TEST_F(GkiBuffersTest, ADoubleFreeIsRefusedAndChangesNoCount) {
  void* buf = GKI_getbuf(10);
  GKI_free_buf(buf);
  const UINT16 used = GKI_get_pool_used_count(0), free = GKI_get_pool_free_count(0);
  GKI_free_buf(buf);
  // A freed buffer is reported with the same type as one still in a queue.
  EXPECT_EQ(LastException(), GKI_ERROR_FREEBUF_BUF_LINKED);
  EXPECT_EQ(GKI_get_pool_used_count(0), used);
  EXPECT_EQ(GKI_get_pool_free_count(0), free);
  GKI_free_buf(nullptr);  // ignored
  EXPECT_EQ(GKI_get_exception_count(), 1);
}

TEST_F(GkiBuffersTest, AQueuedBufferIsNotAppendedElsewhere) {
  BUFFER_Q a, b;
  GKI_init_queue(&a);
  GKI_init_queue(&b);
  void* x = GKI_getbuf(10);
  void* y = GKI_getbuf(10);
  GKI_queue_append(&a, x);
  GKI_queue_append(&a, y);
  // Had this gone through, x's link would be rewritten for b and queue a would lose y behind it.
  // The checks below therefore follow a's whole chain as well as b's emptiness.
  GKI_queue_append(&b, x);
  EXPECT_EQ(LastException(), GKI_ERROR_ENQUEUE_BUF_LINKED);
  EXPECT_EQ(std::string(GKI_get_exception(0)->msg), "Eneueue - buf already linked");
  GKI_queue_prepend(&b, y);
  EXPECT_EQ(std::string(GKI_get_exception(1)->msg), "Eneueue head - buf already linked");
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(GKI_queue_first(&a), x);
  EXPECT_EQ(GKI_buf_next(x), y);
  EXPECT_EQ(a.p_last, y);
  EXPECT_TRUE(GKI_queue_is_empty(&b));
  EXPECT_EQ(b.p_first, nullptr);
  GKI_free_buf(x);  // queued: refused
  EXPECT_EQ(LastException(), GKI_ERROR_FREEBUF_BUF_LINKED);
  EXPECT_EQ(a.count, 2);
  GKI_queue_append(&a, nullptr);
  GKI_queue_remove(&a, nullptr);
  EXPECT_EQ(a.count, 2);
}

TEST_F(GkiBuffersTest, QueuesKeepOrderThroughPrependRemoveAndPop) {
  BUFFER_Q q;
  GKI_init_queue(&q);
  void* b[4];
  for (auto& x : b) x = GKI_getbuf(8);
  GKI_queue_append(&q, b[1]);
  GKI_queue_append(&q, b[2]);
  GKI_queue_prepend(&q, b[0]);
  GKI_queue_append(&q, b[3]);
  // The queue is b0, b1, b2, b3 at this point. Removing b3 and then b1 leaves b0, b2, which the
  // pops return in that order.
  EXPECT_EQ(GKI_queue_remove(&q, b[3]), b[3]);  // the last
  EXPECT_EQ(q.p_last, b[2]);
  EXPECT_EQ(GKI_queue_remove(&q, b[3]), nullptr);  // no longer in it
  EXPECT_EQ(GKI_queue_remove(&q, b[1]), b[1]);  // the middle
  EXPECT_EQ(GKI_queue_pop(&q), b[0]);
  EXPECT_EQ(GKI_queue_pop(&q), b[2]);
  EXPECT_EQ(GKI_queue_pop(&q), nullptr);
  EXPECT_EQ(q.count, 0);
  // Taking the last buffer must clear the tail too, or a later append would link onto a buffer
  // that has left the queue.
  EXPECT_EQ(q.p_last, nullptr);
  EXPECT_EQ(GKI_queue_pop(nullptr), nullptr);
  // Removed and popped buffers count as unlinked again, so these frees pass without an exception.
  for (void* x : b) GKI_free_buf(x);
  EXPECT_EQ(GKI_get_pool_used_count(0), 0);
  EXPECT_EQ(GKI_get_exception_count(), 0);
}

TEST_F(GkiBuffersTest, AnAddressInsideABufferFindsItsStart) {
  std::vector<BYTE*> bufs;
  for (int i = 0; i < 6; ++i) bufs.push_back(static_cast<BYTE*>(GKI_getbuf(48)));
  // The offsets 17, 0 and 47 cover the middle, the first and the last byte of a 48-byte buffer.
  EXPECT_EQ(GKI_get_buf_start(bufs[4] + 17), bufs[4]);
  EXPECT_EQ(GKI_get_buf_start(bufs[4]), bufs[4]);
  EXPECT_EQ(GKI_get_buf_start(bufs[4] + 47), bufs[4]);
  // A stack variable belongs to no pool, so the search ends with null and a recorded exception.
  int local = 0;
  EXPECT_EQ(GKI_get_buf_start(&local), nullptr);
  EXPECT_EQ(LastException(), GKI_ERROR_BUF_SIZE_ZERO);
  EXPECT_EQ(std::string(GKI_get_exception(0)->msg), "GKI_get_buf_start:: bad addr");
}

TEST_F(GkiBuffersTest, AGrowingPoolAddsSegmentsUpToFour) {
  // Both pool entries are in use at the start, so one has to be given up before another pool can
  // be created.
  GKI_delete_pool(1);
  const UINT8 id = GKI_create_pool(100, 8, GKI_PUBLIC_POOL, nullptr);
  ASSERT_EQ(id, 1);
  // The division drops the remainder: 11 / 4 = 2 buffers in a segment. Four segments then give the
  // 8 buffers counted below.
  EXPECT_EQ(GKI_get_pool_count(id), 2);  // one segment of (8 + 3) / 4
  std::vector<void*> taken;
  // The limit of 20 ends the loop even if the pool kept growing.
  for (void* b; (b = GKI_get_pool_buf(id)) != nullptr && taken.size() < 20;) taken.push_back(b);
  EXPECT_EQ(taken.size(), 8u);
  EXPECT_EQ(GKI_get_pool_count(id), 8);
  EXPECT_EQ(GKI_create_pool(10, 1, GKI_PUBLIC_POOL, nullptr), GKI_INVALID_POOL);  // no table left
  for (void* b : taken) GKI_free_buf(b);
  GKI_delete_pool(id);
  EXPECT_EQ(GKI_get_pool_count(id), 0);
  // With pool 1 deleted only the 48-byte pool is left, which is too small for 100.
  EXPECT_EQ(GKI_getbuf(100), nullptr);
}

TEST_F(GkiBuffersTest, AFreeOfABufferNamingNoPoolTouchesNoPool) {
  // A hand-made buffer: its header holds a pointer, then the pool id, and two bytes after that the
  // link status. The status has to say unlinked, or the free would be refused for that reason
  // before the pool id 5 is looked at.
  alignas(8) BYTE fake[64] = {};
  fake[GKI_BUFFER_HEADER_BYTES - 16 + sizeof(void*)] = 5;      // pool id
  fake[GKI_BUFFER_HEADER_BYTES - 16 + sizeof(void*) + 2] = 1;  // unlinked
  const UINT16 free0 = GKI_get_pool_free_count(0);
  GKI_free_buf(fake + GKI_BUFFER_HEADER_BYTES);
  EXPECT_EQ(LastException(), GKI_ERROR_FREEBUF_BAD_QID);
  EXPECT_EQ(GKI_get_pool_free_count(0), free0);
  EXPECT_EQ(fake[sizeof(void*) + 2], 1);
}

}  // namespace
}  // namespace gki_test
