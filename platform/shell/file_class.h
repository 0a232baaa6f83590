// Internal to platform/shell: the file classes under HKEY_CLASSES_ROOT, where an extension's
// default value names its class and the class's keys say how the shell shows and opens it.
#pragma once

#include <string>

namespace zel::shell {

// The default string value of HKEY_CLASSES_ROOT\key; empty when missing, not a string, too
// long, or for an empty key.
std::u16string FileClassText(const std::u16string& key);

}  // namespace zel::shell
