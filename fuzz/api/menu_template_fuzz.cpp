// The menu template reader on arbitrary bytes: the first two bytes pick the command identifier
// looked for, the rest is the template.
#include <cstddef>
#include <cstdint>
#include <span>

#include "api/menu_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const WORD id = static_cast<WORD>(data[0] | data[1] << 8);
  orvapiM::FirstPopupItemText(std::span<const BYTE>(data + 2, size - 2), id);
  return 0;
}
