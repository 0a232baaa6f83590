// A block pool for the records one parse builds: list nodes and texts come from a few large
// chunks and go back together when the reader moves on to the next object.
#pragma once

#include <cstddef>
#include <cstdint>

// While a RecordArenaFill scope is open on a thread, OSIF_Alloc takes its blocks from that
// arena. OSIF_Free ignores blocks of every arena alive on the thread, so a record built in one
// releases as before (attachments still delete their files) and Reset reclaims the memory.
class RecordArena {
 public:
  RecordArena();
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // A zero-filled block; none when memory runs out.
  void* Allocate(size_t size);
  // Drops every block; nothing built in the arena may be used after it.
  void Reset();

  // The arena a RecordArenaFill opened on this thread, or none.
  static RecordArena* Filling() { return s_filling; }
  // Whether p lies in a block of an arena alive on this thread. Most calls release blocks of
  // the newest chunk of the innermost arena, which is looked at first.
  static bool OwnedByAlive(const void* p) {
    const RecordArena* innermost = s_innermostAlive;
    if (innermost == nullptr) return false;
    const auto at = reinterpret_cast<uintptr_t>(p);  // as addresses: p may belong to any allocation
    const auto start = reinterpret_cast<uintptr_t>(innermost->m_chunkStart);
    return (at >= start && at < reinterpret_cast<uintptr_t>(innermost->m_end)) || OwnedByAnyChunk(p);
  }

 private:
  friend class RecordArenaFill;
  struct Chunk;
  static bool OwnedByAnyChunk(const void* p);
  bool Owns(const void* p) const;
  bool AddChunk(size_t atLeast);

  static inline thread_local RecordArena* s_filling = nullptr;
  static inline thread_local RecordArena* s_innermostAlive = nullptr;

  Chunk* m_chunks = nullptr;  // newest first; the oldest one is kept by Reset
  char* m_chunkStart = nullptr;  // the newest chunk's bytes: [m_chunkStart, m_end)
  char* m_cursor = nullptr;
  char* m_end = nullptr;
  RecordArena* m_outer = nullptr;  // the arena alive on this thread before this one
};

// Sends OSIF_Alloc to the arena for the scope's lifetime; none leaves it on the heap.
class RecordArenaFill {
 public:
  explicit RecordArenaFill(RecordArena* arena);
  ~RecordArenaFill();
  RecordArenaFill(const RecordArenaFill&) = delete;
  RecordArenaFill& operator=(const RecordArenaFill&) = delete;

 private:
  RecordArena* m_previous;
};
