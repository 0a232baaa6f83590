// OSIF_Alloc / OSIF_Free over the C heap or the record arena a reader fills, with the copies
// the list primitives make.
#include "pim/osif_alloc.h"

#include <cstdlib>
#include <cstring>

#include "pim/record_arena.h"

void* OSIF_Alloc(size_t size) {
  if (size == 0) return nullptr;
  if (RecordArena* arena = RecordArena::Filling()) return arena->Allocate(size);
  return std::calloc(1, size);
}

void OSIF_Free(void* p) {
  // Blocks of a record arena go back with the arena.
  if (p == nullptr || RecordArena::OwnedByAlive(p)) return;
  std::free(p);
}

char* OSIF_StrNDup(const char* text, size_t length) {
  if (text == nullptr) return nullptr;
  char* copy = static_cast<char*>(OSIF_Alloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* OSIF_StrDup(const char* text) { return text == nullptr ? nullptr : OSIF_StrNDup(text, std::strlen(text)); }
