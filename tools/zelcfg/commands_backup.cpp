// "backup ADDR [contacts] [calendar]": what the phone can back up, a progress bar per object
// type and a line per object while the backup runs (Ctrl-C aborts it), then the session
// folder, or the result's name with the extended code.
#include <deque>
#include <mutex>

#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/pim_command_support.h"
#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

constexpr char kUsage[] = "usage: zelcfg backup ADDR [contacts] [calendar]";
constexpr std::uint32_t kContacts = 0x01;
constexpr std::uint32_t kCalendar = 0x04;

const char* TypeName(std::uint32_t type) {
  return type == kContacts ? "contacts" : type == kCalendar ? "calendar" : "other";
}

// What the backup's callbacks report, from the SDK threads, for the command's thread to show.
struct Reports {
  std::mutex lock;
  struct Progress {
    std::uint32_t type, current, total;
  };
  std::deque<Progress> progress;
  std::deque<std::string> objects;
  size_t objectCount = 0;
};

std::string HostText(const std::u16string& windowsPath) {
  std::string host;
  return zel::file::ToHostPath(windowsPath, &host) == 0 ? host : zel::text::Utf16ToUtf8(windowsPath);
}

int RunBackup(CommandContext& context) {
  if (context.args.empty() || context.args.size() > 3) return Fail(context, kExitUsage, kUsage);
  bool wantContacts = context.args.size() == 1, wantCalendar = context.args.size() == 1;
  for (size_t i = 1; i < context.args.size(); ++i) {
    if (context.args[i] == "contacts")
      wantContacts = true;
    else if (context.args[i] == "calendar")
      wantCalendar = true;
    else
      return Fail(context, kExitUsage, "backup: '" + context.args[i] + "' is neither contacts nor calendar");
  }
  int exit = kExitOk;
  auto config = OpenPimDevice(context, "backup", &exit);
  if (!config) return exit;
  if (const ZEL_CONFIG_RETCODE types = config->GetBackupObjectTypes(); types != CONFIG_SUCCESS)
    return Fail(context, kExitFailure, "backup: " + ResultWithExtended(types, config->m_dwExtendedError));
  std::string can;
  if (config->canBackupContacts()) can += "contacts";
  if (config->canBackupCalendar()) can += can.empty() ? "calendar" : ", calendar";
  context.out << "can back up: " << (can.empty() ? "nothing" : can) << "\n";
  if ((wantContacts && !config->canBackupContacts()) || (wantCalendar && !config->canBackupCalendar()))
    return Fail(context, kExitFailure, "backup: the device cannot back up what was asked");

  Reports reports;
  ProgressLine bar(context.out);
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  bool aborted = false;
  const auto show = [&] {
    std::deque<Reports::Progress> progress;
    std::deque<std::string> objects;
    {
      std::lock_guard<std::mutex> hold(reports.lock);
      progress.swap(reports.progress);
      objects.swap(reports.objects);
    }
    // Each object's line follows its own progress step.
    while (!progress.empty() || !objects.empty()) {
      if (!progress.empty()) {
        bar.Update(TypeName(progress.front().type), progress.front().current, progress.front().total);
        progress.pop_front();
      }
      if (!objects.empty()) {
        bar.Break();
        context.out << "  " << PrintableText(objects.front()) << "\n";
        objects.pop_front();
      }
    }
  };
  RunPumping(
      [&] {
        result = config->BackupDevice(
            [&](BDAddress, std::uint32_t type, std::uint32_t current, std::uint32_t total, const UserData&) {
              std::lock_guard<std::mutex> hold(reports.lock);
              reports.progress.push_back({type, current, total});
            },
            [&](BDAddress, std::uint32_t, std::uint32_t, const std::u16string& name, const UserData&) {
              std::lock_guard<std::mutex> hold(reports.lock);
              reports.objects.push_back(zel::text::Utf16ToUtf8(name));
              ++reports.objectCount;
            },
            {}, false, wantContacts, false, wantCalendar);
      },
      show,
      [&] {
        aborted = true;
        config->AbortBackupDevice();
      });
  bar.Break();
  const std::uint32_t extended = config->m_dwExtendedError;
  const std::string folder = HostText(config->getBackupSessionPath());
  config->Uninitialize();
  if (result != CONFIG_SUCCESS) return Fail(context, kExitFailure, "backup: " + ResultWithExtended(result, extended));
  if (aborted) return Fail(context, kExitFailure, "backup aborted; what came is in " + folder);
  context.out << "backed up " << reports.objectCount << (reports.objectCount == 1 ? " object" : " objects") << " to "
              << PrintableText(folder) << "\n";
  return kExitOk;
}

constexpr Command kBackupCommands[] = {
    {"backup", "back a phone's contacts and calendar up into a dated folder: ADDR [contacts] [calendar]", RunBackup,
     true},
};

}  // namespace

std::span<const Command> BackupCommands() { return kBackupCommands; }

}  // namespace zelcfg
