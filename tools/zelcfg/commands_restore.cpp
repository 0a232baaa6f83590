// "restore ADDR FILE...": pushes each object file back onto the phone, one line per file.
#include <filesystem>
#include <map>
#include <memory>

#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/local_folder_path.h"
#include "tools/zelcfg/pim_command_support.h"
#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

int RunRestore(CommandContext& context) {
  if (context.args.size() < 2) return Fail(context, kExitUsage, "usage: zelcfg restore ADDR FILE...");
  // The folders of the files, shown as Windows paths for the command's length.
  std::map<std::string, std::unique_ptr<LocalFolderPath>> folders;
  std::vector<std::pair<std::string, WString>> files;
  for (size_t i = 1; i < context.args.size(); ++i) {
    const std::string& file = context.args[i];
    std::error_code ec;
    const std::filesystem::path host = std::filesystem::absolute(file, ec).lexically_normal();
    if (ec || !std::filesystem::is_regular_file(host, ec))
      return Fail(context, kExitFailure, "restore " + file + ": no such file");
    const std::string dir = host.parent_path().string();
    auto& folder = folders[dir];
    if (!folder) folder = std::make_unique<LocalFolderPath>();
    WString windows;
    std::string error;
    if (!folder->Resolve(dir, &windows, &error)) return Fail(context, kExitFailure, "restore " + file + ": " + error);
    if (!windows.empty() && windows.back() != u'\\') windows += u'\\';
    files.emplace_back(file, windows + zel::text::Utf8ToUtf16(host.filename().string()));
  }
  int exit = kExitOk;
  auto config = OpenPimDevice(context, "restore", &exit);
  if (!config) return exit;
  ZEL_CONFIG_RETCODE started = CONFIG_SUCCESS;
  RunPumping([&] { started = config->StartRestoreDevice(); }, {}, {});
  if (started != CONFIG_SUCCESS)
    return Fail(context, kExitFailure, "restore: " + ResultWithExtended(started, config->m_dwExtendedError));
  size_t failed = 0;
  for (const auto& [name, windows] : files) {
    ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
    RunPumping([&] { result = config->RestoreDevice(windows); }, {}, {});
    context.out << "sent " << PrintableText(name) << ": "
                << (result == CONFIG_SUCCESS
                        ? std::string("ok")
                        : RetcodeName(result) + zel::text::FormatA(" (0x%08x)", config->m_dwExtendedError))
                << "\n";
    if (result != CONFIG_SUCCESS) ++failed;
  }
  config->StopRestoreDevice();
  config->Uninitialize();
  if (failed != 0)
    return Fail(context, kExitFailure, zel::text::FormatA("restore: %zu of %zu files failed", failed, files.size()));
  return kExitOk;
}

constexpr Command kRestoreCommands[] = {
    {"restore", "push object files (contacts, calendar entries) back onto a phone: ADDR FILE...", RunRestore, true},
};

}  // namespace

std::span<const Command> RestoreCommands() { return kRestoreCommands; }

}  // namespace zelcfg
