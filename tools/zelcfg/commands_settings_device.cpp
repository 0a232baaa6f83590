// The settings sub-command: "settings device ADDR" prints a device record, value by value,
// through the settings classes (secrets are shown only as set or not).
#include <cstdio>
#include <string>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {
namespace {

// Picks a settings record by the first argument and, for a device, prints the stored values as a
// two-column table. RunSettings finds the handler and hands it the whole context;
// RunSettingsDevice parses the address, reads the record and walks the descriptor table. For each
// descriptor, ValueText finds the field by its offset and formats it by its kind. The text helpers
// stop at the first zero or at the field's end, so a field filled to the last character needs no
// terminator.
std::string WideText(const BYTE* field, size_t bytes) {
  const auto* text = reinterpret_cast<const WCHAR*>(field);
  const size_t chars = bytes / sizeof(WCHAR);
  size_t length = 0;
  while (length < chars && text[length] != 0) ++length;
  return zel::text::Utf16ToUtf8(std::u16string_view(text, length));
}

std::string ByteText(const BYTE* field, size_t bytes) {
  const auto* text = reinterpret_cast<const char*>(field);
  size_t length = 0;
  while (length < bytes && text[length] != 0) ++length;
  return std::string(text, length);
}

// Large numbers are masks and markers (0xFFFFFFFF is "unknown"): shown in hexadecimal too.
std::string NumberText(DWORD value) {
  // Below 0x10000 the decimal form stands alone. 65535 gives "65535", while 65536 gives "65536
  // (0x00010000)".
  std::string text = std::to_string(value);
  if (value >= 0x10000) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), " (0x%08x)", static_cast<unsigned>(value));
    text += hex;
  }
  return text;
}

// Keeps a stored but empty text apart from a blank cell in the table.
std::string Shown(std::string text) { return text.empty() ? "(empty)" : text; }

std::string ValueText(const CBTDevCfg& record, const DevValueDescriptor& d) {
  // The descriptor offsets are applied to the BTDevRecordValues part of the record. Converting to
  // that base first matters, because the address of the whole CBTDevCfg object need not be the
  // same.
  const BTDevRecordValues& values = record;
  const BYTE* field = reinterpret_cast<const BYTE*>(&values) + d.offset;
  switch (d.kind) {
    case DevValueKind::Dword:
    case DevValueKind::Flag:
      return NumberText(*reinterpret_cast<const DWORD*>(field));
    case DevValueKind::ByteText:
      return Shown(ByteText(field, d.size));
    case DevValueKind::WideTextBinary:
    case DevValueKind::WideString:
    case DevValueKind::PairedUserName:
      // A secret is decoded just to learn whether it is empty; its text does not reach the output.
      // This test has to stay ahead of the plain return below.
      if (d.fSecret) return WideText(field, d.size).empty() ? "(not set)" : "(set)";
      return Shown(WideText(field, d.size));
    case DevValueKind::Binary:
      return HexBytesText(field, d.size);
    case DevValueKind::LinkKey:
      // Presence comes from the record's own flag and not from the key bytes, which are not
      // printed.
      return record.m_fLinkKeyPresent ? "(set)" : "(not set)";
  }
  return {};
}

int RunSettingsDevice(CommandContext& context) {
  if (context.args.size() != 2) return Fail(context, kExitUsage, "usage: zelcfg settings device ADDR");
  const std::string& address = context.args[1];
  const std::u16string wideAddress = zel::text::Utf8ToUtf16(address);
  BYTE bytes[BD_ADDR_LEN];
  if (!zel::config::ParseDeviceAddress(wideAddress.c_str(), bytes))
    return Fail(context, kExitUsage, "'" + address + "' is not a device address (like 00:1a:7d:da:71:13)");
  const std::u16string canonical = zel::config::FormatDeviceAddress(bytes);
  CBTDevCfg record(canonical.c_str());
  const DWORD rc = record.Read();
  const std::string shown = zel::text::Utf16ToUtf8(canonical);
  if (rc == ERROR_FILE_NOT_FOUND) return Fail(context, kExitFailure, "no device record for " + shown);
  if (rc != ERROR_SUCCESS)
    return Fail(context, kExitFailure,
                "cannot read the device record for " + shown + ": " + zel::registry::RegistryErrorText(rc));
  TextTable table;
  table.AddRow({"VALUE", "DATA"});
  for (const DevValueDescriptor& d : DevRecordValueTable())
    table.AddRow({zel::text::Utf16ToUtf8(d.szName), ValueText(record, d)});
  table.Write(context.out);
  return kExitOk;
}

// Each stored record the command can show: "settings <record> ARGS...".
constexpr Command kSettingsRecords[] = {
    {"device", "ADDR: the device record of ADDR", RunSettingsDevice, false},
    {"install", "the installation record", RunSettingsInstall, false},
    {"general", "the user's general settings", RunSettingsGeneral, false},
    {"services", "the service and application entries", RunSettingsServices, false},
    {"connections", "the connection entries", RunSettingsConnections, false},
};

int RunSettings(CommandContext& context) {
  if (!context.args.empty()) {
    // The context is passed on as it is, record name included, so each handler counts that name
    // among its arguments.
    for (const Command& record : kSettingsRecords)
      if (record.name == context.args[0]) return record.handler(context);
  }
  std::string records;
  // The list of records in the usage text is built from the table, so a new row there shows up
  // here by itself. It does not show up in the help text of kSettingsCommands, which is written by
  // hand.
  for (const Command& record : kSettingsRecords) records += (records.empty() ? "" : ", ") + std::string(record.name);
  return Fail(context, kExitUsage, "usage: zelcfg settings RECORD ARGS... (records: " + records + ")");
}

constexpr Command kSettingsCommands[] = {
    {"settings", "show a stored settings record: settings device ADDR | install | general | services | connections", RunSettings, false},
};

}  // namespace

std::span<const Command> SettingsCommands() { return kSettingsCommands; }

}  // namespace zelcfg
