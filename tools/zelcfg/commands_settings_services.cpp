// "settings services": the service entries and the application entries, one row each in the
// registry's order, with their service class, name, start flag and security settings.
#include <string>
#include <string_view>
#include <vector>

#include "config/app_service_settings.h"
#include "config/settings_iterators.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {
namespace {

// Prints two tables, one for service entries and one for application entries, through a single
// template. WriteEntries is given an entry class and its iterator; the iterator supplies key
// names, the entry reads itself by name, and the small text helpers format its class and flags.
// Service classes are shown by number, with a name from the table below when one is listed.
struct ServiceClassName {
  DWORD uuid;
  std::string_view name;
};

// Searched from start to end by UUID, so the order of the rows is free. A class missing here is
// still printed, by number alone.
constexpr ServiceClassName kServiceClassNames[] = {
    {0x1101, "serial port"},  {0x1102, "LAN access"},         {0x1103, "dial-up"},       {0x1104, "sync"},
    {0x1105, "object push"},  {0x1106, "file transfer"},      {0x1107, "sync command"},  {0x1108, "headset"},
    {0x110A, "audio source"}, {0x110B, "audio sink"},         {0x1111, "fax"},           {0x1112, "audio gateway"},
    {0x1115, "PAN user"},     {0x1116, "network access"},     {0x1117, "group network"}, {0x111B, "imaging"},
    {0x111E, "hands-free"},   {0x111F, "hands-free gateway"}, {0x1124, "HID"},           {0x1126, "printing"},
    {0x1304, "video"},
};

std::string ServiceClassText(DWORD uuid) {
  // Wider values leave here because Hex16Text takes 16 bits and the cast below would drop the
  // upper half: 0x00011101 would pass for the serial port.
  if (uuid > 0xFFFF) return NumberText(uuid);
  const std::string text = Hex16Text(static_cast<std::uint16_t>(uuid));
  for (const ServiceClassName& known : kServiceClassNames)
    if (known.uuid == uuid) return text + " " + std::string(known.name);
  return text;
}

// Only 0 and 1 are turned into words. Another value, such as 2, is shown as its number so that it
// is not mistaken for a plain yes.
std::string Flag(DWORD value) { return value == 0 || value == 1 ? std::string(YesNo(value != 0)) : NumberText(value); }

// One section: a heading, then a row per entry or "(no entries)". Services have a start flag.
template <class Entry, class Iterator>
void WriteEntries(CommandContext& context, std::string_view heading, std::string_view path) {
  constexpr bool withAuto = requires(Entry e) { e.m_dwAuto; };
  context.out << heading << " (HKEY_CURRENT_USER\\" << path << ")\n";
  TextTable table;
  std::vector<std::string> header = {"KEY", "CLASS", "NAME"};
  if (withAuto) header.push_back("AUTO");
  header.insert(header.end(), {"AUTHORIZE", "AUTHENTICATE", "ENCRYPT", "SECURITY ID"});
  table.AddRow(header);
  Iterator entries;
  WCHAR szKeyName[CFG_KEY_CHARS];
  size_t rows = 0;
  while (entries.GetNext(szKeyName)) {
    ++rows;
    Entry entry(szKeyName);
    const std::string key = zel::text::Utf16ToUtf8(szKeyName);
    const DWORD rc = entry.Read();
    if (rc != ERROR_SUCCESS) {
      table.AddRow({key, "(unreadable: " + zel::registry::RegistryErrorText(rc) + ")"});
      continue;
    }
    std::vector<std::string> row = {key, ServiceClassText(entry.m_dwUUID),
                                    WideFieldText(entry.m_szName, APPSRV_TEXT_CHARS)};
    if constexpr (withAuto) row.push_back(Flag(entry.m_dwAuto));
    row.insert(row.end(), {Flag(entry.m_dwAuthorization), Flag(entry.m_dwAuthentication), Flag(entry.m_dwEncryption),
                           NumberText(entry.m_dwSecurityId)});
    table.AddRow(row);
  }
  if (rows == 0) {
    context.out << "(no entries)\n";
    return;
  }
  table.Write(context.out);
}

}  // namespace

int RunSettingsServices(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg settings services");
  // The path is used for the heading alone. What is read depends on the iterator and entry
  // classes, so the text has to be kept in step with them by hand.
  WriteEntries<CBTServiceCfg, CBTServiceCfgIterator>(context, "services", "Software\\Veltrix\\BTConfig\\Services");
  context.out << "\n";
  WriteEntries<CBTAppCfg, CBTAppsCfgIterator>(context, "applications", "Software\\Veltrix\\BTConfig\\Applications");
  return kExitOk;
}

}  // namespace zelcfg
