// The pass phrase the provider database is enciphered with: a machine setting whose default
// is the phrase built into the system, so that an installation can move to a key of its own.
#pragma once

#include <string>

// Built-in default; the installed database and `zelcfg providers encrypt` use it unless the
// setting below names another.
inline constexpr char s_ZelDialKeyRoot[] = "Veltrix PhoneIf provider table, cipher root 1";

// HKEY_LOCAL_MACHINE "Software\Veltrix\PhoneIf" "ProviderKeyRoot" (REG_SZ).
inline constexpr char16_t kProviderKeyRootKey[] = u"Software\\Veltrix\\PhoneIf";
inline constexpr char16_t kProviderKeyRootValue[] = u"ProviderKeyRoot";
inline constexpr size_t kMaxProviderKeyRootChars = 255;

// The setting when it holds 1 to 255 printable characters, else the built-in phrase.
std::string ProviderKeyRoot();
