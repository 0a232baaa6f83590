// Internal to platform/bluetooth: the record of what the Bluetooth API was asked.
#pragma once

#include <string>
#include <string_view>

namespace zel::bluetooth::detail {

void RecordCall(std::string_view function, std::string detail = {});

}  // namespace zel::bluetooth::detail
