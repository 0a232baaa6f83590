// libFuzzer target for the change-log reader: every line ends in one of its codes and the
// reading ends at the end of the input.
#include <cstdlib>
#include <cstring>

#include "fuzz/pim/pim_fuzz_support.h"
#include "pim/change_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pimfuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = pimfuzz::StreamOf(data, size);
  if (file == nullptr) return 0;
  // Every read consumes at least one byte, so there are at most size + 1 of them.
  for (size_t reads = 0;; ++reads) {
    if (reads > size) std::abort();
    tagClEntry entry{};
    const int result = OSIF_ReadClEntry(file, &entry);
    if (result == OSIF_CL_END || result == OSIF_CL_READ_FAILED) break;
    if (result != OSIF_CL_READ_OK && result != OSIF_CL_MALFORMED) std::abort();
    if (result == OSIF_CL_READ_OK && (std::strlen(entry.szLuid) > OSIF_CL_LUID_CHARS ||
                                      std::strlen(entry.szTimeStamp) > OSIF_CL_TIMESTAMP_CHARS))
      std::abort();
  }
  std::fclose(file);
  return 0;
}
