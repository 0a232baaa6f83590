// Internal to platform/process: finding a registered program and logging start requests.
#pragma once

#include <optional>
#include <string_view>

#include "platform/process/program_table.h"

namespace zel::process::detail {

// The program registered under the file name of imagePath, if any.
std::optional<ProgramMain> FindProgram(std::u16string_view imagePath);
void RecordStart(StartRequest request);

}  // namespace zel::process::detail
