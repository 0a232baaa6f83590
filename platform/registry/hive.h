// The predefined root keys: their handles, their names in the long and short forms.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/registry/registry.h"

namespace zel::registry {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };
inline constexpr size_t kHiveCount = 4;

bool HiveFromHandle(HKEY hKey, Hive* hive);
std::u16string_view HiveName(Hive hive);  // u"HKEY_CURRENT_USER"
// "HKEY_CURRENT_USER" or "HKCU", in any letter case.
bool HiveFromName(std::u16string_view name, Hive* hive);

}  // namespace zel::registry
