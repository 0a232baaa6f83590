// Picture headers from files: every reader stays inside the bytes it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdiplus/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto header = zel::gdiplus::ReadImageHeader({data, size});
  if (header && (header->width == 0 || header->height == 0)) std::abort();
  return 0;
}
