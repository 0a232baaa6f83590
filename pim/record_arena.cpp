// The record arena: bump allocation in chunks, reclaimed in one step. Chunks are kept zeroed
// (the used part of the kept one is cleared by Reset), so blocks need no clearing of their own.
// Under AddressSanitizer unused and reclaimed bytes stay poisoned, so a record used after its
// release is still caught.
#include "pim/record_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ARENA_ASAN 1
#endif
#endif
#ifdef ZEL_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kFirstChunkBytes = 32 * 1024;
constexpr size_t kKeptChunkBytes = 1024 * 1024;  // a larger first chunk is not kept by Reset

size_t RoundUp(size_t n) { return (n + kAlignment - 1) & ~(kAlignment - 1); }
}  // namespace

struct RecordArena::Chunk {
  Chunk* next;
  size_t bytes;
  size_t used;  // the bytes handed out, up to date once a newer chunk took over
  alignas(std::max_align_t) char data[1];
};

RecordArena::RecordArena() : m_outer(s_innermostAlive) { s_innermostAlive = this; }

RecordArena::~RecordArena() {
  // Arenas live on the stack of the parse that made them, so they end innermost first.
  s_innermostAlive = m_outer;
  while (m_chunks != nullptr) {
    Chunk* next = m_chunks->next;
    ARENA_UNPOISON(m_chunks->data, m_chunks->bytes);
    std::free(m_chunks);
    m_chunks = next;
  }
}

bool RecordArena::AddChunk(size_t atLeast) {
  size_t bytes = m_chunks == nullptr ? kFirstChunkBytes : m_chunks->bytes * 2;
  if (bytes < atLeast) bytes = atLeast;
  if (bytes > SIZE_MAX - sizeof(Chunk)) return false;
  auto* chunk = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk) + bytes));
  if (chunk == nullptr) return false;
  if (m_chunks != nullptr) m_chunks->used = static_cast<size_t>(m_cursor - m_chunks->data);
  chunk->next = m_chunks;
  chunk->bytes = bytes;
  ARENA_POISON(chunk->data, bytes);
  m_chunks = chunk;
  m_chunkStart = chunk->data;
  m_cursor = chunk->data;
  m_end = chunk->data + bytes;
  return true;
}

void* RecordArena::Allocate(size_t size) {
  if (size == 0 || size > SIZE_MAX / 2) return nullptr;
  const size_t rounded = RoundUp(size);
  if (static_cast<size_t>(m_end - m_cursor) < rounded && !AddChunk(rounded)) return nullptr;
  char* block = m_cursor;
  m_cursor += rounded;
  ARENA_UNPOISON(block, size);
  return block;
}

void RecordArena::Reset() {
  if (m_chunks != nullptr) m_chunks->used = static_cast<size_t>(m_cursor - m_chunks->data);
  while (m_chunks != nullptr && (m_chunks->next != nullptr || m_chunks->bytes > kKeptChunkBytes)) {
    Chunk* next = m_chunks->next;
    ARENA_UNPOISON(m_chunks->data, m_chunks->bytes);
    std::free(m_chunks);
    m_chunks = next;
  }
  m_chunkStart = m_cursor = m_end = nullptr;
  if (m_chunks == nullptr) return;
  ARENA_UNPOISON(m_chunks->data, m_chunks->used);
  std::memset(m_chunks->data, 0, m_chunks->used);
  m_chunks->used = 0;
  ARENA_POISON(m_chunks->data, m_chunks->bytes);
  m_chunkStart = m_chunks->data;
  m_cursor = m_chunks->data;
  m_end = m_chunks->data + m_chunks->bytes;
}

bool RecordArena::Owns(const void* p) const {
  const auto* byte = static_cast<const char*>(p);
  for (const Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next) {
    // Compared as addresses: p may belong to any allocation.
    const auto at = reinterpret_cast<uintptr_t>(byte);
    const auto start = reinterpret_cast<uintptr_t>(chunk->data);
    if (at >= start && at - start < chunk->bytes) return true;
  }
  return false;
}

bool RecordArena::OwnedByAnyChunk(const void* p) {
  for (const RecordArena* arena = s_innermostAlive; arena != nullptr; arena = arena->m_outer)
    if (arena->Owns(p)) return true;
  return false;
}

RecordArenaFill::RecordArenaFill(RecordArena* arena) : m_previous(RecordArena::s_filling) {
  RecordArena::s_filling = arena;
}

RecordArenaFill::~RecordArenaFill() { RecordArena::s_filling = m_previous; }
