// The PIM layer's allocator: every record, list node and text of the layer comes from
// OSIF_Alloc and goes back through OSIF_Free.
#pragma once

#include <cstddef>

// None for size 0, else a new zero-filled block (none when memory runs out); from the record
// arena while a reader fills one (pim/record_arena.h).
void* OSIF_Alloc(size_t size);
// Frees a block; ignores none.
void OSIF_Free(void* p);

// A copy of the text (or of its first length bytes) in a new block; none when out of memory.
char* OSIF_StrDup(const char* text);
char* OSIF_StrNDup(const char* text, size_t length);
