// "changelog FILE" (one row per entry of a change log, then the result) and "changelog purge
// FILE" (the log cut to its newest entries, in place).
#include <cstdio>
#include <string>

#include "pim/change_log.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/host_file_path.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr const char* kUsage = "usage: zelcfg changelog [purge] FILE";

int ShowLog(CommandContext& context, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Fail(context, kExitFailure, "cannot open '" + path + "'");
  TextTable table;
  table.AddRow({"TYPE", "COUNTER", "TIMESTAMP", "LUID"});
  size_t entries = 0;
  size_t malformed = 0;
  int result = OSIF_CL_READ_OK;
  // Every read consumes a line, so the loop ends at the end of the file or on a read error.
  while (result != OSIF_CL_END && result != OSIF_CL_READ_FAILED) {
    tagClEntry entry{};
    result = OSIF_ReadClEntry(file, &entry);
    if (result == OSIF_CL_MALFORMED) ++malformed;
    if (result != OSIF_CL_READ_OK) continue;
    ++entries;
    table.AddRow({std::string(1, entry.cType), std::to_string(entry.dwCounter), entry.szTimeStamp, entry.szLuid});
  }
  std::fclose(file);
  if (entries > 0) table.Write(context.out);
  context.out << entries << (entries == 1 ? " entry" : " entries");
  if (malformed > 0) context.out << ", " << malformed << (malformed == 1 ? " malformed line" : " malformed lines");
  context.out << (result == OSIF_CL_READ_FAILED ? ", read error\n" : "\n");
  if (result == OSIF_CL_READ_FAILED) return Fail(context, kExitFailure, "'" + path + "' could not be read to its end");
  if (malformed > 0) return Fail(context, kExitFailure, "'" + path + "' has lines that are no change-log entries");
  return kExitOk;
}

int PurgeLog(CommandContext& context, const std::string& path) {
  HostFilePath logPath(u"C:\\zelcfg-in");
  WString windowsPath;
  std::string error;
  if (!logPath.Resolve(path, &windowsPath, &error)) return Fail(context, kExitFailure, error);
  const size_t folderEnd = windowsPath.find_last_of(u'\\');
  const WString folder = folderEnd == WString::npos ? WString(u".") : windowsPath.substr(0, folderEnd);
  size_t purged = 0;
  if (OSIF_CLPurge(windowsPath.c_str(), folder.c_str(), &purged) != 0)
    return Fail(context, kExitFailure, "cannot purge '" + path + "' (it is left as it was)");
  if (purged == 0)
    context.out << "nothing to purge\n";
  else
    context.out << "purged " << purged << (purged == 1 ? " entry\n" : " entries\n");
  return kExitOk;
}

int RunChangeLog(CommandContext& context) {
  if (context.args.size() == 1) return ShowLog(context, context.args[0]);
  if (context.args.size() == 2 && context.args[0] == "purge") return PurgeLog(context, context.args[1]);
  return Fail(context, kExitUsage, kUsage);
}

constexpr Command kChangeLogCommands[] = {
    {"changelog", "show or purge a change log of object ids: changelog [purge] FILE", RunChangeLog, false},
};

}  // namespace

std::span<const Command> ChangeLogCommands() { return kChangeLogCommands; }

}  // namespace zelcfg
