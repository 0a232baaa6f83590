// CoTaskMemAlloc over malloc.
#include "platform/file/task_memory.h"

#include <cstdlib>

LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
void CoTaskMemFree(LPVOID memory) { std::free(memory); }
