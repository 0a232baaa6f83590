// Whether two open keys hold the same values and, recursively, the same subkeys: the check
// that a copied tree is whole before its source is deleted.
#pragma once

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

namespace zel::config {

// Every value of each key (name, type and data) and every subkey (by name, recursively) is
// found in the other. False when either key cannot be walked.
bool KeyTreesEqual(HKEY hFirst, HKEY hSecond);

}  // namespace zel::config
