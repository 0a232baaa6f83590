// "secret set KEY NAME" (the value from standard input, never the command line) and "secret
// get KEY NAME [--show]" (whether it decrypts and its length; the value only when asked):
// registry values stored encrypted under the package's key container. KEY is a root key
// (HKCU itself uses the user's key set) or a key below one.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "config/encrypted_value.h"
#include "platform/base/win_error.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_error_text.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {
namespace {

constexpr char kUsage[] = "usage: zelcfg secret set KEY NAME < VALUE | secret get KEY NAME [--show]";
constexpr size_t kMaxSecretBytes = 4096;

HKEY RootHandle(zel::registry::Hive hive) {
  switch (hive) {
    case zel::registry::Hive::ClassesRoot: return HKEY_CLASSES_ROOT;
    case zel::registry::Hive::CurrentUser: return HKEY_CURRENT_USER;
    case zel::registry::Hive::LocalMachine: return HKEY_LOCAL_MACHINE;
    case zel::registry::Hive::Users: return HKEY_USERS;
  }
  return nullptr;
}

// The key KEY names, opened (and with create, made) for the access asked; a root key is its
// own handle. Empty after writing why.
class KeyArgument {
 public:
  KeyArgument(CommandContext& context, const std::string& text, bool create) {
    const std::u16string path = zel::text::Utf8ToUtf16(text);
    const size_t slash = path.find(u'\\');
    zel::registry::Hive hive{};
    if (!zel::registry::HiveFromName(std::u16string_view(path).substr(0, slash), &hive)) {
      m_exitCode = Fail(context, kExitUsage, "the key must start with a root key such as HKCU or HKLM");
      return;
    }
    const HKEY root = RootHandle(hive);
    if (slash == std::u16string::npos || slash + 1 == path.size()) {
      m_key = root;
      return;
    }
    const std::u16string sub = path.substr(slash + 1);
    const DWORD result = create ? RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                                                  nullptr, &m_key, nullptr)
                                : RegOpenKeyExW(root, sub.c_str(), 0, KEY_QUERY_VALUE, &m_key);
    if (result != ERROR_SUCCESS) {
      m_key = nullptr;
      m_exitCode = Fail(context, kExitFailure, "cannot open '" + text + "': " + zel::registry::RegistryErrorText(result));
      return;
    }
    m_opened = true;
  }
  ~KeyArgument() {
    if (m_opened) RegCloseKey(m_key);
  }
  KeyArgument(const KeyArgument&) = delete;
  KeyArgument& operator=(const KeyArgument&) = delete;
  HKEY Get() const { return m_key; }
  int ExitCode() const { return m_exitCode; }  // when Get() is null

 private:
  HKEY m_key = nullptr;
  int m_exitCode = kExitOk;
  bool m_opened = false;
};

// The value as REG_SZ data: one trailing line end dropped, then the UTF-16 text with its NUL.
int SetSecret(CommandContext& context) {
  const std::string& name = context.args[2];
  std::string text;
  char c;
  while (text.size() <= kMaxSecretBytes && std::cin.get(c)) text.push_back(c);
  if (text.size() > kMaxSecretBytes)
    return Fail(context, kExitUsage, "the value on standard input is longer than " + std::to_string(kMaxSecretBytes) + " bytes");
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  KeyArgument key(context, context.args[1], true);
  if (key.Get() == nullptr) return key.ExitCode();
  std::u16string wide = zel::text::Utf8ToUtf16(text);
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  const DWORD result = BtRegSetEncryptedValue(key.Get(), zel::text::Utf8ToUtf16(name).c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
  std::fill(wide.begin(), wide.end(), u'\0');
  std::fill(text.begin(), text.end(), '\0');
  if (result == ERROR_ENCRYPTION_FAILED) return Fail(context, kExitFailure, "the key set cannot be opened or made: not stored");
  if (result == ERROR_INVALID_PARAMETER) return Fail(context, kExitUsage, "the value name is longer than 259 characters");
  if (result != ERROR_SUCCESS)
    return Fail(context, kExitFailure, "not stored: " + zel::registry::RegistryErrorText(result));
  context.out << "stored '" << name << "' encrypted (" << bytes << " bytes of data)\n";
  return kExitOk;
}

std::string TypeText(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(type);
  }
}

std::string ShownValue(DWORD type, const std::vector<BYTE>& data) {
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() % 2 == 0) {
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), data.size());
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return zel::text::Utf16ToUtf8(text);
  }
  return HexBytesText(data.data(), data.size());
}

int GetSecret(CommandContext& context, bool show) {
  const std::string& name = context.args[2];
  KeyArgument key(context, context.args[1], false);
  if (key.Get() == nullptr) return key.ExitCode();
  std::vector<BYTE> data(kMaxSecretBytes * 2);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(data.size());
  const DWORD result =
      BtRegQueryEncryptedValue(key.Get(), zel::text::Utf8ToUtf16(name).c_str(), nullptr, &type, data.data(), &size);
  TextTable table;
  table.AddRow({"VALUE", name});
  if (result == ERROR_DECRYPTION_FAILED) {
    table.AddRow({"DECRYPTS", "no"});
    table.Write(context.out);
    return Fail(context, kExitFailure, "'" + name + "' is not a value encrypted for this name with this key set");
  }
  if (result == ERROR_MORE_DATA) return Fail(context, kExitFailure, "'" + name + "' is larger than 8 KB");
  if (result != ERROR_SUCCESS)
    return Fail(context, kExitFailure, "cannot read '" + name + "': " + zel::registry::RegistryErrorText(result));
  data.resize(size);
  table.AddRow({"DECRYPTS", std::string(YesNo(true))});
  table.AddRow({"TYPE", TypeText(type)});
  table.AddRow({"LENGTH", std::to_string(size) + " bytes"});
  if (show) table.AddRow({"DATA", ShownValue(type, data)});
  table.Write(context.out);
  std::fill(data.begin(), data.end(), 0);
  return kExitOk;
}

int RunSecret(CommandContext& context) {
  const auto& args = context.args;
  if (args.size() == 3 && args[0] == "set") return SetSecret(context);
  if (args.size() == 3 && args[0] == "get") return GetSecret(context, false);
  if (args.size() == 4 && args[0] == "get" && args[3] == "--show") return GetSecret(context, true);
  return Fail(context, kExitUsage, kUsage);
}

constexpr Command kSecretCommands[] = {
    {"secret",
     "set KEY NAME: store standard input encrypted as value NAME of KEY (HKCU itself: the user's key set); "
     "get KEY NAME [--show]: whether it decrypts and its length, the value only with --show",
     RunSecret, false},
};

}  // namespace

std::span<const Command> SecretCommands() { return kSecretCommands; }

}  // namespace zelcfg
