// Hive table: handle value, long name and short name of each predefined key.
#include "platform/registry/hive.h"

#include "platform/text/case_fold.h"

namespace zel::registry {

namespace {
// One constant table translates hives in both directions: from a handle or a name to a Hive, and
// from a Hive to its long name. The searches leave the output untouched when nothing matches.
struct HiveEntry {
  HKEY handle;
  std::u16string_view name;
  std::u16string_view shortName;
};
// A row's position is its Hive value, so the rows must keep the enum's order: HKEY_CURRENT_USER is
// row 1 because Hive::CurrentUser is 1.
const HiveEntry kHives[kHiveCount] = {
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {HKEY_USERS, u"HKEY_USERS", u"HKU"},
};
}  // namespace

bool HiveFromHandle(HKEY hKey, Hive* hive) {
  for (size_t i = 0; i < kHiveCount; ++i) {
    if (kHives[i].handle == hKey) {
      *hive = static_cast<Hive>(i);
      return true;
    }
  }
  return false;
}

std::u16string_view HiveName(Hive hive) { return kHives[static_cast<size_t>(hive)].name; }

bool HiveFromName(std::u16string_view name, Hive* hive) {
  for (size_t i = 0; i < kHiveCount; ++i) {
    if (zel::text::EqualsNoCase(name, kHives[i].name) || zel::text::EqualsNoCase(name, kHives[i].shortName)) {
      *hive = static_cast<Hive>(i);
      return true;
    }
  }
  return false;
}

}  // namespace zel::registry
