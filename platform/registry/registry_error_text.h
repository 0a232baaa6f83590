// What a registry result means to a person: the cause in a few words, for the command line
// tools' one-line errors ("the registry is busy: another program is writing it").
#pragma once

#include <string>

#include "platform/base/win_types.h"

namespace zel::registry {

// The cause behind a code the registry calls answer; other codes as "error N".
std::string RegistryErrorText(DWORD code);

}  // namespace zel::registry
