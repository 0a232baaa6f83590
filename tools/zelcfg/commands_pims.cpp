// "pims ADDR": the installed PIMs offered for each phone store; "pim-settings ADDR": per object
// type whether it is accepted and which PIM takes it, from the device's values or the global ones.
#include "api/pim_text.h"
#include "config/device_address.h"
#include "config/device_settings.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/pim_command_support.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// Prints what a device's configuration says about PIMs, first the choices per phone store and then
// the choice made per object type. Both commands open the configuration through OpenPimDevice,
// which supplies the exit code when it gives none, fill one table from it and call Uninitialize
// last. The list of choices is built from parallel vectors in which one index describes one PIM.
// The settings view turns PIM ids into names and ends by telling whose values were shown.
int RunPims(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg pims ADDR");
  int exit = kExitOk;
  auto config = OpenPimDevice(context, "pims", &exit);
  if (!config) return exit;
  struct Store {
    // The vectors are references into the configuration, not copies, so config has to stay open
    // and unchanged until the rows are built.
    const char* name;
    const std::vector<std::u16string>& pims;
    const std::vector<std::uint32_t>& ids;
    const std::vector<std::u16string>& folders;
    const std::vector<std::u16string>& paths;
    const std::vector<std::uint32_t>& choosable;
  };
  const ZELConfig& c = *config;
  const Store stores[] = {
      {"contacts", c.m_PhoneStorePIMs, c.m_PhoneStorePIMIDs, c.m_PhoneStoreFolders, c.m_PhoneStoreFolderPaths,
       c.m_PhoneFolderSelectionAllowed},
      {"calendar", c.m_CalendarStorePIMs, c.m_CalendarStorePIMIDs, c.m_CalendarStoreFolders,
       c.m_CalendarStoreFolderPaths, c.m_CalendarFolderSelectionAllowed},
      {"messages", c.m_MessageStorePIMs, c.m_MessageStorePIMIDs, c.m_MessageStoreFolders, c.m_MessageStoreFolderPaths,
       c.m_MessageFolderSelectionAllowed},
      {"notes", c.m_NotesStorePIMs, c.m_NotesStorePIMIDs, c.m_NotesStoreFolders, c.m_NotesStoreFolderPaths,
       c.m_NotesFolderSelectionAllowed},
  };
  TextTable table;
  table.AddRow({"STORE", "PIM", "ID", "FOLDER", "PATH", "CHOOSABLE"});
  size_t rows = 0;
  for (const Store& store : stores) {
    // The ids decide how many rows a store gets. The other vectors may be shorter; a missing or
    // empty text becomes "-", and a missing choosable entry becomes "no". rows runs on across the
    // stores, so two contact PIMs and one for notes make 3.
    for (size_t i = 0; i < store.ids.size(); ++i, ++rows) {
      const auto at = [&](const std::vector<std::u16string>& list) {
        return i < list.size() ? zel::text::Utf16ToUtf8(list[i]) : std::string();
      };
      table.AddRow({store.name, at(store.pims).empty() ? "-" : at(store.pims), std::to_string(store.ids[i]),
                    at(store.folders).empty() ? "-" : at(store.folders),
                    at(store.paths).empty() ? "-" : at(store.paths),
                    i < store.choosable.size() && store.choosable[i] == 1 ? "yes" : "no"});
    }
  }
  if (rows == 0) {
    context.out << "(no PIMs installed)\n";
  } else {
    table.Write(context.out);
  }
  config->Uninitialize();
  return kExitOk;
}

// Shows the accepted types and their PIMs. The settings are read right after opening, before the
// getters are asked for them.
int RunPimSettings(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg pim-settings ADDR");
  int exit = kExitOk;
  auto config = OpenPimDevice(context, "pim-settings", &exit);
  if (!config) return exit;
  config->ReadPIMSyncSettings();
  BYTE bda[BD_ADDR_LEN];
  ParseDeviceBytes(context.args[0], bda);
  // This second view of the same device serves just the closing line, which tells whether the
  // values are the device's own.
  CBTDevCfg device(zel::config::FormatDeviceAddress(bda).c_str());
  device.Read();
  // Id 0 means no PIM and gives "-". An id without a text still shows its number, so id 7 would
  // read "PIM (7)".
  const auto pimName = [&](std::uint32_t id, std::uint32_t store) {
    if (id == 0) return std::string("-");
    const std::string name = zel::text::Utf16ToUtf8(config->GetPIMText(id, store));
    return (name.empty() ? std::string("PIM") : name) + " (" + std::to_string(id) + ")";
  };
  TextTable table;
  table.AddRow({"TYPE", "ACCEPT", "PIM"});
  // The PIM is looked up by id together with a store, so the getter and the store constant in a
  // row must belong together. E-mail uses the messages store.
  table.AddRow({"contacts", std::string(YesNo(config->GetAcceptBizCards() != 0)),
                pimName(config->GetBizCardPim(), PIM_STORE_PHONEBOOK)});
  table.AddRow({"calendar", std::string(YesNo(config->GetAcceptCalendarItems() != 0)),
                pimName(config->GetCalendarPim(), PIM_STORE_CALENDAR)});
  table.AddRow({"e-mail", std::string(YesNo(config->GetAcceptEmailMessages() != 0)),
                pimName(config->GetEmailMessagesPim(), PIM_STORE_MESSAGES)});
  table.AddRow(
      {"notes", std::string(YesNo(config->GetAcceptNotes() != 0)), pimName(config->GetNotesPim(), PIM_STORE_NOTES)});
  table.Write(context.out);
  context.out << (device.IsPIMSyncInitialized() ? "values: the device's own\n"
                                                : "values: the global ones (the device has none yet)\n");
  // Comes after the last use of config, including the name lookups made through pimName.
  config->Uninitialize();
  return kExitOk;
}

constexpr Command kPimsCommands[] = {
    {"pims", "the installed PIMs offered for each phone store of a device: ADDR", RunPims, true},
    {"pim-settings", "per object type whether it is accepted and which PIM takes it: ADDR", RunPimSettings, true},
};

}  // namespace

std::span<const Command> PimsCommands() { return kPimsCommands; }

}  // namespace zelcfg
