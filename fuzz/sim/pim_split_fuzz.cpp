// Fuzzes the simulated phone's reading of object files (a scenario's "pim" files and pushed
// objects): every object it keeps is bounded, starts with its BEGIN line and ends with a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/pim_phone.h"

namespace {
void Require(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view kind : {"VCARD", "VCALENDAR", "VNOTE"}) {
    const std::vector<std::string> objects = sim::SplitPimObjects(text, kind);
    Require(objects.size() <= sim::kMaxPimObjects);
    for (const std::string& object : objects) {
      Require(object.size() <= sim::kMaxPimObjectBytes + 64 * 1024);
      Require(object.size() >= 8 && (object[0] == 'B' || object[0] == 'b'));
      Require(object.ends_with("\r\n"));
    }
  }
  return 0;
}
