// libFuzzer target for the message reader: any input ends in one of the reader's codes, and every
// record it delivers survives every conversion.
#include <cstdlib>

#include "fuzz/pim/pim_fuzz_support.h"
#include "pim/vmsg_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pimfuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = pimfuzz::StreamOf(data, size);
  if (file == nullptr) return 0;
  size_t records = 0;
  const tOSIF_ERROR result = OSIF_ParseVMsgs(file, pimfuzz::ConvertEverything, &records);
  std::fclose(file);
  if (result != OSIF_OBJECT_COMPLETE && result != OSIF_OBJECT_WARNINGS && result != OSIF_ERROR_EOF) std::abort();
  return 0;
}
