// OSIF_Alloc / OSIF_Free over the C heap, with the copies the list primitives make.
#include "pim/osif_alloc.h"

#include <cstdlib>
#include <cstring>

void* OSIF_Alloc(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

void OSIF_Free(void* p) { std::free(p); }

char* OSIF_StrNDup(const char* text, size_t length) {
  if (text == nullptr) return nullptr;
  char* copy = static_cast<char*>(OSIF_Alloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* OSIF_StrDup(const char* text) { return text == nullptr ? nullptr : OSIF_StrNDup(text, std::strlen(text)); }
